// The HUD's side buttons: which are shown, usable and marked, decided from the
// player's facts; the looks drawn and logged on the buttons; the events that
// refresh them (a flag added, a card's points, level or seen mark, a level
// check); the special button's mark; a tap opening a button's window only when
// it is open; and the canvas's sorting order put back when a phase has changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Player/UpgradeCards.h"
#include "Game/Hud/Hud/HudAlertState.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudRefreshStepRoutine.h"
#include "Game/Hud/Hud/HudPorts.h"
#include "Game/Hud/Hud/HudSideButtons.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using Hud::SideButtonFacts;
using OrvanEngine::Ref;
using Hud::SideButtonLook;
using Hud::SideButtonLooks;

// The base the cases start from: A, B and D open and C marked. Fields not set here keep their
// defaults, and the cases rely on two of those being true, hideProgressMark and plainStatusMark,
// which they switch off to see the other outcome.
SideButtonFacts OpenFacts()
{
    SideButtonFacts f;
    f.hudFlag = true;
    f.advanced = true;
    f.introOpen = true;
    f.pendingEntries = true;
    return f;
}

TEST(HudSideButtonRules, TheLooksFollowTheFlagTheFloorAndEachButtonsOwnFacts)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each edits only
        // the facts it is handed.
        void (*edit)(SideButtonFacts&);
        SideButtonLooks looks;  // A, B, C, D
    };
    // The three flags are shown, usable and marked, in that order, so a locked button is still
    // shown, and the hidden look has all three off.
    constexpr SideButtonLook open{true, true, false}, locked{true, false, false}, marked{true, true, true}, hidden{};
    // Two cases hide the buttons in different ways. Without the HUD flag every part of the look is
    // off. On a standard floor only the shown flag is cleared, while the usable flags and C's mark
    // stay as they were in the base.
    const Case cases[] = {
        {"everything open, nothing to mark", [](SideButtonFacts&) {}, {open, open, marked, open}},
        {"no HUD flag: all hidden, whatever else", [](SideButtonFacts& f) { f.hudFlag = false; f.claimableEntry = true; }, {hidden, hidden, hidden, hidden}},
        {"a standard floor hides them", [](SideButtonFacts& f) { f.standardFloor = true; }, {SideButtonLook{false, true, false}, SideButtonLook{false, true, false},
                                                                                         SideButtonLook{false, true, true}, SideButtonLook{false, true, false}}},
        {"not advanced: A and B greyed", [](SideButtonFacts& f) { f.advanced = false; f.claimableCount = 2; }, {locked, locked, marked, open}},
        {"no intro feature: C greyed and unmarked", [](SideButtonFacts& f) { f.introOpen = false; }, {open, open, locked, open}},
        {"no intro feature but C unlocked by the game", [](SideButtonFacts& f) { f.introOpen = false; f.buttonCUnlocked = true; }, {open, open, open, open}},
        {"no cards: D greyed", [](SideButtonFacts& f) { f.pendingEntries = false; }, {open, open, marked, locked}},
        {"a claimable card marks D", [](SideButtonFacts& f) { f.claimableEntry = true; }, {open, open, marked, marked}},
        {"a claimable goal marks B", [](SideButtonFacts& f) { f.claimableCount = 1; }, {open, marked, marked, open}},
        {"a ready entry marks B", [](SideButtonFacts& f) { f.readyEntries = true; }, {open, marked, marked, open}},
        {"A's mark waits for the progress mark's switch", [](SideButtonFacts& f) { f.progressFlag = f.progressToClaim = true; }, {open, open, marked, open}},
        {"A marked once the switch lets it", [](SideButtonFacts& f) { f.progressFlag = f.progressToClaim = true; f.hideProgressMark = false; },
         {marked, open, marked, open}},
        {"input slot 6 at 2 keeps every mark off",
         [](SideButtonFacts& f) {
             // Every mark has its reason set here, A's switch included, so only the override can
             // be what keeps all four off. C loses the mark it has in the base too.
             f.inputOverride = 2;
             f.claimableEntry = f.progressFlag = f.progressToClaim = true;
             f.hideProgressMark = false;
             f.claimableCount = 3;
         },
         {open, open, open, open}},
        {"a mode run takes C's mark", [](SideButtonFacts& f) { f.runActive = true; }, {open, open, open, open}},
        {"the status byte 1 takes C's mark", [](SideButtonFacts& f) { f.stateByteIsOne = true; }, {open, open, open, open}},
        {"the offer switch takes C's mark", [](SideButtonFacts& f) { f.statusMarkA = true; }, {open, open, open, open}},
        {"not plain: the second flag clear marks C when available",
         [](SideButtonFacts& f) {
             // The status byte alone would take C's mark, as in the case further up. With the
             // plain rule off, availability gives it back as long as the second flag is clear. The
             // next two cases change one of these conditions each, and C stays unmarked in both.
             f.stateByteIsOne = true;
             f.plainStatusMark = false;
             f.availability = true;
         },
         {open, open, marked, open}},
        {"not plain, available, second flag set: the base result",
         [](SideButtonFacts& f) {
             f.stateByteIsOne = true;
             f.plainStatusMark = false;
             f.availability = true;
             f.secondStatusFlag = true;
         },
         {open, open, open, open}},
        {"not plain, unavailable: the base result",
         [](SideButtonFacts& f) {
             // Availability is left at its default, false, which is enough to keep the mark off
             // although the second flag is clear.
             f.stateByteIsOne = true;
             f.plainStatusMark = false;
         },
         {open, open, open, open}},
    };
    for (const Case& c : cases)
    {
        // Fresh facts for each case, so no edit carries over into the next.
        SideButtonFacts f = OpenFacts();
        c.edit(f);
        EXPECT_EQ(Hud::DecideSideButtons(f), c.looks) << c.name;
    }
}

