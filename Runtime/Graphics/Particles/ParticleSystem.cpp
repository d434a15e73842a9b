#include "Runtime/Graphics/Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Particles/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace particle_system_detail
{
ParticleGravitySource s_Gravity = nullptr;
ParticleRandomState s_SystemRandom;

// The smallest and largest of n values folded into lo and hi, four at a time where SSE is
// there: a value that is not a number is passed over as the scalar comparisons pass it.
void MinMax(const float* p, size_t n, float& lo, float& hi)
{
    float a = lo, b = hi;
    size_t i = 0;
#if defined(__SSE2__)
    if (n >= 8)
    {
        __m128 mn = _mm_set1_ps(a), mx = _mm_set1_ps(b);
        for (; i + 4 <= n; i += 4)
        {
            const __m128 v = _mm_loadu_ps(p + i);
            mn = _mm_min_ps(v, mn);
            mx = _mm_max_ps(v, mx);
        }
        float l[4], h[4];
        _mm_storeu_ps(l, mn);
        _mm_storeu_ps(h, mx);
        for (int k = 0; k < 4; ++k)
        {
            a = l[k] < a ? l[k] : a;
            b = h[k] > b ? h[k] : b;
        }
    }
#endif
    for (; i < n; ++i)
    {
        a = p[i] < a ? p[i] : a;
        b = p[i] > b ? p[i] : b;
    }
    lo = a;
    hi = b;
}

float StepLength(bool fixedTimeStep, float dt)
{
    if (fixedTimeStep)
        return ParticleFixedDeltaTime();
    if (dt > 0.03f)
        return dt / std::ceil(dt / 0.03f);
    return dt;
}
} // namespace particle_system_detail

void SetParticleGravitySource(ParticleGravitySource source) { particle_system_detail::s_Gravity = source; }
ParticleGravitySource GetParticleGravitySource() { return particle_system_detail::s_Gravity; }

uint32_t NextParticleSystemSeed() { return particle_system_detail::s_SystemRandom.Next(); }
void SeedParticleSystemGenerator(uint32_t seconds) { particle_system_detail::s_SystemRandom.Seed(seconds); }

void ParticleSystemSettings::CheckConsistency()
{
    lengthInSec = std::isfinite(lengthInSec) ? std::clamp(lengthInSec, 0.1f, 100000.0f) : 5.0f;
    if (!std::isfinite(startDelay.scalar))
        startDelay.scalar = 0.0f;
    startDelay.scalar = std::max(startDelay.scalar, 0.0f);
    startDelay.RebuildCubic();
    speed = std::isfinite(speed) ? std::clamp(speed, 0.0f, 100000.0f) : 1.0f;
    if (looping && prewarm)
    {
        startDelay.minMaxState = kMMConstant;
        startDelay.scalar = 0.0f;
        startDelay.RebuildCubic();
    }
    scalingMode = std::clamp(scalingMode, 0, 2);
}

ParticleSystem::ParticleSystem(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode), m_Shared(new SharedParticles) {}

ParticleSystem::~ParticleSystem()
{
    RemoveFromActiveList(*this);
    m_Shared->Release();
}

template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_Settings.lengthInSec, "lengthInSec");
    transfer.Transfer(m_Settings.startDelay, "startDelay");
    transfer.Transfer(m_Settings.speed, "speed");
    transfer.Transfer(m_Settings.looping, "looping");
    transfer.Transfer(m_Settings.prewarm, "prewarm");
    transfer.Transfer(m_Settings.playOnAwake, "playOnAwake");
    transfer.Transfer(m_Settings.moveWithTransform, "moveWithTransform");
    transfer.Transfer(m_Settings.autoRandomSeed, "autoRandomSeed");
    transfer.Align();
    transfer.Transfer(m_Settings.scalingMode, "scalingMode");
    int32_t seed = static_cast<int32_t>(m_Settings.randomSeed);
    transfer.Transfer(seed, "randomSeed");
    m_Settings.randomSeed = static_cast<uint32_t>(seed);
    ParticleRenderModules& r = m_Shared->modules;
    transfer.Transfer(r.initial, "InitialModule");
    transfer.Transfer(m_Shape, "ShapeModule");
    transfer.Transfer(m_Emission, "EmissionModule");
    transfer.Transfer(r.size, "SizeModule");
    transfer.Transfer(r.rotation, "RotationModule");
    transfer.Transfer(r.color, "ColorModule");
    transfer.Transfer(r.uv, "UVModule");
    transfer.Transfer(m_Velocity, "VelocityModule");
    transfer.Transfer(m_InheritVelocity, "InheritVelocityModule");
    transfer.Transfer(m_Force, "ForceModule");
    transfer.Transfer(m_ExternalForces, "ExternalForcesModule");
    transfer.Transfer(m_ClampVelocity, "ClampVelocityModule");
    transfer.Transfer(r.sizeBySpeed, "SizeBySpeedModule");
    transfer.Transfer(r.rotationBySpeed, "RotationBySpeedModule");
    transfer.Transfer(r.colorBySpeed, "ColorBySpeedModule");
    transfer.Transfer(m_Collision, "CollisionModule");
    transfer.Transfer(m_Trigger, "TriggerModule");
    transfer.Transfer(m_Sub, "SubModule");
    if constexpr (TransferFunction::kIsReading)
    {
        CheckConsistency();
        m_State.proceduralSuspended = true;
    }
}
ORVAN_IMPLEMENT_SERIALIZE(ParticleSystem)

void ParticleSystem::CheckConsistency()
{
    m_Settings.CheckConsistency();
    ParticleRenderModules& r = m_Shared->modules;
    r.initial.Validate();
    m_Shape.Validate();
    m_Emission.CheckConsistency();
    r.uv.Validate();
    m_InheritVelocity.Validate();
    m_ClampVelocity.Validate();
    m_Collision.Validate();
    m_Trigger.Validate();
    m_ExternalForces.multiplier = std::isfinite(m_ExternalForces.multiplier) ? std::clamp(m_ExternalForces.multiplier, -100000.0f, 100000.0f) : 1.0f;
    for (float* range : {&r.sizeBySpeed.rangeX, &r.colorBySpeed.rangeX})
    {
        float& x = range[0];
        float& y = range[1];
        if (!std::isfinite(y))
            y = 1.0f;
        if (!std::isfinite(x))
            x = 0.0f;
        x = std::min(x, y - 0.001f);
    }
    if (!std::isfinite(r.rotationBySpeed.rangeX) || !std::isfinite(r.rotationBySpeed.rangeY))
        r.rotationBySpeed.rangeX = 0.0f, r.rotationBySpeed.rangeY = 1.0f;
    r.rotationBySpeed.rangeY = std::max(r.rotationBySpeed.rangeY, r.rotationBySpeed.rangeX + 0.001f);
}

