#pragma once
// For game tests that look at cameras and renderers: the engine's graphics and
// camera classes with the camera, mesh, renderer and frustum bindings, once, on
// top of the game-facing ones. No graphics device: bounds and matrices only.

namespace OrvanEngine::scripttest
{
void EnsureRenderingFacingBindings();
} // namespace OrvanEngine::scripttest
