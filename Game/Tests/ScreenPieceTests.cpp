// The screens' small pieces: the weighted picker's sums and its refusals, price
// lines' order, the curve settings' defaults, the state tag, and the scroll view
// that reports how far its content moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/Config/SkillsConfig.h"
#include "Game/Hud/MainScreen/UiTimingConfig.h"
#include "Game/Screens/Widgets/AnimatorSpeedFitter.h"
#include "Game/Screens/Widgets/AspectScaler.h"
#include "Game/Screens/Widgets/GraphicPulse.h"
#include "Game/Screens/Widgets/LabelCells.h"
#include "Game/Screens/Widgets/AnimatorStateTag.h"
#include "Game/Screens/Widgets/ScreenValueTypes.h"
#include "Game/Screens/Widgets/TrackedScrollRect.h"
#include "Game/Screens/Widgets/WeightedPicker.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/Image.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game
{
namespace
{
using Game::test::GameWorld;
using Game::test::MessagesWith;
using OrvanEngine::Ref;
using OrvanEngine::scripttest::ScriptLogCapture;

struct PickerWorld : GameWorld
{
    Ref<WeightedPicker> picker;
    std::vector<Ref<OrvanEngine::GameObject>> items;
    float draw = 0.0f;

    void Make(const std::vector<float>& weights)
    {
        picker = OrvanEngine::New<OrvanEngine::GameObject>("Picker")->AddComponent<WeightedPicker>();
        picker->Draw = [this] { return draw; };
        picker->entries = OrvanEngine::New<OrvanEngine::Array<Ref<WeightedEntry>>>(static_cast<int32_t>(weights.size()));
        items.clear();
        for (size_t i = 0; i < weights.size(); ++i)
        {
            items.push_back(OrvanEngine::New<OrvanEngine::GameObject>(std::string(1, static_cast<char>('A' + i))));
            Ref<WeightedEntry> e = OrvanEngine::New<WeightedEntry>();
            e->item = items.back();
            e->weight = weights[i];
            (*picker->entries)[static_cast<int32_t>(i)] = e;
        }
    }
    std::vector<float> Weights() const
    {
        std::vector<float> w;
        for (int32_t i = 0; i < picker->entries->Length(); ++i)
            w.push_back((*picker->entries)[i]->weight);
        return w;
    }
    std::string PickedAt(float r)
    {
        draw = r;
        Ref<OrvanEngine::Object> o = picker->Pick();
        return o ? o->get_name()->ToUTF8() : "none";
    }
    void TearDown() override
    {
        picker = nullptr;
        items.clear();
        GameWorld::TearDown();
    }
};

TEST_F(PickerWorld, NormalizingDividesByTheSumAndWeightsThatAddUpToNothingStayWithAWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        std::vector<float> weights;
        std::vector<float> normalized;
        size_t warnings;
    } cases[] = {
        {{1, 1, 2}, {0.25f, 0.25f, 0.5f}, 0},
        {{3}, {1}, 0},
        // Division by a sum of 0 would turn every weight into NaN.
        {{0, 0, 0}, {0, 0, 0}, 1},
        // A negative sum would flip the signs; a NaN spreads to every weight.
        {{1, -3}, {1, -3}, 1},
        {{1, nan}, {1, nan}, 1},
    };
    for (const auto& c : cases)
    {
        Make(c.weights);
        ScriptLogCapture log;
        picker->Normalize();
        const std::vector<float> got = Weights();
        ASSERT_EQ(got.size(), c.normalized.size());
        for (size_t i = 0; i < got.size(); ++i)
            if (std::isnan(c.normalized[i]))
                EXPECT_TRUE(std::isnan(got[i]));
            else
                EXPECT_FLOAT_EQ(got[i], c.normalized[i]) << "weight " << i << " of case " << c.weights.size();
        EXPECT_EQ(MessagesWith(log, "are left as they are").size(), c.warnings) << c.weights.size();
    }
}

TEST_F(PickerWorld, ThePickIsTheFirstEntryWhoseRunningSumReachesTheDrawAndNoneWhenNoneDoes)
{
    Make({0.5f, 0.5f});
    const struct
    {
        float r;
        const char* item;
    } halves[] = {{0.0f, "A"}, {0.25f, "A"}, {0.5f, "A"}, {0.5001f, "B"}, {1.0f, "B"}};
    for (const auto& c : halves)
        EXPECT_EQ(PickedAt(c.r), c.item) << c.r;

    // A weight of 0 is never the pick, not even for a draw of 0.
    Make({0, 1, 0});
    EXPECT_EQ(PickedAt(0.0f), "B");
    EXPECT_EQ(PickedAt(1.0f), "B");

    // Weights that do not reach the draw: the draw and each entry logged, nothing picked.
    Make({0.2f, 0.3f});
    {
        ScriptLogCapture log;
        EXPECT_EQ(PickedAt(0.75f), "none");
        EXPECT_EQ(MessagesWith(log, "Weighted picker: Picker found no entry for the draw 0.7500").size(), 1u);
        EXPECT_EQ(MessagesWith(log, "A weighs 0.2000").size(), 1u);
        EXPECT_EQ(MessagesWith(log, "B weighs 0.3000").size(), 1u);
    }
    // All weights 0, normalized or not: the pick fails with the warnings rather than answer an item.
    Make({0, 0});
    picker->Normalize();
    {
        ScriptLogCapture log;
        EXPECT_EQ(PickedAt(0.0f), "none");
        EXPECT_EQ(MessagesWith(log, "weighs 0.0000").size(), 2u);
    }
    // No entries: one warning, no draw.
    Make({});
    {
        ScriptLogCapture log;
        EXPECT_EQ(PickedAt(0.5f), "none");
        EXPECT_EQ(MessagesWith(log, "Weighted picker: Picker has nothing to pick from").size(), 1u);
        EXPECT_EQ(picker->get_LastDraw(), -1.0f);
    }
}

TEST_F(PickerWorld, ItsOwnDrawsLeaveTheEnginesGeneratorWhereItWas)
{
    Make({1, 1, 1, 1});
    picker->Draw = nullptr;
    // The engine's state is put back at the end: the next case finds it as it was.
    const OrvanEngine::Random::State before = OrvanEngine::Random::get_state();
    OrvanEngine::Random::InitState(1234);
    const float expected = OrvanEngine::Random::get_value();
    OrvanEngine::Random::InitState(1234);
    std::vector<float> draws;
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_TRUE(picker->Pick());
        draws.push_back(picker->get_LastDraw());
        EXPECT_GE(draws.back(), 0.0f);
        EXPECT_LE(draws.back(), 1.0f);
    }
    EXPECT_EQ(OrvanEngine::Random::get_value(), expected);
    // The picker's own stream moves on from draw to draw.
    std::sort(draws.begin(), draws.end());
    EXPECT_GT(std::unique(draws.begin(), draws.end()) - draws.begin(), 1);
    OrvanEngine::Random::set_state(before);
}

