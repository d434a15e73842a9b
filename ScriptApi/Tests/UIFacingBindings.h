#pragma once
// For tests of code drawn on canvases (the UI library): the engine's canvas, text,
// mesh, material, sprite and camera classes and bindings, once, on top of the
// game-facing ones. The real ones: depths, culling and text layout are
// the engine's own.
namespace OrvanEngine::scripttest
{
void EnsureUIFacingBindings();
} // namespace OrvanEngine::scripttest
