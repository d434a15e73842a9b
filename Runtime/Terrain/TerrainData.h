#pragma once
// The terrain asset: the height map, the splat layers, the detail objects and the
// trees, shared by every Terrain component that draws it. It keeps the game
// objects that use it and tells them when its content changes.
#include <cstdint>
#include <vector>

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainDatabases.h"

enum TerrainChangedFlags : int32_t
{
    kTerrainFlushNow = 8,
    kTerrainDataDestroyed = 256,
};

class TerrainData : public NamedObject
{
    ORVAN_DECLARE_OBJECT(TerrainData, NamedObject)
    ORVAN_DECLARE_SERIALIZE(TerrainData)
public:
    TerrainData(MemoryLabel label, ObjectCreationMode mode);

    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }
    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    const SplatDatabase& GetSplatDatabase() const { return m_SplatDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    const DetailDatabase& GetDetailDatabase() const { return m_DetailDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    const TreeDatabase& GetTreeDatabase() const { return m_TreeDatabase; }

    bool AddUser(GameObject* user);
    bool RemoveUser(GameObject* user);
    bool HasUser(GameObject* user) const;
    const std::vector<int32_t>& GetUsers() const { return m_Users; }
    void NotifyUsers(int32_t flags);

    void AwakeOnLoadingThread() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void ReportRepairedHeightmap(bool repaired) const;
    void CleanupBeforeDestroy() override;

protected:
    ~TerrainData() override;

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::vector<int32_t> m_Users;
};
