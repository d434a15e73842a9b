#pragma once
// For game tests that look at cameras and renderers: the engine's graphics and
// camera classes with the camera, mesh, renderer and frustum bindings, once, on
// top of the game-facing ones. No graphics device: bounds and matrices only.

#include "ScriptApi/Shader.h"

namespace OrvanEngine::scripttest
{
void EnsureRenderingFacingBindings();
// A shader of that name with that many empty passes, as a scene's reference would
// hand it to script code; destroy it with Object::DestroyImmediate.
Ref<Shader> MakeTestShader(const char* name, int passes);
} // namespace OrvanEngine::scripttest