TEST(PriceLine, AnUnsetLineHasNoAmountAndLinesSortByAmountThenTextThenIdentity)
{
    PriceLine fresh;
    EXPECT_FALSE(fresh.get_HasAmount());
    EXPECT_FALSE(fresh.text.has_value());
    PriceLine zero;
    zero.amount = 0;
    zero.text = "x";
    EXPECT_TRUE(zero.get_HasAmount());
    zero.Clear();
    EXPECT_FALSE(zero.get_HasAmount());
    EXPECT_FALSE(zero.text.has_value());

    const auto line = [](int32_t amount, NullableText text) {
        PriceLine l;
        l.amount = amount;
        l.text = std::move(text);
        return l;
    };
    const PriceLine a = line(5, "a"), b = line(5, "b"), bigB = line(5, "B"), cheap = line(1, "z"), none = line(PriceLine::kNoAmount, "a");
    EXPECT_LT(PriceLine::Compare(a, b), 0);
    EXPECT_GT(PriceLine::Compare(b, a), 0);
    // Collation, not code units: "B" (66) sorts after "a" (97).
    EXPECT_LT(PriceLine::Compare(a, bigB), 0);
    EXPECT_LT(PriceLine::Compare(cheap, a), 0);
    EXPECT_GT(PriceLine::Compare(none, cheap), 0);
    // An empty or missing text: the identities decide, one way, never equal.
    const PriceLine first = line(5, ""), second = line(5, "b"), third = line(5, std::nullopt);
    EXPECT_EQ(PriceLine::Compare(first, second) < 0, first.GetHashCode() < second.GetHashCode());
    EXPECT_EQ(PriceLine::Compare(first, second), -PriceLine::Compare(second, first));
    EXPECT_NE(PriceLine::Compare(second, third), 0);
    EXPECT_EQ(PriceLine::Compare(a, a), 0);
    // Equal texts fall back to the identities too.
    const PriceLine a2 = line(5, "a");
    EXPECT_NE(PriceLine::Compare(a, a2), 0);

    std::vector<PriceLine> lines = {b, none, a, cheap};
    std::sort(lines.begin(), lines.end(), PriceLine::Less);
    std::vector<std::string> order;
    for (const PriceLine& l : lines)
        order.push_back(std::to_string(l.amount == PriceLine::kNoAmount ? -1 : l.amount) + *l.text);
    EXPECT_EQ(order, (std::vector<std::string>{"1z", "5a", "5b", "-1a"}));
}