void ParticleSystem::Reset()
{
    Super::Reset();
    SyncParticleJobs();
    m_Settings = ParticleSystemSettings();
    m_Settings.randomSeed = NextParticleSystemSeed();
    m_Shared->modules = ParticleRenderModules();
    m_Shape = ShapeModule();
    m_Emission = EmissionModule();
    m_Velocity = VelocityModule();
    m_InheritVelocity = InheritVelocityModule();
    m_Force = ForceModule();
    m_ExternalForces = ExternalForcesModule();
    m_ClampVelocity = ClampVelocityModule();
    m_Collision = CollisionModule();
    m_CollisionEvents.clear();
    m_Sub = SubModule();
    m_Trigger = TriggerModule();
}

void ParticleSystem::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (awakeMode == 16)
        return;
    Initial().Reseed(m_Settings.randomSeed);
    m_Emission.Reseed(m_Settings.randomSeed);
    m_Shape.Reseed(m_Settings.randomSeed);
    m_Collision.Reseed(m_Settings.randomSeed);
    if (awakeMode == 0 || !IsActive())
        return;
    UpdateEmitterTransform();
    m_State.maxSetParticleSize = 0.0f;
    m_State.proceduralSuspended = false;
    if (m_Settings.playOnAwake)
        Play(true);
    if (GetParticleCount() > 0 || m_State.playing)
        AddToActiveList(*this);
}

void ParticleSystem::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    SyncParticleJobs();
    Stop();
    Clear(2);
    RemoveFromActiveList(*this);
}

float ParticleSystem::StartDelayOfRun() const
{
    ParticleRandomState s;
    s.Seed(m_Settings.randomSeed);
    const float r = s.Next01();
    const MinMaxCurve& c = m_Settings.startDelay;
    if (c.minMaxState == kMMRandomConstants)
    {
        const float mx = c.maxCurve.GetKeyCount() ? c.maxCurve.GetKey(0).value * c.scalar : 0.0f;
        const float mn = c.minCurve.GetKeyCount() ? c.minCurve.GetKey(0).value * c.scalar : 0.0f;
        return (1.0f - r) * mn + r * mx;
    }
    return c.Evaluate(0.0f, r);
}

void ParticleSystem::ReseedModules()
{
    Initial().Reseed(m_Settings.randomSeed);
    m_Emission.Reseed(m_Settings.randomSeed);
    m_Shape.Reseed(m_Settings.randomSeed);
    m_Collision.Reseed(m_Settings.randomSeed);
}

void ParticleSystem::Play(bool allowPrewarm)
{
    if (!IsActive())
        return;
    if (m_State.isSubEmitter)
    {
        if (m_State.playing)
            return;
        m_State.playing = m_State.restartOnPlay = true;
    }
    else
    {
        m_State.stopEmitting = false;
        m_State.playing = true;
        m_State.firstUpdate = true;
        if (m_State.restartOnPlay)
        {
            if (m_Settings.autoRandomSeed)
                m_Settings.randomSeed = NextParticleSystemSeed();
            if (!m_Settings.prewarm)
                m_State.delayRemaining = StartDelayOfRun();
            else if (allowPrewarm && m_Settings.looping)
            {
                // The last lifetime's worth of a cycle, stepped at once.
                ReseedModules();
                m_State.time = 0.0f;
                m_State.emissionState = EmissionState();
                const float window = std::min(Initial().MaxLifetime(), m_Settings.lengthInSec * 4.0f);
                if (window > 0.0f)
                    FastForward(true, window);
                m_State.playing = true;
            }
            m_State.time = 0.0f;
            m_State.loopCount = 0;
            m_State.proceduralSuspended = false;
            m_State.accumulatedTime = 0.0f;
            m_State.emissionState = EmissionState();
            ReseedModules();
        }
    }
    AddToActiveList(*this);
}

void ParticleSystem::Stop()
{
    m_State.restartOnPlay = true;
    m_State.stopEmitting = true;
    m_State.stopTime = ParticleGameTime();
    if (GetParticleCount() == 0)
        Clear(3);
}

void ParticleSystem::Clear(int flags)
{
    GetParticles().Resize(0);
    m_State.stopTime = 0.0;
    if (m_State.stopEmitting)
        m_State.playing = false;
    if (flags & 1)
        UpdateBounds();
}

void ParticleSystem::Simulate(float t, bool restart, bool fixedTimeStep)
{
    if (!std::isfinite(t) || t < 0.0f)
        t = 0.0f;
    if (restart)
    {
        ReseedModules();
        Stop();
        Clear(1);
        Play(false);
        if (!m_Settings.looping || t == 0.0f)
        {
            const float consumed = std::min(t, m_State.delayRemaining);
            m_State.delayRemaining -= consumed;
        }
    }
    else
        m_State.playing = true;
    // A very long fast-forward is cut to what can still be alive: the last lifetimes.
    const float limit = Initial().MaxLifetime() + m_Settings.lengthInSec;
    float remaining = t;
    if (remaining > limit && m_Settings.looping)
    {
        const float skipped = remaining - limit;
        m_State.time = std::fmod(m_State.time + skipped, m_Settings.lengthInSec);
        remaining = limit;
    }
    if (remaining > 0.0f)
        FastForward(fixedTimeStep, remaining);
    m_State.playing = false;
    m_State.restartOnPlay = false;
    RemoveFromActiveList(*this);
}

bool ParticleSystem::IsAlive() const { return m_State.playing || !m_State.restartOnPlay || GetParticleCount() > 0; }

void ParticleSystem::SetPlayOnAwake(bool value)
{
    ParticleSystem* top = this;
    for (Transform* t = GetComponentTransform().GetParent(); t; t = t->GetParent())
    {
        ParticleSystem* p = t->GetGameObject().QueryComponent<ParticleSystem>();
        if (!p)
            break;
        top = p;
    }
    std::vector<ParticleSystem*> stack{top};
    while (!stack.empty())
    {
        ParticleSystem* s = stack.back();
        stack.pop_back();
        s->m_Settings.playOnAwake = value;
        Transform& t = s->GetComponentTransform();
        for (size_t i = 0; i < t.GetChildCount(); ++i)
            if (Transform* child = t.GetChild(static_cast<int>(i)))
                if (ParticleSystem* c = child->GetGameObject().QueryComponent<ParticleSystem>())
                    stack.push_back(c);
    }
}

