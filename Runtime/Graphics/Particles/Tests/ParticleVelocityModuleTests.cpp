// The modules that act on particle velocity after the force module: the velocity limit,
// velocity inherited from the emitter and the scene's wind zones, each as a table of its
// edge cases on a few particles, then through a system on a moving game object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/TreeWind.h"
#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Particles at rest at the origin, half-way through their lives.
ParticleArrays MakeParticles(size_t n)
{
    // Every particle sits at the origin with no velocity, at age 50 of 100, so a ramp curve reads
    // 0.5 for it. An inverse lifetime of 1 means a whole life of one second.
    ParticleArrays ps;
    ps.Reserve(64);
    ps.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        for (int k = 0; k < 3; ++k)
            ps.position[k][i] = ps.velocity[k][i] = ps.animatedVelocity[k][i] = 0.0f;
        ps.size[0][i] = 1.0f;
        // The seeds differ from particle to particle but are the same on each run.
        ps.randomSeed[i] = static_cast<uint32_t>(17 + i);
        ps.agePercent[i] = 50.0f;
        ps.invStartLifetime[i] = 1.0f;
    }
    return ps;
}

// A particle's velocity has two parts: the stored one, which lasts from step to step, and the
// animated one, which modules add for the current step. The tests set both because the limit looks
// at their sum but changes only the stored part.
void SetVelocity(ParticleArrays& ps, size_t i, const Vector3f& v, const Vector3f& animated)
{
    for (int k = 0; k < 3; ++k)
    {
        ps.velocity[k][i] = v[k];
        ps.animatedVelocity[k][i] = animated[k];
    }
}

// Leaves out the animated part; ps.Velocity(i) gives the two together. Comparing both shows which
// part a module wrote to.
Vector3f StoredVelocity(const ParticleArrays& ps, size_t i) { return Vector3f(ps.velocity[0][i], ps.velocity[1][i], ps.velocity[2][i]); }

// A tolerance of 0 demands exact equality, which the callers use where the sums are exact in
// floating point.
void ExpectNear(const Vector3f& got, const Vector3f& want, float tolerance, const char* what)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], tolerance) << what << ", axis " << k;
}

// Default settings describe a local-space system, which inherits no emitter velocity, so the tests
// that need world space ask for it here.
ParticleSystemSettings WorldSpace()
{
    ParticleSystemSettings s;
    s.moveWithTransform = false;
    return s;
}
} // namespace

// The expected column is the stored velocity alone. With stored -6 and animated -4 the total is
// -10; it is cut to -5, and taking the animated -4 off again leaves -1. Dampen 0.5 over 1/30 s
// takes half of the excess 10 - 5, so 2.5 goes and 7.5 stays.
TEST(ParticleVelocityModules, TheVelocityLimitFollowsItsDampenPerAxisAndByLength)
{
    struct Case
    {
        const char* what;
        float dampen, dt;
        bool separateAxis;
        Vector3f velocity, animated;
        float limit;
        Vector3f expected;
    };
    const float third = 1.0f / 30.0f;
    const Case cases[] = {
        {"dampen 1 sets the speed to the limit", 1.0f, 1.0f / 60.0f, false, {0, -10, 0}, {0, 0, 0}, 5.0f, {0, -5, 0}},
        {"dampen 0 limits nothing", 0.0f, third, false, {0, -10, 0}, {0, 0, 0}, 5.0f, {0, -10, 0}},
        {"dampen 0.5 over 1/30 s removes half the excess", 0.5f, third, false, {0, -10, 0}, {0, 0, 0}, 5.0f, {0, -7.5f, 0}},
        {"a step of 0 limits nothing", 1.0f, 0.0f, false, {0, -10, 0}, {0, 0, 0}, 5.0f, {0, -10, 0}},
        {"the length limit keeps the direction", 1.0f, third, false, {6, 8, 0}, {0, 0, 0}, 5.0f, {3, 4, 0}},
        {"below the limit nothing changes", 1.0f, third, false, {1, 2, 2}, {0, 0, 0}, 5.0f, {1, 2, 2}},
        {"a total below 1e-5 keeps only its animated part", 1.0f, third, false, {1e-6f, 0, 0}, {-1e-6f, 0, 0}, 5.0f, {1e-6f, 0, 0}},
        {"the animated part counts in the total", 1.0f, third, false, {0, -6, 0}, {0, -4, 0}, 5.0f, {0, -1, 0}},
        {"per axis (5, 5, 5) from (0, -10, 0)", 1.0f, third, true, {0, -10, 0}, {0, 0, 0}, 5.0f, {0, -5, 0}},
        {"per axis, minus the animated part", 1.0f, third, true, {0, -10, 0}, {0, -2, 0}, 5.0f, {0, -3, 0}},
        {"per axis, each axis on its own", 1.0f, third, true, {7, -3, 9}, {0, 0, 0}, 5.0f, {5, -3, 5}},
    };
    for (const Case& c : cases)
    {
        ClampVelocityModule m;
        m.enabled = true;
        m.dampen = c.dampen;
        m.separateAxis = c.separateAxis;
        // The same limit goes to all four curves, so separateAxis alone decides the outcome: (7,
        // -3, 9) is cut axis by axis to (5, -3, 5), while (6, 8, 0) of length 10 is scaled as a
        // whole to (3, 4, 0).
        m.x = m.y = m.z = m.magnitude = MinMaxCurve(c.limit);
        ParticleArrays ps = MakeParticles(1);
        SetVelocity(ps, 0, c.velocity, c.animated);
        m.Update(WorldSpace(), ParticleSystemRunState(), ps, 0, 1, c.dt);
        ExpectNear(StoredVelocity(ps, 0), c.expected, 1e-5f, c.what);
    }
}

