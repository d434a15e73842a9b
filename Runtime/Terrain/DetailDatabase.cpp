// The detail objects at run time: the prototypes' meshes and texture atlas, and the mesh of
// one patch in one render mode, each object placed by a generator seeded per cell, so a
// patch made again is made the same.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TexturePacking.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Ordered dither: a cell's count times the density rounds up where its threshold is low.
const uint8_t kDetailDither[8][8] = {{1, 49, 13, 61, 4, 52, 16, 64},   {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
                                     {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
                                     {11, 59, 7, 55, 10, 58, 6, 54},   {43, 27, 39, 23, 42, 26, 38, 22}};

// Adds a table offset between 0.008 and 0.992 and rounds down, so whole counts stay whole and a
// fraction rounds up in that share of the cells. A count of 2.25 gives 3 where the table holds 49
// or more, which is 16 cells of each 8 by 8 block, and 2 in the others.
int DetailDithered(float count, int s, int r)
{
    return static_cast<int>(std::floor(count + (kDetailDither[s & 7][r & 7] - 0.5f) / 64.0f));
}

// An empty vertex list is what marks a prototype as not drawn: CountPatchVertices and
// GeneratePatchMesh both skip it. The normals can stay, as they are read only alongside vertices.
void ClearDetailMesh(DetailPrototype& p)
{
    p.vertices.clear();
    p.uvs.clear();
    p.colors.clear();
    p.triangles.clear();
}

// Rounds to the nearest byte after clamping, so 0.5 becomes 128 and a blend outside 0 to 1 cannot
// wrap round.
uint8_t DetailColorByte(float c) { return static_cast<uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A mesh prototype's data, or false when it cannot be drawn.
bool CopyDetailMesh(DetailPrototype& p, GameObject& go, Texture2D*& texture)
{
    // A false return can leave some arrays already filled; SetupPrototypeMeshes then clears the
    // prototype. The texture is written only on success, and is null if the material's main
    // texture is not a Texture2D.
    Renderer* renderer = go.QueryComponent<Renderer>();
    // A prototype gets one texture and one atlas rectangle, so a renderer with several materials
    // cannot be used.
    if (!renderer || renderer->GetMaterialCount() != 1)
        return false;
    Material* material = PPtr<Material>::FromInstanceID(renderer->GetMaterialID(0));
    MeshFilter* filter = go.QueryComponent<MeshFilter>();
    Mesh* mesh = filter ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    if (!material || !mesh)
        return false;
    const uint32_t n = mesh->GetVertexCount();
    if (n == 0)
        return false;
    p.vertices.resize(n);
    mesh->GetVerticesAsFloat3(p.vertices.data());
    const VertexData& vd = mesh->GetVertexData();
    // White is neutral: the tinting in GeneratePatchMesh turns it into exactly the object's own
    // colour, so a mesh without vertex colours shows just the healthy and dry blend.
    p.colors.assign(n, ColorRGBA32(255, 255, 255, 255));
    if (vd.HasChannel(kShaderChannelColor))
        mesh->GetColors32(p.colors.data());
    p.normals.assign(n, Vector3f(0, 1, 0));
    if (vd.HasChannel(kShaderChannelNormal))
        ExtractChannelAsFloats(vd, kShaderChannelNormal, 3, &p.normals[0].x);
    p.uvs.resize(n);
    if (!vd.HasChannel(kShaderChannelTexCoord0) || !mesh->GetUVsAs(0, 2, &p.uvs[0].x))
        return false;
    // The submeshes are joined into one list because the patch mesh has a single submesh.
    std::vector<uint32_t> all, one;
    for (int sub = 0; sub < mesh->GetSubMeshCount(); ++sub)
    {
        one.clear();
        mesh->GetTriangles(one, sub);
        all.insert(all.end(), one.begin(), one.end());
    }
    if (all.empty())
        return false;
    p.triangles.resize(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        p.triangles[i] = static_cast<uint16_t>(all[i]);
    static const int32_t kMainTex = FastPropertyName::GetOrCreate("_MainTex");
    texture = dynamic_cast<Texture2D*>(material->GetTexture(kMainTex));
    return true;
}
} // namespace

DetailDatabase::~DetailDatabase() { DiscardPreloadedAtlas(); }

void DetailDatabase::Cleanup()
{
    DiscardPreloadedAtlas();
    if (Texture2D* atlas = m_AtlasTexture)
        DestroyObject(atlas);
    m_AtlasTexture = PPtr<Texture2D>();
}

void DetailDatabase::DiscardPreloadedAtlas()
{
    // Never registered: freed directly, not through the object table.
    DestroyAndFreeObject(m_PreloadedAtlas);
    m_PreloadedAtlas = nullptr;
    m_PreloadAtlasRects.clear();
}

void DetailDatabase::AwakeFromLoadThreaded()
{
    m_PrototypesDirty = true;
    PreloadTextureAtlas();
}

// Packs the stored textures into an unregistered atlas that RefreshPrototypes may adopt. Each
// early return leaves m_PreloadedAtlas null, which sends RefreshPrototypes down its own packing
// path.
void DetailDatabase::PreloadTextureAtlas()
{
    DiscardPreloadedAtlas();
    // Fewer stored textures than prototypes would leave prototypes without a rectangle:
    // the main thread packs them instead.
    if (m_PreloadTextureAtlasData.empty() || m_PreloadTextureAtlasData.size() < m_DetailPrototypes.size())
        return;
    std::vector<Texture2D*> textures(m_PreloadTextureAtlasData.size(), nullptr);
    bool srgb = false;
    for (size_t i = 0; i < textures.size(); ++i)
    {
        // Only what has been read already: nothing is loaded from here.
        Object* o = InstanceIDToObjectThreadSafe(m_PreloadTextureAtlasData[i].GetInstanceID(), kInstanceIDThreadSafeNoLoad);
        if (!o || !IsDerivedFrom(o->GetClassID(), Texture2D::kClassID))
            return;
        textures[i] = static_cast<Texture2D*>(o);
        // One texture stored with colour space 1 decides it for the whole atlas; RefreshPrototypes
        // applies the same rule.
        srgb = srgb || textures[i]->GetStoredColorSpace() == 1;
    }
    auto* atlas = static_cast<Texture2D*>(ProduceHelper<Texture2D>(kMemTerrain, kCreateObjectFromNonMainThread));
    atlas->Reset();
    atlas->SetHideFlags(61);
    atlas->SetStoredColorSpace(srgb ? 1 : 0);
    std::vector<AtlasRect> rects(textures.size());
    if (!atlas->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kMipmapMask) ||
        !PackTextures(*atlas, 2048, static_cast<int>(textures.size()), textures.data(), rects.data(), 0, false, false))
    {
        DestroyAndFreeObject(atlas);
        return;
    }
    m_PreloadedAtlas = atlas;
    m_PreloadAtlasRects = std::move(rects);
}

bool DetailDatabase::AdoptPreloadedAtlas(const std::vector<Texture2D*>& textures)
{
    Texture2D* atlas = m_PreloadedAtlas;
    // Taken out of the member first, so from here on this method alone must either register the
    // atlas or free it.
    m_PreloadedAtlas = nullptr;
    // The stored list must name the very textures the prototypes draw with; a reload keeps
    // the atlas it has.
    bool usable = atlas && !static_cast<Texture2D*>(m_AtlasTexture) && m_PreloadAtlasRects.size() >= textures.size() &&
                  m_PreloadTextureAtlasData.size() >= textures.size();
    // The flag is tested before the index, so a stored list shorter than textures is not read past
    // its end.
    for (size_t i = 0; usable && i < textures.size(); ++i)
        usable = static_cast<Texture2D*>(m_PreloadTextureAtlasData[i]) == textures[i];
    if (!usable || !RegisterObjectWithNewInstanceID(atlas))
    {
        DestroyAndFreeObject(atlas);
        m_PreloadAtlasRects.clear();
        return false;
    }
    atlas->SetWrapMode(kTexWrapClamp);
    for (size_t i = 0; i < m_DetailPrototypes.size() && i < textures.size(); ++i)
    {
        const AtlasRect& r = m_PreloadAtlasRects[i];
        // Maps the prototype's own 0 to 1 range into its rectangle: with x 0.5 and width 0.25, a u
        // of 1 becomes 0.75. This must run once per SetupPrototypeMeshes, which sets fresh
        // coordinates; a second pass would shrink them again.
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(r.x + r.width * uv.x, r.y + r.height * uv.y);
    }
    m_PreloadAtlasRects.clear();
    ApplyPackedAtlas(*atlas, false);
    m_AtlasTexture = PPtr<Texture2D>(atlas);
    if (m_Owner)
        LogString((std::string("Terrain data '") + m_Owner->GetName() + "': detail atlas packed while loading").c_str());
    return true;
}

// Fills each prototype's arrays and gives its texture at the same index. There is one entry per
// prototype, null where it has no texture, so rectangles and prototypes stay in step.
void DetailDatabase::SetupPrototypeMeshes(std::vector<Texture2D*>& textures)
{
    textures.assign(m_DetailPrototypes.size(), nullptr);
    bool failed = false;
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& p = m_DetailPrototypes[i];
        // The first prototype that cannot be drawn is emptied together with all after it: of four
        // with the second broken, only the first keeps its mesh.
        if (failed)
        {
            ClearDetailMesh(p);
            continue;
        }
        GameObject* go = p.usePrototypeMesh != 0 ? static_cast<GameObject*>(p.prototype) : nullptr;
        Texture2D* texture = p.usePrototypeMesh == 0 ? static_cast<Texture2D*>(p.prototypeTexture) : nullptr;
        if (go)
        {
            if (!CopyDetailMesh(p, *go, textures[i]))
            {
                ClearDetailMesh(p);
                failed = true;
            }
        }
        else if (texture)
        {
            // A quad standing on its base; the bottom corners grey and transparent.
            p.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
            p.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
            p.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
            // The corners run bottom left, top left, top right, bottom right, the same order as
            // the offsets GeneratePatchMesh writes into the tangents for render mode 0.
            p.triangles = {0, 1, 2, 2, 3, 0};
            // Texture quads have no normals of their own: drawn as vertex-lit meshes they face up.
            p.normals.assign(4, Vector3f(0, 1, 0));
            textures[i] = texture;
        }
        else
        {
            ClearDetailMesh(p);
            failed = true;
        }
    }
}

// Rebuilds the prototype meshes, then gives them an atlas: the preloaded one if it fits, else one
// packed here. The meshes must come first, because both paths rewrite the coordinates
// SetupPrototypeMeshes has just set.
void DetailDatabase::RefreshPrototypes()
{
    std::vector<Texture2D*> textures;
    SetupPrototypeMeshes(textures);
    if (m_PreloadedAtlas && AdoptPreloadedAtlas(textures))
    {
        m_PrototypesDirty = false;
        return;
    }
    Texture2D* atlas = m_AtlasTexture;
    // An existing atlas is packed into again instead of being replaced, so it stays the same
    // object.
    if (!atlas)
    {
        atlas = CreateObjectFromCode<Texture2D>(kMemTerrain);
        atlas->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kMipmapMask);
        atlas->SetHideFlags(61);
        atlas->SetWrapMode(kTexWrapClamp);
        m_AtlasTexture = PPtr<Texture2D>(atlas);
    }
    bool srgb = false;
    for (Texture2D* t : textures)
        srgb = srgb || (t && t->GetStoredColorSpace() == 1);
    atlas->SetStoredColorSpace(srgb ? 1 : 0);
    if (!textures.empty())
    {
        std::vector<AtlasRect> rects(textures.size());
        if (PackTextures(*atlas, 2048, static_cast<int>(textures.size()), textures.data(), rects.data(), 0, true, false))
            for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
                for (Vector2f& uv : m_DetailPrototypes[i].uvs)
                    uv = Vector2f(rects[i].x + rects[i].width * uv.x, rects[i].y + rects[i].height * uv.y);
    }
    m_PrototypesDirty = false;
}