size_t ParticleSystem::ActivationCapacity() const
{
    float lo, hi;
    m_Emission.rate.GetValueRange(lo, hi);
    const float rate = std::max({lo, hi, 0.0f});
    const float life = std::max(Initial().MaxLifetime(), 0.0f);
    double estimate = std::ceil(static_cast<double>(rate) * life);
    estimate += static_cast<double>(m_Emission.MaxBurstParticles(life));
    estimate = std::min(estimate, 50000.0);
    estimate = std::min(estimate, static_cast<double>(std::max(Initial().maxNumParticles, 0)));
    return RoundUpParticles(static_cast<size_t>(estimate), 64);
}

// ---------------------------------------------------------------- update

void ParticleSystem::UpdateEmitterTransform()
{
    if (!GetGameObjectPtr())
        return;
    const Transform& t = GetComponentTransform();
    Matrix4x4f m;
    switch (m_Settings.scalingMode)
    {
        case kParticleScalingHierarchy:
            m = t.GetLocalToWorldMatrix();
            m_State.emitterScale = Vector3f(1, 1, 1);
            m_State.shapeScale = Vector3f(Magnitude(m.GetAxisX()), Magnitude(m.GetAxisY()), Magnitude(m.GetAxisZ()));
            break;
        case kParticleScalingShape:
            m = t.GetLocalToWorldMatrixNoScale();
            m_State.emitterScale = t.GetLossyScale();
            m_State.shapeScale = Vector3f(1, 1, 1);
            break;
        default:
            m = t.GetLocalToWorldMatrixNoScale();
            m.Scale(t.GetLocalScale());
            m_State.shapeScale = t.GetLocalScale();
            m_State.emitterScale = Vector3f(1, 1, 1);
            break;
    }
    m_State.localToWorld = m;
    if (!m.InvertAffine(m_State.worldToLocal))
        m_State.worldToLocal.SetZero();
}

int ParticleSystem::RenderMode() const
{
    GameObject* go = GetGameObjectPtr();
    ParticleSystemRenderer* r = go ? go->QueryComponent<ParticleSystemRenderer>() : nullptr;
    return r ? r->GetRenderSettings().renderMode : 0;
}

void ParticleSystem::EnsureAttributeGroups()
{
    ParticleArrays& ps = GetParticles();
    ParticleRenderModules& r = m_Shared->modules;
    if (RenderMode() == 4 && !ps.hasRotationAxis)
        ps.AddRotationAxis();
    bool need3DRotation = false, need3DSize = false;
    if (r.initial.rotation3D)
    {
        if (!ps.has3DRotation)
            ps.Add3DRotation();
        need3DRotation = true;
    }
    if (r.initial.size3D)
    {
        if (!ps.has3DSize)
            ps.Add3DSize();
        need3DSize = true;
    }
    if ((r.rotation.enabled && r.rotation.separateAxes) || (r.rotationBySpeed.enabled && r.rotationBySpeed.separateAxes))
    {
        if (!ps.has3DRotation)
            ps.Add3DRotation();
        need3DRotation = true;
    }
    if ((r.rotation.enabled || r.rotationBySpeed.enabled) && !ps.hasAngularVelocity)
        ps.AddAngularVelocity();
    if ((r.size.enabled && r.size.separateAxes) || (r.sizeBySpeed.enabled && r.sizeBySpeed.separateAxes))
    {
        if (!ps.has3DSize)
            ps.Add3DSize();
        need3DSize = true;
    }
    if (m_InheritVelocity.NeedsBirthVelocity(m_Settings) && !ps.hasBirthEmitterVelocity)
        ps.AddBirthEmitterVelocity();
    if (!need3DSize)
        ps.has3DSize = false;
    if (!need3DRotation)
        ps.has3DRotation = false;
}

void ParticleSystem::PrepareUpdate()
{
    // Unlimited unless the frame's share of world-collision queries is handed out after this.
    m_State.collisionBudget = INT64_MAX;
    m_State.previousEmitterPosition = m_State.localToWorld.GetPosition();
    UpdateEmitterTransform();
    if (m_ExternalForces.enabled)
        m_ExternalForces.SampleWindZones(static_cast<float>(ParticleGameTime()));
    else
        m_ExternalForces.ReleaseWindZones();
    if (m_Collision.enabled)
        m_Collision.BuildPlanes();
    BuildSubEmitterLists();
    if (m_Trigger.enabled)
        m_Trigger.GatherColliders(ParticlePhysics2D());
    if (m_Shape.enabled)
        m_Shape.PrepareMeshData(m_State.worldToLocal);
}

void ParticleSystem::StepModules(size_t first, size_t end, float dt)
{
    if (first >= end)
        return;
    ParticleArrays& ps = GetParticles();
    ParticleRenderModules& r = m_Shared->modules;
    r.initial.Update(m_Settings, m_State, ps, first, end, r.rotation.enabled || r.rotationBySpeed.enabled, dt);
    if (r.rotation.enabled)
        r.rotation.Update(ps, first, end, r.initial.randomizeRotationDirection);
    if (m_Velocity.enabled)
        m_Velocity.Update(m_Settings, m_State, ps, first, end);
    if (m_InheritVelocity.enabled)
        m_InheritVelocity.Update(m_Settings, m_State, ps, first, end);
    if (m_Force.enabled)
        m_Force.Update(m_Settings, m_State, ps, first, end, dt);
    if (m_ExternalForces.enabled)
        m_ExternalForces.Update(m_Settings, m_State, ps, first, end, dt);
    if (m_ClampVelocity.enabled)
        m_ClampVelocity.Update(m_Settings, m_State, ps, first, end, dt);
    if (r.rotationBySpeed.enabled)
        r.rotationBySpeed.Update(ps, first, end, r.initial.randomizeRotationDirection);
}

void ParticleSystem::KillDead(size_t first)
{
    ParticleArrays& ps = GetParticles();
    // Killing moves the last particle into the slot, which is examined again.
    for (size_t i = first; i < ps.Count();)
    {
        if (ps.agePercent[i] > 100.0f || !(ps.agePercent[i] == ps.agePercent[i]))
        {
            RequestDeath(ps, i);
            ps.KillParticle(i);
        }
        else
            ++i;
    }
}

