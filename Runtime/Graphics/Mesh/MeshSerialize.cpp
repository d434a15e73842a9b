// The mesh record: every back end walks the same fields; the readers check every stored count,
// range and index against the data they describe before the mesh uses them.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/TransferInstances.h"

namespace
{
// Tested against the transfer's own flags: when set, the geometry is stored plain even if the mesh
// asks for compression.
const uint32_t kKeepUncompressedFlag = 0x4000;

// The Ser types give the math and mesh types a named-field form for the stream. The older-layout
// branch of Mesh::Transfer copies SerVector3, SerVector2 and SerVector4 with memcpy, so they must
// hold nothing but their floats, in this order.
struct SerVector3
{
    float x = 0, y = 0, z = 0;
    SerVector3() = default;
    explicit SerVector3(const Vector3f& v) : x(v.x), y(v.y), z(v.z) {}
    Vector3f Get() const { return Vector3f(x, y, z); }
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
struct SerVector2
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vector2f"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
    }
};
struct SerVector4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "Vector4f"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
        t.Transfer(w, "w");
    }
};
struct SerColor
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(2);
        t.Transfer(rgba, "rgba");
        // The four bytes are red, green, blue, alpha in stream order whatever the file's byte order.
        if constexpr (T::kIsReading)
        {
            // The colour travels as one 32-bit integer, so a reader that converts byte order has
            // already reversed its four bytes. Swapping once more restores them: stored 11 22 33
            // 44 becomes 44 33 22 11 on reading and 11 22 33 44 again here.
            bool swapped = false;
            if constexpr (T::kIsSwapping)
                swapped = true;
            if (t.ConvertsEndianess())
                swapped = true;
            if (swapped)
                rgba = SwapBytes(rgba);
        }
    }
};

struct SerAABB
{
    SerVector3 center, extent;
    SerAABB() = default;
    explicit SerAABB(const AABB& b) : center(b.m_Center), extent(b.m_Extent) {}
    AABB Get() const { return AABB(center.Get(), extent.Get()); }
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(center, "m_Center", kVectorFieldFlag);
        t.Transfer(extent, "m_Extent", kVectorFieldFlag);
    }
};

// The stream holds rows while Matrix4x4f is indexed by column, so both conversions transpose the
// index. For example e03, at e[3], is row 0 and column 3 and maps to m[0 + 4 * 3], which is m[12].
struct SerMatrix
{
    float e[16] = {};   // row by row in the stream
    static const char* GetTypeString() { return "Matrix4x4f"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int i = 0; i < 16; ++i)
            t.Transfer(e[i], kNames[i]);
    }
    void From(const Matrix4x4f& m)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                e[r * 4 + c] = m[r + 4 * c];
    }
    Matrix4x4f Get() const
    {
        Matrix4x4f m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m[r + 4 * c] = e[r * 4 + c];
        return m;
    }
};

struct SerBoneInfluence
{
    BoneInfluence value{};
    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        // Each weight and bone index is a field of its own with the brackets in its name, not an
        // array, so no element count is stored. The names must stay as they are for a type tree
        // reader to match them.
        t.Transfer(value.weight[0], "weight[0]");
        t.Transfer(value.weight[1], "weight[1]");
        t.Transfer(value.weight[2], "weight[2]");
        t.Transfer(value.weight[3], "weight[3]");
        t.Transfer(value.boneIndex[0], "boneIndex[0]");
        t.Transfer(value.boneIndex[1], "boneIndex[1]");
        t.Transfer(value.boneIndex[2], "boneIndex[2]");
        t.Transfer(value.boneIndex[3], "boneIndex[3]");
    }
};

