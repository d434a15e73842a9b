/*
 * Turns a mesh's vertex channels, indices and skin into bit-packed vectors and back. Compress
 * picks bit widths from a level and sends floats through PackFloats, which maps them onto the
 * range it finds, and integers through PackInts, which sizes them by their largest value.
 * Decompress checks the counts against one another, then resizes the mesh and fills it through the
 * Unpack methods. Both sides have to agree on what is left out, such as a normal's z or a fourth
 * bone weight, because it is rebuilt on reading. Quaternions have a packing of their own, 32 bits
 * each.
 */
#include "Runtime/Graphics/Mesh/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/TransferInstances.h"

namespace
{
// Appends values lowest bit first, and a field may straddle bytes: 5 in 3 bits followed by 3 in 10
// bits makes the first byte 0x1D. It only sets ones and doesn't check the end, so data has to be
// zeroed and fully sized beforehand.
struct BitWriter
{
    std::vector<uint8_t>& data;
    uint64_t bit = 0;
    void Write(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++bit)
            if ((value >> i) & 1u)
                data[bit >> 3] |= (uint8_t)(1u << (bit & 7));
    }
};

// Fields have to be read in the order and widths they were written. Bits past the end of data read
// as 0 while the position still moves on.
struct BitReader
{
    const std::vector<uint8_t>& data;
    uint64_t bit = 0;
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++bit)
            if ((bit >> 3) < data.size() && ((data[bit >> 3] >> (bit & 7)) & 1u))
                value |= 1u << i;
        return value;
    }
};

// 0 gives 0, 5 gives 3 and 256 gives 9. The 0 is what lets a vector of zeros take no bytes.
int SignificantBits(uint64_t v)
{
    int n = 0;
    while (v)
        ++n, v >>= 1;
    return n;
}

// Bits per stored float at one level. The normal width serves tangents too, and the uv width is a
// base that PackFloats adjusts to the range.
struct LevelWidths
{
    int position, normal, uv, color;
};
// Bounds the index array before it is allocated: 2^26 indices of 16 bits take 128 MiB.
const uint32_t kMaxCompressedIndices = 1u << 26;
// Indices of 0 bits are all 0 and take no bytes, so their count is held to one degenerate
// triangle per vertex a 16-bit index can address.
const uint32_t kMaxZeroBitIndices = 3u * 65536u;
// One row per level, 0 to 3. From level 1 on, a higher level never gets more bits than the one
// before it.
const LevelWidths kLevels[4] = {{0, 0, 0, 0}, {20, 8, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};
} // namespace

// Maps each float linearly from the smallest and largest found onto 0 to 2^bits - 1, rounding to
// nearest. With a range of 0 to 10 at 8 bits, 2.5 scales to 63.75, is stored as 64 and unpacks to
// about 2.51. chunkStride is in bytes.
void PackedFloatVector::PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize)
{
    float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
    const auto at = [&](int chunk, int item) {
        float f;
        std::memcpy(&f, reinterpret_cast<const uint8_t*>(data) + (size_t)chunk * chunkStride + (size_t)item * 4, 4);
        return f;
    };
    // The running bound comes first in min and max: a comparison with NaN is false, so a NaN is
    // passed over instead of becoming the bound.
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
            lo = std::min(lo, at(c, i)), hi = std::max(hi, at(c, i));
    m_NumItems = (uint32_t)(chunkCount * itemsPerChunk);
    if (m_NumItems == 0)
        lo = hi = 0.0f;
    m_Range = hi - lo;
    m_Start = lo;
    // Widening with the range keeps the step size about the same: 10 bits become 12 for a range of
    // 4 and 8 for a range of 0.25.
    if (adjustBitSize && m_Range > 0.0f)
        bitSize += (int)std::ceil(std::log2(m_Range));
    bitSize = std::min(bitSize, 32);
    // When all values are equal, m_Start says everything: no bits are stored and UnpackFloats
    // returns m_Start for each item.
    if (lo == hi)
        bitSize = 0;
    m_BitSize = (uint8_t)std::max(bitSize, 0);
    // Rounded up to whole bytes, so 9 floats at 10 bits take 12. The zero fill is needed because
    // the writer never clears a bit.
    m_Data.assign(((size_t)m_BitSize * m_NumItems + 7) / 8, 0);
    if (!m_BitSize)
        return;
    const double scale = m_Range > 0.0f ? 1.0 / m_Range : 0.0;
    const double maxValue = m_BitSize == 32 ? 4294967295.0 : (double)((1ull << m_BitSize) - 1);
    BitWriter w{m_Data};
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const double u = (at(c, i) - m_Start) * scale;
            // clamp would let a NaN through, and casting that to an integer is undefined; it is
            // stored as 0 and unpacks as m_Start.
            const double t = u == u ? std::clamp(u, 0.0, 1.0) : 0.0;
            w.Write((uint32_t)(maxValue * t + 0.5), m_BitSize);
        }
}