ORVAN_PARTICLE_LOOPS void ParticleSystem::StepParticles(size_t first, float dt)
{
    ParticleArrays& ps = GetParticles();
    const size_t count = ps.Count();
    if (first >= count)
        return;
    StepModules(first, count, dt);
    {
        float* age = ps.agePercent.data();
        const float* inv = ps.invStartLifetime.data();
        for (size_t i = first; i < count; ++i)
            age[i] += dt * 100.0f * inv[i];
    }
    for (int k = 0; k < 3; ++k)
    {
        float* p = ps.position[k].data();
        const float* v = ps.velocity[k].data();
        const float* a = ps.animatedVelocity[k].data();
        for (size_t i = first; i < count; ++i)
            p[i] += (v[i] + a[i]) * dt;
    }
    KillDead(first);
    if (ps.hasAngularVelocity)
        for (int k = ps.has3DRotation ? 0 : 2; k < 3; ++k)
        {
            float* rotation = ps.rotation[k].data();
            const float* angular = ps.angularVelocity[k].data();
            const size_t n = ps.Count();
            for (size_t i = first; i < n; ++i)
                rotation[i] += angular[i] * dt;
        }
    if (m_Sub.enabled)
        EmitBirth(first, dt);
    if (m_Collision.enabled)
        m_Collision.Process(m_Settings, m_State, ps, first, dt, ParticleRaycast(), m_CollisionEvents, this, ParticlePhysics2D());
    if (m_Trigger.enabled)
        m_Trigger.Process(m_Settings, m_State, ps, first, dt, ParticleRaycast(), ParticlePhysics2D());
}

void ParticleSystem::Emit(int64_t spaced, int64_t count, float t, float dt, float stepOffset)
{
    EmitWith(spaced, count, t, dt, stepOffset, m_Settings.moveWithTransform ? Matrix4x4f::identity : m_State.localToWorld, m_State.emitterVelocity,
             m_State.emissionState);
}

void ParticleSystem::EmitWith(int64_t spaced, int64_t count, float t, float dt, float stepOffset, const Matrix4x4f& m, const Vector3f& emitterVelocity,
                              const EmissionState& e)
{
    if (count <= 0)
        return;
    ParticleArrays& ps = GetParticles();
    const size_t old = ps.Count();
    const int64_t room = std::max<int64_t>(0, static_cast<int64_t>(Initial().maxNumParticles) - static_cast<int64_t>(old));
    const size_t accepted = static_cast<size_t>(std::min(count, room));
    if (accepted == 0)
        return;
    // New particles start on an index aligned to 4; the gap is closed afterwards.
    const size_t first = RoundUpParticles(old, 4);
    const size_t n = RoundUpParticles(first + accepted, 4);
    ps.Reserve(RoundUpParticles(n, 64));
    ps.Resize(n);
    Initial().Start(m_Settings, ps, m, first, t);
    if (m_Shape.enabled)
        m_Shape.PlaceParticles(m_State, ps, m, first);
    const float u = t / m_Settings.lengthInSec;
    for (size_t i = first; i < n; ++i)
    {
        const float s = Initial().startSpeed.Evaluate(u, ParticleRandom01(ps.randomSeed[i], kParticleKeyStartSpeed));
        for (int k = 0; k < 3; ++k)
            ps.velocity[k][i] *= s;
    }
    m_InheritVelocity.OnBirth(m_Settings, ps, first, n, emitterVelocity);
    for (size_t i = first; i < n; ++i)
    {
        const size_t local = i - first;
        const float phi = static_cast<int64_t>(local) < spaced ? std::min(1.0f, std::max(0.0f, (static_cast<float>(local) + e.carry) * e.gap)) : 0.0f;
        const float a = phi * dt;
        StepModules(i, i + 1, a);
        for (int k = 0; k < 3; ++k)
            ps.position[k][i] -= emitterVelocity[k] * (phi + stepOffset) * dt;
        ps.agePercent[i] += a * 100.0f * ps.invStartLifetime[i];
        for (int k = 0; k < 3; ++k)
            ps.position[k][i] += a * (ps.velocity[k][i] + ps.animatedVelocity[k][i]);
        if (ps.hasAngularVelocity)
            for (int k = ps.has3DRotation ? 0 : 2; k < 3; ++k)
                ps.rotation[k][i] += a * ps.angularVelocity[k][i];
    }
    // The padding beyond the accepted particles goes; then the gap below `first` closes.
    ps.Resize(first + accepted);
    size_t kept = accepted;
    for (size_t i = first; i < ps.Count();)
    {
        if (ps.agePercent[i] > 100.0f)
        {
            ps.KillParticle(i);
            --kept;
        }
        else
            ++i;
    }
    const size_t gap = first - old;
    if (gap > 0 && kept > 0)
    {
        const size_t moves = std::min(gap, kept);
        for (size_t j = 0; j < moves; ++j)
            ps.MoveParticle(old + j, first + kept - 1 - j);
    }
    ps.Resize(old + kept);
}

