// The loading view: its sprite sheet kept only while visible on low tiers, its
// fades, and the start-up choice list with its ten rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/UiStyle.h"
#include "Game/CoreServices/LoadingView.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using EngineObject = OrvanEngine::GameObject;

// Records the load and unload calls in order, so a case can compare the whole sequence. A case may
// also set the loaded flag itself to put the cache in a given state without adding a call.
struct Sheets final : Ui::ISpriteCache
{
    bool loaded = false;
    std::vector<std::string> calls;
    // One flag serves whatever name is asked for, which is enough while a case deals with a single
    // sheet.
    bool IsSheetLoaded(const std::string&) override { return loaded; }
    void LoadSheet(const std::string& name) override
    {
        loaded = true;
        calls.push_back("load " + name);
    }
    void UnloadSheet(const std::string& name, bool) override
    {
        loaded = false;
        calls.push_back("unload " + name);
    }
};

// Starts without a choice, so an empty value means that nothing has been reported yet. A later
// report replaces an earlier one.
struct Target final : Core::IChoiceTarget
{
    NullableText chosen;
    NullableText GetChosenIdentifier() const override { return chosen; }
    void SetChosenIdentifier(const std::string& id) override { chosen = id; }
};

// Builds the view by hand: the fader and progress bar on the root, and under it a choice panel
// holding the row template and the list. The cases drive the view's own methods and step frames,
// then read components and the recorded sheet calls.
struct LoadingViews : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        CoreTestDevice::Reset();
        Ui::ServiceRegistry::set_SpriteCache(sheets);
        // The view as its prefab holds it: fader, bar, a choice panel with a row template.
        root = OrvanEngine::New<EngineObject>("LoadingView");
        view = root->AddComponent<Core::LoadingView>();
        root->AddComponent<OrvanEngine::RectTransform>();
        root->AddComponent<OrvanEngine::CanvasGroup>();
        view->Fader = root->AddComponent<CanvasFader>();
        root->AddComponent<OrvanEngine::UI::Slider>();
        view->ProgressBar = root->AddComponent<AnimatedSlider>();
        Ref<EngineObject> panel = OrvanEngine::New<EngineObject>("ChoicePanel");
        panel->get_transform()->SetParent(root->get_transform());
        view->ChoicePanel = panel;
        Ref<EngineObject> row = OrvanEngine::New<EngineObject>("Row");
        row->get_transform()->SetParent(panel->get_transform());
        Ref<Core::ChoiceListRow> r = row->AddComponent<Core::ChoiceListRow>();
        r->Background = row->AddComponent<OrvanEngine::UI::Image>();
        r->Text1 = Label(row, "Name");
        r->Text2 = Label(row, "Title");
        r->Text3 = Label(row, "Detail");
        // The list wakes with its panel, once its fields are set.
        Ref<EngineObject> listObject = OrvanEngine::New<EngineObject>("List");
        listObject->SetActive(false);
        listObject->get_transform()->SetParent(panel->get_transform());
        view->Choices = listObject->AddComponent<Core::ChoiceList>();
        view->Choices->RowTemplate = row;
        view->Choices->RowParent = panel->get_transform();
        listObject->SetActive(true);
        // The panel is switched off only after the list has been activated under it. An object
        // under an inactive parent does not wake, so the other order would hold the list back and
        // leave it without its rows.
        panel->SetActive(false);
    }
    void TearDown() override
    {
        // Destroying the root takes the panel, the rows and the labels with it. The sprite cache
        // is still registered at this point, should the view need it while it goes.
        OrvanEngine::Object::DestroyImmediate(root);
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        // The override is a static and would otherwise carry this case's tier into the next one.
        AppSettings::TierOverride = 0;
        GameWorld::TearDown();
    }
    // A text on a child of its own: one graphic an object.
    static Ref<OrvanEngine::UI::Text> Label(const Ref<EngineObject>& parent, const char* name)
    {
        Ref<EngineObject> child = OrvanEngine::New<EngineObject>(name);
        child->get_transform()->SetParent(parent->get_transform());
        return child->AddComponent<OrvanEngine::UI::Text>();
    }
    static std::string TextOf(const Ref<OrvanEngine::UI::Text>& text) { return text->get_text()->ToUTF8(); }
    std::shared_ptr<Sheets> sheets = std::make_shared<Sheets>();
    Ref<EngineObject> root;
    Ref<Core::LoadingView> view;
};
} // namespace

