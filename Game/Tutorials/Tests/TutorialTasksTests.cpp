// The routine data's classes: their payloads, the guided button step (clicks,
// a button that goes, a replayed run waiting again), the routine's run (a
// blocking requirement, entries of the wrong kind), the highlighter's fades,
// the highlight configurations and the learning popup's side, and how the game
// start chooses its floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <type_traits>

#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Config/ConfigTables.h"
#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Gameplay/Services/GameplayFacts.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudProgressPanel.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Menus/TutorialMessages/RequirementMessages.h"
#include "Game/Menus/TutorialMessages/TutorialPayloadJson.h"
#include "Game/Presentation/Animation/AnimatorStateStep.h"
#include "Game/Rewards/FloorRewards.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/Highlight.h"
#include "Game/Tutorials/LessonMessages.h"
#include "Game/Tutorials/MenuHudTasks.h"
#include "Game/Menus/TutorialMessages/TutorialOps.h"
#include "Game/Tutorials/RewardMenuTask.h"
#include "Game/Tutorials/TutorialRoutine.h"
#include "Game/Tutorials/EquipItemTask.h"
#include "Game/Tutorials/TutorialCard.h"
#include "Game/Tutorials/TutorialTasks.h"
#include "Game/Events/GameEvents.h"
#include "Game/Menus/SelectionMenu.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Tutorials/UpgradeItemGuidedTask.h"
#include "Game/Tutorials/UiQueries.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/NativeClock.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Makes a card for the paths it knows (a close button on it) and keeps what it was asked for.
class CardLoaderProbe : public OrvanEngine::MonoBehaviour, public Core::IAssetLoader
{
public:
    // Names are recorded in the order of the calls, also those that yield nothing. The card test
    // compares this list at its end to show that a step without a path and a skipped optional card
    // do not reach the loader.
    std::vector<std::string> asked;
    bool get_IsReady() const override { return true; }
    bool get_UseBundles() const override { return false; }
    void set_UseBundles(bool) override {}
    int32_t PrefabCount() const override { return 0; }
    // The name goes into the list before it is judged, so a failed request leaves a trace too. The
    // test for a card is the substring "Card": "Ui/TutorialCard" and "Ui/OptionalCard" both
    // qualify, "Ui/Missing" gives null. If an optional card were requested by mistake, it would
    // therefore be built and show up in the test.
    Ref<OrvanEngine::GameObject> Instantiate(std::string_view name) override
    {
        asked.emplace_back(name);
        if (name.find("Card") == std::string_view::npos)
            return nullptr;
        Ref<OrvanEngine::GameObject> card = OrvanEngine::New<OrvanEngine::GameObject>("Card");
        // The card is handed out inactive. The card test later expects it to be active, so the
        // step under test has to switch it on itself.
        card->SetActive(false);
        Ref<OrvanEngine::GameObject> close = OrvanEngine::New<OrvanEngine::GameObject>("Close");
        close->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
        close->get_transform()->SetParent(card->get_transform(), false);
        Ref<TutorialCard> component = card->AddComponent<TutorialCard>();
        // The button is wired by hand because no prefab does it here. The card test clicks it
        // through this field, so a card without it could not be closed.
        component->CloseButton = close->AddComponent<OrvanEngine::UI::Button>();
        return card;
    }
    // Returns nothing, so a card can reach the test through Instantiate alone.
    Ref<OrvanEngine::GameObject> GetPrefab(std::string_view) override { return nullptr; }
};

// The common ground of most tests here: a registered game model whose player has one default
// character, and a registered HUD with clickable ability buttons. No floor is in play at the
// start, and several tests rely on that before they call EnterLevel.
struct TutorialTasksWorld : GameWorld
{
    // Each test object gets its own model. It is held here as well as in the registry, so a test
    // can unregister the game to try the case without a player and then register the same model
    // again.
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<Hud::HudController> hud;

    void SetUp() override
    {
        // The base world is set up before anything else and torn down last, since the objects and
        // services below are made inside it.
        GameWorld::SetUp();
        // Teaches the message factory the type names of the tutorial classes. The tests that
        // rebuild messages from payloads, or read routines from JSON, look their classes up by
        // these names.
        MessageFactory::RegisterTutorialMessages();
        model->player = std::make_shared<Player>();
        // This one character has index 0 and serves as the hero in the grant, reach and count
        // tests. Tests for a missing hero set this slot to null and leave the list's size as it
        // is.
        model->player->characters.push_back(std::make_shared<Character>());
        ServiceRegistry::set_Game(model);
        hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
        hud->Initialize(nullptr);
        // The buttons are walked after Initialize. Each gets a child object named "Touch" with a
        // click button on it, because the guided steps and click requirements work on that inner
        // button. The name matters: the click requirement's log line, checked further down,
        // contains it.
        for (const Ref<Hud::HudAbilityButton>& button : hud->get_Buttons())
        {
            Ref<OrvanEngine::GameObject> touch = OrvanEngine::New<OrvanEngine::GameObject>("Touch");
            touch->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
            touch->get_transform()->SetParent(button->get_transform(), false);
            button->Touch = touch->AddComponent<OrvanEngine::UI::Button>();
        }
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
    }
    void TearDown() override
    {
        // The registry entries are cleared before the fixture drops its own references, so that no
        // service still points at the HUD or the model while the base world comes down.
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
        ServiceRegistry::set_Game(nullptr);
        hud = nullptr;
        model.reset();
        GameWorld::TearDown();
    }
    // Returns the button and not its click event. A requirement that holds the button's own action
    // off swaps the event object while it watches, so callers fetch get_onClick() anew for each
    // click and hit whichever event is in place at that moment.
    Ref<OrvanEngine::UI::Button> AbilityZero() { return hud->get_Buttons()[0]->Touch; }
    // Puts a brand-new floor in play, so a battlefield, name or floor number set on the former one
    // is gone after the call. Tests that need those set them afterwards. The phase is the raw
    // integer, which lets a test use values by number or cast from FloorPhase.
    void EnterLevel(const std::string& key, int32_t phase)
    {
        auto definition = std::make_shared<FloorDefinition>();
        definition->levelKey = key;
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->definition = definition;
        model->currentFloor->phase = phase;
    }
    // Steps a routine to its end; the number of steps that yielded.
    static int32_t StepsOf(const OrvanEngine::Enumerator& e, const std::function<void(int32_t)>& between = nullptr)
    {
        // Each successful MoveNext is one yielded frame. The callback gets the index of the yield
        // just seen, counted from 0, before the count rises: a change made at step 2 happens after
        // the third yield and is noticed by the fourth MoveNext. A result of 0 means the body ran
        // to its end without taking a frame.
        int32_t steps = 0;
        while (e->MoveNext())
        {
            if (between)
                between(steps);
            // A cap for a routine that does not end: the loop stops after 1001 yields and returns
            // 1001, so the test fails on a wrong count and does not hang.
            if (++steps > 1000)
                break;
        }
        return steps;
    }
};