void ParticleSystem::Update(bool fixedTimeStep, float dt)
{
    using particle_system_detail::StepLength;
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    if (m_State.firstUpdate)
    {
        m_State.previousEmitterPosition = m_State.localToWorld.GetPosition();
        m_State.delayRemaining = StartDelayOfRun();
        m_State.firstUpdate = false;
    }
    if (dt > 1e-4f && m_State.playing)
        m_State.emitterVelocity = m_Settings.moveWithTransform ? Vector3f(0, 0, 0)
                                                                : (m_State.localToWorld.GetPosition() - m_State.previousEmitterPosition) / dt;
    EnsureAttributeGroups();
    m_CollisionEvents.clear();
    m_Trigger.ClearLists();
    if (m_Collision.enabled)
        m_Collision.PlanesToLocal(m_Settings, m_State);
    const float scaled = std::max(m_Settings.speed, 0.0f) * dt;
    float g = StepLength(fixedTimeStep, scaled);
    if (!(g >= 1e-5f))
        return;
    if (m_State.playing)
    {
        const float a = m_State.accumulatedTime;
        m_State.accumulatedTime += scaled;
        const float length = m_Settings.lengthInSec;
        if (m_Emission.enabled && m_Emission.m_Type == 1 && !m_State.stopEmitting)
        {
            float t1 = m_State.time + a + scaled;
            t1 = m_Settings.looping ? std::fmod(t1, length) : std::min(t1, length);
            int64_t total = 0, spaced = 0;
            m_Emission.ComputeEmission(m_State.emissionState, total, spaced, m_State.emitterVelocity, m_State.time, t1, scaled, length);
            Emit(spaced, total, t1, scaled, 0.0f);
        }
        const float d = m_State.time;
        if (d == 0.0f)
        {
            const float absorbed = std::min(m_State.delayRemaining, m_State.accumulatedTime);
            m_State.delayRemaining = std::max(0.0f, m_State.delayRemaining - m_State.accumulatedTime);
            m_State.accumulatedTime -= absorbed;
        }
        float delayCopy = m_State.delayRemaining;
        // A backlog beyond what steps of the grown length work off in 10,000 steps (a speed or
        // a frame far out of scale) is dropped, so one update always ends.
        const float longest = m_State.accumulatedTime > 10.0f ? std::min(std::max(g, 1.0f), length) : g;
        if (m_State.accumulatedTime > longest * 10000.0f)
            m_State.accumulatedTime = longest * 10000.0f;
        while (m_State.accumulatedTime >= g)
        {
            if (m_State.accumulatedTime > 10.0f)
                g = std::min(std::max(g, 1.0f), length);
            else if (m_State.accumulatedTime > 5.0f)
                g = std::min(std::max(g, 0.2f), length);
            const float t0 = m_State.time;
            m_State.time += g;
            if (!m_Settings.looping)
                m_State.time = std::min(m_State.time, length);
            else if (m_State.time > length)
            {
                m_State.time -= length;
                m_State.loopCount += 1;
            }
            const float t1 = m_State.time;
            const float stepOffset = std::max(0.0f, m_State.accumulatedTime / g - 1.0f);
            if (t1 >= length && !m_Settings.looping)
                Stop();
            const size_t earlier = m_PendingSubEmissions.size();
            StepParticles(0, g);
            for (size_t r = 0; r < earlier; ++r)
                m_PendingSubEmissions[r].age += g;
            for (PendingEmission& b : m_PendingEmissions)
                b.age += g;
            if (m_Emission.enabled && m_Emission.m_Type == 0 && !m_State.stopEmitting)
            {
                float r = g;
                if (d == 0.0f && delayCopy > 0.0f)
                {
                    const float take = std::min(delayCopy, r);
                    delayCopy -= take;
                    r -= take;
                }
                if (r > 0.0f)
                {
                    int64_t total = 0, spaced = 0;
                    m_Emission.ComputeEmission(m_State.emissionState, total, spaced, m_State.emitterVelocity, t0, t1, r, length);
                    if (m_DeferEmission)
                    {
                        if (total > 0)
                            m_PendingEmissions.push_back({m_State.emissionState, spaced, total, t1, r, 0.0f});
                    }
                    else
                        Emit(spaced, total, t1, r, stepOffset);
                }
            }
            m_State.accumulatedTime -= g;
        }
    }
    else
        StepParticles(0, g);
    UpdateBounds();
}

void ParticleSystem::FinishUpdate()
{
    GameObject* go = GetGameObjectPtr();
    if (ParticleSystemRenderer* r = go ? go->QueryComponent<ParticleSystemRenderer>() : nullptr)
        r->SetParticleBounds(GetParticleWorldBounds());
    m_Collision.ReleasePlanes();
    EmitPendingSubEmissions();
    // An update from one of this system's own handlers (a Simulate, say) steps the particles
    // but sends nothing: its messages would run the handler again, without end.
    if (m_InMessageHandlers)
    {
        if (m_Trigger.enabled)
            KillTriggerMarked();
        return;
    }
    // Last: script handlers may destroy this system.
    const InstanceID self = GetInstanceID();
    m_InMessageHandlers = true;
    if (m_Trigger.enabled)
    {
        SendTriggerMessageAndKill();
        if (!PPtr<ParticleSystem>::FromInstanceID(self))
            return;
    }
    if (m_Collision.enabled && m_Collision.collisionMessages && !m_CollisionEvents.empty())
    {
        SendCollisionMessages();
        if (!PPtr<ParticleSystem>::FromInstanceID(self))
            return;
    }
    m_InMessageHandlers = false;
}

void ParticleSystem::SendTriggerMessageAndKill()
{
    const InstanceID self = GetInstanceID();
    if (GameObject* go = GetGameObjectPtr())
    {
        MessageData none = MakeEmptyMessageData();
        go->SendMessageAny(kMessageOnParticleTrigger, none);
    }
    // The handler may have destroyed this system; the particles it marked die now.
    if (!PPtr<ParticleSystem>::FromInstanceID(self))
        return;
    KillTriggerMarked();
}

void ParticleSystem::KillTriggerMarked()
{
    ParticleArrays& ps = GetParticles();
    for (size_t i = 0; i < ps.Count();)
        if (ps.agePercent[i] >= 100.0f)
        {
            RequestDeath(ps, i);
            ps.KillParticle(i);
        }
        else
            ++i;
    m_Trigger.ClearLists();
    EmitPendingSubEmissions();
}

void ParticleSystem::SendCollisionMessages()
{
    // Script handlers may destroy this system or the other objects: the events are copied
    // and both ends found again by their identifiers before each send.
    const std::vector<ParticleCollisionEvent> events = m_CollisionEvents;
    const InstanceID self = GetGameObjectInstanceID();
    InstanceID last = -1;
    for (const ParticleCollisionEvent& e : events)
    {
        if (e.otherInstanceID == last)
            continue;
        Object* o = PPtrToObject(e.otherInstanceID, ClassID(Object));
        GameObject* other = dynamic_cast<GameObject*>(o);
        if (!other)
            if (Orvan::Component* c = dynamic_cast<Orvan::Component*>(o))
                other = c->GetGameObjectPtr();
        GameObject* mine = PPtr<GameObject>::FromInstanceID(self);
        if (!other || !mine)
            continue;
        last = e.otherInstanceID;
        const InstanceID otherID = other->GetInstanceID();
        MessageData toMine = MakeObjectMessageData(kMessageParameterGameObject, other);
        mine->SendMessageAny(kMessageOnParticleCollision, toMine);
        GameObject* again = PPtr<GameObject>::FromInstanceID(otherID);
        mine = PPtr<GameObject>::FromInstanceID(self);
        if (!again || !mine)
            continue;
        MessageData toOther = MakeObjectMessageData(kMessageParameterGameObject, mine);
        again->SendMessageAny(kMessageOnParticleCollision, toOther);
    }
}

bool ParticleSystem::CanFastForwardInClosedForm() const
{
    // Only gravity changes a velocity: every particle then follows p0 + v0 a + g a^2 / 2.
    const ParticleRenderModules& r = m_Shared->modules;
    return m_Emission.m_Type == 0 && !m_Velocity.enabled && !m_Force.enabled && !m_InheritVelocity.enabled && !m_ExternalForces.enabled &&
           !m_ClampVelocity.enabled && !m_Collision.enabled && !m_Trigger.enabled && !m_Sub.enabled && !r.rotation.enabled &&
           !r.rotationBySpeed.enabled;
}