TEST(ParticleVelocityModules, PerAxisLimitsInWorldSpaceTurnWithTheLocalSystem)
{
    // A local-space system turned 90 degrees about z: local x is world y.
    ParticleSystemSettings settings;
    settings.moveWithTransform = true;
    ParticleSystemRunState state;
    state.localToWorld = Matrix4x4f::identity;
    // The elements are stored column by column: 0 and 1 hold the image of local x, which is (0,
    // 1), and 4 and 5 that of local y, which is (-1, 0).
    state.localToWorld.m_Data[0] = 0, state.localToWorld.m_Data[1] = 1, state.localToWorld.m_Data[4] = -1, state.localToWorld.m_Data[5] = 0;
    // Both matrices must describe the same turn, since the limits are in world axes and the
    // velocity is in local ones. The assertion ends the test if the inverse can't be formed.
    ASSERT_TRUE(state.localToWorld.InvertAffine(state.worldToLocal));
    ClampVelocityModule m;
    m.enabled = true;
    m.separateAxis = true;
    m.inWorldSpace = true;
    // Only the world y limit can bind. Applied in local axes, the speed of 10 along x would pass
    // under 100 untouched, so a result of 2 proves the turn was made. It also relies on the
    // default dampen removing the whole excess in one step.
    m.x = MinMaxCurve(100.0f);
    m.y = MinMaxCurve(2.0f);
    m.z = MinMaxCurve(100.0f);
    ParticleArrays ps = MakeParticles(1);
    SetVelocity(ps, 0, {10, 0, 0}, {0, 0, 0});
    m.Update(settings, state, ps, 0, 1, 1.0f / 30.0f);
    ExpectNear(StoredVelocity(ps, 0), {2, 0, 0}, 1e-5f, "local x moves along world y, limited to 2");
}

// Validate keeps dampen in 0 to 1, a limit in 0 to 100000 and the inherit scalar in -100000 to
// 100000; only the last may stay negative, so -3 gives 0, 0 and -3. A NaN becomes 0 in all three.
TEST(ParticleVelocityModules, LoadedValuesOfTheThreeModulesAreRepaired)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float given, dampen, limit, inherit;
    };
    // given -> dampen, a limit scalar, the inherit scalar after Validate
    const Case cases[] = {{nan, 0, 0, 0}, {inf, 1, 100000, 100000}, {-inf, 0, 0, -100000}, {-3, 0, 0, -3}, {0.25f, 0.25f, 0.25f, 0.25f}, {2, 1, 2, 2}};
    for (const Case& c : cases)
    {
        ClampVelocityModule clamp;
        clamp.dampen = c.given;
        // The scalars are written directly, so Validate has to bring the form that Evaluate reads
        // into line as well as the scalar itself.
        clamp.x.scalar = clamp.y.scalar = clamp.z.scalar = clamp.magnitude.scalar = c.given;
        clamp.Validate();
        EXPECT_EQ(clamp.dampen, c.dampen) << c.given;
        for (const MinMaxCurve* curve : {&clamp.x, &clamp.y, &clamp.z, &clamp.magnitude})
        {
            EXPECT_EQ(curve->scalar, c.limit) << c.given;
            EXPECT_EQ(curve->Evaluate(0.5f, 0.5f), c.limit) << "the fast form follows " << c.given;
        }
        InheritVelocityModule inherit;
        inherit.m_Curve.scalar = c.given;
        // 7 is no known mode; Validate falls back to the initial one.
        inherit.m_Mode = 7;
        inherit.Validate();
        EXPECT_EQ(inherit.m_Curve.scalar, c.inherit) << c.given;
        EXPECT_EQ(inherit.m_Mode, kInheritVelocityInitial);
    }
}