// Layer e of a patch owns the counts from e * cells on. With 16 samples a side, layers {0, 7, 1}
// and two prototypes, layer 7 goes, counts 512 to 767 move down to 256, and 512 counts remain.
void DetailDatabase::RemoveInvalidLayers()
{
    const size_t cells = static_cast<size_t>(std::max(0, m_PatchSamples)) * static_cast<size_t>(std::max(0, m_PatchSamples));
    std::set<int> invalid;
    // One pass per patch: the kept layers and their counts move down in place.
    for (DetailPatch& patch : m_Patches)
    {
        size_t keptLayers = 0, keptCounts = 0;
        for (size_t e = 0; e < patch.layerIndices.size(); ++e)
        {
            const size_t from = std::min(e * cells, patch.numberOfObjects.size());
            const size_t to = std::min(from + cells, patch.numberOfObjects.size());
            if (patch.layerIndices[e] >= m_DetailPrototypes.size())
            {
                invalid.insert(patch.layerIndices[e]);
                continue;
            }
            patch.layerIndices[keptLayers++] = patch.layerIndices[e];
            // The target does not lie past the source, since keptCounts grows by no more than the
            // range just read; the forward copy thus reads each count before it can be
            // overwritten.
            std::copy(patch.numberOfObjects.begin() + static_cast<std::ptrdiff_t>(from), patch.numberOfObjects.begin() + static_cast<std::ptrdiff_t>(to),
                      patch.numberOfObjects.begin() + static_cast<std::ptrdiff_t>(keptCounts));
            keptCounts += to - from;
        }
        // Counts past the last layer's belong to no layer; they stay where they were.
        const size_t tail = std::min(patch.layerIndices.size() * cells, patch.numberOfObjects.size());
        std::copy(patch.numberOfObjects.begin() + static_cast<std::ptrdiff_t>(tail), patch.numberOfObjects.end(),
                  patch.numberOfObjects.begin() + static_cast<std::ptrdiff_t>(keptCounts));
        keptCounts += patch.numberOfObjects.size() - tail;
        patch.layerIndices.resize(keptLayers);
        patch.numberOfObjects.resize(keptCounts);
    }
    // The set holds each bad index once, so one used by many patches gives a single error.
    for (int index : invalid)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Detail removed: invalid detail layer %d", index);
        ErrorStringObject(text, m_Owner ? m_Owner->GetInstanceID() : 0);
    }
}

