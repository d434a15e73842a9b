#pragma once
// The module object behind the engine's text-rendering slot (GetITextRendering),
// created at module start and destroyed at module clean-up; the player installs
// it together with the frame hook (AgeTextMeshCache) and the scene-load hook
// (ClearTextMeshCache).
namespace TextRendering
{
class ITextRendering;
}

namespace TextRenderingPrivate
{
TextRendering::ITextRendering* CreateTextRenderingModule();
void DestroyTextRenderingModule(TextRendering::ITextRendering* module);
} // namespace TextRenderingPrivate
