/*
 * Forwards sprite, sprite renderer, line renderer and sprite layout calls to the engine through
 * internal calls, each named by its full script signature. Every wrapper keeps its InternalCall in
 * a function-local static, so it is built when that function first runs and reused afterwards.
 * Structs cross by address: getters pass an initialised local for the engine to fill, and setters
 * pass a local copy. Nothing is cached on the script side, so each read asks the engine again.
 */
#include "ScriptApi/Sprite.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine
{
using detail::WrapperAs;

Rect Sprite::get_rect() const
{
    // The signature ends in Rect&, so the result comes back through a pointer argument and the
    // call itself returns void. The template types and the string describe the same function and
    // have to be changed together.
    static InternalCall<void(const ScriptObject*, Rect*)> ic{"OrvanEngine.Sprite::INTERNAL_get_rect(OrvanEngine.Rect&)"};
    Rect out{};
    ic(this, &out);
    return out;
}

float Sprite::get_pixelsPerUnit() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.Sprite::get_pixelsPerUnit()"};
    return ic(this);
}

Ref<Texture2D> Sprite::get_texture() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Sprite::get_texture()"};
    // The call is declared with the general ScriptObject type, so the result is narrowed here to
    // the type the header promises. Sprite.h only forward declares Texture2D, which is why
    // Texture.h is included above.
    return ic(this).As<Texture2D>();
}

Ref<Texture2D> Sprite::get_associatedAlphaSplitTexture() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Sprite::get_associatedAlphaSplitTexture()"};
    return ic(this).As<Texture2D>();
}

Rect Sprite::get_textureRect() const
{
    static InternalCall<void(const ScriptObject*, Rect*)> ic{"OrvanEngine.Sprite::INTERNAL_get_textureRect(OrvanEngine.Rect&)"};
    Rect out{};
    ic(this, &out);
    return out;
}

Vector4 Sprite::get_border() const
{
    static InternalCall<void(const ScriptObject*, Vector4*)> ic{"OrvanEngine.Sprite::INTERNAL_get_border(OrvanEngine.Vector4&)"};
    Vector4 out{};
    ic(this, &out);
    return out;
}

void SpriteRenderer::set_sprite(const Ref<Sprite>& sprite)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.SpriteRenderer::SetSprite_INTERNAL(OrvanEngine.Sprite)"};
    ic(this, sprite.Get());
}

Color SpriteRenderer::get_color() const
{
    static InternalCall<void(const ScriptObject*, Color*)> ic{"OrvanEngine.SpriteRenderer::INTERNAL_get_color(OrvanEngine.Color&)"};
    Color out{};
    ic(this, &out);
    return out;
}

void SpriteRenderer::set_color(const Color& value)
{
    static InternalCall<void(const ScriptObject*, const Color*)> ic{"OrvanEngine.SpriteRenderer::INTERNAL_set_color(OrvanEngine.Color&)"};
    // The engine receives the address of this local, not of the caller's colour, so the caller's
    // value stays out of its reach.
    const Color copy = value;
    ic(this, &copy);
}

void LineRenderer::SetWidth(float start, float end)
{
    static InternalCall<void(const ScriptObject*, float, float)> ic{"OrvanEngine.LineRenderer::INTERNAL_CALL_SetWidth(OrvanEngine.LineRenderer,System.Single,System.Single)"};
    // Plain numbers go by value, unlike the vector in SetPosition, which needs an address.
    ic(this, start, end);
}

void LineRenderer::SetVertexCount(int32_t count)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.LineRenderer::INTERNAL_CALL_SetVertexCount(OrvanEngine.LineRenderer,System.Int32)"};
    ic(this, count);
}

void LineRenderer::SetPosition(int32_t index, const Vector3& position)
{
    static InternalCall<void(const ScriptObject*, int32_t, const Vector3*)> ic{
        "OrvanEngine.LineRenderer::INTERNAL_CALL_SetPosition(OrvanEngine.LineRenderer,System.Int32,OrvanEngine.Vector3&)"};
    const Vector3 copy = position;
    ic(this, index, &copy);
}

namespace Sprites
{
Vector4 DataUtility::GetInnerUV(const Ref<Sprite>& sprite)
{
    static InternalCall<void(const ScriptObject*, Vector4*)> ic{"OrvanEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(OrvanEngine.Sprite,OrvanEngine.Vector4&)"};
    Vector4 out{};
    // These helpers are static, so the sprite takes the first argument slot that the member
    // wrappers fill with this.
    ic(sprite.Get(), &out);
    return out;
}

Vector4 DataUtility::GetOuterUV(const Ref<Sprite>& sprite)
{
    static InternalCall<void(const ScriptObject*, Vector4*)> ic{"OrvanEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(OrvanEngine.Sprite,OrvanEngine.Vector4&)"};
    Vector4 out{};
    ic(sprite.Get(), &out);
    return out;
}

Vector4 DataUtility::GetPadding(const Ref<Sprite>& sprite)
{
    static InternalCall<void(const ScriptObject*, Vector4*)> ic{"OrvanEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(OrvanEngine.Sprite,OrvanEngine.Vector4&)"};
    Vector4 out{};
    ic(sprite.Get(), &out);
    return out;
}

Vector2 DataUtility::GetMinSize(const Ref<Sprite>& sprite)
{
    static InternalCall<void(const ScriptObject*, Vector2*)> ic{"OrvanEngine.Sprites.DataUtility::Internal_GetMinSize(OrvanEngine.Sprite,OrvanEngine.Vector2&)"};
    Vector2 out{};
    ic(sprite.Get(), &out);
    return out;
}
} // namespace Sprites

void RegisterSpriteClasses(ScriptImageBuilder& img)
{
    img.Class<Sprite>("OrvanEngine", "Sprite", kScriptClassSealed).Base<Object>();
    img.Class<SpriteRenderer>("OrvanEngine", "SpriteRenderer", kScriptClassSealed).Base<Renderer>();
    img.Class<LineRenderer>("OrvanEngine", "LineRenderer", kScriptClassSealed).Base<Renderer>();
    // Registered under OrvanEngine.Sprites, the same prefix the DataUtility call signatures carry,
    // and without a base, while the three classes above name theirs.
    img.Class<Sprites::DataUtility>("OrvanEngine.Sprites", "DataUtility", kScriptClassSealed);
}
} // namespace OrvanEngine