TEST(ParticleVelocityModules, InheritedVelocityAtBirthOrFromTheCurrentMotion)
{
    const Vector3f emitter(2, 0, 0);
    // Initial, constant 1: the birth velocity is added once, for life.
    {
        InheritVelocityModule m;
        m.enabled = true;
        m.m_Curve = MinMaxCurve(1.0f);
        ParticleArrays ps = MakeParticles(2);
        m.OnBirth(WorldSpace(), ps, 0, 2, emitter);
        ParticleSystemRunState state;
        // Differs from the birth velocity on every axis but z, so an Update that wrongly read the
        // current motion in initial mode would show in the checks below.
        state.emitterVelocity = Vector3f(-5, 3, 0);
        m.Update(WorldSpace(), state, ps, 0, 2);
        for (size_t i = 0; i < 2; ++i)
        {
            // Stored and total velocity are both checked: the birth velocity must go into the
            // lasting part, with nothing left in the animated one.
            ExpectNear(StoredVelocity(ps, i), emitter, 0, "born with the emitter's velocity");
            ExpectNear(ps.Velocity(i), emitter, 0, "later emitter motion adds nothing");
        }
        ParticleSystemSettings local;
        ParticleArrays inert = MakeParticles(1);
        m.OnBirth(local, inert, 0, 1, emitter);
        ExpectNear(StoredVelocity(inert, 0), {0, 0, 0}, 0, "a local-space system inherits nothing");
    }
    // Initial with a curve: the birth velocity is kept and scaled by the curve at the age.
    {
        InheritVelocityModule m;
        m.enabled = true;
        m.m_Curve.minMaxState = kMMCurve;
        m.m_Curve.scalar = 2.0f;
        SetRampCurve(m.m_Curve.maxCurve);
        // The curve's state, scalar and keys were changed by hand, so its evaluated form is
        // rebuilt before use.
        m.m_Curve.RebuildCubic();
        ASSERT_TRUE(m.NeedsBirthVelocity(WorldSpace()));
        ParticleArrays ps = MakeParticles(1);
        // Must come before OnBirth, which keeps each particle's birth velocity there for later
        // steps. Update below gets a fresh run state, so the emitter's velocity can come only from
        // what was kept.
        ps.AddBirthEmitterVelocity();
        m.OnBirth(WorldSpace(), ps, 0, 1, emitter);
        ExpectNear(StoredVelocity(ps, 0), {0, 0, 0}, 0, "a curve adds nothing at birth");
        m.Update(WorldSpace(), ParticleSystemRunState(), ps, 0, 1);
        ExpectNear(ps.Velocity(0), emitter * (2.0f * 0.5f), 1e-5f, "half-way: the ramp's 0.5 times 2");
    }
    // Current: the emitter's velocity of each step; stopping stops the drift at once.
    {
        InheritVelocityModule m;
        m.enabled = true;
        m.m_Mode = kInheritVelocityCurrent;
        m.m_Curve = MinMaxCurve(0.5f);
        ParticleArrays ps = MakeParticles(1);
        ParticleSystemRunState state;
        state.emitterVelocity = emitter;
        m.Update(WorldSpace(), state, ps, 0, 1);
        // The emitter's 2 times the curve's 0.5 gives 1, carried in the animated part. That is why
        // the loop below clears it: otherwise this step's push would still be there when the
        // emitter has stopped.
        ExpectNear(ps.Velocity(0), {1, 0, 0}, 0, "moving emitter");
        for (int k = 0; k < 3; ++k)
            ps.animatedVelocity[k][0] = 0.0f; // as the next step's start does
        state.emitterVelocity = Vector3f(0, 0, 0);
        m.Update(WorldSpace(), state, ps, 0, 1);
        ExpectNear(ps.Velocity(0), {0, 0, 0}, 0, "stopped emitter");
    }
}

