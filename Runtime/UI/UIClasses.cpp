/*
 * Gives the object model a table of three UI classes, with the functions that describe, initialise
 * and clean up each one. The table reaches AddClassImplementations through AddUIModuleClasses,
 * which is called both from a static entry and from the explicit initialiser.
 */
#include "Runtime/UI/UIClasses.h"

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/UI/Canvas.h"

namespace
{
void InitializeCanvasClass() { Canvas::InitializeClass(); }
void CleanupCanvasClass() { Canvas::CleanupClass(); }
void InitializeCanvasRendererClass() { CanvasRenderer::InitializeClass(); }
void InitializeCanvasGroupClass() { CanvasGroup::InitializeClass(); }

// A null slot means the class has no function for that step; only Canvas has a cleanup.
const ClassImplementation kUIImplementations[] = {
    {ClassID(CanvasRenderer), &RegisterClassDescriptor<CanvasRenderer>, &InitializeCanvasRendererClass, nullptr, nullptr},
    {ClassID(Canvas), &RegisterClassDescriptor<Canvas>, &InitializeCanvasClass, nullptr, &CleanupCanvasClass},
    {ClassID(CanvasGroup), &RegisterClassDescriptor<CanvasGroup>, &InitializeCanvasGroupClass, nullptr, nullptr},
};
} // namespace

// Count is written unconditionally, so it must not be null. The table is static: callers never
// free it.
const ClassImplementation* GetUIModuleClassImplementations(size_t* count)
{
    *count = sizeof(kUIImplementations) / sizeof(kUIImplementations[0]);
    return kUIImplementations;
}

void AddUIModuleClasses()
{
    size_t count = 0;
    const ClassImplementation* implementations = GetUIModuleClassImplementations(&count);
    AddClassImplementations(implementations, count);
}

namespace
{
void AddUIModuleClassesAtStart(void*) { AddUIModuleClasses(); }
StaticInitCleanupEntry s_UIClasses(&AddUIModuleClassesAtStart, nullptr, 0);
} // namespace

void InitializeUIModuleClasses()
{
    AddUIModuleClasses();
    InitializeCameraModuleClasses();
}
