// One particle system on a game object: emission counts and bursts, the stepped
// motion against its closed form, seeds that replay, shapes that hold their samples,
// capacity and bounds, the script record exchange, and the repairs of hostile values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Most tests take a quiet system from the fixture, turn on the one feature they need, play it and
// step it by hand with UpdateImmediate, then compare counts, positions or run state with values
// worked out beforehand. The fixed seed and the constant gravity of -10 make those values
// repeatable. Settings are written straight into the modules before Play, and the repair test
// calls CheckConsistency itself after doing so. Every game object goes into one list, which
// TearDown destroys, so the references from NewSystem hold until the test ends.
class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { SetParticleGravitySource([] { return Vector3f(0.0f, -10.0f, 0.0f); }); }
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        SetParticleGravitySource(nullptr);
    }
    // A system that emits nothing by itself: no rate, no shape, one-second lives.
    ParticleSystem& NewSystem(uint32_t seed = 5)
    {
        const char* const components[] = {"Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("system", components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        ParticleSystem* s = go->QueryComponent<ParticleSystem>();
        EXPECT_NE(s, nullptr);
        s->Stop();
        s->Clear();
        ParticleSystemSettings& settings = s->GetSettings();
        // With automatic seeding off, the given seed decides the random draws, so two systems with
        // equal seeds and settings can be compared.
        settings.autoRandomSeed = false;
        settings.randomSeed = seed;
        s->Emission().rate = MinMaxCurve(0.0f);
        s->Shape().enabled = false;
        // This outlasts every run here, so a count equals the births unless a test sets a shorter
        // life or clears the system.
        s->Initial().startLifetime = MinMaxCurve(100.0f);
        return *s;
    }
    // The maximum is exclusive when it lies above the minimum, and equal values give a fixed
    // count. The time is measured within the system's cycle.
    static void Burst(ParticleSystem& s, int32_t lo, int32_t hi, float time = 0.0f)
    {
        s.Emission().m_BurstCount = 1;
        s.Emission().burstMinCount[0] = lo;
        s.Emission().burstMaxCount[0] = hi;
        s.Emission().burstTime[0] = time;
    }
    std::vector<GameObject*> objects;
};
} // namespace

TEST_F(ParticleSystemTest, ARateOfTenOverOneSecondOfFrames60EmitsExactlyTen)
{
    ParticleSystem& s = NewSystem();
    s.Emission().rate = MinMaxCurve(10.0f);
    s.Play();
    // Each frame is worth a sixth of a particle, so the fraction has to be carried from frame to
    // frame. Rounding each frame by itself would give 0 or 60.
    for (int i = 0; i < 60; ++i)
        s.UpdateImmediate(false, 1.0f / 60.0f);
    EXPECT_EQ(s.GetParticleCount(), 10u);
}

TEST_F(ParticleSystemTest, RandomBurstsStayBelowTheirMaximumAndFireAgainAfterEachWrap)
{
    // A bare module is enough here, as CountBursts needs no system around it. The fixed seed makes
    // the 400 draws the same in each run.
    EmissionModule e;
    e.Reseed(11);
    e.m_BurstCount = 1;
    e.burstMinCount[0] = 10;
    e.burstMaxCount[0] = 20;
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 400; ++i)
    {
        const int32_t n = e.CountBursts(0.0f, 1.0f);
        ASSERT_GE(n, 10);
        ASSERT_LE(n, 19);
        sawLow |= n == 10;
        sawHigh |= n == 19;
    }
    // With ten possible counts and 400 draws, both ends turn up, which shows that the whole range
    // from 10 to 19 is in use.
    EXPECT_TRUE(sawLow && sawHigh);
    // A looping system of one second fires its burst at 0 once per cycle.
    ParticleSystem& s = NewSystem();
    s.GetSettings().lengthInSec = 1.0f;
    s.Initial().startLifetime = MinMaxCurve(10.0f);
    Burst(s, 3, 3);
    s.Play();
    // 125 steps of 0.02 s make 2.5 s. Stopping halfway through the third cycle keeps rounding at a
    // wrap from changing the count of 3 x 3.
    for (int i = 0; i < 125; ++i)
        s.UpdateImmediate(false, 0.02f);
    EXPECT_EQ(s.GetParticleCount(), 9u) << "bursts at 0, 1 and 2 seconds";
    // Counts outside the four slots read as four.
    s.Emission().m_BurstCount = 7;
    EXPECT_EQ(s.Emission().BurstCount(), 4);
    // A negative count reads as no bursts, even though slot 0 still holds a burst of 3.
    s.Emission().m_BurstCount = -3;
    EXPECT_EQ(s.Emission().CountBursts(0.0f, 10.0f), 0);
}

