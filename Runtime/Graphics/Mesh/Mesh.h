#pragma once
// The geometry asset: vertex channels, 16-bit indices cut into sub-meshes, bounds, skinning
// data and blend shapes, in a copy-on-write block shared with render, skinning and physics
// work; mirrored in device buffers for drawing.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/BlendShapes.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Core/Math/VertexKernels.h"
#include "Runtime/Objects/NamedObject.h"

class GfxDevice;
class MeshVertexFormat;
struct MessageIdentifier;

typedef BoneInfluence4 BoneInfluence;

struct SubMesh
{
    uint32_t deviceFirstByte = 0;
    uint32_t deviceIndexCount = 0;
    AABB localAABB = AABB::zero;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

class SharedMeshData : public ThreadSharedObject
{
public:
    SharedMeshData() : ThreadSharedObject(kMemVertexData) { m_SubMeshes.resize(1); }
    SharedMeshData(const SharedMeshData& o)
        : ThreadSharedObject(kMemVertexData), m_VertexData(o.m_VertexData), m_IndexBuffer(o.m_IndexBuffer), m_SubMeshes(o.m_SubMeshes),
          m_BindPose(o.m_BindPose), m_Skin(o.m_Skin), m_Skin2Cache(o.m_Skin2Cache), m_Skin1Cache(o.m_Skin1Cache)
    {
    }

    VertexData m_VertexData;
    std::vector<uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    std::vector<BoneInfluence4> m_Skin;
    std::vector<BoneInfluence2> m_Skin2Cache;
    std::vector<BoneInfluence1> m_Skin1Cache;

    uint32_t GetIndexCount() const { return (uint32_t)(m_IndexBuffer.size() / 2); }
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()); }
};

class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    SharedMeshRenderingData() : ThreadSharedObject(kMemVertexData) {}
    IndexBuffer* indexBuffer = nullptr;
    VertexStreamSource vertexStreams[kMaxVertexStreams];
    MeshVertexFormat* vertexFormat = nullptr;

    // A new index buffer from the device, kept unless one is already there.
    IndexBuffer* CreateIndexBuffer(GfxDevice& device);
    // Each gives its buffer back to the device when it holds one; repeating is harmless.
    void ReleaseIndexBuffer(GfxDevice& device);
    void ReleaseVertexStream(GfxDevice& device, int stream);
    // The index buffer, every stream, and the vertex format reference (the format
    // itself belongs to the format cache). Destruction releases nothing: the mesh does.
    void ReleaseAll(GfxDevice& device);
};

struct MeshBuffers
{
    IndexBuffer* indexBuffer = nullptr;
    int32_t vertexStreamCount = 0;
    VertexStreamSource vertexStreams[kMaxVertexStreams];
    VertexDeclaration* vertexDecl = nullptr;
};

// The physics module's side of collision meshes; absent when the program runs without physics.
class MeshCollisionCooker
{
public:
    virtual ~MeshCollisionCooker() = default;
    virtual void* CreateMeshCollisionData(class Mesh& mesh, bool convex) = 0;
    virtual void* CreateMeshFromCookedData(bool convex, const uint8_t* bytes, size_t size) = 0;
    virtual void ReleaseConvexMesh(void* mesh) = 0;
    virtual void ReleaseTriangleMesh(void* mesh) = 0;
};
void SetMeshCollisionCooker(MeshCollisionCooker* cooker);
MeshCollisionCooker* GetMeshCollisionCooker();

// A user of a mesh (a component, a transient draw); the node belongs to the user, either side unlinks it.
struct MeshUserNode
{
    Object* owner = nullptr;
    // Transient draws: called instead of messages.
    void (*onDelete)(MeshUserNode& node) = nullptr;
    void (*onBoundsChanged)(MeshUserNode& node) = nullptr;
    MeshUserNode* prev = nullptr;
    MeshUserNode* next = nullptr;
    class Mesh* mesh = nullptr;
    bool IsLinked() const { return mesh != nullptr; }
    void Unlink();
    ~MeshUserNode() { Unlink(); }
};

struct DrawRange
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstByte = 0, indexCount = 0, baseVertex = 0, firstVertex = 0, vertexCount = 0;
};