// Sends each routine class through its payload and back. Each case pairs a filled message with a
// check of the rebuilt one, and the type names met on the way are collected so that the end of the
// test can compare them with the full list of routine types.
TEST_F(TutorialTasksWorld, EveryRoutineClassComesBackFromItsPayloadWithEqualValues)
{
    using OrvanEngine::New;
    using Obj = Ref<OrvanEngine::ScriptObject>;
    // No engine hash here: the animator step's state names hash by the standard library's.
    const AnimatorStateStep::Hasher engineHash = AnimatorStateStep::StateHasher();
    AnimatorStateStep::StateHasher() = [](const std::string& name) { return static_cast<int32_t>(std::hash<std::string>()(name)); };
    struct Case
    {
        Obj message;
        // Gets the rebuilt object as its base type. Each check casts down first, so a payload that
        // comes back as another class gives a null cast and a plain false, with no field read
        // through a wrong type.
        std::function<bool(OrvanEngine::ScriptObject*)> same;
    };
    const Case cases[] = {
        {Obj(New<FloorLevelRequirement>(std::string("floor_intro")).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<FloorLevelRequirement*>(o);
             return m && m->Level == NullableText("floor_intro");
         }},
        {Obj(New<UiElementStateRequirement>(UiElementId::AbilityButtonZero, true).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<UiElementStateRequirement*>(o);
             return m && m->Element == UiElementId::AbilityButtonZero && m->Interactable;
         }},
        {Obj(New<ButtonClickedRequirement>(UiElementId::AbilityButtonZero, true).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ButtonClickedRequirement*>(o);
             // Element and SuppressAction come from the payload. Clicked and Button are state of a
             // run, so a rebuilt requirement has to start without them, even if the stored one had
             // been in use.
             return m && m->Element == UiElementId::AbilityButtonZero && m->SuppressAction && !m->Clicked && !m->Button;
         }},
        {Obj(New<BeginCombatTask>().Get()), [](auto* o) { return dynamic_cast<BeginCombatTask*>(o) != nullptr; }},
        {Obj(New<RunCountRequirement>().Get()), [](auto* o) { return dynamic_cast<RunCountRequirement*>(o) != nullptr; }},
        {Obj(New<CatalogUnseenRequirement>().Get()), [](auto* o) { return dynamic_cast<CatalogUnseenRequirement*>(o) != nullptr; }},
        {Obj(New<ContentAvailableRequirement>().Get()), [](auto* o) { return dynamic_cast<ContentAvailableRequirement*>(o) != nullptr; }},
        {Obj(New<BalanceSwitchOnRequirement>().Get()), [](auto* o) { return dynamic_cast<BalanceSwitchOnRequirement*>(o) != nullptr; }},
        {Obj(New<BalanceSwitchOffRequirement>().Get()), [](auto* o) { return dynamic_cast<BalanceSwitchOffRequirement*>(o) != nullptr; }},
        {Obj(New<BalanceSecondSwitchRequirement>().Get()), [](auto* o) { return dynamic_cast<BalanceSecondSwitchRequirement*>(o) != nullptr; }},
        {Obj(New<UpgradeAvailableRequirement>().Get()), [](auto* o) { return dynamic_cast<UpgradeAvailableRequirement*>(o) != nullptr; }},
        {Obj(New<OverviewMenuRequirement>(true).Get()), [](auto* o) { auto* m = dynamic_cast<OverviewMenuRequirement*>(o); return m && m->Inverted; }},
        {Obj(New<HudHeaderTask>(true).Get()), [](auto* o) { auto* m = dynamic_cast<HudHeaderTask*>(o); return m && m->Show; }},
        {Obj(New<HudFullLayoutTask>(HudLayout::Reduced).Get()), [](auto* o) { auto* m = dynamic_cast<HudFullLayoutTask*>(o); return m && m->Layout == HudLayout::Reduced; }},
        {Obj(New<WaitForBossPlacedTask>().Get()), [](auto* o) { return dynamic_cast<WaitForBossPlacedTask*>(o) != nullptr; }},
        {Obj(New<WaitForCharacterEventTask>().Get()), [](auto* o) { return dynamic_cast<WaitForCharacterEventTask*>(o) != nullptr; }},
        {Obj(New<ButtonStepTask>(UiElementId::PopupPanel, 2).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ButtonStepTask*>(o);
             // Clicks is progress within a run and starts from 0 in a rebuilt step. RequiredClicks
             // is the stored setting.
             return m && m->Element == UiElementId::PopupPanel && m->RequiredClicks == 2 && m->Clicks == 0;
         }},
        {Obj(New<HudVisibilityTask>(false, true).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<HudVisibilityTask*>(o);
             return m && !m->Show && m->WithSideButtons;
         }},
        {Obj(New<RefreshUnlocksTask>().Get()), [](auto* o) { return dynamic_cast<RefreshUnlocksTask*>(o) != nullptr; }},
        {Obj(New<CloseAllMenusTask>().Get()), [](auto* o) { return dynamic_cast<CloseAllMenusTask*>(o) != nullptr; }},
        {Obj(New<WaitForActiveCharacterTask>().Get()), [](auto* o) { return dynamic_cast<WaitForActiveCharacterTask*>(o) != nullptr; }},
        {Obj(New<FloorKindRequirement>(FloorPhase::Fight).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<FloorKindRequirement*>(o);
             return m && m->Phase == FloorPhase::Fight;
         }},
        {Obj(New<ModeActiveRequirement>(ModeActivity::Active).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ModeActiveRequirement*>(o);
             return m && m->State == ModeActivity::Active;
         }},
        {Obj(New<RunActiveRequirement>(true).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<RunActiveRequirement*>(o);
             return m && m->Expected;
         }},
        {Obj(New<FloorEntryRequirement>(std::string("golem_boss"), 2).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<FloorEntryRequirement*>(o);
             return m && m->Character == NullableText("golem_boss") && m->Ahead == 2;
         }},
        {Obj(New<RoutineCompletedRequirement>(std::string("intro.first_floor")).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<RoutineCompletedRequirement*>(o);
             return m && m->Routine == NullableText("intro.first_floor");
         }},
        {Obj(New<GameModelCheckRequirement>().Get()),
         [](auto* o) {
             auto* m = dynamic_cast<GameModelCheckRequirement*>(o);
             // The list is this instance's own data, empty by default. The predicate is compared
             // by identity with the shared one, so the rebuilt object must refer to the same
             // predicate and not build a second one.
             return m && m->get_List().empty() && m->get_Predicate() == GameModelCheckRequirement::SharedPredicate();
         }},
        {Obj(New<SetPlayerFlagTask>().Get()), [](auto* o) { return dynamic_cast<SetPlayerFlagTask*>(o) != nullptr; }},
        {Obj(New<ShowProgressPanelTask>(true).Get()), [](auto* o) { auto* m = dynamic_cast<ShowProgressPanelTask*>(o); return m && m->Show; }},
        {Obj(New<AnimateSideButtonsTask>(true).Get()), [](auto* o) { auto* m = dynamic_cast<AnimateSideButtonsTask*>(o); return m && m->Show; }},
        {Obj(New<WaitForMenusIdleTask>().Get()), [](auto* o) { return dynamic_cast<WaitForMenusIdleTask*>(o) != nullptr; }},
        {Obj(New<EnterFloorPhaseTask>(FloorPhase::Pause).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<EnterFloorPhaseTask*>(o);
             return m && m->Phase == FloorPhase::Pause;
         }},
        {Obj(New<ShowHudTask>(true).Get()), [](auto* o) { auto* m = dynamic_cast<ShowHudTask*>(o); return m && m->Show; }},
        {Obj(New<SetProgressPanelValueTask>(std::string("difficulty.hard")).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<SetProgressPanelValueTask*>(o);
             return m && m->Value == NullableText("difficulty.hard");
         }},
        {Obj(New<SetFloorNameTask>(std::string("golem_boss")).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<SetFloorNameTask*>(o);
             return m && m->Name == NullableText("golem_boss");
         }},
        {Obj(New<SetPlayerSlotEntryTask>(std::string("gems.offer1"), 2).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<SetPlayerSlotEntryTask*>(o);
             return m && m->Key == NullableText("gems.offer1") && m->Slot == 2;
         }},
        {Obj(New<ShowOfferTask>(1, CurrencyKind::Gems, OfferDisplay::Free, 40.125f, std::string("offer.text"), std::string("offer.title")).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ShowOfferTask*>(o);
             // The amount 40.125 is 40 and 1/8, which a float holds exactly, so the plain equality
             // tests the storing and not a rounding.
             return m && m->Index == 1 && m->Kind == CurrencyKind::Gems && m->Display == OfferDisplay::Free && m->Amount == 40.125f &&
                    m->Text == NullableText("offer.text") && m->TitleKey == NullableText("offer.title");
         }},
        {Obj(New<UpgradeAffordableTask>(Ref<TypedMessage>(New<ActivateMenuSelectionTask>(UnlockId::Runes).Get())).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<UpgradeAffordableTask*>(o);
             auto* inner = m ? dynamic_cast<ActivateMenuSelectionTask*>(m->Task.Get()) : nullptr;
             // The wrapped task is a message within a message: the outer payload has to carry the
             // inner type name and its entries. A lost inner type would make the second cast null,
             // and the check fails without touching it.
             return inner && inner->Selection == UnlockId::Runes;
         }},
        {Obj(New<UpgradeToTierTask>(std::string("rating.fair"), Ref<TypedMessage>(New<SetUiTuningValueTask>(9).Get())).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<UpgradeToTierTask*>(o);
             auto* inner = m ? dynamic_cast<SetUiTuningValueTask*>(m->Fallback.Get()) : nullptr;
             return inner && m->Tier == "rating.fair" && inner->Value == 9;
         }},
        // Stored without a fallback, it stores and keeps a DefaultTask.
        {Obj(New<UpgradeToTierTask>(std::string("rating.easy"), nullptr).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<UpgradeToTierTask*>(o);
             return m && m->Tier == "rating.easy" && dynamic_cast<DefaultTask*>(m->Fallback.Get());
         }},
        {Obj(New<CountOpponentEventsTask>(3).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<CountOpponentEventsTask*>(o);
             return m && m->Required == 3;
         }},
        {Obj(New<AwaitFlaggedEventTask>().Get()), [](auto* o) { return dynamic_cast<AwaitFlaggedEventTask*>(o) != nullptr; }},
        {Obj(New<GameEventFlagRequirement>().Get()), [](auto* o) { return dynamic_cast<GameEventFlagRequirement*>(o) != nullptr; }},
        {Obj(New<ActivateMenuSelectionTask>(UnlockId::Forge).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ActivateMenuSelectionTask*>(o);
             return m && m->Selection == UnlockId::Forge;
         }},
        {Obj(New<CharacterActionTask>(3, 14).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<CharacterActionTask*>(o);
             return m && m->CharacterIndex == 3 && m->Value == 14;
         }},
        {Obj(New<SetProgressFloorTask>(7, true).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<SetProgressFloorTask*>(o);
             return m && m->Floor == 7 && m->Main;
         }},
        {Obj(New<SetUiTuningValueTask>(-3).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<SetUiTuningValueTask*>(o);
             return m && m->Value == -3;
         }},
        {Obj(New<FloorProgressRequirement>(2).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<FloorProgressRequirement*>(o);
             return m && m->Count == 2;
         }},
        {Obj(New<CollectionTotalRequirement>(5, ComparisonMode::AtLeast).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<CollectionTotalRequirement*>(o);
             return m && m->Value == 5 && m->Mode == ComparisonMode::AtLeast;
         }},
        {Obj(New<PlayerStateRequirement>().Get()), [](auto* o) { return dynamic_cast<PlayerStateRequirement*>(o) != nullptr; }},
        {Obj(New<RankRequirement>(4).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<RankRequirement*>(o);
             return m && m->Count == 4;
         }},
        {Obj(New<AffordProductRequirement>(3).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<AffordProductRequirement*>(o);
             return m && m->Product == 3;
         }},
        {Obj(New<ProgressCountRequirement>(6).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ProgressCountRequirement*>(o);
             return m && m->Count == 6;
         }},
        {Obj(New<ProgressValueRequirement>(5, ComparisonMode::AtLeast).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ProgressValueRequirement*>(o);
             return m && m->Value == 5 && m->Mode == ComparisonMode::AtLeast;
         }},
        {Obj(New<UnlockIdRequirement>(UnlockId::Runes).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<UnlockIdRequirement*>(o);
             return m && m->Unlock == UnlockId::Runes;
         }},
        {Obj(New<ShowPrefabTask>(std::string("Ui/TutorialCard")).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ShowPrefabTask*>(o);
             return m && m->Path == NullableText("Ui/TutorialCard");
         }},
        {Obj(New<SetHudButtonFlagTask>(3, true).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<SetHudButtonFlagTask*>(o);
             return m && m->Button == 3 && m->Flag;
         }},
        {Obj([] {
             auto m = New<ScreenOverlayTask>();
             m->Mode = ScreenOverlayMode::Keep;
             m->FadeSeconds = 0.3f;
             m->WaitSeconds = 0.1f;
             return m;
         }()
                 .Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ScreenOverlayTask*>(o);
             // Neither 0.3 nor 0.1 has an exact float form, yet both are compared with ==. The
             // payload must return the same float it was given; a detour through shortened text
             // would break this case.
             return m && m->Mode == ScreenOverlayMode::Keep && m->FadeSeconds == 0.3f && m->WaitSeconds == 0.1f;
         }},
        {Obj(New<ModifierGrantMessage>(7).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ModifierGrantMessage*>(o);
             // No pair given means no pair after the round trip. Restoring an empty pair of zeros
             // would look like a stored value of 0 and displace the configured value when the
             // grant runs.
             return m && m->Modifier == 7 && !m->Pair;
         }},
        {Obj([] {
             auto m = New<ModifierGrantMessage>(7);
             m->Pair = IdValuePair{9, 0.25f};
             return m;
         }()
                 .Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ModifierGrantMessage*>(o);
             // The pair's id is 9 while the modifier is 7, so this case fails if one is rebuilt
             // from the other. They are two separate entries of the payload.
             return m && m->Modifier == 7 && m->Pair && m->Pair->id == 9 && m->Pair->value == 0.25f;
         }},
        {Obj(New<WaitForTargetInRangeTask>(0.1f).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<WaitForTargetInRangeTask*>(o);
             return m && m->RangeFactor == 0.1f;
         }},
        {Obj(New<PointAtElementTask>(true, UiElementId::ProgressPanel).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<PointAtElementTask*>(o);
             return m && m->Show && m->Element == UiElementId::ProgressPanel;
         }},
        {Obj(New<MarkTargetTask>(std::string("Materials/TutorialMarker"), 2.5f, 3).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<MarkTargetTask*>(o);
             return m && m->Material == NullableText("Materials/TutorialMarker") && m->Seconds == 2.5f && m->Value == 3;
         }},
        {Obj(New<OpenRewardMenuTask>(25).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<OpenRewardMenuTask*>(o);
             return m && m->get_Value() == 25;
         }},
        {Obj(New<AnimatorStateStep>(AnimatedTargetKind::ActiveHero, std::string("Base.Hit"), 1).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<AnimatorStateStep*>(o);
             // The hash is derived and not the stored identity of the step: the name and layer
             // come back, and the hash of the rebuilt step must equal the hash of that name under
             // the hasher set at the top of the test.
             return m && m->get_Data() && m->get_Data()->targetKind == AnimatedTargetKind::ActiveHero && m->get_Data()->stateName == NullableText("Base.Hit") &&
                    m->get_Data()->layer == 1 && m->get_StateHash() == AnimatorStateStep::HashOf(std::string("Base.Hit"));
         }},
        {Obj([] {
             // The constructor takes the text key and the detail alone, so the remaining switches
             // are set in a small function run on the spot. KeepSideButtonsHidden is left
             // untouched on purpose: the check wants it false, which would catch two switches
             // stored under one key.
             auto m = New<ShowMessagePopupTask>(std::string("tutorial.golem.warning"), std::string("golem_boss"));
             m->TextSource = MessageTextSource::RandomCatalogEntry;
             m->EnableInput = true;
             m->CloseMenusFirst = true;
             return m;
         }()
                 .Get()),
         [](auto* o) {
             auto* m = dynamic_cast<ShowMessagePopupTask*>(o);
             return m && m->TextKey == NullableText("tutorial.golem.warning") && m->Detail == NullableText("golem_boss") &&
                    m->TextSource == MessageTextSource::RandomCatalogEntry && m->EnableInput && !m->KeepSideButtonsHidden && m->CloseMenusFirst;
         }},
        {Obj(New<UpgradeItemGuidedTask>(TutorialEquipmentSlot::Armour, 4).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<UpgradeItemGuidedTask*>(o);
             // The task owns a requirement made from its slot and level. The rebuilt task must
             // have made it too, with the same two values, or the task would wait for something
             // other than what it names.
             return m && m->Slot == TutorialEquipmentSlot::Armour && m->Level == 4 && m->Requirement && m->Requirement->Slot == TutorialEquipmentSlot::Armour &&
                    m->Requirement->Level == 4;
         }},
        {Obj(New<CharacterViewVisibilityTask>(CharacterSelector::ActiveCharacter, true).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<CharacterViewVisibilityTask*>(o);
             return m && m->Selector == CharacterSelector::ActiveCharacter && m->Visible && !m->View;
         }},
        {Obj(New<WaitForCharacterViewTask>().Get()), [](auto* o) { return dynamic_cast<WaitForCharacterViewTask*>(o) != nullptr; }},
        {Obj(New<AwaitEntryCeremonyTask>(EntryMatchRecord{2, std::string("helm_iron"), 3}).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<AwaitEntryCeremonyTask*>(o);
             return m && m->Entry.kind == 2 && m->Entry.id == NullableText("helm_iron") && m->Entry.number == 3 && !m->Done;
         }},
        {Obj(New<AwaitEntryEventTask>(EntryMatchRecord{5, std::string("axe_ember"), -1}).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<AwaitEntryEventTask*>(o);
             // The number -1 shows that the sign survives the integer entry of the payload.
             return m && m->Entry.kind == 5 && m->Entry.id == NullableText("axe_ember") && m->Entry.number == -1;
         }},
        {Obj([] {
             const auto m = New<GatedTaskSequence>();
             m->Tasks.push_back(Ref<TypedMessage>(New<SetPlayerFlagTask>().Get()));
             return m;
         }()
                 .Get()),
         [](auto* o) {
             auto* m = dynamic_cast<GatedTaskSequence*>(o);
             // A list of nested messages: both the number of entries and the class of the first
             // are checked, since an entry of unknown type could come back as an empty one while
             // the size still fits.
             return m && m->Tasks.size() == 1 && dynamic_cast<SetPlayerFlagTask*>(m->Tasks[0].Get());
         }},
        {Obj([] {
             const auto m = New<IfSwitchAOffTask>();
             m->Task = Ref<TypedMessage>(New<ShowHudTask>(true).Get());
             return m;
         }()
                 .Get()),
         [](auto* o) {
             auto* m = dynamic_cast<IfSwitchAOffTask*>(o);
             auto* t = m ? dynamic_cast<ShowHudTask*>(m->Task.Get()) : nullptr;
             return t && t->Show;
         }},
        {Obj(New<IfSwitchBOnTask>().Get()),
         [](auto* o) {
             auto* m = dynamic_cast<IfSwitchBOnTask*>(o);
             // Built without a task of its own, the conditional holds a DefaultTask after the
             // round trip and not null. Code that runs the inner task can then do so without
             // asking whether there is one.
             return m && dynamic_cast<DefaultTask*>(m->Task.Get());
         }},
        {Obj(New<IfSwitchAOnTask>().Get()),
         [](auto* o) {
             auto* m = dynamic_cast<IfSwitchAOnTask*>(o);
             return m && dynamic_cast<DefaultTask*>(m->Task.Get());
         }},
        {Obj(New<CharacterLevelRequirement>(4, CharacterLevelComparison::AtLeast).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<CharacterLevelRequirement*>(o);
             return m && m->Target == 4 && m->Comparison == CharacterLevelComparison::AtLeast;
         }},
        {Obj(New<CharacterProgressRequirement>(7, CharacterProgressComparison::Exactly).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<CharacterProgressRequirement*>(o);
             return m && m->Target == 7 && m->Comparison == CharacterProgressComparison::Exactly;
         }},
        {Obj(New<PendingRewardsRequirement>().Get()), [](auto* o) { return dynamic_cast<PendingRewardsRequirement*>(o) != nullptr; }},
        {Obj(New<PendingRewardTapRequirement>(PendingRewardKind::Collection).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<PendingRewardTapRequirement*>(o);
             // Hooked and Met belong to a run and must be off in a rebuilt requirement. A stored
             // "met" would let the routine pass without the tap it waits for.
             return m && m->Kind == PendingRewardKind::Collection && !m->Hooked && !m->Met;
         }},
        {Obj(New<EquipItemTask>(TutorialEquipmentSlot::Charm, std::string("ring_jade")).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<EquipItemTask*>(o);
             return m && m->Slot == TutorialEquipmentSlot::Charm && m->ItemId == NullableText("ring_jade");
         }},
        {Obj(New<FloorGradeRequirement>(std::string("rating.hard"), ComparisonKind::AtMost).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<FloorGradeRequirement*>(o);
             // GradeIndex is worked out from the name: "rating.hard" is the third of easy, fair,
             // hard and deadly, so it has index 2. The name is the part that is stored.
             return m && m->GradeName == "rating.hard" && m->GradeIndex == 2 && m->Comparison == ComparisonKind::AtMost;
         }},
        {Obj(New<RefreshHudTask>().Get()), [](auto* o) { return dynamic_cast<RefreshHudTask*>(o) != nullptr; }},
        {Obj(New<RefreshProgressPanelTask>().Get()), [](auto* o) { return dynamic_cast<RefreshProgressPanelTask*>(o) != nullptr; }},
        {Obj(New<StampServerTimeTask>().Get()), [](auto* o) { return dynamic_cast<StampServerTimeTask*>(o) != nullptr; }},
        {Obj(New<BattlefieldModifierTask>(IdValuePair{7, 0.25f}).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<BattlefieldModifierTask*>(o);
             // Made from a pair, the task takes its modifier number from the pair's id, so both
             // are 7 here. That differs from the grant message above, where the two can disagree.
             return m && m->Modifier == 7 && m->Pair && m->Pair->id == 7 && m->Pair->value == 0.25f;
         }},
        {Obj(New<BattlefieldModifierTask>(4).Get()),
         [](auto* o) {
             auto* m = dynamic_cast<BattlefieldModifierTask*>(o);
             return m && m->Modifier == 4 && !m->Pair;
         }},
    };
    std::vector<std::string> covered;
    for (const Case& c : cases)
    {
        // The inner object turns the message into a payload and the outer one is built from that
        // payload alone, so nothing but the stored entries can pass from one to the other.
        const StoredMessage restored(StoredMessage(c.message).get_Payload());
        // The cast result is used without a check, so each message in the table has to be an
        // IPayloadMessage.
        const char* name = dynamic_cast<IPayloadMessage*>(c.message.Get())->get_TypeName();
        covered.push_back(name);
        ASSERT_TRUE(restored.get_Message()) << name;
        // A different address proves that the message was rebuilt. Without this line, a holder
        // that simply passed the original pointer along would satisfy every value check in the
        // table.
        EXPECT_NE(restored.get_Message().Get(), c.message.Get()) << name;
        EXPECT_TRUE(c.same(restored.get_Message().Get())) << name;
    }
    // A second name of one class: a payload under it comes back as that class.
    {
        // The payload carries a type name and no entries, so this also shows that the class can be
        // rebuilt from defaults. Only the class is checked for these second names, as the values
        // were covered by the table.
        const StoredMessage alias(std::make_shared<MessagePayload>(std::string("Game.WaitForActiveCharactersTask")));
        EXPECT_TRUE(dynamic_cast<WaitForActiveCharacterTask*>(alias.get_Message().Get()));
        covered.push_back("Game.WaitForActiveCharactersTask");
        EXPECT_TRUE(dynamic_cast<HudVisibilityTask*>(StoredMessage(std::make_shared<MessagePayload>(std::string("Game.HudLayoutTask"))).get_Message().Get()));
        EXPECT_TRUE(dynamic_cast<OpenRewardMenuTask*>(StoredMessage(std::make_shared<MessagePayload>(std::string("Game.CeremonyTask"))).get_Message().Get()));
        EXPECT_TRUE(dynamic_cast<FloorRequirement*>(StoredMessage(std::make_shared<MessagePayload>(std::string("Game.FloorIndexRequirement"))).get_Message().Get()));
        covered.push_back("Game.FloorIndexRequirement");
        EXPECT_TRUE(dynamic_cast<GameEventFlagRequirement*>(StoredMessage(std::make_shared<MessagePayload>(std::string("Game.GameEvent6Requirement"))).get_Message().Get()));
        covered.push_back("Game.GameEvent6Requirement");
        EXPECT_TRUE(dynamic_cast<IfSwitchBOnTask*>(StoredMessage(std::make_shared<MessagePayload>(std::string("Game.IfSwitchBTask"))).get_Message().Get()));
        covered.push_back("Game.IfSwitchBTask");
        covered.push_back("Game.HudLayoutTask");
        covered.push_back("Game.CeremonyTask");
        // The names the shared message table gives classes built under another name.
        const auto decodes = [&](const char* name, auto* typed) {
            using T = std::remove_pointer_t<decltype(typed)>;
            // The second argument is a typed null pointer that is not read: it is there to carry
            // the expected class, which decltype takes from it. Each call also notes its name as
            // covered, so a second name is listed once for both jobs.
            EXPECT_TRUE(dynamic_cast<T*>(StoredMessage(std::make_shared<MessagePayload>(std::string(name))).get_Message().Get())) << name;
            covered.push_back(name);
        };
        decodes("Game.ConfigFloatTask", static_cast<BattlefieldModifierTask*>(nullptr));
        decodes("Game.CharacterViewFlagTask", static_cast<CharacterViewVisibilityTask*>(nullptr));
        decodes("Game.WaitForMenuContentTask", static_cast<AwaitEntryCeremonyTask*>(nullptr));
        decodes("Game.WaitForMenuEventTask", static_cast<AwaitEntryEventTask*>(nullptr));
        decodes("Game.WaitForCharacterValueTask", static_cast<CountOpponentEventsTask*>(nullptr));
        decodes("Game.CharacterStatRequirement", static_cast<CharacterLevelRequirement*>(nullptr));
        decodes("Game.PendingRewardCellsRequirement", static_cast<PendingRewardsRequirement*>(nullptr));
        decodes("Game.ModeRunRequirement", static_cast<RunActiveRequirement*>(nullptr));
        decodes("Game.MarkPlayerFlagTask", static_cast<SetPlayerFlagTask*>(nullptr));
        decodes("Game.GuidedButtonTask", static_cast<ButtonStepTask*>(nullptr));
        decodes("Game.ButtonInteractableRequirement", static_cast<UiElementStateRequirement*>(nullptr));
        decodes("Game.HudRefreshTask", static_cast<RefreshHudTask*>(nullptr));
        decodes("Game.ContentOwnedRequirement", static_cast<CatalogUnseenRequirement*>(nullptr));
        decodes("Game.MenuStateRequirement", static_cast<OverviewMenuRequirement*>(nullptr));
        decodes("Game.HudFlagTask", static_cast<HudHeaderTask*>(nullptr));
        decodes("Game.CombatServiceTask", static_cast<BeginCombatTask*>(nullptr));
        decodes("Game.HudButtonTask", static_cast<HudFullLayoutTask*>(nullptr));
        decodes("Game.WaitForGameEvent13Task", static_cast<WaitForCharacterEventTask*>(nullptr));
    }
// The macro is expanded for each entry of the shared type list and uses its registered name; the
// class argument is ignored. A type added to that list without a case or a second name in this
// test fails here with its name in the message.
#define GAME_TUTORIAL_ROUTINE_COVERED(Class, Name) EXPECT_NE(std::find(covered.begin(), covered.end(), std::string(Name)), covered.end()) << Name;
    GAME_TUTORIAL_ROUTINE_MESSAGE_TYPES(GAME_TUTORIAL_ROUTINE_COVERED)
#undef GAME_TUTORIAL_ROUTINE_COVERED
    AnimatorStateStep::StateHasher() = engineHash;
}

// The gift: its value in coins under the localised text, none out of 1 .. the cap; without a
// reward or menus the task warns and ends without a frame.
TEST_F(TutorialTasksWorld, TheRewardTaskBuildsItsValueInCoinsAndEndsAtOnceWithoutARewardOrMenus)
{
    // Each row gives a value, whether a reward is built from it, and the start of the warning that
    // must follow. The warnings show the upper bound: kMaxValue + 1 is reported as 100001, so the
    // cap is 100000 and still counts as good, while 0 and negative values do not.
    struct Case
    {
        int32_t value;
        bool reward;
        const char* warning;
    };
    const Case cases[] = {
        {25, true, "Tutorial: no menus to show the reward in"},
        {OpenRewardMenuTask::kMaxValue, true, "Tutorial: no menus to show the reward in"},
        {0, false, "Tutorial: no reward of 0 coins"},
        {-3, false, "Tutorial: no reward of -3 coins"},
        {OpenRewardMenuTask::kMaxValue + 1, false, "Tutorial: no reward of 100001 coins"},
    };
    for (const Case& c : cases)
    {
        const Ref<OpenRewardMenuTask> task = OrvanEngine::New<OpenRewardMenuTask>();
        // The setter takes any number. A value out of range is refused later, by BuildReward
        // returning null, so the test can hold such a task and run it.
        task->set_Value(c.value);
        const std::shared_ptr<Reward> reward = task->BuildReward();
        ASSERT_EQ(reward != nullptr, c.reward) << c.value;
        if (reward)
        {
            EXPECT_EQ(reward->GetKind1Total(), static_cast<double>(c.value)) << "coins are kind 1";
            EXPECT_EQ(reward->GetKind2Total(), 0.0);
            EXPECT_EQ(reward->get_DisplayType(), FloorRewardFlow::kDisplayType) << "the window waits for a tap";
            EXPECT_EQ(reward->displayText, NullableText(LocalizedText::Get(OpenRewardMenuTask::kTextKey)));
        }
        ScriptLogCapture log;
        // All rows end without a frame, good value or not, so the step count alone does not tell
        // the cases apart. The warning does: a built reward fails for want of menus, a refused
        // value for want of a reward.
        EXPECT_EQ(StepsOf(task->Execute()), 0) << c.value;
        EXPECT_EQ(MessagesWith(log, c.warning).size(), 1u) << c.value;
    }
}

TEST_F(TutorialTasksWorld, AButtonStepWaitsForItsClicksAndAReplayedRunWaitsAgain)
{
    struct Case
    {
        int32_t required;
        int32_t steps;
    };
    // 0 clicks: pointed at and cleared within the first step; 2: one step per click and one to see it.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}})
    {
        // One task object is used for both runs. The second has to clear the click count left by
        // the first; if it kept it, the run would be over at once and the step count would be 0
        // where 1 or 2 is due.
        const Ref<ButtonStepTask> task = OrvanEngine::New<ButtonStepTask>(UiElementId::AbilityButtonZero, c.required);
        for (int32_t run = 0; run < 2; ++run)
        {
            // One click follows each yield. With 2 required: the first yield, click one, the
            // second yield, click two, and the third MoveNext sees both clicks and ends, which
            // makes 2 steps.
            const int32_t steps = StepsOf(task->Execute(), [&](int32_t) { AbilityZero()->get_onClick()->Invoke(); });
            EXPECT_EQ(steps, c.steps) << c.required << " clicks, run " << run;
            EXPECT_EQ(task->Clicks, c.required) << c.required << " clicks, run " << run;
        }
        // The step lets go of the button's click event when it ends.
        const int32_t before = task->Clicks;
        // A click after the run must not be counted. A listener left on the button would raise
        // Clicks here, and after several runs one click would count more than once.
        AbilityZero()->get_onClick()->Invoke();
        EXPECT_EQ(task->Clicks, before);
    }
}

TEST_F(TutorialTasksWorld, AButtonStepEndsWhenItsButtonGoesAndIsSkippedWithoutOne)
{
    ScriptLogCapture log;
    // Three clicks are asked for and none is made, so the run can end early for one reason alone,
    // the button no longer being usable.
    const Ref<ButtonStepTask> task = OrvanEngine::New<ButtonStepTask>(UiElementId::AbilityButtonZero, 3);
    const int32_t steps = StepsOf(task->Execute(), [&](int32_t step) {
        if (step == 1)
            AbilityZero()->set_interactable(false);
    });
    // Yields 0 and 1 pass, the button goes off after yield 1, and the third MoveNext finds it
    // unusable and ends. That gives 2 steps and no click.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(task->Clicks, 0);
    // Not usable at the start: skipped without a step.
    EXPECT_EQ(StepsOf(task->Execute()), 0);
    // An element whose screen is not there: skipped, with a warning.
    const Ref<ButtonStepTask> missing = OrvanEngine::New<ButtonStepTask>(UiElementId::PopupPanel, 1);
    EXPECT_EQ(StepsOf(missing->Execute()), 0);
    // The warning names the element and comes once, which also shows that the earlier skip, of a
    // button that is there but not usable, does not write this text.
    EXPECT_EQ(MessagesWith(log, "Tutorial: no button for PopupPanel; the step is skipped").size(), 1u);
}

TEST_F(TutorialTasksWorld, TheElementStateRequirementBlocksWithoutItsButtonAndWaitsForItsState)
{
    // Two requirements watch the same button for opposite states. At each point exactly one of
    // them holds, so an answer that ignored the wanted state would fail on one of the two.
    UiElementStateRequirement usable(UiElementId::AbilityButtonZero, true), unusable(UiElementId::AbilityButtonZero, false);
    EXPECT_FALSE(usable.IsFailed());
    EXPECT_TRUE(usable.IsMet());
    EXPECT_FALSE(unusable.IsMet());
    AbilityZero()->set_interactable(false);
    EXPECT_FALSE(usable.IsMet());
    EXPECT_TRUE(unusable.IsMet());
    UiElementStateRequirement absent(UiElementId::PopupPanel, true);
    // Failed and unmet are different answers. A button in the wrong state is just unmet and worth
    // waiting for; an element with no button at all is failed, which blocks the routine.
    EXPECT_TRUE(absent.IsFailed());
    EXPECT_FALSE(absent.IsMet());
}

