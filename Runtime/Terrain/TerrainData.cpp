/*
 * Takes the terrain asset through load, check, storage and destruction, and tells the game objects
 * that use it about each change. Users are kept as sorted instance IDs rather than pointers, so
 * one that is gone simply fails to resolve when notified. The heights, splats and details are
 * stored here by name, while the trees travel inside the detail database, which holds a pointer to
 * them.
 */
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Terrain/Terrain.h"


TerrainData::TerrainData(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase), m_Heightmap(this)
{
}

TerrainData::~TerrainData() = default;

bool TerrainData::AddUser(GameObject* user)
{
    const int32_t id = user ? user->GetInstanceID() : 0;
    auto at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (at != m_Users.end() && *at == id)
        return false;
    // Inserting at the lower bound keeps the list sorted, which the binary searches in the other
    // user methods rely on: adding 7 to {3, 12} stops at 12 and gives {3, 7, 12}. A null user
    // counts as ID 0.
    m_Users.insert(at, id);
    return true;
}

bool TerrainData::RemoveUser(GameObject* user)
{
    const int32_t id = user ? user->GetInstanceID() : 0;
    auto at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    // The lower bound may stop at a larger ID, so the value is compared too: looking for 7 in {3,
    // 12} stops at 12 and removes nothing.
    if (at == m_Users.end() || *at != id)
        return false;
    m_Users.erase(at);
    return true;
}

bool TerrainData::HasUser(GameObject* user) const
{
    const int32_t id = user ? user->GetInstanceID() : 0;
    return std::binary_search(m_Users.begin(), m_Users.end(), id);
}

void TerrainData::NotifyUsers(int32_t flags)
{
    // A receiver may change the set: walk a copy.
    const std::vector<int32_t> users = m_Users;
    for (int32_t id : users)
    {
        // Resolved at each step, because an earlier receiver may have destroyed this one. A user
        // removed during the walk is still told, and one added must wait for the next change.
        GameObject* go = PPtr<GameObject>::FromInstanceID(id);
        if (!go)
            continue;
        if (Terrain* terrain = go->QueryComponent<Terrain>())
            terrain->OnDataChanged(flags);
        MessageData data;
        data.type = MessageIdentifier::kInt;
        data.intValue = flags;
        go->SendMessageAny(kMessageOnTerrainChanged, data);
    }
}

void TerrainData::ReportRepairedHeightmap(bool repaired) const
{
    if (repaired)
        ErrorString((std::string("Terrain data '") + GetName() + "': its height map's samples or scale do not fit its size; they were reset").c_str());
}

void TerrainData::AwakeOnLoadingThread()
{
    Super::AwakeOnLoadingThread();
    m_SplatDatabase.AwakeFromLoadThreaded();
    m_DetailDatabase.AwakeFromLoadThreaded();
}

void TerrainData::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    NotifyUsers(kTerrainFlushNow);
    // A stored level count or grid size that does not fit its samples is repaired before
    // anything sizes a buffer from it (the physics samples, the renderers' node arrays).
    ReportRepairedHeightmap(m_Heightmap.CheckConsistency());
    m_Heightmap.AfterLoad();
    m_SplatDatabase.AwakeFromLoad();
    m_DetailDatabase.AwakeFromLoad();
    m_TreeDatabase.RefreshPrototypes();
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    ReportRepairedHeightmap(m_Heightmap.CheckConsistency());
    m_TreeDatabase.ValidateTrees();
    m_DetailDatabase.RemoveInvalidLayers();
}

void TerrainData::CleanupBeforeDestroy()
{
    // Sent while the databases still hold their content, so a receiver can let go of what it took
    // from them before they are cleaned up.
    NotifyUsers(kTerrainDataDestroyed);
    m_SplatDatabase.Cleanup();
    m_DetailDatabase.Cleanup();
    m_TreeDatabase.Cleanup();
    Super::CleanupBeforeDestroy();
}

template <class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the order of the stored bytes. The trees have no line here,
    // since the detail database transfers them.
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", 1);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", 1);
    transfer.Transfer(m_Heightmap, "m_Heightmap", 1);
}
ORVAN_IMPLEMENT_SERIALIZE(TerrainData)
