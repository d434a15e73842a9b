#include "Runtime/Animation/AnimationClasses.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Rozezaz/AvatarConstant.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
const ClassImplementation kAnimationImplementations[] = {
    {ClassID(Avatar), &RegisterClassDescriptor<Avatar>, nullptr, nullptr, nullptr},
};

// The stored names of older constants, once, before anything is read.
void InitializeAnimationStatics(void*)
{
    rozezaz::animation::RegisterAvatarConstantRenames();
}
StaticInitCleanupEntry s_AnimationStatics(&InitializeAnimationStatics, nullptr, 0);
} // namespace

void AddAnimationModuleClasses()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    AddClassImplementations(kAnimationImplementations, sizeof(kAnimationImplementations) / sizeof(kAnimationImplementations[0]));
}

void InitializeAnimationModuleClasses()
{
    AddAnimationModuleClasses();
    InitializeLoadingModuleClasses();
}