TEST_F(TutorialTasksWorld, TheRunCountRequirementIsMetFromTheThirdCompletedModeRunOn)
{
    RunCountRequirement runs;
    // A reference into the player's record, so each id pushed here is seen by the requirement at
    // its next question. The requirement keeps no count of its own.
    std::vector<std::string>& completed = model->player->modeState.completedIds;
    for (const char* id : {"run.a", "run.b"})
    {
        EXPECT_FALSE(runs.IsMet()) << completed.size();
        completed.push_back(id);
    }
    EXPECT_FALSE(runs.IsMet()) << "two runs";
    completed.push_back("run.c");
    // Asked at 0, 1, 2 and 3 completed runs, the answer is no three times and yes the fourth time,
    // which pins the bound at exactly three.
    EXPECT_TRUE(runs.IsMet());
    EXPECT_FALSE(runs.IsFailed());
    // With no game registered there is no player to read, and the requirement answers "not met"
    // and raises no error. The model is put back after it so that the fixture's teardown finds the
    // usual state.
    ServiceRegistry::set_Game(nullptr);
    EXPECT_FALSE(runs.IsMet()) << "no player";
    ServiceRegistry::set_Game(model);
}

// The catalogue's next offer decides: met only for an offer the mode record has not seen.
TEST_F(TutorialTasksWorld, TheCatalogRequirementsAreMetForAnOfferAndTheUnseenOneOnlyForAnOfferTheModeRecordHasNotSeen)
{
    struct Case
    {
        const char* name;
        // Says whether a catalogue exists at all. A missing catalogue and one with nothing on
        // offer must give the same answers.
        bool catalog;
        std::vector<std::string> offered;
        std::vector<std::string> seen;
        bool player;
        bool met;
        // The catalogue has something to offer, seen or not.
        bool available;
    };
    const Case cases[] = {
        {"no catalogue", false, {}, {}, true, false, false},
        {"nothing on offer", true, {}, {}, true, false, false},
        {"an unseen offer", true, {"cup.a"}, {}, true, true, true},
        {"the offer seen", true, {"cup.a"}, {"cup.a"}, true, false, true},
        {"another one seen", true, {"cup.a"}, {"cup.b"}, true, true, true},
        // The earliest is offered: a later unseen one does not count.
        {"the offered one seen, a later one not", true, {"cup.a", "cup.z"}, {"cup.a"}, true, false, true},
        {"no player", true, {"cup.a"}, {}, false, false, true},
    };
    Player& player = *model->player;
    for (const Case& c : cases)
    {
        std::shared_ptr<App::CompetitionCatalog> catalog;
        if (c.catalog)
        {
            catalog = std::make_shared<App::CompetitionCatalog>();
            // The catalogue gets its player from this callback and not from the service registry.
            // That is why the "no player" row still has an offer available: unregistering the game
            // takes the player from the requirement, not from the catalogue.
            catalog->CurrentPlayer = [&player] { return &player; };
            int64_t start = 2000000000;
            for (const std::string& id : c.offered)
            {
                auto entry = std::make_shared<ModeContentEntry>();
                entry->Definition.Id = id;
                // Start times rise by one in the order the ids are listed, so the first id is the
                // earliest and the one offered. In the row with "cup.a" and "cup.z", "cup.a" is
                // seen, and the unseen "cup.z" must not make the requirement met.
                entry->Definition.StartTime = start++;
                entry->Status = ModeContentEntry::kUpcoming;
                catalog->Entries.Set(id, entry);
            }
        }
        // The current catalogue is a global, replaced for each row and cleared after the loop. For
        // the row without a catalogue this stores null over the one before.
        App::CompetitionCatalog::Current() = catalog;
        player.modeState.seenIds = c.seen;
        if (!c.player)
            ServiceRegistry::set_Game(nullptr);
        CatalogUnseenRequirement unseen;
        EXPECT_EQ(unseen.IsMet(), c.met) << c.name;
        EXPECT_FALSE(unseen.IsFailed()) << c.name;
        EXPECT_EQ(ContentAvailableRequirement().IsMet(), c.available) << c.name;
        // Registered again after each row, because the row without a player took the game away.
        ServiceRegistry::set_Game(model);
    }
    App::CompetitionCatalog::Current() = nullptr;
}

TEST_F(TutorialTasksWorld, TheLevelRequirementHoldsOnItsLevelInPlayAndBlocksOnAnother)
{
    FloorLevelRequirement intro(std::string("floor_intro"));
    // Without a floor the requirement is unmet but not failed, so a routine would wait. It turns
    // to failed when another level is in play.
    EXPECT_FALSE(intro.IsFailed());
    EXPECT_FALSE(intro.IsMet());
    EnterLevel("floor_intro", 0);
    EXPECT_FALSE(intro.IsMet());
    model->currentFloor->phase = 1;
    EXPECT_TRUE(intro.IsMet());
    // The phase is 1, the same value that was enough on the right level, so the level key alone
    // makes the difference here.
    EnterLevel("floor_1", 1);
    EXPECT_TRUE(intro.IsFailed());
    EXPECT_FALSE(intro.IsMet());
}

TEST_F(TutorialTasksWorld, ARoutineRunsNoTaskWhileBlockedWaitsForItsRequirementsAndSkipsEntriesOfTheWrongKind)
{
    ScriptLogCapture log;
    // The text holds one entry of the wrong kind in each list: a task as the second requirement
    // and a requirement as the first task. The good entries stand beside them, to show that a
    // wrong neighbour does not take them along.
    const std::string text = R"({"routines": [{"name": "r",
        "requirements": [{"type": "Game.FloorLevelRequirement", "strings": [{"key": "level", "value": "floor_intro"}]},
                         {"type": "Game.SetPlayerFlagTask"}],
        "tasks": [{"type": "Game.FloorLevelRequirement"}, {"type": "Game.SetPlayerFlagTask"}]}]})";
    const TutorialRoutineList routines = TutorialRoutine::Read(text, "Tutorial/Test");
    ASSERT_EQ(routines.size(), 1u);
    ITutorialRoutine& routine = *routines[0];
    // Wrong entries keep their place as null and are not removed, so the indexes in the warnings
    // match the positions in the text. Code that walks these lists has to expect nulls.
    ASSERT_EQ(routine.GetRequirements().size(), 2u);
    EXPECT_EQ(routine.GetRequirements()[1], nullptr);
    ASSERT_EQ(routine.GetTasks().size(), 2u);
    EXPECT_FALSE(routine.GetTasks()[0]);

    // Another level makes the first requirement failed. The run then ends without a frame and the
    // flag task has no effect, which the flag check after it confirms.
    EnterLevel("floor_1", 1);
    EXPECT_EQ(StepsOf(routine.Play()), 0);
    EXPECT_FALSE(PlayerRules::HasFinishedIntro(*model->player));
    EXPECT_EQ(MessagesWith(log, "Tutorial: routine r is not due here; no task runs").size(), 1u);

    // On its level but before phase 1: one frame per check, then the tasks in the same step.
    EnterLevel("floor_intro", 0);
    // Phase 0 on the right level means wait. The phase changes after the third yield, the fourth
    // check passes, and the flag task runs within that same MoveNext, so 3 steps are counted and
    // not 4.
    const int32_t steps = StepsOf(routine.Play(), [&](int32_t step) {
        if (step == 2)
            model->currentFloor->phase = 1;
    });
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(PlayerRules::HasFinishedIntro(*model->player));
    // One line in total, although the routine was played twice with the same wrong entry in it.
    EXPECT_EQ(MessagesWith(log, "Tutorial: routine r: requirement 1 is no requirement; it is passed over").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Tutorial: routine r has no task at index 0; it is skipped").size(), 1u);
}

// A task that notes its run and its finish, and takes the frames its payload asks for.
class FinishProbeTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Test.FinishProbeTask")
    static inline std::vector<std::string>* Notes = nullptr;
    NullableText Id;
    int32_t Frames = 0;
    // Notes the run before its first yield, then yields as often as the payload asked. Steps
    // therefore add up over the tasks of a routine, and the order of the notes shows which task
    // ran when.
    OrvanEngine::Enumerator Execute() override
    {
        Notes->push_back("run " + Id.value_or(""));
        for (int32_t i = 0; i < Frames; ++i)
            co_yield nullptr;
    }
    void Finish() override { Notes->push_back("finish " + Id.value_or("")); }
    void FromPayload(const MessagePayload& payload) override
    {
        Id = payload.GetString("id");
        Frames = payload.GetInt("frames");
    }
};

TEST_F(TutorialTasksWorld, ARoutineFinishesEveryTaskAfterItsLastAndThenPlaysItsFollowUpsEachToItsEnd)
{
    // The routine reader builds tasks by type name, so the probe has to be registered before the
    // first Read.
    MessageFactory::Register<FinishProbeTask>(FinishProbeTask::kTypeName);
    std::vector<std::string> notes;
    FinishProbeTask::Notes = &notes;
    ScriptLogCapture log;
    // Builds the JSON of one probe. The parts are joined by the caller, with commas between them,
    // so a list can also be empty or hold an entry of another type.
    const auto probe = [](const char* id, int frames) {
        return std::string(R"({"type": "Test.FinishProbeTask", "strings": [{"key": "id", "value": ")") + id + R"("}], "integers": [{"key": "frames", "value": )" +
               std::to_string(frames) + "}]}";
    };
    struct Case
    {
        std::string tasks, followUps;
        int32_t steps;
        std::vector<std::string> notes;
    };
    // In the first row "a" takes 1 frame and "c" takes 2, which makes 3. The finishes come after
    // the last task and before the first follow-up, in task order. Follow-ups get no finish: there
    // is no "finish c" in the list. The requirement among the follow-ups is no task and is stepped
    // over.
    const Case cases[] = {
        {probe("a", 1) + "," + probe("b", 0), probe("c", 2) + R"(, {"type": "Game.FloorKindRequirement"})", 3,
         {"run a", "run b", "finish a", "finish b", "run c"}},
        // No tasks: the finish goes over nothing and the follow-ups still play.
        {"", probe("c", 0), 0, {"run c"}},
        // No follow-ups: the run ends with the finish.
        {probe("a", 0) + "," + probe("b", 0), "", 0, {"run a", "run b", "finish a", "finish b"}},
    };
    for (const Case& c : cases)
    {
        // The probes keep writing to the same list, so it is emptied before each row.
        notes.clear();
        const TutorialRoutineList routines =
            TutorialRoutine::Read(R"({"routines": [{"name": "r", "tasks": [)" + c.tasks + R"(], "followUps": [)" + c.followUps + "]}]}", "Tutorial/Test");
        ASSERT_EQ(routines.size(), 1u);
        EXPECT_EQ(StepsOf(routines[0]->Play()), c.steps) << c.tasks;
        EXPECT_EQ(notes, c.notes) << c.tasks;
    }
    EXPECT_EQ(MessagesWith(log, "Tutorial: routine r has no follow-up task at index 1; it is skipped").size(), 1u);
    // The list is local to this test; the static pointer must not keep its address after the test
    // ends.
    FinishProbeTask::Notes = nullptr;
}

TEST_F(TutorialTasksWorld, AClickRequirementWatchesItsButtonFromTheFirstAskUntilAClickAndHandsBackItsListeners)
{
    ScriptLogCapture log;
    int32_t own = 0;
    // Stands for the button's ordinary action. It is added once, before the loop, so both passes
    // see one and the same listener; the count is set back at the start of each pass.
    AbilityZero()->get_onClick()->AddListener(OrvanEngine::ScriptAction<>([&own] { ++own; }));
    for (const bool suppress : {false, true})
    {
        own = 0;
        const Ref<ButtonClickedRequirement> clicked = OrvanEngine::New<ButtonClickedRequirement>(UiElementId::AbilityButtonZero, suppress);
        // Keeps the event object itself, not just its listeners. Later the button must return this
        // very object, which shows that holding off the action is done by exchange and undone by
        // putting the old event back.
        const Ref<OrvanEngine::UI::Button::ButtonClickedEvent> before = AbilityZero()->get_onClick();
        RequirementWrapper wrapper(clicked.Get());
        // A click before the first ask is not watched.
        AbilityZero()->get_onClick()->Invoke();
        EXPECT_FALSE(clicked->get_Watching());
        // The first question is what starts the watch. It answers no even though a click came a
        // moment before, since that click happened while nobody was listening.
        EXPECT_FALSE(wrapper.IsMet());
        EXPECT_TRUE(wrapper.get_Listening());
        EXPECT_FALSE(wrapper.IsMet()) << "suppress " << suppress;
        AbilityZero()->get_onClick()->Invoke();
        // The click before the watch reached the listener in both passes and made it 1. The click
        // during the watch adds one when the action is not held off, giving 2, and none when it
        // is, giving 1.
        EXPECT_EQ(own, suppress ? 1 : 2) << "the button's own listener runs during the watch only when not held off";
        EXPECT_TRUE(wrapper.IsMet());
        EXPECT_FALSE(wrapper.get_Listening());
        EXPECT_FALSE(clicked->get_Watching());
        // Checked as soon as the click is seen. The watch ends with the click, not with the end of
        // the routine, so the button works normally again from that point on.
        EXPECT_EQ(AbilityZero()->get_onClick(), before) << "the earlier click event is back";
        AbilityZero()->get_onClick()->Invoke();
        EXPECT_EQ(own, suppress ? 2 : 3);
        EXPECT_TRUE(wrapper.IsMet()) << "a click seen stays seen for the run";
        // The run is over: the next run watches again from its first ask.
        wrapper.Reset();
        // Reset forgets the click that was seen, so the same wrapper has to answer no again and
        // start a new watch.
        EXPECT_FALSE(wrapper.IsMet());
        EXPECT_TRUE(clicked->get_Watching());
        // A wait stopped without a click hands the listeners back too.
        wrapper.Stop();
        // Stop must end the watch and restore the event without a click having come. The click
        // after it then leaves Clicked false, because nothing listens any more.
        EXPECT_FALSE(clicked->get_Watching());
        EXPECT_EQ(AbilityZero()->get_onClick(), before);
        AbilityZero()->get_onClick()->Invoke();
        EXPECT_FALSE(clicked->Clicked);
    }
    // Both lines come from the pass that holds the action off: one for the watch begun at the
    // first question, one for the watch begun after Reset. The other pass writes none.
    EXPECT_EQ(MessagesWith(log, "Tutorial: waiting for a click on Touch, its own action held off").size(), 2u);

    // A button that is not there when the watch begins is taken up once it is.
    const Ref<ButtonClickedRequirement> later = OrvanEngine::New<ButtonClickedRequirement>(UiElementId::AbilityButtonZero, true);
    const Ref<OrvanEngine::UI::Button> button = AbilityZero();
    // Only the registry entry goes; the fixture still holds the HUD and its buttons. To the
    // requirement this looks like a screen that is not open yet.
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
    RequirementWrapper wrapper(later.Get());
    EXPECT_FALSE(wrapper.IsMet());
    EXPECT_FALSE(later->get_Watching());
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
    EXPECT_FALSE(wrapper.IsMet());
    // The question that finds the button starts the watch but still answers no. A click made
    // before this question would have been missed.
    EXPECT_TRUE(later->get_Watching());
    button->get_onClick()->Invoke();
    EXPECT_TRUE(wrapper.IsMet());
}

TEST_F(TutorialTasksWorld, ARoutineStartedByItsClickRunsWithoutWaitingForAnotherAndItsWatchEndsWithTheRunOrTheRoutine)
{
    // The requirement is set to hold the button's action off, so the listener's count tells at
    // each point whether the watch is on: a click that leaves the count unchanged was taken by the
    // watch.
    const std::string text = R"({"routines": [{"name": "r",
        "requirements": [{"type": "Game.ButtonClickedRequirement", "enums": [{"key": "element", "enum": "Game.UiElementId", "value": "AbilityButtonZero"}],
                          "booleans": [{"key": "suppressAction", "value": true}]}],
        "tasks": [{"type": "Game.SetPlayerFlagTask"}]}]})";
    int32_t own = 0;
    AbilityZero()->get_onClick()->AddListener(OrvanEngine::ScriptAction<>([&own] { ++own; }));
    {
        // The routine list lives in this inner block so that it is destroyed before the last click
        // of the test. That destruction is one of the ways a watch has to end.
        const TutorialRoutineList routines = TutorialRoutine::Read(text, "Tutorial/Test");
        ITutorialRoutine& routine = *routines[0];
        // A typed view of the routine's first requirement, used to look at its state directly. It
        // stays usable only as long as the routine list does.
        const auto* clicked = dynamic_cast<ButtonClickedRequirement*>(routine.GetRequirements()[0]);
        ASSERT_NE(clicked, nullptr);
        // The auto player's start check asks first; the click it waits for lets the run go at once.
        EXPECT_FALSE(routine.AreRequirementsMet());
        AbilityZero()->get_onClick()->Invoke();
        EXPECT_EQ(own, 0);
        // The click seen by the start check is kept and answers for the run as well. If Play began
        // a new watch, the player would have to click a second time, and the run would take frames
        // where 0 are expected.
        EXPECT_TRUE(routine.AreRequirementsMet());
        EXPECT_EQ(StepsOf(routine.Play()), 0);
        EXPECT_TRUE(PlayerRules::HasFinishedIntro(*model->player));
        EXPECT_FALSE(clicked->Clicked) << "a replay waits for a click of its own";
        // A run stopped while it waits ends the watch.
        const OrvanEngine::Enumerator play = routine.Play();
        // This replay has no click yet, so it yields, and the watch is on while it waits.
        EXPECT_TRUE(play->MoveNext());
        EXPECT_TRUE(clicked->get_Watching());
        routine.StopRun();
        EXPECT_FALSE(clicked->get_Watching());
        AbilityZero()->get_onClick()->Invoke();
        // After StopRun the click reaches the button's own listener, which raises the count from 0
        // to 1. Were the watch still on, the count would stay at 0.
        EXPECT_EQ(own, 1);
        // Asked again and then let go with its routine: the button has its listener back.
        EXPECT_FALSE(routine.AreRequirementsMet());
    }
    AbilityZero()->get_onClick()->Invoke();
    // The question at the end of the block switched the watch on again, and no one stopped it by
    // hand. The count of 2 shows that destroying the routine gave the button its event back.
    EXPECT_EQ(own, 2);
}

TEST(TutorialHighlighter, ANewFadeStartsWhereItsCurveMeetsTheCurrentAlpha)
{
    // Curves are lists of points, time first and then alpha: one rises from 0 to 1, the other
    // falls from 1 to 0. Both are straight lines, so the alpha at time t is t or 1 - t and the
    // expected starts can be worked out by hand.
    const FadeCurve in{{{0.0f, 0.0f}, {1.0f, 1.0f}}}, out{{{0.0f, 1.0f}, {1.0f, 0.0f}}};
    struct Case
    {
        const FadeCurve* curve;
        float alpha;
        float start;
    };
    // Starts lie on a grid of tenths. For the falling curve at alpha 0.55, time 0.4 gives 0.6,
    // still above, and 0.5 gives 0.5, the first one past it. For the rising curve at 0.45 the
    // first tenth past it is 0.5 as well.
    const Case cases[] = {
        {&out, 0.55f, 0.5f},  // fading out from halfway in: the point whose alpha is just below
        {&in, 0.05f, 0.0f},   // within 0.1 of the curve's start: from its beginning
        {&in, 0.45f, 0.5f},   // further on: the first tenth past the alpha
        {&in, 0.1f, 0.0f},    // exactly 0.1 away: still the start
        {&out, 1.0f, 0.0f},   // fully shown, fading out
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Highlighter::ResyncPoint(*c.curve, c.alpha), c.start) << c.alpha;
    // A curve that never passes the alpha: past its end.
    EXPECT_FLOAT_EQ(Highlighter::ResyncPoint(FadeCurve{{{0.0f, 0.0f}, {1.0f, 0.5f}}}, 0.9f), 1.1f);
}