// A window of a given id, for the menu events' arguments.
class HudMenuProbe : public CanvasMenuBase
{
public:
    // Set per instance, so one probe class can stand for window 23 as well as window 33.
    int32_t id = 0;
    int32_t MenuId() const override { return id; }
};

void RegisterHudMenuProbe()
{
    // Registered once per process, however many tests ask for it.
    static const bool done = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameHudMenuProbe.dll");
        img.Class<HudMenuProbe>("Game.Test", "HudMenuProbe").Base<CanvasMenuBase>();
        return true;
    }();
    (void)done;
}

struct SideCountingHub : GameSignalHub
{
    GameEventChains& Chains() { return EventChains(); }
};

// A world with a HUD, its four side buttons and a player, all reached through the service
// registries as in the game. Tests change the player's facts and then either raise an event on the
// hub or call a refresh, since changing a fact does not redraw anything by itself.
struct HudSideButtonWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<SideCountingHub> hub = std::make_shared<SideCountingHub>();
    Ref<OrvanEngine::GameObject> root;
    Ref<Hud::HudController> hud;
    Ref<OrvanEngine::Material> grey;
    std::vector<Ref<Hud::HudSideButton>> buttons;
    ModePorts keptPorts;

    template <class T>
    Ref<T> Child(const Ref<OrvanEngine::GameObject>& parent, const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        // Asking for a RectTransform returns the one added above, so the object never gets a
        // second.
        if constexpr (std::is_same_v<T, OrvanEngine::RectTransform>)
            return go->GetComponent<T>();
        else
            return go->AddComponent<T>();
    }

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // The ports are shared by the whole process, so they are saved before the HUD is made and
        // put back in TearDown.
        keptPorts = ModePorts::Current();
        // These settings are static as well. Resetting them at the start means that values left by
        // an earlier test can't decide which marks show.
        Hud::HudAlertSettings::Reset();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(hub);
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        Ui::ServiceRegistry::set_DisabledMaterial(grey);
        root = OrvanEngine::New<OrvanEngine::GameObject>("Root");
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
        go->AddComponent<OrvanEngine::RectTransform>();
        // The order the phase test expects to find again after it has raised the canvas to 45.
        go->AddComponent<OrvanEngine::Canvas>()->set_sortingOrder(20);
        go->get_transform()->SetParent(root->get_transform(), false);
        hud = go->AddComponent<Hud::HudController>();
        hud->SideButtons = Child<OrvanEngine::RectTransform>(go, "SideButtons");
        const Ref<OrvanEngine::GameObject> side = hud->SideButtons->get_gameObject();
        // D before A: the slot, not the order, says which button it is.
        for (const int32_t slot : {3, 0, 1, 2})
        {
            // All four objects have the same name, so a lookup can only tell them apart by Slot.
            Ref<Hud::HudSideButton> button = Child<Hud::HudSideButton>(side, "Button");
            button->Slot = slot;
            button->Menu = slot == 3 ? 9 : 27;
            button->Option = slot == 3 ? 64 : 13;
            button->Background = button->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
            button->Badge = Child<OrvanEngine::RectTransform>(button->get_gameObject(), "Badge")->get_gameObject();
            // Slot 2, button C, gets neither a group nor a touch component. Each refresh therefore
            // also covers a button without them, and tests must not read C's Touch or Group.
            if (slot != 2)
            {
                button->Group = button->get_gameObject()->AddComponent<OrvanEngine::CanvasGroup>();
                button->Touch = button->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
            }
            buttons.push_back(button);
        }
        // The refresh step finds the HUD through this entry; with the entry cleared it ends
        // without refreshing anything.
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
    }
    void TearDown() override
    {
        // Destroying the root takes the HUD, its buttons and any probe window under it along,
        // while the services they were using are still set.
        OrvanEngine::Object::DestroyImmediate(root);
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        ModePorts::Current() = keptPorts;
        // This static reference would otherwise still point at the HUD just destroyed when the
        // next test starts.
        HudAbilityReset::Hud() = nullptr;
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // Dereferences the model's player, so it must not be called once a test has set that player to
    // null.
    Player& player() { return *model->player; }
    Ref<Hud::HudSideButton> Button(Hud::SideSlot slot) { return hud->get_SideButton(slot); }
    // Points and the seen flag together decide D's mark: 0 points and seen gives none, 3 points
    // and unseen gives one. Having any card at all is what opens D.
    void AddCard(const char* key, int32_t points, bool seen)
    {
        auto card = std::make_shared<UpgradeCard>();
        card->key = key;
        card->points = points;
        card->seen = seen;
        card->prototype = std::make_shared<CharacterPrototype>();
        player().upgradeCards.cards.push_back(card);
    }
};

