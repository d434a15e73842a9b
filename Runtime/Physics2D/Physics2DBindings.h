#pragma once
// The engine side of OrvanEngine.Physics2D's queries, Collider2D's attached body
// and the camera's 2D ray test.
void RegisterPhysics2DBindings();