TEST(ParticleVelocityModules, WindZonesPushDirectionallyOrTowardsTheCentreWithinTheirRadius)
{
    ExternalForcesModule m;
    m.enabled = true;
    m.multiplier = 2.0f;
    ParticleSystemRunState state;
    // A spherical zone counts only if it reaches this box. The one at x = 9 with radius 4 does, so
    // its row is settled by the particle's distance of 7; the one at x = 40 does not.
    state.boundsMin = Vector3f(-10, -10, -10);
    state.boundsMax = Vector3f(10, 10, 10);
    struct Case
    {
        const char* what;
        WindZoneSample zone;
        Vector3f particle;
        Vector3f expected; // the velocity after one step of 0.1 s
    };
    // A zone lists position, direction, mode, radius and strength. Mode 0 ignores position and
    // keeps the direction's length: 3 * 1.5 * multiplier 2 * 0.1 s = 0.9. Mode 1 falls off with
    // the squared distance: 2 of 4 units away leaves 1 - 0.25 = 0.75, so the push is 0.15 towards
    // the centre.
    const Case cases[] = {
        {"directional, not normalised", {{50, 50, 50}, {0, 0, 3}, 0, 0, 1.5f}, {1, 1, 1}, {0, 0, 3 * 1.5f * 2 * 0.1f}},
        {"spherical at half its radius: 1 - 0.25", {{4, 0, 0}, {0, 0, 1}, 1, 4, 1.0f}, {2, 0, 0}, {2 * 0.1f * 0.75f, 0, 0}},
        {"spherical, at its centre: no push", {{2, 0, 0}, {0, 0, 1}, 1, 4, 1.0f}, {2, 0, 0}, {0, 0, 0}},
        {"spherical, beyond its radius", {{9, 0, 0}, {0, 0, 1}, 1, 4, 1.0f}, {2, 0, 0}, {0, 0, 0}},
        {"spherical, missing the bounds", {{40, 0, 0}, {0, 0, 1}, 1, 4, 1.0f}, {9, 0, 0}, {0, 0, 0}},
        {"another mode", {{2, 0, 0}, {0, 0, 1}, 5, 4, 1.0f}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        m.Zones() = {c.zone};
        ParticleArrays ps = MakeParticles(1);
        for (int k = 0; k < 3; ++k)
            ps.position[k][0] = c.particle[k];
        m.Update(WorldSpace(), state, ps, 0, 1, 0.1f);
        ExpectNear(StoredVelocity(ps, 0), c.expected, 1e-5f, c.what);
    }
}

namespace
{
// Runs whole systems with no gravity and a clock fixed at 4 s, so velocity comes only from the
// module under test. Both sources are global and are reset in TearDown, which also destroys the
// objects made through NewObject.
class ParticleVelocitySystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetParticleGravitySource([] { return Vector3f(0.0f, 0.0f, 0.0f); });
        SetParticleGameTimeSource([] { return 4.0; });
    }
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        SetParticleGravitySource(nullptr);
        SetParticleGameTimeSource(nullptr);
    }
    GameObject& NewObject(const char* const* components)
    {
        GameObject* go = CreateGameObjectWithComponents("object", components);
        // A fatal ASSERT can be used only in a function returning void, so this check records the
        // failure and carries on.
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        return *go;
    }
    ParticleSystem& NewSystem()
    {
        const char* const components[] = {"Transform", "ParticleSystem", nullptr};
        ParticleSystem* s = NewObject(components).QueryComponent<ParticleSystem>();
        EXPECT_NE(s, nullptr);
        // Stopped and emptied first, so that no particle made under the default settings is
        // counted. A test then turns on the emission it needs and calls Play.
        s->Stop();
        s->Clear();
        s->GetSettings().autoRandomSeed = false;
        s->GetSettings().moveWithTransform = false;
        s->Emission().rate = MinMaxCurve(0.0f);
        s->Shape().enabled = false;
        s->Initial().startSpeed = MinMaxCurve(0.0f);
        // Far longer than the half second or less that the tests simulate, so no particle dies of
        // age and the counts stay exact.
        s->Initial().startLifetime = MinMaxCurve(100.0f);
        return *s;
    }
    std::vector<GameObject*> objects;
};
} // namespace