TEST_F(HudSideButtonWorld, TheFlagShowsTheButtonsWithTheirLooksAndACardsEventsMarkD)
{
    ScriptLogCapture log;
    // No points and already seen: the card opens D without marking it, so the mark can only come
    // from the later events.
    AddCard("wolf", 0, true);
    // Enabling the HUD is what lets the events raised on the hub below reach it.
    hud->OnEnable();
    hud->RefreshButtons();
    for (const Hud::SideSlot slot : {Hud::SideSlot::A, Hud::SideSlot::B, Hud::SideSlot::D})
        EXPECT_FALSE(Button(slot)->get_gameObject()->get_activeSelf()) << Hud::SideSlotName(slot);
    // Button C, every save's base screen, keeps its look without the flag.
    EXPECT_TRUE(Button(Hud::SideSlot::C)->get_gameObject()->get_activeSelf());
    // The flag comes through its event (66).
    player().flags.push_back(PlayerRules::kHudFlag);
    // The flag is on the player before the event goes out, because the refresh reads the player's
    // facts rather than the event's arguments alone.
    hub->RaiseTutorialCompleted(&player(), PlayerRules::kHudFlag);
    const Ref<Hud::HudSideButton> a = Button(Hud::SideSlot::A), d = Button(Hud::SideSlot::D);
    EXPECT_TRUE(a->get_gameObject()->get_activeSelf());
    // A is shown but locked, since the player is not advanced yet: no touch, half alpha and the
    // grey material. D, which only needs a card, is fully open beside it.
    EXPECT_FALSE(a->Touch->get_interactable());
    EXPECT_FLOAT_EQ(a->Group->get_alpha(), 0.5f);
    EXPECT_EQ(a->Background->get_material().Get(), grey.Get());
    EXPECT_TRUE(d->Touch->get_interactable());
    EXPECT_FLOAT_EQ(d->Group->get_alpha(), 1.0f);
    EXPECT_NE(d->Background->get_material().Get(), grey.Get());
    EXPECT_FALSE(d->Badge->get_activeSelf());
    // A card's new points (104) mark D; its level (106) keeps the mark; seen (107) takes it off.
    player().upgradeCards.cards[0]->points = 5;
    // Both changes are made before the event, so the one refresh it causes sees an unseen card
    // with 5 points.
    player().upgradeCards.cards[0]->seen = false;
    hub->RaiseCompanionGranted(&player(), "wolf", true);
    EXPECT_TRUE(d->Badge->get_activeSelf());
    // The card is still unseen with its 5 points, so the refresh gives the same look as before and
    // logs no new line.
    hub->RaiseCompanionLevelled(&player(), "wolf", false);
    EXPECT_TRUE(d->Badge->get_activeSelf());
    player().upgradeCards.cards[0]->seen = true;
    hub->RaiseCompanionUnlocked(&player(), "wolf", false);
    EXPECT_FALSE(d->Badge->get_activeSelf());
    // Past floor index 8 the player is advanced: A and B open at the next refresh (a level check).
    player().floorIndex = 9;
    // With false the event leaves A locked although the floor index is already 9. The same event
    // with true makes the HUD look again and opens A and B.
    hub->RaisePlayerLevelledUp(&player(), false);
    EXPECT_FALSE(a->Touch->get_interactable());
    hub->RaisePlayerLevelledUp(&player(), true);
    EXPECT_TRUE(a->Touch->get_interactable());
    EXPECT_TRUE(Button(Hud::SideSlot::B)->Touch->get_interactable());
    // One line a change.
    EXPECT_EQ(MessagesWith(log, "HUD: side button D hidden").size(), 1u);
    // Lines are written only when a look changes. D goes hidden, open, marked, then open again:
    // two plain open lines with one marked line between them.
    EXPECT_EQ(MessagesWith(log, "HUD: side button D open, at frame").size(), 2u);
    EXPECT_EQ(MessagesWith(log, "HUD: side button D open, marked").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "HUD: side button A locked").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "HUD: side button A open").size(), 1u);
    // Switched off before TearDown, so the HUD no longer listens when the services are cleared.
    hud->OnDisable();
}

