/*
 * Runs the listed particle systems once per frame and answers script calls on the component.
 * UpdateAllParticleSystems syncs the previous frame's work, prepares the active systems, deals out
 * world-collision queries and then runs one job per system. SyncParticleJobs waits for those jobs
 * and finishes the systems on the calling thread, so it comes before changes to the list.
 * RetireFinishedSystems later drops systems that have stopped emitting and hold no particles. Time
 * and physics arrive through replaceable function pointers, and InstallParticlesModule makes the
 * bindings object reachable for scripts.
 */
#include "Runtime/Graphics/Particles/ParticlesModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/Particles/ParticlePropertyBinding.h"
#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticleSystemModule.h"
#include "Runtime/Graphics/Particles/ParticleSystemRenderer.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace particles_module_detail
{
// Holds raw pointers. Each listed system keeps its own slot in activeIndex, so the vector and the
// indices must change together.
ParticleSystemList s_List;
// The sources may stay null: delta time and game time then read as 0, the fixed step as 0.02, and
// the physics accessors return null.
ParticleDeltaTimeSource s_DeltaTime = nullptr;
ParticleGameTimeSource s_GameTime = nullptr;
ParticleFixedDeltaTimeSource s_FixedDeltaTime = nullptr;
ParticleRaycastSource s_Raycast = nullptr;
ParticlePhysics2DSource s_Physics2D = nullptr;

// Job entry point. The time step travels in the system's jobDeltaTime, which
// UpdateAllParticleSystems writes before any job is started, because a job receives a single
// pointer.
void ParticleSystemJob(void* data)
{
    ParticleSystem& s = *static_cast<ParticleSystem*>(data);
    s.Update(false, s.jobDeltaTime);
}

// Gives null when the object is of another class. The bindings below rely on that: setters then do
// nothing and getters return a neutral value.
ParticleSystem* AsSystem(Object& o) { return dynamic_cast<ParticleSystem*>(&o); }

// What the script bindings ask, on the component.
class BindingsModule final : public IParticleSystemModule
{
public:
    void SyncJobs() override { SyncParticleJobs(); }
    void SetStartDelay(Object& o, float v) override
    {
        if (ParticleSystem* s = AsSystem(o))
        {
            // A negative, infinite or NaN delay becomes 0 instead of being refused, so -2 stores 0
            // and replaces the old delay. The size and rotation setters keep the old value on bad
            // input.
            s->GetSettings().startDelay.scalar = std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
            // The curve also has a fast form built from the scalar; without the rebuild,
            // evaluation could go on using the old value.
            s->GetSettings().startDelay.RebuildCubic();
        }
    }
    bool IsPlaying(Object& o) override { return AsSystem(o) && AsSystem(o)->IsPlaying(); }
    bool GetLoop(Object& o) override { return AsSystem(o) && AsSystem(o)->GetSettings().looping; }
    void SetLoop(Object& o, bool v) override
    {
        if (ParticleSystem* s = AsSystem(o))
            s->GetSettings().looping = v;
    }
    void SetPlayOnAwake(Object& o, bool v) override
    {
        if (ParticleSystem* s = AsSystem(o))
            s->SetPlayOnAwake(v);
    }
    float GetTime(Object& o) override { return AsSystem(o) ? AsSystem(o)->GetState().time : 0.0f; }
    float GetDuration(Object& o) override { return AsSystem(o) ? AsSystem(o)->GetSettings().lengthInSec : 0.0f; }
    float GetStartSize(Object& o) override { return AsSystem(o) ? AsSystem(o)->Initial().startSize.scalar : 0.0f; }
    // Values that are not finite numbers are refused: they would reach every particle.
    void SetStartSize(Object& o, float v) override
    {
        if (ParticleSystem* s = AsSystem(o); s && std::isfinite(v))
        {
            s->Initial().startSize.scalar = v;
            s->Initial().startSize.RebuildCubic();
        }
    }
    // Reads maxColor alone, the same end of the colour range that SetStartColor writes.
    ColorRGBA32 GetStartColor(Object& o) override { return AsSystem(o) ? AsSystem(o)->Initial().startColor.maxColor : ColorRGBA32(0, 0, 0, 0); }
    void SetStartColor(Object& o, ColorRGBA32 v) override
    {
        if (ParticleSystem* s = AsSystem(o))
            s->Initial().startColor.maxColor = v;
    }
    float GetStartRotation(Object& o) override { return AsSystem(o) ? AsSystem(o)->Initial().startRotation.scalar : 0.0f; }
    void SetStartRotation(Object& o, float v) override
    {
        if (ParticleSystem* s = AsSystem(o); s && std::isfinite(v))
        {
            s->Initial().startRotation.scalar = v;
            s->Initial().startRotation.RebuildCubic();
        }
    }
    void SetGravityModifier(Object& o, float v) override
    {
        if (ParticleSystem* s = AsSystem(o); s && std::isfinite(v))
        {
            // Raised together with the new gravity value, as in the two emission setters. A
            // refused value leaves both the flag and the modifier as they were.
            s->GetState().proceduralSuspended = true;
            s->Initial().gravityModifier = v;
        }
    }
    int32_t GetMaxParticles(Object& o) override { return AsSystem(o) ? AsSystem(o)->Initial().maxNumParticles : 0; }
    // The fallback is 1, normal speed, where the other numeric getters fall back to 0.
    float GetPlaybackSpeed(Object& o) override { return AsSystem(o) ? AsSystem(o)->GetSettings().speed : 1.0f; }
    // A speed below 0 or that is no finite number is refused: the system's time would run back or stop for good.
    void SetPlaybackSpeed(Object& o, float v) override
    {
        if (ParticleSystem* s = AsSystem(o); s && std::isfinite(v) && v >= 0.0f)
            s->GetSettings().speed = v;
    }
    int32_t GetParticleCount(Object& o) override { return AsSystem(o) ? static_cast<int32_t>(AsSystem(o)->GetParticleCount()) : 0; }
    void SetParticles(Object& o, const ParticleRecord* records, int32_t count) override
    {
        // The count is clamped before the cast: -1 turned straight into size_t would be a huge
        // number of records.
        if (ParticleSystem* s = AsSystem(o))
            s->SetParticles(records, static_cast<size_t>(std::max(count, 0)));
    }
    void GetParticles(Object& o, ParticleRecord* records, int32_t count) override
    {
        if (ParticleSystem* s = AsSystem(o))
            s->GetParticles(records, static_cast<size_t>(std::max(count, 0)));
    }
    int32_t GetTriggerParticles(Object& o, int32_t type, ParticleRecord* records, int32_t count) override
    {
        ParticleSystem* s = AsSystem(o);
        return s ? static_cast<int32_t>(s->GetTriggerParticles(type, records, static_cast<size_t>(std::max(count, 0)))) : 0;
    }
    void SetTriggerParticles(Object& o, int32_t type, const ParticleRecord* records, int32_t count, int32_t offset) override
    {
        // Count and offset are clamped separately, so a negative offset starts at 0 and a negative
        // count passes no records.
        if (ParticleSystem* s = AsSystem(o))
            s->SetTriggerParticles(type, records, static_cast<size_t>(std::max(count, 0)), static_cast<size_t>(std::max(offset, 0)));
    }
    void Simulate(Object& o, float t, bool restart, bool fixedTimeStep) override
    {
        if (ParticleSystem* s = AsSystem(o))
            s->Simulate(t, restart, fixedTimeStep);
    }
    void Play(Object& o) override
    {
        if (ParticleSystem* s = AsSystem(o))
            s->Play(true);
    }
    void Stop(Object& o) override
    {
        if (ParticleSystem* s = AsSystem(o))
            s->Stop();
    }
    void Clear(Object& o) override
    {
        if (ParticleSystem* s = AsSystem(o))
            s->Clear(3);
    }
    bool IsAlive(Object& o) override { return AsSystem(o) && AsSystem(o)->IsAlive(); }
    bool GetEmissionEnabled(Object& o) override { return AsSystem(o) && AsSystem(o)->Emission().enabled; }
    void SetEmissionEnabled(Object& o, bool v) override
    {
        if (ParticleSystem* s = AsSystem(o))
        {
            s->Emission().enabled = v;
            s->GetState().proceduralSuspended = true;
        }
    }
    // Replaces the whole rate curve. The input is const, so the cleaning below works on the
    // module's own curves and not on the caller's.
    void SetEmissionRate(Object& o, const ParticleRateCurve& rate) override
    {
        ParticleSystem* s = AsSystem(o);
        if (!s)
            return;
        MinMaxCurve& c = s->Emission().rate;
        c.minMaxState = static_cast<int16_t>(rate.state);
        c.scalar = std::isfinite(rate.scalar) ? rate.scalar : 0.0f;
        c.maxCurve = rate.maxCurve;
        c.minCurve = rate.minCurve;
        // Invalid keys go first and the cache is dropped after, so nothing cached from the earlier
        // keys survives.
        for (AnimationCurve* curve : {&c.maxCurve, &c.minCurve})
        {
            curve->RemoveInvalidKeys();
            curve->InvalidateCache();
        }
        // Comes after the state, scalar and both cleaned curves are in place, since the fast form
        // has to match all of them.
        c.RebuildCubic();
        s->GetState().proceduralSuspended = true;
    }
};

class Module final : public IParticleSystem
{
public:
    // The leading :: selects the free function. Without it the name would find this member and
    // call itself without end.
    void SyncParticleJobs() override { ::SyncParticleJobs(); }
};

BindingsModule s_Bindings;
Module s_Module;
bool s_Installed = false;

// One row per class: its ID, the function that registers its descriptor, and a pair of lambdas
// that set up and tear down its class-wide state. The particle system's pair registers and removes
// the animation binding.
const ClassImplementation kParticleImplementations[] = {
    {ClassID(ParticleSystem), &RegisterClassDescriptor<ParticleSystem>, [] { InitializeParticleAnimationBinding(); }, nullptr,
     [] { CleanupParticleAnimationBinding(); }},
    {ClassID(ParticleSystemRenderer), &RegisterClassDescriptor<ParticleSystemRenderer>, [] { ParticleSystemRenderer::InitializeClass(); }, nullptr,
     [] { ParticleSystemRenderer::CleanupClass(); }},
};

// Fits AddParticleModuleClasses to the void* callback signature. Its own flag turns a second call
// into a no-op.
void AddParticleClassesAtStart(void*) { AddParticleModuleClasses(); }
StaticInitCleanupEntry s_ParticleClasses(&AddParticleClassesAtStart, nullptr, 0);
} // namespace particles_module_detail