TEST_F(PickerWorld, CurveSettingsStartAsAStraightLineTimesOne)
{
    Ref<CurveSettings> settings = OrvanEngine::New<CurveSettings>();
    ASSERT_TRUE(settings->curve);
    EXPECT_EQ(settings->factor, 1.0f);
    for (float t : {0.0f, 0.25f, 1.0f})
        EXPECT_FLOAT_EQ(settings->Evaluate(t), t);
    settings->factor = 2.0f;
    EXPECT_FLOAT_EQ(settings->Evaluate(0.25f), 0.5f);
    settings->curve = nullptr;
    EXPECT_FLOAT_EQ(settings->Evaluate(0.25f), 0.5f);

    Ref<AnimatorStateTag> tag = OrvanEngine::ScriptableObject::CreateInstance<AnimatorStateTag>();
    EXPECT_EQ(tag->get_Id(), 0);
    tag->set_Id(7);
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Target");
    tag->set_Target(go);
    EXPECT_EQ(tag->get_Id(), 7);
    EXPECT_EQ(tag->get_Target(), go);
}

struct TrackedScrollWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> root;
    Ref<TrackedScrollRect> scroll;
    std::vector<float> reported;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        root = OrvanEngine::New<OrvanEngine::GameObject>("List");
        Ref<OrvanEngine::RectTransform> view = root->AddComponent<OrvanEngine::RectTransform>();
        view->set_sizeDelta(OrvanEngine::Vector2(400, 800));
        Ref<OrvanEngine::RectTransform> rows = OrvanEngine::New<OrvanEngine::GameObject>("Rows")->AddComponent<OrvanEngine::RectTransform>();
        rows->SetParent(root->get_transform(), false);
        rows->set_sizeDelta(OrvanEngine::Vector2(800, 1600));
        root->SetActive(false);
        scroll = root->AddComponent<TrackedScrollRect>();
        scroll->set_content(rows);
        scroll->set_movementType(OrvanEngine::UI::ScrollRect::MovementType::Unrestricted);
        root->SetActive(true);
        scroll->add_Scrolled(TrackedScrollRect::ScrollDistanceHandler::Lambda([this](float d) { reported.push_back(d); }));
    }
    void TearDown() override
    {
        scroll = nullptr;
        root = nullptr;
        GameWorld::TearDown();
    }
};