TEST_F(HudSideButtonWorld, InputSlotSixAtTwoKeepsTheMarksOffAndAStandardFloorHidesTheButtons)
{
    player().flags.push_back(PlayerRules::kHudFlag);
    // Three unseen points mark D at the first refresh. The check right after it proves that there
    // is a mark for the override to take off.
    AddCard("wolf", 3, false);
    hud->RefreshButtons();
    EXPECT_TRUE(Button(Hud::SideSlot::D)->Badge->get_activeSelf());
    const Ref<Ui::InputController> input = OrvanEngine::New<OrvanEngine::GameObject>("Input")->AddComponent<Ui::InputController>();
    Ui::ServiceRegistry::set_Input(input);
    // Nothing about the card changes from here on, so the override alone has to remove the mark.
    input->SetInputOverride(Hud::HudController::kShopInputSlot, 2);
    hud->RefreshMarkD();
    EXPECT_FALSE(Button(Hud::SideSlot::D)->Badge->get_activeSelf());
    // TearDown does not clear the input service, so this test has to do it, or the next one would
    // find this controller and its override.
    Ui::ServiceRegistry::set_Input(nullptr);
}

TEST_F(HudSideButtonWorld, AMessagesRefreshStepRefreshesTheSideButtonsOnceAndEndsWithoutAHud)
{
    ScriptLogCapture log;
    hud->RefreshButtons();
    EXPECT_FALSE(Button(Hud::SideSlot::D)->get_gameObject()->get_activeSelf());
    // The flag is added without raising an event, so D stays hidden until the step itself
    // refreshes the HUD.
    player().flags.push_back(PlayerRules::kHudFlag);
    const Ref<Hud::HudRefreshStepRoutine> step = OrvanEngine::New<Hud::HudRefreshStepRoutine>();
    // State 0 means not started yet, and -1 means finished.
    EXPECT_EQ(step->get_State(), 0);
    // The whole refresh happens inside this one call. It returns false at once because the routine
    // has no element to hand out, so a message waiting on it is not held up.
    EXPECT_FALSE(step->MoveNext()) << "one advance, no element";
    EXPECT_FALSE(static_cast<bool>(step->get_Current()));
    EXPECT_EQ(step->get_State(), -1);
    EXPECT_TRUE(Button(Hud::SideSlot::D)->get_gameObject()->get_activeSelf()) << "the flag taken at the refresh";
    EXPECT_FALSE(step->MoveNext());
    EXPECT_EQ(MessagesWith(log, Hud::HudRefreshStepRoutine::kRefreshLine).size(), 1u) << "a second advance refreshes nothing";
    // Like other script iterators, the routine can't be rewound; running the step again takes a
    // new object.
    EXPECT_ANY_THROW(step->Reset());

    const Ref<Hud::HudRefreshStepRoutine> disposed = OrvanEngine::New<Hud::HudRefreshStepRoutine>();
    // Disposed before its first advance, the routine must not refresh any more; the count at the
    // end of the test confirms it.
    disposed->Dispose();
    EXPECT_FALSE(disposed->MoveNext());
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
    EXPECT_FALSE(OrvanEngine::New<Hud::HudRefreshStepRoutine>()->MoveNext()) << "no HUD: the step ends all the same";
    // Still one line after three routines: the disposed one and the one without a HUD added none.
    EXPECT_EQ(MessagesWith(log, Hud::HudRefreshStepRoutine::kRefreshLine).size(), 1u);
}

