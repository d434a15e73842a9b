#include "Runtime/Objects/ObjectsClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/TagManager.h"

namespace
{
const ClassImplementation kImplementations[] = {
    {ClassID(Object), &RegisterClassDescriptor<Object>, nullptr, nullptr, nullptr},
    {ClassID(EditorExtension), &RegisterClassDescriptor<EditorExtension>, nullptr, nullptr, nullptr},
    {ClassID(GameManager), &RegisterClassDescriptor<GameManager>, nullptr, nullptr, nullptr},
    {ClassID(GlobalGameManager), &RegisterClassDescriptor<GlobalGameManager>, nullptr, nullptr, nullptr},
    {ClassID(LevelGameManager), &RegisterClassDescriptor<LevelGameManager>, nullptr, nullptr, nullptr},
    {ClassID(NamedObject), &RegisterClassDescriptor<NamedObject>, nullptr, nullptr, nullptr},
    {ClassID(TagManager), &RegisterClassDescriptor<TagManager>, nullptr, nullptr, nullptr},
};
} // namespace

const ClassImplementation* GetObjectsModuleClassImplementations(size_t* count)
{
    *count = sizeof(kImplementations) / sizeof(kImplementations[0]);
    return kImplementations;
}

void InitializeObjectsModuleClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    size_t count = 0;
    const ClassImplementation* impls = GetObjectsModuleClassImplementations(&count);
    AddClassImplementations(impls, count);
    RegisterAllClasses();
    InitializeAllClasses();
    CallClassInitializeCallbacks();
    InitializeManagerClassIDs();
}
