#pragma once
// What the sprite bindings ask of the sprites module: a sprite's placement in its
// texture and a sprite renderer's sprite and tint. The module installs itself; until
// one does, no sprite or sprite renderer exists and the bindings answer zero values.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"

class Object;
class Texture;

struct SpriteRectangle
{
    float x = 0, y = 0, width = 0, height = 0;
};

struct SpriteGeometry
{
    SpriteRectangle rect;          // in its texture, pixels
    SpriteRectangle textureRect;   // the packed part of the rectangle
    Vector2f textureRectOffset = Vector2f(0, 0);
    Vector4f border = Vector4f(0, 0, 0, 0);   // left, bottom, right, top
    float pixelsPerUnit = 100.0f;
    bool rectanglePacked = true;
    Texture* texture = nullptr;
    Texture* alphaTexture = nullptr;
    // Texture coordinates and padding worked out by the module; otherwise the bindings derive them.
    bool hasUVs = false;
    Vector4f outerUV = Vector4f(0, 0, 1, 1);
    Vector4f innerUV = Vector4f(0, 0, 1, 1);
    Vector4f padding = Vector4f(0, 0, 0, 0);
};

class ISpriteModule
{
public:
    virtual ~ISpriteModule() = default;
    // False when the object is no sprite.
    virtual bool GetSpriteGeometry(Object& sprite, SpriteGeometry& out) = 0;
    // The renderer's sprite (null for none).
    virtual void SetRendererSprite(Object& renderer, Object* sprite) = 0;
    virtual ColorRGBAf GetRendererColor(Object& renderer) = 0;
    virtual void SetRendererColor(Object& renderer, const ColorRGBAf& color) = 0;
};

void SetSpriteModule(ISpriteModule* module);
ISpriteModule* GetSpriteModule();