TEST_F(LoadingViews, TheSheetIsKeptOnlyWhileVisibleOnLowTiersAndHidingAnInactiveViewStartsNoFade)
{
    struct Case
    {
        int32_t tier;
        std::vector<std::string> calls;
    };
    // On tier 1 the sheet is loaded on showing and unloaded on hiding. On tiers 2 and 3 the view
    // leaves the cache alone, so no call is expected.
    const Case cases[] = {{1, {"load Loading", "unload Loading"}}, {2, {}}, {3, {}}};
    for (const Case& c : cases)
    {
        AppSettings::TierOverride = c.tier;
        sheets->calls.clear();
        sheets->loaded = false;
        view->SetVisible(true);
        EXPECT_TRUE(view->get_IsVisible());
        // SetVisible takes full effect at once, without a fade to wait for.
        EXPECT_FLOAT_EQ(view->Fader->Group->get_alpha(), 1.0f);
        view->SetVisible(false);
        EXPECT_FALSE(view->get_IsVisible());
        // Hidden again while inactive: at once, no fade.
        sheets->loaded = c.tier == 1;
        // The flag was set again without a recorded call, so on tier 1 Hide has a sheet to drop
        // although the view is already inactive. The expected sequence there is load, unload,
        // unload.
        view->Hide();
        EXPECT_FALSE(view->get_IsFading());
        std::vector<std::string> expected = c.calls;
        if (c.tier == 1)
            expected.push_back("unload Loading");
        EXPECT_EQ(sheets->calls, expected) << c.tier;
    }
    // Shown: active at once, the fade running; shown again, one fade still.
    AppSettings::TierOverride = 3;
    // Starts from a hidden view, so that the visibility checked next comes from Show.
    view->SetVisible(false);
    view->Show();
    EXPECT_TRUE(view->get_IsVisible());
    EXPECT_TRUE(view->get_IsFading());
    view->Show();
    EXPECT_TRUE(view->get_IsFading());
    view->SetVisible(true);
    EXPECT_FALSE(view->get_IsFading()) << "a visibility change stops the fade";
    EXPECT_FLOAT_EQ(view->ProgressBar->get_Value(), 0.0f);
}

TEST_F(LoadingViews, ThreeChoicesShowThreeRowsAndTheLastClickBeforeTheNextFrameWins)
{
    Core::ChoiceList& list = *view->Choices;
    // The ten rows exist before any choice is shown, copied from the template and inactive.
    // Showing choices fills and activates as many as there are entries.
    ASSERT_EQ(list.Rows.size(), 10u);
    for (const Ref<Core::ChoiceListRow>& row : list.Rows)
        EXPECT_FALSE(row->get_gameObject()->get_activeSelf());
    auto target = std::make_shared<Target>();
    // An entry is its identifier followed by three texts. Rows put the second text in the first
    // label, so for s2 Text1 shows Server two and Text2 shows Two.
    const std::vector<Core::ChoiceEntry> entries = {{"s1", "One", "Server one", "12 ms"}, {"s2", "Two", "Server two", "40 ms"}, {"s3", "Three", "Server three", "9 ms"}};
    // Starting the coroutine runs it up to its first wait, which is why the panel and rows can be
    // checked before any frame has passed.
    Ref<OrvanEngine::Coroutine> running = view->StartCoroutine(view->ShowChoices(target, entries));
    EXPECT_TRUE(view->ChoicePanel->get_activeSelf());
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(list.Rows[i]->get_gameObject()->get_activeSelf(), i < 3) << i;
    // Rows are coloured by their index from 0, so the first and third match.
    EXPECT_EQ(list.Rows[0]->Background->get_color(), UiStyle::EvenRowColor);
    EXPECT_EQ(list.Rows[1]->Background->get_color(), UiStyle::OddRowColor);
    EXPECT_EQ(list.Rows[2]->Background->get_color(), UiStyle::EvenRowColor);
    EXPECT_EQ(TextOf(list.Rows[1]->Text1), "Server two") << "the second text first";
    EXPECT_EQ(TextOf(list.Rows[1]->Text2), "Two");
    EXPECT_EQ(TextOf(list.Rows[1]->Text3), "40 ms");
    // A frame without a click must leave the target empty and the coroutine waiting.
    Frame();
    EXPECT_FALSE(target->chosen);
    // Both clicks land before the coroutine runs again. It reads the choice on the next frame,
    // finds s3, reports it and closes the panel in that same frame.
    list.Rows[0]->OnClick();
    list.Rows[2]->OnClick();
    Frame();
    EXPECT_EQ(target->chosen, std::optional<std::string>("s3"));
    EXPECT_FALSE(view->ChoicePanel->get_activeSelf());
}
} // namespace Game::test