struct SerSubMesh
{
    SubMesh value;
    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(2);
        // The topology goes through a local integer and is put back only when reading, so other
        // passes leave the sub-mesh unchanged.
        int32_t topology = value.topology;
        t.Transfer(value.firstByte, "firstByte");
        t.Transfer(value.indexCount, "indexCount");
        t.Transfer(topology, "topology");
        t.Transfer(value.firstVertex, "firstVertex");
        t.Transfer(value.vertexCount, "vertexCount");
        SerAABB box(value.localAABB);
        t.Transfer(box, "localAABB");
        if constexpr (T::kIsReading)
        {
            value.localAABB = box.Get();
            value.topology = topology;
        }
        if constexpr (T::kIsReadingByTypeTree)
        {
            // Version 1 also has an isTriStrip field, which replaces the topology taken above:
            // nonzero means a strip, zero means a triangle list.
            if (t.StoredVersionIs(1))
            {
                uint32_t isTriStrip = 0;
                t.Transfer(isTriStrip, "isTriStrip");
                value.topology = isTriStrip ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
            }
        }
    }
};

// Flag bytes of a plain stream may hold any value: they are read as bytes, never as bool.
template <class T>
void TransferFlag(T& t, bool& value, const char* name, uint32_t metaFlags = 0)
{
    // A stored 2 becomes true here, whereas putting that byte straight into a bool would be
    // undefined behaviour. Type tree readers and the passes that do not read hand over the bool
    // itself.
    if constexpr (T::kIsReading && !T::kIsReadingByTypeTree)
    {
        uint8_t byte = value ? 1 : 0;
        t.Transfer(byte, name, metaFlags);
        value = byte != 0;
    }
    else
        t.Transfer(value, name, metaFlags);
}

// Wraps the vector for the stream and copies it back only when reading.
template <class T, class Inner>
void TransferVector3Field(T& t, Vector3f& v, const char* name)
{
    SerVector3 s(v);
    t.Transfer(s, name, kVectorFieldFlag);
    if constexpr (T::kIsReading)
        v = s.Get();
}
} // namespace

template <class T>
void BlendShapeVertex::Transfer(T& t)
{
    TransferVector3Field<T, void>(t, vertex, "vertex");
    TransferVector3Field<T, void>(t, normal, "normal");
    TransferVector3Field<T, void>(t, tangent, "tangent");
    t.Transfer(index, "index");
}

template <class T>
void MeshBlendShape::Transfer(T& t)
{
    t.Transfer(firstVertex, "firstVertex");
    t.Transfer(vertexCount, "vertexCount");
    TransferFlag(t, hasNormals, "hasNormals");
    TransferFlag(t, hasTangents, "hasTangents");
    // The two flags take one byte each, so the stream is padded before the next shape begins.
    t.Align();
}

template <class T>
void MeshBlendShapeChannel::Transfer(T& t)
{
    t.Transfer(name, "name");
    t.Transfer(nameHash, "nameHash");
    t.Transfer(frameIndex, "frameIndex");
    t.Transfer(frameCount, "frameCount");
}

// Shapes, channels and weights refer to one another by index: a channel names a run of frames, a
// frame names an entry in both shapes and fullWeights, and a shape names a run of vertices. The
// order of entries must therefore survive the transfer.
template <class T>
void BlendShapeData::Transfer(T& t)
{
    t.Transfer(vertices, "vertices");
    t.Transfer(shapes, "shapes");
    t.Transfer(channels, "channels");
    t.Transfer(fullWeights, "fullWeights");
}

ORVAN_INSTANTIATE_TRANSFER(BlendShapeVertex)
ORVAN_INSTANTIATE_TRANSFER(MeshBlendShape)
ORVAN_INSTANTIATE_TRANSFER(MeshBlendShapeChannel)
ORVAN_INSTANTIATE_TRANSFER(BlendShapeData)