class Mesh : public NamedObject
{
    ORVAN_DECLARE_OBJECT(Mesh, NamedObject)
    ORVAN_DECLARE_SERIALIZE(Mesh)
public:
    enum DirtyFlags : uint8_t { kVertexDirty = 1, kIndexDirty = 2, kDynamic = 4, kUsageBit = 8 };
    enum SetIndicesOptions : uint32_t
    {
        kSource16Bit = 1,
        kMarkCollisionStale = 4,
        kResizeOnly = 8,
        kWholeMesh = 0x10,
        kKeepBounds = 0x20,
    };
    enum TrianglesResult { kTrianglesDone = 8, kTrianglesOutOfRange = 1, kTrianglesNotTriangles = 4 };
    enum UsageFlags { kUsageConvex = 2, kUsageTriangles = 4 };

    static const char* const kChannelNames[kShaderChannelCount];

    void AwakeAfterLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override;
    void CleanupBeforeDestroy() override;
    bool SkipDependencyScan() const override { return true; }
    size_t GetRuntimeMemorySize() const override { return Super::GetRuntimeMemorySize(); }

    // ---- shared data
    SharedMeshData* GetSharedMeshData() const { return m_SharedData; }
    SharedMeshData* AcquireSharedMeshData() const { m_SharedData->AddRef(); return m_SharedData; }
    SharedMeshRenderingData* AcquireRenderingData() const { m_RenderingData->AddRef(); return m_RenderingData; }
    SharedMeshRenderingData* GetRenderingData() const { return m_RenderingData; }
    void UnshareMeshData();
    // Takes over a block nobody else holds (its reference passes to the mesh), giving up the
    // current one: for a refill that reuses a renderer's spare storage.
    void AdoptSharedMeshData(SharedMeshData* data);
    const VertexData& GetVertexData() const { return m_SharedData->m_VertexData; }
    int GetSubMeshCount() const { return (int)m_SharedData->m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(int i) const { return m_SharedData->m_SubMeshes[i]; }
    int GetPrimitiveCount() const;
    const uint16_t* GetSubMeshIndexData(int index) const;
    DrawRange GetSubMeshDrawRange(int index, bool tessellationActive) const;
    StreamMasks GetStreamsLayout() const;
    void MarkDynamic() { m_DirtyFlags |= kDynamic; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    uint32_t GetVertexCount() const { return m_SharedData->m_VertexData.GetVertexCount(); }
    uint32_t GetChannelMask() const { return m_SharedData->m_VertexData.GetChannelMask(); }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    uint8_t GetDirtyFlags() const { return m_DirtyFlags; }
    void SetUsageBit(bool set) { m_DirtyFlags = set ? (m_DirtyFlags | kUsageBit) : (m_DirtyFlags & ~kUsageBit); }
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = (uint8_t)level; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetMeshID() const { return m_MeshID; }
    InstanceID GetOwnerInstanceID() const { return m_OwnerInstanceID; }
    void SetOwnerInstanceID(InstanceID id) { m_OwnerInstanceID = id; }

    // ---- users and notification
    void AddObjectUser(MeshUserNode& node);
    void AddIntermediateUser(MeshUserNode& node);
    void NotifyObjectUsers(const MessageIdentifier& message);
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);
    void NotifyBoundsChanged();

    // ---- geometry (the checks and messages are the script API's)
    void ResizeVertices(uint32_t vertexCount, uint32_t channels);
    void ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t forcedChannels, const VertexFormatRequest* formats);
    void AddChannel(int channel, int format, int dimension);
    void RemoveChannel(int channel);
    void SetVertices(const Vector3f* data, size_t n);
    void SetNormals(const Vector3f* data, size_t n);
    void SetTangents(const Vector4f* data, size_t n);
    void SetUVs(int uvIndex, const float* data, int dimension, size_t n);
    void SetColors32(const ColorRGBA32* data, size_t n);
    void SetColors(const ColorRGBAf* data, size_t n);
    void GetVerticesAsFloat3(Vector3f* out) const;
    bool GetUVsAs(int uvIndex, int dimension, float* out) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColorsAsFloat4(ColorRGBAf* out) const;
    bool SetIndices(const void* indices, uint32_t count, int subMesh, int topology, uint32_t options);
    bool SetTriangles(const uint32_t* indices, uint32_t count, int subMesh, int topology, bool calculateBounds);
    bool SetTriangles(const uint16_t* indices, uint32_t count, int subMesh, int topology, bool calculateBounds);
    int GetTriangles(std::vector<uint32_t>& out, int subMesh) const;
    void GetAllTriangles(std::vector<uint32_t>& out) const;
    void GetTrianglesOnly(std::vector<uint32_t>& out, int subMesh) const;
    bool GetIndices(std::vector<uint32_t>& out, int subMesh) const;
    void SetSubMeshCount(int count, bool recalculateBounds);
    void RecalculateSubMeshVertexRange(int subMesh);
    void SwapIndexBytes();
    void RecalculateBounds();
    void RecalculateBoundsAndNotify();
    void SetBounds(const AABB& aabb);
    void RecalculateNormals();
    void Clear(bool keepVertexLayout);
    // Clear(true) for a mesh about to be filled whole: a block shared with a renderer is
    // left to it and a new empty one taken, rather than copied only to be cleared.
    void ClearForRefill();
    // The whole mesh from per-vertex streams of one length (float positions, byte colours, two
    // float2 uv sets, normals, tangents) and 32-bit triangle indices into one sub-mesh, left as
    // ClearForRefill, the channel setters, the triangle setter and RecalculateBounds leave it.
    // False, with nothing changed, for what those would refuse or report (too many vertices,
    // an index count not a multiple of three, an index out of range): the caller takes the setters.
    bool SetTriangleStreams(uint32_t vertexCount, const Vector3f* positions, const ColorRGBA32* colors, const Vector2f* uv0, const Vector2f* uv1,
                            const Vector3f* normals, const Vector4f* tangents, const int32_t* indices, uint32_t indexCount);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // ---- skinning data
    void SetBindposes(const Matrix4x4f* matrices, size_t count);
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_SharedData->m_BindPose; }
    bool SetBoneWeights(const BoneInfluence* influences, size_t n);
    const std::vector<BoneInfluence>& GetBoneWeights() const { return m_SharedData->m_Skin; }
    void ClearSkinCaches();
    const void* GetSkinInfluences(int bonesPerVertex);
    VertexBuffer* GetSkinBuffer(int bonesPerVertex);
    bool ValidateBoneIndices(int boneCount);
    const std::vector<MinMaxAABB>& GetCachedBonesAABB();
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    void SetBlendShapeData(const BlendShapeData& shapes);
    std::vector<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t h) { m_RootBoneNameHash = h; }

    // ---- device upload
    void UploadMeshData(bool markNoLongerReadable);
    void UpdateDeviceData();
    bool GetVertexBufferData(MeshBuffers& out, uint32_t requiredChannels, Mesh* extraStreamsMesh = nullptr, int options = 0);
    void ReleaseDeviceData();
    void DeleteSkinBuffers();
    void EnsureSupportedChannelFormats();

    // ---- collision data
    void* GetSharedTriangleCollisionMesh();
    void* GetSharedConvexCollisionMesh();
    void PrepareCollisionMeshes();
    void MarkCollisionMeshesStale();
    void ReleaseCollisionMeshes();
    bool IsCollisionDataStale() const { return m_CollisionMesh.stale; }

