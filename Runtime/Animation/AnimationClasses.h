#pragma once
// The animation module's classes and its start-up work.
void AddAnimationModuleClasses();
// For programs and tests that need only this module (and the loading one).
void InitializeAnimationModuleClasses();
// What the Animation class's start (after the modules') and clean-up (before theirs) also run.
typedef void (*AnimationClassHook)();
void SetAnimationClassHooks(AnimationClassHook started, AnimationClassHook cleanedUp);
