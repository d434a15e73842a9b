// The sway of waiting objects: position waves with a random phase per object,
// scale waves in step, rotation about the depth axis, and what switching off restores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Game/Rewards/Wobble.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector3;

// World for swaying objects placed at a chosen local position.
struct WobbleWorld : GameWorld
{
    OrvanEngine::Ref<Wobble> Make(const Vector3& at)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Swaying");
        // Placed before the component is added, because Wobble takes its base pose when it wakes;
        // the other way round, it would sway around the object's initial position.
        go->get_transform()->set_localPosition(at);
        return go->AddComponent<Wobble>();
    }
};

// Samples two objects with the same base and default settings, so any difference between them
// comes from their phases alone.
TEST_F(WobbleWorld, ThePositionSwaysWithinItsAmplitudesAroundTheBaseWithAPhaseOfItsOwn)
{
    const OrvanEngine::Ref<Wobble> a = Make(Vector3(10, 20, 3));
    const OrvanEngine::Ref<Wobble> b = Make(Vector3(10, 20, 3));
    for (const auto& w : {a, b})
    {
        EXPECT_GE(w->get_RandomPhaseX(), 0.0f);
        EXPECT_LT(w->get_RandomPhaseX(), Wobble::kPi);
        EXPECT_GE(w->get_RandomPhaseY(), 0.0f);
        EXPECT_LT(w->get_RandomPhaseY(), Wobble::kPi);
    }
    EXPECT_NE(a->get_RandomPhaseX(), b->get_RandomPhaseX()) << "each object draws its own phase";
    a->ApplyAt(5.0f);
    EXPECT_EQ(a->get_transform()->get_localPosition().x, 10.0f) << "inactive: nothing moves";
    a->SetActive(true);
    b->SetActive(true);
    float maxX = 0, maxY = 0;
    bool apart = false;
    // 400 steps of 0.05 cover just under 20 seconds, about three full x waves and more than four y
    // waves. Whatever the phase, some sample falls close enough to a crest for the 3.9 and 7.9
    // checks below.
    for (int step = 0; step < 400; ++step)
    {
        const float t = step * 0.05f;
        a->ApplyAt(t);
        b->ApplyAt(t);
        const Vector3 p = a->get_transform()->get_localPosition();
        // The default x wave: speed 1, offset 1, amplitude 4, with the object's phase added inside
        // the sine. The y wave uses 1.5, 2 and 8.
        EXPECT_FLOAT_EQ(p.x, 10.0f + std::sin(t * 1.0f + a->get_RandomPhaseX() + 1.0f) * 4.0f);
        EXPECT_FLOAT_EQ(p.y, 20.0f + std::sin(t * 1.5f + a->get_RandomPhaseY() + 2.0f) * 8.0f);
        EXPECT_EQ(p.z, 3.0f);
        EXPECT_EQ(a->get_transform()->get_localScale(), Vector3(1, 1, 1)) << "the scale is not swayed by default";
        maxX = std::max(maxX, std::fabs(p.x - 10.0f));
        maxY = std::max(maxY, std::fabs(p.y - 20.0f));
        // One differing sample is enough, as two shifted waves can still cross at single moments.
        apart = apart || b->get_transform()->get_localPosition().x != p.x;
    }
    EXPECT_LE(maxX, 4.0f);
    EXPECT_LE(maxY, 8.0f);
    EXPECT_GT(maxX, 3.9f) << "the whole amplitude is used";
    EXPECT_GT(maxY, 7.9f);
    EXPECT_TRUE(apart) << "two objects' position sways differ";
}

// Turns on scale and rotation beside the position sway, which stays on by default, and checks
// which of the three is undone by switching off.
TEST_F(WobbleWorld, ScalePulsesInStepRotationSwaysAndSwitchingOffRestoresPositionAndScaleOnly)
{
    WobbleSettings s;
    s.WobbleScale = true;
    s.WobbleRotation = true;
    s.AmplitudeX = 0.25f;
    s.AmplitudeY = 0.5f;
    const OrvanEngine::Ref<Wobble> a = Make(Vector3(1, 2, 0));
    const OrvanEngine::Ref<Wobble> b = Make(Vector3(-5, 0, 0));
    for (const auto& w : {a, b})
    {
        w->Apply(s);
        w->SetActive(true);
        w->ApplyAt(0.7f);
    }
    EXPECT_EQ(a->GetSettings().AmplitudeY, 0.5f);
    EXPECT_TRUE(a->GetSettings().WobblePosition);
    EXPECT_EQ(a->get_transform()->get_localScale(), b->get_transform()->get_localScale()) << "scales pulse in phase";
    // No random phase enters here, which is why both objects agree. At 0.7 the x scale is 1 +
    // sin(1.7) x 0.25, about 1.248.
    EXPECT_FLOAT_EQ(a->get_transform()->get_localScale().x, 1.0f + std::sin(0.7f + 1.0f) * 0.25f);
    EXPECT_FLOAT_EQ(a->get_transform()->get_localScale().y, 1.0f + std::sin(0.7f * 1.5f + 2.0f) * 0.5f);
    const float angle = std::sin(0.7f + 1.0f) * 0.25f;
    // The rotation follows the x wave, in degrees. Euler angles are read back from 0 to 360, so a
    // negative angle is compared as 360 plus itself; the tolerance absorbs the conversion.
    EXPECT_NEAR(a->get_transform()->get_localRotation().get_eulerAngles().z, angle < 0 ? 360.0f + angle : angle, 1e-3);
    a->SetActive(false);
    EXPECT_EQ(a->get_transform()->get_localPosition(), Vector3(1, 2, 0)) << "the base position exactly";
    EXPECT_EQ(a->get_transform()->get_localScale(), Vector3(1, 1, 1)) << "the base scale exactly";
    EXPECT_NEAR(a->get_transform()->get_localRotation().get_eulerAngles().z, angle < 0 ? 360.0f + angle : angle, 1e-3) << "the rotation stays";
}

// Shows that moving the transform doesn't move the base: only waking or CaptureBase sets it.
TEST_F(WobbleWorld, AnObjectMovedAfterItWokeSwaysAroundItsOldPoseUntilTheBaseIsCapturedAgain)
{
    const OrvanEngine::Ref<Wobble> w = Make(Vector3(0, 0, 0));
    w->get_transform()->set_localPosition(Vector3(100, 0, 0));
    w->SetActive(true);
    w->ApplyAt(1.0f);
    EXPECT_LE(std::fabs(w->get_transform()->get_localPosition().x), 4.0f) << "around the pose of its waking";
    // As the presenter does: off (back to the old base), placed, captured, on.
    w->SetActive(false);
    // Switching off writes the old base back, so it must come before the new placement; done
    // afterwards, it would throw the new position away.
    EXPECT_EQ(w->get_transform()->get_localPosition(), Vector3(0, 0, 0));
    w->get_transform()->set_localPosition(Vector3(100, 0, 0));
    // Must follow the placement and precede the next ApplyAt, which would otherwise pull the
    // object back to around 0.
    w->CaptureBase();
    w->SetActive(true);
    w->ApplyAt(1.0f);
    EXPECT_NEAR(w->get_transform()->get_localPosition().x, 100.0f, 4.0f);
    EXPECT_EQ(w->get_BasePosition(), Vector3(100, 0, 0));
}
} // namespace
} // namespace Game::test