void ParticleSystem::FastForward(bool fixedTimeStep, float dt)
{
    PrepareUpdate();
    m_DeferEmission = CanFastForwardInClosedForm();
    m_PendingEmissions.clear();
    Update(fixedTimeStep, dt);
    m_DeferEmission = false;
    for (const PendingEmission& b : m_PendingEmissions)
        EmitClosedForm(b);
    m_PendingEmissions.clear();
    UpdateBounds();
    FinishUpdate();
}

void ParticleSystem::EmitClosedForm(const PendingEmission& b)
{
    ParticleArrays& ps = GetParticles();
    const size_t old = ps.Count();
    const int64_t room = std::max<int64_t>(0, static_cast<int64_t>(Initial().maxNumParticles) - static_cast<int64_t>(old));
    const size_t accepted = static_cast<size_t>(std::min(b.count, room));
    if (accepted == 0)
        return;
    const size_t first = RoundUpParticles(old, 4);
    const size_t n = RoundUpParticles(first + accepted, 4);
    ps.Reserve(RoundUpParticles(n, 64));
    ps.Resize(n);
    const Matrix4x4f& m = m_Settings.moveWithTransform ? Matrix4x4f::identity : m_State.localToWorld;
    Initial().Start(m_Settings, ps, m, first, b.time);
    if (m_Shape.enabled)
        m_Shape.PlaceParticles(m_State, ps, m, first);
    const float u = b.time / m_Settings.lengthInSec;
    const Vector3f g = Initial().GetGravity(m_Settings, m_State);
    for (size_t i = first; i < n; ++i)
    {
        const float s = Initial().startSpeed.Evaluate(u, ParticleRandom01(ps.randomSeed[i], kParticleKeyStartSpeed));
        const size_t local = i - first;
        // Spaced particles were born through their step, bursts at its end; then the later steps.
        const float phi = static_cast<int64_t>(local) < b.spaced ? std::min(1.0f, std::max(0.0f, (static_cast<float>(local) + b.emission.carry) * b.emission.gap)) : 0.0f;
        const float a = b.age + phi * b.dt;
        for (int k = 0; k < 3; ++k)
        {
            const float v0 = ps.velocity[k][i] * s;
            ps.position[k][i] += v0 * a + g[k] * a * a * 0.5f;
            ps.velocity[k][i] = v0 + g[k] * a;
        }
        ps.agePercent[i] += a * 100.0f * ps.invStartLifetime[i];
    }
    ps.Resize(first + accepted);
    size_t kept = accepted;
    for (size_t i = first; i < ps.Count();)
    {
        if (ps.agePercent[i] > 100.0f)
        {
            ps.KillParticle(i);
            --kept;
        }
        else
            ++i;
    }
    const size_t gap = first - old;
    if (gap > 0 && kept > 0)
    {
        const size_t moves = std::min(gap, kept);
        for (size_t j = 0; j < moves; ++j)
            ps.MoveParticle(old + j, first + kept - 1 - j);
    }
    ps.Resize(old + kept);
}

void ParticleSystem::UpdateImmediate(bool fixedTimeStep, float dt)
{
    PrepareUpdate();
    Update(fixedTimeStep, dt);
    FinishUpdate();
}

void ParticleSystem::UpdateBounds()
{
    const ParticleArrays& ps = GetParticles();
    const size_t n = ps.Count();
    Vector3f lo(0, 0, 0), hi(0, 0, 0);
    if (n > 0)
    {
        lo = Vector3f(INFINITY, INFINITY, INFINITY);
        hi = -lo;
        for (int k = 0; k < 3; ++k)
            particle_system_detail::MinMax(ps.position[k].data(), n, lo[k], hi[k]);
        GameObject* go = GetGameObjectPtr();
        const ParticleSystemRenderer* r = go ? go->QueryComponent<ParticleSystemRenderer>() : nullptr;
        if (r && r->GetRenderSettings().renderMode == 1)
        {
            const ParticleRenderSettings& rs = r->GetRenderSettings();
            for (size_t i = 0; i < n; ++i)
            {
                const Vector3f v = ps.Velocity(i);
                const float l2 = SqrMagnitude(v);
                const float extra = l2 > 1e-5f ? ps.size[0][i] * rs.lengthScale / std::sqrt(l2) : 0.0f;
                const Vector3f tail = ps.Position(i) - v * (rs.velocityScale + extra);
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], tail[k]);
                    hi[k] = std::max(hi[k], tail[k]);
                }
            }
        }
        // The quads reach beyond the centres by their sizes.
        float s = 0.0f;
        for (int k = 0; k < (ps.has3DSize ? 3 : 1); ++k)
        {
            float unused = INFINITY;
            particle_system_detail::MinMax(ps.size[k].data(), n, unused, s);
        }
        s *= 0.71f;
        const ParticleRenderModules& m = m_Shared->modules;
        if (m.size.enabled)
            s *= std::max(m.size.curve.GetMaxValue(), 0.0f);
        if (m.sizeBySpeed.enabled)
            s *= std::max(m.sizeBySpeed.curve.GetMaxValue(), 0.0f);
        s = std::max(s, m_State.maxSetParticleSize);
        if (r)
        {
            const Vector3f& pivot = r->GetRenderSettings().pivot;
            s += std::max({std::fabs(pivot.x), std::fabs(pivot.y), std::fabs(pivot.z)}) * s;
        }
        const Vector3f margin(s, s, s);
        lo -= margin;
        hi += margin;
    }
    m_State.boundsMin = lo;
    m_State.boundsMax = hi;
}

AABB ParticleSystem::GetParticleWorldBounds() const
{
    const AABB local((m_State.boundsMin + m_State.boundsMax) * 0.5f, (m_State.boundsMax - m_State.boundsMin) * 0.5f);
    if (!m_Settings.moveWithTransform)
        return local;
    AABB world;
    TransformAABB(local, m_State.localToWorld, world);
    return world;
}

void ParticleSystem::GetParticles(ParticleRecord* records, size_t count)
{
    ParticleArrays& ps = GetParticles();
    if (!ps.hasRotationAxis)
        ps.AddRotationAxis();
    ps.SetSubEmitterCarryCount(2);
    ps.CopyToScript(records, std::min(count, ps.Count()), 0);
}

