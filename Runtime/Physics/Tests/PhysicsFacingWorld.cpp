// The engine side of ScriptApi/Tests/PhysicsFacingWorld.h, compiled into the test
// programs of script-side libraries that cannot read engine headers themselves.
#include "ScriptApi/Tests/PhysicsFacingWorld.h"

#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Physics/PhysicsBindings.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace OrvanEngine::scripttest
{
namespace
{
// The classes must be known before the world registers every class at start.
void AddPhysicsFacingClassesAtStart(void*) { AddPhysicsModuleClasses(); }
StaticInitCleanupEntry s_PhysicsFacingClasses(&AddPhysicsFacingClassesAtStart, nullptr, 0);
} // namespace

PhysicsFacingScene::PhysicsFacingScene()
{
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        InitializePhysicsModuleClasses();
        RegisterPhysicsBindings();
    }
    PhysicsManager* manager = CreateObjectFromCode<PhysicsManager>();
    SetManager(kPhysicsManager, manager);
    m_Manager = manager;
}

PhysicsFacingScene::~PhysicsFacingScene()
{
    SetManager(kPhysicsManager, nullptr);
    DestroyObject(m_Manager);
}
} // namespace OrvanEngine::scripttest
