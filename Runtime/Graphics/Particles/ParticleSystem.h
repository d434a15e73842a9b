#pragma once
// The particle system component: its settings, its eighteen modules, its live
// particles and its run state; play, stop, clear, simulate and is-alive; and the
// update of one system (prepared on the main thread, run as a job, finished on
// the main thread). The list of active systems and their scheduling live in
// ParticlesModule.h; drawing is ParticleSystemRenderer's.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Graphics/Particles/ParticleModules.h"
#include "Runtime/Objects/GameObject/GameObject.h"

// Gravity in world space; none set means the default (0, -9.81, 0) with a one-time warning.
using ParticleGravitySource = Vector3f (*)();
void SetParticleGravitySource(ParticleGravitySource source);
ParticleGravitySource GetParticleGravitySource();

enum ParticleScalingMode : int32_t
{
    kParticleScalingHierarchy = 0,
    kParticleScalingLocal = 1,
    kParticleScalingShape = 2,
};

struct ParticleSystemSettings
{
    MinMaxCurve startDelay{0.0f};
    float lengthInSec = 5.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0;
    bool autoRandomSeed = true;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;
    int32_t scalingMode = kParticleScalingLocal;

    void CheckConsistency();
};

struct ParticleSystemRunState
{
    float accumulatedTime = 0.0f;
    float delayRemaining = 0.0f;
    bool playing = false;
    bool restartOnPlay = true;
    bool stopEmitting = false;
    bool isSubEmitter = false;
    bool proceduralSuspended = false;
    bool firstUpdate = true;
    double stopTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    Vector3f previousEmitterPosition = Vector3f(0, 0, 0);
    Vector3f emitterVelocity = Vector3f(0, 0, 0);
    Vector3f emitterScale = Vector3f(1, 1, 1);
    Vector3f shapeScale = Vector3f(1, 1, 1);
    Vector3f boundsMin = Vector3f(0, 0, 0);
    Vector3f boundsMax = Vector3f(0, 0, 0);
    float maxSetParticleSize = 0.0f;
    float time = 0.0f;
    EmissionState emissionState;
    // World collisions: the queries this frame may still make, where the next window of
    // queried particles starts, and the low-quality countdown (due at 0, every fifth frame).
    int64_t collisionBudget = INT64_MAX;
    int64_t collisionCursor = 0;
    int32_t collisionQuality = 0;
    int32_t collisionInterval = 0;
    int32_t collisionCountdown = 0;
};

// The eight modules a geometry job reads, kept alive with the particle arrays.
struct ParticleRenderModules
{
    ColorModule color;
    ColorBySpeedModule colorBySpeed;
    InitialModule initial;
    RotationModule rotation;
    RotationBySpeedModule rotationBySpeed;
    SizeModule size;
    SizeBySpeedModule sizeBySpeed;
    UVModule uv;
};

// The arrays and the render-time modules under one atomic count: the component holds the
// first reference, each geometry job of the frame one more; the last release frees both.
struct SharedParticles
{
    ParticleArrays arrays;
    ParticleRenderModules modules;
    std::atomic<int32_t> references{1};
    void AddRef() { references.fetch_add(1, std::memory_order_acq_rel); }
    void Release()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
};

// One step's emission kept for the closed-form fast-forward: created at once after the steps.
struct PendingEmission
{
    EmissionState emission;
    int64_t spaced = 0;
    int64_t count = 0;
    float time = 0.0f;
    float dt = 0.0f;
    float age = 0.0f;
};

// The most spawns one update may ask of its sub-emitters; later ones are dropped.
constexpr size_t kMaxPendingSubEmissions = 1024;

// One sub-emitter as one update of its parent sees it: a copy of its emission (whose
// generator the parent's job advances) and its timing.
struct SubEmitterInfo
{
    EmissionModule emission;
    float startDelay = 0.0f;
    float duration = 3.4028235e38f;   // the largest float for a looping sub-emitter
    float length = 5.0f;
    InstanceID system = 0;
};