TEST_F(TrackedScrollWorld, EachChangeReportsTheVerticalMoveInViewUnitsFromTheBottomItStartedAt)
{
    scroll->Start();
    EXPECT_NEAR(scroll->get_normalizedPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(scroll->get_normalizedPosition().y, 0.0f, 1e-5f);
    // Half the range in a view 800 high: 400, from the bottom set at the start.
    scroll->set_verticalNormalizedPosition(0.5f);
    scroll->Update();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0], 400.0f, 0.01f);
    // No change, no report.
    scroll->Update();
    EXPECT_EQ(reported.size(), 1u);
    // Sideways alone: reported as 0, and the last position moves on.
    scroll->set_horizontalNormalizedPosition(0.9f);
    scroll->Update();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NEAR(reported[1], 0.0f, 1e-4f);
    EXPECT_NEAR(scroll->get_LastPosition().x, 0.9f, 1e-5f);
    // Down a quarter: negative.
    scroll->set_verticalNormalizedPosition(0.25f);
    scroll->Update();
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_NEAR(reported[2], -200.0f, 0.01f);
}

TEST_F(TrackedScrollWorld, ChangesBelowTheThresholdAddUpUntilTheyPassIt)
{
    scroll->Start();
    scroll->Update();
    reported.clear();
    const float start = scroll->get_LastPosition().y;
    // Steps of 4e-6: squared 1.6e-11, 6.4e-11, then 1.44e-10 past the 1e-10 threshold.
    scroll->set_verticalNormalizedPosition(start + 4e-6f);
    scroll->Update();
    scroll->set_verticalNormalizedPosition(start + 8e-6f);
    scroll->Update();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(scroll->get_LastPosition().y, start);
    scroll->set_verticalNormalizedPosition(start + 2e-5f);
    scroll->Update();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0], 2e-5f * 800.0f, 2e-3f);
}
struct FitterWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        TuningConfig::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigSkillsData>();
        Ref<UiTimingConfig> timing = OrvanEngine::ScriptableObject::CreateInstance<UiTimingConfig>();
        timing->PoseSecondsA = 0.5f;
        timing->TurnSecondsA = 4.0f;
        UiTimingConfig::set_Instance(timing);
    }
    void TearDown() override
    {
        UiTimingConfig::set_Instance(nullptr);
        TuningConfig::Settings() = nullptr;
        GameWorld::TearDown();
    }
};

