#pragma once
// The classes this module implements, for the start-up class registration.
#include <cstddef>

struct ClassImplementation;

const ClassImplementation* GetTextModuleClassImplementations(size_t* count);
// Adds this module's classes to the class list (the player calls it at engine start).
void AddTextModuleClasses();
// The graphics module's classes and start-up, then this module's classes.
void InitializeTextModuleClasses();