ParticleSystemList& GetParticleSystemList() { return particles_module_detail::s_List; }

void SetParticleDeltaTimeSource(ParticleDeltaTimeSource source) { particles_module_detail::s_DeltaTime = source; }
void SetParticleGameTimeSource(ParticleGameTimeSource source) { particles_module_detail::s_GameTime = source; }
void SetParticleFixedDeltaTimeSource(ParticleFixedDeltaTimeSource source) { particles_module_detail::s_FixedDeltaTime = source; }
void SetParticleRaycastSource(ParticleRaycastSource source) { particles_module_detail::s_Raycast = source; }
IRaycast* ParticleRaycast() { return particles_module_detail::s_Raycast ? particles_module_detail::s_Raycast() : nullptr; }

void SetParticlePhysics2DSource(ParticlePhysics2DSource source) { particles_module_detail::s_Physics2D = source; }

IPhysics2D* ParticlePhysics2D() { return particles_module_detail::s_Physics2D ? particles_module_detail::s_Physics2D() : nullptr; }
double ParticleGameTime() { return particles_module_detail::s_GameTime ? particles_module_detail::s_GameTime() : 0.0; }
float ParticleFixedDeltaTime()
{
    const float h = particles_module_detail::s_FixedDeltaTime ? particles_module_detail::s_FixedDeltaTime() : 0.02f;
    // Steps that are not finite or not above 1e-4 are replaced, so callers get a positive step:
    // 0.01 passes through, while 0 or 0.00005 gives 0.02.
    return std::isfinite(h) && h > 1e-4f ? h : 0.02f;
}

