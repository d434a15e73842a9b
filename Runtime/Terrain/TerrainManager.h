#pragma once
// The terrain module's one object: the registered terrains, in registration
// order, and the answers the engine's lighting and the script bindings ask of
// them. The module installs it at start and removes it at shutdown.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Graphics/Terrain/TerrainManager.h"
#include "Runtime/Graphics/Terrain/TerrainModule.h"
#include "Runtime/Serialize/PPtr.h"

class Camera;
class GameObject;
class Material;
class Mesh;
class SharedMeshData;
class Terrain;
class TerrainData;

class TerrainManager final : public ITerrainManager, public ITerrainModule
{
public:
    TerrainManager() = default;
    ~TerrainManager() override;

    void AddTerrain(Terrain& terrain);
    void RemoveTerrain(Terrain& terrain);
    Terrain* GetFirstTerrain() const { return m_Terrains.empty() ? nullptr : m_Terrains.front(); }
    const std::vector<Terrain*>& GetTerrainList() const { return m_Terrains; }
    // Every listed terrain the camera sees chooses its patches for it, then hands them to it.
    void CullAllTerrains(Camera& camera);
    // What a terrain without a material of its own draws with: the lit shader in white.
    Material* GetDefaultMaterial();

    // The height of the terrain surface under a world position; false outside its square.
    bool GetInterpolatedHeightAt(Object* object, const Vector3f& terrainPosition, const Vector3f& world, float& height) const;
    // Both offsets skip the special indices 65534 and 65535 and wrap to 16 bits.
    void OffsetLightmapIndices(const std::vector<int32_t>& objects, int32_t staticOffset, int32_t dynamicOffset);
    void ShiftLightmapIndices(uint64_t staticShift, uint64_t dynamicShift);
    void RefreshTerrainUsers();
    // A temporary patch renderer of terrain data at a position: one mesh per finest patch, or
    // the position-only geometry of those overlapping a box. False for other objects.
    bool CreatePatchMeshes(Object* object, const Vector3f& terrainPosition, std::vector<Mesh*>& out);
    bool CollectPatchGeometry(Object* object, const Vector3f& terrainPosition, std::vector<SharedMeshData*>& out, const AABB& box);
    // Every camera's patch renderer lets its buffers go (remade by the next draws); restoring is a no-op.
    void ReleaseRendererBuffers();
    void VisitRenderers();
    GameObject* CreateTerrainGameObject(TerrainData* data);

    // ITerrainManager
    Material* GetTerrainMetaMaterial(Object& terrain) override;
    Mesh* GetTerrainMetaMesh(Object& terrain) override;
    const char* GetTerrainMetaTextureProperty() override { return "_MainTex"; }
    Vector4f GetLightmapScaleOffset(Object& terrain, int uvIndex) override;
    AABB GetWorldBounds(Object& terrain) override;

    // ITerrainModule
    InstanceID GetTerrainData(Object& terrain) override;
    Vector3f GetPosition(Object& terrain) override;
    int32_t GetHeightmapWidth(Object& data) override;
    int32_t GetHeightmapHeight(Object& data) override;
    Vector3f GetHeightmapScale(Object& data) override;
    Vector3f GetSize(Object& data) override;
    void CopyNormalizedHeights(Object& data, int32_t xBase, int32_t yBase, int32_t width, int32_t height, float* out) override;
    std::vector<TerrainTreeInstanceRecord> GetTreeInstances(Object& data) override;
    std::vector<TerrainTreePrototypeInfo> GetTreePrototypes(Object& data) override;

private:
    std::vector<Terrain*> m_Terrains;
    // Held by reference: the engine's cleanup may destroy it before the module stops.
    PPtr<Material> m_DefaultMaterial;
};

// The range of the light probes baked for the terrain's trees: (-1, 0) unless it bakes them, has
// data and the scene's probes hold a set under the terrain's key.
void FindTreeLightProbeRange(const Terrain& terrain, int32_t& first, int32_t& count);

// The manager the module installed; tests that run without the module get one of their own.
TerrainManager& GetTerrainManager();
TerrainManager* GetTerrainManagerIfExists();
// Module start and shutdown: make the manager and install it behind both interfaces.
void StartTerrainModule();
void StopTerrainModule();