struct HighlighterWorld : GameWorld
{
    // The highlighter's clock is a plain function pointer and cannot carry state, so the time has
    // to be static. Each SetUp puts it back to 10, which keeps tests from seeing one another's
    // time.
    static inline float now = 0.0f;
    static float Now() { return now; }
    float (*saved)() = nullptr;
    Ref<Highlighter> highlighter;
    void SetUp() override
    {
        GameWorld::SetUp();
        // The clock is a setting shared by all highlighters. The former one is kept before the
        // exchange, and TearDown puts it back so that later tests run on the real one.
        saved = Highlighter::Clock();
        Highlighter::Clock() = &Now;
        now = 10.0f;
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Highlighter");
        go->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
        highlighter = go->AddComponent<Highlighter>();
        // The overlay sits on a child object with a renderer of its own, so its colour can be read
        // back from there. The highlighter does not find it by itself; the field is set by hand.
        Ref<OrvanEngine::GameObject> dim = OrvanEngine::New<OrvanEngine::GameObject>("Dim");
        dim->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
        dim->get_transform()->SetParent(go->get_transform(), false);
        dim->AddComponent<OrvanEngine::CanvasRenderer>();
        highlighter->Overlay = dim->AddComponent<OrvanEngine::UI::Image>();
    }
    // Reads the alpha from the renderer and not from the highlighter's own field, so a test can
    // tell whether the computed value really reached what is drawn.
    float OverlayAlpha() const { return highlighter->Overlay->get_canvasRenderer()->GetColor().a; }
    void TearDown() override
    {
        Highlighter::Clock() = saved;
        highlighter = nullptr;
        GameWorld::TearDown();
    }
};

TEST_F(HighlighterWorld, OnlyTheEndOfAFadeOutHidesTheHighlighterAndAFadeOutMidwayResynchronises)
{
    Highlighter& h = *highlighter;
    h.FadeInDuration = 1.0f;
    h.FadeOutDuration = 1.0f;
    h.FadeIn(nullptr);
    EXPECT_TRUE(h.get_gameObject()->get_activeSelf());
    // The fade began at 10 and lasts 1 second, so 11.5 is past its end. Alpha stops at 1, the
    // curve is dropped, and the object stays active, because a finished fade-in is the state in
    // which the highlight is shown.
    now = 11.5f;
    h.Update();
    EXPECT_FLOAT_EQ(h.Alpha, 1.0f);
    EXPECT_EQ(h.CurrentCurve, nullptr);
    EXPECT_TRUE(h.get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(OverlayAlpha(), 1.0f);

    // Halfway into a new fade-in: alpha 0.5; the fade-out starts at its point 0.6 (alpha 0.4), not at 1.
    h.Hide();
    now = 20.0f;
    h.FadeIn(nullptr);
    now = 20.5f;
    h.Update();
    EXPECT_NEAR(h.Alpha, 0.5f, 1e-5f);
    h.FadeOut();
    EXPECT_NEAR(h.Alpha, 0.4f, 1e-5f);
    // The fade-out enters its curve at 0.6 while the time is 20.5, so its start is set back to
    // 20.5 - 0.6 = 19.9. From there the usual sum, time minus start, gives the right point on the
    // curve.
    EXPECT_NEAR(h.FadeStart, 19.9f, 1e-4f);
    // 20.85 - 19.9 = 0.95, just short of the full second, so the object must still be there.
    now = 20.85f;
    h.Update();
    EXPECT_TRUE(h.get_gameObject()->get_activeSelf());
    // 21.0 - 19.9 = 1.1 is past the end, so alpha is 0 and the object is switched off. Counted
    // from the moment of the FadeOut call it would be only 0.5, so this also proves that the
    // shifted start is used.
    now = 21.0f;
    h.Update();
    EXPECT_FLOAT_EQ(h.Alpha, 0.0f);
    EXPECT_FALSE(h.get_gameObject()->get_activeSelf());
}

// The overlay's own material copy carries the hole round the target: its centre as a
// point of the canvas's clip space and a radius reaching the margin past its corners;
// a second hole at a world position in mode 1. A material without the properties dims
// the whole screen, with one warning.
TEST_F(HighlighterWorld, TheOverlaysMaterialCopyCutsTheHoleRoundTheTargetAndTheSpotlight)
{
    Highlighter& h = *highlighter;
    const Ref<OrvanEngine::RectTransform> root = h.get_transform().As<OrvanEngine::RectTransform>();
    // The canvas is 1000 wide and 2000 high, so that a mix-up of the two axes gives other numbers.
    // The target is 100 by 60 and stands 200 to the right of the centre and 300 below it.
    root->set_sizeDelta(OrvanEngine::Vector2(1000, 2000));
    Ref<OrvanEngine::GameObject> button = OrvanEngine::New<OrvanEngine::GameObject>("Button");
    const Ref<OrvanEngine::RectTransform> target = button->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>()).As<OrvanEngine::RectTransform>();
    target->SetParent(root, false);
    target->set_sizeDelta(OrvanEngine::Vector2(100, 60));
    target->set_anchoredPosition(OrvanEngine::Vector2(200, -300));
    const Ref<OrvanEngine::Material> shared = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
    // The value 9 marks the shared material. The property must be there for the highlighter to
    // make its copy, and the mark must still be there after the fade, or the highlighter has
    // written into a material that others use too.
    shared->SetVector(Highlighter::kTargetProperty, OrvanEngine::Vector4(9, 9, 9, 9));
    h.Overlay->set_material(shared);

    h.FadeIn(target);
    const Ref<OrvanEngine::Material> own = h.Overlay->get_material();
    ASSERT_TRUE(own);
    EXPECT_NE(own.Get(), shared.Get());
    EXPECT_FLOAT_EQ(shared->GetColor(Highlighter::kTargetProperty).r, 9.0f);
    const OrvanEngine::Color at = own->GetColor(Highlighter::kTargetProperty);
    // Clip space runs from -1 to 1 over each axis with the canvas centre at 0. Across: 2 * 700 /
    // 1000 - 1 = 0.4. The next line does the same for the height: 2 * 700 / 2000 - 1 = -0.3.
    EXPECT_NEAR(at.r, 2.0f * (200 + 500) / 1000 - 1, 1e-5f);
    EXPECT_NEAR(at.g, 2.0f * (-300 + 1000) / 2000 - 1, 1e-5f);
    EXPECT_FLOAT_EQ(at.a, 0.0f);
    // Half the diagonal of 100 by 60 is about 58.3, which is the distance from the centre to a
    // corner. The margin is added to it, so the circle clears the corners and not just the edges.
    const float radius = Highlighter::kSpotlightMargin + 0.5f * std::sqrt(100.0f * 100.0f + 60.0f * 60.0f);
    const OrvanEngine::Color hole = own->GetColor(Highlighter::kHoleProperty);
    // One radius gives two numbers, each scaled by its own axis. On this canvas the horizontal
    // share is twice the vertical one, and that keeps the hole round on a screen that is not
    // square. The other two components repeat the pair.
    EXPECT_NEAR(hole.r, 2 * radius / 1000, 1e-5f);
    EXPECT_NEAR(hole.g, 2 * radius / 2000, 1e-5f);
    EXPECT_NEAR(hole.b, hole.r, 1e-6f);
    EXPECT_NEAR(hole.a, hole.g, 1e-6f);

    // The point is given in world space and worked out from the canvas, so it does not depend on
    // where the canvas stands. At (-250, 500) the result is 2 * 250 / 1000 - 1 = -0.5 and 2 * 1500
    // / 2000 - 1 = 0.5.
    h.SetSpotlight(1, root->TransformPoint(OrvanEngine::Vector3(-250, 500, 0)));
    EXPECT_EQ(h.SpotlightMode, 1);
    const OrvanEngine::Color spot = own->GetColor(Highlighter::kSpotlightProperty);
    EXPECT_NEAR(spot.r, -0.5f, 1e-5f);
    EXPECT_NEAR(spot.g, 0.5f, 1e-5f);
    // A second fade keeps the same copy.
    h.FadeIn(target);
    // A copy for each fade would pile up materials and lose the spotlight set on the first one.
    EXPECT_EQ(h.Overlay->get_material().Get(), own.Get());

    ScriptLogCapture log;
    Ref<OrvanEngine::GameObject> other = OrvanEngine::New<OrvanEngine::GameObject>("Plain");
    other->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
    // This highlighter's image has the default material, which lacks the hole's properties. The
    // log capture starts just before it, so the warning counted below can only come from here.
    const Ref<Highlighter> plain = other->AddComponent<Highlighter>();
    other->AddComponent<OrvanEngine::CanvasRenderer>();
    plain->Overlay = other->AddComponent<OrvanEngine::UI::Image>();
    plain->FadeIn(target);
    // The second fade is there for the count: the warning comes once for the highlighter and not
    // once for each fade. The material stays the default one, as there is nothing to write into a
    // copy.
    plain->FadeIn(target);
    EXPECT_EQ(plain->Overlay->get_material().Get(), OrvanEngine::UI::Graphic::defaultGraphicMaterial().Get());
    EXPECT_EQ(MessagesWith(log, "overlay material has no spotlight").size(), 1u);
    EXPECT_FLOAT_EQ(plain->Alpha, 0.0f);
    OrvanEngine::Object::DestroyImmediate(other);
    OrvanEngine::Object::DestroyImmediate(button);
}

TEST_F(TutorialTasksWorld, HighlightEntriesAreFoundForTheirRoutineAndBrokenOnesNamedByField)
{
    // Both entries name the same element and differ in their routine. The wanted one stands
    // second, so a search that stopped at the first entry with the right element would return the
    // wrong text.
    const HighlightConfigurations configurations = HighlightConfigurations::Read(
        R"({"entries": [{"element": "AbilityButtonZero", "routine": "other", "textKey": "k.other", "side": 1, "height": 5},
                        {"element": "AbilityButtonZero", "routine": "intro", "textKey": "k.intro", "side": 0, "height": -420}]})",
        "Config/HighlightConfigurations");
    const Ref<OrvanEngine::Transform> target = AbilityZero()->get_transform();
    const HighlightConfiguration* found = configurations.Find(target, "intro");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->TextKey, "k.intro");
    EXPECT_FLOAT_EQ(found->Height, -420.0f);
    EXPECT_EQ(configurations.Find(target, "other")->Side, 1);
    // An empty routine name does not act as a wildcard: it matches neither entry. The next line
    // shows the other half, the right routine with a different button.
    EXPECT_EQ(configurations.Find(target, ""), nullptr);
    EXPECT_EQ(configurations.Find(hud->get_Buttons()[1]->Touch->get_transform(), "intro"), nullptr);

    struct Bad
    {
        const char* text;
        const char* field;
    };
    // Each text breaks one thing: an unknown element, a side of 2, a missing text key, and a
    // missing list. The path in the error counts entries from 0, so whoever edits the
    // configuration can find the field from the message.
    for (const Bad& b : {Bad{R"({"entries": [{"element": "Nowhere", "routine": "r", "textKey": "k", "side": 0, "height": 0}]})", "entries[0].element"},
                         Bad{R"({"entries": [{"element": "PopupPanel", "routine": "r", "textKey": "k", "side": 2, "height": 0}]})", "entries[0].side"},
                         Bad{R"({"entries": [{"element": "PopupPanel", "routine": "r", "side": 0, "height": 0}]})", "entries[0].textKey"},
                         Bad{R"({"rows": []})", "entries"}})
    {
        // If Read does not throw, this text stays in place and both checks below fail with it in
        // their output, so a missing error is reported without a separate check.
        std::string message = "no error";
        try
        {
            HighlightConfigurations::Read(b.text, "Config/HighlightConfigurations");
        }
        catch (const std::exception& e)
        {
            message = ErrorMessage(e);
        }
        EXPECT_NE(message.find(std::string("field ") + b.field), std::string::npos) << message;
        EXPECT_NE(message.find("Config/HighlightConfigurations"), std::string::npos) << message;
    }
}

// Adds nothing to the base world; it gives the popup test a suite name of its own.
struct LearningPopupWorld : GameWorld
{
};

TEST_F(LearningPopupWorld, ASideOtherThanZeroOrOneShowsSideZeroWithAWarning)
{
    ScriptLogCapture log;
    EXPECT_EQ(LearningPopup::CheckedSide(0), 0);
    EXPECT_EQ(LearningPopup::CheckedSide(1), 1);
    // The good sides are checked first and must leave no warning, so the count of 2 at the end
    // belongs to the sides 7 and -1 alone.
    EXPECT_EQ(MessagesWith(log, "learning popup has no side").size(), 0u);
    EXPECT_EQ(LearningPopup::CheckedSide(7), 0);
    EXPECT_EQ(LearningPopup::CheckedSide(-1), 0);
    EXPECT_EQ(MessagesWith(log, "learning popup has no side").size(), 2u);
}

TEST(TutorialGameStart, StartModesChooseTheIntroLevelThePlayersFloorFloorOneOrNothing)
{
    // One row per start. The floor index counts from 0 and the floor number from 1, so index 4
    // stands for floor 5. The floor number is compared only in rows that enter a floor other than
    // the intro; in the others it is a filler.
    struct Case
    {
        int32_t mode;
        bool skipIntro;
        bool introFinished;
        int32_t floorIndex;
        bool linesDriveTheRun;
        bool enters;
        bool intro;
        int32_t floorNumber;
    };
    // Index -7 and the largest integer both lead to floor 1: one more than the largest does not
    // fit into 32 bits. In mode 2 an index of -1 marks a player with no floor behind them, and the
    // intro starts only then, and only if it is neither skipped nor finished and the console does
    // not choose the floors.
    const Case cases[] = {
        {0, false, false, 4, false, true, true, 1},       // the intro first
        {0, false, false, 4, true, true, true, 1},        // console lines or not
        {0, true, false, 4, false, true, false, 5},       // the intro skipped: the player's floor
        {0, false, true, 2, false, true, false, 3},       // finished: the player's floor
        {0, false, true, -7, false, true, false, 1},      // a broken index never goes below floor 1
        {0, false, true, INT32_MAX, false, true, false, 1},
        {1, false, false, 9, false, true, false, 1},      // always floor 1
        {2, false, false, -1, false, true, true, 1},      // a new player meets the intro first
        {2, false, true, -1, false, false, false, 1},     // then the main screen chooses
        {2, false, false, 0, false, false, false, 1},     // a player from before the intro keeps it
        {2, true, false, -1, false, false, false, 1},     // the intro skipped
        {2, false, false, -1, true, false, false, 1},     // console lines choose the floors
        {-1, false, false, -1, false, true, true, 1},
        {-1, false, true, -1, false, false, false, 1},
    };
    for (const Case& c : cases)
    {
        TutorialRoutines::StartSettings settings;
        settings.startMode = c.mode;
        settings.skipIntro = c.skipIntro;
        settings.linesDriveTheRun = c.linesDriveTheRun;
        // The choice is a function of the settings and two facts about the player, so the table
        // needs neither a game nor a player object.
        const TutorialRoutines::StartChoice choice = TutorialRoutines::ChooseStart(settings, c.introFinished, c.floorIndex);
        EXPECT_EQ(choice.enters, c.enters) << c.mode << " " << c.floorIndex;
        EXPECT_EQ(choice.intro, c.intro) << c.mode << " " << c.floorIndex;
        // The number has no meaning when nothing is entered or when the intro is chosen by its
        // level key.
        if (c.enters && !c.intro)
        {
            EXPECT_EQ(choice.floorNumber, c.floorNumber) << c.mode << " " << c.floorIndex;
        }
        if (c.intro)
        {
            EXPECT_EQ(choice.level, "floor_intro");
        }
    }
    // The level name differs from the usual "floor_intro", which shows that it was taken from the
    // text and is not the default.
    const TutorialRoutines::StartSettings read = TutorialRoutines::StartSettings::Read(R"({"startMode": 0, "introLevel": "lvl", "skipIntro": true})");
    EXPECT_EQ(read.startMode, 0);
    EXPECT_EQ(read.introLevel, "lvl");
    EXPECT_TRUE(read.skipIntro);
    // A start mode past 32 bits never wraps onto mode 0: past the intro it enters nothing.
    EXPECT_FALSE(TutorialRoutines::ChooseStart(TutorialRoutines::StartSettings::Read(R"({"startMode": 4294967296})"), true, -1).enters);
}

TEST_F(TutorialTasksWorld, TheFloorStartAsksForTheIntroOrTheNextFloorAtLeastOneOnceAndThenNothing)
{
    using TutorialRoutines::FloorStartRoutine;
    // What the start must ask for: either an intro level by name, with number 0, or a floor by
    // number, with an empty name. Rows that ask for nothing leave both at their empty values.
    struct Case
    {
        int32_t mode;
        bool introFinished;
        int32_t floorIndex;
        bool asks;
        const char* intro;
        int32_t level;
    };
    const Case cases[] = {
        {0, false, 4, true, "floor_intro", 0},
        {0, true, -1, true, "", 1},       // no floor played and nothing passed away: level 1
        {0, true, 3, true, "", 4},
        {0, true, -7, true, "", 1},
        {0, true, INT32_MAX, true, "", 1}, // a hostile index never wraps
        {1, false, 9, true, "", 1},
        {2, true, 3, false, "", 0},
        {2, false, -1, true, "floor_intro", 0},
        {2, false, 3, false, "", 0},
    };
    for (const Case& c : cases)
    {
        Player& player = *model->player;
        player.flags.clear();
        if (c.introFinished)
            player.flags.push_back(PlayerRules::kIntroFinishedFlag);
        // The routine asks for the floor after the highest one reached: index 3 is the fourth
        // floor and gives level 4. The budget of 0 set next keeps any floors from being passed
        // automatically, which the check of get_FloorsPassed() confirms.
        player.floorIndex = c.floorIndex;
        player.progressBudget = 0;
        TutorialRoutines::StartSettings settings;
        settings.startMode = c.mode;
        std::vector<FloorStartRoutine::Request> asked;
        // The request goes to a callback, so the test collects what was asked for and no floor is
        // really entered. The player is passed as a raw pointer and stays owned by the model.
        const Ref<FloorStartRoutine> start =
            OrvanEngine::New<FloorStartRoutine>(settings, &player, [&](const FloorStartRoutine::Request& r) { asked.push_back(r); });
        EXPECT_EQ(start->get_State(), 0);
        // The first MoveNext already returns false: the question is put within the first step and
        // no frame is taken. The second call must not put it again, which the size check below
        // would show.
        EXPECT_FALSE(start->MoveNext());
        EXPECT_FALSE(start->MoveNext()) << "resumed again: nothing";
        EXPECT_EQ(start->get_State(), 1);
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u) << c.mode << " " << c.floorIndex;
        // Nothing was asked, so there is no first request to look at.
        if (!c.asks)
            continue;
        EXPECT_EQ(asked[0].introLevel, c.intro) << c.mode << " " << c.floorIndex;
        EXPECT_EQ(asked[0].level, c.level) << c.mode << " " << c.floorIndex;
        EXPECT_EQ(start->get_FloorsPassed(), 0);
    }
    // Without a player the intro is not finished: the intro level.
    std::vector<FloorStartRoutine::Request> asked;
    TutorialRoutines::StartSettings settings;
    settings.startMode = 0;
    OrvanEngine::New<FloorStartRoutine>(settings, nullptr, [&](const FloorStartRoutine::Request& r) { asked.push_back(r); })->MoveNext();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].introLevel, "floor_intro");
    // Under the second debug switch no intro starts: the player's floor, or nothing on the main screen.
    struct SwitchOff
    {
        // Switches the global back when the test is left by any way out, including an ASSERT that
        // returns early from the loop below.
        ~SwitchOff() { AppSettings::DebugSwitch2 = false; }
    } switchOff;
    AppSettings::DebugSwitch2 = true;
    model->player->flags.clear();
    for (const int32_t mode : {0, 2})
    {
        asked.clear();
        settings.startMode = mode;
        // Mode 0 has index 2 and must ask for floor 3. Mode 2 has index -1, which in the table
        // above led to the intro; under the switch nothing is asked at all.
        model->player->floorIndex = mode == 0 ? 2 : -1;
        OrvanEngine::New<FloorStartRoutine>(settings, model->player.get(), [&](const FloorStartRoutine::Request& r) { asked.push_back(r); })->MoveNext();
        ASSERT_EQ(asked.size(), mode == 0 ? 1u : 0u) << mode;
        if (mode == 0)
        {
            EXPECT_EQ(asked[0].introLevel, "");
            EXPECT_EQ(asked[0].level, 3);
        }
    }
}