// startItem counts floats, not chunks, while chunkStride is in bytes, so values can go straight
// into interleaved vertices. A chunkCount of -1 means all the whole chunks in the vector, counted
// without regard to startItem.
void PackedFloatVector::UnpackFloats(float* dest, int itemsPerChunk, int chunkStride, int startItem, int chunkCount) const
{
    if (chunkCount == -1)
        chunkCount = (int)(m_NumItems / (uint32_t)std::max(itemsPerChunk, 1));
    const double maxValue = m_BitSize == 32 ? 4294967295.0 : (double)((1ull << m_BitSize) - 1);
    // At 0 bits maxValue is 0, so the division is avoided; the step isn't used then.
    const double step = m_BitSize ? (double)m_Range / maxValue : (double)m_Range;
    BitReader r{m_Data, (uint64_t)startItem * m_BitSize};
    uint64_t item = (uint64_t)startItem;
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i, ++item)
        {
            // Ends at the last stored item and leaves the rest of dest as it was.
            if (item >= m_NumItems)
                return;
            const float value = m_BitSize ? (float)((double)m_Start + step * (double)r.Read(m_BitSize)) : m_Start;
            std::memcpy(reinterpret_cast<uint8_t*>(dest) + (size_t)c * chunkStride + (size_t)i * 4, &value, 4);
        }
}

// Every value gets the width of the largest: if that is 1000, each takes 10 bits. Empty or
// all-zero input gives width 0 and no bytes, though the count is still kept.
template <class I>
void PackedIntVector::PackInts(const I* values, size_t count)
{
    uint64_t maxValue = 0;
    for (size_t i = 0; i < count; ++i)
        maxValue = std::max<uint64_t>(maxValue, (uint64_t)values[i]);
    m_NumItems = (uint32_t)count;
    m_BitSize = (uint8_t)SignificantBits(maxValue);
    m_Data.assign(((size_t)m_BitSize * count + 7) / 8, 0);
    BitWriter w{m_Data};
    for (size_t i = 0; i < count; ++i)
        w.Write((uint32_t)values[i], m_BitSize);
}

// dest has to hold m_NumItems values. The cast cuts each one to the type's width, so unpacking to
// 16 bits needs m_BitSize checked first, as Decompress does.
template <class I>
void PackedIntVector::UnpackInts(I* dest) const
{
    BitReader r{m_Data};
    for (uint32_t i = 0; i < m_NumItems; ++i)
        dest[i] = (I)r.Read(m_BitSize);
}

// The template bodies live in this file, so another element type needs its own line here or its
// callers won't link.
template void PackedIntVector::PackInts<uint16_t>(const uint16_t*, size_t);
template void PackedIntVector::PackInts<uint32_t>(const uint32_t*, size_t);
template void PackedIntVector::UnpackInts<uint16_t>(uint16_t*) const;
template void PackedIntVector::UnpackInts<uint32_t>(uint32_t*) const;

// Spends 3 bits on the index and sign of the component with the largest magnitude, which is itself
// left out, and 29 on the other three. The input has to be of unit length, since UnpackQuats
// relies on that to rebuild the missing one.
void PackedQuatVector::PackQuats(const float* q, size_t count)
{
    m_NumItems = (uint32_t)count;
    m_Data.assign(count * 4, 0);
    BitWriter w{m_Data};
    for (size_t n = 0; n < count; ++n)
    {
        const float* c = q + n * 4;
        int dropped = 0;
        // Dropping the largest keeps the rebuilding square root away from 0, where it would
        // magnify rounding errors. On a tie the lower index is dropped.
        for (int i = 1; i < 4; ++i)
            if (std::fabs(c[i]) > std::fabs(c[dropped]))
                dropped = i;
        w.Write((uint32_t)dropped | (c[dropped] < 0.0f ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == dropped)
                continue;
            // The component after the dropped one, wrapping from 3 to 0, gets 9 bits and the
            // others 10, which fills the 32. UnpackQuats has to follow the same rule.
            const int bits = i == (dropped + 1) % 4 ? 9 : 10;
            // Shifts -1..1 to 0..1; the cast below truncates, so 0.5 at 10 bits is stored as 767
            // and unpacks to about 0.4995.
            const float u = (c[i] + 1.0f) * 0.5f;
            const float t = u == u ? std::clamp(u, 0.0f, 1.0f) : 0.0f;
            w.Write((uint32_t)((float)((1u << bits) - 1) * t), bits);
        }
    }
}