namespace
{
// The first fault of a loaded mesh, or null when everything it stores refers inside what it stores.
const char* FindMeshDamage(const SharedMeshData& d, const BlendShapeData& shapes)
{
    const uint64_t indexBytes = d.m_IndexBuffer.size();
    // Indices are 16 bits wide, so a valid buffer has an even number of bytes.
    if (indexBytes & 1)
        return "the index buffer has an odd number of bytes";
    // This comes before the vertex count is used, since the index, skin and blend shape checks
    // below all rely on that count.
    if (!d.m_VertexData.IsConsistent())
        return "the vertex channels do not fit the vertex bytes";
    const uint32_t vertexCount = d.m_VertexData.GetVertexCount();
    for (const SubMesh& sm : d.m_SubMeshes)
    {
        // The sum is made in 64 bits because a 32-bit one could wrap and pass. With firstByte
        // 0xFFFFFFFE and 3 indices, the end is 0x100000004, which 32 bits would cut down to 4. The
        // start must also be even to fall on a whole index.
        if ((sm.firstByte & 1) || (uint64_t)sm.firstByte + 2ull * sm.indexCount > indexBytes)
            return "a sub-mesh reaches past the index buffer";
        if (sm.topology < kPrimitiveTriangles || sm.topology > kPrimitivePoints)
            return "a sub-mesh has an unknown topology";
    }
    const uint16_t* idx = d.GetIndices();
    // Indices are compared with the vertex count only when vertex bytes are present. With 100
    // vertices, 99 is the last index accepted.
    if (d.m_VertexData.GetData())
        for (uint32_t i = 0, n = d.GetIndexCount(); i < n; ++i)
            if (idx[i] >= vertexCount)
                return "an index refers past the vertices";
    // An empty skin is accepted; otherwise there must be exactly one influence per vertex.
    if (!d.m_Skin.empty() && d.m_Skin.size() != vertexCount)
        return "the bone weights do not match the vertices";
    // Without bind poses there is no upper limit to test, so only negative bone indices are
    // refused. With 20 bind poses the accepted range is 0 to 19. All four indices are tested, even
    // where the weight is zero.
    const uint64_t bones = d.m_BindPose.size();
    for (const BoneInfluence& b : d.m_Skin)
        for (int k = 0; k < 4; ++k)
            if (b.boneIndex[k] < 0 || (bones && (uint64_t)b.boneIndex[k] >= bones))
                return "a bone weight refers to a bone that does not exist";
    if (!shapes.IsConsistent(vertexCount))
        return "the blend shapes refer outside their data";
    return nullptr;
}

} // namespace

// The two arrays start empty and are filled only by a reader, so a writer stores them with no
// content. On reading, an empty array leaves the present collision mesh alone, and without a
// cooker the bytes are read and dropped. The arrays must still be transferred in either case to
// keep the stream position right.
template <class TransferFunction>
void Mesh::TransferBakedCollisionMeshes(TransferFunction& transfer)
{
    std::vector<uint8_t> convex, triangles;
    transfer.Transfer(convex, "m_BakedConvexCollisionMesh", 1);
    transfer.Align();
    transfer.Transfer(triangles, "m_BakedTriangleCollisionMesh", 1);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        MeshCollisionCooker* cooker = GetMeshCollisionCooker();
        if (cooker && !convex.empty())
        {
            // The old cooked mesh is released before its pointer is overwritten, as the pointer
            // would otherwise be lost. The triangle mesh below follows the same rule.
            if (m_CollisionMesh.convexMesh)
                cooker->ReleaseConvexMesh(m_CollisionMesh.convexMesh);
            m_CollisionMesh.convexMesh = cooker->CreateMeshFromCookedData(true, convex.data(), convex.size());
        }
        if (cooker && !triangles.empty())
        {
            if (m_CollisionMesh.triangleMesh)
                cooker->ReleaseTriangleMesh(m_CollisionMesh.triangleMesh);
            m_CollisionMesh.triangleMesh = cooker->CreateMeshFromCookedData(false, triangles.data(), triangles.size());
        }
    }
}

