// The physics module object behind GetIPhysics, and the meshes' collision-data
// cooker: mesh triangles and hull points go through the kit's cooked format, and
// cooked bytes from files are read with every count checked against their size.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Physics/PhysicsCloth.h"
#include "Runtime/Physics/PhysicsHeightField.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

// Declared at global scope so that the module's member of the same name can forward to it through
// `::CreateScriptCollision`.
OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateScriptCollision(const CollisionRecord& record, int side);

namespace
{
// Collects what the cookers write. Write reports the full n each time, since the vector grows to
// fit and there is no short write.
class PhysicsBytesOut : public physkit::OutputStream
{
public:
    std::vector<uint8_t> bytes;
    uint32_t Write(const void* b, uint32_t n) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(b), static_cast<const uint8_t*>(b) + n);
        return n;
    }
};

// Reads from bytes it only borrows, so the caller's buffer must outlive it. m_At never passes
// m_Size, which keeps the unsigned subtraction in Read and Remaining from wrapping.
class PhysicsBytesIn : public physkit::InputStream
{
public:
    PhysicsBytesIn(const uint8_t* b, size_t n) : m_Bytes(b), m_Size(n) {}
    uint32_t Read(void* d, uint32_t n) override
    {
        // A request past the end is cut short: with 10 bytes and m_At at 8, asking for 4 gives 2,
        // and the next call gives 0.
        const size_t k = std::min<size_t>(n, m_Size - m_At);
        if (k)
            std::memcpy(d, m_Bytes + m_At, k);
        m_At += k;
        return uint32_t(k);
    }
    uint64_t Remaining() const override { return m_Size - m_At; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_At = 0;
};

// Turns a mesh into cooked bytes. On failure `out` keeps what it held, because only a successful
// cook is swapped in. `flip` matters for triangle meshes alone; the convex branch does not read
// it.
bool PhysicsCookMesh(Mesh& mesh, bool convex, bool flip, std::vector<uint8_t>& out)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc), remap(kMemTempAlloc);
    if (!ExtractCollisionMeshData(mesh, vertices, indices, remap))
        return false;
    // The descriptors below hold bare pointers into `points` and `indices`, so both must stay
    // alive and unresized until cooking is done.
    std::vector<physkit::Vec3> points(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        points[i] = ToKit(vertices[i]);
    PhysicsBytesOut bytes;
    // Starts as an empty string so the message below has something valid to print if the cooker
    // gives no reason.
    const char* why = "";
    bool cooked = false;
    if (convex)
    {
        physkit::ConvexMeshDesc d;
        d.points = points.data();
        d.pointCount = uint32_t(points.size());
        d.vertexLimit = 256;
        cooked = physkit::CookConvexMesh(d, bytes, &why);
    }
    else
    {
        physkit::TriangleMeshDesc d;
        d.points = points.data();
        d.pointCount = uint32_t(points.size());
        d.indices = indices.data();
        // Three indices make a triangle: 36 indices give 12.
        d.triangleCount = uint32_t(indices.size() / 3);
        d.flipNormals = flip;
        cooked = physkit::CookTriangleMesh(d, bytes, &why);
    }
    if (!cooked)
    {
        const core::string text = FormatString("Failed cooking %s collision mesh: %s.", convex ? "a convex" : "a triangle", why) + " " + DescribeMeshForMessage(mesh);
        ErrorStringObject(text.c_str(), mesh.GetInstanceID());
        return false;
    }
    out.swap(bytes.bytes);
    return true;
}

// The result is untyped: a ConvexMesh or a TriangleMesh, as `convex` says. The caller must
// remember which and release it through the matching function. Null or empty input gives null.
void* PhysicsMeshFromBytes(bool convex, const uint8_t* bytes, size_t size)
{
    if (!bytes || size == 0)
        return nullptr;
    PhysicsBytesIn in(bytes, size);
    if (convex)
        return physkit::CreateConvexMesh(in);
    return physkit::CreateTriangleMesh(in);
}