// Does nothing for a system already listed, which a non-negative activeIndex marks.
void AddToActiveList(ParticleSystem& system)
{
    if (system.activeIndex >= 0)
        return;
    ParticleSystemList& list = GetParticleSystemList();
    // Runs before the size is read, since finishing the jobs may itself change the list and with
    // it the next free slot.
    SyncParticleJobs();
    system.activeIndex = static_cast<int32_t>(list.systems.size());
    list.systems.push_back(&system);
    system.GetParticles().Reserve(system.ActivationCapacity());
}

// Removes in constant time by moving the last system into the freed slot, so list order is not
// kept. With [A, B, C], removing A leaves [C, B] and C's activeIndex becomes 0. Loops that remove
// must therefore look at the same index again.
void RemoveFromActiveList(ParticleSystem& system)
{
    if (system.activeIndex < 0)
        return;
    ParticleSystemList& list = GetParticleSystemList();
    // A running job may still write this system.
    SyncParticleJobs();
    const size_t slot = static_cast<size_t>(system.activeIndex);
    ParticleSystem* last = list.systems.back();
    list.systems[slot] = last;
    last->activeIndex = static_cast<int32_t>(slot);
    list.systems.pop_back();
    // Must come after the write to last->activeIndex: when the system is itself the last one, both
    // lines write the same field and -1 has to win.
    system.activeIndex = -1;
}

