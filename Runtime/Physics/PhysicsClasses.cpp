/*
 * Registers the classes of the 3D physics module with the class registry. One constant table pairs
 * a class id with its descriptor function and its optional start-up and shutdown hooks, and
 * AddPhysicsModuleClasses hands that table over a single time. InitializePhysicsModuleClasses adds
 * the table and then goes on to the loading module's initialization.
 */
#include "Runtime/Physics/PhysicsClasses.h"

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/PhysicsCloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
void InitializePhysicsManagerClass() { PhysicsManager::InitializeClass(); }
void CleanupPhysicsManagerClass() { PhysicsManager::CleanupClass(); }
void InitializeColliderClass() { Collider::InitializeClass(); }
void InitializeRigidbodyClass() { Rigidbody::InitializeClass(); }

// A null entry means the class has no hook of that kind: the manager, the collider base and the
// body have an initialize function, and the manager alone has a cleanup.
const ClassImplementation kPhysicsImplementations[] = {
    {ClassID(PhysicsManager), &RegisterClassDescriptor<PhysicsManager>, &InitializePhysicsManagerClass, nullptr, &CleanupPhysicsManagerClass},
    {ClassID(Collider), &RegisterClassDescriptor<Collider>, &InitializeColliderClass, nullptr, nullptr},
    {ClassID(BoxCollider), &RegisterClassDescriptor<BoxCollider>, nullptr, nullptr, nullptr},
    {ClassID(SphereCollider), &RegisterClassDescriptor<SphereCollider>, nullptr, nullptr, nullptr},
    {ClassID(CapsuleCollider), &RegisterClassDescriptor<CapsuleCollider>, nullptr, nullptr, nullptr},
    {ClassID(MeshCollider), &RegisterClassDescriptor<MeshCollider>, nullptr, nullptr, nullptr},
    {ClassID(CharacterController), &RegisterClassDescriptor<CharacterController>, nullptr, nullptr, nullptr},
    {ClassID(Rigidbody), &RegisterClassDescriptor<Rigidbody>, &InitializeRigidbodyClass, nullptr, nullptr},
    {ClassID(Joint), &RegisterClassDescriptor<Joint>, nullptr, nullptr, nullptr},
    {ClassID(ConfigurableJoint), &RegisterClassDescriptor<ConfigurableJoint>, nullptr, nullptr, nullptr},
    {ClassID(Cloth), &RegisterClassDescriptor<Cloth>, nullptr, nullptr, nullptr},
};
} // namespace

void AddPhysicsModuleClasses()
{
    // Makes repeated calls harmless: a second call returns before the table is handed over again.
    static bool added = false;
    if (added)
        return;
    added = true;
    AddClassImplementations(kPhysicsImplementations, sizeof(kPhysicsImplementations) / sizeof(kPhysicsImplementations[0]));
}

void InitializePhysicsModuleClasses()
{
    // Comes first so that the physics rows are already in place when the loading module
    // initializes.
    AddPhysicsModuleClasses();
    InitializeLoadingModuleClasses();
}
