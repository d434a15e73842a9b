// The trigger module against colliders answered by a scripted raycast (a particle is inside
// where its segment ends at x > 0): the four actions and states as a table, the enter and exit
// lists across steps, the forgetting when every shape is gone, the repairs of loaded values, 2D
// colliders, and the lists a trigger handler reads and writes.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/IPhysics2D.h"

namespace
{
class HalfSpaceRaycast final : public IRaycast
{
public:
    int32_t CollideSegments(const std::vector<CollisionSegment>&, std::vector<SegmentCollision>&, uint32_t, bool, int32_t, int32_t, bool) override
    {
        return 0;
    }
    void TestSegmentsAgainstColliders(std::vector<TriggerSegment>& segments, Collider* const*, int32_t count) override
    {
        asked = count;
        for (TriggerSegment& s : segments)
            s.result = s.end.x > 0.0f ? 1 : 0;
    }
    bool Raycast(const Vector3f&, const Vector3f&, uint32_t, int32_t, RaycastHit&, float) override { return false; }
    void RaycastAll(const Vector3f&, const Vector3f&, uint32_t, int32_t, std::vector<RaycastHit>&, float) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
    int32_t asked = 0;
};

// Two particles: 0 at x = -1 (outside), 1 at x = 1 (inside).
ParticleArrays TwoParticles()
{
    ParticleArrays ps;
    ps.Reserve(64);
    ps.Resize(2);
    for (size_t i = 0; i < 2; ++i)
    {
        for (int k = 0; k < 3; ++k)
            ps.position[k][i] = ps.velocity[k][i] = ps.animatedVelocity[k][i] = 0.0f;
        ps.position[0][i] = i == 0 ? -1.0f : 1.0f;
        ps.size[0][i] = 0.2f;
        ps.agePercent[i] = 10.0f;
        ps.invStartLifetime[i] = 1.0f;
        ps.randomSeed[i] = 1;
    }
    return ps;
}

Collider* const kAnyCollider = reinterpret_cast<Collider*>(static_cast<uintptr_t>(16));
} // namespace

