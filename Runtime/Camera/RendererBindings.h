#pragma once
// The engine side of OrvanEngine.Renderer, MeshRenderer, MeshFilter and Light: each call on
// the wrapper's native component (dead: NullReferenceException with an empty message).
void RegisterRendererBindings();