// Patches are stored row by row along x: with 4 patches a side, x 1 and z 2 give index 9. Null for
// coordinates off the grid and for a patch list shorter than the grid.
const DetailPatch* DetailDatabase::PatchAt(int x, int z) const
{
    if (x < 0 || z < 0 || x >= m_PatchCount || z >= m_PatchCount)
        return nullptr;
    const size_t index = static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(m_PatchCount);
    return index < m_Patches.size() ? &m_Patches[index] : nullptr;
}

bool DetailDatabase::IsPatchEmpty(int x, int z) const
{
    const DetailPatch* patch = PatchAt(x, z);
    // Tests for stored counts, not for objects: a patch whose counts are all zero is not empty
    // here, but BuildPatchMesh returns null for it.
    return !patch || patch->numberOfObjects.empty();
}

// Adds up what one render mode needs, with the same layer checks and dithering as
// GeneratePatchMesh, so a change to either belongs in both. BuildPatchMesh uses the totals only to
// decide whether to make a mesh.
void DetailDatabase::CountPatchVertices(const DetailPatch& patch, int renderMode, float density, uint32_t& vertices, uint32_t& indices) const
{
    vertices = indices = 0;
    const int S = m_PatchSamples;
    const size_t cells = static_cast<size_t>(std::max(0, S)) * static_cast<size_t>(std::max(0, S));
    for (size_t e = 0; e < patch.layerIndices.size(); ++e)
    {
        if (patch.layerIndices[e] >= m_DetailPrototypes.size())
            continue;
        const DetailPrototype& p = m_DetailPrototypes[patch.layerIndices[e]];
        if (p.renderMode != renderMode || p.vertices.empty())
            continue;
        const uint32_t n = static_cast<uint32_t>(p.vertices.size());
        int64_t c = 0;
        for (int r = 0; r < S; ++r)
            for (int s = 0; s < S; ++s)
            {
                const size_t q = e * cells + static_cast<size_t>(r) * S + s;
                const int b = q < patch.numberOfObjects.size() ? patch.numberOfObjects[q] : 0;
                if (b != 0)
                    c += std::max(0, DetailDithered(b * density, s, r));
            }
        // Whole objects that still fit: with 10 vertices left and 4 to an object, 2. Later layers
        // get only what earlier ones leave.
        const int64_t cap = (kMaxPatchVertices - static_cast<int64_t>(vertices)) / n;
        if (c > cap)
        {
            WarningString("The combined number of detail object vertices in one single patch is exceeding the limit (65k). Try decreasing "
                          "detail density or detail resolution per patch.");
            c = cap;
        }
        vertices += static_cast<uint32_t>(c) * n;
        indices += static_cast<uint32_t>(c) * static_cast<uint32_t>(p.triangles.size());
    }
}

