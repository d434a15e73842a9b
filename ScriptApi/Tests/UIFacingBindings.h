#pragma once
// For tests of code drawn on canvases (the UI library): the engine's canvas, text,
// mesh, material, sprite and camera classes and bindings, once, on top of the
// game-facing ones. The real ones: depths, culling and text layout are
// the engine's own.
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
class Font;
class Sprite;
class Texture2D;
}

namespace OrvanEngine::scripttest
{
void EnsureUIFacingBindings();

// A readable RGBA texture of the size, every texel the colour.
Ref<Texture2D> MakeTestTexture(int32_t width, int32_t height, float r = 1, float g = 1, float b = 1, float a = 1);

// The engine's built-in white texture needs a graphics device, which a headless test
// has not: a binding for it that answers the same 4 x 4 white texture.
Ref<ScriptObject> TestWhiteTexture();

// The engine's own per-frame canvas update (entry lists, drawing depths, batches),
// which a headless test otherwise never runs.
void UpdateEngineCanvases();

// A canvas group's ignore-parent-groups flag, which scripts can only read (stored
// scenes set it).
void SetCanvasGroupIgnoresParentGroups(const Ref<ScriptObject>& group, bool value);

// Cameras measure their pixel rectangle on a screen of this size (the player's
// screen manager answers it there).
void SetCameraScreenSize(int32_t width, int32_t height);

// A dynamic font over the system's Liberation Sans (null when it is not installed),
// and its end with its glyph texture.
Ref<Font> MakeTestFont();
void DestroyTestFont(const Ref<Font>& font);
// A font that is not dynamic (a bitmap font) of its own size, without glyphs; ended
// by DestroyTestFont.
Ref<Font> MakeTestBitmapFont(int32_t fontSize);

// A real sprite asset (rectangle-packed, its texture rectangle the whole rectangle):
// its rectangle in the texture, border (left, bottom, right, top) and pixels per unit.
struct TestSpriteDesc
{
    Rect rect{0, 0, 100, 100};
    Vector4 border{0, 0, 0, 0};
    float pixelsPerUnit = 100.0f;
    Ref<Texture2D> texture;
};
Ref<Sprite> MakeTestSprite(const TestSpriteDesc& desc);
} // namespace OrvanEngine::scripttest