TEST(TutorialMessagePopup, AnArabicTextLosesItsLineBreakMarkersAndTheLineFeedsAtItsEnds)
{
    struct Case
    {
        const char* text;
        bool arabic;
        const char* shown;
    };
    // In these strings "\\n" is a marker of two characters, a backslash and an n, and "\n" is a
    // real line feed. In the second row the marker goes without a space in its place, giving
    // "Bewarethe golem", and the feeds at both ends go too. A feed inside the text stays, as the
    // fourth row shows.
    const Case cases[] = {
        {"Beware\\nthe golem\n", false, "Beware\\nthe golem\n"},
        {"\nBeware\\nthe golem\n\n", true, "Bewarethe golem"},
        {"\\n\n", true, ""},
        {"a\nb", true, "a\nb"},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowMessagePopupTask::BuildText(c.text, c.arabic), c.shown) << c.text;
}

TEST(TutorialHudVisibility, TheSideButtonsMoveWithAShownHudAndWithAHiddenOneOnlyWhenAsked)
{
    // The first argument is whether the HUD is shown, the second whether the side buttons were
    // asked for. Three of the four pairs say yes; hiding without being asked is the one that
    // leaves them where they are.
    EXPECT_TRUE(HudVisibilityTask::MovesSideButtons(true, false));
    EXPECT_TRUE(HudVisibilityTask::MovesSideButtons(true, true));
    EXPECT_TRUE(HudVisibilityTask::MovesSideButtons(false, true));
    EXPECT_FALSE(HudVisibilityTask::MovesSideButtons(false, false));
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
TEST_F(TutorialTasksWorld, TheActiveCharacterWaitHoldsUntilAnEnemyStandsAndTheMenuCloseEndsWithoutMenus)
{
    EnterLevel("floor_1", 4);
    model->currentFloor->battlefield = std::make_shared<Battlefield>();
    const Ref<WaitForActiveCharacterTask> wait = OrvanEngine::New<WaitForActiveCharacterTask>();
    // Frames without an enemy, then one that fell, then a standing one: the wait ends on the frame it stands.
    auto enemy = std::make_shared<Character>();
    // The enemy begins fallen, so its arrival on the field must not end the wait. A check that
    // looked only for an enemy would end two steps too early.
    enemy->IsEnemy = true;
    enemy->IsDead = true;
    const int32_t steps = StepsOf(wait->Execute(), [&](int32_t step) {
        if (step == 2)
            model->currentFloor->battlefield->characters.push_back(enemy);
        if (step == 4)
            enemy->IsDead = false;
    });
    // The fallen enemy arrives after yield 2 and stands after yield 4; the sixth MoveNext sees it
    // and ends, which makes 5 steps.
    EXPECT_EQ(steps, 5);
    // No menu manager: nothing to close, no frame taken.
    EXPECT_EQ(StepsOf(OrvanEngine::New<CloseAllMenusTask>()->Execute()), 0);
}

TEST_F(TutorialTasksWorld, TheFloorEntryRequirementLooksAtTheEntriesOfTheFloorSoManyNumbersOn)
{
    // Floors 1 to 3: the golem among the second's entries only; the third has none.
    auto levels = std::make_shared<DungeonLevelRegistry>();
    std::vector<FloorDefinitionRef> floors;
    for (const char* entries : {"rat", "golem_boss", ""})
    {
        auto floor = std::make_shared<FloorDefinition>();
        // An empty name leaves the floor without an entry table, null and not just empty. The row
        // that looks at floor 3 thus also covers a floor whose definition has no table.
        if (*entries)
        {
            floor->bossEntries = std::make_shared<OrderedDict<std::string, int32_t>>();
            floor->bossEntries->Set(entries, 10);
        }
        floors.push_back(floor);
    }
    levels->set_Floors(floors);
    ServiceRegistry::set_DungeonLevels(levels);
    struct Case
    {
        int32_t floorNumber, ahead;
        bool met;
    };
    // The number looked at is the floor's number plus the offset: 1 + 1, 2 + 0 and 0 + 2 all reach
    // floor 2 with the golem. The last two rows push the sum far past both ends; the answer must
    // be a plain no and not a number wrapped onto an existing floor.
    const Case cases[] = {{1, 1, true}, {2, 0, true}, {2, 1, false}, {1, 0, false}, {3, 1, false},
                          {0, 2, true}, {1, -1, false}, {1, INT32_MAX, false}, {2, INT32_MIN, false}};
    for (const Case& c : cases)
    {
        EnterLevel("floor", 4);
        model->currentFloor->floorNumber = c.floorNumber;
        FloorEntryRequirement requirement(std::string("golem_boss"), c.ahead);
        EXPECT_EQ(requirement.IsMet(), c.met) << c.floorNumber << " + " << c.ahead;
        // The golem not being there is not a failure: as the game goes on to other floors the
        // requirement may still be met.
        EXPECT_FALSE(requirement.IsFailed());
    }
    EXPECT_FALSE(FloorEntryRequirement(std::nullopt, 1).IsMet()) << "no character named";
    model->currentFloor.reset();
    EXPECT_FALSE(FloorEntryRequirement(std::string("golem_boss"), 1).IsMet()) << "no floor in play";
    ServiceRegistry::set_DungeonLevels(nullptr);
}

TEST_F(TutorialTasksWorld, TheFloorPhaseModeRunNameAndCompletedRoutineRequirementsReadTheGameAsItIs)
{
    const Ref<FloorKindRequirement> fight = OrvanEngine::New<FloorKindRequirement>(FloorPhase::Fight);
    struct Phase
    {
        int32_t phase;
        bool floor, met;
    };
    // The first row names the right phase but has no floor, so it shows that the missing floor is
    // what makes it unmet. The others have a floor and differ in phase alone, with 4 as the fight.
    for (const Phase& p : {Phase{4, false, false}, Phase{4, true, true}, Phase{3, true, false}, Phase{10, true, false}})
    {
        model->currentFloor.reset();
        if (p.floor)
            EnterLevel("floor_1", p.phase);
        EXPECT_EQ(fight->IsMet(), p.met) << p.phase << " " << p.floor;
        EXPECT_FALSE(fight->IsFailed());
    }

    // No mode controller and no mode run: the inactive forms hold, the active ones do not.
    const std::shared_ptr<ModeController> keptMode = Mode::ServiceRegistry::get_Controller();
    Mode::ServiceRegistry::set_Controller(nullptr);
    EXPECT_TRUE(OrvanEngine::New<ModeActiveRequirement>(ModeActivity::Inactive)->IsMet());
    EXPECT_FALSE(OrvanEngine::New<ModeActiveRequirement>(ModeActivity::Active)->IsMet());
    Mode::ServiceRegistry::set_Controller(keptMode);
    EXPECT_TRUE(OrvanEngine::New<RunActiveRequirement>(false)->IsMet());
    EXPECT_FALSE(OrvanEngine::New<RunActiveRequirement>(true)->IsMet());

    // The name check: one predicate for all instances, each keeping its own list; met only
    // while the player has no name of their own, and forcing it leaves a chosen name alone.
    const Ref<GameModelCheckRequirement> unnamed = OrvanEngine::New<GameModelCheckRequirement>(std::vector<std::string>{"a", "b"});
    const Ref<GameModelCheckRequirement> other = OrvanEngine::New<GameModelCheckRequirement>();
    // Compared between two instances, one with a list and one without. They share the predicate
    // but not the data, as the two checks after this show.
    EXPECT_EQ(unnamed->get_Predicate(), other->get_Predicate());
    EXPECT_EQ(unnamed->get_List(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(other->get_List().empty());
    EXPECT_FALSE(unnamed->IsFailed());
    EXPECT_TRUE(unnamed->IsMet());
    model->player->profile.customName = true;
    // Fulfilling would make an unnamed state true, but this player has a name of their own. The
    // flag must still be set afterwards, and the requirement stays unmet.
    unnamed->Fulfil(*model->player);
    EXPECT_TRUE(model->player->profile.customName);
    EXPECT_FALSE(unnamed->IsMet());
    model->player->profile.customName = false;

    // Forcing marks the routine completed once; forcing again adds nothing.
    const Ref<RoutineCompletedRequirement> intro = OrvanEngine::New<RoutineCompletedRequirement>(std::string("intro.first_floor"));
    EXPECT_FALSE(intro->IsMet());
    intro->Fulfil(*model->player);
    intro->Fulfil(*model->player);
    EXPECT_TRUE(intro->IsMet());
    // The list holds the routine once although it was forced twice, so code that counts or saves
    // this list meets no repeats.
    EXPECT_EQ(model->player->completedRoutines, (std::vector<std::string>{"intro.first_floor"}));
    EXPECT_FALSE(OrvanEngine::New<RoutineCompletedRequirement>()->IsMet()) << "no routine named: never met";
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// A character standing where the test puts it (the game's stand on their movers' transforms).
struct ReachTestCharacter final : Character
{
    // Defaults to the origin. In the range test the hero stays there and only the target is moved.
    OrvanEngine::Vector3 at{};
    OrvanEngine::Vector3 GetPosition() const override { return at; }
};

TEST(TutorialTargetRange, TheHerosTargetCountsOnlyStandingAndWithinTheThreshold)
{
    ReachTestCharacter hero, target;
    // From the origin to (3, 0, 4) is exactly 5, a distance that floats hold without rounding. The
    // row with threshold 5 can therefore test the bound itself.
    target.at = OrvanEngine::Vector3(3, 0, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        bool hasTarget, dead;
        float threshold;
        bool within;
    };
    // The bound counts as within reach. For a threshold that is not a number, each comparison with
    // the distance is false, so the answer must be built on "is within" and not on "is not
    // beyond", or the last row would say yes.
    const Case cases[] = {
        {"no target", false, false, 10, false},
        {"a fallen target", true, true, 10, false},
        {"nearer than the threshold", true, false, 5.5f, true},
        {"exactly at it", true, false, 5, true},
        {"beyond it", true, false, 4.9f, false},
        {"a threshold not a number", true, false, nan, false},
    };
    for (const Case& c : cases)
    {
        hero.Target = c.hasTarget ? &target : nullptr;
        target.IsDead = c.dead;
        EXPECT_EQ(WaitForTargetInRangeTask::TargetWithin(hero, c.threshold), c.within) << c.what;
    }
    hero.Target = nullptr;
}

TEST_F(TutorialTasksWorld, ThePanelAndPointerTasksWorkOnTheHudAndPassOverWhatItLacks)
{
    ScriptLogCapture log;
    // The side buttons slide as asked and the step waits the slide out; without a HUD it is skipped.
    const TutorialRoutines::WaitFactory savedWait = TutorialRoutines::Wait();
    std::vector<float> waits;
    // Notes the seconds asked for and hands back a routine that yields once, so each wait costs
    // exactly one step whatever its length. The inner function captures nothing and takes its
    // value as a parameter, so the routine does not depend on a closure that is gone by the time
    // it is stepped.
    TutorialRoutines::Wait() = [&waits](float seconds) -> OrvanEngine::Enumerator {
        waits.push_back(seconds);
        return [](float) -> OrvanEngine::Enumerator { co_yield nullptr; }(seconds);
    };
    for (const bool show : {false, true})
    {
        EXPECT_EQ(StepsOf(OrvanEngine::New<AnimateSideButtonsTask>(show)->Execute()), 1) << show;
        EXPECT_EQ(hud->get_SideButtonsShown(), show);
        EXPECT_EQ(MessagesWith(log, std::string("Tutorial: the side buttons slide ") + (show ? "in" : "out")).size(), 1u);
    }
    TutorialRoutines::Wait() = savedWait;
    // Sliding in and sliding out ask for the same length of time. The list is compared before the
    // HUD is taken away, as the skipped step that follows must not wait.
    EXPECT_EQ(waits, (std::vector<float>{Hud::HudController::kShowDuration, Hud::HudController::kShowDuration}));
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, Ref<Hud::HudController>());
    EXPECT_EQ(StepsOf(OrvanEngine::New<AnimateSideButtonsTask>(true)->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD has no side buttons to slide; the step is skipped").size(), 1u);
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
    // Without a panel the panel step is skipped with a warning; with one it hides and shows it, in one step each.
    EXPECT_EQ(StepsOf(OrvanEngine::New<ShowProgressPanelTask>(false)->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD has no progress panel; the step is skipped").size(), 1u);
    Ref<OrvanEngine::GameObject> panel = OrvanEngine::New<OrvanEngine::GameObject>("Progress");
    panel->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
    hud->Progress = panel->AddComponent<Hud::HudProgressPanel>();
    // Shown twice in a row on purpose: the second time the panel is already active and has to stay
    // so.
    for (const bool show : {false, true, true})
    {
        EXPECT_EQ(StepsOf(OrvanEngine::New<ShowProgressPanelTask>(show)->Execute()), 0);
        EXPECT_EQ(panel->get_activeSelf(), show);
    }

    // The pointer: the panel is found as a rectangle now, the ability button as a button; an element
    // this game has no screen for is passed over with a warning.
    EXPECT_EQ(UiQueries().FindRect(UiElementId::ProgressPanel, true).Get(), panel->get_transform().Get());
    for (const UiElementId element : {UiElementId::ProgressPanel, UiElementId::AbilityButtonZero})
        EXPECT_EQ(StepsOf(OrvanEngine::New<PointAtElementTask>(true, element)->Execute()), 0);
    EXPECT_EQ(StepsOf(OrvanEngine::New<PointAtElementTask>(true, UiElementId::PopupPanel)->Execute()), 0);
    EXPECT_EQ(StepsOf(OrvanEngine::New<PointAtElementTask>(false, UiElementId::PopupPanel)->Execute()), 0);
    // One warning for the two steps aimed at the popup. The step that takes the pointer away does
    // not need the element and passes without a word.
    EXPECT_EQ(MessagesWith(log, "Tutorial: no element PopupPanel to point at; the step is skipped").size(), 1u);
    // The HUD lets go of the panel before the panel is destroyed, so the HUD is not left with a
    // reference to a dead object.
    hud->Progress = nullptr;
    OrvanEngine::Object::DestroyImmediate(panel);

    // No menu manager: the menus count as idle at once.
    EXPECT_EQ(StepsOf(OrvanEngine::New<WaitForMenusIdleTask>()->Execute()), 0);
}

TEST_F(TutorialTasksWorld, TheHudShowWaitsItsSlideAndTheSideButtonHoldsLastForTheFloor)
{
    ScriptLogCapture log;
    // The show step waits while the HUD's slide runs and ends with it; a HUD already where it is asked
    // to be is left alone.
    TestDevice::UnscaledDeltaTime() = 1.0f / 60.0f;
    // The rows run in order on one HUD, each starting from the state the one before left: hidden,
    // shown, shown again, hidden. The second field says whether the step has to wait for a slide.
    const struct
    {
        bool show, slides;
    } shows[] = {{false, false}, {true, false}, {true, false}, {false, true}}; // this HUD's panels were never laid out: its show is at once
    for (const auto [show, slides] : shows)
    {
        int32_t animatingSteps = 0;
        // After each yield the callback notes whether the HUD is moving and then advances a frame.
        // If the two counts are equal, the step yielded only while the slide ran and took no extra
        // frame after it.
        const int32_t steps = StepsOf(OrvanEngine::New<ShowHudTask>(show)->Execute(), [&](int32_t) {
            animatingSteps += hud->get_IsAnimating() ? 1 : 0;
            Frame();
        });
        EXPECT_EQ(animatingSteps, steps) << show;
        EXPECT_EQ(steps > 0, slides) << show;
        EXPECT_FALSE(hud->get_IsAnimating());
        EXPECT_EQ(hud->get_IsShowingIn(), show);
    }
    // These four lines match the four rows one to one: the first and third found the HUD already
    // where it was asked to be, the second and fourth changed it.
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD is already hidden").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD shows").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD already shows").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD hides").size(), 1u);
    // The time step is a shared test setting; at 0 the later frames of this test move nothing.
    TestDevice::UnscaledDeltaTime() = 0;

    // Held and let go by index; the same flag twice changes nothing; an index out of A .. E is the key error.
    EXPECT_EQ(StepsOf(OrvanEngine::New<SetHudButtonFlagTask>(3, true)->Execute()), 0);
    EXPECT_TRUE(hud->IsButtonHeld(3));
    EXPECT_EQ(StepsOf(OrvanEngine::New<SetHudButtonFlagTask>(3, true)->Execute()), 0);
    // Index 3 is the fourth of the buttons A to E, hence D. The line comes once although the step
    // ran twice, since the second run found the button held already.
    EXPECT_EQ(MessagesWith(log, "side button D held locked").size(), 1u);
    // The nearest wrong values on both sides, and the largest integer. Indexes 0 to 4 are good, so
    // 5 is the first past the end. The error comes from the first MoveNext, when the step runs.
    for (const int32_t button : {-1, 5, INT_MAX})
        EXPECT_THROW(OrvanEngine::New<SetHudButtonFlagTask>(button, true)->Execute()->MoveNext(), OrvanEngine::KeyNotFoundException) << button;
    // A new floor lets every hold go.
    hud->OnFloorEntered(nullptr);
    EXPECT_FALSE(hud->IsButtonHeld(3));

    // Without a HUD both steps are skipped with a warning.
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, Ref<Hud::HudController>());
    EXPECT_EQ(StepsOf(OrvanEngine::New<ShowHudTask>(true)->Execute()), 0);
    EXPECT_EQ(StepsOf(OrvanEngine::New<SetHudButtonFlagTask>(0, true)->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "; the step is skipped").size(), 2u);
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
}

TEST_F(TutorialTasksWorld, AShownCardHoldsTheLessonUntilItsCloseButtonTakesItAwayAndNoCardOutlivesItsLesson)
{
    // A static initialiser runs once in the process, so the script image is not registered a
    // second time if the test is repeated. The probe's class has to be known there before a
    // component of it is added below.
    static const bool registered = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameTutorialCardTest.dll");
        img.Class<CardLoaderProbe>("Game.Test", "CardLoaderProbe").Base<OrvanEngine::MonoBehaviour>();
        return true;
    }();
    (void)registered;
    Ref<CardLoaderProbe> loader = OrvanEngine::New<OrvanEngine::GameObject>("Loader")->AddComponent<CardLoaderProbe>();
    Core::ServiceRegistry::set_AssetLoader(loader);
    ScriptLogCapture log;

    // Shown and active, the lesson waits on it; the close button takes it away and the lesson goes on.
    {
        auto task = OrvanEngine::New<ShowPrefabTask>(std::string("Ui/TutorialCard"));
        const OrvanEngine::Enumerator run = task->Execute();
        Ref<OrvanEngine::GameObject> card;
        int32_t steps = 0;
        // Counts and caps in one condition. The card must be found and active at each of the three
        // steps; the close button is clicked at the third, and the fourth MoveNext then ends the
        // wait.
        while (run->MoveNext() && ++steps < 100)
        {
            card = OrvanEngine::GameObject::Find("Card");
            ASSERT_TRUE(card);
            EXPECT_TRUE(card->get_activeSelf());
            if (steps == 3)
                card->GetComponent<TutorialCard>()->CloseButton->get_onClick()->Invoke();
            Frame();
        }
        EXPECT_EQ(steps, 3);
        EXPECT_FALSE(OrvanEngine::GameObject::Find("Card"));
        // The three lines cover the card's whole life in the log, each written once: it shows, it
        // closes, and the waiting step notices that it is gone.
        EXPECT_EQ(MessagesWith(log, "Tutorial: the prefab Ui/TutorialCard shows at frame").size(), 1u);
        EXPECT_EQ(MessagesWith(log, "Tutorial: the card closes").size(), 1u);
        EXPECT_EQ(MessagesWith(log, "Tutorial: the prefab Ui/TutorialCard is gone").size(), 1u);
    }

    // A lesson stopped while its card shows takes the card with it.
    {
        auto task = OrvanEngine::New<ShowPrefabTask>(std::string("Ui/TutorialCard"));
        OrvanEngine::Enumerator run = task->Execute();
        EXPECT_TRUE(run->MoveNext());
        EXPECT_TRUE(OrvanEngine::GameObject::Find("Card"));
        // Letting go of the last reference destroys the routine in the middle of its wait. Its
        // clean-up has to take the card away, since no later step will run.
        run = nullptr;
        Frame();
        EXPECT_FALSE(OrvanEngine::GameObject::Find("Card"));
    }

    // Passed over at once: a path with no prefab, no path, and an optional card while the skip switch is on
    // (never asked for); the switch leaves other cards alone.
    loader->asked.clear();
    // The list of requests was emptied just before this, so the comparison at the end covers these
    // four rows alone.
    const struct
    {
        NullableText path;
        bool skip;
        int32_t steps;
        const char* line;
    } cases[] = {
        {std::string("Ui/Missing"), false, 0, "Tutorial: there is no prefab \"Ui/Missing\" to show; the step is skipped"},
        {std::nullopt, false, 0, "Tutorial: there is no prefab \"\" to show; the step is skipped"},
        {std::string("Ui/OptionalCard"), true, 0, "Tutorial: the optional prefab Ui/OptionalCard is skipped"},
        {std::string("Ui/TutorialCard"), true, 1, "Tutorial: the prefab Ui/TutorialCard shows at frame"},
    };
    for (const auto& c : cases)
    {
        ShowPrefabTask::SkipOptional = c.skip;
        // The log already holds lines from the blocks above, for one the "shows at frame" line.
        // The count before the row is kept and the row must add exactly one.
        const size_t before = MessagesWith(log, c.line).size();
        const auto task = OrvanEngine::New<ShowPrefabTask>(c.path);
        OrvanEngine::Enumerator run = task->Execute();
        int32_t steps = 0;
        // Only tells whether the step waits at all: 0 when it is passed over, 1 when a card is up.
        // The loop is left while the card still shows, and dropping the routine after it takes the
        // card away.
        for (; run->MoveNext() && steps < 1; ++steps)
        {
        }
        EXPECT_EQ(steps, c.steps) << c.path.value_or("(none)");
        EXPECT_EQ(MessagesWith(log, c.line).size(), before + 1) << c.line;
        run = nullptr;
        Frame();
    }
    // The switch is static and shared by all steps of this class, so it is put back before the
    // test goes on.
    ShowPrefabTask::SkipOptional = false;
    // Four rows made two requests. The row without a path and the optional card are missing from
    // the list, which proves that they were turned away before the loader was asked.
    EXPECT_EQ(loader->asked, (std::vector<std::string>{"Ui/Missing", "Ui/TutorialCard"}));
    EXPECT_FALSE(OrvanEngine::GameObject::Find("Card"));
    Core::ServiceRegistry::AssetLoaderEntry().Clear();
}

TEST_F(TutorialTasksWorld, TheRecordStepsSetWhatTheyNameAndPassOverAFloorThatIsNone)
{
    ScriptLogCapture log;
    Player& player = *model->player;
    // The progress floor by number; below 1 (the lowest integer too) nothing changes.
    player.SetFloorIndex(2, true);
    // The rows build on one another. After floor 1 is set, the floors 0, -4 and the lowest integer
    // must leave it at 1; for the lowest integer, taking one away to get an index would overflow,
    // so it has to be refused first. The largest integer is accepted as it is.
    const struct
    {
        int32_t floor;
        int32_t number; // the record's floor number after the step
    } floors[] = {{5, 5}, {1, 1}, {0, 1}, {-4, 1}, {INT_MIN, 1}, {INT_MAX, INT_MAX}};
    for (const auto& f : floors)
    {
        const auto task = OrvanEngine::New<SetProgressFloorTask>(f.floor, true);
        EXPECT_EQ(StepsOf(task->Execute()), 0) << f.floor;
        EXPECT_EQ(player.GetFloorNumber(true), f.number) << f.floor;
    }
    EXPECT_EQ(MessagesWith(log, "is no progress floor; the step is skipped").size(), 3u);

    // UiTuning's integer, at once.
    EXPECT_EQ(StepsOf(OrvanEngine::New<SetUiTuningValueTask>(12)->Execute()), 0);
    EXPECT_EQ(UiTuning::Value, 12);
    // A global value; it goes back to 0 so that later tests do not see the 12.
    UiTuning::Value = 0;

    // The floor's named character: set, cleared; no floor in play: skipped.
    EXPECT_EQ(StepsOf(OrvanEngine::New<SetFloorNameTask>(std::string("golem_boss"))->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "Tutorial: there is no floor in play to name; the step is skipped").size(), 1u);
    EnterLevel("floor_3", 4);
    EXPECT_EQ(StepsOf(OrvanEngine::New<SetFloorNameTask>(std::string("golem_boss"))->Execute()), 0);
    EXPECT_EQ(model->currentFloor->name, "golem_boss");
    // No name given clears the name that was set a moment ago, so the same step serves for setting
    // and for removing.
    EXPECT_EQ(StepsOf(OrvanEngine::New<SetFloorNameTask>(std::nullopt)->Execute()), 0);
    EXPECT_FALSE(model->currentFloor->get_HasName());

    // The panel's value stands in for the floor's own until none is set again; no panel: skipped.
    EXPECT_EQ(StepsOf(OrvanEngine::New<SetProgressPanelValueTask>(std::string("difficulty.hard"))->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD has no progress panel to set a value on; the step is skipped").size(), 1u);
    Ref<OrvanEngine::GameObject> panel = OrvanEngine::New<OrvanEngine::GameObject>("Progress");
    panel->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
    hud->Progress = panel->AddComponent<Hud::HudProgressPanel>();
    EXPECT_EQ(StepsOf(OrvanEngine::New<SetProgressPanelValueTask>(std::string("difficulty.hard"))->Execute()), 0);
    // An ASSERT and not an EXPECT, because the next line reads through this pointer. Null is the
    // panel's way of saying that no value stands in for the floor's own.
    ASSERT_TRUE(hud->Progress->get_DifficultyOverride());
    EXPECT_EQ(*hud->Progress->get_DifficultyOverride(), "difficulty.hard");
    EXPECT_EQ(StepsOf(OrvanEngine::New<SetProgressPanelValueTask>(std::nullopt)->Execute()), 0);
    EXPECT_EQ(hud->Progress->get_DifficultyOverride(), nullptr);
    hud->Progress = nullptr;
    OrvanEngine::Object::DestroyImmediate(panel);
}

TEST_F(TutorialTasksWorld, TheRecordRequirementsReadTheirQuantityAndOnlyTheUnlockIsFulfilled)
{
    Player& player = *model->player;
    player.SetFloorIndex(5, true); // floor 6 reached
    player.level = 3;
    player.collectionState.unlocked = {1, 2, 3, 4, 5, 6, 7};
    player.characters[0]->AbilityIds = {2};
    // Takes a requirement as a temporary of its base type and asks it at once, so each row below
    // can build its own in place.
    const auto met = [](RequirementMessage&& r) { return r.IsMet(); };
    // No floor in play: how far past it the player stands is unknown.
    EXPECT_FALSE(met(FloorProgressRequirement(0)));
    EnterLevel("floor_3", 4);
    model->currentFloor->floorNumber = 3;
    // The questions are put while this table is being built, not in the loop. The player and the
    // floor therefore have to be in their final state above it; a change made between the table
    // and the loop would have no effect on the results.
    const struct
    {
        const char* what;
        bool met;
        bool expected;
    } cases[] = {
        {"3 floors past floor 3", met(FloorProgressRequirement(3)), true},
        {"4 floors past floor 3", met(FloorProgressRequirement(4)), false},
        {"a negative count", met(FloorProgressRequirement(INT_MIN)), true},
        {"AtLeast 5 of 7 owned", met(CollectionTotalRequirement(5, ComparisonMode::AtLeast)), true},
        {"Equal 7 of 7 owned", met(CollectionTotalRequirement(7, ComparisonMode::Equal)), true},
        {"Equal 5 of 7 owned", met(CollectionTotalRequirement(5, ComparisonMode::Equal)), false},
        {"the mode's introduction not seen", met(PlayerStateRequirement()), false},
        {"level 3 of 3", met(RankRequirement(3)), true},
        {"level 4 of 3", met(RankRequirement(4)), false},
        {"Blade not unlocked", met(UnlockIdRequirement(UnlockId::Blade)), false},
        {"no unlock asked", met(UnlockIdRequirement(UnlockId::None)), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.met, c.expected) << c.what;
    player.modeIntroSeen = true;
    EXPECT_TRUE(met(PlayerStateRequirement()));
    // Floors 6 and 3 by the far ends of the integers: no overflow.
    model->currentFloor->floorNumber = INT_MIN;
    EXPECT_TRUE(met(FloorProgressRequirement(INT_MAX)));

    // Failed only while the hero already has the ability; fulfilled once, however often asked.
    UnlockIdRequirement bow(UnlockId::Bow), blade(UnlockId::Blade);
    // The hero has ability 2, which is the one Bow stands for, so there is nothing left to unlock
    // and the requirement counts as failed. Blade is missing and can still be unlocked.
    EXPECT_TRUE(bow.IsFailed());
    EXPECT_FALSE(blade.IsFailed());
    blade.Fulfil(player);
    blade.Fulfil(player);
    EXPECT_TRUE(blade.IsMet());
    // The id is in the list once although it was fulfilled twice, so a repeated forcing leaves no
    // second entry in the player's record.
    EXPECT_EQ(std::count(player.unlockIds.begin(), player.unlockIds.end(), static_cast<int32_t>(UnlockId::Blade)), 1);
    // The others leave the record alone.
    RankRequirement(9).Fulfil(player);
    CollectionTotalRequirement(9, ComparisonMode::AtLeast).Fulfil(player);
    // Level and collection are unchanged after being asked for 9, so forcing these requirements
    // does not raise the player's record.
    EXPECT_EQ(player.level, 3);
    EXPECT_EQ(player.collectionState.unlocked.size(), 7u);
}

TEST_F(TutorialTasksWorld, AProductIsAffordableByTheKeysAtItsScaledPriceAndAnIndexPastTheTableIsTheArgumentError)
{
    // A small table with the two products p1 and p2, read from text with one column each. The
    // index of a requirement counts these columns from 0.
    ServiceRegistry::SetObject(GameService::Products, std::make_shared<Products>(TextTable::FromText("p1\tp2\n10\t40\n\t\n0\t0\n", "products")));
    const std::shared_ptr<IBalanceFacts> keptFacts = GameplaySeams::BalanceFacts();
    GameplaySeams::BalanceFacts() = std::make_shared<GameplayBalanceFacts>();
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    Player& player = *model->player;
    // The expected price is taken from the balance service after the facts and the configuration
    // are in place, so the test does not fix a figure of its own but demands that the requirement
    // and the service agree.
    const double price = Core::ServiceRegistry::get_Balance().GetScaledPrice("p2");
    AffordProductRequirement second(1);
    ASSERT_EQ(second.Price(), price);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double keys, after; // the keys before and after fulfilling
        // Fulfilling lifts the keys to the price and no further: 0 and one short of the price both
        // end at the price, 5 above it stays. An amount that is not a number counts as not enough
        // and is also set to the price.
        bool met;
    } cases[] = {{0, price, false}, {price - 1, price, false}, {price, price, true}, {price + 5, price + 5, true}, {nan, price, false}};
    for (const auto& c : cases)
    {
        player.SetCurrency(CurrencyKind::Keys, c.keys);
        EXPECT_EQ(second.IsMet(), c.met) << c.keys;
        // For a product, unmet means failed: the routine is blocked and does not wait for more
        // keys.
        EXPECT_EQ(second.IsFailed(), !c.met) << c.keys;
        second.Fulfil(player);
        EXPECT_EQ(player.GetCurrency(CurrencyKind::Keys), c.after) << c.keys;
        EXPECT_TRUE(second.IsMet()) << c.keys;
    }
    // Past either end of the two products: the argument error from the queries, nothing from fulfilling.
    player.SetCurrency(CurrencyKind::Keys, 0);
    // With two products the good indexes are 0 and 1. The values next to them and both ends of the
    // integers must raise the error on a question, while fulfilling does nothing and does not
    // throw.
    for (const int32_t index : {2, -1, INT_MAX, INT_MIN})
    {
        AffordProductRequirement outside(index);
        EXPECT_THROW(outside.IsMet(), OrvanEngine::ArgumentException) << index;
        EXPECT_THROW(outside.IsFailed(), OrvanEngine::ArgumentException) << index;
        outside.Fulfil(player);
        EXPECT_EQ(player.GetCurrency(CurrencyKind::Keys), 0) << index;
    }
    // Products, facts and configuration are shared services, so each is set back before the test
    // ends.
    ServiceRegistry::SetObject(GameService::Products, std::shared_ptr<ProductRegistry>());
    GameplaySeams::BalanceFacts() = keptFacts;
    ConfigProvider::Current().SetConfig(nullptr);
}

TEST_F(TutorialTasksWorld, TheLifetimeRecordsHighestFloorComparesTheOtherWayRoundForAtLeastAndItsCompletedCountAsItIs)
{
    Player& player = *model->player;
    // For AtLeast the sides are turned round: the asked value has to be at least the highest floor
    // reached, so 5 is met at 3 and at 5 and not at 7. Equal with the record already at 7 is
    // failed, since it is past 5; at 3 it is merely not there yet.
    const struct
    {
        int32_t value;
        ComparisonMode mode;
        int32_t highest;
        bool met, failed;
    } values[] = {
        {5, ComparisonMode::Equal, 7, false, true},   {5, ComparisonMode::AtLeast, 7, false, false}, {5, ComparisonMode::AtLeast, 3, true, false},
        {5, ComparisonMode::AtLeast, 5, true, false}, {5, ComparisonMode::Equal, 5, true, false},    {5, ComparisonMode::Equal, 3, false, false},
    };
    for (const auto& c : values)
    {
        player.levelRecord.HighestFloor = c.highest;
        ProgressValueRequirement r(c.value, c.mode);
        EXPECT_EQ(r.IsMet(), c.met) << c.value << " " << EnumText(c.mode) << " " << c.highest;
        EXPECT_EQ(r.IsFailed(), c.failed) << c.value << " " << EnumText(c.mode) << " " << c.highest;
        r.Fulfil(player);
        // Fulfilling writes the asked value whatever stood before: a record of 7 comes down to 5
        // and one of 3 goes up to 5.
        EXPECT_EQ(player.levelRecord.HighestFloor, c.value);
    }
    // A mode past the two: the argument error, as every comparison gives.
    EXPECT_THROW(ProgressValueRequirement(5, static_cast<ComparisonMode>(2)).IsMet(), OrvanEngine::ArgumentException);

    player.levelRecord.CompletedCount = 4;
    EXPECT_TRUE(ProgressCountRequirement(4).IsMet());
    EXPECT_FALSE(ProgressCountRequirement(5).IsMet());
    EXPECT_TRUE(ProgressCountRequirement().IsMet()) << "restored without entries: count 0";
    ProgressCountRequirement(9).Fulfil(player);
    EXPECT_EQ(player.levelRecord.CompletedCount, 9);
}

TEST_F(TutorialTasksWorld, TheOverlayStepLiftsOnlyInItsFirstModeAndWaitsAHeldTime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // What a stored time turns into before it is used. Negative and non-finite values become 0,
    // and a very long one is cut to the upper bound, so a broken payload cannot keep the player
    // behind the overlay.
    const struct
    {
        float given, held;
    } times[] = {{0.25f, 0.25f}, {0.0f, 0.0f}, {-1.0f, 0.0f}, {nan, 0.0f}, {inf, 0.0f}, {-inf, 0.0f}, {1e9f, ScreenOverlayTask::kMaxSeconds}};
    for (const auto& t : times)
        EXPECT_EQ(ScreenOverlayTask::Held(t.given), t.held) << t.given;

    const TutorialRoutines::WaitFactory savedWait = TutorialRoutines::Wait();
    std::vector<float> waits;
    TutorialRoutines::Wait() = [&waits](float seconds) -> OrvanEngine::Enumerator {
        waits.push_back(seconds);
        return [](float) -> OrvanEngine::Enumerator { co_yield nullptr; }(seconds);
    };
    ScriptLogCapture log;
    const struct
    {
        // Mode and wait are independent of each other. Lift with a wait of 0 still lifts, and Keep
        // with a good wait still waits. A wait that is not a number is held at 0 and takes no
        // step.
        ScreenOverlayMode mode;
        float wait;
        int32_t steps;
        size_t lifts;
    } cases[] = {{ScreenOverlayMode::Lift, 0.5f, 1, 1}, {ScreenOverlayMode::Keep, 0.5f, 1, 0}, {ScreenOverlayMode::Keep, nan, 0, 0}, {ScreenOverlayMode::Lift, 0.0f, 0, 1}};
    // A running total, because the log is not cleared between rows: each count is compared with
    // the lifts of all rows so far.
    size_t lifts = 0;
    for (const auto& c : cases)
    {
        auto task = OrvanEngine::New<ScreenOverlayTask>();
        task->Mode = c.mode;
        task->FadeSeconds = 0.3f;
        task->WaitSeconds = c.wait;
        EXPECT_EQ(StepsOf(task->Execute()), c.steps) << EnumText(c.mode) << " " << c.wait;
        lifts += c.lifts;
        EXPECT_EQ(MessagesWith(log, "Tutorial: the screen overlay lifts over 0.30 s").size(), lifts) << EnumText(c.mode);
    }
    TutorialRoutines::Wait() = savedWait;
    // Two entries for four rows. A wait that comes down to 0 does not go through the factory, so
    // it costs no frame at all.
    EXPECT_EQ(waits, (std::vector<float>{0.5f, 0.5f}));
}

// Keeps the phase operations asked of it; the test says when they have run.
class PhaseRequests final : public ICoroutineService
{
public:
    // The operations handed over, kept alive here so that a test can look at what they carry.
    std::vector<std::shared_ptr<IGameOperation>> asked;
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float) override
    {
        // The operation is stored and not run, so the floor's phase does not change until a test
        // sets it. That is how the phase tests separate the asking from the taking effect.
        asked.push_back(std::move(operation));
        return nullptr;
    }
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayedOn(Character&, GameOperationRef operation, float delay) override { return RunDelayed(std::move(operation), delay); }
    void StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>&, OrvanEngine::Ref<OrvanEngine::Coroutine>& handle) override { handle = nullptr; }
};

// The fight is asked for only off it; the header slides either way and waits its time; only the full
// layout changes the HUD, another warns with its value.
TEST_F(TutorialTasksWorld, TheFightIsAskedOnlyOffItTheHeaderWaitsItsTimeEitherWayAndOnlyTheFullLayoutChangesTheHud)
{
    ScriptLogCapture log;
    const auto requests = std::make_shared<PhaseRequests>();
    ServiceRegistry::set_Coroutines(requests);
    // The pause asks for the fight; the fight itself and the finished floor do not. The last row
    // matters because a floor that is over must not be sent back into combat.
    const struct
    {
        FloorPhase phase;
        size_t asked;
    } phases[] = {{FloorPhase::Pause, 1}, {FloorPhase::Fight, 0}, {FloorPhase::Finish, 0}};
    for (const auto& c : phases)
    {
        EnterLevel("floor_1", static_cast<int32_t>(c.phase));
        requests->asked.clear();
        EXPECT_EQ(StepsOf(OrvanEngine::New<BeginCombatTask>()->Execute()), 0) << EnumText(c.phase);
        ASSERT_EQ(requests->asked.size(), c.asked) << EnumText(c.phase);
        if (c.asked)
        {
            // A cast to a reference: if the stored operation were of another kind, it would throw
            // and fail the test, so the phase is not read from the wrong type.
            EXPECT_EQ(dynamic_cast<KindValueArgs&>(*requests->asked[0]).get_Phase(), FloorPhase::Fight);
        }
    }
    model->currentFloor = nullptr;
    EXPECT_EQ(StepsOf(OrvanEngine::New<BeginCombatTask>()->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "Tutorial: no floor in play; no fight to begin").size(), 1u);
    // The probe is unregistered before the second half, where the header and layout steps run
    // without it.
    ServiceRegistry::set_Coroutines(nullptr);

    const TutorialRoutines::WaitFactory savedWait = TutorialRoutines::Wait();
    std::vector<float> waits;
    TutorialRoutines::Wait() = [&waits](float seconds) -> OrvanEngine::Enumerator {
        waits.push_back(seconds);
        co_yield nullptr;
    };
    for (const bool show : {false, true})
        EXPECT_EQ(StepsOf(OrvanEngine::New<HudHeaderTask>(show)->Execute()), 1) << show;
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD's header slides out").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD's header slides in").size(), 1u);
    // Without a HUD the slide goes, not the wait.
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, Ref<Hud::HudController>());
    // Still one step: the time is waited even with no HUD to move, so a routine keeps the same
    // length with or without it.
    EXPECT_EQ(StepsOf(OrvanEngine::New<HudHeaderTask>(true)->Execute()), 1);
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
    TutorialRoutines::Wait() = savedWait;
    // Three waits of the same length: out, in, and the one without a HUD.
    EXPECT_EQ(waits, (std::vector<float>{0.21f, 0.21f, 0.21f}));

    // Starts from a hidden HUD, so that a layout step with no effect can be told from one that
    // shows it.
    hud->Show(false, true);
    EXPECT_EQ(StepsOf(OrvanEngine::New<HudFullLayoutTask>(HudLayout::Reduced)->Execute()), 0);
    // The reduced layout is reported with its value 1 and leaves the HUD hidden. The full layout
    // after it shows the HUD together with its side buttons.
    EXPECT_FALSE(hud->get_IsShowingIn());
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD has no layout 1; nothing changes").size(), 1u);
    EXPECT_EQ(StepsOf(OrvanEngine::New<HudFullLayoutTask>(HudLayout::Full)->Execute()), 0);
    EXPECT_TRUE(hud->get_IsShowingIn());
    EXPECT_TRUE(hud->get_SideButtonsShown());
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD takes its full layout").size(), 1u);
}

// The boss wait flags the player every frame until event 125 and clears the flag then, or when its
// run ends otherwise; the grade requirement is not met meanwhile.
TEST_F(TutorialTasksWorld, TheBossWaitFlagsThePlayerEachFrameUntilEvent125AndNoFlagOutlivesItsRun)
{
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    IGameEvents& events = *ServiceRegistry::get_Events();
    const Player& player = *model->player;
    const Ref<WaitForBossPlacedTask> wait = OrvanEngine::New<WaitForBossPlacedTask>();
    // Both passes use the same task. Done is still true from the first when the second begins, so
    // the second run has to clear it to wait at all.
    for (int32_t run = 0; run < 2; ++run)
    {
        int32_t flagged = 0;
        // The flag is counted after yields 0, 1 and 2. The event is raised at yield 2, after that
        // count, so 3 frames are flagged and the fourth MoveNext ends the run. The flag is already
        // down inside the callback, which shows that the event handler clears it and not the next
        // step.
        const int32_t steps = StepsOf(wait->Execute(), [&](int32_t step) {
            flagged += TutorialOps::GetTutorialWait(player) ? 1 : 0;
            if (step == 0)
            {
                EXPECT_FALSE(OrvanEngine::New<FloorGradeRequirement>(std::string("rating.easy"), ComparisonKind::AtLeast)->IsMet());
            }
            if (step == 2)
            {
                events.RaiseFloorRestarted();
                EXPECT_FALSE(TutorialOps::GetTutorialWait(player)) << "the event clears the flag";
            }
        });
        EXPECT_EQ(steps, 3) << "run " << run << ": a run waits afresh";
        EXPECT_EQ(flagged, 3) << "run " << run << ": set on every frame it waited";
        EXPECT_TRUE(wait->Done);
        EXPECT_FALSE(TutorialOps::GetTutorialWait(player));
    }
    // A run stopped while it waits leaves no flag and no handler.
    {
        // The run lives in this block and is destroyed while it waits. Its destruction has to
        // lower the flag and remove its handler, as no event came to do it.
        const OrvanEngine::Enumerator stopped = wait->Execute();
        EXPECT_TRUE(stopped->MoveNext());
        EXPECT_TRUE(TutorialOps::GetTutorialWait(player));
    }
    EXPECT_FALSE(TutorialOps::GetTutorialWait(player));
    // Cleared by hand so that a handler left over from any earlier run would show itself by
    // setting it again at the next event.
    wait->Done = false;
    events.RaiseFloorRestarted();
    EXPECT_FALSE(wait->Done);
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
}

// The character wait takes only a marked character's defeat by a standing foe; an effect marker marks
// its character for the fight.
TEST_F(TutorialTasksWorld, TheCharacterWaitEndsOnlyWhenAMarkedCharacterFallsToAStandingFoe)
{
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    IGameEvents& events = *ServiceRegistry::get_Events();
    // Three switches in a fixed order: enemy, marked, dead. The characters below differ in just
    // what the rows need, for example a marked hero and a plain one that have both fallen.
    const auto make = [](bool enemy, bool marked, bool dead) {
        auto c = std::make_shared<Character>();
        c->IsEnemy = enemy;
        c->IsMarked = marked;
        c->IsDead = dead;
        return c;
    };
    const auto hero = make(false, true, true), foe = make(true, false, false), fallenFoe = make(true, false, true), ally = make(false, false, false),
               plainHero = make(false, false, true);
    struct Case
    {
        const char* what;
        Character *defeated, *by;
        bool accepted;
    };
    // One row is accepted and each of the others breaks a single condition: the mark, the foe
    // still standing, the foe's side, a foe at all, or a victim at all. The last two pass null,
    // which the check has to bear.
    const Case cases[] = {
        {"the marked hero to a standing foe", hero.get(), foe.get(), true},
        {"an unmarked hero", plainHero.get(), foe.get(), false},
        {"to a foe that fell", hero.get(), fallenFoe.get(), false},
        {"to a character of its own side", hero.get(), ally.get(), false},
        {"to nobody", hero.get(), nullptr, false},
        {"nobody", nullptr, foe.get(), false},
    };
    EnterLevel("floor_1", static_cast<int32_t>(FloorPhase::Fight));
    const Ref<WaitForCharacterEventTask> wait = OrvanEngine::New<WaitForCharacterEventTask>();
    for (const Case& c : cases)
    {
        EXPECT_EQ(WaitForCharacterEventTask::Accepts(c.defeated, c.by), c.accepted) << c.what;
        // A new run for each row, with the task object kept. Its handler goes when the run is
        // destroyed at the end of the row, so an event reaches one run only.
        const OrvanEngine::Enumerator run = wait->Execute();
        EXPECT_TRUE(run->MoveNext());
        events.RaiseCharacterDied(c.defeated, c.by, false, SkillKind{});
        // A floor left meanwhile does not end the wait.
        model->currentFloor = nullptr;
        // MoveNext is false exactly when the row was accepted. The floor is gone at this point, so
        // a run that is still waiting shows that leaving the floor does not end it.
        EXPECT_EQ(run->MoveNext(), !c.accepted) << c.what;
        EXPECT_EQ(wait->Done, c.accepted) << c.what;
        EnterLevel("floor_1", static_cast<int32_t>(FloorPhase::Fight));
    }
    // No handler outlives its run.
    wait->Done = false;
    events.RaiseCharacterDied(hero.get(), foe.get(), false, SkillKind{});
    EXPECT_FALSE(wait->Done);
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
}

TEST_F(TutorialTasksWorld, APhaseStepAsksOnceWaitsForThePhaseAndEndsWhenTheFloorEndsFirst)
{
    ScriptLogCapture log;
    const auto requests = std::make_shared<PhaseRequests>();
    ServiceRegistry::set_Coroutines(requests);
    const int32_t pause = static_cast<int32_t>(FloorPhase::Pause), fight = static_cast<int32_t>(FloorPhase::Fight);
    struct Case
    {
        const char* what;
        // Set after the first yield, as though the request had been carried out. Where it differs
        // from the wanted phase, the step must go on waiting and must not ask a second time.
        int32_t afterRequest; // the phase the floor is in once the request is handed on
        int32_t later;        // and two frames after; -1: the floor is left
        int32_t steps;
        bool reached;
    };
    // In the first row the phase is right after yield 0 and the second MoveNext ends the run: 1
    // step. In the others the change comes after yield 2 and the fourth MoveNext ends it: 3 steps,
    // whether the phase was reached, the floor was finished or it was left.
    const Case cases[] = {
        {"already in it when the request has run", pause, pause, 1, true},
        {"in it two frames later", fight, pause, 3, true},
        {"finished first", fight, static_cast<int32_t>(FloorPhase::Finish), 3, false},
        {"left first", fight, -1, 3, false},
    };
    for (const Case& c : cases)
    {
        EnterLevel("floor_1", fight);
        // Held separately, because one row takes the floor out of the model while the callback
        // still has to be able to write to it.
        const std::shared_ptr<FloorState> floor = model->currentFloor;
        requests->asked.clear();
        const int32_t steps = StepsOf(OrvanEngine::New<EnterFloorPhaseTask>(FloorPhase::Pause)->Execute(), [&](int32_t step) {
            if (step == 0)
                floor->phase = c.afterRequest;
            if (step == 2 && c.later < 0)
                model->currentFloor = nullptr;
            else if (step == 2)
                floor->phase = c.later;
        });
        EXPECT_EQ(steps, c.steps) << c.what;
        ASSERT_EQ(requests->asked.size(), 1u) << c.what;
        const auto* asked = dynamic_cast<KindValueArgs*>(requests->asked[0].get());
        ASSERT_TRUE(asked) << c.what;
        EXPECT_EQ(asked->get_Phase(), FloorPhase::Pause) << c.what;
        EXPECT_EQ(MessagesWith(log, "Tutorial: the floor went on to its end before phase Pause").size(), c.reached ? 0u : 1u) << c.what;
        // Each row checks the warning by itself, so the log is emptied and no line carries over.
        log.Clear();
    }
    // No floor in play: the null-reference error, nothing asked.
    model->currentFloor = nullptr;
    requests->asked.clear();
    // The error comes with the first MoveNext. The empty list after it shows that the floor was
    // looked at before anything was asked.
    EXPECT_THROW(OrvanEngine::New<EnterFloorPhaseTask>(FloorPhase::Pause)->Execute()->MoveNext(), OrvanEngine::NullReferenceException);
    EXPECT_TRUE(requests->asked.empty());
    ServiceRegistry::set_Coroutines(nullptr);
}

TEST_F(TutorialTasksWorld, TheReachWaitHoldsThroughTheFightWithoutAHeroAndEndsWhenTheFightDoes)
{
    ScriptLogCapture log;
    const Ref<WaitForTargetInRangeTask> wait = OrvanEngine::New<WaitForTargetInRangeTask>(1.5f);
    // No floor at all, and a floor past its fight: over at once.
    EXPECT_EQ(StepsOf(wait->Execute()), 0);
    EnterLevel("floor_1", static_cast<int32_t>(FloorPhase::Advance));
    EXPECT_EQ(StepsOf(wait->Execute()), 0);
    // In the fight with no hero in play it waits, and ends on the frame the phase moves on.
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
    // The slot is emptied, not removed. Having no hero in the fight is a reason to wait and not a
    // reason to end, since one may still come into play.
    model->player->characters[0] = nullptr;
    const int32_t steps = StepsOf(wait->Execute(), [&](int32_t step) {
        if (step == 5)
            model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Advance);
    });
    // The phase moves on after yield 5, so the seventh MoveNext is the one that ends the wait: 6
    // steps.
    EXPECT_EQ(steps, 6);
    // The task was run three times: with no floor, past the fight, and through it. Each run ended
    // for the same reason and says so once.
    EXPECT_EQ(MessagesWith(log, "Tutorial: the fight is over before the hero's target came in range; the wait ends").size(), 3u);
    EXPECT_TRUE(MessagesWith(log, "Tutorial: the hero's target is in range").empty());
}

