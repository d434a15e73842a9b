// Sub-emitters: the lists of one kind packed, spawns recorded at death, at collision and
// while particles live, emitted into the sub-emitter after the update at the particle's
// place, and a chain that comes back to its start skipped with one error.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Each test wires systems together through the Sub() module, plays and steps the parent, then
// counts what has appeared in the others. The fixture hands out systems that emit nothing unasked
// and stay at rest, and it swaps gravity and the fixed step for constants so that places and
// counts can be worked out by hand. Bursts, rates and links are set before Play. The sub-emitters
// are not played or stepped by the tests, so their particles come from the parent's update.
class ParticleSubEmitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no gravity a particle moves by its start speed alone, so its place of death is
        // speed times life. The collision test puts its own source in place of this one.
        SetParticleGravitySource([] { return Vector3f(0.0f, 0.0f, 0.0f); });
        SetParticleFixedDeltaTimeSource([] { return 0.02f; });
    }
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        // The sources are set through free functions and outlive the fixture, so they are reset
        // here to keep these constants out of the next test.
        SetParticleGravitySource(nullptr);
        SetParticleFixedDeltaTimeSource(nullptr);
    }
    // A world-space system at x on the x axis, emitting nothing by itself, at rest.
    ParticleSystem& NewSystem(float x)
    {
        const char* const components[] = {"Transform", "ParticleSystem", nullptr};
        GameObject* go = CreateGameObjectWithComponents("system", components);
        // EXPECT is used because the ASSERT macros return void and cannot stand in a function that
        // returns a reference.
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        go->GetTransform()->SetLocalPosition(Vector3f(x, 0, 0));
        ParticleSystem* s = go->QueryComponent<ParticleSystem>();
        s->Stop();
        s->Clear();
        s->GetSettings().autoRandomSeed = false;
        // Simulating in world space lets positions be compared with world coordinates, whatever x
        // the system stands at.
        s->GetSettings().moveWithTransform = false;
        s->GetSettings().playOnAwake = false;
        s->Emission().rate = MinMaxCurve(0.0f);
        s->Shape().enabled = false;
        s->Initial().startSpeed = MinMaxCurve(0.0f);
        // A life of 100 s outlasts every run here, so a count equals the births unless a test
        // shortens the life.
        s->Initial().startLifetime = MinMaxCurve(100.0f);
        return *s;
    }
    // The upper count is exclusive when the two differ: 5 and 8 give 5, 6 or 7. Equal counts give
    // exactly that number.
    static void Burst(ParticleSystem& s, int32_t lo, int32_t hi)
    {
        s.Emission().m_BurstCount = 1;
        s.Emission().burstMinCount[0] = lo;
        s.Emission().burstMaxCount[0] = hi;
    }
    std::vector<GameObject*> objects;
};
} // namespace

TEST_F(ParticleSubEmitterTest, ListsOfOneKindArePackedInTheirOrder)
{
    ParticleSystem& parent = NewSystem(0);
    ParticleSystem& a = NewSystem(1);
    ParticleSystem& b = NewSystem(2);
    // The first birth slot stays empty, so the list has a gap to close.
    parent.Sub().subEmitterBirth1 = &a;
    parent.Sub().subEmitterDeath = &b;
    parent.Sub().subEmitterDeath1 = &a;
    ParticleSystem* out[2] = {nullptr, nullptr};
    ASSERT_EQ(parent.Sub().GetSubEmitters(kSubEmitterBirth, out), 1);
    EXPECT_EQ(out[0], &a) << "only the second birth slot set: it comes first";
    EXPECT_EQ(parent.Sub().GetSubEmitters(kSubEmitterCollision, out), 0);
    ASSERT_EQ(parent.Sub().GetSubEmitters(kSubEmitterDeath, out), 2);
    EXPECT_EQ(out[0], &b);
    EXPECT_EQ(out[1], &a);
    // Three kinds with two slots each make six. System a is linked twice and counted twice: one
    // birth entry and two death entries give 3.
    ParticleSystem* all[6];
    EXPECT_EQ(parent.Sub().GetAllSubEmitters(all), 3);
}