void ParticleSystem::SetParticles(const ParticleRecord* records, size_t count)
{
    ParticleArrays& ps = GetParticles();
    m_State.proceduralSuspended = true;
    for (size_t i = 0; i < count; ++i)
    {
        const float* s = records[i].startSize;
        for (int k = 0; k < 3; ++k)
            if (std::isfinite(s[k]))
                m_State.maxSetParticleSize = std::max(m_State.maxSetParticleSize, s[k]);
    }
    if (!ps.hasRotationAxis)
        ps.AddRotationAxis();
    ps.SetSubEmitterCarryCount(2);
    ps.Reserve(RoundUpParticles(count, 64));
    ps.Resize(count);
    ps.CopyFromScript(records, count, 0);
    KillDead(0);
    UpdateBounds();
    UpdateEmitterTransform();
    // Not FinishUpdate: its trigger and collision messages would reach a handler that sets
    // particles again, without end. The renderer's bounds and the death spawns are all it needs.
    GameObject* go = GetGameObjectPtr();
    if (ParticleSystemRenderer* r = go ? go->QueryComponent<ParticleSystemRenderer>() : nullptr)
        r->SetParticleBounds(GetParticleWorldBounds());
    EmitPendingSubEmissions();
}

size_t ParticleSystem::GetTriggerParticleCount(int type)
{
    if (type < 0 || type > 3)
        return 0;
    // Entries left behind by a particle that died later in the update would read
    // past the arrays: they are dropped before anything is handed out.
    std::vector<uint32_t>& list = m_Trigger.lists[type];
    const size_t count = GetParticles().Count();
    list.erase(std::remove_if(list.begin(), list.end(), [count](uint32_t i) { return i >= count; }), list.end());
    return list.size();
}

size_t ParticleSystem::GetTriggerParticles(int type, ParticleRecord* records, size_t count)
{
    const size_t n = std::min(count, GetTriggerParticleCount(type));
    if (n == 0)
        return 0;
    ParticleArrays& ps = GetParticles();
    if (!ps.hasRotationAxis)
        ps.AddRotationAxis();
    ps.SetSubEmitterCarryCount(2);
    const std::vector<uint32_t>& list = m_Trigger.lists[type];
    for (size_t i = 0; i < n; ++i)
        ps.CopyToScript(&records[i], 1, list[i]);
    return n;
}

void ParticleSystem::SetTriggerParticles(int type, const ParticleRecord* records, size_t count, size_t offset)
{
    const size_t listed = GetTriggerParticleCount(type);
    if (offset >= listed || count == 0)
        return;
    const size_t n = std::min(count, listed - offset);
    ParticleArrays& ps = GetParticles();
    m_State.proceduralSuspended = true;
    if (!ps.hasRotationAxis)
        ps.AddRotationAxis();
    ps.SetSubEmitterCarryCount(2);
    const std::vector<uint32_t>& list = m_Trigger.lists[type];
    for (size_t i = 0; i < n; ++i)
    {
        const float* size = records[i].startSize;
        for (int k = 0; k < 3; ++k)
            if (std::isfinite(size[k]))
                m_State.maxSetParticleSize = std::max(m_State.maxSetParticleSize, size[k]);
        // The particle keeps its place; one whose life is used up dies after the handler.
        const uint32_t p = list[offset + i];
        ps.CopyFromScript(&records[i], 1, p);
        // A life that reads as no number would never end: such a particle dies with the used-up ones.
        if (!std::isfinite(ps.agePercent[p]))
            ps.agePercent[p] = 100.0f;
    }
    UpdateBounds();
}

// ---------------------------------------------------------------- sub-emitters

bool ParticleSystem::InSubEmitterCycle() const
{
    // Depth first over the sub-emitters, each system once. Asked before every update: the
    // usual short chains stay in the arrays here, longer ones spill to the heap.
    constexpr size_t kInline = 32;
    const ParticleSystem* stackInline[kInline];
    const ParticleSystem* seenInline[kInline];
    std::vector<const ParticleSystem*> stackSpill, seenSpill;
    size_t stackCount = 0, seenCount = 0;
    const auto push = [](const ParticleSystem** inl, std::vector<const ParticleSystem*>& spill, size_t& count, const ParticleSystem* s) {
        if (count < kInline)
            inl[count] = s;
        else
            spill.push_back(s);
        ++count;
    };
    const auto at = [](const ParticleSystem* const* inl, const std::vector<const ParticleSystem*>& spill, size_t i) {
        return i < kInline ? inl[i] : spill[i - kInline];
    };
    push(stackInline, stackSpill, stackCount, this);
    while (stackCount > 0)
    {
        const ParticleSystem* s = at(stackInline, stackSpill, stackCount - 1);
        if (--stackCount >= kInline)
            stackSpill.pop_back();
        ParticleSystem* next[6];
        const int n = s->m_Sub.enabled ? s->m_Sub.GetAllSubEmitters(next) : 0;
        for (int i = 0; i < n; ++i)
        {
            if (next[i] == this)
                return true;
            bool seen = false;
            for (size_t k = 0; k < seenCount && !seen; ++k)
                seen = at(seenInline, seenSpill, k) == next[i];
            if (!seen)
            {
                push(seenInline, seenSpill, seenCount, next[i]);
                push(stackInline, stackSpill, stackCount, next[i]);
            }
        }
    }
    return false;
}

void ParticleSystem::BuildSubEmitterLists()
{
    m_PendingSubEmissions.clear();
    const bool cycle = m_Sub.enabled && InSubEmitterCycle();
    if (!m_Sub.enabled || cycle)
        for (std::vector<SubEmitterInfo>& list : m_SubEmitters)
            list.clear();
    if (!m_Sub.enabled)
        return;
    if (cycle)
    {
        // Spawning round a cycle would never end: the whole chain is skipped, reported once.
        if (!m_CycleReported)
        {
            const GameObject* go = GetGameObjectPtr();
            const std::string text = std::string("Particle system '") + (go ? go->GetName() : "") +
                                     "' is a sub-emitter of its own sub-emitters; its sub-emitters are skipped";
            ErrorStringObject(text.c_str(), GetInstanceID());
            m_CycleReported = true;
        }
        return;
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        ParticleSystem* systems[2];
        const int n = m_Sub.GetSubEmitters(kind, systems);
        // Filled in place: the emission's curves are copied into last frame's, not new ones.
        m_SubEmitters[kind].resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            ParticleSystem& s = *systems[i];
            s.EnsureAttributeGroups();
            SubEmitterInfo& info = m_SubEmitters[kind][static_cast<size_t>(i)];
            info.emission = s.m_Emission;
            info.startDelay = s.StartDelayOfRun();
            info.duration = s.m_Settings.looping ? 3.4028235e38f : s.m_Settings.lengthInSec;
            info.length = s.m_Settings.lengthInSec;
            info.system = s.GetInstanceID();
            s.m_State.stopEmitting = true;
            s.m_State.proceduralSuspended = true;
            s.m_State.isSubEmitter = true;
        }
    }
    if (!m_SubEmitters[kSubEmitterBirth].empty())
        GetParticles().SetSubEmitterCarryCount(static_cast<int32_t>(m_SubEmitters[kSubEmitterBirth].size()));
    m_PendingSubEmissions.reserve(kMaxPendingSubEmissions);
}

