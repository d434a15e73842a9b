/*
 * Serializes a list of assets with the bundle names they need, and reads that list back for a
 * given file. GetPreloadListOfFile looks for the object in memory, then in the activation queue,
 * and loads it only when both fail. The global managers' loader gets the same asset IDs through
 * the function InitializeClass registers.
 */
#include "Runtime/Loading/Resources/PreloadData.h"

#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    // Remapping concerns object references, and the bundle names are plain strings.
    if constexpr (!TransferFunction::kIsRemapping)
        transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ORVAN_IMPLEMENT_SERIALIZE(PreloadData)

namespace
{
void PreloadDataAssets(Object& preloadData, std::vector<InstanceID>& assets)
{
    for (const PPtr<Object>& p : static_cast<PreloadData&>(preloadData).m_Assets)
        if (!p.IsNull())
            assets.push_back(p.GetInstanceID());
}
} // namespace

void PreloadData::InitializeClass()
{
    SetPreloadDataAssetsFunction(&PreloadDataAssets);
}

void GetPreloadListOfFile(const std::string& path, std::vector<InstanceID>& assets, std::vector<core::string>* dependencies)
{
    // Cleared before the early returns, so a caller's old entries never pass for this file's list.
    assets.clear();
    if (dependencies)
        dependencies->clear();
    if (path.empty())
        return;
    PersistentManager& pm = GetPersistentManager();
    InstanceID id = pm.GetInstanceIDFromPathAndLocalID(path, 1);
    // Read into the activation queue when not in memory: this runs on the loading thread too.
    Object* object = FindObjectByInstanceID(id);
    if (!object)
        object = pm.FindInActivationQueue(id);
    if (!object && pm.IsObjectProducible(id))
    {
        LoadProgress none;
        pm.LoadObjectsByInstanceID(&id, 1, none);
        // The loaded object is expected in the activation queue; memory is searched next in case
        // it is registered already.
        object = pm.FindInActivationQueue(id);
        if (!object)
            object = FindObjectByInstanceID(id);
    }
    // The class is checked first because the casts below are unchecked.
    if (!object || !object->Is<PreloadData>())
        return;
    for (const PPtr<Object>& p : static_cast<PreloadData*>(object)->m_Assets)
        if (!p.IsNull())
            assets.push_back(p.GetInstanceID());
    if (dependencies)
        *dependencies = static_cast<PreloadData*>(object)->m_Dependencies;
}