// The grant: with no menus to wait for, the hero in play gets the modifier at its configured
// value, once however often the message runs; a stored pair's value wins; a stored value that is
// no finite number gives way to the configured one; no hero is a warning and nothing given.
TEST_F(TutorialTasksWorld, TheModifierGrantGivesTheHeroInPlayItsModifierOnceAndAStoredValueOnlyWhenFinite)
{
    ScriptLogCapture log;
    EnterLevel("floor_1", static_cast<int32_t>(FloorPhase::Fight));
    Character& hero = *model->player->characters[0];
    const int32_t id = 1;
    const float configured = ConfigTables::GetFloatSetting(id);
    const Ref<ModifierGrantMessage> grant = OrvanEngine::New<ModifierGrantMessage>(id);
    EXPECT_EQ(StepsOf(grant->Execute()), 0) << "no menus to wait for";
    // The message was made without a pair and has one after its run: the configured value is
    // written back into it, so a later look or run uses the same figure.
    ASSERT_TRUE(grant->Pair);
    EXPECT_EQ(grant->Pair->value, configured) << "the configured value, kept";
    EXPECT_EQ(hero.GrantedModifiers.CountById(id), 1);
    EXPECT_EQ(StepsOf(OrvanEngine::New<ModifierGrantMessage>(id)->Execute()), 0);
    // A second message object with the same modifier was run, so the single grant is ensured by
    // what the hero holds and not by a mark on the message.
    EXPECT_EQ(hero.GrantedModifiers.CountById(id), 1) << "given once";
    EXPECT_EQ(MessagesWith(log, "Tutorial: modifier grant: the hero holds modifier 1 already").size(), 1u);

    // Builds a grant the way a save would, from a payload, since a bad value can come in only by
    // that way. Without a value both entries of the pair are left out.
    const auto stored = [](std::optional<float> value) {
        MessagePayloadBuilder payload(ModifierGrantMessage::kTypeName);
        payload.WithInt(ModifierGrantMessage::kModifierKey, 3);
        if (value)
            payload.WithInt(ModifierGrantMessage::kPairIdKey, 3).WithFloat(ModifierGrantMessage::kPairValueKey, *value);
        const Ref<ModifierGrantMessage> m = OrvanEngine::New<ModifierGrantMessage>();
        m->FromPayload(*payload.Build());
        return m;
    };
    EXPECT_EQ(StepsOf(stored(0.5f)->Execute()), 0);
    ASSERT_EQ(hero.GrantedModifiers.CountById(3), 1);
    // The sum over the one grant with this id, so it equals the stored 0.5, which a float holds
    // exactly.
    EXPECT_EQ(hero.GrantedModifiers.SumById(3), 0.5f) << "the stored pair's value";
    // A bad value is dropped as the payload is read, and the pair with it. The message then has no
    // pair and falls back to the configured value when it runs.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(stored(bad)->Pair) << bad;
    EXPECT_EQ(MessagesWith(log, "Tutorial: modifier grant: a stored value that is no finite number").size(), 2u);

    model->player->characters[0] = nullptr;
    EXPECT_EQ(StepsOf(OrvanEngine::New<ModifierGrantMessage>(5)->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "Tutorial: modifier grant: no hero in play; modifier 5 not given").size(), 1u);
}

