#pragma once
// The stored records of a terrain data asset besides its height map: the splat
// layers with their alpha maps, the detail patches and prototypes, and the trees.
// Each record walks its fields in stored order for every transfer kind.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Graphics/AtlasPacking.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/PPtr.h"

class TerrainData;
class Texture2D;

// A stored vector element of its own (the random rotations).
struct TerrainStoredVector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
    }
};

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);
    Vector4f specularMetallic = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    float smoothness = 0.0f;

    static const char* GetTypeString() { return "SplatPrototype"; }
    static constexpr size_t kMinBinarySize = 60;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class Mesh;
class Material;

class SplatDatabase
{
public:
    explicit SplatDatabase(TerrainData* owner) : m_Owner(owner) {}
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    std::vector<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    const std::vector<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    int32_t GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetAlphamapResolution(int32_t r) { m_AlphamapResolution = r; }
    int32_t GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetBaseMapResolution(int32_t r) { m_BaseMapResolution = r; }
    int32_t GetColorSpace() const { return m_ColorSpace; }

    // Run time: alpha maps a layer needs and has not get a fresh one (layer 0 full), and the
    // base map (every layer pre-blended) with its metallic/specular companion is generated
    // here, owned and destroyed by the database.
    // Loading thread: generates both maps, unregistered and not uploaded, when every layer
    // texture and alpha map is already read; AwakeFromLoad then registers and uploads them.
    void AwakeFromLoadThreaded();
    void AwakeFromLoad();
    void Cleanup();
    // True when a map was made.
    bool CreateMissingAlphamaps();
    void RecalculateBaseMap(bool onLoadingThread = false);
    const Texture2D* GetPreparedBaseMap() const { return m_PreparedBaseMap; }
    void RecalculateBaseMapIfDirty()
    {
        if (m_BaseMapDirty)
            RecalculateBaseMap();
    }
    bool IsBaseMapDirty() const { return m_BaseMapDirty; }
    Texture2D* GetBaseMap();
    Texture2D* GetMetallicSpecularMap();
    Texture2D* GetAlphaTexture(int index);
    // Layer k's weight at alpha texel t is weights[t * layers + k]; a missing map weighs 0.
    void GetAlphamaps(std::vector<uint8_t>& weights, bool onLoadingThread = false);
    void SetMaterialRequiresMetallic(bool value);
    void SetMaterialRequiresSmoothness(bool value);

    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    TerrainData* m_Owner;
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
    int32_t m_ColorSpace = -1;
    bool m_MaterialRequiresMetallic = true;
    bool m_MaterialRequiresSmoothness = true;
    // Held by reference: the engine's cleanup may destroy them first.
    PPtr<Texture2D> m_BaseMap;
    PPtr<Texture2D> m_MetallicSpecularMap;
    bool m_BaseMapDirty = true;
    // Generated on the loading thread, not yet registered, for the colour space then active.
    Texture2D* m_PreparedBaseMap = nullptr;
    Texture2D* m_PreparedMetallicMap = nullptr;
    int32_t m_PreparedColorSpace = -1;
    void DiscardPreparedBaseMaps();
};

struct DetailPatch
{
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 32;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct DetailPrototype
{
    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int32_t renderMode = 2;
    int32_t usePrototypeMesh = 0;

    // Run time: the mesh each object is a copy of (a quad for a texture), empty when the
    // prototype cannot be drawn; texture coordinates in the atlas once packed.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    static constexpr size_t kMinBinarySize = 92;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TreeInstance
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    float rotation = 0.0f;
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 0);
    ColorRGBA32 lightmapColor = ColorRGBA32(0, 0, 0, 0);
    int32_t index = 0;