namespace Game::test
{
// Start is called directly and repeatedly on one view, so each call has to choose its tip afresh
// from the current fields.
TEST_F(LoadingViews, StartTurnsTheBlockerOffAndShowsTheTipOfADrawnKeyWithinTheKeys)
{
    view->TipText = Label(root, "Tip");
    view->Blocker = root->AddComponent<OrvanEngine::UI::Image>();
    view->TipKeys = OrvanEngine::New<OrvanEngine::Array<Ref<OrvanEngine::String>>>(3);
    const char* keys[] = {"Common.Ok", "Common.Cancel", "Game.Welcome"};
    for (int32_t i = 0; i < 3; ++i)
        (*view->TipKeys)[i] = OrvanEngine::String::New(keys[i]);
    struct Case
    {
        int32_t draw;
        const char* key;
    };
    // A draw past the end is clamped into the range: the last key, never past it.
    for (const Case& c : {Case{1, "Common.Cancel"}, Case{0, "Common.Ok"}, Case{7, "Game.Welcome"}})
    {
        // While it is in scope, this source answers draws from its queue. One per case keeps a
        // leftover value from reaching the next, and its count shows that Start drew exactly once.
        ScopedRandomSource random;
        random.QueueInt(c.draw);
        // The previous pass turned the blocker off. It is turned on again so that the check below
        // tests this call of Start.
        view->Blocker->set_enabled(true);
        view->Start();
        EXPECT_EQ(TextOf(view->TipText), LocalizedText::Get(c.key)) << c.draw;
        EXPECT_FALSE(view->Blocker->get_enabled());
        EXPECT_EQ(random.Draws(), 1);
    }
    // A tips asset with keys is read in their place; an empty one leaves the keys.
    view->Tips = OrvanEngine::New<ListDataAsset>();
    {
        ScopedRandomSource random;
        // Index 0 of the keys is Common.Ok, so that text shows the keys were used when the asset
        // has no list.
        random.QueueInt(0);
        view->Start();
        EXPECT_EQ(TextOf(view->TipText), LocalizedText::Get("Common.Ok")) << "an empty asset";
    }
    // The asset's order differs from the keys': draw 0 gives Game.Welcome here and Common.Ok
    // there, which shows where the tip came from. A draw of 5 is clamped to index 1.
    view->Tips->list = OrvanEngine::New<OrvanEngine::Array<Ref<OrvanEngine::String>>>(2);
    (*view->Tips->list)[0] = OrvanEngine::String::New("Game.Welcome");
    (*view->Tips->list)[1] = OrvanEngine::String::New("Common.Cancel");
    for (const Case& c : {Case{1, "Common.Cancel"}, Case{0, "Game.Welcome"}, Case{5, "Common.Cancel"}})
    {
        ScopedRandomSource random;
        random.QueueInt(c.draw);
        view->Start();
        EXPECT_EQ(TextOf(view->TipText), LocalizedText::Get(c.key)) << "asset draw " << c.draw;
    }
    // Without the asset, the empty key array set next is the only source left.
    view->Tips = nullptr;
    // No keys: no draw, the label keeps its text.
    view->TipKeys = OrvanEngine::New<OrvanEngine::Array<Ref<OrvanEngine::String>>>(0);
    view->TipText->set_text(OrvanEngine::String::New("kept"));
    // Nothing is queued, and the draw count must stay at 0: with no keys there is no range to draw
    // from.
    ScopedRandomSource random;
    view->Start();
    EXPECT_EQ(TextOf(view->TipText), "kept");
    EXPECT_EQ(random.Draws(), 0);
}
} // namespace Game::test

namespace Game::test
{
// Runs a whole fade-out frame by frame and checks its start, its length and the state it leaves.
TEST_F(LoadingViews, HidingFadesTheDrawnViewOutOnRealFramesWhilePausedAndLeavesItInactive)
{
    AppSettings::TierOverride = 3;
    view->SetVisible(true);
    // Each frame gives 0.05 s of unscaled time while the time scale is 0. A fade driven by scaled
    // time would not move at all, and the loop below would run to its limit.
    TestDevice::UnscaledDeltaTime() = 0.05f;
    OrvanEngine::Time::set_timeScale(0.0f);
    view->Hide();
    EXPECT_TRUE(view->get_IsFading());
    Frame();
    // After one frame the alpha must be strictly between the ends, which rules out both a fade
    // that has not begun and a jump straight to hidden.
    const float early = view->Fader->Group->get_alpha();
    EXPECT_LT(early, 1.0f);
    EXPECT_GT(early, 0.0f);
    // Starts at 1 for the frame already run above. The limit of 100 ends the loop if the view
    // never goes inactive.
    int32_t frames = 1;
    for (; frames < 100 && view->get_IsVisible(); ++frames)
        Frame();
    // The time scale is global, so it is put back as soon as the frames are done. The expected
    // length is then 2 x 0.25 / 0.05, or 10 frames, give or take one.
    OrvanEngine::Time::set_timeScale(1.0f);
    EXPECT_FALSE(view->get_IsVisible());
    EXPECT_FALSE(view->get_IsFading());
    EXPECT_EQ(view->Fader->Group->get_alpha(), 0.0f);
    // Twice the short timing of 0.25 s in 0.05 s frames, and the frame that ends it.
    EXPECT_NEAR(frames, 2.0f * Core::LoadingView::kFadeTiming / 0.05f, 1.0f);
}
} // namespace Game::test
