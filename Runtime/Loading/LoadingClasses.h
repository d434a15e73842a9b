#pragma once
// The classes this module implements, for the start-up class registration.
#include <cstddef>

struct ClassImplementation;

const ClassImplementation* GetLoadingModuleClassImplementations(size_t* count);
// Adds this module's classes, then runs the object module's class start-up once.
void InitializeLoadingModuleClasses();