void SyncParticleJobs()
{
    ParticleSystemList& list = GetParticleSystemList();
    if (!list.jobsInFlight)
        return;
    SyncFence(list.otherJobsFence);
    SyncFence(list.collisionJobsFence);
    // Cleared before finishing, so a nested call from FinishUpdate, for instance through
    // RemoveFromActiveList, returns at once instead of finishing the systems again.
    list.jobsInFlight = false;
    if (list.frameDeltaTime == 0.0f)
        return;
    // Finishing may change the list (renderers, scripts): indices, not iterators.
    for (size_t i = 0; i < list.systems.size(); ++i)
        list.systems[i]->FinishUpdate();
}

// Sets each system's collisionBudget for this frame in two passes: an equal share first, then the
// leftovers in list order. With a budget of 100 and medium systems of 10, 50 and 80 particles, the
// share is 33 and the first grants are 10, 33 and 33. The remaining 24 then raise the second to 50
// and the third to 40.
void DistributeParticleCollisionBudget(ParticleSystem* const* systems, size_t count, int32_t budget)
{
    // Kept from frame to frame: steady frames take nothing from the heap.
    static std::vector<ParticleSystem*> shared;
    shared.clear();
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystem& s = *systems[i];
        ParticleSystemRunState& st = s.GetState();
        const CollisionModule& c = s.Collision();
        if (c.quality != st.collisionQuality)
        {
            // A change of quality restarts the wait. A low system goes through countdowns 4, 3, 2
            // and 1 without queries and asks on the fifth frame, at 0. Other qualities keep a
            // countdown of 0 and may ask every frame.
            st.collisionInterval = c.quality == kCollisionQualityLow ? 4 : 0;
            st.collisionCountdown = st.collisionInterval;
            st.collisionQuality = c.quality;
        }
        // Reset first, so a system that is disabled, not in world mode or still waiting does not
        // reuse last frame's grant.
        st.collisionBudget = 0;
        if (c.enabled && c.type == kCollisionWorld && st.collisionCountdown == 0)
        {
            // High quality is granted in full and takes nothing from the shared budget.
            if (c.quality == kCollisionQualityHigh)
                st.collisionBudget = static_cast<int64_t>(s.GetParticleCount());
            else
                shared.push_back(&s);
        }
        // Counts down even while collision is disabled, so a low system keeps its rhythm when it
        // is switched on again.
        st.collisionCountdown = st.collisionCountdown > 0 ? st.collisionCountdown - 1 : st.collisionInterval;
    }
    if (shared.empty())
        return;
    // A negative budget counts as 0. Division by zero cannot happen, because an empty shared list
    // has already returned.
    int64_t left = std::max(0, budget);
    const int64_t share = left / static_cast<int64_t>(shared.size());
    for (ParticleSystem* s : shared)
    {
        const int64_t grant = std::min(share, static_cast<int64_t>(s->GetParticleCount()));
        s->GetState().collisionBudget = grant;
        left = std::max<int64_t>(0, left - grant);
    }
    for (ParticleSystem* s : shared)
    {
        int64_t& grant = s->GetState().collisionBudget;
        // A grant never exceeds the particle count. When the budget is smaller than the number of
        // systems the share is 0, and this pass serves the earliest in the list first.
        const int64_t more = std::min(static_cast<int64_t>(s->GetParticleCount()) - grant, left);
        grant += more;
        left -= more;
    }
}

