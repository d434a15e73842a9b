/*
 * Answers script calls on sprites, sprite renderers and line renderers by handing them to modules
 * that may not be installed. The Sprite and DataUtility functions go through GeometryOf, which
 * fetches the whole geometry on each call, and then pick or derive the values they need. The
 * renderer and line functions resolve their native object themselves and then ask their module.
 * The native object is resolved before the module is looked up, so a dead wrapper raises even when
 * there is no module. No state is kept between calls.
 */
#include "Runtime/Scripting/Bindings/SpriteBindings.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Sprites/LineRendererModule.h"
#include "Runtime/Graphics/Sprites/SpriteModule.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;

// The sprite's geometry; a dead wrapper raises, no module (or no sprite) answers zero values.
SpriteGeometry GeometryOf(const ScriptObject* self)
{
    ::Object* native = OrvanEngine::GetNativeOrRaise(self);
    SpriteGeometry g;
    ISpriteModule* module = GetSpriteModule();
    if (!module || !module->GetSpriteGeometry(*native, g))
    {
        // A fresh record is returned instead of g, which the failed call may have filled in part.
        // pixelsPerUnit is set by hand so that it reads 0 whatever default the type gives it.
        SpriteGeometry none;
        none.pixelsPerUnit = 0.0f;
        return none;
    }
    return g;
}

OrvanEngine::Rect ToScriptRect(const SpriteRectangle& r) { return OrvanEngine::Rect(r.x, r.y, r.width, r.height); }

void Sprite_INTERNAL_get_rect(const ScriptObject* self, OrvanEngine::Rect* out) { *out = ToScriptRect(GeometryOf(self).rect); }
float Sprite_get_pixelsPerUnit(const ScriptObject* self) { return GeometryOf(self).pixelsPerUnit; }
Ref<ScriptObject> Sprite_get_texture(const ScriptObject* self)
{
    Texture* t = GeometryOf(self).texture;
    return t ? GetScriptingObjectFor(t) : Ref<ScriptObject>();
}
Ref<ScriptObject> Sprite_get_associatedAlphaSplitTexture(const ScriptObject* self)
{
    Texture* t = GeometryOf(self).alphaTexture;
    return t ? GetScriptingObjectFor(t) : Ref<ScriptObject>();
}
void Sprite_INTERNAL_get_textureRect(const ScriptObject* self, OrvanEngine::Rect* out)
{
    const SpriteGeometry g = GeometryOf(self);
    // The test comes before the write to out, so script code gets an exception instead of a
    // rectangle that means nothing for this sprite.
    if (!g.rectanglePacked)
        OrvanEngine::RaiseOrvanException("%s", "Sprite is not rectangle-packed. TextureRect is invalid.");
    *out = ToScriptRect(g.textureRect);
}
void Sprite_INTERNAL_get_border(const ScriptObject* self, OrvanEngine::Vector4* out)
{
    // The order is left, bottom, right, top, as DataUtility_GetInnerUV shows by adding x and y to
    // the lower edges and taking z and w off the upper ones.
    const Vector4f b = GeometryOf(self).border;
    *out = OrvanEngine::Vector4(b.x, b.y, b.z, b.w);
}

void SpriteRenderer_SetSprite_INTERNAL(const ScriptObject* self, const ScriptObject* sprite)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    // A null sprite is handed on as null, so a renderer's sprite can be cleared through the same
    // call.
    if (ISpriteModule* module = GetSpriteModule())
        module->SetRendererSprite(*renderer, binding::NativeOrNull(sprite));
}
void SpriteRenderer_INTERNAL_get_color(const ScriptObject* self, OrvanEngine::Color* out)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    ISpriteModule* module = GetSpriteModule();
    // Opaque white stands in when there is no module. The setter drops its value in that case, so
    // a colour set earlier does not read back.
    const ColorRGBAf c = module ? module->GetRendererColor(*renderer) : ColorRGBAf(1, 1, 1, 1);
    *out = OrvanEngine::Color(c.r, c.g, c.b, c.a);
}
void SpriteRenderer_INTERNAL_set_color(const ScriptObject* self, const OrvanEngine::Color* c)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    if (ISpriteModule* module = GetSpriteModule())
        module->SetRendererColor(*renderer, ColorRGBAf(c->r, c->g, c->b, c->a));
}