void ParticleSystem::RequestSubEmission(int kind, int index, size_t i, EmissionState& carry, float time, float dt)
{
    if (m_PendingSubEmissions.size() >= kMaxPendingSubEmissions)
        return;
    SubEmitterInfo& info = m_SubEmitters[kind][static_cast<size_t>(index)];
    const ParticleArrays& ps = GetParticles();
    PendingSubEmission r;
    r.position = ps.Position(i);
    r.velocity = ps.Velocity(i);
    if (m_Settings.moveWithTransform)
    {
        r.position = m_State.localToWorld.MultiplyPoint3(r.position);
        r.velocity = m_State.localToWorld.MultiplyVector3(r.velocity);
    }
    r.kind = kind;
    r.subEmitterIndex = index;
    r.dt = dt;
    r.time = time;
    if (kind == kSubEmitterBirth)
    {
        int64_t total = 0, rate = 0;
        info.emission.ComputeEmission(carry, total, rate, r.velocity, std::max(time - dt, 0.0f), time, dt, info.length);
        if (total <= 0)
            return;
        r.emissionState = carry;
        r.count = static_cast<int32_t>(std::min<int64_t>(total, kMaxParticlesPerSystem));
        r.rateCount = static_cast<int32_t>(std::min<int64_t>(rate, r.count));
    }
    else
    {
        // The first burst alone gives the count.
        if (info.emission.BurstCount() == 0)
            return;
        const int64_t c = info.emission.burstMinCount[0], m = info.emission.burstMaxCount[0];
        const int64_t g = info.emission.random.Next();
        const int64_t count = c < m ? c + g % (m - c) : (c > m ? c - g % (c - m) : c);
        if (count <= 0)
            return;
        r.count = static_cast<int32_t>(std::min<int64_t>(count, kMaxParticlesPerSystem));
    }
    m_PendingSubEmissions.push_back(r);
}

void ParticleSystem::RequestDeath(ParticleArrays& ps, size_t i)
{
    (void)ps;
    for (size_t k = 0; k < m_SubEmitters[kSubEmitterDeath].size(); ++k)
    {
        EmissionState none;
        RequestSubEmission(kSubEmitterDeath, static_cast<int>(k), i, none, 1e-4f, 1e-4f);
    }
}

void ParticleSystem::OnParticleCollided(ParticleArrays& ps, size_t i)
{
    (void)ps;
    for (size_t k = 0; k < m_SubEmitters[kSubEmitterCollision].size(); ++k)
    {
        EmissionState none;
        RequestSubEmission(kSubEmitterCollision, static_cast<int>(k), i, none, 1e-4f, 1e-4f);
    }
}

void ParticleSystem::EmitBirth(size_t first, float dt)
{
    ParticleArrays& ps = GetParticles();
    const std::vector<SubEmitterInfo>& list = m_SubEmitters[kSubEmitterBirth];
    for (size_t e = 0; e < list.size() && e < 2 && static_cast<int32_t>(e) < ps.subEmitterCarryCount; ++e)
        for (size_t j = first; j < ps.Count(); ++j)
        {
            const float age = ps.agePercent[j] * 0.01f / ps.invStartLifetime[j] - list[e].startDelay;
            if (!(age >= 0.0f && age < list[e].duration))
                continue;
            EmissionState carry;
            carry.carry = ps.subEmitterCarry[e][j];
            RequestSubEmission(kSubEmitterBirth, static_cast<int>(e), j, carry, age, dt);
            ps.subEmitterCarry[e][j] = carry.carry;
        }
}

void ParticleSystem::EmitPendingSubEmissions()
{
    if (m_PendingSubEmissions.empty())
        return;
    // Emitting may add systems to the active list; the requests are taken first.
    std::vector<PendingSubEmission> requests;
    requests.swap(m_PendingSubEmissions);
    for (const PendingSubEmission& r : requests)
    {
        const std::vector<SubEmitterInfo>& list = m_SubEmitters[std::clamp(r.kind, 0, 2)];
        if (r.subEmitterIndex < 0 || static_cast<size_t>(r.subEmitterIndex) >= list.size())
            continue;
        if (ParticleSystem* target = PPtr<ParticleSystem>::FromInstanceID(list[static_cast<size_t>(r.subEmitterIndex)].system))
            target->EmitSubEmission(r);
    }
    requests.clear();
    m_PendingSubEmissions.swap(requests);
}

void ParticleSystem::EmitSubEmission(const PendingSubEmission& r)
{
    if (r.count <= 0 || !IsActive())
        return;
    const float length = Magnitude(r.velocity);
    const Vector3f direction = length > 1e-5f ? r.velocity / length : Vector3f(0, 0, 0);
    const Vector3f up(0.0f, std::fabs(direction.z), 1.0f - std::fabs(direction.z));
    Quaternionf rotation(0, 0, 0, 1);
    if (!LookRotation(direction, up, rotation))
        rotation = Quaternionf(0, 0, 0, 1);
    Matrix4x4f m;
    m.SetTR(r.position, rotation);
    Vector3f velocity = r.velocity;
    if (m_Settings.moveWithTransform)
    {
        m = m_State.worldToLocal * m;
        velocity = m_State.worldToLocal.MultiplyVector3(velocity);
    }
    const float t = m_Settings.looping ? std::fmod(r.time, m_Settings.lengthInSec) : std::min(r.time, m_Settings.lengthInSec);
    EnsureAttributeGroups();
    if (m_Shape.enabled)
        m_Shape.PrepareMeshData(m_State.worldToLocal);
    const size_t first = GetParticleCount();
    EmitWith(r.rateCount, r.count, t, r.dt, 0.0f, m, velocity, r.emissionState);
    if (first == 0)
    {
        // Put into play without emitting of its own.
        if (!m_State.playing)
            m_State.playing = true;
        AddToActiveList(*this);
        m_State.stopEmitting = true;
        m_State.stopTime = ParticleGameTime();
    }
    const float h = ParticleFixedDeltaTime();
    float remaining = r.age;
    while (h > 1e-4f && h <= remaining)
    {
        StepParticles(first, h);
        remaining -= h;
    }
    UpdateBounds();
}