Mesh* DetailDatabase::BuildPatchMesh(int x, int z, const Vector3f& terrainSize, int renderMode, float density)
{
    const DetailPatch* patch = PatchAt(x, z);
    if (!patch)
        return nullptr;
    uint32_t vertices = 0, indices = 0;
    CountPatchVertices(*patch, renderMode, density, vertices, indices);
    // Decided before the mesh is made, so an empty patch leaves no object behind.
    // GeneratePatchMesh takes the address of the first texture coordinate and so needs at least
    // one vertex.
    if (vertices == 0 || indices == 0)
        return nullptr;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemTerrain);
    mesh->Reset();
    mesh->AwakeAfterLoad(4);
    mesh->SetHideFlags(61);
    GeneratePatchMesh(*mesh, x, z, terrainSize, renderMode, density);
    return mesh;
}

// A xorshift generator over four words: the oldest is mixed with the newest and the others move
// down one. Four zero words would give zero for ever, which the seeding in GeneratePatchMesh rules
// out by adding 1.
uint32_t DetailDatabase::NextRandom()
{
    const uint32_t tmp = m_Random[0] ^ (m_Random[0] << 11);
    m_Random[0] = m_Random[1];
    m_Random[1] = m_Random[2];
    m_Random[2] = m_Random[3];
    m_Random[3] = m_Random[3] ^ (m_Random[3] >> 19) ^ tmp ^ (tmp >> 8);
    return m_Random[3];
}

