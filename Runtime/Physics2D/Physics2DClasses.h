#pragma once
// The 2D physics module's classes: the settings manager, the collider base and the box collider.
void AddPhysics2DModuleClasses();
// This module's classes, then the loading and object modules' (for tests and tools).
void InitializePhysics2DModuleClasses();