TEST_F(ParticleSystemTest, SteppedMotionUnderVelocityAndGravityEqualsTheSemiImplicitClosedForm)
{
    ParticleSystem& s = NewSystem();
    // With the shape off, the start speed points along z and gravity acts along y, so each motion
    // can be checked on its own axis.
    s.Initial().startSpeed = MinMaxCurve(2.0f);
    s.Initial().gravityModifier = 1.0f;
    Burst(s, 1, 1);
    s.Play();
    // The burst is born at the end of the first step with age 0; then a frame of 0.1 s runs
    // as four steps of 0.025 s.
    s.UpdateImmediate(false, 0.02f);
    ASSERT_EQ(s.GetParticleCount(), 1u);
    s.UpdateImmediate(false, 0.1f);
    ParticleRecord r;
    s.GetParticles(&r, 1);
    const float dt = 0.025f, n = 4.0f;
    // Four steps of 0.025 s at speed 2 give 0.2.
    EXPECT_NEAR(r.position[2], n * dt * 2.0f, 1e-6f);
    // Velocity takes up gravity before it moves the particle, so step k travels k x 10 x dt x dt.
    // Over four steps that is 0.00625 x 10 = 0.0625 downwards; moving first would give 0.0375.
    EXPECT_NEAR(r.position[1], -10.0f * dt * dt * n * (n + 1.0f) / 2.0f, 1e-6f);
    for (int i = 0; i < 30; ++i)
        s.UpdateImmediate(false, 0.02f);
    s.GetParticles(&r, 1);
    const float m = 30.0f, h = 0.02f;
    // The three terms are the earlier fall of 0.0625, the speed of 1 gained in it carried for 0.6
    // s, and a new fall of 0.004 x 465 = 1.86, together about -2.5225. Rounding adds up over the
    // steps, hence the wider tolerance.
    EXPECT_NEAR(r.position[1], -10.0f * dt * dt * n * (n + 1) / 2 + m * h * (-10.0f * n * dt) - 10.0f * h * h * m * (m + 1) / 2, 1e-4f);
}

TEST_F(ParticleSystemTest, AFixedSeedGivesBitIdenticalParticlesInTwoRuns)
{
    std::vector<ParticleRecord> runs[2];
    for (auto& run : runs)
    {
        ParticleSystem& s = NewSystem(42);
        s.Emission().rate = MinMaxCurve(30.0f);
        s.Shape().enabled = true;
        s.Shape().type = kShapeSphere;
        // Random speeds and sphere positions bring several draws for each particle into the
        // comparison, so a change in the order of draws would show.
        s.Initial().startSpeed.minMaxState = kMMRandomConstants;
        s.Initial().startSpeed.minCurve.m_Curve[0].value = 1.0f;
        // The key was written directly, so the curve is rebuilt before Play makes use of it.
        s.Initial().startSpeed.RebuildCubic();
        s.Play();
        for (int i = 0; i < 40; ++i)
            s.UpdateImmediate(false, 1.0f / 30.0f);
        run.resize(s.GetParticleCount());
        s.GetParticles(run.data(), run.size());
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // About 40 births are due in 1.33 s. This guard keeps two empty or nearly empty runs from
    // passing as equal.
    ASSERT_GT(runs[0].size(), 20u);
    // Comparing bytes allows no tolerance, so even a difference in the last bit of a float fails.
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(ParticleRecord)), 0);
}