void PackedQuatVector::UnpackQuats(float* dest) const
{
    BitReader r{m_Data};
    for (uint32_t n = 0; n < m_NumItems; ++n)
    {
        float* c = dest + (size_t)n * 4;
        const uint32_t flags = r.Read(3);
        const int dropped = (int)(flags & 3);
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            if (i == dropped)
                continue;
            const int bits = i == (dropped + 1) % 4 ? 9 : 10;
            c[i] = (float)r.Read(bits) / ((float)((1u << bits) - 1) / 2.0f) - 1.0f;
            sum += c[i] * c[i];
        }
        // The squares add up to 1, so the missing component is the root of the remainder. max
        // keeps the root real if the stored parts already exceed 1, and flag 4 restores the sign.
        c[dropped] = std::sqrt(std::max(0.0f, 1.0f - sum)) * ((flags & 4) ? -1.0f : 1.0f);
    }
}

// ---------------------------------------------------------------- mesh

void CompressedMesh::Compress(Mesh& mesh, int level)
{
    // A level outside 0 to 3 is clamped. Vectors for channels the mesh lacks aren't touched below,
    // so this object should start out empty.
    const LevelWidths& w = kLevels[std::clamp(level, 0, 3)];
    const VertexData& vd = mesh.GetVertexData();
    const uint32_t n = vd.GetVertexCount();
    std::vector<float> floats;
    if (vd.HasChannel(kShaderChannelVertex) && vd.GetData())
    {
        floats.resize((size_t)n * 3);
        ExtractChannelAsFloats(vd, kShaderChannelVertex, 3, floats.data());
        m_Vertices.PackFloats(floats.data(), 3, 12, (int)n, w.position, false);
    }
    const SharedMeshData& shared = *mesh.GetSharedMeshData();
    m_Triangles.PackInts(shared.GetIndices(), shared.GetIndexCount());

    m_UVInfo = 0;
    std::vector<float> uvs;
    for (int k = 0; k < 4; ++k)
    {
        const int c = kShaderChannelTexCoord0 + k;
        if (!vd.HasChannel(c) || !vd.GetData())
            continue;
        const int dim = vd.GetChannel(c).dimension;
        // Four bits per texture channel: 4 marks it present and the low two hold its dimension
        // less one. A 2D first channel and a 3D second one give 0x65.
        m_UVInfo |= (uint32_t)(4 | (dim - 1)) << (4 * k);
        // Channels are laid end to end, not interleaved by vertex; Decompress walks them in this
        // order.
        const size_t at = uvs.size();
        uvs.resize(at + (size_t)n * dim);
        ExtractChannelAsFloats(vd, c, dim, uvs.data() + at);
    }
    // One start and range span all the channels. The width adjusts here, so widely spread
    // coordinates cost bits rather than precision.
    if (!uvs.empty())
        m_UV.PackFloats(uvs.data(), 1, 4, (int)uvs.size(), w.uv, true);

    // Only x and y are stored as floats, since unit length gives the size of z and one bit gives
    // its sign. A tangent adds a bit for the sign of w, so its signs come in pairs.
    for (int which = 0; which < 2; ++which)
    {
        const int c = which == 0 ? kShaderChannelNormal : kShaderChannelTangent;
        if (!vd.HasChannel(c) || !vd.GetData())
            continue;
        const int dim = which == 0 ? 3 : 4;
        floats.resize((size_t)n * dim);
        ExtractChannelAsFloats(vd, c, dim, floats.data());
        std::vector<float> xy((size_t)n * 2);
        std::vector<uint32_t> signs;
        for (uint32_t v = 0; v < n; ++v)
        {
            xy[v * 2] = floats[v * dim];
            xy[v * 2 + 1] = floats[v * dim + 1];
            signs.push_back(floats[v * dim + 2] > 0.0f ? 1u : 0u);
            if (which == 1)
                signs.push_back(floats[v * dim + 3] > 0.0f ? 1u : 0u);
        }
        (which == 0 ? m_Normals : m_Tangents).PackFloats(xy.data(), 2, 8, (int)n, w.normal, false);
        (which == 0 ? m_NormalSigns : m_TangentSigns).PackInts(signs.data(), signs.size());
    }
    if (vd.HasChannel(kShaderChannelColor) && vd.GetData())
    {
        floats.resize((size_t)n * 4);
        ExtractChannelAsFloats(vd, kShaderChannelColor, 4, floats.data());
        m_FloatColors.PackFloats(floats.data(), 4, 16, (int)n, w.color, false);
    }
    if (!shared.m_Skin.empty())
    {
        std::vector<uint32_t> weights, bones;
        // Weights are stored in 31sts with no count per vertex. The reader knows a vertex is
        // finished when its sum reaches 31 or three weights have been read, so what is written
        // here has to meet one of the two.
        for (const BoneInfluence& b : shared.m_Skin)
        {
            // Slots up to the last non-zero weight are kept, with any zeros between them, so that
            // bones stay in their slots.
            int last = 0;
            for (int k = 1; k < 4; ++k)
                if (b.weight[k] != 0.0f)
                    last = k;
            uint32_t s = 0;
            int k = 0;
            for (; k < 3 && k <= last && s <= 30; ++k)
            {
                const float scaled = b.weight[k] * 31.0f;
                // The negated test sends NaN to 0 along with zero and negative weights.
                const uint32_t q = !(scaled > 0.0f) ? 0u : scaled >= 31.0f ? 31u : (uint32_t)scaled;
                weights.push_back(q);
                bones.push_back((uint32_t)b.boneIndex[k]);
                s += q;
            }
            // A fourth influence stores only its bone, as its weight is what the others leave:
            // 0.4, 0.3, 0.2 and 0.1 store 12, 9 and 6, leaving 4. With fewer influences the last
            // stored weight absorbs the truncation, so 0.5 and 0.5 become 15 and 16. A vertex
            // without weights ends up fully on its first bone.
            if (last == 3 && s <= 30)
                bones.push_back((uint32_t)b.boneIndex[k]);
            else if (last <= 2 && s <= 30 && !weights.empty())
                weights.back() += 31 - s;
        }
        m_Weights.PackInts(weights.data(), weights.size());
        m_BoneIndices.PackInts(bones.data(), bones.size());
    }
}