TEST_F(ParticleSubEmitterTest, DyingParticlesSpawnTheDeathBurstWhereTheyDied)
{
    ParticleSystem& parent = NewSystem(0);
    // A life of 0.1 s is six frames of 1/60 s, so the twelve frames below leave time for all three
    // to die.
    parent.Initial().startLifetime = MinMaxCurve(0.1f);
    parent.Initial().startSpeed = MinMaxCurve(2.0f);   // along z
    Burst(parent, 3, 3);
    // Standing at x = 5 tells the two places apart: a burst placed by this system's own transform
    // would fail the check for x = 0.
    ParticleSystem& pops = NewSystem(5);
    Burst(pops, 5, 8);
    parent.Sub().enabled = true;
    parent.Sub().subEmitterDeath = &pops;
    parent.Play();
    for (int frame = 0; frame < 12; ++frame)
        parent.UpdateImmediate(false, 1.0f / 60.0f);
    EXPECT_EQ(parent.GetParticleCount(), 0u);
    // Three deaths, each a count of 5 to 7 of the first burst, at the death place:
    // 0.1 s at 2 units a second from the origin along z, within a step's travel.
    const size_t n = pops.GetParticleCount();
    // Three deaths give at least 3 x 5 = 15 particles and at most 3 x 7 = 21.
    EXPECT_GE(n, 15u);
    EXPECT_LE(n, 21u);
    const ParticleArrays& ps = pops.GetParticles();
    for (size_t i = 0; i < n; ++i)
    {
        EXPECT_NEAR(ps.position[0][i], 0.0f, 1e-5f);
        EXPECT_NEAR(ps.position[2][i], 0.2f, 2.0f / 60.0f + 1e-5f);
    }
    // Its particles alone keep it alive, since it has stopped emitting.
    EXPECT_TRUE(pops.IsAlive());
    EXPECT_TRUE(pops.GetState().stopEmitting) << "a sub-emitter emits only when asked";
}

TEST_F(ParticleSubEmitterTest, HitsSpawnTheCollisionBurstAndLivingParticlesTheBirthRate)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject* plane = CreateGameObjectWithComponents("plane", components);
    objects.push_back(plane);
    plane->GetTransform()->SetLocalPosition(Vector3f(0, -1, 0));
    ParticleSystem& parent = NewSystem(0);
    parent.GetSettings().moveWithTransform = false;
    // This must come before the first update, because the fall to the plane depends on it.
    SetParticleGravitySource([] { return Vector3f(0.0f, -10.0f, 0.0f); });
    parent.Initial().gravityModifier = 1.0f;
    Burst(parent, 1, 1);
    parent.Collision().enabled = true;
    parent.Collision().planes[0] = plane->GetTransform();
    ParticleSystem& sparks = NewSystem(3);
    Burst(sparks, 2, 2);
    ParticleSystem& trail = NewSystem(4);
    // The rate belongs to the sub-emitter, but it is spent over the life of the parent's particle.
    trail.Emission().rate = MinMaxCurve(10.0f);
    trail.GetSettings().looping = true;
    parent.Sub().enabled = true;
    parent.Sub().subEmitterCollision = &sparks;
    parent.Sub().subEmitterBirth = &trail;
    parent.Play();
    // Falling 1 unit takes sqrt(0.2) = 0.447 s: by 0.6 s one bounce.
    for (int frame = 0; frame < 36; ++frame)
        parent.UpdateImmediate(false, 1.0f / 60.0f);
    ASSERT_EQ(parent.GetParticleCount(), 1u);
    EXPECT_EQ(sparks.GetParticleCount(), 2u) << "one hit, the first burst's 2";
    // A fall of 0.5 under a gravity of 10 ends at about 3.2 units a second, or 0.053 a frame, so
    // 0.1 allows nearly two frames of travel.
    for (size_t i = 0; i < sparks.GetParticleCount(); ++i)
        EXPECT_NEAR(sparks.GetParticles().position[1][i], -0.5f, 0.1f) << "where it touched the plane: its radius 0.5 above";
    // The birth rate of 10 a second over the particle's 0.6 s of life.
    EXPECT_GE(trail.GetParticleCount(), 5u);
    // The product is 6; one either way leaves room for the frame of birth and a fraction not yet
    // emitted.
    EXPECT_LE(trail.GetParticleCount(), 7u);
}

TEST_F(ParticleSubEmitterTest, AChainThatComesBackIsSkippedWithOneError)
{
    ParticleSystem& a = NewSystem(0);
    ParticleSystem& b = NewSystem(1);
    // Three frames of life within a run of ten make sure that a's particles do die, so an empty b
    // means the spawn was skipped.
    a.Initial().startLifetime = MinMaxCurve(0.05f);
    Burst(a, 2, 2);
    Burst(b, 2, 2);
    a.Sub().enabled = b.Sub().enabled = true;
    a.Sub().subEmitterDeath = &b;
    b.Sub().subEmitterDeath = &a;
    EXPECT_TRUE(a.InSubEmitterCycle());
    EXPECT_TRUE(b.InSubEmitterCycle());
    // A disabled module's links are not followed, so the ring is open although both pointers are
    // still set.
    b.Sub().enabled = false;
    EXPECT_FALSE(a.InSubEmitterCycle());
    b.Sub().enabled = true;
    // The capture starts before Play so that an error raised at any point of the run is in it.
    LogCapture log;
    a.Play();
    for (int frame = 0; frame < 10; ++frame)
        a.UpdateImmediate(false, 1.0f / 60.0f);
    EXPECT_EQ(b.GetParticleCount(), 0u) << "nothing spawned round the cycle";
    // Ten frames run but one message is listed, so the error must not repeat each frame. Both
    // systems carry the name 'system' from NewSystem.
    EXPECT_TRUE(log.ExpectMessages({"Particle system 'system' is a sub-emitter of its own sub-emitters; its sub-emitters are skipped"}));
}