// A floor grade compares the floor's rating by its kind (at most grade 0 is met only on grade 0); an
// unknown name or comparison is the argument error; a floor that rates no one meets none.
TEST_F(TutorialTasksWorld, AFloorGradeComparesTheFloorsRatingByItsKindAndNoRatingMeetsNone)
{
    struct Case
    {
        ComparisonKind comparison;
        int32_t grade;
        // The grades of the floor on which the row must be met. Grades missing from the list are
        // expected to be unmet, so each row is checked against all four.
        std::vector<int32_t> metOn;
    };
    const Case cases[] = {
        {ComparisonKind::AtMost, 0, {0}},
        {ComparisonKind::AtMost, 2, {0, 1, 2}},
        {ComparisonKind::AtLeast, 2, {2, 3}},
        {ComparisonKind::Equal, 1, {1}},
    };
    for (const Case& c : cases)
        for (int32_t present = 0; present < 4; ++present)
        {
            const bool met = std::find(c.metOn.begin(), c.metOn.end(), present) != c.metOn.end();
            // Arguments in the order comparison, floor's grade, asked grade. The two grades look
            // alike as integers, and AtMost 2 on 0 is met while AtMost 0 on 2 is not, so swapping
            // them would be noticed here.
            EXPECT_EQ(FloorGradeRequirement::Compare(c.comparison, present, c.grade), met)
                << static_cast<int32_t>(c.comparison) << " " << c.grade << " on " << present;
        }
    // The order of this list is the order of the indexes, from easy at 0 to deadly at 3. The
    // comparisons above rest on it.
    const char* const names[] = {"rating.easy", "rating.fair", "rating.hard", "rating.deadly"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(FloorGradeRequirement::IndexOf(names[i]), i) << names[i];
    EXPECT_THROW(FloorGradeRequirement(std::string("rating.harder"), ComparisonKind::Equal), OrvanEngine::ArgumentException);
    EXPECT_THROW(FloorGradeRequirement::Compare(static_cast<ComparisonKind>(3), 0, 0), OrvanEngine::ArgumentException);
    // Builds a payload with a grade name that does not exist. The error must come while the
    // requirement is being rebuilt, before any floor is compared with it.
    MessagePayloadBuilder unknown(FloorGradeRequirement::kTypeName);
    unknown.WithString(FloorGradeRequirement::kGradeKey, std::string("rating.none"));
    EXPECT_THROW(OrvanEngine::New<FloorGradeRequirement>()->FromPayload(*unknown.Build()), OrvanEngine::ArgumentException) << "found as it is rebuilt";

    EnterLevel("floor_1", static_cast<int32_t>(FloorPhase::Fight));
    const Ref<FloorGradeRequirement> grade = OrvanEngine::New<FloorGradeRequirement>(std::string("rating.easy"), ComparisonKind::AtLeast);
    EXPECT_FALSE(grade->IsMet()) << "a floor naming no character rates no one";
    // Unmet but not failed: a floor that rates no one leaves the routine waiting.
    EXPECT_FALSE(grade->IsFailed());
}

// The field's modifier goes to the first standing foe once one stands, once a foe however often it
// runs; the HUD's refreshes pass over a HUD that is not there; the stamp is the game clock's time and
// stays with the save.
TEST_F(TutorialTasksWorld, TheFieldModifierGoesOnceToTheFirstStandingFoeAndTheRefreshesAndStampWorkOnWhatIsThere)
{
    ScriptLogCapture log;
    EnterLevel("floor_1", static_cast<int32_t>(FloorPhase::Fight));
    model->currentFloor->battlefield = std::make_shared<Battlefield>();
    auto fallen = std::make_shared<Character>();
    fallen->IsEnemy = true;
    fallen->IsDead = true;
    auto foe = std::make_shared<Character>();
    foe->IsEnemy = true;
    const Character& hero = *model->player->characters[0];
    // Made from a pair, so modifier 3 goes out at 0.5 and no configured value is looked up.
    const Ref<BattlefieldModifierTask> task = OrvanEngine::New<BattlefieldModifierTask>(IdValuePair{3, 0.5f});
    const int32_t steps = StepsOf(task->Execute(), [&](int32_t step) {
        // The order in the list matters: the hero comes first and the fallen enemy second, so the
        // task has to pass over both to reach the standing foe in third place.
        if (step == 1)
            model->currentFloor->battlefield->characters = {model->player->characters[0], fallen, foe};
    });
    // Yields 0 and 1, then the third MoveNext finds the foe and gives the modifier.
    EXPECT_EQ(steps, 2) << "it waits for a standing foe";
    EXPECT_EQ(foe->GrantedModifiers.CountById(3), 1);
    EXPECT_EQ(foe->GrantedModifiers.SumById(3), 0.5f);
    EXPECT_EQ(fallen->GrantedModifiers.CountById(3), 0);
    EXPECT_EQ(hero.GrantedModifiers.CountById(3), 0) << "the hero is no foe";
    EXPECT_EQ(StepsOf(task->Execute()), 0);
    // The second run took no frame either, as the foe was already standing. It found the modifier
    // there and added none, so running a routine again does not make the foe stronger.
    EXPECT_EQ(foe->GrantedModifiers.CountById(3), 1) << "a second run adds none";
    EXPECT_EQ(MessagesWith(log, "Tutorial: field modifier: modifier 3 at 0.500000 given to").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Tutorial: field modifier:  holds modifier 3 already").size(), 1u);
    const Ref<BattlefieldModifierTask> configured = OrvanEngine::New<BattlefieldModifierTask>(1);
    EXPECT_EQ(StepsOf(configured->Execute()), 0);
    ASSERT_TRUE(configured->Pair);
    EXPECT_EQ(configured->Pair->value, ConfigTables::GetFloatSetting(1)) << "the configured value, kept";
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()})
    {
        MessagePayloadBuilder payload(BattlefieldModifierTask::kTypeName);
        // The value entry holds something that is no finite number. The modifier stays usable and
        // only the pair is refused, so the configured value can take its place.
        payload.WithInt(BattlefieldModifierTask::kModifierKey, 2).WithFloat(BattlefieldModifierTask::kPairValueKey, bad);
        const Ref<BattlefieldModifierTask> m = OrvanEngine::New<BattlefieldModifierTask>();
        m->FromPayload(*payload.Build());
        EXPECT_FALSE(m->Pair) << bad;
    }

    EXPECT_EQ(StepsOf(OrvanEngine::New<RefreshHudTask>()->Execute()), 0);
    EXPECT_EQ(StepsOf(OrvanEngine::New<RefreshProgressPanelTask>()->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD reads the game again").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Tutorial: the HUD has no progress panel to refresh; the step is skipped").size(), 1u);
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
    EXPECT_EQ(StepsOf(OrvanEngine::New<RefreshHudTask>()->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "Tutorial: no HUD to refresh; the step is skipped").size(), 1u);

    // The stamp is the game clock's: the device's time with the clock's shift, which the wall clock is not.
    Player& player = *model->player;
    App::ServerClock& clock = App::ServiceRegistry::Clock();
    const int64_t shift = clock.Offset;
    OrvanEngine::NativeClock::Sources device;
    // The device's time is replaced by a fixed one, which makes the stamp a figure that can be
    // worked out.
    device.now = [] { return int64_t{1'700'000'000}; };
    OrvanEngine::NativeClock::Shared().SetSources(device);
    // 86400 seconds, one day. With the device at 1,700,000,000 the stamp must be 1,700,086,400; a
    // stamp taken from the plain device time would lack the day.
    clock.Offset = 86'400;
    EXPECT_EQ(StepsOf(OrvanEngine::New<StampServerTimeTask>()->Execute()), 0);
    // Both global sources are put back before the checks, so a failing check cannot leave the
    // shifted clock to other tests.
    clock.Offset = shift;
    OrvanEngine::NativeClock::Shared().SetSources({});
    EXPECT_EQ(player.stampTime, 1'700'086'400);
    Player loaded;
    // Written and read back through the same JSON the save uses, since a stamp that was lost there
    // would be gone at the next start.
    PlayerJson::Read(PlayerJson::Write(player), loaded);
    EXPECT_EQ(loaded.stampTime, player.stampTime) << "kept by the save";
    Player older;
    PlayerJson::Read(R"({"version": 3})", older);
    EXPECT_EQ(older.stampTime, 0) << "a save from before the stamp has none";
}

// A lesson's deal goes in its slot as a refresh puts one (event 74, the counter back to 0); a slot
// outside the list or a key no definition has changes nothing. A shown offer needs the offers screen
// and a finite amount.
TEST_F(TutorialTasksWorld, ALessonsDealTakesItsSlotAsARefreshWouldAndAnOfferNeedsTheOffersScreen)
{
    ScriptLogCapture log;
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    Player& player = *model->player;
    player.deals.entries = {std::make_shared<DealEntry>("boost.1", 1), std::make_shared<DealEntry>("boost.2", 1)};
    // The second entry has been bought 3 times. After the new deal takes this slot the number must
    // be 0, which shows that a fresh entry was put in and not just a new id on the old one.
    player.deals.entries[1]->bought = 3;
    int32_t announced = 0;
    // Counts the announcements and checks that they are about this player. The count must rise for
    // a taken slot and stay still for a refused one.
    ServiceRegistry::get_Events()->add_RotatingSlotsRefreshed(GameEvent074Handler::Lambda([&](Player* p) {
        EXPECT_EQ(p, &player);
        ++announced;
    }));
    // One row succeeds. Four name a slot outside the list of two, the lowest and highest integers
    // among them, and two give a key that no definition has, in a slot that exists.
    const struct
    {
        const char* key;
        int32_t slot;
        bool taken;
    } cases[] = {{"gems.offer1", 1, true}, {"gems.offer1", 2, false}, {"gems.offer1", -1, false}, {"gems.offer1", INT_MIN, false},
                 {"gems.offer1", INT_MAX, false}, {"no.such.deal", 0, false}, {"", 0, false}};
    int32_t taken = 0;
    for (const auto& c : cases)
    {
        // Set to 5 before each row, so a refused step is seen to leave it alone and a successful
        // one to set it to 0.
        player.deals.refreshCounter = 5;
        const std::vector<std::string> before = {player.deals.entries[0]->id, player.deals.entries[1]->id};
        EXPECT_EQ(StepsOf(OrvanEngine::New<SetPlayerSlotEntryTask>(std::string(c.key), c.slot)->Execute()), 0) << c.key << " " << c.slot;
        taken += c.taken ? 1 : 0;
        EXPECT_EQ(announced, taken) << c.key << " " << c.slot;
        EXPECT_EQ(player.deals.refreshCounter, c.taken ? 0 : 5) << c.key << " " << c.slot;
        ASSERT_EQ(player.deals.entries.size(), 2u);
        if (c.taken)
        {
            const DealEntry& entry = *player.deals.entries[static_cast<size_t>(c.slot)];
            EXPECT_EQ(entry.id, c.key);
            EXPECT_EQ(entry.bought, 0);
            EXPECT_FALSE(entry.used);
            EXPECT_NE(entry.GetDefinition(), nullptr);
        }
        else
        {
            EXPECT_EQ(player.deals.entries[0]->id, before[0]) << c.key << " " << c.slot;
            EXPECT_EQ(player.deals.entries[1]->id, before[1]) << c.key << " " << c.slot;
        }
    }
    // The four rows with a wrong slot. The next line counts all skipped rows, 4 for the slot and 2
    // for the key, so the latter two write a different text.
    EXPECT_EQ(MessagesWith(log, "among the player's 2; the step is skipped").size(), 4u);
    EXPECT_EQ(MessagesWith(log, "; the step is skipped").size(), 6u);

    // No offers screen open: nothing to show the offer in, whatever the amount.
    for (const float amount : {40.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(StepsOf(OrvanEngine::New<ShowOfferTask>(0, CurrencyKind::Gems, OfferDisplay::Amount, amount, std::string("t"), std::string("k"))->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "Tutorial: the offers screen is not open to show an offer in; the step is skipped").size(), 2u);
    ServiceRegistry::ClearEvents();
}

// Records the actions the combat service is asked to start.
class ActionProbe final : public CombatService
{
public:
    std::vector<std::pair<Character*, int32_t>> started;
    // Records the start in place of carrying it out, so no fight needs to be set up and the test
    // can see who was to use what.
    void StartAction(Character& character, int32_t kind, Character*, float) override { started.emplace_back(&character, kind); }
};

// The character at the index uses an ability it has through the combat service; every other case
// is passed over with a warning and starts nothing.
TEST_F(TutorialTasksWorld, ACharacterOfTheFloorUsesOnlyAnAbilityItHasAndTheGameDefines)
{
    // Registered once per process, and before the probe is added to its object below.
    static const bool registered = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameTutorialActionTest.dll");
        img.Class<ActionProbe>("Game.Test", "ActionProbe").Base<CombatService>();
        return true;
    }();
    (void)registered;
    ScriptLogCapture log;
    const std::shared_ptr<SkillTable> savedTable = TuningConfig::Definitions();
    // The game's table of skills is exchanged for one with a single row. What the hero's list
    // holds and what the table defines can then differ, which the rows below make use of.
    TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText("Whirl\t0\t6\t0\t0\t0\t0\ttrue\tfalse\tfalse\t1\tt\tt\tt\tt\t\n", "skills"));
    Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("combat");
    const Ref<ActionProbe> probe = host->AddComponent<ActionProbe>();
    ServiceRegistry::SetComponent(GameService::CombatService, Ref<OrvanEngine::MonoBehaviour>(probe.Get()));
    const auto hero = std::make_shared<Character>(), fallen = std::make_shared<Character>();
    hero->PrototypeName = "hero_knight";
    hero->AbilityIds = {2, 3};
    fallen->AbilityIds = {2};
    fallen->IsDead = true;

    EXPECT_EQ(StepsOf(OrvanEngine::New<CharacterActionTask>(0, 2)->Execute()), 0);
    EXPECT_EQ(MessagesWith(log, "Tutorial: there is no character 0 on the floor in play; the step is skipped").size(), 1u);
    EnterLevel("floor_3", 4);
    model->currentFloor->battlefield = std::make_shared<Battlefield>();
    // The index counts places on the field, empty ones included: place 1 is null and place 2 holds
    // a fallen character. Both give the same warning, and neither shifts the places after it.
    model->currentFloor->battlefield->characters = {hero, nullptr, fallen};
    const struct
    {
        int32_t index, kind;
        const char* warning; // none: the use starts
    } cases[] = {{0, 2, nullptr},
                 {0, 3, "Tutorial: character 0 (hero_knight) has no ability 3; the step is skipped"},
                 {0, 1, "Tutorial: character 0 (hero_knight) has no ability 1; the step is skipped"},
                 {1, 2, "Tutorial: character 1 is out of the fight; the step is skipped"},
                 {2, 2, "Tutorial: character 2 is out of the fight; the step is skipped"},
                 {3, 2, "Tutorial: there is no character 3 on the floor in play; the step is skipped"},
                 {-1, 2, "Tutorial: there is no character -1 on the floor in play; the step is skipped"},
                 {INT_MIN, 2, "Tutorial: there is no character -2147483648 on the floor in play; the step is skipped"},
                 {INT_MAX, 2, "Tutorial: there is no character 2147483647 on the floor in play; the step is skipped"}};
    for (const auto& c : cases)
    {
        // Emptied for each row, so a start left from the first one cannot hide a wrong start
        // later.
        probe->started.clear();
        EXPECT_EQ(StepsOf(OrvanEngine::New<CharacterActionTask>(c.index, c.kind)->Execute()), 0) << c.index << " " << c.kind;
        if (!c.warning)
        {
            ASSERT_EQ(probe->started.size(), 1u);
            EXPECT_EQ(probe->started[0].first, hero.get());
            EXPECT_EQ(probe->started[0].second, 2);
            EXPECT_EQ(MessagesWith(log, "Tutorial: character 0 (hero_knight) is asked to use ability 2").size(), 1u);
        }
        else
        {
            EXPECT_TRUE(probe->started.empty()) << c.index << " " << c.kind;
            // Asks only that the warning is there, not how often, because the log runs on through
            // all rows.
            EXPECT_FALSE(MessagesWith(log, c.warning).empty()) << c.warning;
        }
    }
    ServiceRegistry::SetComponent(GameService::CombatService, nullptr);
    OrvanEngine::Object::DestroyImmediate(host);
    // The table is shared by the whole game, so the one kept at the start goes back in.
    TuningConfig::Definitions() = savedTable;
}

// A window showing one content, and two contents: one with choices, one without.
class ChoiceWindow final : public CanvasMenuBase
{
public:
    // Set directly by the test, so the window needs no loading or stacking to have a content on
    // top.
    Ref<MenuBase> Content;
    int32_t MenuId() const override { return 9; }
    Ref<MenuBase> CurrentContent() const override { return Content; }
};
class ChoiceContent final : public MenuBase, public ISelectionMenu
{
public:
    // Chosen is the id of the current choice, with 0 for none. Activated counts calls, so a second
    // activation by mistake would be noticed.
    int32_t Chosen = 0, Activated = 0;
    int32_t MenuId() const override { return 25; }
    int32_t CurrentSelectionId() const override { return Chosen; }
    void ActivateSelection() override { ++Activated; }
};
class PlainContent final : public MenuBase
{
public:
    // Deliberately without the selection interface, to bring about the failed cast.
    int32_t MenuId() const override { return 30; }
};

// Only the named choice is activated, once; nothing on top or nothing chosen activates nothing; a
// content without choices is the cast error.
TEST_F(TutorialTasksWorld, TheChoiceOnTopIsActivatedOnlyWhenItIsTheOneNamed)
{
    static const bool registered = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameTutorialChoiceTest.dll");
        img.Class<ChoiceWindow>("Game.Test", "ChoiceWindow").Base<CanvasMenuBase>();
        img.Class<ChoiceContent>("Game.Test", "ChoiceContent").Base<MenuBase>();
        img.Class<PlainContent>("Game.Test", "PlainContent").Base<MenuBase>();
        return true;
    }();
    (void)registered;
    ScriptLogCapture log;
    Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("window");
    const Ref<ChoiceWindow> window = host->AddComponent<ChoiceWindow>();
    const Ref<ChoiceContent> choices = host->AddComponent<ChoiceContent>();
    window->Content = choices;
    EXPECT_FALSE(ActivateMenuSelectionTask::ActivateIn(nullptr, UnlockId::Runes));
    const struct
    {
        int32_t chosen;
        UnlockId named;
        // The fourth row is the delicate one: None has the value 0, the same as "nothing chosen".
        // The two numbers match, yet nothing may be activated. The last row shows that a choice
        // other than the first can be named as well.
        bool activated;
    } cases[] = {{14, UnlockId::Runes, true}, {2, UnlockId::Runes, false}, {0, UnlockId::Runes, false}, {0, UnlockId::None, false}, {2, UnlockId::Bow, true}};
    int32_t activated = 0;
    for (const auto& c : cases)
    {
        choices->Chosen = c.chosen;
        EXPECT_EQ(ActivateMenuSelectionTask::ActivateIn(window, c.named), c.activated) << c.chosen;
        activated += c.activated ? 1 : 0;
        // Compared with a running total, so a row that should do nothing is checked to have left
        // the counter alone.
        EXPECT_EQ(choices->Activated, activated) << c.chosen;
    }
    EXPECT_EQ(MessagesWith(log, "Tutorial: menu 9 content 25 has nothing chosen, not 14; nothing is activated").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Tutorial: choice 14 of menu 9 content 25 is activated").size(), 1u);
    window->Content = host->AddComponent<PlainContent>();
    EXPECT_THROW(ActivateMenuSelectionTask::ActivateIn(window, UnlockId::Runes), std::exception);
    // The failed cast happened before any activation, and the content that was taken off the
    // window was not touched either.
    EXPECT_EQ(choices->Activated, activated);
    OrvanEngine::Object::DestroyImmediate(host);
}
// The foe count waits for foes (not the hero) to fall since its run began, ends early once too few
// stand to make it up, counts again on a replay and drops its handler however the run ends; the
// field wait ends on the player's side clearing the field, or with no floor in play.
TEST_F(TutorialTasksWorld, TheFoeCountWaitsForFallenFoesOrTooFewLeftAndTheFieldWaitForThePlayersSideClearingIt)
{
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    IGameEvents& events = *ServiceRegistry::get_Events();
    struct NoStatus final : IStatusWatcher
    {
        bool IsAffected(const Character&) override { return false; }
    };
    // A watcher that reports no one as affected, so that who still counts as standing depends on
    // the characters' own state alone.
    ServiceRegistry::set_StatusWatcher(std::make_shared<NoStatus>());
    EnterLevel("floor_1", static_cast<int32_t>(FloorPhase::Fight));
    model->currentFloor->battlefield = std::make_shared<Battlefield>();
    const std::shared_ptr<Character> hero = model->player->characters[0];
    hero->IsHero = true;
    model->player->activeCharacterIndex = 0;
    std::vector<std::shared_ptr<Character>> foes;
    for (int i = 0; i < 3; ++i)
    {
        foes.push_back(std::make_shared<Character>());
        foes.back()->IsEnemy = true;
    }
    // Sets the field up afresh for each run: the list is built anew and all three foes stand
    // again, since the falls of the row before changed the same objects.
    const auto field = [&] {
        model->currentFloor->battlefield->characters = {hero};
        for (const std::shared_ptr<Character>& f : foes)
        {
            f->IsDead = false;
            model->currentFloor->battlefield->characters.push_back(f);
        }
    };
    const auto fall = [&](Character& c) {
        // The character is marked as fallen before the event goes out. The count compares what is
        // still needed with those still standing, and a foe that counted as both fallen and
        // standing would spoil that sum.
        c.IsDead = true;
        events.RaiseCharacterDied(&c, hero.get(), false, SkillKind::None);
    };
    struct Case
    {
        int32_t required;
        int32_t falls;      // foes that fall, one a frame
        bool heroFalls;     // the hero falls first, which counts nothing
        int32_t steps;      // frames the count waited
        int32_t counted;
    };
    // Two foes needed: yield, first fall, yield, second fall, and the third MoveNext ends, so 2
    // steps. If the hero falls first, that costs one more step and counts nothing. Four needed
    // with three on the field cannot be reached, so the run ends without a frame.
    const Case cases[] = {
        {2, 3, false, 2, 2}, // ends on the second fall
        {2, 3, true, 3, 2},
        {3, 3, false, 3, 3}, // every foe standing is needed
        {4, 3, false, 0, 0}, // too few from the start
        {0, 0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        field();
        const Ref<CountOpponentEventsTask> step = OrvanEngine::New<CountOpponentEventsTask>(c.required);
        const OrvanEngine::Enumerator run = step->Execute();
        int32_t steps = 0;
        int32_t fallen = 0;
        if (c.heroFalls)
        {
            ASSERT_TRUE(run->MoveNext());
            ++steps;
            events.RaiseCharacterDied(hero.get(), foes[0].get(), false, SkillKind::None);
        }
        while (run->MoveNext())
        {
            ++steps;
            if (fallen < c.falls)
                fall(*foes[fallen++]);
            // Stops a count that does not end, well above the 3 steps the longest row takes.
            if (steps > 10)
                break;
        }
        EXPECT_EQ(steps, c.steps) << c.required;
        EXPECT_EQ(step->Counted, c.counted) << c.required;
    }
    // A replay counts from none; a run stopped from outside hears no more falls.
    field();
    const Ref<CountOpponentEventsTask> step = OrvanEngine::New<CountOpponentEventsTask>(2);
    // A leftover from an earlier run. It is more than the 2 asked for, so a run that did not clear
    // it would be over before the first yield.
    step->Counted = 5;
    {
        // The run ends with this block, after one of the two falls. The next fall comes after it
        // and must not change the count, or a stopped lesson would go on listening.
        const OrvanEngine::Enumerator run = step->Execute();
        ASSERT_TRUE(run->MoveNext());
        EXPECT_EQ(step->Counted, 0);
        fall(*foes[0]);
        EXPECT_EQ(step->Counted, 1);
    }
    fall(*foes[1]);
    EXPECT_EQ(step->Counted, 1) << "the stopped run's handler was dropped";

    // The field wait: a foe clearing it changes nothing, the hero's side does; no floor ends it.
    const Ref<AwaitFlaggedEventTask> wait = OrvanEngine::New<AwaitFlaggedEventTask>();
    // Set as if an earlier run had ended well; the new run must clear it before it waits.
    wait->Done = true;
    OrvanEngine::Enumerator waiting = wait->Execute();
    ASSERT_TRUE(waiting->MoveNext()) << "a replay waits again";
    // Cleared by a foe means that the player's side lost the field, so the wait goes on. The same
    // event with the hero as its cause ends it.
    events.RaiseBattlefieldCleared(foes[0].get());
    ASSERT_TRUE(waiting->MoveNext());
    events.RaiseBattlefieldCleared(hero.get());
    EXPECT_FALSE(waiting->MoveNext());
    waiting = wait->Execute();
    ASSERT_TRUE(waiting->MoveNext());
    model->currentFloor.reset();
    EXPECT_FALSE(waiting->MoveNext());
    // The wait ended because the floor was gone, and Done stays false, so the two ways of ending
    // can be told apart.
    EXPECT_FALSE(wait->Done);
    ServiceRegistry::Clear(GameService::StatusWatcher);
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
}
// The won-floor requirement listens from its first ask: a lost floor leaves it unmet, a won one meets
// it and it stops listening; a new run of its routine waits for another won floor.
TEST_F(TutorialTasksWorld, TheWonFloorRequirementIsMetByAFloorWonAfterItsFirstAskAndWaitsAgainOnANewRun)
{
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    IGameEvents& events = *ServiceRegistry::get_Events();
    const std::shared_ptr<Battlefield> field = std::make_shared<Battlefield>();
    // Raises the end of a floor with the given outcome. As the checks show, 0 and 2 count as won
    // and 1 as lost. The battlefield itself is passed on, so the outcome has to be set before the
    // event.
    const auto finish = [&](int32_t outcome) {
        field->outcome = outcome;
        events.RaiseFloorFinished(field.get());
    };
    const Ref<GameEventFlagRequirement> won = OrvanEngine::New<GameEventFlagRequirement>();
    finish(0);
    EXPECT_FALSE(won->IsMet()) << "a floor won before the first ask does not count";
    // The question has put the listener in place although its answer was no. That is why the first
    // question has to come before the floor ends.
    EXPECT_TRUE(won->Subscribed);
    finish(1);
    EXPECT_FALSE(won->IsMet()) << "a lost floor";
    finish(2);
    EXPECT_TRUE(won->IsMet());
    // The listener goes as soon as a won floor is seen, and the answer is kept without it. Later
    // floors cannot change it during this run.
    EXPECT_FALSE(won->Subscribed);
    EXPECT_FALSE(won->IsFailed());
    // Forgets the win. The next question answers no and listens again, so the floor won before the
    // reset does not carry over into the new run.
    won->ResetRun();
    EXPECT_FALSE(won->IsMet());
    finish(0);
    EXPECT_TRUE(won->IsMet());
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
}
} // namespace
} // namespace Game::test