TEST_F(FitterWorld, TheSpeedMakesTheStateLastItsKindsTimingWithinItsBoundsAndEachFallbackIsToldOnce)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // A state of 2 s.
    const struct
    {
        float duration;
        float speed;
    } fits[] = {{0.5f, 4.0f}, {0.1f, 10.0f}, {500.0f, 0.01f}, {2.0f, 1.0f},
                // A tiny duration is still one: the top speed.
                {1e-9f, 10.0f},
                // No duration: the state's own length. An endless one (an attack rate of 0) too.
                {0.0f, 1.0f}, {-1.0f, 1.0f}, {inf, 1.0f}, {nan, 1.0f}};
    for (const auto& f : fits)
        EXPECT_FLOAT_EQ(AnimatorSpeedFitter::FittedSpeed(2.0f, f.duration), f.speed) << f.duration;

    const struct
    {
        int32_t kind;
        float multiplier;
        float speed;
        const char* told;   // the one line the first entry logs, if any
    } kinds[] = {
        // Combat section's first float (0.6), character section's eighth (0.5), camera's second (4), combat's eighth (5.6).
        {17, 1.0f, 1.2f / 0.6f, nullptr},
        {5, 1.0f, 1.2f / 0.5f, nullptr},
        {7, 2.0f, 1.2f / 8.0f, nullptr},
        {18, 1.0f, 1.2f / 5.6f, nullptr},
        // The screen timings' first of each pair while the state service raises no flag.
        {19, 1.0f, 1.2f / 0.5f, nullptr},
        {20, 1.0f, 1.2f / 4.0f, nullptr},
        {17, 0.0f, 1.0f, "Animator speed fitter: kind 17 gives no duration on Model; the state plays at its own length"},
        {3, 1.0f, 1.0f, "Animator speed fitter: no timing of kind 3 on Model"},
        {4, 1.0f, 1.0f, "Animator speed fitter: no timing of kind 4 on Model"},
        {6, 1.0f, 1.0f, "Animator speed fitter: no timing of kind 6 on Model"},
        // Without a view on its object there is no character to take an attack interval from.
        {1, 1.0f, 1.0f, "Animator speed fitter: no character source for kind 1 on Model; the state plays at its own length"},
    };
    for (const auto& k : kinds)
    {
        Ref<AnimatorSpeedFitter> fitter = OrvanEngine::ScriptableObject::CreateInstance<AnimatorSpeedFitter>();
        fitter->timingKind = k.kind;
        fitter->multiplier = k.multiplier;
        ScriptLogCapture log;
        EXPECT_NEAR(fitter->SpeedFor(1.2f, nullptr, "Model"), k.speed, 1e-4f) << k.kind;
        // Entered again: the same speed, the cause not told twice.
        EXPECT_NEAR(fitter->SpeedFor(1.2f, nullptr, "Model"), k.speed, 1e-4f) << k.kind;
        const std::vector<std::string> told = MessagesWith(log, "Animator speed fitter:");
        EXPECT_EQ(told, k.told ? std::vector<std::string>{k.told} : std::vector<std::string>{}) << k.kind;
        // Without an animator an entry or an exit does nothing.
        fitter->OnStateEnter(nullptr, OrvanEngine::AnimatorStateInfo{}, 0);
        fitter->OnStateExit(nullptr, OrvanEngine::AnimatorStateInfo{}, 0);
        OrvanEngine::Object::DestroyImmediate(fitter);
    }
}
TEST(AspectScaler, TheScaleBlendsLinearlyBetweenTheTallAndTheWideAspect)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float wide = AspectScaler::kWideAspect, tall = AspectScaler::kTallAspect;
    const struct
    {
        float aspect;
        float scale;
    } shared[] = {{0.6f, 1.0f}, {wide, 1.0f}, {0.45f, 0.85f}, {tall, 0.85f}, {0.5244932f, 0.925f},
                  // A camera without a rectangle: the tall screen.
                  {nan, 0.85f}};
    for (const auto& c : shared)
        EXPECT_NEAR(AspectScaler::ScaleAt(c.aspect, wide, AspectScaler::kWideScale, tall, AspectScaler::kTallScale), c.scale, 1e-4f) << c.aspect;
    // The component's own values as constructed: 0.8 on the tallest screens.
    AspectScaler own;
    EXPECT_NEAR(AspectScaler::ScaleAt(0.4864865f, own.wideAspect, own.wideScale, own.tallAspect, own.tallScale), 0.8f, 1e-5f);
    // Own aspects that make no range (equal, or the wrong way round) take one end, never divide by 0.
    EXPECT_EQ(AspectScaler::AspectBlend(0.5f, 0.5f, 0.5f), 1.0f);
    EXPECT_EQ(AspectScaler::AspectBlend(0.49f, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ(AspectScaler::AspectBlend(0.55f, 0.4f, 0.6f), 1.0f);
}

struct GraphicPulseWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> go;
    Ref<OrvanEngine::UI::Image> image;
    Ref<GraphicPulse> pulse;
    int32_t finished = 0;
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        Game::test::TestDevice::UnscaledDeltaTime() = 0.1f;
        go = OrvanEngine::New<OrvanEngine::GameObject>("Glow");
        go->AddComponent<OrvanEngine::RectTransform>();
        image = go->AddComponent<OrvanEngine::UI::Image>();
        image->set_color(OrvanEngine::Color(1.0f, 0.5f, 0.25f, 0.6f));
        pulse = go->AddComponent<GraphicPulse>();
        pulse->set_Completed([this](GraphicFlash&) { ++finished; });
        go->SetActive(false);
    }
    void TearDown() override
    {
        pulse = nullptr;
        image = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
};

