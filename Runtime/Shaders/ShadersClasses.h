#pragma once
// The classes this module implements, for the start-up class registration.
#include <cstddef>

struct ClassImplementation;

const ClassImplementation* GetShadersModuleClassImplementations(size_t* count);
// Adds this module's classes (runs by itself at runtime start; the player calls it again).
void AddShadersModuleClasses();
// The module's classes, then the graphics module's class start-up (once).
void InitializeShadersModuleClasses();
