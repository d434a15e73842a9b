/*
 * Keeps a mesh's vertex, index and skin data in main memory, checks changes to it and carries them
 * to the graphics device. Setters work on a private copy of shared data, write, set dirty flags
 * and notify the linked users; the device buffers follow when UploadMeshData or
 * GetVertexBufferData finds a dirty flag set. Skin caches, bone boxes and collision meshes are
 * derived from the same data and are cleared or marked stale when it changes. The stream layout
 * depends on whether a skin or blend shapes are present, so setting either can rebuild the vertex
 * block.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/TriangleStrips.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferUtility.h"

// Indexed by channel number, so the order also tells the mask bits used below: bit 0 positions,
// bit 1 normals, bit 2 colors, bits 3 to 6 the UV sets, bit 7 tangents.
const char* const Mesh::kChannelNames[kShaderChannelCount] = {"vertices", "normals", "colors", "uv", "uv2", "uv3", "uv4", "tangents"};

namespace
{
MeshCollisionCooker* s_Cooker = nullptr;

// ---- identifier pool
std::mutex s_PoolLock;
std::vector<uint32_t>* s_Slots = nullptr;   // generation in the top byte, next free index below
uint32_t s_FreeHead = 0;
// Ends the free list. Real indices stay below this value, because the pool stops growing at
// 0xFFFFFF slots.
const uint32_t kNoFree = 0xFFFFFF;

// Copies 12 bytes, so positions must be stored as three floats. The stride is needed because other
// channels may lie between two positions.
Vector3f PositionAt(const VertexData& vd, uint32_t i)
{
    const uint8_t* p = vd.GetChannelPointer(kShaderChannelVertex);
    Vector3f v;
    std::memcpy(&v, p + (size_t)i * vd.GetChannelStride(kShaderChannelVertex), 12);
    return v;
}
} // namespace

void SetMeshCollisionCooker(MeshCollisionCooker* cooker) { s_Cooker = cooker; }
MeshCollisionCooker* GetMeshCollisionCooker() { return s_Cooker; }

// Slot 0 is made at once and never handed out, so an id of 0 can mean that there is none. A second
// call keeps the existing pool.
void CreateMeshIDPool()
{
    std::lock_guard<std::mutex> lock(s_PoolLock);
    if (s_Slots)
        return;
    s_Slots = new std::vector<uint32_t>(1, 0);
    s_FreeHead = kNoFree;
}

void DestroyMeshIDPool()
{
    std::lock_guard<std::mutex> lock(s_PoolLock);
    delete s_Slots;
    s_Slots = nullptr;
}

// Takes the most recently freed slot or grows the pool by one, creating the pool on first need.
// Returns 0 when no slot is left.
uint32_t AllocateMeshID()
{
    std::lock_guard<std::mutex> lock(s_PoolLock);
    if (!s_Slots)
        s_Slots = new std::vector<uint32_t>(1, 0), s_FreeHead = kNoFree;
    uint32_t index;
    if (s_FreeHead != kNoFree)
    {
        index = s_FreeHead;
        s_FreeHead = (*s_Slots)[index] & 0xFFFFFF;
    }
    else
    {
        if (s_Slots->size() >= 0xFFFFFF)
            return 0;
        index = (uint32_t)s_Slots->size();
        s_Slots->push_back(0);
    }
    uint32_t& slot = (*s_Slots)[index];
    // Raises the generation in the top byte, which wraps after 255, and resets the free link:
    // 0x02000005 becomes 0x03FFFFFF.
    slot = ((slot & 0xFF000000u) + 0x01000000u) | kNoFree;
    return index;
}

// Puts the slot at the front of the free list and leaves its generation for the next allocation to
// raise. Id 0, ids past the pool and calls without a pool are ignored. An id may be freed only
// once per allocation, since a repeated free would link its slot into the list twice.
void FreeMeshID(uint32_t id)
{
    std::lock_guard<std::mutex> lock(s_PoolLock);
    if (!s_Slots || id == 0 || id >= s_Slots->size())
        return;
    uint32_t& slot = (*s_Slots)[id];
    slot = (slot & 0xFF000000u) | (s_FreeHead & 0xFFFFFF);
    s_FreeHead = id;
}

// ---------------------------------------------------------------- users

void MeshUserNode::Unlink()
{
    // An unlinked node has no mesh, so a second call does nothing. Both lists begin with a head
    // node inside the mesh, so even the first user has a valid prev and needs no special case.
    if (!mesh)
        return;
    if (prev)
        prev->next = next;
    if (next)
        next->prev = prev;
    prev = next = nullptr;
    mesh = nullptr;
}

// ---------------------------------------------------------------- life

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_SharedData = ORVAN_NEW(SharedMeshData, kMemVertexData)();
    m_RenderingData = ORVAN_NEW(SharedMeshRenderingData, kMemVertexData)();
}

// CleanupBeforeDestroy may already have released all this and cleared the pointers and the id,
// hence the checks.
Mesh::~Mesh()
{
    ReleaseCollisionMeshes();
    if (m_SharedData)
        m_SharedData->Release(kMemVertexData);
    if (m_RenderingData)
        m_RenderingData->Release(kMemVertexData);
    if (m_MeshID)
        FreeMeshID(m_MeshID);
}

// UploadMeshData may free the main-memory arrays of a mesh that is not readable. The id is drawn
// only while it is still 0, so a repeated awake keeps it.
void Mesh::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    UploadMeshData(!m_IsReadable);
    if (m_MeshID == 0)
        m_MeshID = AllocateMeshID();
}

void Mesh::AwakeOnLoadingThread() { PrepareCollisionMeshes(); }

// Users hear of the deletion while they are still linked and the data still exists. Only then are
// the links cut and the buffers, data and id given up. Pointers and id are reset so that the
// destructor does not release them again.
void Mesh::CleanupBeforeDestroy()
{
    NotifyObjectUsers(kMessageOnDidModifyMeshDelete);
    while (m_ObjectUsers.next)
        m_ObjectUsers.next->Unlink();
    // Each node is unlinked before its callback and the head is read anew every round, so a
    // callback may remove further nodes.
    while (MeshUserNode* node = m_IntermediateUsers.next)
    {
        node->Unlink();
        if (node->onDelete)
            node->onDelete(*node);
    }
    ReleaseCollisionMeshes();
    ReleaseDeviceData();
    if (m_SharedData)
        m_SharedData->Release(kMemVertexData);
    if (m_RenderingData)
        m_RenderingData->Release(kMemVertexData);
    m_SharedData = nullptr;
    m_RenderingData = nullptr;
    if (m_MeshID)
        FreeMeshID(m_MeshID);
    m_MeshID = 0;
    Super::CleanupBeforeDestroy();
}

// Copy on write: other holders of the block keep the old contents. References into m_SharedData
// taken before this call may be stale after it, so take them afterwards.
void Mesh::UnshareMeshData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = ORVAN_NEW(SharedMeshData, kMemVertexData)(*m_SharedData);
    m_SharedData->Release(kMemVertexData);
    m_SharedData = copy;
}

// Takes over the caller's reference without adding one, and gives up this mesh's reference to the
// old block.
void Mesh::AdoptSharedMeshData(SharedMeshData* data)
{
    if (!data || data == m_SharedData)
        return;
    m_SharedData->Release(kMemVertexData);
    m_SharedData = data;
}

// A quad counts as two triangles: 8 quad indices give (8 / 4) * 2 = 4. Leftover indices of an
// unfinished triangle, quad or line are dropped by the integer division.
int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (const SubMesh& sm : m_SharedData->m_SubMeshes)
    {
        const int n = (int)sm.indexCount;
        switch (sm.topology)
        {
            case kPrimitiveTriangles: total += n / 3; break;
            case kPrimitiveTriangleStrip: total += n - 2; break;
            case kPrimitiveQuads: total += (n / 4) * 2; break;
            case kPrimitiveLines: total += n / 2; break;
            case kPrimitiveLineStrip: total += n - 1; break;
            case kPrimitivePoints: total += n; break;
            default: break;
        }
    }
    return total;
}

// The pointer is good from firstByte to the end of the whole index buffer, so callers limit their
// count to the bytes that remain. Null means no index data is stored at that place. The sub-mesh
// index itself is not checked.
const uint16_t* Mesh::GetSubMeshIndexData(int index) const
{
    const SubMesh& sm = m_SharedData->m_SubMeshes[index];
    if (m_SharedData->m_IndexBuffer.empty() || sm.firstByte >= m_SharedData->m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_SharedData->m_IndexBuffer.data() + sm.firstByte);
}

DrawRange Mesh::GetSubMeshDrawRange(int index, bool tessellationActive) const
{
    const SubMesh& sm = m_SharedData->m_SubMeshes[index];
    DrawRange r;
    r.topology = (GfxPrimitiveType)sm.topology;
    r.firstByte = sm.firstByte;
    r.indexCount = sm.indexCount;
    r.firstVertex = sm.firstVertex;
    r.vertexCount = sm.vertexCount;
    // These two cases draw the triangle list that UpdateDeviceData appended behind the original
    // indices, so the range switches to the device fields. The vertex range stays, since the
    // triangles refer to the same vertices.
    if ((sm.topology == kPrimitiveQuads && !tessellationActive) || (sm.topology == kPrimitiveTriangleStrip && tessellationActive))
    {
        r.topology = kPrimitiveTriangles;
        r.firstByte = sm.deviceFirstByte;
        r.indexCount = sm.deviceIndexCount;
    }
    return r;
}

StreamMasks Mesh::GetStreamsLayout() const
{
    StreamMasks masks;
    if (!m_SharedData->m_Skin.empty() || !m_Shapes.channels.empty())
    {
        // With a skin or blend shapes, positions, normals and tangents (bits 0, 1 and 7) go to
        // stream 0, colors and UVs (bits 2 to 6) to stream 1.
        masks.mask[0] = 0x83;
        masks.mask[1] = 0x7C;
        masks.mask[2] = masks.mask[3] = 0;
        return masks;
    }
    const VertexData& vd = m_SharedData->m_VertexData;
    for (int s = 1; s < kMaxVertexStreams; ++s)
        masks.mask[s] = vd.GetChannelMask() ? vd.GetStream(s).channelMask : 0;
    // Streams 1 to 3 keep what they have and stream 0 takes all other channels, including ones not
    // present yet. If stream 1 holds 0x08 and the others nothing, stream 0 gets 0xF7.
    masks.mask[0] = 0xFF & ~(masks.mask[1] | masks.mask[2] | masks.mask[3]);
    return masks;
}

void Mesh::AddObjectUser(MeshUserNode& node)
{
    // A node has a single pair of links and can be in one list at a time, so it leaves its old one
    // first.
    node.Unlink();
    node.mesh = this;
    // Appended, so sends follow the order users came.
    MeshUserNode* last = &m_ObjectUsers;
    while (last->next)
        last = last->next;
    last->next = &node;
    node.prev = last;
}

// Inserts right behind the head, which needs no walk; callbacks therefore run from the newest user
// to the oldest.
void Mesh::AddIntermediateUser(MeshUserNode& node)
{
    node.Unlink();
    node.mesh = this;
    node.next = m_IntermediateUsers.next;
    if (node.next)
        node.next->prev = &node;
    node.prev = &m_IntermediateUsers;
    m_IntermediateUsers.next = &node;
}

// Does nothing until a message handler exists. Users without an owner, or whose class does not
// support the message, are passed over.
void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    if (!MessageHandlerExists())
        return;
    MessageHandler& handler = GetMessageHandler();
    for (MeshUserNode* node = m_ObjectUsers.next; node;)
    {
        MeshUserNode* following = node->next;   // a user may unlink itself while handling
        Object* owner = node->owner;
        if (owner && handler.SupportsMessage(owner->GetClassID(), message.messageID))
        {
            MessageData data;
            data.type = message.parameterClassId;
            data.objectValue = this;
            handler.HandleMessage(owner->GetClassID(), owner, message.messageID, data);
        }
        node = following;
    }
}

// Positions (bit 0) and indices also feed the derived geometry, so a change to either marks the
// collision meshes stale and drops the cached bone boxes. Other channels only need a new upload.
// Users are notified in every case.
void Mesh::SetChannelsDirty(uint32_t changedChannels, bool indicesChanged)
{
    if (changedChannels)
        m_DirtyFlags |= kVertexDirty;
    if (indicesChanged)
        m_DirtyFlags |= kIndexDirty;
    if ((changedChannels & 1u) || indicesChanged)
    {
        MarkCollisionMeshesStale();
        m_CachedBonesAABB.clear();
    }
    NotifyObjectUsers(kMessageOnDidModifyMesh);
}

// Object users are told by message, intermediate users by callback. The next node is read before
// the callback, so a user may unlink itself there.
void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kMessageOnDidModifyMeshBounds);
    for (MeshUserNode* node = m_IntermediateUsers.next; node;)
    {
        MeshUserNode* following = node->next;
        if (node->onBoundsChanged)
            node->onBoundsChanged(*node);
        node = following;
    }
}

// ---------------------------------------------------------------- vertex layout

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels) { ResizeVertices(vertexCount, channels, 0, kDefaultVertexFormats); }

// channels is the full set wanted afterwards, so a present channel missing from it is removed.
// forcedChannels are rebuilt with the given formats even when present. The shared block is changed
// in place, so UnshareMeshData has to come first.
void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t forcedChannels, const VertexFormatRequest* formats)
{
    VertexData& vd = m_SharedData->m_VertexData;
    if (vertexCount == vd.GetVertexCount() && forcedChannels == 0 && channels == vd.GetChannelMask())
        return;
    const uint32_t current = vd.GetChannelMask();
    // With current mask 0x09 and channels 0x0B, added is 0x02 and the removal mask passed to the
    // last Resize is 0xF4.
    const uint32_t added = forcedChannels | (channels & ~current);
    // A forced channel is rebuilt: drop it first so its old bytes are not converted.
    if (forcedChannels & current)
        vd.Resize(vd.GetVertexCount(), 0, forcedChannels & current, vd.GetStreamMasks(), formats);
    vd.Resize(vertexCount, added, ~channels & ~forcedChannels & 0xFF, GetStreamsLayout(), formats);
    // The skin holds one influence per vertex and must follow the vertex count; new vertices get a
    // default influence.
    if (!m_SharedData->m_Skin.empty())
        m_SharedData->m_Skin.resize(vertexCount, BoneInfluence{});
    m_DirtyFlags |= kVertexDirty;
}

// A present channel is dropped and added again, so its old contents are not carried over and it
// must be filled afterwards. The request table gives the new format to this channel alone and the
// defaults to the rest.
void Mesh::AddChannel(int channel, int format, int dimension)
{
    VertexFormatRequest formats[kShaderChannelCount];
    std::copy(kDefaultVertexFormats, kDefaultVertexFormats + kShaderChannelCount, formats);
    formats[channel] = {(uint8_t)format, (uint8_t)dimension};
    VertexData& vd = m_SharedData->m_VertexData;
    if (vd.HasChannel(channel))
        vd.Resize(vd.GetVertexCount(), 0, 1u << channel, vd.GetStreamMasks(), formats);
    vd.Resize(vd.GetVertexCount(), 1u << channel, 0, GetStreamsLayout(), formats);
}

void Mesh::RemoveChannel(int channel)
{
    VertexData& vd = m_SharedData->m_VertexData;
    if (!vd.HasChannel(channel))
        return;
    vd.Resize(vd.GetVertexCount(), 0, 1u << channel, GetStreamsLayout(), kDefaultVertexFormats);
}

// ---------------------------------------------------------------- vertex setters and getters

bool Mesh::CheckChannelCount(int channel, size_t n)
{
    if (n == GetVertexCount())
        return true;
    char message[256];
    snprintf(message, sizeof(message), "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
             kChannelNames[channel]);
    ErrorString(message);
    return false;
}

// Common path of the attribute setters. Null or empty input removes the channel, and any count
// other than the vertex count is refused with an error. elementSize is both the spacing of the
// source and the bytes written per vertex, so it has to match format and dimension: three floats
// take 12.
void Mesh::SetChannelData(int channel, int format, int dimension, const void* data, size_t n, size_t elementSize)
{
    UnshareMeshData();
    if (!data || n == 0)
    {
        n = 0;
        RemoveChannel(channel);
        m_DirtyFlags |= kVertexDirty;
        NotifyObjectUsers(kMessageOnDidModifyMesh);
        return;
    }
    if (!CheckChannelCount(channel, n))
        return;
    VertexData& vd = m_SharedData->m_VertexData;
    const ChannelInfo& ch = vd.GetChannel(channel);
    if (!vd.HasChannel(channel) || ch.format != format || ch.dimension != dimension)
        AddChannel(channel, format, dimension);
    // Fetched only now, because AddChannel can move the vertex block and change the stride.
    uint8_t* dst = vd.GetChannelPointer(channel);
    const uint32_t stride = vd.GetChannelStride(channel);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i)
        std::memcpy(dst + i * stride, src + i * elementSize, elementSize);
    // Collision meshes and bone boxes do not depend on the channels set here, so the flag is set
    // directly and SetChannelsDirty is not needed.
    m_DirtyFlags |= kVertexDirty;
    NotifyObjectUsers(kMessageOnDidModifyMesh);
}

void Mesh::SetNormals(const Vector3f* data, size_t n) { SetChannelData(kShaderChannelNormal, kChannelFormatFloat, 3, data, n, 12); }
void Mesh::SetTangents(const Vector4f* data, size_t n) { SetChannelData(kShaderChannelTangent, kChannelFormatFloat, 4, data, n, 16); }
void Mesh::SetColors32(const ColorRGBA32* data, size_t n) { SetChannelData(kShaderChannelColor, kChannelFormatColor, 4, data, n, 4); }
void Mesh::SetColors(const ColorRGBAf* data, size_t n) { SetChannelData(kShaderChannelColor, kChannelFormatFloat, 4, data, n, 16); }

// data is one flat run with dimension floats per vertex. A UV index outside 0..3 or a dimension
// outside 1..4 is ignored without an error.
void Mesh::SetUVs(int uvIndex, const float* data, int dimension, size_t n)
{
    if (uvIndex < 0 || uvIndex > 3 || dimension < 1 || dimension > 4)
        return;
    SetChannelData(kShaderChannelTexCoord0 + uvIndex, kChannelFormatFloat, dimension, data, n, (size_t)dimension * 4);
}

// The checks come before the first write, so a refused call leaves the contents alone. With an
// unchanged count the bounds are not recomputed; a caller that only moves vertices has to call
// RecalculateBounds to bring them up to date.
void Mesh::SetVertices(const Vector3f* data, size_t n)
{
    UnshareMeshData();
    if (!data)
        n = 0;
    // Indices are stored in 16 bits, so 65535 vertices pass and 65536 do not.
    if (n >= 65536)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // Shrinking is allowed only if no stored index refers to a vertex that would vanish; otherwise
    // triangles would point past the end.
    if (n < oldCount)
    {
        const uint16_t* idx = m_SharedData->GetIndices();
        for (uint32_t i = 0, c = m_SharedData->GetIndexCount(); i < c; ++i)
            if (idx[i] >= n)
            {
                ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.",
                                  GetInstanceID());
                return;
            }
    }
    VertexData& vd = m_SharedData->m_VertexData;
    if (n != oldCount)
    {
        // Bit 0 adds positions even if the mesh had no channels yet. Vertices beyond the old count
        // then get default values in the other channels, while their positions are written further
        // down.
        ResizeVertices((uint32_t)n, vd.GetChannelMask() | 1u);
        if (oldCount != 0 && n > oldCount && (vd.GetChannelMask() & ~1u))
            vd.SetDefaultValues(oldCount, (uint32_t)n - oldCount, vd.GetChannelMask() & ~1u);
    }
    const ChannelInfo& ch = vd.GetChannel(kShaderChannelVertex);
    if (!vd.HasChannel(kShaderChannelVertex) || ch.format != kChannelFormatFloat || ch.dimension != 3)
        AddChannel(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (n)
    {
        uint8_t* dst = vd.GetChannelPointer(kShaderChannelVertex);
        const uint32_t stride = vd.GetChannelStride(kShaderChannelVertex);
        for (size_t i = 0; i < n; ++i)
            std::memcpy(dst + i * stride, &data[i], 12);
    }
    SetChannelsDirty(1u, false);
    if (n != oldCount)
    {
        RecalculateBounds();
        NotifyBoundsChanged();
    }
}

// Writes through the address of the first x as one run of floats, so out needs room for a Vector3f
// per vertex.
void Mesh::GetVerticesAsFloat3(Vector3f* out) const { ExtractChannelAsFloats(GetVertexData(), kShaderChannelVertex, 3, &out->x); }

bool Mesh::GetUVsAs(int uvIndex, int dimension, float* out) const
{
    if (uvIndex < 0 || uvIndex > 3)
        return false;
    return ExtractChannelAsFloats(GetVertexData(), kShaderChannelTexCoord0 + uvIndex, dimension, out);
}

// out is left untouched when there are no colors or the main-memory data is gone. Four-byte colors
// are copied as they are; any other format goes through floats, which takes a temporary array of
// four per vertex.
void Mesh::GetColors32(ColorRGBA32* out) const
{
    const VertexData& vd = GetVertexData();
    if (!vd.HasChannel(kShaderChannelColor) || !vd.GetData())
        return;
    const ChannelInfo& ch = vd.GetChannel(kShaderChannelColor);
    const uint8_t* p = vd.GetChannelPointer(kShaderChannelColor);
    const uint32_t stride = vd.GetChannelStride(kShaderChannelColor);
    if (ch.format == kChannelFormatColor && ch.dimension == 4)
    {
        for (uint32_t i = 0; i < vd.GetVertexCount(); ++i)
            std::memcpy(&out[i], p + (size_t)i * stride, 4);
        return;
    }
    std::vector<float> f((size_t)vd.GetVertexCount() * 4);
    ExtractChannelAsFloats(vd, kShaderChannelColor, 4, f.data());
    for (uint32_t i = 0; i < vd.GetVertexCount(); ++i)
    {
        uint8_t b[4];
        for (int k = 0; k < 4; ++k)
            b[k] = UnitFloatToByte(f[i * 4 + k]);
        std::memcpy(&out[i], b, 4);
    }
}

void Mesh::GetColorsAsFloat4(ColorRGBAf* out) const { ExtractChannelAsFloats(GetVertexData(), kShaderChannelColor, 4, &out->r); }

// ---------------------------------------------------------------- indices and sub-meshes

AABB Mesh::ComputeSubMeshAABB(const SubMesh& sm) const
{
    const VertexData& vd = GetVertexData();
    const std::vector<uint8_t>& ib = m_SharedData->m_IndexBuffer;
    // The end of the range is computed in 64 bits, so a large offset or count cannot wrap round
    // and pass the check.
    if (sm.indexCount == 0 || !vd.GetChannelPointer(kShaderChannelVertex) || (uint64_t)sm.firstByte + 2ull * sm.indexCount > ib.size())
        return AABB::zero;
    MinMaxAABB box;
    const uint16_t* idx = reinterpret_cast<const uint16_t*>(ib.data() + sm.firstByte);
    // Indices past the vertex count are skipped and not read. If none is left, the box was never
    // filled and zero is returned.
    for (uint32_t i = 0; i < sm.indexCount; ++i)
        if (idx[i] < vd.GetVertexCount())
            box.Encapsulate(PositionAt(vd, idx[i]));
    return box.IsValid() ? ToAABB(box) : AABB::zero;
}

// Replaces one sub-mesh's indices inside the common buffer and shifts the later sub-meshes. The
// checks come before the first change, so a refused call leaves the indices alone. Sub-meshes must
// lie back to back in order. indices must not point into this mesh's own index buffer, which is
// resized before they are read.
bool Mesh::SetIndices(const void* indices, uint32_t count, int subMeshIndex, int topology, uint32_t options)
{
    UnshareMeshData();
    const bool resizeOnly = (options & kResizeOnly) != 0;
    if (!indices && count != 0 && !resizeOnly)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", GetInstanceID());
        return false;
    }
    const bool source16 = (options & kSource16Bit) != 0;
    // Hides whether the source holds 16-bit or 32-bit indices. Storage is 16-bit either way, which
    // the range check below makes lossless.
    const auto indexAt = [&](uint32_t i) -> uint32_t {
        return source16 ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
    };
    // With kResizeOnly only room is made: indices may be null, and they are neither checked nor
    // written.
    if (!resizeOnly)
    {
        const uint32_t vertexCount = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
            if (indexAt(i) >= vertexCount)
            {
                char message[200];
                snprintf(message, sizeof(message),
                         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %u, VertexCount: %u", count,
                         vertexCount);
                ErrorStringObject(message, GetInstanceID());
                return false;
            }
    }
    std::vector<SubMesh>& subs = m_SharedData->m_SubMeshes;
    std::vector<uint8_t>& ib = m_SharedData->m_IndexBuffer;
    SubMesh& sm = subs[subMeshIndex];
    const size_t oldBytes = (size_t)sm.indexCount * 2, newBytes = (size_t)count * 2;
    // Clamped to the buffer, because a sub-mesh can claim a range that is no longer stored, for
    // instance after UploadMeshData has freed the indices.
    const size_t first = std::min<size_t>(sm.firstByte, ib.size());
    const size_t oldEnd = std::min(first + oldBytes, ib.size());
    // Going from 6 to 9 indices at offset 0 inserts 6 zero bytes at byte 12; going from 9 to 6
    // erases the first 6 bytes. Either way the data of later sub-meshes moves along unharmed.
    if (newBytes > oldEnd - first)
        ib.insert(ib.begin() + oldEnd, newBytes - (oldEnd - first), 0);
    else
        ib.erase(ib.begin() + first, ib.begin() + first + ((oldEnd - first) - newBytes));
    sm.firstByte = (uint32_t)first;
    sm.indexCount = count;
    sm.topology = topology;
    // Each later sub-mesh starts where the one before it ends: if sub-mesh 0 now holds 9 indices,
    // sub-mesh 1 starts at byte 18.
    for (size_t i = subMeshIndex + 1; i < subs.size(); ++i)
        subs[i].firstByte = subs[i - 1].firstByte + 2 * subs[i - 1].indexCount;
    if (!resizeOnly)
    {
        uint16_t* dst = reinterpret_cast<uint16_t*>(ib.data() + first);
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = (uint16_t)indexAt(i);
    }
    // With kWholeMesh the first sub-mesh takes over the mesh's box and full vertex range without a
    // scan, so m_LocalAABB has to be up to date by then.
    if ((options & kWholeMesh) && subMeshIndex == 0)
    {
        sm.firstVertex = 0;
        sm.vertexCount = GetVertexCount();
        sm.localAABB = m_LocalAABB;
    }
    else
    {
        // Reads the stored indices, so it has to follow the copy above.
        RecalculateSubMeshVertexRange(subMeshIndex);
        if (!(options & kKeepBounds))
        {
            subs[subMeshIndex].localAABB = ComputeSubMeshAABB(subs[subMeshIndex]);
            NotifyBoundsChanged();
        }
    }
    if (options & kMarkCollisionStale)
        MarkCollisionMeshesStale();
    SetChannelsDirty(0, true);
    return true;
}

bool Mesh::SetTriangles(const uint32_t* indices, uint32_t count, int subMesh, int topology, bool calculateBounds)
{
    // Without calculateBounds the sub-mesh keeps its old box and no bounds message is sent. The
    // vertex range is recomputed all the same.
    return SetIndices(indices, count, subMesh, topology, kMarkCollisionStale | (calculateBounds ? 0 : int(kKeepBounds)));
}

bool Mesh::SetTriangles(const uint16_t* indices, uint32_t count, int subMesh, int topology, bool calculateBounds)
{
    return SetIndices(indices, count, subMesh, topology, kSource16Bit | kMarkCollisionStale | (calculateBounds ? 0 : int(kKeepBounds)));
}

// Appends to out without clearing it, so several sub-meshes can be gathered in one list. Quads and
// strips come out as plain triangles; lines and points are refused with an error. Missing index
// data adds nothing but still counts as done.
int Mesh::GetTriangles(std::vector<uint32_t>& out, int subMeshIndex) const
{
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return kTrianglesOutOfRange;
    }
    const SubMesh& sm = GetSubMesh(subMeshIndex);
    if (sm.topology == kPrimitiveLines || sm.topology == kPrimitiveLineStrip || sm.topology == kPrimitivePoints)
    {
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
        return kTrianglesNotTriangles;
    }
    const uint16_t* idx = GetSubMeshIndexData(subMeshIndex);
    const size_t avail = idx ? (m_SharedData->m_IndexBuffer.size() - sm.firstByte) / 2 : 0;
    const uint32_t n = (uint32_t)std::min<size_t>(sm.indexCount, avail);
    if (!idx || n == 0)
        return kTrianglesDone;
    // Splits each quad along its 0-2 diagonal, so 0 1 2 3 becomes 0 1 2 and 0 2 3. Indices of an
    // incomplete last quad are dropped.
    if (sm.topology == kPrimitiveQuads)
        for (uint32_t q = 0; q + 3 < n; q += 4)
            out.insert(out.end(), {idx[q], idx[q + 1], idx[q + 2], idx[q], idx[q + 2], idx[q + 3]});
    else if (sm.topology == kPrimitiveTriangleStrip)
        ConvertStripToTriangles(idx, n, out);
    else
        out.insert(out.end(), idx, idx + n);
    return kTrianglesDone;
}

// A sub-mesh of lines or points logs an error and adds nothing; the others are still gathered.
void Mesh::GetAllTriangles(std::vector<uint32_t>& out) const
{
    out.clear();
    for (int i = 0; i < GetSubMeshCount(); ++i)
        GetTriangles(out, i);
}

void Mesh::GetTrianglesOnly(std::vector<uint32_t>& out, int subMesh) const
{
    out.clear();
    GetTriangles(out, subMesh);
}

// Gives the raw indices in the sub-mesh's own topology, unlike GetTriangles. True with an empty
// out means that no index data is stored.
bool Mesh::GetIndices(std::vector<uint32_t>& out, int subMeshIndex) const
{
    out.clear();
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    const SubMesh& sm = GetSubMesh(subMeshIndex);
    const uint16_t* idx = GetSubMeshIndexData(subMeshIndex);
    if (!idx)
        return true;
    const size_t n = std::min<size_t>(sm.indexCount, (m_SharedData->m_IndexBuffer.size() - sm.firstByte) / 2);
    out.assign(idx, idx + n);
    return true;
}

// Shrinking cuts the index buffer at the start of the first removed sub-mesh, which relies on
// sub-meshes being stored in order. A count of zero or less removes all sub-meshes and indices.
void Mesh::SetSubMeshCount(int count, bool recalculateBounds)
{
    UnshareMeshData();
    std::vector<SubMesh>& subs = m_SharedData->m_SubMeshes;
    std::vector<uint8_t>& ib = m_SharedData->m_IndexBuffer;
    if (count <= 0)
    {
        ib.clear();
        subs.clear();
        return;
    }
    if ((size_t)count < subs.size())
    {
        ib.resize(std::min<size_t>(ib.size(), subs[count].firstByte));
        subs.resize(count);
        return;
    }
    if ((size_t)count > subs.size())
    {
        SubMesh fresh;
        // New sub-meshes begin at the end of the buffer, so setting indices on the first of them
        // appends its data.
        fresh.firstByte = (uint32_t)ib.size();
        subs.resize(count, fresh);
        if (recalculateBounds)
        {
            RecalculateBounds();
            NotifyBoundsChanged();
        }
    }
}

// Takes the span between the smallest and largest index, unused vertices in between included:
// indices 5, 9, 7 give firstVertex 5 and vertexCount 5. Without index data both are 0.
void Mesh::RecalculateSubMeshVertexRange(int subMeshIndex)
{
    SubMesh& sm = m_SharedData->m_SubMeshes[subMeshIndex];
    const uint16_t* idx = GetSubMeshIndexData(subMeshIndex);
    const size_t n = idx ? std::min<size_t>(sm.indexCount, (m_SharedData->m_IndexBuffer.size() - sm.firstByte) / 2) : 0;
    if (n == 0)
    {
        sm.firstVertex = sm.vertexCount = 0;
        return;
    }
    const auto [lo, hi] = std::minmax_element(idx, idx + n);
    sm.firstVertex = *lo;
    sm.vertexCount = (uint32_t)*hi - *lo + 1;
}

// Turns each 16-bit index from one byte order into the other, in place; a second call restores it.
void Mesh::SwapIndexBytes()
{
    std::vector<uint8_t>& ib = m_SharedData->m_IndexBuffer;
    for (size_t i = 0; i + 1 < ib.size(); i += 2)
        std::swap(ib[i], ib[i + 1]);
}

// ---------------------------------------------------------------- bounds and normals

void Mesh::RecalculateBounds()
{
    // Updates the boxes without telling anyone; callers that want users informed use
    // RecalculateBoundsAndNotify.
    const VertexData& vd = GetVertexData();
    const uint32_t n = vd.GetVertexCount();
    if (n == 0 || !vd.GetChannelPointer(kShaderChannelVertex))
        m_LocalAABB = AABB::zero;
    else
    {
        MinMaxAABB box;
        for (uint32_t i = 0; i < n; ++i)
            box.Encapsulate(PositionAt(vd, i));
        // A shape vertex is an offset from its base position, so the box also holds each offset
        // applied in full. Several shapes added together can still reach beyond it.
        for (const BlendShapeVertex& bv : m_Shapes.vertices)
            if (bv.index < n)
                box.Encapsulate(PositionAt(vd, bv.index) + bv.vertex);
        m_LocalAABB = ToAABB(box);
    }
    // Sub-mesh boxes come from the indexed base positions only and leave blend shapes out.
    for (SubMesh& sm : m_SharedData->m_SubMeshes)
        sm.localAABB = ComputeSubMeshAABB(sm);
}

void Mesh::RecalculateBoundsAndNotify()
{
    RecalculateBounds();
    NotifyBoundsChanged();
}

// Sets the box of the whole mesh only; the sub-mesh boxes keep their values.
void Mesh::SetBounds(const AABB& aabb)
{
    m_LocalAABB = aabb;
    NotifyBoundsChanged();
}

void Mesh::RecalculateNormals()
{
    // Channel changes come before any pointer is taken, since each can move the vertex block. The
    // triangles of all sub-meshes go into one list, so the calculation sees every face round a
    // vertex that sub-meshes share.
    UnshareMeshData();
    if (GetVertexCount() > 0)
    {
        VertexData& vd = m_SharedData->m_VertexData;
        // 3 is the position bit and the normal bit; channels already present are kept.
        uint32_t channels = vd.GetChannelMask() | 3u;
        if (channels != vd.GetChannelMask())
            ResizeVertices(vd.GetVertexCount(), channels);
        if (vd.GetChannel(kShaderChannelNormal).format != kChannelFormatFloat || vd.GetChannel(kShaderChannelNormal).dimension != 3)
            AddChannel(kShaderChannelNormal, kChannelFormatFloat, 3);
        if (vd.GetChannel(kShaderChannelVertex).format != kChannelFormatFloat || vd.GetChannel(kShaderChannelVertex).dimension < 3)
            AddChannel(kShaderChannelVertex, kChannelFormatFloat, 3);
        std::vector<uint32_t> triangles;
        GetAllTriangles(triangles);
        CalculateNormals(vd.GetChannelPointer(kShaderChannelVertex), vd.GetChannelStride(kShaderChannelVertex), triangles.data(),
                         (uint32_t)(triangles.size() / 3), vd.GetVertexCount(), vd.GetChannelPointer(kShaderChannelNormal),
                         vd.GetChannelStride(kShaderChannelNormal));
    }
    m_DirtyFlags |= kVertexDirty;
    NotifyObjectUsers(kMessageOnDidModifyMesh);
}

// ---------------------------------------------------------------- whole mesh

void Mesh::Clear(bool keepVertexLayout)
{
    // Leaves one default sub-mesh and no vertices, indices, skin or blend shapes. Bind poses are
    // kept.
    UnshareMeshData();
    // Read before the vertices go, because the mask can be empty afterwards and SetChannelsDirty
    // could not be told what changed.
    const uint32_t channels = GetChannelMask();
    m_SharedData->m_SubMeshes.assign(1, SubMesh());
    ClearBlendShapes(m_Shapes);
    m_SharedData->m_IndexBuffer.clear();
    VertexData& vd = m_SharedData->m_VertexData;
    if (vd.GetVertexCount() > 0)
    {
        // Keeping the layout resizes to zero vertices but holds on to channels and streams, so a
        // refill with the same channels finds them in place.
        if (keepVertexLayout)
            vd.Resize(0, 0, 0, vd.GetStreamMasks(), kDefaultVertexFormats);
        else
            vd = VertexData();
        m_DirtyFlags |= kVertexDirty;
    }
    m_SharedData->m_Skin.clear();
    ClearSkinCaches();
    SetChannelsDirty(channels, true);
}

// Copying a shared block only to empty it would be wasted work, so a new block is made and just
// the bind poses are taken along. Other holders keep the old one unchanged. A block held by this
// mesh alone is simply cleared.
void Mesh::ClearForRefill()
{
    if (m_SharedData->GetRefCount() != 1)
    {
        SharedMeshData* fresh = ORVAN_NEW(SharedMeshData, kMemVertexData)();
        fresh->m_BindPose = m_SharedData->m_BindPose;
        const uint32_t channels = GetChannelMask();
        const bool hadVertices = GetVertexCount() > 0;
        m_SharedData->Release(kMemVertexData);
        m_SharedData = fresh;
        ClearBlendShapes(m_Shapes);
        if (hadVertices)
            m_DirtyFlags |= kVertexDirty;
        ClearSkinCaches();
        SetChannelsDirty(channels, true);
        return;
    }
    Clear(true);
}

// Fills the mesh in one call with six channels and one triangle sub-mesh. Arguments are checked
// before the mesh is touched, and a bad one gives false without an error message. Each vertex
// array holds n entries; indices may be null only when indexCount is 0.
bool Mesh::SetTriangleStreams(uint32_t n, const Vector3f* positions, const ColorRGBA32* colors, const Vector2f* uv0, const Vector2f* uv1,
                              const Vector3f* normals, const Vector4f* tangents, const int32_t* indices, uint32_t indexCount)
{
    if (n == 0 || n >= 65536 || indexCount % 3 != 0 || !positions || !colors || !uv0 || !uv1 || !normals || !tangents || (indexCount && !indices))
        return false;
    // The range check gathers the lowest and highest index on the way, which saves a second pass
    // for the sub-mesh's vertex range.
    int32_t lo = INT32_MAX, hi = -1;
    for (uint32_t i = 0; i < indexCount; ++i)
    {
        const int32_t k = indices[i];
        if (k < 0 || uint32_t(k) >= n)
            return false;
        lo = std::min(lo, k);
        hi = std::max(hi, k);
    }
    if (m_SharedData->GetRefCount() != 1)
        ClearForRefill();
    else
    {
        // Clear(true) but for the vertex block, which the resize below keeps when its count
        // and channels are unchanged; every channel is written whole.
        const uint32_t before = GetChannelMask();
        m_SharedData->m_SubMeshes.assign(1, SubMesh());
        // Shapes and skin have to go before ResizeVertices, because GetStreamsLayout chooses the
        // split layout while either is present.
        ClearBlendShapes(m_Shapes);
        m_SharedData->m_IndexBuffer.clear();
        m_SharedData->m_Skin.clear();
        ClearSkinCaches();
        m_DirtyFlags |= kVertexDirty;
        SetChannelsDirty(before, true);
    }
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                              (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTangent);
    ResizeVertices(n, channels);
    VertexData& vd = m_SharedData->m_VertexData;
    // Written channel by channel through each one's stride, whatever the layout.
    auto write = [&vd, n](int channel, const auto* from) {
        uint8_t* dst = vd.GetChannelPointer(channel);
        const uint32_t stride = vd.GetChannelStride(channel);
        for (uint32_t i = 0; i < n; ++i)
            std::memcpy(dst + size_t(i) * stride, &from[i], sizeof(from[i]));
    };
    MinMaxAABB all;
    {
        uint8_t* dst = vd.GetChannelPointer(kShaderChannelVertex);
        const uint32_t stride = vd.GetChannelStride(kShaderChannelVertex);
        for (uint32_t i = 0; i < n; ++i)
        {
            std::memcpy(dst + size_t(i) * stride, &positions[i], sizeof(Vector3f));
            all.Encapsulate(positions[i]);
        }
    }
    write(kShaderChannelColor, colors);
    write(kShaderChannelTexCoord0, uv0);
    write(kShaderChannelTexCoord1, uv1);
    write(kShaderChannelNormal, normals);
    write(kShaderChannelTangent, tangents);
    std::vector<uint8_t>& ib = m_SharedData->m_IndexBuffer;
    ib.resize(size_t(indexCount) * 2);
    uint16_t* out = reinterpret_cast<uint16_t*>(ib.data());
    // The sub-mesh bounds hold the vertices the triangles use: a vertex met again changes
    // no minimum or maximum, so the indices are followed as they come.
    MinMaxAABB used;
    for (uint32_t i = 0; i < indexCount; ++i)
    {
        const int32_t k = indices[i];
        out[i] = uint16_t(k);
        used.Encapsulate(positions[k]);
    }
    m_LocalAABB = ToAABB(all);
    SubMesh& sm = m_SharedData->m_SubMeshes[0];
    sm.firstByte = 0;
    sm.indexCount = indexCount;
    sm.topology = kPrimitiveTriangles;
    // Indices 4, 6, 5 give lo 4 and hi 6, so firstVertex is 4 and vertexCount 3. Without indices
    // lo and hi still hold their starting values and must not be used.
    sm.firstVertex = indexCount ? uint32_t(lo) : 0;
    sm.vertexCount = indexCount ? uint32_t(hi - lo + 1) : 0;
    sm.localAABB = indexCount && used.IsValid() ? ToAABB(used) : AABB::zero;
    SetChannelsDirty(channels, true);
    NotifyBoundsChanged();
    return true;
}

// source may be this mesh, which is then transformed in place. Otherwise vertices, indices,
// sub-meshes and skin are copied over first; bind poses and blend shapes stay this mesh's own.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    UnshareMeshData();
    // Taken after UnshareMeshData, so when source is this mesh it refers to the private copy.
    const VertexData& src = source.GetVertexData();
    if (&source != this)
    {
        m_SharedData->m_VertexData = src;
        m_SharedData->m_IndexBuffer = source.m_SharedData->m_IndexBuffer;
        m_SharedData->m_SubMeshes = source.m_SharedData->m_SubMeshes;
        m_SharedData->m_Skin = source.m_SharedData->m_Skin;
    }
    VertexData& vd = m_SharedData->m_VertexData;
    // The inverse transpose keeps normals perpendicular when the scale differs per axis. Doubling
    // x turns the surface direction (1, -1, 0) into (2, -1, 0) and the normal (1, 1, 0) into (0.5,
    // 1, 0), whose dot product is still 0.
    Matrix4x4f normalMatrix;
    matrix.InvertFull(normalMatrix);
    normalMatrix.Transpose();
    const uint32_t n = vd.GetVertexCount();
    if (uint8_t* p = vd.GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3))
        for (uint32_t i = 0; i < n; ++i, p += vd.GetChannelStride(kShaderChannelVertex))
        {
            Vector3f v;
            std::memcpy(&v, p, 12);
            v = matrix.MultiplyPoint3(v);
            std::memcpy(p, &v, 12);
        }
    for (int c : {(int)kShaderChannelNormal, (int)kShaderChannelTangent})
        if (uint8_t* p = vd.GetChannelPointer(c, kChannelFormatFloat, 3))
            for (uint32_t i = 0; i < n; ++i, p += vd.GetChannelStride(c))
            {
                Vector3f v;
                std::memcpy(&v, p, 12);
                v = NormalizeSafe(normalMatrix.MultiplyVector3(v));
                std::memcpy(p, &v, 12);
            }
    m_LocalAABB = source.m_LocalAABB;
    MarkCollisionMeshesStale();
    SetChannelsDirty(src.GetChannelMask(), true);
    ClearSkinCaches();
}

// ---------------------------------------------------------------- skinning data

void Mesh::SetBindposes(const Matrix4x4f* matrices, size_t count)
{
    // Replaces the whole set. GetCachedBonesAABB uses each matrix to take mesh positions into that
    // bone's space.
    UnshareMeshData();
    m_SharedData->m_BindPose.assign(matrices, matrices + count);
}

// n must be 0 or the vertex count. The caches go first, even if the call then fails. An empty call
// also frees memory, since swapping with a new vector drops the capacity that clear would keep.
bool Mesh::SetBoneWeights(const BoneInfluence* influences, size_t n)
{
    UnshareMeshData();
    ClearSkinCaches();
    if (n != 0)
    {
        if (n != GetVertexCount())
        {
            ErrorStringObject("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                              GetInstanceID());
            return false;
        }
        m_SharedData->m_Skin.assign(influences, influences + n);
        NotifyObjectUsers(kMessageOnDidModifyMesh);
    }
    else
        std::vector<BoneInfluence>().swap(m_SharedData->m_Skin);
    // Gaining or losing a skin changes what GetStreamsLayout returns, so the vertex block may have
    // to be regrouped.
    EnsureSupportedChannelFormats();
    return true;
}

// Must run whenever influences change: the reduced caches are checked by size only, so new
// influences of the same count would go unnoticed. Setting -1 makes ValidateBoneIndices scan
// again.
void Mesh::ClearSkinCaches()
{
    m_CachedBonesAABB.clear();
    m_SharedData->m_Skin2Cache.clear();
    m_SharedData->m_Skin1Cache.clear();
    m_MaxBoneIndex = -1;
    DeleteSkinBuffers();
}

// Gives the influences in the form for 4, 2 or 1 bones per vertex; other counts and an empty skin
// give null. The reduced forms are built on first use, and the pointer is good until the skin or
// its caches change.
const void* Mesh::GetSkinInfluences(int bonesPerVertex)
{
    SharedMeshData& d = *m_SharedData;
    if (d.m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return d.m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (d.m_Skin2Cache.size() != d.m_Skin.size())
        {
            d.m_Skin2Cache.resize(d.m_Skin.size());
            for (size_t i = 0; i < d.m_Skin.size(); ++i)
            {
                const BoneInfluence& b = d.m_Skin[i];
                // Dropping two weights can leave a sum other than 1, so the remaining pair is
                // scaled back: 0.5 and 0.3 become 0.625 and 0.375. A sum of 0 gives two zero
                // weights and no division by zero.
                const float s = b.weight[0] + b.weight[1];
                const float inv = s != 0.0f ? 1.0f / s : 0.0f;
                d.m_Skin2Cache[i] = {{b.weight[0] * inv, b.weight[1] * inv}, {b.boneIndex[0], b.boneIndex[1]}};
            }
        }
        return d.m_Skin2Cache.data();
    }
    if (bonesPerVertex == 1)
    {
        if (d.m_Skin1Cache.size() != d.m_Skin.size())
        {
            d.m_Skin1Cache.resize(d.m_Skin.size());
            for (size_t i = 0; i < d.m_Skin.size(); ++i)
                d.m_Skin1Cache[i].boneIndex = d.m_Skin[i].boneIndex[0];
        }
        return d.m_Skin1Cache.data();
    }
    return nullptr;
}

VertexBuffer* Mesh::GetSkinBuffer(int bonesPerVertex)
{
    if (m_SharedData->m_Skin.empty() || !IsGfxDevice())
        return nullptr;
    MeshBuffers buffers;
    // Called for its side effect of uploading pending changes. That upload deletes the skin
    // buffers, so it has to happen before one is looked up or created here.
    GetVertexBufferData(buffers, 0, nullptr, 1);
    if (!m_RenderingData->indexBuffer)
        return nullptr;
    // Bytes per vertex by bone count: 4 for one index, 16 for two weights and two indices, 32 for
    // four of each.
    static const int kBytes[4] = {4, 16, 1, 32};
    const int slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : 2;
    const int bytes = bonesPerVertex >= 1 && bonesPerVertex <= 4 ? kBytes[bonesPerVertex - 1] : 1;
    if (!m_SkinBuffers[slot])
    {
        const void* data = GetSkinInfluences(bonesPerVertex == 4 || bonesPerVertex == 2 ? bonesPerVertex : 1);
        GfxDevice& device = GetGfxDevice();
        m_SkinBuffers[slot] = device.CreateVertexBuffer();
        if (m_SkinBuffers[slot])
            device.UpdateBuffer(m_SkinBuffers[slot], GfxBuffer::kStatic, 0, (size_t)bytes * GetVertexCount(), data, 0);
    }
    return m_SkinBuffers[slot];
}

// m_MaxBoneIndex remembers the scan: -1 means not scanned, -2 means a negative index was found,
// otherwise it is the largest index. Indices with weight 0 count too. A largest index of 19 needs
// a boneCount of at least 20.
bool Mesh::ValidateBoneIndices(int boneCount)
{
    if (m_MaxBoneIndex == -1)
    {
        int32_t maxIndex = 0;
        for (const BoneInfluence& b : m_SharedData->m_Skin)
            for (int k = 0; k < 4; ++k)
            {
                if (b.boneIndex[k] < 0)
                {
                    m_MaxBoneIndex = -2;
                    return false;
                }
                maxIndex = std::max(maxIndex, b.boneIndex[k]);
            }
        m_MaxBoneIndex = maxIndex;
    }
    if (m_MaxBoneIndex == -2)
        return false;
    return m_MaxBoneIndex < boneCount;
}

// Builds one box per bind pose, in that bone's space, from the vertices the bone moves. A filled
// cache of the right size is returned as it stands, so whoever changes positions must clear it, as
// SetChannelsDirty does. Without a skin, or with a bone index out of range, the result is empty.
const std::vector<MinMaxAABB>& Mesh::GetCachedBonesAABB()
{
    const SharedMeshData& d = *m_SharedData;
    const size_t b = d.m_BindPose.size();
    if (m_CachedBonesAABB.size() == b && (b != 0 || m_CachedBonesAABB.empty()))
    {
        if (b != 0 || d.m_Skin.empty())
            return m_CachedBonesAABB;
    }
    if (d.m_Skin.empty())
    {
        m_CachedBonesAABB.clear();
        return m_CachedBonesAABB;
    }
    if (!ValidateBoneIndices((int)b))
    {
        ErrorStringObject("Bone influences index is not within the number of bones.", GetInstanceID());
        m_CachedBonesAABB.clear();
        return m_CachedBonesAABB;
    }
    // A bone that moves no vertex keeps this default box, so readers have to expect boxes that
    // hold nothing.
    m_CachedBonesAABB.assign(b, MinMaxAABB());
    const VertexData& vd = d.m_VertexData;
    const uint32_t n = std::min<uint32_t>(vd.GetVertexCount(), (uint32_t)d.m_Skin.size());
    if (!vd.GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3))
        return m_CachedBonesAABB;
    // lo and hi span each vertex's base position and its blend shape targets, so the matrices
    // below are applied to two points per vertex however many shapes there are.
    std::vector<Vector3f> lo(n), hi(n);
    for (uint32_t v = 0; v < n; ++v)
        lo[v] = hi[v] = PositionAt(vd, v);
    for (const BlendShapeVertex& bv : m_Shapes.vertices)
        if (bv.index < n)
        {
            const Vector3f p = PositionAt(vd, bv.index) + bv.vertex;
            lo[bv.index] = Min(lo[bv.index], p);
            hi[bv.index] = Max(hi[bv.index], p);
        }
    for (uint32_t v = 0; v < n; ++v)
        for (int k = 0; k < 4; ++k)
        {
            const BoneInfluence& inf = d.m_Skin[v];
            if (inf.weight[k] <= 0.0f)
                continue;
            // ValidateBoneIndices has already made sure that the index lies within m_BindPose.
            const Matrix4x4f& m = d.m_BindPose[inf.boneIndex[k]];
            m_CachedBonesAABB[inf.boneIndex[k]].Encapsulate(m.MultiplyPoint3(lo[v]));
            m_CachedBonesAABB[inf.boneIndex[k]].Encapsulate(m.MultiplyPoint3(hi[v]));
        }
    return m_CachedBonesAABB;
}

// Shapes affect the stream layout as a skin does, so the vertex block is checked again once they
// are stored. Passing the full channel mask also drops the bone boxes, which include shape
// offsets.
void Mesh::SetBlendShapeData(const BlendShapeData& shapes)
{
    UnshareMeshData();
    m_Shapes = shapes;
    EnsureSupportedChannelFormats();
    SetChannelsDirty(GetChannelMask(), false);
}

// ---------------------------------------------------------------- device upload

void Mesh::EnsureSupportedChannelFormats()
{
    // Brings the vertex block into formats the device can read and into the streams
    // GetStreamsLayout asks for. If both already hold, it returns without copying.
    VertexData& vd = m_SharedData->m_VertexData;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    VertexFormatRequest formats[kShaderChannelCount];
    uint32_t rebuilt = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& ch = vd.GetChannel(c);
        formats[c] = {ch.format, ch.dimension};
        if (!ch.dimension)
            continue;
        // Half floats and bytes that the device cannot take as vertex attributes become full
        // floats.
        if ((ch.format == kChannelFormatFloat16 && !caps.hasHalfVertexAttributes) || (ch.format == kChannelFormatByte && !caps.vertexFormatFlags[kChannelFormatByte]))
            formats[c].format = kChannelFormatFloat, rebuilt |= 1u << c;
        // Float normals with any number of components other than three are rebuilt with exactly
        // three.
        if (c == kShaderChannelNormal && formats[c].format == kChannelFormatFloat && ch.dimension != 3)
            formats[c].dimension = 3, rebuilt |= 1u << c;
    }
    const StreamMasks wanted = GetStreamsLayout();
    bool sameStreams = true;
    const StreamMasks have = vd.GetStreamMasks();
    // Only present channels are compared, because the wanted mask of stream 0 can also name absent
    // ones.
    for (int s = 0; s < kMaxVertexStreams; ++s)
        sameStreams = sameStreams && ((have.mask[s] & vd.GetChannelMask()) == (wanted.mask[s] & vd.GetChannelMask()));
    if (!rebuilt && (sameStreams || vd.GetChannelMask() == 0))
        return;
    UnshareMeshData();
    // vd may refer to the block just given up, so the vertex data is fetched again.
    VertexData& target = m_SharedData->m_VertexData;
    // Built beside the old data, since CopyChannels needs both formats at once. After the swap the
    // old data goes away with this local.
    VertexData converted;
    converted.Resize(target.GetVertexCount(), target.GetChannelMask(), 0, wanted, formats);
    CopyChannels(target.GetVertexCount(), target.GetChannelMask(), target, converted);
    target.Swap(converted);
    m_DirtyFlags |= kVertexDirty;
}

// The order matters: formats are fixed first so the device gets data it can read, then comes the
// upload, and only then may the arrays be freed. Skinned meshes keep theirs, and m_KeepVertices
// and m_KeepIndices each save one array.
void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCaches();
    EnsureSupportedChannelFormats();
    if (m_DirtyFlags & (kVertexDirty | kIndexDirty))
        UpdateDeviceData();
    if (!m_IsReadable && m_SharedData->m_Skin.empty())
    {
        // Other holders of the block may still need its arrays, so only a private copy is emptied.
        UnshareMeshData();
        if (!m_KeepVertices)
            m_SharedData->m_VertexData.FreeData();
        if (!m_KeepIndices)
            std::vector<uint8_t>().swap(m_SharedData->m_IndexBuffer);
    }
}

namespace
{
void MakeRenderingDataPrivate(SharedMeshRenderingData*& data)
{
    if (data->GetRefCount() == 1)
        return;
    SharedMeshRenderingData* copy = ORVAN_NEW(SharedMeshRenderingData, kMemVertexData)();
    copy->indexBuffer = data->indexBuffer;
    copy->vertexFormat = data->vertexFormat;
    std::copy(data->vertexStreams, data->vertexStreams + kMaxVertexStreams, copy->vertexStreams);
    data->Release(kMemVertexData);
    data = copy;
}
} // namespace

void Mesh::UpdateDeviceData()
{
    // Without a device the dirty flags stay set, so a later call does the upload.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // This reference keeps the block alive during the upload and is given back through the device
    // at the end.
    SharedMeshData* shared = AcquireSharedMeshData();
    MakeRenderingDataPrivate(m_RenderingData);
    const int mode = (m_DirtyFlags & kDynamic) ? GfxBuffer::kDynamic : GfxBuffer::kStatic;
    const uint32_t usage = (m_DirtyFlags & kUsageBit) ? 1u : 0u;
    if (m_DirtyFlags & kVertexDirty)
    {
        DeleteSkinBuffers();
        const VertexData& vd = shared->m_VertexData;
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            VertexStreamSource& stream = m_RenderingData->vertexStreams[s];
            const StreamInfo& info = vd.GetStream(s);
            // A stream without channels, vertices or main-memory data loses its buffer.
            if (info.channelMask && vd.GetVertexCount() > 0 && vd.GetData())
            {
                if (!stream.buffer)
                    stream.buffer = device.CreateVertexBuffer();
                if (stream.buffer)
                {
                    // Each stream is a run of stride * vertex count bytes at its own offset in the
                    // single vertex block, and becomes one device buffer.
                    device.UpdateBuffer(stream.buffer, mode, (int)usage, (size_t)info.stride * vd.GetVertexCount(), vd.GetData() + info.offset, 1);
                    device.SetBufferName(stream.buffer, GetName());
                }
                stream.stride = info.stride;
            }
            else
                m_RenderingData->ReleaseVertexStream(device, s);
        }
        m_RenderingData->vertexFormat = GetMeshVertexFormatManager().GetVertexFormat(vd.GetChannelLayout());
    }
    if (m_DirtyFlags & kIndexDirty)
    {
        const std::vector<uint8_t>& ib = shared->m_IndexBuffer;
        if (ib.size() < 2)
            m_RenderingData->ReleaseIndexBuffer(device);
        else
        {
            m_RenderingData->CreateIndexBuffer(device);
            // Quads and strips may also be drawn as plain triangles, see GetSubMeshDrawRange.
            // Those triangles are appended behind the original indices, so the original ranges
            // stay valid and both forms share one buffer.
            bool converts = false;
            for (const SubMesh& sm : shared->m_SubMeshes)
                converts = converts || sm.topology == kPrimitiveQuads || sm.topology == kPrimitiveTriangleStrip;
            if (m_RenderingData->indexBuffer && converts)
            {
                std::vector<uint16_t> temp(ib.size() / 2);
                std::memcpy(temp.data(), ib.data(), temp.size() * 2);
                const size_t total = temp.size();
                for (SubMesh& sm : shared->m_SubMeshes)
                {
                    if ((uint64_t)sm.firstByte + 2ull * sm.indexCount > ib.size())
                        continue;
                    // Points into ib and not temp, because temp grows below and may move.
                    const uint16_t* idx = reinterpret_cast<const uint16_t*>(ib.data() + sm.firstByte);
                    const size_t start = temp.size();
                    if (sm.topology == kPrimitiveTriangleStrip && sm.indexCount > 2)
                        ConvertStripToTriangles(idx, sm.indexCount, temp);
                    else if (sm.topology == kPrimitiveQuads && sm.indexCount > 3)
                        for (uint32_t q = 0; q + 3 < sm.indexCount; q += 4)
                            temp.insert(temp.end(), {idx[q], idx[q + 1], idx[q + 2], idx[q], idx[q + 2], idx[q + 3]});
                    else
                        continue;
                    // A lone quads sub-mesh of 4 indices fills 8 bytes; its 6 triangle indices
                    // follow, so deviceFirstByte is 8 and deviceIndexCount is 6.
                    sm.deviceFirstByte = (uint32_t)(start * 2);
                    sm.deviceIndexCount = (uint32_t)(temp.size() - start);
                }
                (void)total;
                device.UpdateBuffer(m_RenderingData->indexBuffer, mode, (int)usage, temp.size() * 2, temp.data(), 0);
            }
            else if (m_RenderingData->indexBuffer)
                device.UpdateBuffer(m_RenderingData->indexBuffer, mode, (int)usage, ib.size(), ib.data(), 1);
            if (m_RenderingData->indexBuffer)
                device.SetBufferName(m_RenderingData->indexBuffer, GetName());
        }
    }
    device.ReleaseSharedMeshData(shared);
    m_DirtyFlags &= ~(kVertexDirty | kIndexDirty);
    DeleteSkinBuffers();
}

// Gathers the buffers for drawing, uploading pending changes first. With options 0, out gets this
// mesh's index buffer and starts with no streams; otherwise streams are added to those already in
// out. Bit 0 of options leaves out the default streams and the vertex declaration. On failure out
// is reset.
bool Mesh::GetVertexBufferData(MeshBuffers& out, uint32_t requiredChannels, Mesh* extraStreamsMesh, int options)
{
    // Once the vertex array has been freed, an upload would drop the device streams for lack of
    // data. So a mesh that is neither readable nor keeps its vertices is not refreshed.
    if ((m_IsReadable || m_KeepVertices) && (m_DirtyFlags & (kVertexDirty | kIndexDirty)))
        UpdateDeviceData();
    if (!m_RenderingData->vertexFormat || GetVertexCount() == 0)
    {
        out = MeshBuffers();
        return false;
    }
    if (options == 0)
    {
        out.indexBuffer = m_RenderingData->indexBuffer;
        out.vertexStreamCount = 0;
    }
    for (int s = 0; s < kMaxVertexStreams && out.vertexStreamCount < kMaxVertexStreams; ++s)
    {
        // Streams are taken from 0 upwards, and the first one without a buffer ends the list.
        if (!m_RenderingData->vertexStreams[s].buffer)
            break;
        out.vertexStreams[out.vertexStreamCount++] = m_RenderingData->vertexStreams[s];
    }
    uint32_t available = GetChannelMask();
    MeshVertexFormat* extraFormat = nullptr;
    // A second mesh can supply further channels: its streams follow this mesh's own, up to
    // kMaxVertexStreams in all, and its channels then count as available.
    if (extraStreamsMesh && extraStreamsMesh != this)
    {
        const int before = out.vertexStreamCount;
        if (extraStreamsMesh->m_DirtyFlags & (kVertexDirty | kIndexDirty))
            extraStreamsMesh->UpdateDeviceData();
        for (int s = 0; s < kMaxVertexStreams && out.vertexStreamCount < kMaxVertexStreams; ++s)
        {
            if (!extraStreamsMesh->m_RenderingData->vertexStreams[s].buffer)
                break;
            out.vertexStreams[out.vertexStreamCount++] = extraStreamsMesh->m_RenderingData->vertexStreams[s];
        }
        // The extra format is used only if a stream was really added, since the declaration must
        // describe the streams in out.
        if (out.vertexStreamCount > before)
        {
            available |= extraStreamsMesh->GetChannelMask();
            extraFormat = extraStreamsMesh->m_RenderingData->vertexFormat;
        }
    }
    if (!(options & 1) && IsGfxDevice())
    {
        AddDefaultVertexStreams(GetGfxDevice(), out, GetVertexCount(), requiredChannels, available);
        out.vertexDecl = m_RenderingData->vertexFormat->GetVertexDeclaration(requiredChannels, extraFormat);
    }
    return out.indexBuffer != nullptr || out.vertexStreamCount > 0;
}

void Mesh::ReleaseDeviceData()
{
    if (!m_RenderingData)
        return;
    MakeRenderingDataPrivate(m_RenderingData);
    if (IsGfxDevice())
        m_RenderingData->ReleaseAll(GetGfxDevice());
    m_RenderingData->indexBuffer = nullptr;
    for (VertexStreamSource& s : m_RenderingData->vertexStreams)
        s = VertexStreamSource();
    m_RenderingData->vertexFormat = nullptr;
    DeleteSkinBuffers();
    // Makes the next upload fill new buffers from main memory.
    m_DirtyFlags |= kVertexDirty | kIndexDirty;
}

// The pointers are cleared even without a device, so GetSkinBuffer creates new buffers when next
// asked.
void Mesh::DeleteSkinBuffers()
{
    for (VertexBuffer*& b : m_SkinBuffers)
    {
        if (b && IsGfxDevice())
            GetGfxDevice().DeleteBuffer(b);
        b = nullptr;
    }
}

// ---------------------------------------------------------------- collision data

void* Mesh::GetSharedTriangleCollisionMesh()
{
    // Cooked on first request and then kept. Without a cooker, or if cooking gives null, the
    // result is null and the next call tries again.
    if (!m_CollisionMesh.triangleMesh && s_Cooker)
        m_CollisionMesh.triangleMesh = s_Cooker->CreateMeshCollisionData(*this, false);
    return m_CollisionMesh.triangleMesh;
}

void* Mesh::GetSharedConvexCollisionMesh()
{
    if (!m_CollisionMesh.convexMesh && s_Cooker)
        m_CollisionMesh.convexMesh = s_Cooker->CreateMeshCollisionData(*this, true);
    return m_CollisionMesh.convexMesh;
}

void Mesh::PrepareCollisionMeshes()
{
    // Builds the collision meshes the usage flags ask for ahead of time, so that the first request
    // finds them ready.
    if ((m_MeshUsageFlags & kUsageTriangles) && !m_CollisionMesh.triangleMesh)
        GetSharedTriangleCollisionMesh();
    if ((m_MeshUsageFlags & kUsageConvex) && !m_CollisionMesh.convexMesh)
        GetSharedConvexCollisionMesh();
}

void Mesh::MarkCollisionMeshesStale()
{
    // Only sets a flag, and only if a cooked mesh exists that could be out of date. The cooked
    // meshes stay in place until ReleaseCollisionMeshes.
    if (m_CollisionMesh.convexMesh || m_CollisionMesh.triangleMesh)
        m_CollisionMesh.stale = true;
}

// Runs from CleanupBeforeDestroy and again from the destructor; the cleared pointers make the
// second call harmless.
void Mesh::ReleaseCollisionMeshes()
{
    if (m_CollisionMesh.triangleMesh && s_Cooker)
        s_Cooker->ReleaseTriangleMesh(m_CollisionMesh.triangleMesh);
    if (m_CollisionMesh.convexMesh && s_Cooker)
        s_Cooker->ReleaseConvexMesh(m_CollisionMesh.convexMesh);
    m_CollisionMesh.triangleMesh = m_CollisionMesh.convexMesh = nullptr;
}

// ---------------------------------------------------------------- instancing

Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    // A mesh that already belongs to this owner is returned as it is, so repeated calls do not
    // pile up copies.
    if (mesh && mesh->GetOwnerInstanceID() == owner.GetInstanceID())
        return mesh;
    if (mesh && mesh->GetVertexData().GetData())
    {
        // The copy belongs to owner and gets the suffix, so a mesh named Box yields Box Instance.
        Mesh* copy = CreateObjectFromCode<Mesh>();
        CopySerialized(*mesh, *copy);
        core::string name = mesh->GetName();
        name += " Instance";
        copy->SetName(name.c_str());
        copy->SetOwnerInstanceID(owner.GetInstanceID());
        return copy;
    }
    if (!mesh)
        mesh = CreateObjectFromCode<Mesh>();
    mesh->Reset();
    mesh->SetName(owner.GetName());
    mesh->SetOwnerInstanceID(owner.GetInstanceID());
    mesh->AwakeAfterLoad(4);
    return mesh;
}

// Creates the buffer once and reuses it afterwards. The result can be null if the device gives
// none, which UpdateDeviceData checks before use.
IndexBuffer* SharedMeshRenderingData::CreateIndexBuffer(GfxDevice& device)
{
    if (!indexBuffer)
        indexBuffer = device.CreateIndexBuffer();
    return indexBuffer;
}

void SharedMeshRenderingData::ReleaseIndexBuffer(GfxDevice& device)
{
    if (indexBuffer)
        device.DeleteBuffer(indexBuffer);
    indexBuffer = nullptr;
}

// Stream numbers out of range are ignored. The whole entry is reset, so no stride outlives its
// buffer.
void SharedMeshRenderingData::ReleaseVertexStream(GfxDevice& device, int stream)
{
    if (stream < 0 || stream >= kMaxVertexStreams)
        return;
    VertexStreamSource& s = vertexStreams[stream];
    if (s.buffer)
        device.DeleteBuffer(s.buffer);
    s = VertexStreamSource();
}

void SharedMeshRenderingData::ReleaseAll(GfxDevice& device)
{
    ReleaseIndexBuffer(device);
    for (int i = 0; i < kMaxVertexStreams; ++i)
        ReleaseVertexStream(device, i);
    // The format comes from the mesh vertex format manager, so it is only forgotten here and not
    // deleted.
    vertexFormat = nullptr;
}