TEST(ParticleTrigger, EachActionKillsOrListsTheParticlesInsideOrOutside)
{
    struct Case
    {
        const char* what;
        int32_t inside, outside, enter, exit;
        bool killed[2];
        size_t listed[4];
    };
    const Case cases[] = {
        {"inside kills (the default)", kTriggerKill, kTriggerIgnore, kTriggerIgnore, kTriggerIgnore, {false, true}, {0, 0, 0, 0}},
        {"outside kills", kTriggerIgnore, kTriggerKill, kTriggerIgnore, kTriggerIgnore, {true, false}, {0, 0, 0, 0}},
        {"inside and outside listed", kTriggerCallback, kTriggerCallback, kTriggerIgnore, kTriggerIgnore, {false, false}, {1, 1, 0, 0}},
        {"entering listed", kTriggerIgnore, kTriggerIgnore, kTriggerCallback, kTriggerIgnore, {false, false}, {0, 0, 1, 0}},
        {"enter set to kill kills any inside", kTriggerIgnore, kTriggerIgnore, kTriggerKill, kTriggerIgnore, {false, true}, {0, 0, 0, 0}},
        {"all ignored: nothing tested", kTriggerIgnore, kTriggerIgnore, kTriggerIgnore, kTriggerIgnore, {false, false}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        TriggerModule m;
        m.enabled = true;
        m.inside = c.inside, m.outside = c.outside, m.enter = c.enter, m.exit = c.exit;
        m.Colliders() = {kAnyCollider};
        HalfSpaceRaycast raycast;
        ParticleArrays ps = TwoParticles();
        m.Process(ParticleSystemSettings(), ParticleSystemRunState(), ps, 0, 0.1f, &raycast);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(ps.agePercent[i] >= 100.0f, c.killed[i]) << c.what << ", particle " << i;
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(m.lists[l].size(), c.listed[l]) << c.what << ", list " << l;
        if (c.listed[0])
        {
            EXPECT_EQ(m.lists[0][0], 1u) << "the inside particle's index";
        }
    }
}

TEST(ParticleTrigger, EnterAndExitFollowEachParticleAcrossSteps)
{
    TriggerModule m;
    m.enabled = true;
    m.inside = kTriggerIgnore;
    m.enter = kTriggerCallback;
    m.exit = kTriggerCallback;
    m.Colliders() = {kAnyCollider};
    HalfSpaceRaycast raycast;
    ParticleArrays ps = TwoParticles();
    m.Process(ParticleSystemSettings(), ParticleSystemRunState(), ps, 0, 0.1f, &raycast);
    ASSERT_EQ(m.lists[2].size(), 1u);
    EXPECT_EQ(m.lists[2][0], 1u);
    m.ClearLists();
    // Particle 1 stays inside: no second enter. Particle 0 comes in.
    ps.position[0][0] = 2.0f;
    m.Process(ParticleSystemSettings(), ParticleSystemRunState(), ps, 0, 0.1f, &raycast);
    ASSERT_EQ(m.lists[2].size(), 1u);
    EXPECT_EQ(m.lists[2][0], 0u);
    EXPECT_TRUE(m.lists[3].empty());
    m.ClearLists();
    // Particle 1 leaves; the state follows it when particle 0 dies and 1 moves into its slot.
    ps.position[0][1] = -2.0f;
    ps.KillParticle(0);
    ASSERT_EQ(ps.Count(), 1u);
    m.Process(ParticleSystemSettings(), ParticleSystemRunState(), ps, 0, 0.1f, &raycast);
    ASSERT_EQ(m.lists[3].size(), 1u);
    EXPECT_EQ(m.lists[3][0], 0u);
    m.ClearLists();
    // Back inside, then every shape gone: it is listed as leaving once, then forgotten.
    ps.position[0][0] = 1.0f;
    m.Process(ParticleSystemSettings(), ParticleSystemRunState(), ps, 0, 0.1f, &raycast);
    m.ClearLists();
    m.Colliders().clear();
    m.Process(ParticleSystemSettings(), ParticleSystemRunState(), ps, 0, 0.1f, &raycast);
    EXPECT_EQ(m.lists[3].size(), 1u);
    m.ClearLists();
    m.Process(ParticleSystemSettings(), ParticleSystemRunState(), ps, 0, 0.1f, &raycast);
    EXPECT_TRUE(m.lists[3].empty());
    // Exit set to kill: a tracked particle that leaves dies.
    m.exit = kTriggerKill;
    m.Colliders() = {kAnyCollider};
    m.Process(ParticleSystemSettings(), ParticleSystemRunState(), ps, 0, 0.1f, &raycast);
    ps.position[0][0] = -1.0f;
    m.Process(ParticleSystemSettings(), ParticleSystemRunState(), ps, 0, 0.1f, &raycast);
    EXPECT_GE(ps.agePercent[0], 100.0f);
}

TEST(ParticleTrigger, LoadedValuesAreRepaired)
{
    TriggerModule fresh;
    EXPECT_EQ(fresh.inside, kTriggerKill);
    EXPECT_EQ(fresh.outside, kTriggerIgnore);
    EXPECT_EQ(fresh.radiusScale, 1.0f);
    TriggerModule m;
    m.radiusScale = 0.0f;
    m.inside = 7;
    m.exit = -3;
    m.Validate();
    EXPECT_EQ(m.radiusScale, 0.01f);
    EXPECT_EQ(m.inside, kTriggerCallback);
    EXPECT_EQ(m.exit, kTriggerIgnore);
}

namespace
{
// A 2D world whose one shape is the half plane y > 0: a particle is inside when its previous
// place lies there or its step crosses into it; the colliders come back for the ids asked.
class HalfPlaneWorld2D final : public IPhysics2D
{
public:
    void Simulate() override {}
    void Interpolate() override {}
    OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateCollisionScriptObject(const ContactRecord2D&) override { return {}; }
    bool GetRayIntersection(const Vector3f&, const Vector3f&, int32_t, RaycastHit2DNative&, float) override { return false; }
    GameObject* GetHitGameObject(const RaycastHit2DNative&) override { return nullptr; }
    int CastParticles(const ParticleSegment2D*, int, ParticleHit2D*, int32_t, int) override { return 0; }
    int GetCollidersByInstanceID(const int32_t*, Collider2D** out, int count) override
    {
        idsAsked = count;
        out[0] = reinterpret_cast<Collider2D*>(static_cast<uintptr_t>(32));
        return 1;
    }
    void OverlapParticles(ParticleOverlap2D* particles, int particleCount, Collider2D* const*, int colliderCount) override
    {
        shapes = colliderCount;
        for (int i = 0; i < particleCount; ++i)
            particles[i].inside = particles[i].point.y > 0.0f || particles[i].secondPoint.y > 0.0f;
    }
    int idsAsked = 0;
    int shapes = 0;
};
} // namespace

TEST(ParticleTrigger, TwoDimensionalCollidersTestThePreviousPlaceAndTheStepsSegment)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject* holder = CreateGameObjectWithComponents("trigger shape", components);
    ASSERT_NE(holder, nullptr);
    TriggerModule m;
    m.enabled = true;
    m.inside = kTriggerKill;
    m.collisionShapes[0] = holder->GetTransform();
    HalfPlaneWorld2D world2D;
    m.GatherColliders(&world2D);
    EXPECT_EQ(world2D.idsAsked, 1);
    ASSERT_EQ(m.Colliders2D().size(), 1u);
    EXPECT_TRUE(m.Colliders().empty()) << "no 3D collider on the holder";
    // Particle 0 stays below; particle 1 ends below but started above (it crossed the shape).
    ParticleArrays ps = TwoParticles();
    ps.position[1][0] = -1.0f;
    ps.position[1][1] = -0.5f;
    ps.velocity[1][1] = -10.0f;
    m.Process(ParticleSystemSettings(), ParticleSystemRunState(), ps, 0, 0.1f, nullptr, &world2D);
    EXPECT_EQ(world2D.shapes, 1);
    EXPECT_LT(ps.agePercent[0], 100.0f);
    EXPECT_GE(ps.agePercent[1], 100.0f) << "its previous place, y = 0.5, lies in the shape";
    // Without the 2D world the shapes are not there: nothing is inside.
    ParticleArrays again = TwoParticles();
    again.position[1][1] = 1.0f;
    m.Process(ParticleSystemSettings(), ParticleSystemRunState(), again, 0, 0.1f, nullptr, nullptr);
    EXPECT_LT(again.agePercent[1], 100.0f);
    DestroyGameObjectHierarchy(*holder);
}

