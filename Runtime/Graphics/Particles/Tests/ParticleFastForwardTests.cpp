// The closed-form fast-forward: Simulate and prewarm create the particles of a system moved by
// gravity alone at their ages, p0 + v0 a + g a^2 / 2, against the formula from each particle's
// own age, and with the counts of the stepped fast-forward.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"

namespace
{
class ParticleFastForwardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetParticleGravitySource([] { return Vector3f(0.0f, -10.0f, 0.0f); });
        SetParticleFixedDeltaTimeSource([] { return 0.02f; });
    }
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        SetParticleGravitySource(nullptr);
        SetParticleFixedDeltaTimeSource(nullptr);
    }
    // Rate 10, lives of 5 s, leaving the origin along z at 3 under gravity.
    ParticleSystem& NewSystem()
    {
        const char* const components[] = {"Transform", "ParticleSystem", nullptr};
        GameObject* go = CreateGameObjectWithComponents("system", components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        ParticleSystem* s = go->QueryComponent<ParticleSystem>();
        s->Stop();
        s->Clear();
        s->GetSettings().autoRandomSeed = false;
        s->GetSettings().randomSeed = 4;
        s->GetSettings().playOnAwake = false;
        s->Emission().rate = MinMaxCurve(10.0f);
        s->Shape().enabled = false;
        s->Initial().startSpeed = MinMaxCurve(3.0f);
        s->Initial().startLifetime = MinMaxCurve(5.0f);
        s->Initial().gravityModifier = 1.0f;
        return *s;
    }
    // Every particle where the closed form puts it for its own age.
    static void ExpectClosedForm(const ParticleSystem& s)
    {
        const ParticleArrays& ps = s.GetParticles();
        for (size_t i = 0; i < ps.Count(); ++i)
        {
            const float a = ps.agePercent[i] * 0.01f / ps.invStartLifetime[i];
            EXPECT_NEAR(ps.position[0][i], 0.0f, 1e-4f);
            EXPECT_NEAR(ps.position[1][i], -10.0f * a * a * 0.5f, 1e-4f) << "age " << a;
            EXPECT_NEAR(ps.position[2][i], 3.0f * a, 1e-4f) << "age " << a;
            EXPECT_NEAR(ps.velocity[1][i], -10.0f * a, 1e-4f);
            EXPECT_NEAR(ps.velocity[2][i], 3.0f, 1e-5f);
        }
    }
    std::vector<GameObject*> objects;
};
} // namespace

TEST_F(ParticleFastForwardTest, SimulateCreatesEachParticleOnTheClosedFormWithTheSteppedCount)
{
    ParticleSystem& closed = NewSystem();
    ParticleSystem& stepped = NewSystem();
    // A rotation module makes a system step its particles; it changes no position or count.
    stepped.Rotation().enabled = true;
    ASSERT_TRUE(closed.CanFastForwardInClosedForm());
    ASSERT_FALSE(stepped.CanFastForwardInClosedForm());
    closed.Simulate(2.0f, true, true);
    stepped.Simulate(2.0f, true, true);
    EXPECT_EQ(closed.GetParticleCount(), 20u);
    EXPECT_EQ(closed.GetParticleCount(), stepped.GetParticleCount());
    ExpectClosedForm(closed);
    // The stepped form drifts from it: semi-implicit steps of 0.02 s fall further.
    const ParticleArrays& ps = stepped.GetParticles();
    float drift = 0.0f;
    for (size_t i = 0; i < ps.Count(); ++i)
    {
        const float a = ps.agePercent[i] * 0.01f / ps.invStartLifetime[i];
        drift = std::max(drift, std::fabs(ps.position[1][i] + 5.0f * a * a));
    }
    EXPECT_GT(drift, 1e-3f);
}

TEST_F(ParticleFastForwardTest, APrewarmedLoopStartsWithALifetimeOfParticlesOnTheClosedForm)
{
    ParticleSystem& s = NewSystem();
    s.GetSettings().looping = true;
    s.GetSettings().prewarm = true;
    s.GetSettings().lengthInSec = 3.0f;
    s.Initial().startLifetime = MinMaxCurve(1.0f);
    s.Play();
    // One lifetime of a rate of 10.
    EXPECT_GE(s.GetParticleCount(), 9u);
    EXPECT_LE(s.GetParticleCount(), 10u);
    ExpectClosedForm(s);
    EXPECT_TRUE(s.IsPlaying());
}
