/*
 * Hands the module's class table to the class registry, and gives tests and tools one call that
 * does this and then sets up the loading module's classes.
 */
#include "Runtime/Physics2D/Physics2DClasses.h"

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
void InitializePhysics2DSettingsClass() { Physics2DSettings::InitializeClass(); }
void CleanupPhysics2DSettingsClass() { Physics2DSettings::CleanupClass(); }
void InitializeCollider2DClass() { Collider2D::InitializeClass(); }

// A null entry means the class supplies no such function: only the settings class has a cleanup.
const ClassImplementation kPhysics2DImplementations[] = {
    {ClassID(Physics2DSettings), &RegisterClassDescriptor<Physics2DSettings>, &InitializePhysics2DSettingsClass, nullptr, &CleanupPhysics2DSettingsClass},
    {ClassID(Collider2D), &RegisterClassDescriptor<Collider2D>, &InitializeCollider2DClass, nullptr, nullptr},
    {ClassID(BoxCollider2D), &RegisterClassDescriptor<BoxCollider2D>, nullptr, nullptr, nullptr},
};
} // namespace

void AddPhysics2DModuleClasses()
{
    static bool added = false;
    if (added)
        return;
    // Set before the table is added, so later calls return without adding the classes again.
    added = true;
    AddClassImplementations(kPhysics2DImplementations, sizeof(kPhysics2DImplementations) / sizeof(kPhysics2DImplementations[0]));
}

void InitializePhysics2DModuleClasses()
{
    AddPhysics2DModuleClasses();
    InitializeLoadingModuleClasses();
}

