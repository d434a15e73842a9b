// The four update lists and what each calls on its behaviours.
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/Behaviour/BehaviourManager.h"

#include "Runtime/Core/Memory/Memory.h"

void BehaviourManager::Update()
{
    // The lambda captures nothing, which lets it convert to the plain function pointer
    // CommonUpdate takes.
    CommonUpdate([](BehaviourListNode& n) { n.owner->Update(); });
}
void FixedBehaviourManager::Update()
{
    CommonUpdate([](BehaviourListNode& n) { n.owner->FixedUpdate(); });
}
void LateBehaviourManager::Update()
{
    CommonUpdate([](BehaviourListNode& n) { n.owner->LateUpdate(); });
}
// Makes the same call as BehaviourManager but on its own lists, so a node registered here runs
// when this manager is updated.
void UpdateManager::Update()
{
    CommonUpdate([](BehaviourListNode& n) { n.owner->Update(); });
}

namespace
{
BehaviourManager* gBehaviourManager;
FixedBehaviourManager* gFixedBehaviourManager;
LateBehaviourManager* gLateBehaviourManager;
UpdateManager* gUpdateManager;
}

void CreateBehaviourManagers()
{
    // The first pointer stands for all four, since they are created and destroyed together;
    // repeated calls do nothing.
    if (gBehaviourManager)
        return;
    gBehaviourManager = ORVAN_NEW(BehaviourManager, kMemBaseObject)();
    gFixedBehaviourManager = ORVAN_NEW(FixedBehaviourManager, kMemBaseObject)();
    gLateBehaviourManager = ORVAN_NEW(LateBehaviourManager, kMemBaseObject)();
    gUpdateManager = ORVAN_NEW(UpdateManager, kMemBaseObject)();
}

void DestroyBehaviourManagers()
{
    ORVAN_DELETE(gBehaviourManager, kMemBaseObject);
    ORVAN_DELETE(gFixedBehaviourManager, kMemBaseObject);
    ORVAN_DELETE(gLateBehaviourManager, kMemBaseObject);
    ORVAN_DELETE(gUpdateManager, kMemBaseObject);
    // Cleared so that CreateBehaviourManagers builds a new set if a getter is called after this.
    gBehaviourManager = nullptr;
    gFixedBehaviourManager = nullptr;
    gLateBehaviourManager = nullptr;
    gUpdateManager = nullptr;
}

// Creates the managers on first use, so there is an object to refer to. The reference ends with
// DestroyBehaviourManagers and must not be kept past it.
BehaviourManager& GetBehaviourManager()
{
    CreateBehaviourManagers();
    return *gBehaviourManager;
}
FixedBehaviourManager& GetFixedBehaviourManager()
{
    CreateBehaviourManagers();
    return *gFixedBehaviourManager;
}
LateBehaviourManager& GetLateBehaviourManager()
{
    CreateBehaviourManagers();
    return *gLateBehaviourManager;
}
UpdateManager& GetUpdateManager()
{
    CreateBehaviourManagers();
    return *gUpdateManager;
}
