// The screens' shared timings: the held copy's durations as the sequences use
// them (out-of-range stored values fall back, with a warning), and one copy a run.
#include <gtest/gtest.h>

#include <limits>

#include "Game/Hud/MainScreen/UiTimingConfig.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Checks the durations that UI sequences read from one shared, statically held timing object. One
// test writes values into the held object and reads them back through the static accessor, and the
// other checks what loading does to the held reference. That reference outlives a single test, so
// the fixture clears it on teardown, before the world goes, and each test starts with none held.
struct UiTimingWorld : GameWorld
{
    void TearDown() override
    {
        UiTimingConfig::set_Instance(nullptr);
        GameWorld::TearDown();
    }
};

TEST_F(UiTimingWorld, TheCelebrationTakesTheHeldDurationAndAnUnusableOneFallsBackWithOneWarning)
{
    EXPECT_FLOAT_EQ(UiTimingConfig::CelebrationDuration(), UiTimingConfig::kDefaultCelebrationSeconds) << "no copy held";
    const OrvanEngine::Ref<UiTimingConfig> config = OrvanEngine::ScriptableObject::CreateInstance<UiTimingConfig>();
    UiTimingConfig::set_Instance(config);
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Both ends of the range are usable: 0 and kMaxSeconds come back unchanged and log nothing.
    // NaN needs its own row because ordered comparisons with it are false, so a check written as
    // "below 0 or above the maximum" would let it through.
    const struct
    {
        float stored, used;
        bool warns;
    } cases[] = {
        {1.6f, 1.6f, false},
        {0.0f, 0.0f, false},
        {UiTimingConfig::kMaxSeconds, UiTimingConfig::kMaxSeconds, false},
        {60.5f, UiTimingConfig::kDefaultCelebrationSeconds, true},
        {-0.1f, UiTimingConfig::kDefaultCelebrationSeconds, true},
        {std::numeric_limits<float>::quiet_NaN(), UiTimingConfig::kDefaultCelebrationSeconds, true},
        {inf, UiTimingConfig::kDefaultCelebrationSeconds, true},
        {-inf, UiTimingConfig::kDefaultCelebrationSeconds, true},
    };
    for (const auto& c : cases)
    {
        config->CelebrationSeconds = c.stored;
        // A new capture for each case makes the count per case, so a warning from an earlier row
        // cannot satisfy a later one.
        ScriptLogCapture log;
        EXPECT_FLOAT_EQ(UiTimingConfig::CelebrationDuration(), c.used) << c.stored;
        EXPECT_EQ(MessagesWith(log, "UI timings: a duration of").size(), c.warns ? 1u : 0u) << c.stored;
    }
}

TEST_F(UiTimingWorld, LoadKeepsTheHeldCopyAndLeavesNoneWithoutTheAsset)
{
    UiTimingConfig::Load();
    EXPECT_FALSE(UiTimingConfig::get_Instance()) << "the test world's resources have no timings";
    const OrvanEngine::Ref<UiTimingConfig> held = OrvanEngine::ScriptableObject::CreateInstance<UiTimingConfig>();
    UiTimingConfig::set_Instance(held);
    // With an object already held, a second load must keep that same object; the comparison is by
    // pointer, so an equal copy would fail.
    UiTimingConfig::Load();
    EXPECT_EQ(UiTimingConfig::get_Instance().Get(), held.Get());
}
} // namespace
} // namespace Game::test
