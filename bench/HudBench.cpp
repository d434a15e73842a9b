// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// One HUD frame of a fight, in the game's headless test world: the four ability
// buttons refreshed from the ability service's answers (each recharging, its
// countdown and fill moving), 20 combat texts rising and fading, two icon
// layers with three flights of 10 icons each and the progress panel over a
// floor of the game model (a kill every 10 frames), against a flat
// loop making the same component writes from values worked out beforehand, in
// the same run. And the flying icons' update: 10 flights of 48 icons stepped by
// their layer, against a plain loop over the same eased arcs and rectangle
// conversions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Hud/Hud/HudProgressPanel.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "UILibrary/Controls/Slider.h"
#include "Game/Hud/Hud/FlyingIcons.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Hud/Hud/HudPopupText.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Transform.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "bench/BenchPair.h"

namespace
{
// One more than kKinds has entries. The button with index 3 takes kind 0 and is handled by the i
// == 3 tests further down, so a fifth button would need those tests changed too, or kKinds[i]
// would be read past its end.
constexpr int kButtons = 4;
constexpr int kTexts = 20;
// The frames run from time 0 to 59/60 s, so the whole run stays under one second of the 6 s
// recharge and no countdown ends within it.
constexpr int kFrames = 60;
// The progress panel hears a kill every this many frames.
constexpr int kKillEvery = 10;
// Also the modulus of the kill count, which therefore stays in 0 to 24 and leaves 25 down to 1
// kills; the "none left" text is not reached.
constexpr int32_t kAllowance = 25;
constexpr float kFrameTime = 1.0f / 60.0f;
// Whirl, Cleave and Totem.
constexpr int32_t kKinds[] = {2, 1, 14};

// The test world is a GoogleTest fixture, and the empty TestBody makes it a concrete class that
// can be a plain member. No test runner drives it, so its owner has to call SetUp and TearDown
// itself.
struct HudBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

// Every kind recharging over 6 s from the bench's clock.
class BenchQueries final : public Game::Hud::IHudAbilityQueries
{
public:
    // Set by the caller before each round of queries; nothing here advances it. The reference
    // values and the real buttons see the same times because both set it to f * kFrameTime.
    float elapsed = 0;
    bool Knows(int32_t) const override { return true; }
    // The kind shifts the recharge by 0.1 s a step, so the buttons show different values in the
    // same frame. At elapsed 0 kind 2 has 5.8 s left, kind 1 has 5.9 s and kind 14 has 4.6 s. The
    // clamp keeps the answer from going below zero once the time is over.
    float Remaining(int32_t kind) const override { return std::fmax(0.0f, 6.0f - elapsed - 0.1f * static_cast<float>(kind)); }
    // The complement of the remaining share: with 5.8 s left it is 1 - 5.8 / 6, about 0.033, and
    // it reaches 1 when Remaining is clamped to 0.
    float Readiness(int32_t kind) const override { return 1.0f - Remaining(kind) / 6.0f; }
};

// Makes a named child of the parent and returns the component asked for. Each child gets a
// RectTransform whatever T is.
template <class T>
OrvanEngine::Ref<T> HudBenchPart(const OrvanEngine::Ref<OrvanEngine::GameObject>& parent, const char* name)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    // Parented after the RectTransform is added, so the transform handed to SetParent is the one
    // the child keeps.
    go->get_transform()->SetParent(parent->get_transform(), false);
    // The RectTransform is already there, so for that type the existing one is returned and no
    // second one is added.
    if constexpr (std::is_same_v<T, OrvanEngine::RectTransform>)
        return go->GetComponent<T>();
    else
        return go->AddComponent<T>();
}

