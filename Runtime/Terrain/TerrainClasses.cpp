/*
 * Hands the two terrain classes to the class registry and keeps the one physics pointer shared
 * through its getter and setter, null until it is set. Registration can come from the static
 * startup entry or from a direct call; the first registers and later ones do nothing.
 */
#include "Runtime/Terrain/TerrainClasses.h"

#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainPhysics.h"

namespace
{
IPhysics* s_TerrainPhysics = nullptr;

const ClassImplementation kTerrainImplementations[] = {
    {ClassID(TerrainData), &RegisterClassDescriptor<TerrainData>, nullptr, nullptr, nullptr},
    {ClassID(Terrain), &RegisterClassDescriptor<Terrain>, nullptr, nullptr, nullptr},
};

// A program that links the module has its classes and message before any are registered.
void AddTerrainModuleClassesAtStart(void*) { AddTerrainModuleClasses(); }
StaticInitCleanupEntry s_TerrainClasses(&AddTerrainModuleClassesAtStart, nullptr, 0);
} // namespace

IPhysics* GetTerrainPhysics() { return s_TerrainPhysics; }
void SetTerrainPhysics(IPhysics* physics) { s_TerrainPhysics = physics; }

void AddTerrainModuleClasses()
{
    static bool added = false;
    if (added)
        return;
    // Set before the table is handed over, so a call made from inside the registration returns at
    // once.
    added = true;
    AddClassImplementations(kTerrainImplementations, sizeof(kTerrainImplementations) / sizeof(kTerrainImplementations[0]));
}
