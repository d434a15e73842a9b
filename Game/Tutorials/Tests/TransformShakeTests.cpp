// The shake: its offset stays within the fading intensity, a second shake waits for the first,
// the tilt goes when it ends, and values that would never end it are refused.
#include <gtest/gtest.h>

#include <limits>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/TransformShake.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

struct TransformShakeWorld : GameWorld
{
};

TEST_F(TransformShakeWorld, AShakeFadesWithinItsIntensityIgnoresASecondOneAndPutsTheTiltBack)
{
    Ref<TransformShake> shake = OrvanEngine::New<OrvanEngine::GameObject>("Shaken")->AddComponent<TransformShake>();
    const OrvanEngine::Vector3 origin{1, 2, 3};
    shake->get_transform()->set_position(origin);
    TestDevice::UnscaledDeltaTime() = 1.0f / 60.0f;
    shake->Shake();
    EXPECT_TRUE(shake->get_IsShaking());
    EXPECT_FLOAT_EQ(shake->DecayPerSecond, 0.015f * 60.0f);
    shake->Shake(5.0f, 1.0f);
    EXPECT_FLOAT_EQ(shake->Intensity, 0.25f) << "a second shake while one runs changes nothing";
    int32_t frames = 0;
    while (shake->get_IsShaking() && frames < 100)
    {
        const float intensity = shake->Intensity;
        Frame();
        ++frames;
        EXPECT_LE(OrvanEngine::Vector3::Distance(shake->get_transform()->get_position(), origin), intensity + 1e-5f) << frames;
    }
    // 0.25 at 0.9 a second: 17 frames of a 60th.
    EXPECT_EQ(frames, 17);
    const OrvanEngine::Quaternion r = shake->get_transform()->get_rotation();
    EXPECT_FLOAT_EQ(r.w, 1.0f);
    EXPECT_FLOAT_EQ(r.x, 0.0f);
    // Over: the offset of the last frame stays, and a new shake starts from there.
    const OrvanEngine::Vector3 last = shake->get_transform()->get_position();
    Frame();
    EXPECT_EQ(shake->get_transform()->get_position(), last);
    shake->Shake(0.5f, 0.1f);
    EXPECT_EQ(shake->OriginalPosition, last);
    shake->Stop();
    EXPECT_FALSE(shake->get_IsShaking());
    TestDevice::UnscaledDeltaTime() = 0;
}

TEST_F(TransformShakeWorld, AnIntensityOrDecayThatIsNoFiniteNumberAboveZeroMakesNoShake)
{
    Ref<TransformShake> shake = OrvanEngine::New<OrvanEngine::GameObject>("Shaken")->AddComponent<TransformShake>();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float intensity, decay;
    } cases[] = {{nan, 0.015f}, {inf, 0.015f}, {-1.0f, 0.015f}, {0.0f, 0.015f}, {0.25f, 0.0f}, {0.25f, -1.0f}, {0.25f, nan}, {0.25f, inf}};
    ScriptLogCapture log;
    for (const auto& c : cases)
    {
        shake->Shake(c.intensity, c.decay);
        EXPECT_FALSE(shake->get_IsShaking()) << c.intensity << " " << c.decay;
    }
    EXPECT_EQ(MessagesWith(log, "make no shake that ends").size(), std::size(cases));
}
} // namespace
} // namespace Game::test
