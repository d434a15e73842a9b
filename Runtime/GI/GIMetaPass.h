#pragma once
// Albedo and emission of a GI system's objects, drawn on the GPU with each
// material's "Meta" pass laid out by the objects' real-time lightmap UVs, read
// back, dilated within texel groups and halved to the system's texture size.
#include <cstddef>
#include <cstdint>
#include <vector>

struct Hash128;
struct TexelGroupMap;
class EnlightenSceneMapping;
class Light;
class Material;
class MeshRenderer;
class Object;

struct MetaPassItem
{
    int32_t instanceID = 0;
    float lightmapST[4] = {1, 1, 0, 0};
    float terrainST[4] = {1, 1, 0, 0};
};

enum MetaPassFlags : uint32_t
{
    kMetaAlbedo = 1,
    kMetaRealtimeEmission = 2,
    kMetaBakedEmission = 4,
    kMetaStaticUVs = 8,
};

// RGBA texels into destination: width / 2^downsample by height / 2^downsample
// when post-processing, else width x height.
bool RenderAlbedoToImage(int32_t width, int32_t height, const std::vector<MetaPassItem>& items, uint8_t* destination, int downsample,
                         int dilation, uint32_t flags, bool postProcess, const TexelGroupMap* groups);
bool RenderEmissionToImage(int32_t width, int32_t height, const std::vector<MetaPassItem>& items, uint8_t* destination, int downsample,
                           int dilation, uint32_t flags, bool postProcess, const TexelGroupMap* groups);

// The items of the system of that input-system hash, in the mapping's order: each
// renderer placed in the system, a chunk of a terrain also by its chunk's part of the
// terrain's texture and its own real-time lightmap placement.
std::vector<MetaPassItem> CollectSystemMetaItems(const EnlightenSceneMapping& mapping, const Hash128& inputSystemHash);

int FindMetaPass(const Material* material);
// The device's built-in "orvan_LightmapST" and "orvan_DynamicLightmapST", both set to st.
void SetGILightmapSTBuiltins(const float st[4]);
bool IsRealtimeEmissive(const Material* material);
bool IsBakedEmissive(const Material* material);
// Whether the emission pass of these meta flags draws the material.
bool EmitsForMetaFlags(const Material* material, uint32_t flags);

// In memory (never loaded) and of exactly that class, else null.
MeshRenderer* FindMeshRendererByID(int32_t instanceID);
Object* FindTerrainByID(int32_t instanceID);
Light* FindLightByID(int32_t instanceID);

// The CPU steps after the read-back (exposed for tests): texels in RGBA.
// One dilation pass from source to destination (w x h, both at least 2).
void DilateTexels(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, const TexelGroupMap* groups);
// One 2 x 2 box halving in place (both sides even).
void DownsampleTexels(uint8_t* texels, int32_t width, int32_t height);
// Copies, dilates and halves as asked into destination.
bool PostProcessMetaImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* destination, int downsample, int dilation,
                          bool postProcess, const TexelGroupMap* groups);
// The device's ARGB read-back turned into RGBA, in place.
void RotateARGBToRGBA(uint8_t* texels, size_t count);
