/*
 * Objects cross this interface as plain Object references and kit meshes as untyped pointers, so a
 * caller needs none of the physics module's own types. StartPhysicsModule supplies the
 * implementation, and what the Create methods return is handed back through the matching Release
 * methods.
 */
#pragma once
// How the engine's other modules reach 3D physics: one interface the physics
// module publishes at start (GetIPhysics); null when the program runs without it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Object;
class Mesh;
struct CollisionRecord;

// A body's pose and motion in one value, so that all four are read or written by a single call.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

class IPhysics
{
public:
    IPhysics() = default;
    // Not copyable: callers share the one published object by pointer.
    IPhysics(const IPhysics&) = delete;
    IPhysics& operator=(const IPhysics&) = delete;
    virtual ~IPhysics() = default;

    virtual void SetRigidbodyState(Object& body, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Object& body, RigidbodyState& state) = 0;
    virtual Vector3f GetRigidbodyVelocity(Object& body) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual void SetCapsuleHeight(Object& capsule, float height) = 0;
    virtual OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateScriptCollision(const CollisionRecord& record, int side) = 0;
    virtual int32_t GetColliderMaterialID(Object& collider) = 0;
    virtual int32_t GetMeshColliderMeshID(Object& collider) = 0;
    // The result carries no type, so the caller has to remember which value of convex it asked for
    // and release the mesh accordingly.
    virtual void* CreateMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformFlags) = 0;
    virtual bool BakeMeshData(Mesh& mesh, bool convex, int targetPlatform, std::vector<uint8_t>& out) = 0;
    virtual void UpdateClothFromSkinning(Object& cloth, const Vector3f* vertices, const Vector3f* normals, size_t count, bool writeBack) = 0;
    virtual void ReleaseKitObject(void* object) = 0;
    virtual void* CreateHeightField(const void* descriptor) = 0;
    virtual void ReleaseTriangleMesh(void* mesh) = 0;
    virtual void ReleaseConvexMesh(void* mesh) = 0;
    // As with CreateMeshFromMesh, convex decides what kind of mesh the pointer stands for.
    virtual void* CreateMeshFromCookedData(bool convex, const uint8_t* bytes, size_t size) = 0;
    virtual void FreeBakedData(void* block) = 0;
};

// The module object: made, published and set as the meshes' cooker by StartPhysicsModule.
IPhysics* StartPhysicsModule();
void StopPhysicsModule();
