/*
 * Lists the classes of this module in one constant table and hands it to the class registry.
 * Start-up calls InitializeLoadingModuleClasses, which adds the table and then lets the object
 * module start the classes. A class missing from the table is not registered from here.
 */
#include "Runtime/Loading/LoadingClasses.h"

#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Loading/Resources/PreloadData.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsClasses.h"

namespace
{
// Each row gives the class id, the function that registers its descriptor, and then the
// initialize, post-initialize and clean-up hooks. A null means the class has no such step:
// PlayerSettings alone has a post-initialize hook, and TextAsset has none of the three. Hooks are
// matched by position, so a new row must keep this column order.
const ClassImplementation kImplementations[] = {
    {ClassID(PlayerSettings), &RegisterClassDescriptor<PlayerSettings>, &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, nullptr},
    {ClassID(TimeManager), &RegisterClassDescriptor<TimeManager>, &TimeManager::InitializeClass, nullptr, nullptr},
    {ClassID(BuildSettings), &RegisterClassDescriptor<BuildSettings>, nullptr, nullptr, nullptr},
    {ClassID(TextAsset), &RegisterClassDescriptor<TextAsset>, nullptr, nullptr, nullptr},
    {ClassID(AssetBundle), &RegisterClassDescriptor<AssetBundle>, nullptr, nullptr, nullptr},
    {ClassID(InputManager), &RegisterClassDescriptor<InputManager>, &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass},
    {ClassID(GraphicsSettings), &RegisterClassDescriptor<GraphicsSettings>, &GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass},
    {ClassID(QualitySettings), &RegisterClassDescriptor<QualitySettings>, nullptr, nullptr, nullptr},
    {ClassID(PreloadData), &RegisterClassDescriptor<PreloadData>, &PreloadData::InitializeClass, nullptr, nullptr},
    {ClassID(ResourceManager), &RegisterClassDescriptor<ResourceManager>, nullptr, nullptr, nullptr},
    {ClassID(RuntimeInitializeOnLoadManager), &RegisterClassDescriptor<RuntimeInitializeOnLoadManager>, &RuntimeInitializeOnLoadManager::InitializeClass, nullptr, &RuntimeInitializeOnLoadManager::CleanupClass},
};
} // namespace

const ClassImplementation* GetLoadingModuleClassImplementations(size_t* count)
{
    *count = sizeof(kImplementations) / sizeof(kImplementations[0]);
    // The table has static storage: the pointer stays valid for the whole run and the caller must
    // not free it. The count is worked out from the array, so it follows when a row is added.
    return kImplementations;
}

void InitializeLoadingModuleClasses()
{
    // Adding the implementations again is harmless; the classes start once per engine start.
    size_t count = 0;
    const ClassImplementation* implementations = GetLoadingModuleClassImplementations(&count);
    // Must come before the start-up call below, which would otherwise run without this module's
    // classes.
    AddClassImplementations(implementations, count);
    InitializeObjectsModuleClasses();
}
