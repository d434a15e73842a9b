/*
 * Keeps shader property values in typed ranges and turns them into hashes or a flat block that can
 * be read back without copying. Setters find an entry by name and kind or add one through
 * AddProperty, then write the value at its byte offset. A new entry can shift the indices behind
 * it and move the buffers, while byte offsets stay valid, so the texture code passes offsets
 * around. Texture setters also fill companion vectors through SetCompanion. Setters leave the
 * hashes alone, so UpdateHash has to run before the hashes are read or written out. The end of the
 * file holds the one global PassRenderContext, created and deleted explicitly.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/Hash.h"
#include "Runtime/Graphics/Image/PixelAccess.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
    // The order must match the Companion enum and SheetTextureValue::companions, since all three
    // are indexed by the same number.
    const char* const kCompanionSuffix[3] = {"_ST", "_TexelSize", "_HDR"};

    // The companions' property handles by texture name: a sheet cleared and filled again every
    // frame (a canvas's draw calls) asked for "_MainTex_TexelSize" by its text each time, which
    // built the name on the heap and looked it up by text.
    std::mutex s_CompanionMutex;
    // Stays null until the first handle is remembered; the pointer and the map are both touched
    // only under s_CompanionMutex.
    std::unordered_map<int64_t, int32_t>* s_CompanionHandles = nullptr;
    // The shift leaves the low two bits for the companion (0 to 2), so keys of different textures
    // cannot collide: name 5 with companion 2 gives 20 | 2 = 22.
    int64_t SheetCompanionKey(int32_t textureName, int companion) { return (static_cast<int64_t>(textureName) << 2) | companion; }
    // Returns -1 for a pair not remembered yet; CompanionIndex then builds the name by text and
    // stores the handle.
    int32_t SheetCompanionHandle(int32_t textureName, int companion)
    {
        if (textureName == -1)
            return -1;
        std::lock_guard<std::mutex> lock(s_CompanionMutex);
        if (!s_CompanionHandles)
            return -1;
        const auto it = s_CompanionHandles->find(SheetCompanionKey(textureName, companion));
        return it == s_CompanionHandles->end() ? -1 : it->second;
    }
    void RememberSheetCompanionHandle(int32_t textureName, int companion, int32_t handle)
    {
        if (textureName == -1 || handle == -1)
            return;
        std::lock_guard<std::mutex> lock(s_CompanionMutex);
        if (!s_CompanionHandles)
            s_CompanionHandles = new std::unordered_map<int64_t, int32_t>();
        // The lock is not held between the lookup and this call, so two threads may both have
        // missed on the same key; emplace keeps the entry that came first.
        s_CompanionHandles->emplace(SheetCompanionKey(textureName, companion), handle);
    }

    // Asked at each set and each get. Stored values are not converted again when the colour space
    // changes, so a flagged value reads back correctly only under the colour space it was set in.
    bool LinearSpace() { return GetActiveColorSpace() == kLinearColorSpace; }

    Vector4f NoTextureHDR()
    {
        const TextureDecodeValues v = GetTextureDecodeValues(0, false);
        return Vector4f(v.x, v.y, v.z, v.w);
    }

    const char* DimensionName(int d)
    {
        switch (d)
        {
            case kTexDim2D: return "2D";
            case kTexDim3D: return "3D";
            case kTexDimCUBE: return "Cube";
            case kTexDim2DArray: return "2DArray";
            case kTexDimAny: return "Any";
            default: return "None";
        }
    }

    // A mismatch is only reported: the texture is bound all the same. A Cube texture given to a
    // property that expects 2D logs the error and is still stored.
    void SetBinding(TextureBinding& b, int32_t id, int32_t dimension, int32_t propertyName)
    {
        // An id and dimension of 0 mean unbinding, which fits every property, and kTexDimAny
        // accepts every dimension.
        if ((id != 0 || dimension != 0) && b.expectedDimension != kTexDimAny && b.expectedDimension != dimension)
        {
            const core::string message = FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                                     DimensionName(dimension), DimensionName(b.expectedDimension),
                                                     FastPropertyName::GetName(propertyName));
            ErrorString(message.c_str());
        }
        b.textureID = id;
        b.dimension = dimension;
    }
}

float ShaderPropertySheet::GammaToLinear(float v)
{
    return SRGBToLinear(v);
}

float ShaderPropertySheet::LinearToGamma(float v)
{
    return LinearToSRGB(v);
}

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label)
    : ThreadSharedObject(label), m_Names(label), m_Descriptors(label), m_Values(label), m_Label(label)
{
}

// The arrays are copied into memory of the new label rather than the source's. The hashes come
// along as last computed, so they are current only if the source's were.
ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& other)
    : ThreadSharedObject(label), m_Names(other.m_Names, label), m_Descriptors(other.m_Descriptors, label), m_Values(other.m_Values, label),
      m_FullHash(other.m_FullHash), m_LayoutHash(other.m_LayoutHash), m_Label(label)
{
    std::memcpy(m_Start, other.m_Start, sizeof(m_Start));
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

bool ShaderPropertySheet::HasDynamicData(void*) const { return false; }

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other)
{
    // Without this test, assign would be fed iterators into the very array it is overwriting.
    if (&other == this)
        return;
    std::memcpy(m_Start, other.m_Start, sizeof(m_Start));
    m_Names.assign(other.m_Names.begin(), other.m_Names.end());
    m_Descriptors.assign(other.m_Descriptors.begin(), other.m_Descriptors.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    m_FullHash = other.m_FullHash;
    m_LayoutHash = other.m_LayoutHash;
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::memset(m_Start, 0, sizeof(m_Start));
    // Zero is also what UpdateHash yields for an empty sheet, so a cleared sheet has matching
    // hashes at once.
    m_FullHash = m_LayoutHash = 0;
    // Only memory the sheet owns is worth keeping. Arrays that point into a flat block are dropped
    // below even with keepMemory set, so later additions do not write into that block.
    if (keepMemory && m_Names.owns_data())
    {
        m_Names.clear();
        m_Descriptors.clear();
        m_Values.clear();
        return;
    }
    m_Names.clear_dealloc();
    m_Descriptors.clear_dealloc();
    m_Values.clear_dealloc();
}

// Covers names and descriptors only; the bytes needed for values depend on the kinds and array
// sizes and are reserved as each entry is added.
void ShaderPropertySheet::Reserve(size_t n)
{
    m_Names.reserve(n);
    m_Descriptors.reserve(n);
}

int ShaderPropertySheet::FindPropertyIndex(int32_t name, int kind) const
{
    // Only the range of this kind is scanned, so one name can exist as a float and as a texture at
    // once. m_Start has a sixth entry that closes the last range.
    for (int i = m_Start[kind]; i < m_Start[kind + 1]; ++i)
        if (m_Names[i] == name)
            return i;
    return -1;
}

int ShaderPropertySheet::FindOffset(int32_t name, int kind) const
{
    const int i = FindPropertyIndex(name, kind);
    return i < 0 ? -1 : OffsetOf(m_Descriptors[i]);
}

bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    // m_Start[5] is the total count, so this looks through all kinds.
    for (int i = 0; i < m_Start[5]; ++i)
        if (m_Names[i] == name)
            return true;
    return false;
}

// Adds without looking for an existing entry. The name goes to the end of its kind's range and the
// value to the end of the buffer, so existing value offsets and the order inside each range stay
// as they were.
ShaderPropertySheet::Added ShaderPropertySheet::AddProperty(int32_t name, int kind, size_t byteSize, int arraySize, uint32_t flagBits)
{
    // The end of the range is the insertion point, and each later boundary moves up by one. With
    // starts {0, 2, 3, 3, 3, 3}, a new float goes to index 2 and the starts become {0, 3, 4, 4, 4,
    // 4}; the vector that was at 2 is now at 3.
    const int at = m_Start[kind + 1];
    for (int k = kind + 1; k <= 5; ++k)
        ++m_Start[k];
    const int offset = static_cast<int>(m_Values.size());
    // Packs the array size above the 20 offset bits: 10 elements at offset 64 give 0xA00000 | 0x40
    // = 0xA00040. Plain values carry array size 0.
    const uint32_t descriptor = (static_cast<uint32_t>(arraySize) << kArrayShift) | static_cast<uint32_t>(offset) | flagBits;
    // A sheet read in place does not own its arrays: the first addition copies them.
    if (!m_Names.owns_data())
    {
        dynamic_array<int32_t> names(m_Names.begin(), m_Names.end(), m_Label);
        dynamic_array<uint32_t> descriptors(m_Descriptors.begin(), m_Descriptors.end(), m_Label);
        dynamic_array<uint8_t> values(m_Values.begin(), m_Values.end(), m_Label);
        m_Names = std::move(names);
        m_Descriptors = std::move(descriptors);
        m_Values = std::move(values);
    }
    // Both parallel arrays grow together and at least double, so a run of additions does not
    // reallocate each time; the max covers a capacity of 0.
    if (m_Names.size() + 1 > m_Names.capacity())
    {
        const size_t grown = std::max(m_Names.capacity() * 2, m_Names.size() + 1);
        m_Names.reserve(grown);
        m_Descriptors.reserve(grown);
    }
    m_Names.insert(m_Names.begin() + at, name);
    m_Descriptors.insert(m_Descriptors.begin() + at, descriptor);
    m_Values.reserve(m_Values.size() + byteSize);
    m_Values.resize(m_Values.size() + byteSize, 0);
    return {at, offset};
}

// The returned index holds only until the next addition; the offset stays valid for as long as the
// entry exists. created tells the caller whether the value is still the zero fill.
ShaderPropertySheet::Added ShaderPropertySheet::FindOrAdd(int32_t name, int kind, size_t byteSize, uint32_t flags, bool* created)
{
    if (created)
        *created = false;
    // kAppend skips the search, so the caller must know the name is absent: FindPropertyIndex
    // returns the first match and would never reach a second entry of the same name and kind.
    if (!(flags & kAppend))
    {
        const int i = FindPropertyIndex(name, kind);
        if (i >= 0)
        {
            // The colour flag is only ever added here. A property once set as a colour stays one
            // when later calls omit kColor.
            if ((flags & kColor) && kind <= kVector)
                m_Descriptors[i] |= kColorFlag;
            return {i, OffsetOf(m_Descriptors[i])};
        }
    }
    if (created)
        *created = true;
    const uint32_t color = ((flags & kColor) && kind <= kVector) ? int(kColorFlag) : 0;
    return AddProperty(name, kind, byteSize, 0, color);
}

void ShaderPropertySheet::SetFloat(int32_t name, uint32_t flags, float value)
{
    const Added a = FindOrAdd(name, kFloat, 4, flags);
    // The stored descriptor decides, not the flags of this call, so a later plain set of a colour
    // property is converted too. GetFloatAt applies the inverse.
    if ((m_Descriptors[a.index] & kColorFlag) && LinearSpace())
        value = GammaToLinear(value);
    std::memcpy(ValueAt(a.offset), &value, 4);
}

void ShaderPropertySheet::SetVector(int32_t name, const Vector4f& value, uint32_t flags)
{
    const Added a = FindOrAdd(name, kVector, 16, flags);
    float v[4] = {value.x, value.y, value.z, value.w};
    // Alpha is not a colour channel and stays as given: in linear space a flagged (0.5, 0.5, 0.5,
    // 0.5) is stored as about (0.214, 0.214, 0.214, 0.5).
    if ((m_Descriptors[a.index] & kColorFlag) && LinearSpace())
        for (int k = 0; k < 3; ++k)
            v[k] = GammaToLinear(v[k]);
    std::memcpy(ValueAt(a.offset), v, 16);
}

void ShaderPropertySheet::SetVectorComponent(int32_t name, int component, const Vector4f& initial, uint32_t flags, float value)
{
    bool created = false;
    const Added a = FindOrAdd(name, kVector, 16, flags, &created);
    const bool convert = (m_Descriptors[a.index] & kColorFlag) && LinearSpace();
    float* v = reinterpret_cast<float*>(ValueAt(a.offset));
    // A new entry takes all four components from initial, so the ones this call does not name have
    // a defined value. An existing entry keeps its components and initial is ignored.
    if (created)
    {
        const float init[4] = {initial.x, initial.y, initial.z, initial.w};
        for (int k = 0; k < 4; ++k)
            v[k] = (convert && k < 3) ? GammaToLinear(init[k]) : init[k];
    }
    if (component >= 0 && component < 4)
        v[component] = convert ? GammaToLinear(value) : value;
}

void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value, uint32_t flags)
{
    // Colour has no meaning for a matrix, so kColor is dropped; kAppend still passes through.
    const Added a = FindOrAdd(name, kMatrix, 64, flags & ~kColor);
    std::memcpy(ValueAt(a.offset), value.GetPtr(), 64);
}

void ShaderPropertySheet::SetComputeBuffer(int32_t name, int32_t handle, uint32_t flags)
{
    const Added a = FindOrAdd(name, kBuffer, 4, flags & ~kColor);
    std::memcpy(ValueAt(a.offset), &handle, 4);
}

// The first call fixes an array's size. After a first set of 8 elements, a set of 12 writes 8 with
// a warning, and a set of 3 replaces the first 3 and leaves the other 5. Values are stored as
// given, without colour conversion. Returns the entry's index, or -1 for an empty count or a kind
// other than float, vector or matrix.
int ShaderPropertySheet::SetArray(int32_t name, int kind, const void* data, size_t elementSize, int count)
{
    if (count <= 0 || kind < kFloat || kind > kMatrix)
        return -1;
    int index = FindPropertyIndex(name, kind);
    int elements = count;
    int offset = 0;
    if (index < 0)
    {
        // kMaxArraySize, 1023, is the largest number the ten array bits of a descriptor can hold.
        if (count > kMaxArraySize)
        {
            const core::string message = FormatString("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
                                                     FastPropertyName::GetName(name), count, kMaxArraySize);
            WarningString(message.c_str());
            elements = kMaxArraySize;
        }
        const Added a = AddProperty(name, kind, elementSize * static_cast<size_t>(elements), elements, 0);
        index = a.index;
        offset = a.offset;
    }
    else
    {
        // An entry made by a plain setter has stored size 0, so for it no elements are written.
        const int stored = ArraySizeOf(m_Descriptors[index]);
        if (count > stored)
        {
            const core::string message = FormatString("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                                                     FastPropertyName::GetName(name), count, stored);
            WarningString(message.c_str());
            elements = stored;
        }
        offset = OffsetOf(m_Descriptors[index]);
    }
    const size_t bytes = elementSize * static_cast<size_t>(elements);
    // Null data clears the written elements, which matters for an existing array that still holds
    // earlier values.
    if (data)
        std::memcpy(ValueAt(offset), data, bytes);
    else if (bytes)
        std::memset(ValueAt(offset), 0, bytes);
    return index;
}

// ---------------------------------------------------------------- textures

int ShaderPropertySheet::CompanionIndex(int textureOffset, int companion)
{
    // A cached index is the quick path; the search by name below runs once per texture and
    // companion, until the index is written back.
    int32_t index = reinterpret_cast<SheetTextureValue*>(ValueAt(textureOffset))->companions[companion];
    if (index != -1)
        return index;
    // Callers hold only the value's byte offset, so the name is found by matching offsets. Values
    // are never moved within the buffer, which makes the offset unique to one texture.
    const int textureIndex = [&] {
        for (int i = m_Start[kTexture]; i < m_Start[kTexture + 1]; ++i)
            if (OffsetOf(m_Descriptors[i]) == textureOffset)
                return i;
        return -1;
    }();
    const int32_t textureName = textureIndex >= 0 ? m_Names[textureIndex] : -1;
    int32_t handle = SheetCompanionHandle(textureName, companion);
    if (handle == -1)
    {
        std::string name = textureIndex >= 0 ? FastPropertyName::GetName(textureName) : "";
        name += kCompanionSuffix[companion];
        // Not Init: before the name table exists it queues the handle's address for later,
        // and this one lives on the stack.
        handle = FastPropertyName::GetOrCreate(name.c_str());
        RememberSheetCompanionHandle(textureName, companion, handle);
    }
    // A vector of that name may already be there, set on its own before the texture was; it is
    // adopted and flagged instead of being added twice.
    int found = FindPropertyIndex(handle, kVector);
    if (found >= 0)
        m_Descriptors[found] |= kCompanionFlag;
    else
        found = AddProperty(handle, kVector, 16, 0, kCompanionFlag).index;
    // Kept relative to the first vector so that new floats do not invalidate it. A vector at 7
    // with the range starting at 5 gives 2; one more float makes these 8 and 6, still 2. New
    // vectors go to the end of the range and disturb no earlier index.
    index = found - m_Start[kVector];
    // The addition may have moved the value buffer.
    reinterpret_cast<SheetTextureValue*>(ValueAt(textureOffset))->companions[companion] = index;
    return index;
}

void ShaderPropertySheet::SetCompanion(int textureOffset, int companion, const Vector4f& value)
{
    // Has to come before any address is taken, because it may add a vector and so move both
    // m_Start and the value buffer.
    const int index = CompanionIndex(textureOffset, companion);
    const float v[4] = {value.x, value.y, value.z, value.w};
    std::memcpy(ValueAt(OffsetOf(m_Descriptors[m_Start[kVector] + index])), v, 16);
}

// Near-identity values are stored as exact 1 and 0, so rounding noise gives the same bytes, and
// the same hash, as a true identity. The snap needs both components within 1e-6: a scale of
// (1.0000005, 2) is kept as it is.
void ShaderPropertySheet::StoreScaleOffset(int textureOffset, const Vector2f& scale, const Vector2f& offset)
{
    Vector2f s = scale, o = offset;
    if (std::fabs(s.x - 1.0f) <= 1e-6f && std::fabs(s.y - 1.0f) <= 1e-6f)
        s = Vector2f(1, 1);
    if (std::fabs(o.x) <= 1e-6f && std::fabs(o.y) <= 1e-6f)
        o = Vector2f(0, 0);
    SetCompanion(textureOffset, kST, Vector4f(s.x, s.y, o.x, o.y));
}

// Does not check for an existing entry; GetOrAddTexture does that first. Returns the value's byte
// offset, not an index.
int ShaderPropertySheet::AddTexture(int32_t name, const char* declaredDefault, int declaredDimension)
{
    const Added a = AddProperty(name, kTexture, sizeof(SheetTextureValue), 0, 0);
    SheetTextureValue value;
    // Without a declared default the binding keeps kTexDimAny, and SetBinding then accepts any
    // dimension.
    if (declaredDefault)
    {
        value.binding.expectedDimension = declaredDimension;
        int32_t handle = -1;
        FastPropertyName::Init(&handle, declaredDefault);
        if (handle == -1)
            handle = FastPropertyName::GetOrCreate(declaredDefault);
        value.binding.defaultName = handle;
    }
    // Must precede the SetCompanion calls: AddProperty leaves zeros, and a companion index of 0
    // would mean the first vector of the sheet instead of "none yet", which is -1.
    std::memcpy(ValueAt(a.offset), &value, sizeof(value));
    SetCompanion(a.offset, kST, Vector4f(1, 1, 0, 0));
    SetCompanion(a.offset, kTexelSize, Vector4f(1, 1, 1, 1));
    SetCompanion(a.offset, kHDR, NoTextureHDR());
    return a.offset;
}

int ShaderPropertySheet::GetOrAddTexture(int32_t name)
{
    const int offset = FindOffset(name, kTexture);
    return offset >= 0 ? offset : AddTexture(name, nullptr, kTexDimAny);
}

void ShaderPropertySheet::BindTexture(int offset, const Texture* texture, bool glSize)
{
    // This pointer is good only until the first SetCompanion, which may reallocate the buffer;
    // both branches finish with the binding before they call it.
    SheetTextureValue* value = reinterpret_cast<SheetTextureValue*>(ValueAt(offset));
    const int textureIndex = [&] {
        for (int i = m_Start[kTexture]; i < m_Start[kTexture + 1]; ++i)
            if (OffsetOf(m_Descriptors[i]) == offset)
                return i;
        return -1;
    }();
    const int32_t propertyName = textureIndex >= 0 ? m_Names[textureIndex] : -1;
    if (texture)
    {
        SetBinding(value->binding, static_cast<int32_t>(texture->GetTextureID()), texture->GetDimension(), propertyName);
        // glSize changes only the width and height in zw; the texel size in xy comes from the same
        // calls either way.
        const int w = glSize ? texture->GetGLWidth() : texture->GetDataWidth();
        const int h = glSize ? texture->GetGLHeight() : texture->GetDataHeight();
        SetCompanion(offset, kTexelSize, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(w), float(h)));
        const bool linear = LinearSpace();
        const TextureDecodeValues hdr = GetTextureDecodeValues(texture->GetUsageMode(), linear && texture->GetStoredColorSpace() != 0);
        SetCompanion(offset, kHDR, Vector4f(hdr.x, hdr.y, hdr.z, hdr.w));
    }
    else
    {
        // Only the id and dimension are cleared. The expected dimension and default name belong to
        // the property and outlive the texture.
        value->binding.textureID = 0;
        value->binding.dimension = 0;
        SetCompanion(offset, kTexelSize, Vector4f(1, 1, 1, 1));
        SetCompanion(offset, kHDR, NoTextureHDR());
    }
}

// Leaves the "_ST" vector of an existing texture as it was; the variants with scale and offset
// overwrite it.
void ShaderPropertySheet::SetTexture(int32_t name, const Texture* texture) { BindTexture(GetOrAddTexture(name), texture, false); }

void ShaderPropertySheet::SetTextureWithScaleOffset(int32_t name, const Texture* texture, const Vector2f& scale, const Vector2f& offset)
{
    const int t = GetOrAddTexture(name);
    BindTexture(t, texture, false);
    StoreScaleOffset(t, scale, offset);
}

void ShaderPropertySheet::SetTextureWithGLSize(int32_t name, const Texture* texture, const Vector2f& scale, const Vector2f& offset)
{
    const int t = GetOrAddTexture(name);
    BindTexture(t, texture, true);
    StoreScaleOffset(t, scale, offset);
}

void ShaderPropertySheet::SetTextureFromBinding(int32_t name, const TextureBindingRecord* record)
{
    const int t = GetOrAddTexture(name);
    SheetTextureValue* value = reinterpret_cast<SheetTextureValue*>(ValueAt(t));
    // A null record and a record without a texture both unbind and reset the companions to their
    // no-texture values.
    if (record && record->textureID != 0)
    {
        SetBinding(value->binding, record->textureID, record->dimension, name);
        SetCompanion(t, kTexelSize, record->texelSize);
        SetCompanion(t, kHDR, record->hdr);
    }
    else
    {
        value->binding.textureID = 0;
        value->binding.dimension = 0;
        SetCompanion(t, kTexelSize, Vector4f(1, 1, 1, 1));
        SetCompanion(t, kHDR, NoTextureHDR());
    }
}

void ShaderPropertySheet::SetTextureWithTexelSize(int32_t name, int32_t textureID, int width, int height, float texelWidth, float texelHeight)
{
    const int t = GetOrAddTexture(name);
    SheetTextureValue* value = reinterpret_cast<SheetTextureValue*>(ValueAt(t));
    if (textureID != 0)
    {
        SetBinding(value->binding, textureID, kTexDim2D, name);
        SetCompanion(t, kTexelSize, Vector4f(texelWidth, texelHeight, float(width), float(height)));
    }
    else
        SetCompanion(t, kTexelSize, Vector4f(1, 1, 1, 1));
    // Only an id is given here, with no Texture to ask for its usage mode, so the neutral decode
    // values are stored.
    SetCompanion(t, kHDR, NoTextureHDR());
}

// Stores the id and dimension without a dimension check and neither creates nor updates
// companions. A new entry has all companion indices at -1, for which GetTextureScaleOffset answers
// (1, 1, 0, 0).
void ShaderPropertySheet::SetTextureID(int32_t name, int32_t textureID, int dimension)
{
    int offset = FindOffset(name, kTexture);
    if (offset < 0)
    {
        const Added a = AddProperty(name, kTexture, sizeof(SheetTextureValue), 0, 0);
        const SheetTextureValue fresh;
        std::memcpy(ValueAt(a.offset), &fresh, sizeof(fresh));
        offset = a.offset;
    }
    SheetTextureValue* value = reinterpret_cast<SheetTextureValue*>(ValueAt(offset));
    value->binding.textureID = textureID;
    value->binding.dimension = dimension;
}

void ShaderPropertySheet::SetTextureScaleOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    StoreScaleOffset(GetOrAddTexture(name), scale, offset);
}

Vector4f ShaderPropertySheet::GetTextureScaleOffset(int textureIndex) const
{
    const int32_t st = TextureAt(textureIndex)->companions[kST];
    // -1 means no "_ST" vector was linked; the second test keeps an index beyond the vector range
    // from reading another kind's value.
    if (st < 0 || m_Start[kVector] + st >= m_Start[kVector + 1])
        return Vector4f(1, 1, 0, 0);
    const float* v = FloatPtrAt(m_Start[kVector] + st);
    return Vector4f(v[0], v[1], v[2], v[3]);
}

void ShaderPropertySheet::SetTextureScaleOffsetComponent(int32_t name, int component, float value)
{
    // The texture is added before its index is looked up, since adding it and its companion
    // vectors shifts the indices.
    const int t = GetOrAddTexture(name);
    const int index = [&] {
        for (int i = m_Start[kTexture]; i < m_Start[kTexture + 1]; ++i)
            if (OffsetOf(m_Descriptors[i]) == t)
                return i;
        return -1;
    }();
    Vector4f st = GetTextureScaleOffset(index);
    // Components 0 and 1 are the scale, 2 and 3 the offset. The other three are read first and
    // stored back together with the changed one.
    float* c = &st.x;
    if (component >= 0 && component < 4)
        c[component] = value;
    StoreScaleOffset(t, Vector2f(st.x, st.y), Vector2f(st.z, st.w));
}

// The companion indices are copied as they stand, so they must already be relative to this sheet's
// vector range, as when both sheets hold their vectors in the same order.
void ShaderPropertySheet::CopyTextureEntry(int32_t name, const SheetTextureValue& entry)
{
    std::memcpy(ValueAt(GetOrAddTexture(name)), &entry, sizeof(entry));
}

void ShaderPropertySheet::CopyVectorFrom(const ShaderPropertySheet& source, int index)
{
    const float* v = source.FloatPtrAt(index);
    SetVector(source.m_Names[index], Vector4f(v[0], v[1], v[2], v[3]), 0);
    const int here = FindPropertyIndex(source.m_Names[index], kVector);
    // The flags are merged after the write because the source value is already in stored form:
    // passing kColor to SetVector would convert a linear value a second time when the entry is new
    // here.
    m_Descriptors[here] |= source.m_Descriptors[index] & (kColorFlag | kCompanionFlag);
}

void ShaderPropertySheet::CopyTextureFrom(int32_t name, const ShaderPropertySheet& source)
{
    const int sourceIndex = source.FindPropertyIndex(name, kTexture);
    // A texture missing from the source leaves this sheet unchanged.
    if (sourceIndex < 0)
        return;
    const SheetTextureValue sourceValue = *source.TextureAt(sourceIndex);
    const int t = GetOrAddTexture(name);
    SheetTextureValue* value = reinterpret_cast<SheetTextureValue*>(ValueAt(t));
    value->binding = sourceValue.binding;
    // The source's indices count from its own vector range and mean nothing here. With -1, the
    // next CompanionIndex call finds the copied vector by name and links it.
    for (int32_t& c : value->companions)
        c = -1;
    for (int c = 0; c < 3; ++c)
        if (sourceValue.companions[c] >= 0)
            CopyVectorFrom(source, source.m_Start[kVector] + sourceValue.companions[c]);
}

// ---------------------------------------------------------------- reading

float ShaderPropertySheet::GetFloatAt(int index) const
{
    float v = *FloatPtrAt(index);
    if ((m_Descriptors[index] & kColorFlag) && LinearSpace())
        v = LinearToGamma(v);
    return v;
}

Vector4f ShaderPropertySheet::GetVectorAt(int index) const
{
    const float* p = FloatPtrAt(index);
    Vector4f v(p[0], p[1], p[2], p[3]);
    if ((m_Descriptors[index] & kColorFlag) && LinearSpace())
    {
        // Mirrors SetVector: three components are converted back and w is returned as stored.
        v.x = LinearToGamma(v.x);
        v.y = LinearToGamma(v.y);
        v.z = LinearToGamma(v.z);
    }
    return v;
}

// ---------------------------------------------------------------- hashes, flat form

void ShaderPropertySheet::UpdateHash()
{
    const size_t n = static_cast<size_t>(Count());
    if (n == 0)
    {
        m_FullHash = m_LayoutHash = 0;
        return;
    }
    // Each hash seeds the next: names, then descriptors, then values. Sheets that differ only in
    // values share the layout hash. Descriptors contain offsets, so the order of additions counts:
    // a float then a vector gives offsets 0 and 4, the reverse gives 16 and 0.
    const uint32_t h1 = MurmurHash2A(m_Names.data(), 4 * n, 0x9747B28Cu);
    m_LayoutHash = MurmurHash2A(m_Descriptors.data(), 4 * n, h1);
    m_FullHash = MurmurHash2A(m_Values.data(), m_Values.size(), m_LayoutHash);
}

// The block must hold GetFlatSize() bytes: 24 of range starts, names, descriptors, values, then
// the two hashes as last computed. One float and one vector have 20 value bytes, so values start
// at 40, the hashes sit at 60 and 64, and the total is 68.
void ShaderPropertySheet::WriteFlat(uint8_t* block) const
{
    const size_t n = static_cast<size_t>(Count());
    std::memcpy(block, m_Start, 24);
    if (n)
    {
        std::memcpy(block + 24, m_Names.data(), 4 * n);
        std::memcpy(block + 24 + 4 * n, m_Descriptors.data(), 4 * n);
    }
    if (!m_Values.empty())
        std::memcpy(block + 24 + 8 * n, m_Values.data(), m_Values.size());
    std::memcpy(block + 24 + 8 * n + m_Values.size(), &m_FullHash, 4);
    std::memcpy(block + 28 + 8 * n + m_Values.size(), &m_LayoutHash, 4);
}

bool ShaderPropertySheet::ReadFlatInPlace(uint8_t* block, size_t size)
{
    // 32 bytes is an empty sheet: six range starts and two hashes.
    if (size < 32)
        return false;
    int32_t start[6];
    std::memcpy(start, block, 24);
    // A damaged block must not point the arrays past its end.
    for (int k = 0; k < 6; ++k)
        if (start[k] < 0 || (k > 0 && start[k] < start[k - 1]))
            return false;
    // Widened to 64 bits so that 8 * n cannot overflow for any count that fits in the int32_t.
    const uint64_t n = static_cast<uint64_t>(start[5]);
    if (32 + 8 * n > size)
        return false;
    // The value length is not stored but follows from the size, so size must be exactly what
    // GetFlatSize gave: 68 - 32 - 16 = 20. Padding would be taken for values and shift the hashes.
    const size_t valueBytes = static_cast<size_t>(size - 32 - 8 * n);
    // Done only after the checks, so a rejected block leaves the sheet as it was.
    Clear(false);
    std::memcpy(m_Start, start, 24);
    int32_t* names = reinterpret_cast<int32_t*>(block + 24);
    uint32_t* descriptors = reinterpret_cast<uint32_t*>(block + 24 + 4 * n);
    uint8_t* values = block + 24 + 8 * n;
    // The block must stay alive while the arrays point into it. Setting an existing property
    // writes into the block; adding one first moves the sheet to its own copy.
    m_Names.assign_external(names, names + n);
    m_Descriptors.assign_external(descriptors, descriptors + n);
    m_Values.assign_external(values, values + valueBytes);
    std::memcpy(&m_FullHash, values + valueBytes, 4);
    std::memcpy(&m_LayoutHash, values + valueBytes + 4, 4);
    return true;
}

size_t ShaderPropertySheet::GetMemoryUsage() const
{
    // Counts reserved capacity rather than used size, and leaves out the sheet object itself.
    return m_Names.capacity() * 4 + m_Descriptors.capacity() * 4 + m_Values.capacity();
}

// ---------------------------------------------------------------- the global pass context

namespace
{
    PassRenderContext* s_GlobalPassContext = nullptr;
}

void PassRenderContext::CopyFrom(const PassRenderContext& other)
{
    value = other.value;
    keywords = other.keywords;
    // Copies the arrays themselves, so later changes to the other context's properties do not show
    // here.
    properties.CopyFrom(other.properties);
    stencil = other.stencil;
    jobified = other.jobified;
}

void InitializeGlobalPassContext()
{
    // A second call keeps the existing context and its properties.
    if (!s_GlobalPassContext)
        s_GlobalPassContext = new PassRenderContext(kMemShader);
}

void CleanupGlobalPassContext()
{
    delete s_GlobalPassContext;
    // Reset so that GetGlobalPassContext returns null from here on and a later initialization
    // creates a new context.
    s_GlobalPassContext = nullptr;
}

PassRenderContext* GetGlobalPassContext() { return s_GlobalPassContext; }
