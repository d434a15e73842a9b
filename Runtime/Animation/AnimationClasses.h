#pragma once
// The animation module's classes and its start-up work.
void AddAnimationModuleClasses();
// For programs and tests that need only this module (and the loading one).
void InitializeAnimationModuleClasses();