// The order of the calls is the layout of a plain stream, so a field moved, added or dropped here
// changes the format. Some steps also depend on earlier ones: m_MeshCompression must be known
// before the geometry branch is chosen, and the damage check needs every part in place.
template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    // The reader fills the mesh data in place through d, so the data is unshared first and d is
    // bound only afterwards.
    UnshareMeshData();
    SharedMeshData& d = *m_SharedData;
    constexpr bool kReading = TransferFunction::kIsReading;
    // True only for a pass that really stores data. A pass that builds a type tree does not read
    // either, but it must not run the compressor.
    constexpr bool kWriting = !TransferFunction::kIsReading && !TransferFunction::kIsRemapping && !TransferFunction::kIsTypeTreeBuilding;
    // A remapping pass needs only what the base class transfers, and it leaves before the
    // temporary arrays are built.
    if constexpr (TransferFunction::kIsRemapping)
        return;

    std::vector<SerSubMesh> subMeshes;
    if constexpr (!kReading)
        for (const SubMesh& sm : d.m_SubMeshes)
            subMeshes.push_back({sm});
    // A type tree reader starts from the current sub-meshes, because the field may be absent from
    // the stored data and the list is copied back regardless. A plain reader starts with an empty
    // list, as the field is always in its stream.
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        for (const SubMesh& sm : d.m_SubMeshes)
            subMeshes.push_back({sm});
    transfer.Transfer(subMeshes, "m_SubMeshes", 1);
    transfer.Transfer(m_Shapes, "m_Shapes", 1);
    // Filled from the current matrices in every mode, so a type tree reader that does not find the
    // field puts the same matrices back below.
    std::vector<SerMatrix> bindPose(d.m_BindPose.size());
    for (size_t i = 0; i < bindPose.size(); ++i)
        bindPose[i].From(d.m_BindPose[i]);
    transfer.Transfer(bindPose, "m_BindPose", 1);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    TransferFlag(transfer, m_IsReadable, "m_IsReadable", 1);
    TransferFlag(transfer, m_KeepVertices, "m_KeepVertices", 1);
    TransferFlag(transfer, m_KeepIndices, "m_KeepIndices", 1);
    // The three flag bytes above leave the stream unaligned.
    transfer.Align();
    // The wrappers are copied back before the geometry is handled, so the decompressor below runs
    // on a mesh that already has its new sub-meshes and bind poses.
    if constexpr (kReading)
    {
        d.m_SubMeshes.clear();
        for (const SerSubMesh& s : subMeshes)
            d.m_SubMeshes.push_back(s.value);
        d.m_BindPose.clear();
        for (const SerMatrix& m : bindPose)
            d.m_BindPose.push_back(m.Get());
    }

    // Writer and reader both derive the branch from the compression level and the transfer flags,
    // so they must agree on both. Level 2 without the flag takes the compressed branch; level 2
    // with 0x4000 set, or level 0, takes the plain one.
    const bool plain = m_MeshCompression == 0 || (transfer.GetFlags() & kKeepUncompressedFlag) != 0;
    bool storedCompressed = false;
    if (plain)
    {
        transfer.Transfer(d.m_IndexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        if constexpr (kReading)
        {
            // The index buffer is transferred as bytes, which a converting reader leaves in file
            // order. Each pair is therefore swapped afterwards, so bytes 01 00 become 00 01. A
            // type tree reader learns only at run time whether the file's order differs; the other
            // readers have it fixed in their type.
            bool swapped = TransferFunction::kIsSwapping;
            if constexpr (TransferFunction::kIsReadingByTypeTree)
                swapped = transfer.ConvertsEndianess();
            if (swapped)
                SwapIndexBytes();
        }
        std::vector<SerBoneInfluence> skin;
        if constexpr (!kReading)
            for (const BoneInfluence& b : d.m_Skin)
                skin.push_back({b});
        transfer.Transfer(skin, "m_Skin", 1);
        if constexpr (kReading)
        {
            if constexpr (TransferFunction::kIsReadingByTypeTree)
            {
                // If the stored data has no m_Skin field, the mesh keeps the skin it had. A field
                // that is present but empty does clear it.
                if (transfer.DidReadLastField())
                {
                    d.m_Skin.clear();
                    for (const SerBoneInfluence& s : skin)
                        d.m_Skin.push_back(s.value);
                }
            }
            else
            {
                d.m_Skin.clear();
                for (const SerBoneInfluence& s : skin)
                    d.m_Skin.push_back(s.value);
            }
        }
        // Data of version 5 or older keeps each vertex attribute in an array of its own. Only a
        // type tree reader can meet it, as the others have no stored version to ask.
        bool legacy = false;
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            legacy = transfer.StoredVersionAtMost(5);
        if (legacy)
        {
            if constexpr (TransferFunction::kIsReadingByTypeTree)
            {
                std::vector<SerVector3> vertices, normals;
                std::vector<SerVector2> uv, uv1;
                std::vector<SerVector4> tangents;
                std::vector<SerColor> colors;
                transfer.Transfer(vertices, "m_Vertices");
                transfer.Transfer(uv, "m_UV");
                transfer.Transfer(uv1, "m_UV1");
                transfer.Transfer(tangents, "m_Tangents");
                transfer.Transfer(normals, "m_Normals");
                transfer.Transfer(colors, "m_Colors");
                // The positions set the vertex count, whatever the lengths of the other arrays.
                const uint32_t n = (uint32_t)vertices.size();
                uint32_t channels = 0;
                // One bit for each attribute that has data. Positions, normals and the first UV
                // set give 0x01 | 0x02 | 0x08, which is 0x0B.
                channels |= vertices.empty() ? 0 : 0x01;
                channels |= normals.empty() ? 0 : 0x02;
                channels |= colors.empty() ? 0 : 0x04;
                channels |= uv.empty() ? 0 : 0x08;
                channels |= uv1.empty() ? 0 : 0x10;
                channels |= tangents.empty() ? 0 : 0x80;
                // The vertex buffer is rebuilt only if its count or channel set differs; otherwise
                // the present one is overwritten in place.
                if (d.m_VertexData.GetVertexCount() != n || d.m_VertexData.GetChannelMask() != channels)
                {
                    d.m_VertexData = VertexData();
                    d.m_VertexData.Resize(n, channels, 0, GetStreamsLayout(), kDefaultVertexFormats);
                }
                VertexData& vd = d.m_VertexData;
                // Spreads one array over its interleaved channel, a stride apart. The length is
                // limited to the shorter side: with 100 positions, an array of 120 gives its first
                // 100 entries, and one of 80 leaves the last 20 vertices unwritten. A null channel
                // pointer means there is nothing to fill.
                const auto copy = [&](int channel, int dims, const auto& array, auto write) {
                    uint8_t* p = vd.GetChannelPointer(channel, channel == kShaderChannelColor ? kChannelFormatColor : kChannelFormatFloat, dims);
                    if (!p)
                        return;
                    const uint32_t stride = vd.GetChannelStride(channel);
                    for (size_t i = 0; i < std::min<size_t>(n, array.size()); ++i)
                        write(p + i * stride, array[i]);
                };
                copy(kShaderChannelVertex, 3, vertices, [](uint8_t* p, const SerVector3& v) { std::memcpy(p, &v, 12); });
                copy(kShaderChannelNormal, 3, normals, [](uint8_t* p, const SerVector3& v) { std::memcpy(p, &v, 12); });
                copy(kShaderChannelTexCoord0, 2, uv, [](uint8_t* p, const SerVector2& v) { std::memcpy(p, &v, 8); });
                copy(kShaderChannelTexCoord1, 2, uv1, [](uint8_t* p, const SerVector2& v) { std::memcpy(p, &v, 8); });
                copy(kShaderChannelTangent, 4, tangents, [](uint8_t* p, const SerVector4& v) { std::memcpy(p, &v, 16); });
                // The colour bytes are already in red, green, blue, alpha order, so they are
                // copied without another swap.
                copy(kShaderChannelColor, 4, colors, [](uint8_t* p, const SerColor& c) { std::memcpy(p, &c.rgba, 4); });
            }
        }
        else
        {
            transfer.Transfer(d.m_VertexData, "m_VertexData", 1);
            if constexpr (kReading)
            {
                // As with the indices, the raw vertex bytes need a swap of their own after
                // reading.
                bool swapped = TransferFunction::kIsSwapping;
                if constexpr (TransferFunction::kIsReadingByTypeTree)
                    swapped = transfer.ConvertsEndianess();
                if (swapped)
                    d.m_VertexData.SwapEndianness();
            }
        }
        transfer.Align();
    }
    else
    {
        // With compression the same fields stay in the stream as empty placeholders, so the layout
        // matches the plain branch. What a reader finds in them goes into these locals and is
        // dropped; the geometry comes from m_CompressedMesh below.
        std::vector<uint8_t> indices;
        std::vector<SerBoneInfluence> skin;
        VertexData vertices;
        transfer.Transfer(indices, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(skin, "m_Skin", 1);
        transfer.Transfer(vertices, "m_VertexData", 1);
        transfer.Align();
    }

    // Transferred in both branches: a plain mesh stores an empty record, and a reader must still
    // step over it to reach the bounds.
    CompressedMesh compressed;
    if constexpr (kWriting)
        if (!plain)
            compressed.Compress(*this, m_MeshCompression);
    transfer.Transfer(compressed, "m_CompressedMesh", 1);
    // A type tree reader may find no compressed record, and unpacking the empty one would then
    // replace geometry with nothing stored. The other readers always have it.
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        storedCompressed = transfer.DidReadLastField();
    else
        storedCompressed = kReading;
    if constexpr (kReading)
        if (!plain && storedCompressed)
            compressed.Decompress(*this);

    // The stored bounds are assigned after decompression, so they have the last word. A type tree
    // reader without the field keeps the bounds the mesh has at this point.
    SerAABB box(m_LocalAABB);
    transfer.Transfer(box, "m_LocalAABB", 1);
    if constexpr (kReading)
    {
        if constexpr (TransferFunction::kIsReadingByTypeTree)
        {
            if (transfer.DidReadLastField())
                m_LocalAABB = box.Get();
        }
        else
            m_LocalAABB = box.Get();
    }
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
    TransferBakedCollisionMeshes(transfer);

    if constexpr (kReading)
    {
        // Checked even when the decompressor refused its part: the sub-meshes, skin and shapes just
        // read must still fit the geometry the mesh kept.
        const char* damage = FindMeshDamage(d, m_Shapes);
        if (damage)
        {
            // snprintf cuts a long mesh name to fit the buffer and still ends the text with a
            // zero.
            char message[300];
            snprintf(message, sizeof(message), "Mesh '%s' is damaged (%s); it is loaded empty", GetName(), damage);
            ErrorStringObject(message, GetInstanceID());
            // The parts refer to each other, so they are emptied together: an index or bone weight
            // left behind would point at data that is gone. One default sub-mesh remains in the
            // list.
            d.m_VertexData = VertexData();
            d.m_IndexBuffer.clear();
            d.m_SubMeshes.assign(1, SubMesh());
            d.m_Skin.clear();
            d.m_BindPose.clear();
            ClearBlendShapes(m_Shapes);
            m_BoneNameHashes.clear();
            m_LocalAABB = AABB::zero;
        }
        // These are derived from the previous skin and bones, so they are reset after every load,
        // damaged or not. Both dirty bits are set because vertices and indices may have changed.
        d.m_Skin2Cache.clear();
        d.m_Skin1Cache.clear();
        m_CachedBonesAABB.clear();
        m_MaxBoneIndex = -1;
        m_DirtyFlags |= kVertexDirty | kIndexDirty;
    }
}

ORVAN_IMPLEMENT_SERIALIZE(Mesh)