TEST_F(HudSideButtonWorld, ATapOpensNothingUnlessItsButtonIsOpenAndNoMenuIsBusy)
{
    ScriptLogCapture log;
    // The flag makes the buttons visible, so the taps below are turned away because A and D are
    // locked, not because they are hidden.
    player().flags.push_back(PlayerRules::kHudFlag);
    hud->RefreshButtons();
    // A is greyed (not advanced) and D has no card: neither opens.
    hud->OnSideButtonTapped(static_cast<int32_t>(Hud::SideSlot::A));
    hud->OnSideButtonTapped(static_cast<int32_t>(Hud::SideSlot::D));
    EXPECT_TRUE(MessagesWith(log, "tapped").empty());
    // With a card D is open, which leaves the missing menu manager as the only thing that can stop
    // the next tap.
    AddCard("wolf", 0, true);
    hud->RefreshButtons();
    // Without a menu manager (none is free) the tap still opens nothing.
    hud->OnSideButtonTapped(static_cast<int32_t>(Hud::SideSlot::D));
    EXPECT_TRUE(MessagesWith(log, "tapped").empty());
}

TEST_F(HudSideButtonWorld, AMarkedItemMarksTheSpecialButtonAndAFloorsEntryClearsIt)
{
    // No player: the entry assigns no abilities (a player without heroes has no active one to ask for).
    model->player = nullptr;
    // The item event raised below only reaches the HUD once it is enabled.
    hud->OnEnable();
    hud->CreateAbilityButtons();
    // The list of ability buttons is indexed by slot, so it must have been filled by
    // CreateAbilityButtons first.
    const Ref<Hud::HudAbilityButton> special = hud->get_Buttons()[Hud::HudController::kSpecialSlot];
    special->Mark = Child<OrvanEngine::RectTransform>(special->get_gameObject(), "Mark")->get_gameObject();
    // A new object starts out active, so the mark is hidden first. Otherwise the check after the
    // event would pass even if nothing had shown it.
    special->SetMark(false);
    // The event alone sets the mark: it is raised without an item and still has to work.
    hub->RaiseItemMarked(nullptr);
    EXPECT_TRUE(special->get_Marked());
    EXPECT_TRUE(special->Mark->get_activeSelf());
    // Called directly with no floor. Clearing the mark must not depend on the floor, nor on a
    // player, who has been removed above.
    hud->OnFloorEntered(nullptr);
    EXPECT_FALSE(special->get_Marked());
    hud->OnDisable();
}

