// The HUD's banner: a plain one fades its texts in, a stamp slams them in with a
// thud each; both hold two units from the opening's end, so they end together.
// An empty title moves the subtitle up; only a coloured banner takes the tint
// material. A notice plays its sound, waits its steps and completes once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/MainScreen/BannerOverlay.h"
#include "Game/Hud/MainScreen/ResultNotice.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

class ThudCounter final : public Hud::IGameAudio
{
public:
    std::vector<std::string> calls;
    void PlayById(int32_t id, const Hud::PlayParams& p) override
    {
        calls.push_back(std::to_string(id) + " pitch " + std::to_string(p.pitchMin).substr(0, 3) + " delay " + std::to_string(p.delayMin).substr(0, 4));
    }
    void PlayFromGroup(int32_t, const Hud::PlayParams&) override {}
    void PlayFromGroupCapped(int32_t, int32_t, const Hud::PlayParams&) override {}
    void PlayByIdIfSilent(int32_t, const Hud::PlayParams&) override {}
    void PlayAtDistance(int32_t, const OrvanEngine::Vector3&) override {}
    int32_t CountPlaying(int32_t) override { return 0; }
    int32_t CountPlayingInGroup(int32_t) override { return 0; }
    void SetMusic(int32_t) override {}
    int32_t GetMusicCategory() override { return 0; }
    void SetAmbience(int32_t) override {}
    void StartFloorMusic(int32_t) override {}
    void StopSounds() override {}
    void ApplySoundSetting() override {}
    void TransitionToSnapshot(int32_t, float) override {}
    int32_t GetCurrentSnapshot() override { return 0; }
    int32_t RangeInt(int32_t min, int32_t) override { return min; }
    float Range(float min, float) override { return min; }
};

struct BannerWorld : GameWorld
{
    ThudCounter audio;
    Ref<BannerOverlay> banner;
    Ref<OrvanEngine::Material> tint;

    Ref<OrvanEngine::GameObject> Part(const char* name, const Ref<OrvanEngine::Transform>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent, false);
        return go;
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        Hud::SetGameAudioForTests(&audio);
        TestDevice::UnscaledDeltaTime() = 0.05f;
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Banner");
        root->AddComponent<OrvanEngine::RectTransform>();
        banner = root->AddComponent<BannerOverlay>();
        Ref<OrvanEngine::GameObject> panel = Part("Panel", root->get_transform());
        banner->Panel = panel->get_transform().As<OrvanEngine::RectTransform>();
        banner->Background = panel->AddComponent<OrvanEngine::UI::Image>();
        for (bool title : {true, false})
        {
            Ref<OrvanEngine::GameObject> go = Part(title ? "Title" : "Subtitle", panel->get_transform());
            go->AddComponent<OrvanEngine::CanvasGroup>();
            Ref<OrvanEngine::UI::Text> text = go->AddComponent<OrvanEngine::UI::Text>();
            Ref<CanvasFader> fader = go->AddComponent<CanvasFader>();
            (title ? banner->TitleText : banner->SubtitleText) = text;
            (title ? banner->TitleFader : banner->SubtitleFader) = fader;
        }
        tint = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        Ui::ServiceRegistry::SetObject(Ui::UiService::OverlayMaterial, tint);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::SetObject(Ui::UiService::OverlayMaterial, nullptr);
        Hud::SetGameAudioForTests(nullptr);
        GameWorld::TearDown();
    }
    // Frames until the banner hides, and the first frame at which the title was fully scaled and opaque.
    struct Run
    {
        int frames = 0;
        int titleShownAt = -1;
        float largestTitleScale = 0;
    };
    Run PlayThrough()
    {
        Run run;
        for (; run.frames < 400 && banner->get_IsPlaying(); ++run.frames)
        {
            Frame();
            const float scale = banner->TitleText->get_transform()->get_localScale().x;
            run.largestTitleScale = std::max(run.largestTitleScale, scale);
            if (run.titleShownAt < 0 && !banner->TitleFader->get_IsHidden() && !banner->TitleFader->get_IsFading() && scale == 1.0f)
                run.titleShownAt = run.frames;
        }
        return run;
    }
};

