#pragma once
// What a device GPU program reads (uniforms, constant buffers, textures,
// buffers, the six object matrices) and the compact value buffer the back
// ends apply or the recording device copies into its stream.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"

// Property names as 32-bit handles: -1 none; the two top bits not both 0 name
// a built-in (01 vector, 10 matrix, 11 texture) by its low 30 bits; else an
// interned name.
namespace ShaderPropertyName
{
    enum : uint32_t
    {
        kBuiltinVectorTag = 1u << 30,
        kBuiltinMatrixTag = 2u << 30,
        kBuiltinTextureTag = 3u << 30,
        kTagMask = 3u << 30,
        kIndexMask = ~kTagMask,
    };
    int32_t FromName(const char* name);
    const char* ToName(int32_t handle);
    // Interned (non built-in) names so far; plain handles are 0 .. PlainCount() - 1.
    int32_t PlainCount();
    inline bool IsBuiltin(int32_t handle) { return handle != -1 && (static_cast<uint32_t>(handle) & kTagMask) != 0; }
}

struct ValueParameter
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t arraySize = 0;
    int32_t dataType = 0;
    uint8_t rowCount = 1;
    uint8_t columnCount = 1;
    uint8_t flags = 0;   // bit 0 matrix, bit 1 declared as an array of columns
};

struct ConstantBufferParameters
{
    int32_t nameID = -1;
    std::vector<ValueParameter> params;
    int32_t binding = 0;
    bool notUsed = false;
    int32_t groupCounts[3] = {0, 0, 0};
    uint32_t size = 0;       // bytes, a multiple of 16 when the shader asset gave it
    bool isStereo = false;   // one of the stereo buffers, of its expected size
};

struct TextureParameter
{
    int32_t nameID = -1;
    int32_t textureUnit = 0;
    int32_t samplerUnit = -1;
    int32_t dimension = kTexDimAny;
};

struct BufferParameter
{
    int32_t nameID = -1;
    int32_t binding = 0;
    int32_t a = 0, b = 0;
};

// Where a value came from when it was looked up.
enum PropertySource : int32_t
{
    kPropertyFromSheet = 0,
    kPropertyFromGlobals = 1,
    kPropertyFromBuiltin = 2,
    kPropertyUnresolved = 3,
    kPropertyDefault = 4,
};

// What the value writer needs of a property sheet with its global fall-back.
class ShaderPropertyLookup
{
public:
    struct Value
    {
        const void* data = nullptr;   // elements of 4, 16 or 64 bytes
        int count = 0;
        PropertySource source = kPropertyDefault;
        int sourceIndex = -1;
    };
    struct Texture
    {
        TextureID textureID = 0;
        PropertySource source = kPropertyDefault;
        int sourceIndex = -1;
    };
    virtual ~ShaderPropertyLookup() = default;
    // kind 0 float, 1 vector, 2 matrix.
    virtual Value FindValue(int kind, int32_t nameID) const = 0;
    virtual Texture FindTexture(int32_t nameID, int dimension) const = 0;
    virtual Value FindBuffer(int32_t nameID) const = 0;
};

// A record for the caller to overwrite values in place later.
struct ValuePatch
{
    int32_t sourceIndex;
    int32_t nameID;
    uint32_t position;
    int32_t count;
    int32_t a;
    int32_t b;
};
struct ValuePatchLists
{
    std::vector<ValuePatch> lists[5];   // float, vector, matrix, texture, buffer
};

class GpuProgramParameters
{
public:
    enum { kScalars = 0, kVectors = 1, kMatrices = 2 };

    int32_t groupCounts[3] = {0, 0, 0};
    int32_t valueBufferSize = 0;
    std::vector<ValueParameter> valueParams;
    std::vector<TextureParameter> textureParams;
    std::vector<BufferParameter> bufferParams;
    std::vector<ConstantBufferParameters> constantBuffers;
    std::vector<int32_t> computeBindings;
    BuiltinMatrixBinding builtinMatrices[kBuiltinObjectMatrixCount];

    // constantBuffer < 0: a loose uniform. nameList collects plain (non built-in) names.
    void AddVectorParameter(const char* name, int index, int arraySize, int dataType, int columnCount, int constantBuffer,
                            std::vector<int32_t>* nameList = nullptr);
    void AddMatrixParameter(const char* name, int index, int arraySize, int dataType, int rowCount, int columnCount, int constantBuffer,
                            uint8_t flags = 1, std::vector<int32_t>* nameList = nullptr);
    void AddTextureParameter(const char* name, int unit, int sampler, int dimension, std::vector<int32_t>* nameList = nullptr);
    void AddBufferParameter(const char* name, int binding, std::vector<int32_t>* nameList = nullptr, int a = 0, int b = 0);
    int AddConstantBuffer(const char* name, int binding, uint32_t size = 0, bool isStereo = false);

    void Finish();
    // Returns whether a texture was found nowhere (its binding still gets the default).
    bool PrepareValues(const ShaderPropertyLookup& sheet, std::vector<uint8_t>& buffer, ValuePatchLists* patches = nullptr) const;
    // Only the parameters the block defines (its lookup answers kPropertyFromSheet).
    void PrepareBlockValues(const ShaderPropertyLookup& block, std::vector<uint8_t>& buffer) const;
    // Word offsets of every value parameter in a uniform cache (loose first), the
    // cache sized to the total and filled with NaN so every first value is sent.
    std::vector<uint32_t> BuildUniformCacheLayout(std::vector<uint32_t>& cache) const;
};

GpuProgramParameters* CreateProgramParameters();
void DestroyProgramParameters(GpuProgramParameters* params);
// Reads a texture block at position; binds it on the device when not empty.
const uint8_t* ApplyTextureBindings(const uint8_t* position, GfxDevice& device, ShaderStage stage);

// The kind-grouped arrays of a property sheet and its pending additions.
struct ShaderPropertySheetArrays
{
    struct Pending
    {
        int kind;   // 0 float, 1 vector, 2 matrix
        int32_t nameID;
        uint32_t descriptor;
    };
    int32_t bounds[6] = {0, 0, 0, 0, 0, 0};   // kind k spans [bounds[k], bounds[k+1])
    std::vector<int32_t> names;
    std::vector<uint32_t> descriptors;
    std::vector<Pending> pending;
};
void MergePendingProperties(ShaderPropertySheetArrays& sheet);