// A spawn a job asked of a sub-emitter, emitted on the main thread after the jobs.
struct PendingSubEmission
{
    EmissionState emissionState;
    Vector3f position = Vector3f(0, 0, 0);   // world space
    Vector3f velocity = Vector3f(0, 0, 0);
    int32_t kind = 0;
    int32_t subEmitterIndex = 0;
    int32_t count = 0;
    int32_t rateCount = 0;
    float dt = 0.0f;
    float time = 0.0f;
    float age = 0.0f;
};

class ParticleSystem : public Orvan::Component, private ParticleEventSink
{
    ORVAN_DECLARE_OBJECT(ParticleSystem, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(ParticleSystem)
public:
    ParticleSystem(MemoryLabel label, ObjectCreationMode mode);

    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void CheckConsistency() override;
    void Deactivate(int deactivateOperation) override;

    void Play(bool allowPrewarm = true);
    void Stop();
    void Clear(int flags = 3);
    void Simulate(float t, bool restart, bool fixedTimeStep);
    bool IsAlive() const;
    bool IsPlaying() const { return m_State.playing; }

    // The three phases of an update; UpdateImmediate runs them back to back.
    void PrepareUpdate();
    void Update(bool fixedTimeStep, float dt);
    void FinishUpdate();
    void UpdateImmediate(bool fixedTimeStep, float dt);
    // As UpdateImmediate, but a system moved by gravity alone gets its new particles in
    // closed form (Simulate, prewarm): no stepping error, and no steps for them.
    void FastForward(bool fixedTimeStep, float dt);
    bool CanFastForwardInClosedForm() const;

    void GetParticles(ParticleRecord* records, size_t count);
    void SetParticles(const ParticleRecord* records, size_t count);
    // The particles of trigger list `type` (0 inside, 1 outside, 2 entered, 3 left), as the
    // "OnParticleTrigger" handler sees them: the list's length, then up to count records in
    // list order; the set writes records back onto the listed particles from list entry
    // `offset` on. Outside the handler the lists are empty.
    size_t GetTriggerParticleCount(int type);
    size_t GetTriggerParticles(int type, ParticleRecord* records, size_t count);
    void SetTriggerParticles(int type, const ParticleRecord* records, size_t count, size_t offset);

    size_t GetParticleCount() const { return m_Shared->arrays.Count(); }
    ParticleArrays& GetParticles() { return m_Shared->arrays; }
    const ParticleArrays& GetParticles() const { return m_Shared->arrays; }
    SharedParticles* GetSharedParticles() const { return m_Shared; }
    const ParticleRenderModules& GetRenderModules() const { return m_Shared->modules; }
    ParticleSystemSettings& GetSettings() { return m_Settings; }
    const ParticleSystemSettings& GetSettings() const { return m_Settings; }
    ParticleSystemRunState& GetState() { return m_State; }
    const ParticleSystemRunState& GetState() const { return m_State; }
    // World-space bounds of the particles.
    AABB GetParticleWorldBounds() const;
    void SetPlayOnAwake(bool value);
    void ReseedModules();
    // The capacity reserved when the system starts updating.
    size_t ActivationCapacity() const;

    InitialModule& Initial() { return m_Shared->modules.initial; }
    const InitialModule& Initial() const { return m_Shared->modules.initial; }
    ShapeModule& Shape() { return m_Shape; }
    EmissionModule& Emission() { return m_Emission; }
    SizeModule& Size() { return m_Shared->modules.size; }
    RotationModule& Rotation() { return m_Shared->modules.rotation; }
    ColorModule& Color() { return m_Shared->modules.color; }
    UVModule& UV() { return m_Shared->modules.uv; }
    VelocityModule& Velocity() { return m_Velocity; }
    ForceModule& Force() { return m_Force; }
    InheritVelocityModule& InheritVelocity() { return m_InheritVelocity; }
    ExternalForcesModule& ExternalForces() { return m_ExternalForces; }
    ClampVelocityModule& ClampVelocity() { return m_ClampVelocity; }
    CollisionModule& Collision() { return m_Collision; }
    SubModule& Sub() { return m_Sub; }
    TriggerModule& Trigger() { return m_Trigger; }
    // True when following the sub-emitters from this system comes back to it.
    bool InSubEmitterCycle() const;
    // The spawns recorded by the last update's job, before FinishUpdate emits them.
    const std::vector<PendingSubEmission>& PendingSubEmissions() const { return m_PendingSubEmissions; }
    // Emits one recorded spawn into this system (main thread).
    void EmitSubEmission(const PendingSubEmission& request);
    const CollisionModule& Collision() const { return m_Collision; }
    // The hits of the last update, for "OnParticleCollision" (collision messages on).
    const std::vector<ParticleCollisionEvent>& CollisionEvents() const { return m_CollisionEvents; }
    SizeBySpeedModule& SizeBySpeed() { return m_Shared->modules.sizeBySpeed; }
    RotationBySpeedModule& RotationBySpeed() { return m_Shared->modules.rotationBySpeed; }
    ColorBySpeedModule& ColorBySpeed() { return m_Shared->modules.colorBySpeed; }

    int32_t activeIndex = -1;
    float jobDeltaTime = 1.0f;

protected:
    ~ParticleSystem() override;

private:
    void UpdateEmitterTransform();
    void EnsureAttributeGroups();
    void StepParticles(size_t first, float dt);
    void StepModules(size_t first, size_t end, float dt);
    void Emit(int64_t spaced, int64_t count, float t, float dt, float stepOffset);
    void EmitWith(int64_t spaced, int64_t count, float t, float dt, float stepOffset, const Matrix4x4f& m, const Vector3f& emitterVelocity,
                  const EmissionState& e);
    void BuildSubEmitterLists();
    void EmitBirth(size_t first, float dt);
    void RequestSubEmission(int kind, int index, size_t i, EmissionState& carry, float time, float dt);
    void RequestDeath(ParticleArrays& ps, size_t i);
    void OnParticleCollided(ParticleArrays& ps, size_t i) override;
    void OnParticleDying(ParticleArrays& ps, size_t i) override { RequestDeath(ps, i); }
    void EmitPendingSubEmissions();
    void EmitClosedForm(const PendingEmission& batch);
    void KillDead(size_t first);
    void UpdateBounds();
    float StartDelayOfRun() const;
    int RenderMode() const;
    void SendCollisionMessages();
    void SendTriggerMessageAndKill();
    // The particles a trigger marked (a used-up life) die; the trigger lists are emptied.
    void KillTriggerMarked();

    SharedParticles* m_Shared;
    ParticleSystemSettings m_Settings;
    ParticleSystemRunState m_State;
    ShapeModule m_Shape;
    EmissionModule m_Emission;
    VelocityModule m_Velocity;
    InheritVelocityModule m_InheritVelocity;
    ForceModule m_Force;
    ExternalForcesModule m_ExternalForces;
    ClampVelocityModule m_ClampVelocity;
    CollisionModule m_Collision;
    TriggerModule m_Trigger;
    SubModule m_Sub;
    std::vector<ParticleCollisionEvent> m_CollisionEvents;
    std::vector<SubEmitterInfo> m_SubEmitters[3];
    std::vector<PendingSubEmission> m_PendingSubEmissions;
    bool m_CycleReported = false;
    // While its trigger and collision handlers run: an update they cause sends no messages.
    bool m_InMessageHandlers = false;
    bool m_DeferEmission = false;
    std::vector<PendingEmission> m_PendingEmissions;
};

// The system-wide generator: seeds of automatic restarts and new systems.
uint32_t NextParticleSystemSeed();
void SeedParticleSystemGenerator(uint32_t seconds);
