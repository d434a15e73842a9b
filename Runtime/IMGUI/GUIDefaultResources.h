#pragma once
// What the GUI draws through, made on first use and kept for the process: the clip
// texture (16 x 16 alpha, a one-pixel transparent frame round an opaque inside, the
// global shader texture "_GUIClipTexture") and the two materials that cut GUI
// textures and text at the draw clip with it. The device's GUI clip matrix puts
// texture coordinates 0.0625 to 0.9375 (texels 1 to 14) on the clip rectangle.
#include "Runtime/Core/Math/Matrix4x4.h"

class Material;
class Texture2D;

constexpr int kGUIClipTextureSize = 16;

// Null without the shader "Hidden/Internal-GUITextureClip" (or its text twin).
Material* GetGUITextureClipMaterial();
Material* GetGUITextClipMaterial();
// Made once; set as the global shader texture every call (a cleared global sheet gets it back).
Texture2D* EnsureGUIClipTexture();

// Destroys the materials and the texture (they are made again on next use): for a
// device or its shaders going away.
void ReleaseGUIClipResources();

// The matrix that maps the rectangle (x, y, width, height) onto the clip texture's
// opaque texels; a width or height not above 0 gives an infinite scale (nothing passes).
Matrix4x4f GUIClipTextureMatrix(float x, float y, float width, float height);
// Sets it as the device's GUI clip matrix.
void SetGUIClipTextureMatrix(const Matrix4x4f& m);
