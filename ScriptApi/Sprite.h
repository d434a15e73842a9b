#pragma once
// OrvanEngine.Sprite, SpriteRenderer, Sprites.DataUtility and LineRenderer: a sprite's rectangle,
// border and texture, the renderer's sprite and tint, and the texture coordinates,
// padding and minimum size the UI library builds image meshes from.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
class Texture2D;

class Sprite final : public Object
{
public:
    Rect get_rect() const;
    float get_pixelsPerUnit() const;
    Ref<Texture2D> get_texture() const;
    Ref<Texture2D> get_associatedAlphaSplitTexture() const;
    // A tightly packed sprite raises OrvanException "Sprite is not rectangle-packed. TextureRect is invalid."
    Rect get_textureRect() const;
    // Left, bottom, right, top.
    Vector4 get_border() const;
};

class SpriteRenderer final : public Renderer
{
public:
    void set_sprite(const Ref<Sprite>& sprite);
    Color get_color() const;
    void set_color(const Color& value);
};

// A line through a list of positions, drawn by the lines module.
class LineRenderer final : public Renderer
{
public:
    void SetWidth(float start, float end);
    // A negative count logs an error and counts as 0.
    void SetVertexCount(int32_t count);
    // An index outside the list logs an error and changes nothing.
    void SetPosition(int32_t index, const Vector3& position);
};

namespace Sprites
{
class DataUtility final : public ScriptObject
{
public:
    // Texture coordinates of the rectangle inside the border; (0, 0, 1, 1) without a texture.
    static Vector4 GetInnerUV(const Ref<Sprite>& sprite);
    // Texture coordinates of the texture rectangle; (0, 0, 1, 1) without a texture.
    static Vector4 GetOuterUV(const Ref<Sprite>& sprite);
    // The trimmed margins left, bottom, right, top.
    static Vector4 GetPadding(const Ref<Sprite>& sprite);
    // (border left + right, border bottom + top).
    static Vector2 GetMinSize(const Ref<Sprite>& sprite);
};
} // namespace Sprites

void RegisterSpriteClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
