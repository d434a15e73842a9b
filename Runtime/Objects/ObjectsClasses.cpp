/*
 * Lists the classes of this module with their registration functions and hooks, and runs the
 * start-up that makes them usable. The table is constant data that is handed out as a pointer and
 * a count, and the start-up fetches it the same way. The start-up steps build on each other, from
 * the class list through the message numbers to the finished message tables, so their order
 * matters.
 */
#include "Runtime/Objects/ObjectsClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// A row gives an identifier, the function that registers the class, and the class's hooks, with
// null where it has none.
const ClassImplementation kImplementations[] = {
    {ClassID(Object), &RegisterClassDescriptor<Object>, nullptr, nullptr, nullptr},
    {ClassID(EditorExtension), &RegisterClassDescriptor<EditorExtension>, nullptr, nullptr, nullptr},
    {ClassID(GameManager), &RegisterClassDescriptor<GameManager>, nullptr, nullptr, nullptr},
    {ClassID(GlobalGameManager), &RegisterClassDescriptor<GlobalGameManager>, nullptr, nullptr, nullptr},
    {ClassID(LevelGameManager), &RegisterClassDescriptor<LevelGameManager>, nullptr, nullptr, nullptr},
    {ClassID(NamedObject), &RegisterClassDescriptor<NamedObject>, nullptr, nullptr, nullptr},
    {ClassID(TagManager), &RegisterClassDescriptor<TagManager>, nullptr, nullptr, nullptr},
    {ClassID(GameObject), &RegisterClassDescriptor<GameObject>, &GameObject::InitializeClass, nullptr, &GameObject::CleanupClass},
    {ClassID(Component), &RegisterClassDescriptor<Orvan::Component>, nullptr, nullptr, nullptr},
    {ClassID(Transform), &RegisterClassDescriptor<Transform>, &Transform::InitializeClass, nullptr, nullptr},
    {ClassID(RectTransform), &RegisterClassDescriptor<RectTransform>, &RectTransform::InitializeClass, nullptr, nullptr},
    {ClassID(Behaviour), &RegisterClassDescriptor<Behaviour>, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass},
    {ClassID(MonoBehaviour), &RegisterClassDescriptor<MonoBehaviour>, &MonoBehaviour::InitializeClass, nullptr, nullptr},
    {ClassID(DelayedCallManager), &RegisterClassDescriptor<DelayedCallManager>, nullptr, nullptr, nullptr},
};
} // namespace

const ClassImplementation* GetObjectsModuleClassImplementations(size_t* count)
{
    *count = sizeof(kImplementations) / sizeof(kImplementations[0]);
    return kImplementations;
}

void InitializeObjectsModuleClasses()
{
    // Once per start: the shut-down's class clean-up undoes what this made.
    if (ClassesStarted())
        return;
    size_t count = 0;
    const ClassImplementation* impls = GetObjectsModuleClassImplementations(&count);
    AddClassImplementations(impls, count);
    RegisterAllClasses();
    InitializeAllClasses();
    // Comes before the callbacks: they register message handlers, and this step numbers the
    // messages those handlers are for.
    CreateMessageHandler();
    InitializeManagerClassIDs();
    CallClassInitializeCallbacks();
    // Last, because the tables take in the handlers the callbacks have just registered; a class
    // without its own handler gets its ancestor's here.
    BuildMessageTables();
}