void UpdateAllParticleSystems()
{
    ParticleSystemList& list = GetParticleSystemList();
    // Has to precede the write to frameDeltaTime, which SyncParticleJobs tests for the frame being
    // finished.
    SyncParticleJobs();
    const float dt = particles_module_detail::s_DeltaTime ? particles_module_detail::s_DeltaTime() : 0.0f;
    list.frameDeltaTime = dt;
    // The negated test also catches NaN. On such a frame no system is prepared and no job starts,
    // so jobsInFlight stays false.
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    for (size_t i = 0; i < list.systems.size();)
    {
        ParticleSystem* s = list.systems[i];
        if (s->IsActive())
        {
            s->PrepareUpdate();
            s->jobDeltaTime = dt;
            ++i;
        }
        else
            RemoveFromActiveList(*s);   // the slot now holds the former last system
    }
    if (list.systems.empty())
        return;
    // Without quality settings, the default of a fresh QualitySetting supplies the budget.
    const QualitySettings* quality = GetQualitySettingsIfExists();
    DistributeParticleCollisionBudget(list.systems.data(), list.systems.size(),
                                      quality ? quality->GetCurrent().particleRaycastBudget : QualitySetting().particleRaycastBudget);
    // Largest first, so the longest jobs start first; every system is its own job.
    // Kept from frame to frame: steady frames take nothing from the heap.
    static std::vector<ParticleSystem*> order;
    static std::vector<JobInfo> jobs;
    static std::vector<JobInfo> collisionJobs;
    order.assign(list.systems.begin(), list.systems.end());
    // Beyond 64 systems the list order is used as it is. Equal counts are ordered by activeIndex,
    // because std::sort does not keep the order of equal elements.
    if (order.size() <= 64)
        std::sort(order.begin(), order.end(), [](const ParticleSystem* a, const ParticleSystem* b) {
            const size_t ca = a->GetParticleCount(), cb = b->GetParticleCount();
            return ca != cb ? ca > cb : a->activeIndex < b->activeIndex;
        });
    jobs.clear();
    collisionJobs.clear();
    // Systems that collide finish inside the hook, one after another on this thread while the
    // others run as jobs: the physics kit's queries share its collision dispatcher, so two at
    // once would corrupt it.
    for (ParticleSystem* s : order)
        (s->Collision().enabled || s->Trigger().enabled ? collisionJobs : jobs).push_back({&particles_module_detail::ParticleSystemJob, s});
    // Needed even if every job runs inline below: without it SyncParticleJobs returns early and
    // FinishUpdate is never called for this frame.
    list.jobsInFlight = true;
    // Without a job system the same functions run here, one after another.
    if (JobSystemExists() && !jobs.empty())
        ScheduleMultipleJobs(list.otherJobsFence, jobs.data(), static_cast<uint32_t>(jobs.size()));
    else
        for (const JobInfo& j : jobs)
            j.function(j.userData);
    for (const JobInfo& j : collisionJobs)
        j.function(j.userData);
}

void RetireFinishedSystems()
{
    // The counts tested below are final only once the jobs are finished.
    SyncParticleJobs();
    ParticleSystemList& list = GetParticleSystemList();
    for (size_t i = 0; i < list.systems.size();)
    {
        ParticleSystem* s = list.systems[i];
        // Both conditions matter: an empty system that still emits may get new particles, and a
        // stopped one may still have live ones.
        if (s->GetParticleCount() == 0 && s->GetState().stopEmitting)
        {
            s->GetState().playing = false;
            RemoveFromActiveList(*s);
        }
        else
            ++i;
    }
}

void AddParticleModuleClasses()
{
    static bool added = false;
    if (added)
        return;
    // Set before the call, so the table is handed over once however often this function is
    // reached.
    added = true;
    AddClassImplementations(particles_module_detail::kParticleImplementations,
                            sizeof(particles_module_detail::kParticleImplementations) / sizeof(particles_module_detail::kParticleImplementations[0]));
}

void InstallParticlesModule()
{
    if (particles_module_detail::s_Installed)
        return;
    particles_module_detail::s_Installed = true;
    SetParticleSystemModule(&particles_module_detail::s_Bindings);
}

void UninstallParticlesModule()
{
    if (!particles_module_detail::s_Installed)
        return;
    // Finishes outstanding work while the module still counts as installed.
    SyncParticleJobs();
    particles_module_detail::s_Installed = false;
    // Clears the engine's pointer only if it still refers to this object, so a module set by
    // someone else stays in place.
    if (GetParticleSystemModule() == &particles_module_detail::s_Bindings)
        SetParticleSystemModule(nullptr);
}

// The object is static, so the pointer is the same before, during and after installation.
IParticleSystem* GetParticlesModule() { return &particles_module_detail::s_Module; }