// One object serves both interfaces. It keeps track of the height fields it creates, but not of
// meshes, which belong to whoever asked for them.
class PhysicsModule final : public IPhysics, public MeshCollisionCooker
{
public:
    // The cast is unchecked, so the object must be a Rigidbody. Each setter checks its own value:
    // a rejected velocity does not stop the angular velocity from being set.
    void SetRigidbodyState(Object& o, const RigidbodyState& s) override
    {
        Rigidbody& b = static_cast<Rigidbody&>(o);
        b.SetPosition(s.position);
        b.SetRotation(s.rotation);
        b.SetVelocity(s.velocity);
        b.SetAngularVelocity(s.angularVelocity);
    }
    void GetRigidbodyState(Object& o, RigidbodyState& s) override
    {
        Rigidbody& b = static_cast<Rigidbody&>(o);
        s.position = b.GetPosition();
        s.rotation = b.GetRotation();
        s.velocity = b.GetVelocity();
        s.angularVelocity = b.GetAngularVelocity();
    }
    Vector3f GetRigidbodyVelocity(Object& o) override { return static_cast<Rigidbody&>(o).GetVelocity(); }
    Vector3f GetGravity() override
    {
        PhysicsManager* m = GetPhysicsManagerIfExists();
        // Callers may ask before the manager exists; they then get ordinary earth gravity.
        return m ? m->GetGravity() : Vector3f(0, -9.81f, 0);
    }
    void SetCapsuleHeight(Object& o, float h) override { static_cast<CapsuleCollider&>(o).SetHeight(h); }
    OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateScriptCollision(const CollisionRecord& r, int side) override { return ::CreateScriptCollision(r, side); }
    int32_t GetColliderMaterialID(Object& collider) override
    {
        return collider.Is<Collider>() ? static_cast<Collider&>(collider).GetMaterial() : 0;
    }
    int32_t GetMeshColliderMeshID(Object& o) override { return static_cast<MeshCollider&>(o).m_Mesh.GetInstanceID(); }
    void* CreateMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f&, int transformFlags) override
    {
        std::vector<uint8_t> bytes;
        // Both bits must be set to flip the triangles: flags 6 and 7 do, 2 or 4 alone do not.
        if (!PhysicsCookMesh(mesh, convex, (transformFlags & 6) == 6, bytes))
            return nullptr;
        return PhysicsMeshFromBytes(convex, bytes.data(), bytes.size());
    }
    // Hands back the cooked bytes instead of a mesh, so they can be kept and given to
    // CreateMeshFromCookedData later.
    bool BakeMeshData(Mesh& mesh, bool convex, int, std::vector<uint8_t>& out) override { return PhysicsCookMesh(mesh, convex, false, out); }
    void UpdateClothFromSkinning(Object& cloth, const Vector3f* positions, const Vector3f* normals, size_t count, bool writeBack) override
    {
        if (cloth.Is<Cloth>())
            static_cast<Cloth&>(cloth).UpdateFromSkinning(positions, normals, count, writeBack);
    }
    // Only objects this module made are released; anything else handed here is left alone.
    void ReleaseKitObject(void* object) override
    {
        // Until the pointer is found in the list it is only compared, never read, so the cast is
        // harmless for other objects. Null is never in the list.
        auto* field = static_cast<physkit::HeightField*>(object);
        auto it = std::find(m_HeightFields.begin(), m_HeightFields.end(), field);
        if (it == m_HeightFields.end())
            return;
        // Taken off the list before the release, or the destructor would release it a second time.
        m_HeightFields.erase(it);
        field->Release();
    }
    void* CreateHeightField(const void* descriptor) override
    {
        const auto* d = static_cast<const PhysicsHeightFieldDescription*>(descriptor);
        // Two rows and two columns make the smallest cell, and a stride of 2 bytes just holds one
        // sample. The upper limit keeps the count at 8193 * 8193 = 67,125,249 or less.
        if (!d || !d->samples || d->rows < 2 || d->columns < 2 || d->sampleStride < 2 || d->rows > 8193 || d->columns > 8193)
            return nullptr;
        const size_t count = static_cast<size_t>(d->rows) * static_cast<size_t>(d->columns);
        std::vector<float> heights(count);
        const auto* bytes = static_cast<const uint8_t*>(d->samples);
        for (size_t k = 0; k < count; ++k)
        {
            int16_t raw = 0;
            // Copied bytewise because the stride may put a sample at an odd address. Only the
            // first two bytes of each sample are read: with a stride of 4, sample 3 comes from
            // bytes 12 and 13.
            std::memcpy(&raw, bytes + k * static_cast<size_t>(d->sampleStride), sizeof(raw));
            // A raw value of 16383 with a heightScale of 2 becomes 16383 * 2 / 32766 = 1.
            heights[k] = static_cast<float>(raw) * d->heightScale / 32766.0f;
        }
        physkit::HeightField* field = physkit::HeightField::Create(d->rows, d->columns, heights.data(), d->rowScale, d->columnScale);
        if (field)
            m_HeightFields.push_back(field);
        return field;
    }
    void ReleaseTriangleMesh(void* mesh) override
    {
        if (mesh)
            static_cast<physkit::TriangleMesh*>(mesh)->Release();
    }
    void ReleaseConvexMesh(void* mesh) override
    {
        if (mesh)
            static_cast<physkit::ConvexMesh*>(mesh)->Release();
    }
    void* CreateMeshFromCookedData(bool convex, const uint8_t* bytes, size_t size) override { return PhysicsMeshFromBytes(convex, bytes, size); }
    // Fits only blocks that came from the global operator new.
    void FreeBakedData(void* block) override { ::operator delete(block); }

    // MeshCollisionCooker
    void* CreateMeshCollisionData(Mesh& mesh, bool convex) override
    {
        std::vector<uint8_t> bytes;
        if (!PhysicsCookMesh(mesh, convex, false, bytes))
            return nullptr;
        return PhysicsMeshFromBytes(convex, bytes.data(), bytes.size());
    }

    // Releases the height fields nobody gave back through ReleaseKitObject.
    ~PhysicsModule() override
    {
        for (physkit::HeightField* field : m_HeightFields)
            field->Release();
    }