    static const char* GetTypeString() { return "TreeInstance"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 36;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TreePrototype
{
    PPtr<GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    static constexpr size_t kMinBinarySize = 16;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum TreeKind : int32_t
{
    kTreeKindNone = 0,
    kTreeKindMesh = 1,
    kTreeKindLODGroup = 2,
};

// What the tree renderers need of one prototype, made from its prefab on load; owns its material copies.
struct TreePrototypeRecord
{
    InstanceID prefab = 0;
    int32_t kind = kTreeKindNone;
    InstanceID lodGroup = 0;
    InstanceID billboardRenderer = 0;
    InstanceID mesh = 0;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Vector3f scale = Vector3f(1, 1, 1);
    std::vector<float> halfOverCutoff;
    std::vector<PPtr<Material>> meshMaterials;
    std::vector<ColorRGBAf> colors;
    std::vector<PPtr<Material>> billboardMaterials;
    float treeHeight = 1.0f;
    float treeTop = 1.0f;
    float billboardWidth = 1.0f;
    float billboardAspect = 1.0f;
    float bendFactor = 0.0f;

    // A message (a warning naming the prefab) ends the check with the record as it stands.
    void Set(GameObject& prefab, bool unitScale, float bendFactor);
    bool CheckMaterials(const std::vector<PPtr<Material>>& materials, GameObject& prefab);
    // False when the material's shader has no billboard variant ("BillboardShader").
    bool SetMaterial(int index, Material& material);
    void DestroyMaterialCopies();
    // Options bit 0: no rotation (mesh trees are never rotated here).
    Matrix4x4f GetInstanceMatrix(const Vector3f& position, const TreeInstance& tree, int options) const;
};

class TreeDatabase
{
public:
    explicit TreeDatabase(TerrainData* owner) : m_Owner(owner) {}

    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }
    std::vector<TreePrototype>& GetPrototypes() { return m_Prototypes; }
    const std::vector<TreePrototype>& GetPrototypes() const { return m_Prototypes; }
    // Set by a read of old data: the prototypes then take scale 1, not their prefab's.
    bool UsesUnitScale() const { return m_UnitScale; }
    void SetUnitScale() { m_UnitScale = true; }

    // Clamps the positions onto the terrain and removes trees naming no prototype, one error per index.
    void ValidateTrees();
    // One record per prototype, made afresh (the old copies destroyed); the users then drop their renderers.
    void RefreshPrototypes();
    void Cleanup();
    const std::vector<TreePrototypeRecord>& GetPrototypeRecords() const { return m_Records; }

    // The two stored fields, inside the detail database's walk.
    template <class TransferFunction>
    void TransferFields(TransferFunction& transfer);

private:
    TerrainData* m_Owner;
    std::vector<TreeInstance> m_Instances;
    std::vector<TreePrototype> m_Prototypes;
    std::vector<TreePrototypeRecord> m_Records;
    bool m_UnitScale = false;
};

class DetailDatabase
{
public:
    DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_Owner(owner), m_Trees(trees) {}
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    std::vector<DetailPatch>& GetPatches() { return m_Patches; }
    const std::vector<DetailPatch>& GetPatches() const { return m_Patches; }
    std::vector<DetailPrototype>& GetPrototypes() { return m_DetailPrototypes; }
    const std::vector<DetailPrototype>& GetPrototypes() const { return m_DetailPrototypes; }
    int32_t GetPatchCount() const { return m_PatchCount; }
    int32_t GetPatchSamples() const { return m_PatchSamples; }
    void SetPatchLayout(int32_t patchCount, int32_t patchSamples)
    {
        m_PatchCount = patchCount;
        m_PatchSamples = patchSamples;
    }

    std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }
    std::vector<TerrainStoredVector3>& GetRandomRotations() { return m_RandomRotations; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }

    // Run time: the prototypes' meshes and the atlas of their textures, and per patch and
    // render mode a mesh of its objects, placed the same way every time it is made.
    void Cleanup();
    // Loading thread: packs the atlas from the stored texture list when every texture is
    // already read; the main thread's AwakeFromLoad registers and uploads it, or packs afresh.
    void AwakeFromLoadThreaded();
    void AwakeFromLoad() { RefreshPrototypes(); }
    const Texture2D* GetPreloadedAtlas() const { return m_PreloadedAtlas; }
    void RefreshPrototypesIfDirty()
    {
        if (m_PrototypesDirty)
            RefreshPrototypes();
    }
    void RefreshPrototypes();
    void MarkPrototypesDirty() { m_PrototypesDirty = true; }
    // Drops the layers of every patch that name no prototype, one error per index.
    void RemoveInvalidLayers();
    bool IsPatchEmpty(int x, int z) const;
    // Null when the patch has nothing of the mode; the caller owns the mesh.
    Mesh* BuildPatchMesh(int x, int z, const Vector3f& terrainSize, int renderMode, float density);
    Texture2D* GetAtlasTexture() const;

    static constexpr int kMaxPatchVertices = 65000;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void SetupPrototypeMeshes(std::vector<Texture2D*>& textures);
    void PreloadTextureAtlas();
    bool AdoptPreloadedAtlas(const std::vector<Texture2D*>& textures);
    void DiscardPreloadedAtlas();
    const DetailPatch* PatchAt(int x, int z) const;
    void CountPatchVertices(const DetailPatch& patch, int renderMode, float density, uint32_t& vertices, uint32_t& indices) const;
    void GeneratePatchMesh(Mesh& mesh, int px, int pz, const Vector3f& terrainSize, int renderMode, float density);
    uint32_t NextRandom();
    float RandomFraction() { return static_cast<float>(NextRandom() & 0x7FFFFFu) / 8388607.0f; }

    TerrainData* m_Owner;
    TreeDatabase* m_Trees;
    bool m_PrototypesDirty = true;
    PPtr<Texture2D> m_AtlasTexture;   // by reference: the engine's cleanup may destroy it first
    // Packed on the loading thread and not yet registered, with one rectangle per stored texture.
    Texture2D* m_PreloadedAtlas = nullptr;
    std::vector<AtlasRect> m_PreloadAtlasRects;
    uint32_t m_Random[4] = {0u, 1u, 1812433254u, 1900727103u};
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int32_t m_PatchCount = 0;
    int32_t m_PatchSamples = 8;
    std::vector<TerrainStoredVector3> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
};
