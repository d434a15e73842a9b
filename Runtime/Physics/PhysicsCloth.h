#pragma once
// Cloth over a skinned mesh: each vertex is a particle that stays within its
// max distance of where skinning puts it (0 pins it there) and out of a sphere
// behind the skinned surface. The skin is reached through ClothSkin, the smallest
// interface the renderer provides: the skinned world-space vertices (and normals)
// of the step, the triangles, the root's scale the limits are measured in, and
// where the cloth's result is written back.
#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/Behaviour/BehaviourManager.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Serialize/PPtr.h"

// Two sphere colliders joined into a tapered capsule, or one alone (second none or the same).
struct ClothSphereColliderPair
{
    PPtr<SphereCollider> first;
    PPtr<SphereCollider> second;
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr = true;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A particle's limits, one per vertex: how far it may leave its skinned place
// (0 or less pins it, the largest float leaves it free) and how far behind the
// skinned surface its separation sphere starts.
struct ClothConstrainCoefficients
{
    static constexpr float kUnconstrained = 3.4028235e38f;
    float maxDistance = kUnconstrained;
    float collisionSphereDistance = kUnconstrained;
    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

class Cloth;

class ClothSkin
{
public:
    virtual ~ClothSkin() = default;
    virtual const std::vector<Vector3f>& GetSkinnedVertices() = 0;
    virtual const std::vector<uint16_t>& GetTriangles() = 0;
    virtual void WriteBack(const Vector3f* positions, size_t count) = 0;
    // The skinned normals in world space, one per vertex; null for a skin without normals
    // (then no particle has a separation sphere).
    virtual const std::vector<Vector3f>* GetSkinnedNormals() { return nullptr; }
    // The mean of the root's world scale: the limits are given in the root's local units.
    virtual float GetRootScale() { return 1.0f; }
    // The length of the mesh's bounds extent (local units): no separation sphere is larger.
    virtual float GetMeshExtentLength() { return 0.0f; }
    // Where the root is in the world now: its motion drags a cloth that is pinned to it.
    virtual Vector3f GetRootPosition() { return Vector3f(0, 0, 0); }
    // The mesh's own vertex positions, one per vertex: vertices sharing one become one particle.
    // Null: the skinned positions are compared instead.
    virtual const std::vector<Vector3f>* GetRestVertices() { return nullptr; }
    // The mesh the vertices come from (0 for none): another mesh drops the stored limits.
    virtual InstanceID GetMeshID() { return 0; }
};

// How a cloth reaches the skinned renderer on its game object: the program fills
// this at start-up, so physics needs nothing of the renderers. Renderers are
// passed by instance ID and resolved again on each call.
struct ClothRendererHooks
{
    // The skin of the renderer beside the cloth, skinned once for it; null without one (reported
    // when asked: a cloth on a game object without the renderer comes only from damaged data).
    ClothSkin* (*attach)(Cloth& cloth, bool reportMissing) = nullptr;
    // Unlinks the renderer and frees the skin attach gave.
    void (*detach)(Cloth& cloth, ClothSkin* skin) = nullptr;
    // Before the step: the visible cloth renderers skinned, their vertices handed to their cloths.
    void (*skinRenderers)(std::vector<InstanceID>& renderers) = nullptr;
    // After the step: the cloths' results drawn by those renderers.
    void (*applyResults)(const std::vector<InstanceID>& renderers) = nullptr;
};
void SetClothRendererHooks(const ClothRendererHooks* hooks);
const ClothRendererHooks* GetClothRendererHooks();

class Cloth final : public Behaviour
{
    ORVAN_DECLARE_OBJECT(Cloth, Behaviour)
    ORVAN_DECLARE_SERIALIZE(Cloth)
public:
    Cloth(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) { m_LateUpdateNode.owner = this; }
    void AwakeAfterLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void CleanupBeforeDestroy() override;
    // The game object going inactive releases the kit cloth; disabling only puts it to sleep.
    void Deactivate(int deactivateOperation) override;
    // Enabling fades the drawn cloth in from the skinned pose again.
    void SetEnabled(bool enabled) override;
    // The frame's acceleration (the wind with its random part, and the drag of the root's motion
    // on a pinned cloth) and the fade, by the frame's time.
    void LateUpdate() override;
    void UpdateFrame(float deltaTime);
    // How far the drawn positions have come from the skinned ones to the simulated ones (0 to 1).
    float GetBlendWeight() const { return m_BlendWeight; }
    // The random acceleration's generator back at its first draw (shared by every cloth).
    static void ResetRandomAcceleration();