TEST_F(BannerWorld, APlainAndAStampedBannerHoldFromTheOpeningsEndAndEndTogether)
{
    ScriptLogCapture log;
    banner->Play("Floor 2", "Bone Hall", BannerOverlay::kPlain);
    const Run plain = PlayThrough();
    EXPECT_TRUE(audio.calls.empty()) << "a plain banner is silent";
    EXPECT_EQ(plain.largestTitleScale, 1.0f);
    EXPECT_EQ(banner->TitleText->get_text()->ToUTF8(), "FLOOR 2");
    EXPECT_FALSE(banner->TitleText->get_enabled()) << "hidden at the end";

    banner->Play("Boss", "Bone King", BannerOverlay::kStamp);
    const Run stamp = PlayThrough();
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"80 pitch 0.9 delay 0.10", "80 pitch 0.8 delay 0.10"}));
    EXPECT_EQ(stamp.largestTitleScale, BannerOverlay::kStampScale) << "it slams in from five times its size";
    EXPECT_EQ(banner->get_StampShakes(), 0) << "no scene camera: no shake";
    // 0.5 opening + 2 hold + 0.2 close at 0.05 s a frame, whichever the style.
    EXPECT_EQ(stamp.frames, plain.frames);
    EXPECT_NEAR(plain.frames, 54, 3);
    // The stamp shows its full text later, so for a shorter part of the same hold.
    EXPECT_GT(stamp.titleShownAt, plain.titleShownAt);
    EXPECT_EQ(MessagesWith(log, "Banner: \"BOSS\" and \"BONE KING\" stamped").size(), 1u);
}

TEST_F(BannerWorld, AnEmptyTitleLiftsTheSubtitleAndOnlyAColourTakesTheTintMaterial)
{
    struct Case
    {
        const char* title;
        OrvanEngine::Color colour;
        float subtitleY;
        bool tinted;
    };
    const Case cases[] = {
        {"Won", OrvanEngine::Color(1, 1, 1, 1), BannerOverlay::kSubtitleDrop, false},
        {"", OrvanEngine::Color(1, 1, 1, 1), 0.0f, false},
        {"Lost", OrvanEngine::Color(1, 0.2f, 0.2f, 1), BannerOverlay::kSubtitleDrop, true},
        {"Half", OrvanEngine::Color(1, 1, 1, 0.5f), BannerOverlay::kSubtitleDrop, true},   // not quite white
    };
    for (const Case& c : cases)
    {
        banner->Play(c.title, "sub", BannerOverlay::kPlain, c.colour);
        Frame();
        EXPECT_EQ(banner->SubtitleText->get_rectTransform()->get_anchoredPosition().y, c.subtitleY) << c.title;
        EXPECT_EQ(banner->Background->get_material().Get() == tint.Get(), c.tinted) << c.title;
        EXPECT_EQ(banner->Background->get_color(), c.colour) << c.title;
    }
    // A new banner during a run starts over: the panel closed, the texts hidden.
    banner->Play("Again", "", BannerOverlay::kStamp);
    EXPECT_EQ(banner->get_Style(), BannerOverlay::kStamp);
    Frame();
    EXPECT_EQ(banner->Panel->get_localScale().y, 0.0f);
    EXPECT_TRUE(banner->TitleFader->get_IsHidden());
}
class CountedNotice final : public ResultNotice
{
public:
    using ResultNotice::ResultNotice;
    int completed = 0;

protected:
    void OnCompleted() override { ++completed; }
};

TEST_F(BannerWorld, ANoticeWithoutAGameOrAHudPlaysItsSoundWaitsAndCompletesOnce)
{
    // Only a menu id (option 0): no follow-up window; no game: no pause, no heal; no HUD: no banner.
    auto notice = std::make_shared<CountedNotice>("Won", "Floor 2", ResultNotice::kGeneralSound);
    notice->set_MenuId(36);
    notice->set_Heal(true);
    notice->set_SkipCalmCheck(true);
    // Paused: the waits count the real frame time the test world gives.
    OrvanEngine::Time::set_timeScale(0.0f);
    OrvanEngine::Enumerator routine = notice->Run();
    int steps = 0;
    while (steps < 200 && routine->MoveNext())
        ++steps;
    OrvanEngine::Time::set_timeScale(1.0f);
    EXPECT_EQ(notice->completed, 1);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"10 pitch 1.0 delay 0.00"}));
    // 0.5 + 0.1 + 2 s of 0.05 s steps.
    EXPECT_NEAR(steps, 52, 3);
    // The factories: sound 10 and no calm check; the second also resumes and heals.
    const auto general = ResultNotice::Create("a", "b");
    const auto healing = ResultNotice::CreateResumingAndHealing("a", "b");
    EXPECT_EQ(general->get_SoundId(), ResultNotice::kGeneralSound);
    EXPECT_TRUE(general->get_SkipCalmCheck());
    EXPECT_FALSE(general->get_Heal() || general->get_ResumeCombat() || general->get_Stamp());
    EXPECT_TRUE(healing->get_Heal() && healing->get_ResumeCombat() && healing->get_SkipCalmCheck());
}
} // namespace
} // namespace Game::test
