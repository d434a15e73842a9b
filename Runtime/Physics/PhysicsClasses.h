#pragma once
// The 3D physics module's classes: the manager, the colliders, the body, the
// controller, the configurable joint and the cloth.
void AddPhysicsModuleClasses();
// This module's classes, then the loading and object modules' (for tests and tools).
void InitializePhysicsModuleClasses();