private:
    std::vector<physkit::HeightField*> m_HeightFields;
};

// Set by StartPhysicsModule and null again after StopPhysicsModule.
PhysicsModule* s_PhysicsModule = nullptr;
} // namespace

void* CreatePhysicsTriangleMesh(Mesh& mesh, bool flipWinding)
{
    std::vector<uint8_t> bytes;
    if (!PhysicsCookMesh(mesh, false, flipWinding, bytes))
        return nullptr;
    return PhysicsMeshFromBytes(false, bytes.data(), bytes.size());
}

// Passes false for the flip, which hull cooking ignores.
void* CreatePhysicsConvexMesh(Mesh& mesh)
{
    std::vector<uint8_t> bytes;
    if (!PhysicsCookMesh(mesh, true, false, bytes))
        return nullptr;
    return PhysicsMeshFromBytes(true, bytes.data(), bytes.size());
}

// Later calls return the same module and leave the registered cooker as it is.
IPhysics* StartPhysicsModule()
{
    if (!s_PhysicsModule)
    {
        s_PhysicsModule = new PhysicsModule();
        SetMeshCollisionCooker(s_PhysicsModule);
    }
    return s_PhysicsModule;
}

void StopPhysicsModule()
{
    // Clears the cooker only if it is still this module, so one registered since stays in place.
    // This comes before the delete, or the registration would point at a dead object.
    if (GetMeshCollisionCooker() == s_PhysicsModule)
        SetMeshCollisionCooker(nullptr);
    delete s_PhysicsModule;
    s_PhysicsModule = nullptr;
}