// Texture coordinates of a rectangle in the sprite's texture; (0, 0, 1, 1) without one.
OrvanEngine::Vector4 SpriteUV(const SpriteGeometry& g, float left, float bottom, float right, float top)
{
    // A size of zero would mean a division by zero below, so it is treated like a missing texture
    // and answers the full range.
    if (!g.texture || g.texture->GetDataWidth() <= 0 || g.texture->GetDataHeight() <= 0)
        return OrvanEngine::Vector4(0, 0, 1, 1);
    const float w = float(g.texture->GetDataWidth()), h = float(g.texture->GetDataHeight());
    // In a 256 by 128 texture the edges 64, 32, 128, 96 give (0.25, 0.25, 0.5, 0.75).
    return OrvanEngine::Vector4(left / w, bottom / h, right / w, top / h);
}

void DataUtility_GetInnerUV(const ScriptObject* sprite, OrvanEngine::Vector4* out)
{
    const SpriteGeometry g = GeometryOf(sprite);
    // Stored coordinates win when the sprite has them; the rectangle is used only for sprites
    // without.
    if (g.hasUVs)
    {
        *out = OrvanEngine::Vector4(g.innerUV.x, g.innerUV.y, g.innerUV.z, g.innerUV.w);
        return;
    }
    // The border is taken off each side. A rectangle at (10, 20) of 100 by 50 with border (5, 6,
    // 7, 8) has the inner edges left 15, bottom 26, right 103 and top 62.
    const SpriteRectangle& r = g.textureRect;
    *out = SpriteUV(g, r.x + g.border.x, r.y + g.border.y, r.x + r.width - g.border.z, r.y + r.height - g.border.w);
}
void DataUtility_GetOuterUV(const ScriptObject* sprite, OrvanEngine::Vector4* out)
{
    const SpriteGeometry g = GeometryOf(sprite);
    if (g.hasUVs)
    {
        *out = OrvanEngine::Vector4(g.outerUV.x, g.outerUV.y, g.outerUV.z, g.outerUV.w);
        return;
    }
    // The same rectangle with no border taken off, so for a sprite with a zero border the computed
    // inner and outer coordinates are equal.
    const SpriteRectangle& r = g.textureRect;
    *out = SpriteUV(g, r.x, r.y, r.x + r.width, r.y + r.height);
}
void DataUtility_GetPadding(const ScriptObject* sprite, OrvanEngine::Vector4* out)
{
    const SpriteGeometry g = GeometryOf(sprite);
    // Padding follows the same flag as the coordinates, so the three DataUtility calls agree on
    // whether they use stored or computed values.
    if (g.hasUVs)
    {
        *out = OrvanEngine::Vector4(g.padding.x, g.padding.y, g.padding.z, g.padding.w);
        return;
    }
    // The offset gives the left and bottom padding, and what remains of the full rectangle gives
    // right and top. For a 64 by 64 sprite with offset (4, 6) and a 50 by 40 texture rectangle the
    // result is (4, 6, 10, 18).
    const Vector2f o = g.textureRectOffset;
    *out = OrvanEngine::Vector4(o.x, o.y, g.rect.width - (o.x + g.textureRect.width), g.rect.height - (o.y + g.textureRect.height));
}
void DataUtility_Internal_GetMinSize(const ScriptObject* sprite, OrvanEngine::Vector2* out)
{
    // Left plus right and bottom plus top: the size at which the borders meet and nothing is left
    // between them. A border of (5, 6, 7, 8) gives (12, 14).
    const Vector4f b = GeometryOf(sprite).border;
    *out = OrvanEngine::Vector2(b.x + b.z, b.y + b.w);
}
void LineRenderer_SetWidth(const ScriptObject* self, float start, float end)
{
    ::Object* line = OrvanEngine::GetNativeOrRaise(self);
    if (ILineRendererModule* module = GetLineRendererModule())
        module->SetWidths(*line, start, end);
}
void LineRenderer_SetVertexCount(const ScriptObject* self, int32_t count)
{
    ::Object* line = OrvanEngine::GetNativeOrRaise(self);
    // A negative count is logged and then carried out as 0, so the line loses its points instead
    // of keeping the old ones.
    if (count < 0)
    {
        ErrorString("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!");
        count = 0;
    }
    if (ILineRendererModule* module = GetLineRendererModule())
        module->SetPositionCount(*line, count);
}
void LineRenderer_SetPosition(const ScriptObject* self, int32_t index, const OrvanEngine::Vector3* p)
{
    ::Object* line = OrvanEngine::GetNativeOrRaise(self);
    ILineRendererModule* module = GetLineRendererModule();
    // The bounds come from the module, so without one the index cannot be judged and the call ends
    // without a message.
    if (!module)
        return;
    // Positions never extend the line: the vertex count has to be set first. With a count of 3,
    // indices 0 to 2 are accepted, and others are logged and ignored.
    if (index < 0 || index >= module->GetPositionCount(*line))
    {
        ErrorString("LineRenderer.SetPosition index out of bounds!");
        return;
    }
    module->SetPosition(*line, index, Vector3f(p->x, p->y, p->z));
}
} // namespace

