#pragma once
// The classes this module implements, for the program's class list.
#include <cstddef>

struct ClassImplementation;
const ClassImplementation* GetObjectsModuleClassImplementations(size_t* count);
// The whole start-up of the class tree for programs and tests that only need
// this module: adds its classes, registers the class list, builds the ranges,
// runs the initialize callbacks and fills the manager table's identifiers. Once.
void InitializeObjectsModuleClasses();