// Needs a patch that exists and an owner to give the heightmap. Positions, normals, colours and
// both coordinate sets grow in step, one entry a vertex, because the mesh takes them with one
// shared count.
void DetailDatabase::GeneratePatchMesh(Mesh& mesh, int px, int pz, const Vector3f& size, int renderMode, float density)
{
    const DetailPatch& patch = *PatchAt(px, pz);
    const Heightmap& heights = m_Owner->GetHeightmap();
    const int P = m_PatchCount, S = m_PatchSamples;
    const size_t cells = static_cast<size_t>(std::max(0, S)) * static_cast<size_t>(std::max(0, S));
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0, uv1;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> indices;
    float maxHalfWidth = 0.0f, maxHeight = 0.0f;
    for (size_t e = 0; e < patch.layerIndices.size() && S >= 1; ++e)
    {
        if (patch.layerIndices[e] >= m_DetailPrototypes.size())
            continue;
        const DetailPrototype& p = m_DetailPrototypes[patch.layerIndices[e]];
        if (p.renderMode != renderMode || p.vertices.empty())
            continue;
        const size_t n = p.vertices.size();
        for (int r = 0; r < S; ++r)
            for (int s = 0; s < S; ++s)
            {
                const size_t q = e * cells + static_cast<size_t>(r) * S + s;
                const int b = q < patch.numberOfObjects.size() ? patch.numberOfObjects[q] : 0;
                if (b == 0)
                    continue;
                // Seeded from patch, layer slot and cell: with 4 patches a side, px 1, pz 2 and q
                // 5 give 6 * 1013 + 5 = 6083. Nothing carries over from other cells, so a higher
                // density adds objects after the ones already there without moving them.
                m_Random[0] = static_cast<uint32_t>((P * px + pz) * 1013 + static_cast<int64_t>(q));
                m_Random[1] = m_Random[0] * 1812433253u + 1u;
                m_Random[2] = m_Random[1] * 1812433253u + 1u;
                m_Random[3] = m_Random[2] * 1812433253u + 1u;
                // Objects of this prototype that still fit under the vertex limit. With a density
                // up to 1 the dithered count cannot exceed it, which the 16-bit indices rely on.
                const int room = static_cast<int>((kMaxPatchVertices - positions.size()) / n);
                const int k = DetailDithered(std::min(b, room) * density, s, r);
                if (k < 1)
                    continue;
                // Terrain coordinates from 0 to 1: with 4 patches of 8 samples, patch 1 and sample
                // 2 give 0.25 + 2/32 = 0.3125, in a cell 0.03125 wide.
                const float uc = static_cast<float>(px) / P + static_cast<float>(s) / (P * S);
                const float vc = static_cast<float>(pz) / P + static_cast<float>(r) / (P * S);
                const float cs = 1.0f / (P * S);
                for (int o = 0; o < k; ++o)
                {
                    // The order of the draws, u, v and then the angle, is part of the result; one
                    // more in between would move the cell's later objects.
                    const float u = uc + cs * RandomFraction();
                    const float v = vc + cs * RandomFraction();
                    const Vector3f p0(u * size.x, heights.InterpolateHeight(u, v), v * size.z);
                    // Takes noise from -0.69 to 0.793 onto 0 to 1. The one value drives both
                    // colour and size, so 1 means healthy colour and largest size. It is sampled
                    // by terrain position, so it runs on smoothly across patch borders.
                    const float t = (GradientNoise2D(p.noiseSpread * p0.x, p.noiseSpread * p0.z) + 0.69f) / 1.483f;
                    const ColorRGBAf oc = p.healthyColor * t + p.dryColor * (1.0f - t);
                    const uint32_t ob[4] = {DetailColorByte(oc.r), DetailColorByte(oc.g), DetailColorByte(oc.b), DetailColorByte(oc.a)};
                    const uint16_t base = static_cast<uint16_t>(positions.size());
                    if (renderMode == 0)
                    {
                        const float hw = 0.5f * p.minWidth + 0.5f * (p.maxWidth - p.minWidth) * t;
                        const float hh = p.minHeight + (p.maxHeight - p.minHeight) * t;
                        maxHalfWidth = std::max(maxHalfWidth, hw);
                        maxHeight = std::max(maxHeight, hh);
                        const Vector3f up = heights.InterpolateNormal(u, v);
                        // The quad's vertices all sit at the same ground point, and each tangent
                        // carries its corner's offset from there.
                        const Vector4f corners[4] = {Vector4f(-hw, 0, 0, 0), Vector4f(-hw, hh, 0, 0), Vector4f(hw, hh, 0, 0), Vector4f(hw, 0, 0, 0)};
                        for (size_t j = 0; j < n; ++j)
                        {
                            positions.push_back(p0);
                            normals.push_back(up);
                            tangents.push_back(corners[j & 3]);
                        }
                    }
                    else
                    {
                        // Half of a random turn about y, since a quaternion holds the sine and
                        // cosine of half the angle.
                        const float a = RandomFraction() * 6.283185f * 0.5f;
                        const Quaternionf rotation(0.0f, std::sin(a), 0.0f, std::cos(a));
                        const float width = p.minWidth * (1 - t) + p.maxWidth * t;
                        const float height = p.minHeight * (1 - t) + p.maxHeight * t;
                        Matrix4x4f trs;
                        trs.SetTRS(p0, rotation, Vector3f(width, height, width));
                        const Vector3f up = heights.InterpolateNormal(u, v);
                        for (size_t j = 0; j < n; ++j)
                        {
                            positions.push_back(trs.MultiplyPoint3(p.vertices[j]));
                            // Mode 2 takes the ground's normal; otherwise the prototype's own is
                            // turned with the object, with straight up where it has none.
                            normals.push_back(renderMode == 2 ? up : RotateVectorByQuat(rotation, j < p.normals.size() ? p.normals[j] : Vector3f(0, 1, 0)));
                        }
                    }
                    for (size_t j = 0; j < n; ++j)
                    {
                        uv1.push_back(Vector2f(u, v));
                        uv0.push_back(p.uvs[j]);
                        const ColorRGBA32 c = p.colors[j];
                        // The added 1 makes a tint of 255 neutral: 256 * 160 >> 8 is 160 again,
                        // while a tint of 127 halves it to 80.
                        colors.push_back(ColorRGBA32(static_cast<uint8_t>(((ob[0] + 1) * c.r) >> 8), static_cast<uint8_t>(((ob[1] + 1) * c.g) >> 8),
                                                     static_cast<uint8_t>(((ob[2] + 1) * c.b) >> 8), static_cast<uint8_t>(((ob[3] + 1) * c.a) >> 8)));
                    }
                    // Prototype indices start at 0, so a second quad's 0, 1, 2 become 4, 5, 6.
                    for (uint16_t index : p.triangles)
                        indices.push_back(static_cast<uint16_t>(index + base));
                }
            }
    }
    const size_t nv = positions.size();
    mesh.SetVertices(positions.data(), nv);
    mesh.SetNormals(normals.data(), nv);
    mesh.SetColors32(colors.data(), nv);
    mesh.SetUVs(0, &uv0[0].x, 2, nv);
    mesh.SetUVs(1, &uv1[0].x, 2, nv);
    // Tangents are filled in mode 0 alone; in the other modes the array is empty and has no nv
    // entries to read.
    if (renderMode == 0)
        mesh.SetTangents(tangents.data(), nv);
    mesh.SetSubMeshCount(1, false);
    mesh.SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, true);
    mesh.RecalculateBounds();
    if (renderMode == 0)
    {
        // The shader stands the quads up: the box grows by their largest size.
        AABB box = mesh.GetLocalAABB();
        // The vertices lie on the ground, so the computed box lacks the quads' height. With a
        // largest height of 2 the centre rises by 1 and the y extent grows by 1: the top goes up 2
        // and the bottom stays. The sides grow by the larger of height and half width.
        const float em = std::max(maxHalfWidth, maxHeight);
        box.m_Center.y += maxHeight / 2;
        box.m_Extent = box.m_Extent + Vector3f(em, maxHeight / 2, em);
        mesh.SetBounds(box);
    }
}

// Null again after Cleanup, until RefreshPrototypes makes or adopts another atlas.
Texture2D* DetailDatabase::GetAtlasTexture() const { return m_AtlasTexture; }