// The registered names do not always match the C++ names: LineRenderer_SetWidth, for one, goes
// under INTERNAL_CALL_SetWidth. The DataUtility names also include the Sprites namespace.
void RegisterSpriteBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.LineRenderer::INTERNAL_CALL_SetWidth", &LineRenderer_SetWidth);
    RegisterInternalCall("OrvanEngine.LineRenderer::INTERNAL_CALL_SetVertexCount", &LineRenderer_SetVertexCount);
    RegisterInternalCall("OrvanEngine.LineRenderer::INTERNAL_CALL_SetPosition", &LineRenderer_SetPosition);
    RegisterInternalCall("OrvanEngine.Sprite::INTERNAL_get_rect", &Sprite_INTERNAL_get_rect);
    RegisterInternalCall("OrvanEngine.Sprite::get_pixelsPerUnit", &Sprite_get_pixelsPerUnit);
    RegisterInternalCall("OrvanEngine.Sprite::get_texture", &Sprite_get_texture);
    RegisterInternalCall("OrvanEngine.Sprite::get_associatedAlphaSplitTexture", &Sprite_get_associatedAlphaSplitTexture);
    RegisterInternalCall("OrvanEngine.Sprite::INTERNAL_get_textureRect", &Sprite_INTERNAL_get_textureRect);
    RegisterInternalCall("OrvanEngine.Sprite::INTERNAL_get_border", &Sprite_INTERNAL_get_border);
    RegisterInternalCall("OrvanEngine.SpriteRenderer::SetSprite_INTERNAL", &SpriteRenderer_SetSprite_INTERNAL);
    RegisterInternalCall("OrvanEngine.SpriteRenderer::INTERNAL_get_color", &SpriteRenderer_INTERNAL_get_color);
    RegisterInternalCall("OrvanEngine.SpriteRenderer::INTERNAL_set_color", &SpriteRenderer_INTERNAL_set_color);
    RegisterInternalCall("OrvanEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV", &DataUtility_GetInnerUV);
    RegisterInternalCall("OrvanEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV", &DataUtility_GetOuterUV);
    RegisterInternalCall("OrvanEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding", &DataUtility_GetPadding);
    RegisterInternalCall("OrvanEngine.Sprites.DataUtility::Internal_GetMinSize", &DataUtility_Internal_GetMinSize);
}
