#pragma once
// The value store of shader properties: floats, vectors, matrices, textures
// and compute buffers in five contiguous ranges of two parallel arrays (names,
// descriptors) over one append-only value buffer. Colour-flagged values are
// kept linear in linear colour space; every texture owns up to three companion
// vectors ("_ST", "_TexelSize", "_HDR").
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"

class Texture;

struct TextureBinding
{
    int32_t textureID = 0;
    int32_t dimension = 0;
    int32_t expectedDimension = kTexDimAny;
    int32_t defaultName = -1;
};

// The value of a texture property.
struct SheetTextureValue
{
    TextureBinding binding;
    int32_t companions[3] = {-1, -1, -1};   // _ST, _TexelSize, _HDR: index relative to the first vector
};
static_assert(sizeof(SheetTextureValue) == 28);

// A texture binding as a camera or render loop hands it over.
struct TextureBindingRecord
{
    int32_t textureID = 0;
    int32_t dimension = 0;
    Vector4f texelSize;
    Vector4f hdr;
};

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    enum Kind { kFloat = 0, kVector = 1, kMatrix = 2, kTexture = 3, kBuffer = 4, kKindCount = 5 };
    enum Flags : uint32_t { kColor = 1, kAppend = 2 };
    enum Descriptor : uint32_t
    {
        kOffsetMask = 0xFFFFF,
        kArrayShift = 20,
        kArrayMask = 0x3FF00000,
        kColorFlag = 0x40000000,
        kCompanionFlag = 0x80000000,
    };
    enum Companion { kST = 0, kTexelSize = 1, kHDR = 2 };
    static constexpr int kMaxArraySize = 1023;

    explicit ShaderPropertySheet(MemoryLabel label = kMemShader);
    ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& other);
    ~ShaderPropertySheet() override;
    virtual bool HasDynamicData(void* out) const;

    void CopyFrom(const ShaderPropertySheet& other);
    void Clear(bool keepMemory);
    void Reserve(size_t n);

    // ---- lookup
    int Count() const { return m_Start[5]; }
    int RangeStart(int kind) const { return m_Start[kind]; }
    int RangeEnd(int kind) const { return m_Start[kind + 1]; }
    int32_t NameAt(int index) const { return m_Names[index]; }
    uint32_t DescriptorAt(int index) const { return m_Descriptors[index]; }
    int FindPropertyIndex(int32_t name, int kind) const;
    // Byte offset of the value, -1 when absent.
    int FindOffset(int32_t name, int kind) const;
    bool HasProperty(int32_t name) const;
    const uint8_t* ValueData() const { return m_Values.data(); }
    size_t ValueSize() const { return m_Values.size(); }
    static int ArraySizeOf(uint32_t descriptor) { return static_cast<int>((descriptor & kArrayMask) >> kArrayShift); }
    static int OffsetOf(uint32_t descriptor) { return static_cast<int>(descriptor & kOffsetMask); }
    const float* FloatPtrAt(int index) const { return reinterpret_cast<const float*>(m_Values.data() + OffsetOf(m_Descriptors[index])); }
    const SheetTextureValue* TextureAt(int index) const
    {
        return reinterpret_cast<const SheetTextureValue*>(m_Values.data() + OffsetOf(m_Descriptors[index]));
    }
    int32_t BufferAt(int index) const { return *reinterpret_cast<const int32_t*>(m_Values.data() + OffsetOf(m_Descriptors[index])); }

    // ---- setting
    void SetFloat(int32_t name, uint32_t flags, float value);
    void SetVector(int32_t name, const Vector4f& value, uint32_t flags);
    void SetVectorComponent(int32_t name, int component, const Vector4f& initial, uint32_t flags, float value);
    void SetMatrix(int32_t name, const Matrix4x4f& value, uint32_t flags);
    void SetComputeBuffer(int32_t name, int32_t handle, uint32_t flags);
    int SetArray(int32_t name, int kind, const void* data, size_t elementSize, int count);

    // ---- textures
    int GetOrAddTexture(int32_t name);
    // declaredDefault: the shader's default texture name (null for none) with its dimension.
    int AddTexture(int32_t name, const char* declaredDefault, int declaredDimension);
    void SetTexture(int32_t name, const Texture* texture);
    void SetTextureWithScaleOffset(int32_t name, const Texture* texture, const Vector2f& scale, const Vector2f& offset);
    void SetTextureWithGLSize(int32_t name, const Texture* texture, const Vector2f& scale, const Vector2f& offset);
    void SetTextureFromBinding(int32_t name, const TextureBindingRecord* record);
    void SetTextureWithTexelSize(int32_t name, int32_t textureID, int width, int height, float texelWidth, float texelHeight);
    void SetTextureID(int32_t name, int32_t textureID, int dimension);
    void SetTextureScaleOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleOffsetComponent(int32_t name, int component, float value);
    void CopyTextureEntry(int32_t name, const SheetTextureValue& entry);
    void CopyVectorFrom(const ShaderPropertySheet& source, int index);
    void CopyTextureFrom(int32_t name, const ShaderPropertySheet& source);
    // The "_ST" vector of a texture property index ((1, 1, 0, 0) without one).
    Vector4f GetTextureScaleOffset(int textureIndex) const;

    // ---- reading (colour-flagged values back to gamma in linear space)
    float GetFloatAt(int index) const;
    Vector4f GetVectorAt(int index) const;

    // ---- hashes and the flat form
    void UpdateHash();
    uint32_t GetFullHash() const { return m_FullHash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }
    size_t GetFlatSize() const { return m_Values.size() + 8 * static_cast<size_t>(Count()) + 32; }
    void WriteFlat(uint8_t* block) const;
    // Points the arrays into the block (not copied, never freed by the sheet).
    bool ReadFlatInPlace(uint8_t* block, size_t size);
    size_t GetMemoryUsage() const;

    // Colour-space curves, exposed for tests and the saved-property conversions.
    static float GammaToLinear(float v);
    static float LinearToGamma(float v);

private:
    struct Added
    {
        int index;
        int offset;
    };
    Added AddProperty(int32_t name, int kind, size_t byteSize, int arraySize, uint32_t flagBits);
    Added FindOrAdd(int32_t name, int kind, size_t byteSize, uint32_t flags, bool* created = nullptr);
    uint8_t* ValueAt(int offset) { return m_Values.data() + offset; }
    int CompanionIndex(int textureOffset, int companion);
    void SetCompanion(int textureOffset, int companion, const Vector4f& value);
    void StoreScaleOffset(int textureOffset, const Vector2f& scale, const Vector2f& offset);
    void BindTexture(int textureOffset, const Texture* texture, bool glSize);

    int32_t m_Start[6] = {0, 0, 0, 0, 0, 0};
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_FullHash = 0;
    uint32_t m_LayoutHash = 0;
    MemoryLabel m_Label;
};

// The per-draw context of pass application; one global instance lives from start-up to shutdown.
struct PassRenderContext
{
    explicit PassRenderContext(MemoryLabel label = kMemShader) : properties(label) {}
    void CopyFrom(const PassRenderContext& other);

    int32_t value = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;   // the global shader properties
    bool stencil = true;              // cleared while the deferred loop owns the stencil buffer
    bool jobified = false;
};

void InitializeGlobalPassContext();
void CleanupGlobalPassContext();
// Null outside start-up .. shutdown.
PassRenderContext* GetGlobalPassContext();