// The mesh is written only after all counts and indices have passed, so a false return leaves it
// unchanged. The position count sets the vertex count that the other vectors are measured against.
bool CompressedMesh::Decompress(Mesh& mesh) const
{
    const uint32_t items = m_Vertices.m_NumItems;
    const uint64_t n = items / 3;
    bool ok = items % 3 == 0;
    // A count of 0 means the channel is absent. n is 64-bit, so these products can't wrap.
    ok = ok && (m_Normals.m_NumItems == 0 || (m_Normals.m_NumItems == 2 * n && m_NormalSigns.m_NumItems == n));
    ok = ok && (m_Tangents.m_NumItems == 0 || (m_Tangents.m_NumItems == 2 * n && m_TangentSigns.m_NumItems == 2 * n));
    ok = ok && (m_FloatColors.m_NumItems == 0 || m_FloatColors.m_NumItems == 4 * n);
    // Every vector must hold the bits its counts need; the texture coordinates must fit their items;
    // weights and bone indices must agree, bone indices stay within the skin format's range.
    for (const PackedFloatVector* v : {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors})
        ok = ok && v->IsConsistent();
    for (const PackedIntVector* v : {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles})
        ok = ok && v->IsConsistent();
    // A vector of 0-bit values claims any count without bytes: the counts are bounded by the vertices
    // they describe, the indices by a fixed ceiling, before anything is sized from them.
    ok = ok && n < 65536 && m_Triangles.m_BitSize <= 16 && m_Triangles.m_NumItems <= kMaxCompressedIndices;
    ok = ok && (m_Triangles.m_BitSize > 0 || m_Triangles.m_NumItems <= kMaxZeroBitIndices);
    ok = ok && (uint64_t)m_UV.m_NumItems <= 16 * n && (uint64_t)m_Weights.m_NumItems <= 4 * n && (uint64_t)m_BoneIndices.m_NumItems <= 4 * n;
    uint64_t uvItems = 0;
    int uvDims[4] = {};
    if (m_UVInfo)
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t info = (m_UVInfo >> (4 * k)) & 0xF;
            if (info & 4)
                uvDims[k] = (int)(info & 3) + 1, uvItems += n * uvDims[k];
        }
    else if (m_UV.m_NumItems)
    {
        // Without m_UVInfo the items are taken as one 2D channel, or as two when there are exactly
        // four per vertex: 100 vertices with 400 items have two.
        uvDims[0] = 2, uvItems = 2 * n;
        if (m_UV.m_NumItems == 4 * n)
            uvDims[1] = 2, uvItems = 4 * n;
    }
    // UnpackFloats stops silently when items run out, so a shortage has to be caught here.
    ok = ok && uvItems <= m_UV.m_NumItems;
    if (!ok)
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    const uint32_t vertexCount = (uint32_t)n;
    std::vector<uint16_t> indices(m_Triangles.m_NumItems);
    m_Triangles.UnpackInts(indices.data());
    for (uint16_t i : indices)
        if (i >= vertexCount && !indices.empty())
        {
            ErrorString("Corrupt compressed mesh: an index refers past the vertices");
            return false;
        }

    SharedMeshData& shared = *mesh.GetSharedMeshData();
    shared.m_IndexBuffer.resize(indices.size() * 2);
    if (!indices.empty())
        std::memcpy(shared.m_IndexBuffer.data(), indices.data(), indices.size() * 2);

    // Begins with the default formats; only texture dimensions and out-of-range colors override
    // them.
    VertexFormatRequest formats[kShaderChannelCount];
    std::copy(kDefaultVertexFormats, kDefaultVertexFormats + kShaderChannelCount, formats);
    uint32_t channels = 0;
    if (items)
        channels |= 1u << kShaderChannelVertex;
    if (m_Normals.m_NumItems)
        channels |= 1u << kShaderChannelNormal;
    for (int k = 0; k < 4; ++k)
        if (uvDims[k])
            channels |= 1u << (kShaderChannelTexCoord0 + k), formats[kShaderChannelTexCoord0 + k] = {kChannelFormatFloat, (uint8_t)uvDims[k]};
    if (m_Tangents.m_NumItems)
        channels |= 1u << kShaderChannelTangent;
    // Colors reaching outside 0..1 would not survive as bytes, so they are kept as floats. A start
    // of 0 and a range of 2.5 selects floats. The copy loop further down has to branch on the same
    // flag.
    const bool floatColors = m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f;
    if (m_FloatColors.m_NumItems)
    {
        channels |= 1u << kShaderChannelColor;
        if (floatColors)
            formats[kShaderChannelColor] = {kChannelFormatFloat, 4};
    }
    // Settles which channels exist and in what format, so the channel pointers are fetched only
    // after it.
    mesh.ResizeVertices(vertexCount, channels, channels, formats);
    VertexData& vd = shared.m_VertexData;
    if (uint8_t* p = vd.GetChannelPointer(kShaderChannelVertex))
        m_Vertices.UnpackFloats(reinterpret_cast<float*>(p), 3, (int)vd.GetChannelStride(kShaderChannelVertex), 0, (int)n);
    // Counted in floats: with 100 vertices and a 2D first channel, the next one starts at 200.
    int uvStart = 0;
    for (int k = 0; k < 4; ++k)
        if (uvDims[k])
        {
            const int c = kShaderChannelTexCoord0 + k;
            if (uint8_t* p = vd.GetChannelPointer(c))
                m_UV.UnpackFloats(reinterpret_cast<float*>(p), uvDims[k], (int)vd.GetChannelStride(c), uvStart, (int)n);
            uvStart += (int)n * uvDims[k];
        }
    for (int which = 0; which < 2; ++which)
    {
        const PackedFloatVector& xyv = which == 0 ? m_Normals : m_Tangents;
        const PackedIntVector& signv = which == 0 ? m_NormalSigns : m_TangentSigns;
        const int c = which == 0 ? kShaderChannelNormal : kShaderChannelTangent;
        uint8_t* p = vd.GetChannelPointer(c);
        if (!xyv.m_NumItems || !p || n == 0)
            continue;
        std::vector<float> xy(xyv.m_NumItems);
        xyv.UnpackFloats(xy.data(), 1, 4, 0, -1);
        std::vector<uint32_t> signs(signv.m_NumItems);
        signv.UnpackInts(signs.data());
        const int signStep = which == 0 ? 1 : 2;
        for (uint32_t v = 0; v < vertexCount; ++v, p += vd.GetChannelStride(c))
        {
            float x = xy[v * 2], y = xy[v * 2 + 1];
            // Rounding can push x and y past unit length: 0.8 and 0.61 give -0.0121. Then z stays
            // 0 and x and y are scaled back to length 1; the divisor can't be 0, as it is above 1
            // here.
            const float zz = 1.0f - x * x - y * y;
            float z = 0.0f;
            if (zz >= 0.0f)
                z = std::sqrt(zz);
            else
            {
                const float len = std::sqrt(x * x + y * y);
                x /= len, y /= len;
            }
            if (signs[v * signStep] == 0)
                z = -z;
            // w comes back as exactly 1 or -1, whatever its size was. A normal copies only the
            // first three floats.
            float out[4] = {x, y, z, which == 1 ? (signs[v * 2 + 1] ? 1.0f : -1.0f) : 0.0f};
            std::memcpy(p, out, which == 0 ? 12 : 16);
        }
    }
    if (m_FloatColors.m_NumItems)
    {
        std::vector<float> colors(m_FloatColors.m_NumItems);
        m_FloatColors.UnpackFloats(colors.data(), 4, 16, 0, -1);
        uint8_t* p = vd.GetChannelPointer(kShaderChannelColor);
        for (uint32_t v = 0; p && v < vertexCount; ++v, p += vd.GetChannelStride(kShaderChannelColor))
        {
            if (floatColors)
                std::memcpy(p, &colors[v * 4], 16);
            else
                for (int k = 0; k < 4; ++k)
                    p[k] = UnitFloatToByte(colors[v * 4 + k]);
        }
    }
    if (m_Weights.m_NumItems)
    {
        std::vector<uint32_t> weights(m_Weights.m_NumItems), bones(m_BoneIndices.m_NumItems);
        m_Weights.UnpackInts(weights.data());
        m_BoneIndices.UnpackInts(bones.data());
        // Vertices left over when the stream runs out keep this default influence.
        shared.m_Skin.assign(vertexCount, BoneInfluence{});
        size_t wi = 0, bi = 0;
        for (uint32_t v = 0; v < vertexCount && wi < weights.size(); ++v)
        {
            BoneInfluence& b = shared.m_Skin[v];
            uint32_t s = 0;
            int slot = 0;
            while (wi < weights.size() && bi < bones.size())
            {
                const uint32_t w = weights[wi++];
                b.weight[slot] = (float)w / 31.0f;
                b.boneIndex[slot] = (int32_t)bones[bi++];
                ++slot;
                s += w;
                // Tested before the slot count: three weights that already sum to 31 have no
                // fourth bone in the stream, and reading one would shift the bones of every later
                // vertex.
                if (s >= 31)
                    break;
                if (slot == 3)
                {
                    // The fourth weight is the remainder, so 12, 9 and 6 give 4/31. If the bones
                    // have run out, bone 0 is used.
                    b.weight[3] = (float)(31 - s) / 31.0f;
                    b.boneIndex[3] = bi < bones.size() ? (int32_t)bones[bi++] : 0;
                    break;
                }
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- serialized form

template <class T>
void PackedFloatVector::Transfer(T& transfer)
{
    // The order and names of these fields are the serialized layout, so changing either changes
    // what stored data means.
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    // The byte array can end at any offset and m_BitSize is a single byte, so each is followed by
    // an alignment step before the next field.
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template <class T>
void PackedIntVector::Transfer(T& transfer)
{
    // Has no range or start, as integers are stored unscaled.
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template <class T>
void CompressedMesh::Transfer(T& transfer)
{
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_FloatColors, "m_FloatColors");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_UVInfo, "m_UVInfo");
}

// Instantiated here because the Transfer bodies are in this file and not in the header.
ORVAN_INSTANTIATE_TRANSFER(PackedFloatVector)
ORVAN_INSTANTIATE_TRANSFER(PackedIntVector)
ORVAN_INSTANTIATE_TRANSFER(CompressedMesh)