TEST_F(ParticleVelocitySystemTest, ParticlesBornFromAMovingEmitterKeepItsVelocityAfterItStops)
{
    ParticleSystem& s = NewSystem();
    s.Emission().rate = MinMaxCurve(30.0f);
    s.InheritVelocity().enabled = true;
    s.InheritVelocity().m_Curve = MinMaxCurve(1.0f);
    Transform& t = s.GetComponentTransform();
    s.Play();
    const float dt = 1.0f / 30.0f;
    for (int frame = 1; frame <= 10; ++frame)
    {
        // The transform moves before the update, which derives the emitter's velocity from the
        // change in position: 2 * dt per frame over dt is 2 units per second.
        t.SetPosition(Vector3f(2.0f * dt * static_cast<float>(frame), 0, 0));
        s.UpdateImmediate(false, dt);
    }
    // The emitter now stands still for five frames without new births. Particles that followed its
    // current motion would drop to 0 here.
    s.Emission().enabled = false;
    for (int frame = 0; frame < 5; ++frame)
        s.UpdateImmediate(false, dt);
    const ParticleArrays& ps = s.GetParticles();
    // The first frame knows no earlier position: its particles were born at rest.
    size_t moving = 0;
    // Each particle must have a speed of either 2 or 0; anything between fails. A rate of 30 over
    // ten frames of 1/30 s gives ten particles, and all but the first move.
    for (size_t i = 0; i < ps.Count(); ++i)
        if (std::fabs(ps.Velocity(i).x - 2.0f) < 1e-4f)
            ++moving;
        else
            EXPECT_NEAR(ps.Velocity(i).x, 0.0f, 1e-4f);
    EXPECT_EQ(ps.Count(), 10u);
    EXPECT_EQ(moving, 9u);
}

TEST_F(ParticleVelocitySystemTest, AnUpdateReadsTheSceneWindZonesAndLimitsTheResult)
{
    const char* const zoneComponents[] = {"Transform", nullptr};
    GameObject& zoneObject = NewObject(zoneComponents);
    // Turned 90 degrees about y: the zone blows along world +x.
    zoneObject.GetTransform()->SetLocalRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    WindZoneRecord zone;
    zone.gameObject = zoneObject.GetInstanceID();
    zone.windMain = 3.0f;
    zone.windPulseMagnitude = 0.5f;
    zone.windPulseFrequency = 0.25f;
    AddWindZone(zone);
    ParticleSystem& s = NewSystem();
    s.ExternalForces().enabled = true;
    s.Emission().m_BurstCount = 1;
    // Equal minimum and maximum make the burst exactly four, whatever the random seed.
    s.Emission().burstMinCount[0] = s.Emission().burstMaxCount[0] = 4;
    s.Play();
    // The burst's particles are born at the end of the first step; the second pushes them.
    s.UpdateImmediate(false, 0.02f);
    s.UpdateImmediate(false, 0.02f);
    // Taken out before the assertion, which may leave the test early and would otherwise leave the
    // zone registered for later tests.
    RemoveWindZone(zone);
    ASSERT_EQ(s.GetParticleCount(), 4u);
    // The wind time is 4 s: phi = 4 pi 0.25 = pi.
    const float phi = 3.1415927f;
    // The cosines of pi, 0.375 pi and 0.05 pi are about -1, 0.383 and 0.988. Their sum times 0.333
    // is 0.123, so the strength is 3 * (0.5 * 0.123 + 1), about 3.185, and one step of 0.02 s adds
    // about 0.064 along x.
    const float strength = 3.0f * (0.5f * ((std::cos(phi) + std::cos(0.375f * phi) + std::cos(0.05f * phi)) * 0.333f) + 1.0f);
    // A reference to the system's live arrays, so the last loop sees the velocities changed by the
    // third update.
    const ParticleArrays& ps = s.GetParticles();
    for (size_t i = 0; i < ps.Count(); ++i)
    {
        EXPECT_NEAR(ps.velocity[0][i], strength * 0.02f, 1e-5f);
        EXPECT_NEAR(ps.velocity[2][i], 0.0f, 1e-5f);
    }
    // With the zone gone and a limit of half the speed at dampen 1 the next step halves it.
    s.ClampVelocity().enabled = true;
    s.ClampVelocity().magnitude = MinMaxCurve(strength * 0.01f);
    s.UpdateImmediate(false, 0.02f);
    for (size_t i = 0; i < ps.Count(); ++i)
        EXPECT_NEAR(ps.velocity[0][i], strength * 0.01f, 1e-5f);
}