namespace
{
HalfPlaneWorld2D* s_TriggerListWorld = nullptr;
IPhysics2D* TriggerListWorld() { return s_TriggerListWorld; }

// What the "OnParticleTrigger" handler saw of the system's lists, and what it changed.
struct TriggerListHandler
{
    ParticleSystem* system = nullptr;
    int calls = 0;
    size_t inside = 0, outside = 0, badType = 0;
    std::vector<ParticleRecord> records;
};
TriggerListHandler s_TriggerListHandler;

void TriggerListMessage(Object*, int, MessageData&)
{
    TriggerListHandler& h = s_TriggerListHandler;
    ++h.calls;
    h.records.assign(8, ParticleRecord{});
    h.inside = h.system->GetTriggerParticles(0, h.records.data(), h.records.size());
    h.outside = h.system->GetTriggerParticleCount(1);
    h.badType = h.system->GetTriggerParticleCount(7) + h.system->GetTriggerParticles(-1, h.records.data(), h.records.size());
    if (h.inside < 2)
        return;
    // The first inside is recoloured, the second has its life used up; the rest are left.
    h.records[0].startColor = ColorRGBA32(255, 0, 255, 255);
    h.records[1].lifetime = 0.0f;
    h.system->SetTriggerParticles(0, h.records.data(), 2, 0);
    // Writing past the list changes nothing.
    h.system->SetTriggerParticles(0, h.records.data(), 2, h.inside);
}
} // namespace