// Builds all the HUD parts that both sides of a benchmark write to. It replaces process-wide state
// (the skill table, the balance, the registered game) and puts it back or clears it on
// destruction. Two scenes must not overlap: the inner one would save the outer one's balance as
// the original, and would clear the game while the outer one still uses it.
struct HudBenchScene
{
    HudBenchWorld world;
    std::vector<OrvanEngine::Ref<Game::Hud::HudAbilityButton>> buttons;
    std::vector<OrvanEngine::Ref<Game::Hud::WorldPopupText>> texts;
    // The progress panel over floor 1 of a game model asking 25 kills.
    std::shared_ptr<Game::GameModel> model = std::make_shared<Game::GameModel>();
    // The balance found at construction, held so that the destructor can restore it.
    Game::ProgressBalance keptBalance;
    OrvanEngine::Ref<Game::Hud::HudProgressPanel> panel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> remaining;
    OrvanEngine::Ref<Game::AnimatedSlider> bar;
    HudBenchScene()
    {
        // A function-local static, so the thread is marked and the static initializers run once
        // per process, although a scene is built each time a benchmark function is entered. It
        // comes before world.SetUp(), the first step that builds on the engine.
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // The buttons name the sample skill table's abilities.
        std::ifstream file(ORVAN_SOURCE_DIR "/Assets/Resources/Config/Skills.tsv");
        // The extra parentheses around the first iterator matter: without them the line would
        // declare a function instead of a string. A file that does not open gives an empty string
        // here, not an error.
        const std::string rows((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Game::TuningConfig::Definitions() = std::make_shared<Game::SkillTable>(Game::TextTable::FromText(rows, "skills"));
        for (int i = 0; i < kButtons; ++i)
        {
            OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Button");
            go->AddComponent<OrvanEngine::RectTransform>();
            OrvanEngine::Ref<Game::Hud::HudAbilityButton> b = go->AddComponent<Game::Hud::HudAbilityButton>();
            // The frame image and the touch button sit on the button's own object, while the icon,
            // fill and both labels are children, so each of those can be switched on and off by
            // itself.
            b->Frame = go->AddComponent<OrvanEngine::UI::Image>();
            b->Touch = go->AddComponent<OrvanEngine::UI::Button>();
            b->Icon = HudBenchPart<OrvanEngine::UI::Image>(go, "Icon");
            b->CooldownFill = HudBenchPart<OrvanEngine::UI::Image>(go, "Fill");
            b->Label = HudBenchPart<OrvanEngine::UI::Text>(go, "Label");
            b->CountdownLabel = HudBenchPart<OrvanEngine::UI::Text>(go, "Countdown");
            buttons.push_back(b);
        }
        for (int i = 0; i < kTexts; ++i)
        {
            OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Text");
            go->AddComponent<OrvanEngine::RectTransform>();
            OrvanEngine::Ref<Game::Hud::WorldPopupText> t = go->AddComponent<Game::Hud::WorldPopupText>();
            t->Label = HudBenchPart<OrvanEngine::UI::Text>(go, "Label");
            t->Shadow = HudBenchPart<OrvanEngine::UI::Text>(go, "Shadow");
            texts.push_back(t);
        }
        // Saved before the next line overwrites the allowances; in the other order the destructor
        // would restore the bench's own values.
        keptBalance = Game::ProgressBalance::Current();
        Game::ProgressBalance::Current().allowances = {kAllowance, 0, 0, 0, 0, 3};
        // Each text is added only if its key is missing. The destructor does not take these
        // entries out, so a later scene in the same process can find them already there. Both
        // sides get their wording from GetRemainingText, so they agree whichever text the table
        // holds.
        for (const auto& [key, text] : {std::pair{Game::Hud::HudProgressPanel::kNoneLeftKey, "No kills left"},
                                        {Game::Hud::HudProgressPanel::kOneLeftKey, "1 kill left"},
                                        {Game::Hud::HudProgressPanel::kSeveralLeftKey, "$count$ kills left"}})
            if (!Game::LocalizedText::ActiveTable().ContainsKey(key))
                Game::LocalizedText::ActiveTable().Add(key, text);
        // The model is registered first and filled afterwards; this works because the registry and
        // the scene are given the same shared object, and the panel is not woken until the end of
        // the constructor.
        Game::ServiceRegistry::set_Game(model);
        model->player = std::make_shared<Game::Player>();
        // This character is the hero that Kill passes as the killer, as characters[0], so the list
        // must not be empty.
        model->player->characters.push_back(std::make_shared<Game::Character>());
        auto definition = std::make_shared<Game::FloorDefinition>();
        definition->Kind = Game::FloorKind::Numbered;
        model->currentFloor = std::make_shared<Game::FloorState>();
        model->currentFloor->definition = definition;
        model->currentFloor->battlefield = std::make_shared<Game::Battlefield>();
        model->currentFloor->floorNumber = 1;
        model->currentFloor->phase = 4;
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Progress");
        go->AddComponent<OrvanEngine::RectTransform>();
        panel = go->AddComponent<Game::Hud::HudProgressPanel>();
        const OrvanEngine::Ref<OrvanEngine::RectTransform> view = HudBenchPart<OrvanEngine::RectTransform>(go, "ProgressView");
        remaining = HudBenchPart<OrvanEngine::UI::Text>(view->get_gameObject(), "Remaining");
        const OrvanEngine::Ref<OrvanEngine::UI::Slider> slider = HudBenchPart<OrvanEngine::UI::Slider>(view->get_gameObject(), "Bar");
        // The animated bar goes on the same object as the slider it accompanies, not on a child.
        bar = slider->get_gameObject()->AddComponent<Game::AnimatedSlider>();
        panel->ProgressView = view->get_gameObject();
        panel->DifficultyView = HudBenchPart<OrvanEngine::RectTransform>(go, "DifficultyView")->get_gameObject();
        panel->RemainingText = remaining;
        panel->ProgressBar = bar;
        // Called by hand, and last: by now the views, the text and the bar are assigned and the
        // game with its floor is registered.
        panel->Awake();
    }
    // Undoes the constructor's global changes before the world is torn down. The body runs before
    // any member is destroyed, so model and keptBalance are still valid here.
    ~HudBenchScene()
    {
        Game::ServiceRegistry::set_Game(nullptr);
        Game::ProgressBalance::Current() = keptBalance;
        Game::TuningConfig::Definitions() = nullptr;
        world.TearDown();
    }
    // A kill of an enemy by the hero, as the floor counts it; the kills start again once the floor's are made.
    void Kill()
    {
        // The count is raised before the panel is told of the death, so whatever the panel reads
        // in response already includes this kill. The modulo takes 24 back to 0, which lets the
        // benchmark repeat without end.
        Game::Player& player = *model->player;
        player.SetUseCount((player.GetUseCount(false) + 1) % kAllowance, false);
        // The enemy exists only for this call, so nothing may hold on to its address afterwards.
        Game::Character enemy;
        enemy.IsEnemy = true;
        panel->OnCharacterDied(&enemy, player.characters[0].get(), false, {});
    }
};

// Both sides write to the same components of one scene. One call of either side covers all 60
// frames, so the time reported is for 60 frames and not for one.
void HudFrameAgainstAFlatLoop(benchmark::State& state)
{
    HudBenchScene s;
    BenchQueries queries;
    // The reference's values, worked out before it runs: per frame and button the look, per frame and text its place and alpha.
    std::vector<Game::Hud::HudAbilityLook> looks;
    // Both tables are flat and ordered by frame first: a look is at f * 4 + i and a popup at f *
    // 20 + i, so frame 10 of button 2 is looks[42]. The loops that fill them must keep this order,
    // since the reference reads by index.
    std::vector<Game::Hud::PopupFrame> frames;
    for (int f = 0; f < kFrames; ++f)
    {
        queries.elapsed = static_cast<float>(f) * kFrameTime;
        for (int i = 0; i < kButtons; ++i)
            looks.push_back(Game::Hud::DecideAbilityLook(true, true, i == 3, i != 3, i == 3 ? 0 : queries.Remaining(kKinds[i % 3]), i == 3 ? 0 : queries.Readiness(kKinds[i % 3])));
        // The arguments 0.35, 1 and 160 must stay equal to those given to Play below, or the two
        // sides would show different motion. All 20 texts start together, so their entries within
        // a frame are equal.
        for (int i = 0; i < kTexts; ++i)
            frames.push_back(Game::Hud::PopupAt(static_cast<float>(f) * kFrameTime, 0.35f, 1.0f, 160.0f));
    }
    const OrvanEngine::Ref<OrvanEngine::String> name = OrvanEngine::String::New("WHIRL");
    // The panel's: per frame the text (made again only when the count changes) and the bar's target.
    struct PanelFrame
    {
        OrvanEngine::Ref<OrvanEngine::String> text;
        float target = 0;
        bool changed = false;
    };
    std::vector<PanelFrame> panelFrames;
    {
        // Follows the same count as Kill, without touching the model. From a count of 0, frame 0
        // makes it 1 and leaves 24, frames 1 to 9 change nothing, frame 10 leaves 23, and frame
        // 50, the last kill, leaves 19.
        int32_t kills = static_cast<int32_t>(s.model->player->GetUseCount(false));
        // No real count is -1, so the first frame is marked as changed.
        int32_t shown = -1;
        for (int f = 0; f < kFrames; ++f)
        {
            if (f % kKillEvery == 0)
                kills = (kills + 1) % kAllowance;
            const int32_t left = kAllowance - kills;
            PanelFrame frame;
            frame.changed = left != shown;
            shown = left;
            // The string is made here, ahead of the measured loop, so the reference pays only for
            // setting it.
            frame.text = OrvanEngine::String::New(Game::Hud::HudProgressPanel::GetRemainingText(left));
            frame.target = Game::Hud::KillBarFor(left, kAllowance).value;
            panelFrames.push_back(frame);
        }
    }
    // The panel shows its view before the run, as in a fight under way.
    s.panel->Update();
    // Two layers, three flights of 10 icons each, far longer than the run: every frame steps all 60.
    struct PlainIcon
    {
        OrvanEngine::Ref<OrvanEngine::RectTransform> container;
        OrvanEngine::Ref<OrvanEngine::Transform> transform;
        OrvanEngine::Vector2 start, target, arc;
        float duration, elapsed;
    };
    // The reference copies each icon's path and time but shares its transform with the layer, so
    // both sides move the same objects while each keeps its own elapsed time.
    std::vector<OrvanEngine::Ref<Game::Hud::FlyingIconLayer>> layers;
    std::vector<PlainIcon> plain;
    for (int l = 0; l < 2; ++l)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Icons");
        const OrvanEngine::Ref<OrvanEngine::RectTransform> container = go->AddComponent<OrvanEngine::RectTransform>();
        const OrvanEngine::Ref<Game::Hud::FlyingIconLayer> layer = go->AddComponent<Game::Hud::FlyingIconLayer>();
        layer->Initialize(nullptr);
        for (int f = 0; f < 3; ++f)
            layer->Launch({}, nullptr, false, 10, false, nullptr, -1, OrvanEngine::Color(1, 1, 1, 1), OrvanEngine::Vector2(500.0f + 10.0f * f, 300),
                          OrvanEngine::Vector2(60, 600), 30, OrvanEngine::Vector2(1.0e6f, 2.0e6f), OrvanEngine::Vector2(0.5f, 0.5f), 300);
        // Read after the launches, so the start, end, arc and duration are the ones the layer
        // itself worked out for each icon.
        for (const auto& flight : layer->get_Flights())
            for (int i = 0; i < flight->count; ++i)
            {
                const Game::FlyingIconSlot& e = flight->Slot(i);
                plain.push_back({container, e.transform, OrvanEngine::Vector2(e.startX, e.startY), OrvanEngine::Vector2(e.endX, e.endY),
                                 OrvanEngine::Vector2(e.arcX, e.arcY), e.duration, e.elapsed});
            }
        layers.push_back(layer);
    }
    // Two layers by three flights by 10 icons. If the layer held fewer, the two sides would not be
    // doing equal work, and the result is rejected at the end.
    bool ok = plain.size() == 60u;
    benchpair::RunPair(
        state, 1,
        [&] {
            // Repeated at the start of every call, because the frame loop begins again at elapsed
            // 0 and the buttons and texts must begin with it. The flights and the kill count are
            // not reset; they carry on from call to call.
            for (int i = 0; i < kButtons; ++i)
                s.buttons[static_cast<size_t>(i)]->Setup(i == 3 ? 0 : kKinds[i], i == 3);
            for (const auto& t : s.texts)
                t->Play("37", OrvanEngine::Color(1, 1, 1, 1), 112, OrvanEngine::Vector2(100, 100), 0.35f, 1.0f, 160.0f);
            for (int f = 0; f < kFrames; ++f)
            {
                queries.elapsed = static_cast<float>(f) * kFrameTime;
                for (int i = 0; i < kButtons; ++i)
                    s.buttons[static_cast<size_t>(i)]->Refresh(true, true, queries);
                // The first step is zero, so in frame f a text has run f * kFrameTime, the time
                // its precomputed popup was made for.
                for (const auto& t : s.texts)
                    t->Step(f == 0 ? 0.0f : kFrameTime);
                for (const auto& layer : layers)
                    layer->Advance(kFrameTime);
                // The kill comes before the panel's Update, so the same frame takes it up. It
                // happens in frames 0, 10, 20, 30, 40 and 50, six times a call.
                if (f % kKillEvery == 0)
                    s.Kill();
                s.panel->Update();
            }
            // Looks at the state after the last frame: the first button has about 4.8 s left and
            // must still count down, the last text must still be playing, and the panel must have
            // no update pending. One failed call keeps ok false for good.
            ok = ok && s.buttons[0]->get_Look().countdownShown && s.texts.back()->get_IsPlaying() && !s.panel->get_ProgressDirty() && s.panel->get_Required() == kAllowance;
        },
        [&] {
            for (int f = 0; f < kFrames; ++f)
            {
                for (int i = 0; i < kButtons; ++i)
                {
                    const Game::Hud::HudAbilityLook& l = looks[static_cast<size_t>(f * kButtons + i)];
                    const auto& b = s.buttons[static_cast<size_t>(i)];
                    b->Touch->set_interactable(l.interactable);
                    b->Frame->set_enabled(true);
                    b->Label->set_enabled(l.state == Game::Hud::HudButtonState::Ability);
                    b->CountdownLabel->set_enabled(l.countdownShown);
                    // The label is rewritten only when its number differs from the frame before.
                    // Testing f == 0 first also keeps the index from going below zero. Unlike the
                    // panel's text, this string is made inside the loop, so its cost counts for
                    // the reference.
                    if (f == 0 || l.countdown != looks[static_cast<size_t>((f - 1) * kButtons + i)].countdown)
                        b->CountdownLabel->set_text(OrvanEngine::String::New(std::to_string(l.countdown)));
                    b->CooldownFill->set_enabled(l.fillShown);
                    b->CooldownFill->set_fillAmount(l.fillAmount);
                }
                for (int i = 0; i < kTexts; ++i)
                {
                    const Game::Hud::PopupFrame& p = frames[static_cast<size_t>(f * kTexts + i)];
                    const auto& t = s.texts[static_cast<size_t>(i)];
                    // The base of (100, 100) is the position passed to Play; only the rise is
                    // added, and only to y.
                    t->get_transform().As<OrvanEngine::RectTransform>()->set_anchoredPosition(OrvanEngine::Vector2(100, 100 + p.rise));
                    t->Label->set_color(OrvanEngine::Color(1, 1, 1, p.alpha));
                    t->Shadow->set_color(OrvanEngine::Color(0, 0, 0, p.alpha));
                }
                const PanelFrame& panel = panelFrames[static_cast<size_t>(f)];
                // The text follows the changed flag and the bar follows the kill frames. The two
                // coincide, since every kill changes the number left.
                if (panel.changed)
                    s.remaining->set_text(panel.text);
                if (f % kKillEvery == 0)
                    s.bar->AnimateTo(std::nullopt, nullptr, panel.target, Game::Hud::HudProgressPanel::kProgressSeconds, 0.0f);
                for (PlainIcon& p : plain)
                {
                    // Kept between calls, as the layer keeps its own time, so the icons move on
                    // along their arcs and do not start over.
                    p.elapsed += kFrameTime;
                    // Clamped to 0 to 1, so an icon past its duration would rest at the end of its
                    // path.
                    const float t = std::fmin(std::fmax(p.elapsed / p.duration, 0.0f), 1.0f);
                    const float e = Game::Easing::Evaluate(4, t);
                    // The easing shapes only the straight part; the arc uses the plain t. The sine
                    // is 0 at the start, 1 at t = 0.5 and practically 0 at the end, so the full
                    // arc is added halfway through the time, wherever the eased point then is.
                    const OrvanEngine::Vector2 at = OrvanEngine::Vector2::Lerp(p.start, p.target, e) + p.arc * std::sin(t * 3.14159265f);
                    OrvanEngine::Vector3 world;
                    // If the point cannot be converted, the icon keeps its last position for this
                    // frame.
                    if (OrvanEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(p.container, at, nullptr, world))
                        p.transform->set_position(world);
                }
            }
            benchmark::DoNotOptimize(name);
        });
    // All three flights of each layer must still be in the air after the last call; a landed
    // flight would mean that some calls stepped fewer than 60 icons.
    for (const auto& layer : layers)
        ok = ok && layer->get_ActiveCount() == 3;
    // Checked once after the pair has run, so a run that did not show the expected state is
    // reported as an error.
    if (!ok)
        state.SkipWithError("the HUD frame did not show the recharge, the texts, the flights and the panel's kills");
}
BENCHMARK(HudFrameAgainstAFlatLoop)->Unit(benchmark::kMicrosecond);

// Measures the icons alone. Of the scene it needs only the started engine and world; the buttons,
// texts and panel are built but not touched.
void FlyingIconsAgainstAPlainLoop(benchmark::State& state)
{
    HudBenchScene s;
    constexpr int kFlights = 10, kIcons = 48;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Icons");
    const OrvanEngine::Ref<OrvanEngine::RectTransform> container = go->AddComponent<OrvanEngine::RectTransform>();
    const OrvanEngine::Ref<Game::Hud::FlyingIconLayer> layer = go->AddComponent<Game::Hud::FlyingIconLayer>();
    layer->Initialize(nullptr);
    // Flights far longer than the run: every call steps all 480 icons and none lands.
    for (int f = 0; f < kFlights; ++f)
        layer->Launch({}, nullptr, false, kIcons, false, nullptr, -1, OrvanEngine::Color(1, 1, 1, 1), OrvanEngine::Vector2(500.0f + 10.0f * f, 300),
                      OrvanEngine::Vector2(60, 600), 100, OrvanEngine::Vector2(1.0e6f, 2.0e6f), OrvanEngine::Vector2(0.5f, 0.5f), 300);
    // No container here, unlike the other benchmark's record: there is a single layer, so all
    // icons share one rectangle.
    struct Plain
    {
        OrvanEngine::Ref<OrvanEngine::Transform> transform;
        OrvanEngine::Vector2 start, target, arc;
        float duration, elapsed;
    };
    std::vector<Plain> plain;
    for (const auto& flight : layer->get_Flights())
        for (int i = 0; i < flight->count; ++i)
        {
            const Game::FlyingIconSlot& e = flight->Slot(i);
            plain.push_back({e.transform, OrvanEngine::Vector2(e.startX, e.startY), OrvanEngine::Vector2(e.endX, e.endY), OrvanEngine::Vector2(e.arcX, e.arcY),
                             e.duration, e.elapsed});
        }
    bool ok = plain.size() == static_cast<size_t>(kFlights * kIcons);
    // One call is one frame here, against 60 in the HUD benchmark, so the two benchmarks' times
    // are not on the same scale.
    benchpair::RunPair(
        state, 1, [&] { layer->Advance(kFrameTime); },
        [&] {
            for (Plain& p : plain)
            {
                // The same arithmetic as in the HUD benchmark's reference loop; a change to the
                // path has to be made in both.
                p.elapsed += kFrameTime;
                const float t = std::fmin(std::fmax(p.elapsed / p.duration, 0.0f), 1.0f);
                const float e = Game::Easing::Evaluate(4, t);
                const OrvanEngine::Vector2 at = OrvanEngine::Vector2::Lerp(p.start, p.target, e) + p.arc * std::sin(t * 3.14159265f);
                OrvanEngine::Vector3 world;
                if (OrvanEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(container, at, nullptr, world))
                    p.transform->set_position(world);
            }
        });
    // A landed flight would leave fewer than 10 active, and later calls would have stepped fewer
    // than the 480 icons the plain loop always steps.
    ok = ok && layer->get_ActiveCount() == kFlights;
    if (!ok)
        state.SkipWithError("the flights did not stay in the air");
}
BENCHMARK(FlyingIconsAgainstAPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace

// Stands outside the unnamed namespace because it defines the program's main, which runs both
// benchmarks registered above.
BENCHMARK_MAIN();