TEST_F(ParticleSystemTest, EveryShapeKeepsItsSamplesOnOrInsideIt)
{
    struct Case
    {
        int32_t type;
        const char* what;
        // A lambda without captures converts to this plain function pointer, so the sizes in the
        // predicates are literals and must match the dimensions set in the loop below.
        bool (*holds)(const Vector3f& p);
    };
    // The expected limits follow from radius 2, an arc of 90 degrees and a box of 1 x 2 x 3
    // centred on the origin, whose half sizes are 0.5, 1 and 1.5. The small margins absorb
    // rounding.
    const Case cases[] = {
        {kShapeSphere, "sphere", [](const Vector3f& p) { return Magnitude(p) <= 2.0f + 1e-4f; }},
        {kShapeSphereSurface, "sphere surface", [](const Vector3f& p) { return std::fabs(Magnitude(p) - 2.0f) < 1e-4f; }},
        {kShapeHemisphere, "hemisphere", [](const Vector3f& p) { return Magnitude(p) <= 2.0f + 1e-4f && p.z >= 0.0f; }},
        {kShapeCone, "cone base", [](const Vector3f& p) { return p.z == 0.0f && std::hypot(p.x, p.y) <= 2.0f + 1e-4f; }},
        {kShapeConeRim, "cone rim", [](const Vector3f& p) { return p.z == 0.0f && std::fabs(std::hypot(p.x, p.y) - 2.0f) < 1e-4f; }},
        {kShapeBox, "box", [](const Vector3f& p) { return std::fabs(p.x) <= 0.5f && std::fabs(p.y) <= 1.0f && std::fabs(p.z) <= 1.5f; }},
        {kShapeCircle, "quarter circle", [](const Vector3f& p) { return p.z == 0.0f && p.x >= -1e-6f && p.y >= -1e-6f && std::hypot(p.x, p.y) <= 2.0f + 1e-4f; }},
        {kShapeLine, "line", [](const Vector3f& p) { return std::fabs(p.x) <= 2.0f && p.y == 0.0f && p.z == 0.0f; }},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& s = NewSystem();
        // Zero speed and a single step leave the positions as the shape sampled them.
        s.Initial().startSpeed = MinMaxCurve(0.0f);
        // The limit must stay above the burst of 300, or the count below would be cut short.
        s.Initial().maxNumParticles = 500;
        s.Shape().enabled = true;
        s.Shape().type = c.type;
        s.Shape().radius = 2.0f;
        s.Shape().boxX = 1.0f, s.Shape().boxY = 2.0f, s.Shape().boxZ = 3.0f;
        s.Shape().arc = 90.0f;
        Burst(s, 300, 300);
        s.Play();
        s.UpdateImmediate(false, 0.02f);
        ASSERT_EQ(s.GetParticleCount(), 300u) << c.what;
        const ParticleArrays& ps = s.GetParticles();
        for (size_t i = 0; i < ps.Count(); ++i)
            ASSERT_TRUE(c.holds(ps.Position(i))) << c.what << " particle " << i << " at " << ps.position[0][i] << " " << ps.position[1][i] << " "
                                                << ps.position[2][i];
        // The bounds hold every particle (brute force over the positions).
        const ParticleSystemRunState& st = s.GetState();
        for (size_t i = 0; i < ps.Count(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(st.boundsMin[k] <= ps.position[k][i] && ps.position[k][i] <= st.boundsMax[k]) << c.what;
        // Room is kept in blocks of 64, so 300 particles need at least 320 places.
        EXPECT_EQ(ps.Capacity() % 64, 0u) << c.what;
    }
}

TEST_F(ParticleSystemTest, PlayStopClearSimulateAndIsAliveFollowTheRunStates)
{
    ParticleSystem& s = NewSystem();
    EXPECT_FALSE(s.IsAlive()) << "never played";
    s.Emission().rate = MinMaxCurve(10.0f);
    // Simulate runs the time at once and leaves the system paused, which counts as alive but not
    // as playing.
    s.Simulate(2.0f, true, true);
    EXPECT_TRUE(s.IsAlive()) << "paused";
    EXPECT_FALSE(s.IsPlaying());
    const float time = s.GetState().time;
    EXPECT_NEAR(time, 2.0f, 0.021f);
    // Two seconds at 10 a second.
    EXPECT_EQ(s.GetParticleCount(), 20u);
    s.Play();
    // The comparison is exact because Play must neither restart the clock nor advance it.
    EXPECT_EQ(s.GetState().time, time) << "a paused system resumes";
    s.Stop();
    EXPECT_TRUE(s.IsAlive()) << "its particles live on";
    // Stop ends the emission and keeps the particles; Clear removes them. It takes both before the
    // system stops being alive.
    s.Clear();
    EXPECT_EQ(s.GetParticleCount(), 0u);
    EXPECT_FALSE(s.IsAlive());
    // A game object that is not active does not play.
    s.GetGameObject().SetActive(false);
    s.Play();
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(ParticleSystemTest, ScriptRecordsRoundTripAndAZeroStartLifetimeNeverMakesANaNAge)
{
    ParticleSystem& s = NewSystem();
    std::vector<ParticleRecord> in(3);
    for (size_t i = 0; i < in.size(); ++i)
    {
        ParticleRecord& r = in[i];
        // The records are later compared byte by byte, so fields not set below, and any padding,
        // need known values.
        std::memset(&r, 0, sizeof(r));
        r.position[0] = static_cast<float>(i);
        r.velocity[1] = 2.0f;
        r.startSize[0] = r.startSize[1] = r.startSize[2] = 0.5f;
        r.startColor = ColorRGBA32(10, 20, 30, 40);
        r.randomSeed = 99 + static_cast<uint32_t>(i);
        r.startLifetime = 4.0f;
        r.lifetime = 3.0f;
        r.axisOfRotation[1] = 1.0f;
    }
    // The inverse of this start lifetime would be infinite, and infinity times zero is NaN, so the
    // stored inverse has to be kept finite.
    in[2].startLifetime = 0.0f;
    in[2].lifetime = 0.0f;
    s.SetParticles(in.data(), in.size());
    // The particle with no life left is accepted here; it is removed by the first step.
    ASSERT_EQ(s.GetParticleCount(), 3u);
    for (float inv : s.GetParticles().invStartLifetime)
        EXPECT_TRUE(std::isfinite(inv));
    std::vector<ParticleRecord> out(3);
    s.GetParticles(out.data(), out.size());
    // The two ordinary records must come back bit for bit. The third is left out of this
    // comparison.
    EXPECT_EQ(std::memcmp(&out[0], &in[0], sizeof(ParticleRecord)), 0);
    EXPECT_EQ(std::memcmp(&out[1], &in[1], sizeof(ParticleRecord)), 0);
    s.Play();
    s.UpdateImmediate(false, 0.02f);
    EXPECT_EQ(s.GetParticleCount(), 2u) << "the particle without a life dies at its first step";
    for (float age : s.GetParticles().agePercent)
        EXPECT_TRUE(std::isfinite(age));
}

TEST_F(ParticleSystemTest, LoadedValuesOutsideTheirRangesAreRepaired)
{
    ParticleSystem& s = NewSystem();
    s.GetSettings().lengthInSec = 0.0f;
    s.GetSettings().speed = NAN;
    s.Initial().startLifetime.scalar = 0.01f;
    s.Initial().startSize.scalar = INFINITY;
    s.Initial().maxNumParticles = -5;
    s.Shape().type = 20;
    s.Shape().angle = 120.0f;
    s.Shape().radius = 0.0f;
    s.UV().tilesX = 0;
    s.UV().tilesY = -3;
    s.UV().cycles = 2.7f;
    s.ColorBySpeed().rangeX = 3.0f;
    s.ColorBySpeed().rangeY = 3.0f;
    // The fields were written directly, so the repair is called by hand. It changes the values in
    // place.
    s.CheckConsistency();
    EXPECT_EQ(s.GetSettings().lengthInSec, 0.1f);
    // NaN compares false with every limit, so there is no nearest bound to move it to and it
    // becomes 1. Infinity does have one, and the start size below ends at its upper limit.
    EXPECT_EQ(s.GetSettings().speed, 1.0f);
    EXPECT_EQ(s.Initial().startLifetime.scalar, 0.05f);
    EXPECT_EQ(s.Initial().startSize.scalar, 100000.0f);
    EXPECT_EQ(s.Initial().maxNumParticles, 0);
    EXPECT_EQ(s.Shape().type, 14);
    EXPECT_EQ(s.Shape().angle, 90.0f);
    EXPECT_EQ(s.Shape().radius, 0.01f);
    EXPECT_EQ(s.UV().tilesX, 1);
    EXPECT_EQ(s.UV().tilesY, 1);
    // The fraction is dropped, not rounded: 2.7 becomes 2.
    EXPECT_EQ(s.UV().cycles, 2.0f);
    // Equal ends would make a range of no width. The lower end moves down by 0.001 and the upper
    // end's value stays the reference.
    EXPECT_FLOAT_EQ(s.ColorBySpeed().rangeX, 2.999f);
    // No room: requests are dropped, not deferred.
    s.Emission().rate = MinMaxCurve(50.0f);
    // The particle limit was repaired from -5 to 0, so the 25 particles due in half a second find
    // no place.
    s.Play();
    s.UpdateImmediate(false, 0.5f);
    EXPECT_EQ(s.GetParticleCount(), 0u);
}