    // The skin this cloth follows (the renderer's); null detaches.
    void SetSkin(ClothSkin* skin);
    ClothSkin* GetSkin() const { return m_Skin; }
    // Per particle (the skin's vertices with vertices at one place merged, in vertex order): how
    // far it may leave its skinned place (0 pins it); particles past the list are free.
    void SetMaxDistances(const std::vector<float>& distances);
    void SetCoefficients(const std::vector<ClothConstrainCoefficients>& coefficients);
    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    // The colliders the particles are kept out of.
    void SetSphereColliders(const std::vector<ClothSphereColliderPair>& pairs);
    void SetCapsuleColliders(const std::vector<PPtr<CapsuleCollider>>& capsules);
    // The skinned mesh renderer's hand-over after skinning (the module interface's
    // slot 10): the skinned vertices (and normals, when given) become the particles'
    // targets; with writeBack the cloth's positions go back at once.
    void UpdateFromSkinning(const Vector3f* positions, const Vector3f* normals, size_t count, bool writeBack);

    // The range-checked setters report a value out of range and keep the nearest allowed one.
    void SetDamping(float d);
    void SetBendingStiffness(float s);
    void SetUseTethers(bool on);
    void SetFriction(float f);
    void SetCollisionMassScale(float s);
    void SetUseContinuousCollision(bool on);
    void SetUseVirtualParticles(bool on);
    void SetSolverFrequency(float f);
    void SetSleepThreshold(float v);
    // Every stored setting through its setter again, into the kit cloth when there is one.
    void ApplySettings();
    // A changed wind wakes the kit cloth at the next late update (unless it is paused).
    void SetExternalAcceleration(const Vector3f& a);
    // Per axis, the amplitude of an acceleration drawn anew each frame.
    void SetRandomAcceleration(const Vector3f& a);
    void SetUseGravity(bool on);
    void SetWorldVelocityScale(float s);
    // Counted pause requests: while any is open the kit cloth sleeps; the last release wakes it.
    void Pause(bool pause);
    bool HasWakeRequest() const { return m_WakeRequest; }
    void SetWorldAccelerationScale(float s);
    // At most 1; 0 or less is clamped to a small positive stiffness, with the message.
    void SetStretchingStiffness(float s);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    bool IsSleeping() const { return !m_Kit || m_Kit->IsSleeping(); }

    // The manager's step: targets from the skin before, the result written back after.
    void PrepareStep();
    void FinishStep();
    physkit::Cloth* GetKitCloth() const { return m_Kit; }

    float m_StretchingStiffness = 1;
    float m_BendingStiffness = 0;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0;
    Vector3f m_ExternalAcceleration{0, 0, 0};
    Vector3f m_RandomAcceleration{0, 0, 0};
    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0;
    bool m_UseContinuousCollision = true;
    bool m_UseVirtualParticles = true;
    float m_SolverFrequency = 120;
    float m_SleepThreshold = 0.1f;

protected:
    ~Cloth() override;

    std::vector<ClothSphereColliderPair> m_SphereColliders;
    std::vector<PPtr<CapsuleCollider>> m_CapsuleColliders;
    // Stored per particle; sized to the particles when the kit cloth is made.
    std::vector<ClothConstrainCoefficients> m_Coefficients;

private:
    // evenDisabled: at load, a disabled cloth gets its kit cloth too (asleep until enabled).
    void Build(bool evenDisabled = false);
    void Drop();
    // The unique spheres of the pairs and the two end spheres of each capsule
    // collider, as the kit's collision spheres; with capsules, the kit's capsules too.
    void UpdateCollisionSpheres(bool addCapsules);
    // False for a vertex count that is not the cloth's.
    bool ApplyTargets(const Vector3f* positions, const Vector3f* normals, size_t count);
    void DetachRendererSkin();
    ClothSkin* m_Skin = nullptr;
    // The skin came from the renderer hooks (and goes back to them).
    bool m_SkinFromRenderer = false;
    physkit::Cloth* m_Kit = nullptr;
    // The skin's vertex count and mesh the kit cloth was made for (0: not yet).
    size_t m_VertexCount = 0;
    InstanceID m_MeshID = 0;
    // Each skin vertex's particle.
    std::vector<uint16_t> m_VertexToParticle;
    // The next targets also become the particles' places, at rest (set on enabling).
    bool m_ResetRequest = true;
    // Loading (or activating) reports a game object without the renderer; enabling does not.
    bool m_ReportMissingRenderer = false;
    // Whether the kit cloth was made for this skin's mesh and vertex count (and can be kept).
    bool KitFitsSkin() const;
    // The fade from the skinned to the simulated positions after enabling.
    float m_BlendWeight = 0;
    float m_BlendTarget = 1;
    float m_BlendTime = 0.1f;
    bool m_HasFixedParticles = false;
    // The kit cloth's triangles (particle indices), for its virtual particles.
    std::vector<uint16_t> m_Triangles;
    int32_t m_PauseCount = 0;
    bool m_SleptByPause = false;
    bool m_WakeRequest = false;
    Vector3f m_LastRootPosition{0, 0, 0};
    BehaviourListNode m_LateUpdateNode;
};