protected:
    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;

private:
    template <class TransferFunction>
    void TransferBakedCollisionMeshes(TransferFunction& transfer);
    uint32_t ReadIndex(size_t i) const;
    void SetChannelData(int channel, int format, int dimension, const void* data, size_t n, size_t elementSize);
    bool CheckChannelCount(int channel, size_t n);
    AABB ComputeSubMeshAABB(const SubMesh& sm) const;

    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderingData;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_DirtyFlags = kVertexDirty | kIndexDirty;
    AABB m_LocalAABB = AABB::zero;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    std::vector<MinMaxAABB> m_CachedBonesAABB;
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndex = -1;
    VertexBuffer* m_SkinBuffers[3] = {};
    struct CollisionMesh
    {
        void* convexMesh = nullptr;
        void* triangleMesh = nullptr;
        bool stale = false;
    } m_CollisionMesh;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshID = 0;
    MeshUserNode m_ObjectUsers;   // list head (owner null)
    MeshUserNode m_IntermediateUsers;
    InstanceID m_OwnerInstanceID = 0;
};

// The mesh a filter's script-side "mesh" hands out: a private copy for that owner.
Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);

// Mesh identifiers: 24-bit indices with an 8-bit generation; 0 is never handed out.
void CreateMeshIDPool();
void DestroyMeshIDPool();
uint32_t AllocateMeshID();
void FreeMeshID(uint32_t id);