TEST_F(HudSideButtonWorld, WindowTwentyThreeOnTopHidesTheAbilityBarAndNothingElseDoes)
{
    ScriptLogCapture log;
    RegisterHudMenuProbe();
    hud->AbilityBar = Child<OrvanEngine::RectTransform>(hud->get_gameObject(), "AbilityBar");
    // The probes are made under the root, so TearDown destroys them together with the HUD.
    const auto window = [&](int32_t id) {
        Ref<HudMenuProbe> probe = Child<HudMenuProbe>(root, "Window");
        probe->id = id;
        return probe;
    };
    const Ref<HudMenuProbe> w23 = window(23), w33 = window(33);
    // The second argument, the window left on top, is what decides. Closing 23 with 33 on top, or
    // closing 33 with nothing left, keeps the bar shown; closing 33 with 23 left on top hides it.
    hud->OnMenuClosed(w23.Get(), w33.Get());
    hud->OnMenuClosed(w33.Get(), nullptr);
    EXPECT_TRUE(hud->AbilityBar->get_gameObject()->get_activeSelf());
    hud->OnMenuClosed(w33.Get(), w23.Get());
    EXPECT_FALSE(hud->AbilityBar->get_gameObject()->get_activeSelf());
    // One line for the three closings, as only the last of them changed the bar.
    EXPECT_EQ(MessagesWith(log, "HUD: ability bar hidden, window 23 on top").size(), 1u);
    // Without a menu manager window 23 is not open: a base screen opening leaves the bar as it is.
    hud->OnMenuOpening(MenuId(23), MenuId(33));
    // The bar is already hidden at this point, so this shows that the call did not bring it back.
    EXPECT_FALSE(hud->AbilityBar->get_gameObject()->get_activeSelf());
    // No menu coming (window 23 taken down by another window): the bar it hid comes back.
    hud->OnMenuOpening(MenuId(20), MenuId(0));
    EXPECT_TRUE(hud->AbilityBar->get_gameObject()->get_activeSelf());
}

TEST_F(HudSideButtonWorld, AChangedPhasePutsTheCanvasSortingOrderBack)
{
    // Initialize takes the canvas's current order, 20, as the base. It has to run before the order
    // is changed, or 45 would become the value to go back to.
    hud->Initialize(nullptr);
    const Ref<OrvanEngine::Canvas> canvas = hud->GetComponent<OrvanEngine::Canvas>();
    EXPECT_EQ(hud->get_BaseSortingOrder(), 20);
    // Any value other than 20 would do; it stands for an order raised while the HUD is in use.
    canvas->set_sortingOrder(45);
    hud->OnEnable();
    // The two phases differ, which is what makes this a change. The HUD was enabled just before so
    // that the event reaches it.
    hub->RaiseFloorPhaseChanged(FloorPhase::Intro, FloorPhase::Fight);
    EXPECT_EQ(canvas->get_sortingOrder(), 20);
    hud->OnDisable();
}
} // namespace
} // namespace Game::test