// The script's trigger lists: inside the handler the inside particles are handed out in
// list order and written back onto the same particles (one killed by its used-up life);
// entries left by a particle that died earlier are dropped; after the handler the lists are empty;
// setting particles sends no trigger message of its own.
TEST(ParticleTrigger, TheHandlerReadsAndWritesTheListedParticles)
{
    const char* const holderComponents[] = {"Transform", nullptr};
    GameObject* holder = CreateGameObjectWithComponents("trigger shape", holderComponents);
    const char* const components[] = {"Transform", "ParticleSystem", nullptr};
    GameObject* go = CreateGameObjectWithComponents("system", components);
    ASSERT_TRUE(holder && go);
    HalfPlaneWorld2D world2D;
    s_TriggerListWorld = &world2D;
    SetParticlePhysics2DSource(&TriggerListWorld);
    RegisterMessageCallback(ClassID(Transform), kMessageOnParticleTrigger, &TriggerListMessage, kMessageOnParticleTrigger.parameterClassId);
    BuildMessageTables();
    ParticleSystem& s = *go->QueryComponent<ParticleSystem>();
    s_TriggerListHandler = TriggerListHandler();
    s_TriggerListHandler.system = &s;
    s.Stop();
    s.Clear();
    s.GetSettings().moveWithTransform = false;
    s.Emission().enabled = false;
    s.Initial().gravityModifier = 0.0f;
    s.Trigger().enabled = true;
    s.Trigger().inside = kTriggerCallback;
    s.Trigger().outside = kTriggerIgnore;
    s.Trigger().collisionShapes[0] = holder->GetTransform();
    // Particles 1, 2 and 4 lie in the half plane y > 0; 0 and 3 below it.
    const float heights[5] = {-1, 1, 2, -2, 3};
    std::vector<ParticleRecord> records(5);
    for (size_t i = 0; i < records.size(); ++i)
    {
        ParticleRecord& r = records[i];
        std::memset(&r, 0, sizeof(r));
        r.position[0] = static_cast<float>(i);
        r.position[1] = heights[i];
        r.startSize[0] = 0.1f;
        r.startColor = ColorRGBA32(255, 255, 255, 255);
        r.startLifetime = r.lifetime = 10.0f;
    }
    s.SetParticles(records.data(), records.size());
    s.UpdateImmediate(false, 0.01f);
    const TriggerListHandler& h = s_TriggerListHandler;
    EXPECT_EQ(h.calls, 1) << "setting particles sends no trigger message (a handler that sets them would never end)";
    ASSERT_EQ(h.inside, 3u);
    EXPECT_FLOAT_EQ(h.records[0].position[0], 1.0f);
    EXPECT_FLOAT_EQ(h.records[1].position[0], 2.0f);
    EXPECT_FLOAT_EQ(h.records[2].position[0], 4.0f);
    EXPECT_EQ(h.outside, 0u) << "outside particles are listed only for a callback";
    EXPECT_EQ(h.badType, 0u);
    // The particle at x = 2 died after the handler; the one at x = 1 keeps its new colour.
    ParticleArrays& ps = s.GetParticles();
    ASSERT_EQ(ps.Count(), 4u);
    int magenta = 0;
    for (size_t i = 0; i < ps.Count(); ++i)
    {
        EXPECT_NE(ps.position[0][i], 2.0f);
        const bool recoloured = ps.color[i].r == 255 && ps.color[i].g == 0 && ps.color[i].b == 255;
        magenta += recoloured;
        EXPECT_EQ(recoloured, ps.position[0][i] == 1.0f) << "particle at x = " << ps.position[0][i];
    }
    EXPECT_EQ(magenta, 1);
    EXPECT_EQ(s.GetTriggerParticleCount(0), 0u) << "the lists are emptied after the handler";
    // A list entry past the live particles (one that died later in the update) is never handed out.
    s.Trigger().lists[0] = {0, 9, 2};
    std::vector<ParticleRecord> out(4);
    EXPECT_EQ(s.GetTriggerParticles(0, out.data(), out.size()), 2u);
    EXPECT_FLOAT_EQ(out[1].position[0], ps.position[0][2]);
    // A life that reads as no number ends with the handler.
    out[0].lifetime = std::numeric_limits<float>::quiet_NaN();
    s.SetTriggerParticles(0, out.data(), 1, 0);
    EXPECT_EQ(ps.agePercent[0], 100.0f);
    RegisterMessageCallback(ClassID(Transform), kMessageOnParticleTrigger, nullptr, 0);
    BuildMessageTables();
    SetParticlePhysics2DSource(nullptr);
    s_TriggerListWorld = nullptr;
    DestroyGameObjectHierarchy(*go);
    DestroyGameObjectHierarchy(*holder);
}

namespace
{
int s_ResimulatingCalls = 0;
ParticleSystem* s_ResimulatingSystem = nullptr;
void ResimulatingTriggerMessage(Object*, int, MessageData&)
{
    ++s_ResimulatingCalls;
    // A handler that steps its own system on: that update must not call it again (without
    // the guard this would recurse; the cap keeps a failing run finite).
    if (s_ResimulatingCalls < 50)
        s_ResimulatingSystem->Simulate(0.01f, false, true);
}
} // namespace

TEST(ParticleTrigger, AnUpdateFromItsOwnHandlerSendsNoSecondMessage)
{
    const char* const components[] = {"Transform", "ParticleSystem", nullptr};
    GameObject* go = CreateGameObjectWithComponents("system", components);
    ASSERT_NE(go, nullptr);
    RegisterMessageCallback(ClassID(Transform), kMessageOnParticleTrigger, &ResimulatingTriggerMessage, kMessageOnParticleTrigger.parameterClassId);
    BuildMessageTables();
    ParticleSystem& s = *go->QueryComponent<ParticleSystem>();
    s_ResimulatingSystem = &s;
    s_ResimulatingCalls = 0;
    s.Stop();
    s.Clear();
    s.Emission().enabled = false;
    s.Trigger().enabled = true;
    s.Trigger().inside = kTriggerCallback;
    s.Play();
    s.UpdateImmediate(false, 0.01f);
    EXPECT_EQ(s_ResimulatingCalls, 1) << "the handler's Simulate sent it no message of its own";
    // The next update sends its message again.
    s.UpdateImmediate(false, 0.01f);
    EXPECT_EQ(s_ResimulatingCalls, 2);
    RegisterMessageCallback(ClassID(Transform), kMessageOnParticleTrigger, nullptr, 0);
    BuildMessageTables();
    s_ResimulatingSystem = nullptr;
    DestroyGameObjectHierarchy(*go);
}
