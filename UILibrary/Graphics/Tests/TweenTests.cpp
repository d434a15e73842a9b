// Tweens played frame by frame on a host component, with the unscaled frame time
// the test device reports.
#include <gtest/gtest.h>

#include <vector>

#include "UILibrary/Graphics/Tweens.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
using UITweens = UIWorld;
} // namespace

TEST_F(UITweens, AHalfSecondTweenAtAnEighthASecondAFrameAppliesQuartersThenTheEnd)
{
    TestDevice::Get().unscaledDeltaTime = 0.125f;
    const Ref<GameObject> host = Element("Host", nullptr, 0, 0, 10, 10);
    const Ref<Recorder> recorder = host->AddComponent<Recorder>();
    ASSERT_TRUE(recorder);
    std::vector<float> applied;
    FloatTween tween;
    tween.m_StartValue = 0.0f;
    tween.m_TargetValue = 1.0f;
    tween.m_Duration = 0.5f;
    tween.m_IgnoreTimeScale = true;
    tween.AddOnChangedCallback(ScriptAction<float>([&applied](float v) { applied.push_back(v); }));
    TweenRunner<FloatTween> runner;
    runner.Init(recorder);
    // The first step runs as the tween starts: it already advances by one frame time.
    runner.StartTween(tween);
    for (int frame = 0; frame < 6; ++frame)
        Frame();
    EXPECT_EQ(applied, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));

    // On an inactive host the end comes at once, and no routine starts.
    applied.clear();
    host->SetActive(false);
    runner.StartTween(tween);
    EXPECT_EQ(applied, (std::vector<float>{1.0f}));
    Object::DestroyImmediate(host);
}

TEST_F(UITweens, AtTimeScaleZeroOnlyTheTweenOnUnscaledTimeMoves)
{
    TestDevice::Get().unscaledDeltaTime = 0.125f;
    const Ref<GameObject> host = Element("Host", nullptr, 0, 0, 10, 10);
    const Ref<Recorder> recorder = host->AddComponent<Recorder>();
    ASSERT_TRUE(recorder);
    auto play = [&](bool ignoreTimeScale) {
        std::vector<float> applied;
        FloatTween tween;
        tween.m_StartValue = 0.0f;
        tween.m_TargetValue = 1.0f;
        tween.m_Duration = 0.5f;
        tween.m_IgnoreTimeScale = ignoreTimeScale;
        tween.AddOnChangedCallback(ScriptAction<float>([&applied](float v) { applied.push_back(v); }));
        TweenRunner<FloatTween> runner;
        runner.Init(recorder);
        runner.StartTween(tween);
        for (int frame = 0; frame < 6; ++frame)
            Frame();
        runner.StopTween();
        return applied;
    };
    // At scale 1 the scaled tween moves as the unscaled one does.
    EXPECT_EQ(play(false), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    TestDevice::Get().timeScale = 0.0f;
    const std::vector<float> frozen = play(false);
    ASSERT_FALSE(frozen.empty());
    for (float v : frozen)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(play(true), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    Object::DestroyImmediate(host);
}
} // namespace OrvanEngine::UI::test
