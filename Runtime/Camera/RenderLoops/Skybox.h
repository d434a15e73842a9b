#pragma once
// The sky around a camera: six cube faces, one material pass each, for a
// six-sided sky shader, or a tessellated unit sphere drawn with every usable
// pass. Centred on the camera and pushed to the far end of the depth range.
// The two vertex buffers are made on first use and shared by all cameras.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

class Camera;
class GfxDevice;
class Material;

void RenderSkybox(Material* material, Camera& camera);
void DrawSkyboxFace(Material& material, int face);
void DrawSkyboxSphere(Material& material);
void SetupSkyLighting(GfxDevice& device);
void ReleaseSkyboxBuffers();

// The sphere's triangle list (three positions a triangle), as the sphere buffer holds it.
void BuildSkyboxSphere(std::vector<Vector3f>& triangles);
