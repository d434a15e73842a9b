#pragma once
// The component that places a terrain data asset in a scene, at its game
// object's position, with the settings it is drawn with. While enabled on an
// active game object it is one of the terrain manager's terrains.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

class Camera;
class Material;
class Mesh;
class TerrainData;
class TerrainRenderer;
class DetailRenderer;
class TreeRenderer;
class SplatMaterials;

// One camera's drawing state of a terrain; the camera is its key only, never reached through it.
struct TerrainCameraRecord
{
    InstanceID camera = 0;
    TerrainRenderer* renderer = nullptr;
    DetailRenderer* details = nullptr;
    TreeRenderer* trees = nullptr;   // null while the data has no trees
    uint32_t lastUsedFrame = 0;
}; 

class Terrain : public Behaviour
{
    ORVAN_DECLARE_OBJECT(Terrain, Behaviour)
    ORVAN_DECLARE_SERIALIZE(Terrain)
public:
    Terrain(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void CleanupBeforeDestroy() override;

    TerrainData* GetTerrainData() const;
    PPtr<TerrainData> GetTerrainDataReference() const { return m_TerrainData; }
    void SetTerrainData(PPtr<TerrainData> data);
    PPtr<Material> GetMaterialTemplate() const { return m_MaterialTemplate; }
    void SetMaterialTemplate(PPtr<Material> material);
    // The surface materials, made while registered (null otherwise).
    SplatMaterials* GetSplatMaterials() const { return m_SplatMaterials; }
    int32_t GetMaterialType() const { return m_MaterialType; }
    // A new kind hands the splat materials its shader set (and the template only for kind 3).
    void SetMaterialType(int32_t type);
    bool IsRegistered() const { return m_Registered; }

    // 0 static, 1 dynamic; an index of 65536 or more (but all bits set) stores 65535 with an error.
    void SetLightmapIndex(int which, uint32_t index);
    void SetLightmapIndices(uint32_t pair);
    uint32_t GetLightmapIndices() const { return static_cast<uint32_t>(m_LightmapIndex) | (static_cast<uint32_t>(m_LightmapIndexDynamic) << 16); }
    Vector4f GetLightmapScaleOffset(int which) const;
    void SetLightmapTilingOffset(const Vector4f& value, int which);

    // The camera's record, made when asked for and the camera sees the terrain's layer.
    TerrainCameraRecord* RenderersForCamera(Camera& camera, bool create);
    // Drops records last used more than 100 frames ago.
    void CollectUnusedRenderers();
    // Drops every record when the data no longer resolves or the terrain moved.
    void UpdateBeforeCulling();
    void DropCameraRenderers();
    size_t GetCameraRecordCount() const { return m_CameraRenderers.size(); }
    std::vector<TerrainCameraRecord>& GetCameraRecords() { return m_CameraRenderers; }

    Vector3f GetPosition() const;
    AABB GetWorldBounds() const;
    Mesh* GetGIQuad();
    void OnDataChanged(int32_t flags);

    float GetHeightmapPixelError() const { return m_HeightmapPixelError; }
    int32_t GetHeightmapMaximumLOD() const { return m_HeightmapMaximumLOD; }
    float GetSplatMapDistance() const { return m_SplatMapDistance; }
    bool GetDrawHeightmap() const { return m_DrawHeightmap; }
    bool GetCastShadows() const { return m_CastShadows; }
    int GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    bool GetDrawTreesAndFoliage() const { return m_DrawTreesAndFoliage; }
    float GetDetailObjectDistance() const { return m_DetailObjectDistance; }
    void SetDetailObjectDistance(float distance) { m_DetailObjectDistance = distance; }
    float GetTreeDistance() const { return m_TreeDistance; }
    float GetTreeBillboardDistance() const { return m_TreeBillboardDistance; }
    float GetTreeCrossFadeLength() const { return m_TreeCrossFadeLength; }
    bool GetBakeLightProbesForTrees() const { return m_BakeLightProbesForTrees; }
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }

    // Script-facing shader names of the material kinds: first pass, add pass, base map.
    static const char* const* ShaderSetOf(int32_t materialType);

protected:
    ~Terrain() override;

private:
    void SetDefaults();
    void DestroyGIQuad();
    void DestroySplatMaterials();
    static void DestroyRecord(TerrainCameraRecord& record);
    // The record's patch and detail renderers get the terrain's lightmap indices and placements.
    void ApplyLightmaps(TerrainCameraRecord& record) const;
    PPtr<Material> TemplateForSplats() const;

    bool m_Registered = false;
    PPtr<TerrainData> m_TerrainData;
    float m_HeightmapPixelError = 5.0f;
    int32_t m_HeightmapMaximumLOD = 0;
    float m_SplatMapDistance = 1000.0f;
    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int32_t m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    float m_DetailObjectDensity = 1.0f;
    bool m_CastShadows = true;
    bool m_DrawHeightmap = true;
    bool m_DrawTreesAndFoliage = true;
    int32_t m_ReflectionProbeUsage = 1;
    int32_t m_MaterialType = 0;
    ColorRGBA32 m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    float m_LegacyShininess = 0.078125f;
    PPtr<Material> m_MaterialTemplate;
    Vector4f m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    Vector4f m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    uint16_t m_LightmapIndex = 0xFFFF;
    uint16_t m_LightmapIndexDynamic = 0xFFFF;
    Vector4f m_DynamicUVST = Vector4f(1, 1, 0, 0);
    Vector4f m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
    bool m_BakeLightProbesForTrees = true;
    PPtr<Mesh> m_GIQuad;
    SplatMaterials* m_SplatMaterials = nullptr;
    std::vector<TerrainCameraRecord> m_CameraRenderers;
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    bool m_HasLastPosition = false;
};