TEST_F(GraphicPulseWorld, APulseRisesToTheGraphicsOwnColourAndBackOnceThenHides)
{
    const struct
    {
        float duration;
        float delay;
        std::vector<float> alphas;   // at the start, then after each frame; -1: hidden
    } cases[] = {
        // 0.1 s frames, linear: no delay starts in the frame it is played.
        {0.4f, 0.0f, {0.0f, 0.3f, 0.6f, 0.3f, -1.0f}},
        // Each half of no duration ends after one frame.
        {0.0f, 0.0f, {0.6f, 0.0f, -1.0f}},
    };
    for (const auto& c : cases)
    {
        finished = 0;
        pulse->Play(0, 0, 7, c.duration, c.delay);
        EXPECT_TRUE(go->get_activeSelf());
        std::vector<float> alphas{image->get_color().a};
        for (int frame = 0; frame < 20 && pulse->get_IsPlaying(); ++frame)
        {
            GameWorld::Frame();
            alphas.push_back(image->get_enabled() ? image->get_color().a : -1.0f);
        }
        ASSERT_EQ(alphas.size(), c.alphas.size()) << c.duration;
        for (size_t i = 0; i < alphas.size(); ++i)
            EXPECT_NEAR(alphas[i], c.alphas[i], 1e-4f) << c.duration << " frame " << i;
        // The colour is the graphic's own, whatever the pulse did to its alpha.
        EXPECT_EQ(image->get_color().r, 1.0f);
        EXPECT_EQ(image->get_color().b, 0.25f);
        EXPECT_EQ(finished, 1) << c.duration;
    }
    // Disabled mid-pulse: stopped, hidden, not finished.
    finished = 0;
    pulse->Play(0, 0, 0, 0.4f, 0.0f);
    GameWorld::Frame();
    go->SetActive(false);
    EXPECT_FALSE(pulse->get_IsPlaying());
    EXPECT_FALSE(image->get_enabled());
    EXPECT_EQ(finished, 0);
}
struct LabelCellWorld : GameWorld
{
    // A cache whose sheets are none loaded: every lookup answers none.
    struct NoSheets final : Ui::ISpriteCache
    {
        std::vector<std::string> asked;
        bool IsSheetLoaded(const std::string&) override { return false; }
        void LoadSheet(const std::string&) override {}
        void UnloadSheet(const std::string&, bool) override {}
        Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& sprite) override
        {
            asked.push_back(sheet + "/" + sprite);
            return nullptr;
        }
    };
    std::shared_ptr<NoSheets> sheets = std::make_shared<NoSheets>();
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        Ui::ServiceRegistry::set_SpriteCache(sheets);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        GameWorld::TearDown();
    }
};

TEST_F(LabelCellWorld, ACellsIconIsTheCachesLoadedSpriteAndClearedWithoutOneAndThePairSetsItsMarker)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Cell");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<LabelIconCell> cell = go->AddComponent<LabelIconCell>();
    cell->label = OrvanEngine::New<OrvanEngine::GameObject>("Label")->AddComponent<OrvanEngine::UI::Text>();
    cell->icon = OrvanEngine::New<OrvanEngine::GameObject>("Icon")->AddComponent<OrvanEngine::UI::Image>();
    cell->SetText("Settings");
    EXPECT_EQ(OrvanEngine::ToUTF8(cell->label->get_text()), "Settings");
    const SpriteRef star{"Items", "star"};
    cell->SetIcon(&star);
    cell->SetIcon(nullptr);
    EXPECT_EQ(sheets->asked, std::vector<std::string>{"Items/star"}) << "no reference asks for nothing";
    EXPECT_FALSE(cell->icon->get_sprite());
    // Without its parts it does nothing.
    Ref<LabelIconCell> bare = go->AddComponent<LabelIconCell>();
    bare->SetText("x");
    bare->SetIcon("Items", "star");

    Ref<LabelPairView> pair = go->AddComponent<LabelPairView>();
    pair->firstLabel = OrvanEngine::New<OrvanEngine::GameObject>("First")->AddComponent<OrvanEngine::UI::Text>();
    pair->marker = OrvanEngine::New<OrvanEngine::GameObject>("Marker")->AddComponent<OrvanEngine::UI::Image>();
    for (bool on : {true, false})
    {
        pair->Set("v1", "A-1", on);
        EXPECT_EQ(pair->marker->get_enabled(), on);
        EXPECT_EQ(OrvanEngine::ToUTF8(pair->firstLabel->get_text()), "v1");
    }
    OrvanEngine::Object::DestroyImmediate(go);
}
} // namespace
} // namespace Game
