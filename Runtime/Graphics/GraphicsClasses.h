#pragma once
// The classes this module implements, for the start-up class registration.
#include <cstddef>

struct ClassImplementation;

const ClassImplementation* GetGraphicsModuleClassImplementations(size_t* count);
// Adds this module's classes to the class list. Runs by itself at runtime start (static
// initialisation), so whichever module first registers the class list finds them; the player
// calls it again at engine start, which also links the module in.
void AddGraphicsModuleClasses();
// The module's classes, then the loading module's class start-up (once).
void InitializeGraphicsModuleClasses();
