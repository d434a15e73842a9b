#pragma once
// Registration of the canvas classes with the object model.
#include <cstddef>

struct ClassImplementation;

const ClassImplementation* GetUIModuleClassImplementations(size_t* count);
void AddUIModuleClasses();
// Tests and tools: the classes of this module and of those below it, initialised.
void InitializeUIModuleClasses();
