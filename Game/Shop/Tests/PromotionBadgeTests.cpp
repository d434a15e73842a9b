// The HUD's promotion badge: which event or timed offer each slot shows (the
// newest open event of the slot's kind, a claimed one never, a timed offer when
// no kind-1 event is open), the new-marker, the once-a-second time label (the
// ended text, the compact form), and which notices refresh it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Shop/PromotionBadge.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/KeptGlobals.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

// Stands in for the app services so that time is a plain number. It moves when a test assigns now
// and at no other moment, which lets the expected end times and labels be worked out by hand.
class BadgeClock final : public IAppServices
{
public:
    int64_t now = 10000;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};

// Each case gets its own hub, model, registry and clock, installed in the process-wide registries
// that the badge reads. The fixture keeps its own pointers to them, so a test can change the data
// through one and send the matching notice through another.
struct PromotionBadgeWorld : GameWorld
{
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<PromotionEventRegistry> events = std::make_shared<PromotionEventRegistry>();
    std::shared_ptr<BadgeClock> clock = std::make_shared<BadgeClock>();
    // Optional because it must be filled in SetUp, once the seam can be handed over, and emptied
    // at a chosen point of TearDown rather than when the fixture is destroyed.
    std::optional<KeptGlobals> keptSeams;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // The seam is handed over before the next line replaces it. In the other order it would
        // already hold this test's clock.
        keptSeams.emplace(GameplaySeams::AppServices());
        GameplaySeams::AppServices() = clock;
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // The badge listens to the same hub object that the tests raise on; a second hub would
        // leave the notices unheard.
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        // The registry that Event() fills is also the mission provider, which is how a player's
        // record counts as still delivered.
        Core::ServiceRegistry::set_MissionProvider(events);
        // The slot definitions are static and outlive a case, so they are emptied here and again
        // in TearDown.
        SlotSettings::Reset();
    }
    void TearDown() override
    {
        SlotSettings::Reset();
        Core::ServiceRegistry::set_MissionProvider(nullptr);
        ConfigProvider::Current().SetConfig(nullptr);
        keptSeams.reset();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // A delivered event of the badge kind, and the player's record of it.
    MissionRecordRef Event(const std::string& key, int32_t kind, int64_t start, bool untimed = false)
    {
        // Writes both halves under one key: the registry's event and the player's record. It
        // raises nothing, so a badge that is already enabled does not change until the test sends
        // a notice.
        PromotionEventInfo info;
        // Kind 1 goes to the main slot and kind 0 to the second.
        info.Labels.Kind = kind;
        info.Flag = untimed;
        events->Add(key, info);
        auto m = std::make_shared<MissionRecord>();
        m->Key = key;
        m->Start = start;
        // The end lies 90 061 s after the clock's present time, so with the clock at 10 000 it is
        // 100 061.
        m->End = clock->now + 90061;
        model->player->missions.ByKey.Set(key, m);
        // The caller gets the very record the player holds, so setting Expired or Viewed on it
        // later is seen by the badge at its next refresh.
        return m;
    }
    static Ref<GameObject> BadgePart(const Ref<GameObject>& parent, const char* name)
    {
        auto go = OrvanEngine::New<GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>()->SetParent(parent->get_transform(), false);
        return go;
    }
    static Ref<PromotionBadgeSlot> Slot(const Ref<GameObject>& parent, const char* name)
    {
        Ref<GameObject> go = BadgePart(parent, name);
        Ref<PromotionBadgeSlot> slot = go->AddComponent<PromotionBadgeSlot>();
        slot->NewMarker = BadgePart(go, "Marker");
        slot->TimeRow = BadgePart(go, "Time");
        // The text hangs under the time row, so switching the row off takes the label with it.
        slot->TimeLeftText = BadgePart(slot->TimeRow, "Text")->AddComponent<OrvanEngine::UI::Text>();
        return slot;
    }
    // Built inactive: enabling it subscribes and refreshes, as the HUD's does.
    Ref<PromotionBadge> Badge()
    {
        auto root = OrvanEngine::New<GameObject>("PromotionBadge");
        root->AddComponent<OrvanEngine::RectTransform>();
        // Switched off before the component is added, so both slots are assigned by the time the
        // badge is first enabled.
        root->SetActive(false);
        Ref<PromotionBadge> badge = root->AddComponent<PromotionBadge>();
        badge->MainSlot = Slot(root, "Main");
        badge->SecondSlot = Slot(root, "Second");
        return badge;
    }
    // Reads the slot's own switch, not whether its parents are active, so the answer still means
    // something while the whole badge is disabled.
    static bool Shown(const Ref<PromotionBadgeSlot>& slot) { return slot->get_gameObject()->get_activeSelf(); }
    static std::string Label(const Ref<PromotionBadgeSlot>& slot) { return slot->TimeLeftText->get_text()->ToUTF8(); }
};

TEST_F(PromotionBadgeWorld, EachKindShowsItsNewestOpenEventAndAClaimedOneNever)
{
    Event("old", 0, 100);
    MissionRecordRef newer = Event("newer", 0, 200);
    MissionRecordRef tie = Event("tie", 0, 200);
    MissionRecordRef claimed = Event("claimed", 0, 300);
    // With start 300 this record would beat the two that start at 200, so the check below fails if
    // Expired is ignored.
    claimed->Expired = true;
    // A record whose event is no longer delivered is not chosen.
    auto orphan = std::make_shared<MissionRecord>();
    orphan->Key = "orphan";
    // The latest start of all, 900, would win if the record alone were enough. It goes straight
    // into the player's map, and the registry knows no such key.
    orphan->Start = 900;
    model->player->missions.ByKey.Set("orphan", orphan);
    // Of the starts 100, 200, 200, 300 and 900 the last two drop out, and 200 is the newest left.
    EXPECT_EQ(PromotionBadge::FindBestEvent(*model->player, 0), newer) << "on equal starts the first met stays";
    EXPECT_EQ(PromotionBadge::FindBestEvent(*model->player, 1), nullptr);

    // No kind-1 event and no usable offer: the main slot is hidden, the second shows its event.
    Ref<PromotionBadge> badge = Badge();
    badge->get_gameObject()->SetActive(true);
    EXPECT_FALSE(Shown(badge->MainSlot));
    EXPECT_TRUE(Shown(badge->SecondSlot));
    EXPECT_EQ(badge->SecondSlot->get_Event(), newer);

    // A kind-1 event started while the badge listens (event 114) fills the main slot.
    MissionRecordRef main = Event("main", 1, 50);
    // The record was added silently; it is this notice that makes the badge look again.
    hub->RaisePromotionEventStarted(model->player.get(), "main");
    EXPECT_TRUE(Shown(badge->MainSlot));
    EXPECT_EQ(badge->MainSlot->get_Event(), main);
    EXPECT_TRUE(badge->MainSlot->get_HasAction());

    // Claimed (event 115): gone from the main slot again.
    main->Expired = true;
    hub->RaisePromotionEventExpired(model->player.get(), "main");
    EXPECT_FALSE(Shown(badge->MainSlot));
}

TEST_F(PromotionBadgeWorld, WithoutAKindOneEventTheMainSlotShowsTheFirstUsableOffer)
{
    SlotDefinition definition;
    definition.enabled = true;
    definition.productId = "p1";
    definition.duration = 600;
    // The definition's key and the player slot's key are both "1"; that match ties the offer to
    // its duration.
    SlotSettings::Definitions().Set("1", definition);
    auto slot = std::make_shared<PlayerSlot>();
    slot->key = "1";
    slot->active = true;
    // Started at 9 900 with a duration of 600, the offer ends at 10 500 and has 500 s left.
    slot->start = clock->now - 100;
    model->player->slots.entries.push_back(slot);

    Ref<PromotionBadge> badge = Badge();
    badge->get_gameObject()->SetActive(true);
    ASSERT_TRUE(Shown(badge->MainSlot));
    // A null event on a visible slot tells an offer from a promotion event.
    EXPECT_EQ(badge->MainSlot->get_Event(), nullptr);
    EXPECT_EQ(badge->MainSlot->get_EndTime(), slot->start + 600);
    EXPECT_TRUE(badge->MainSlot->NewMarker->get_activeSelf());

    // Seen (event 121): the marker goes; closed (event 123): the slot goes.
    slot->seen = true;
    // The flag is set before the notice because the refresh reads the slot's present state.
    hub->RaiseOfferFlagged(slot.get());
    EXPECT_FALSE(badge->MainSlot->NewMarker->get_activeSelf());
    slot->completed = true;
    hub->RaiseOfferCompleted(slot.get());
    EXPECT_FALSE(Shown(badge->MainSlot));
}

TEST_F(PromotionBadgeWorld, TheLabelIsWrittenOnceASecondAndAnEndedEventSaysSo)
{
    MissionRecordRef event = Event("e", 0, 100);
    Ref<PromotionBadge> badge = Badge();
    badge->get_gameObject()->SetActive(true);
    const Ref<PromotionBadgeSlot>& slot = badge->SecondSlot;
    EXPECT_TRUE(slot->TimeRow->get_activeSelf());
    EXPECT_TRUE(slot->NewMarker->get_activeSelf()) << "an event not seen yet";

    // 90 061 s left: days and hours only.
    slot->Tick(0.016f);
    // A first step of 16 ms is enough for the label to be there; it does not wait for a full
    // second.
    EXPECT_EQ(Label(slot), MenuHelper::FormatDuration(90061, true));
    // 90 000 s gives the same text as 90 061 s, which shows that the last minute and second are
    // dropped.
    EXPECT_EQ(Label(slot), MenuHelper::FormatDuration(86400 + 3600, true));
    // Not again before a second has passed.
    clock->now = event->End + 5;
    // The clock is now past the end, but half a second of steps is too little for a new text, so
    // the old one stands.
    slot->Tick(0.5f);
    EXPECT_EQ(Label(slot), MenuHelper::FormatDuration(90061, true));
    // 0.5 and 0.6 add up to 1.1 s, past the one-second limit, and the label is written from the
    // new time.
    slot->Tick(0.6f);
    EXPECT_EQ(Label(slot), LocalizedText::Get(PromotionBadgeSlot::kEndedKey));
    EXPECT_TRUE(Shown(slot)) << "an ended event stays on the badge";

    // Seen (event 116): no marker. An untimed event shows no time row and keeps no end.
    event->Viewed = true;
    hub->RaisePromotionEventViewed(model->player.get(), "e");
    EXPECT_FALSE(slot->NewMarker->get_activeSelf());
    Event("untimed", 0, 500, true);
    // The untimed event starts at 500, later than 100, and takes the slot over. Its record does
    // carry an end, so the missing row and the empty end time come from the event's flag.
    hub->RaisePromotionEventStarted(model->player.get(), "untimed");
    EXPECT_FALSE(slot->TimeRow->get_activeSelf());
    EXPECT_FALSE(slot->get_EndTime().has_value());
}

TEST_F(PromotionBadgeWorld, OnlyPromotionGoalNoticesRefreshAndADisabledBadgeHearsNone)
{
    Ref<PromotionBadge> badge = Badge();
    badge->get_gameObject()->SetActive(true);
    EXPECT_FALSE(Shown(badge->SecondSlot));
    // Added without a notice. The slot stays hidden until something makes the badge refresh, so
    // its visibility shows which notice did.
    Event("e", 0, 100);
    // The two lists differ in the number they are built with, and the badge tells the goals apart
    // by their owner.
    GoalList own(1), promotion(2);
    auto goal = std::make_shared<Goal>();
    goal->set_Owner(&own);
    hub->RaiseGoalAssigned(model->player.get(), goal.get());
    EXPECT_FALSE(Shown(badge->SecondSlot)) << "a goal of the player's own list";
    goal->set_Owner(&promotion);
    hub->RaiseGoalAssigned(model->player.get(), goal.get());
    EXPECT_TRUE(Shown(badge->SecondSlot)) << "a promotion event's goal";

    badge->get_gameObject()->SetActive(false);
    Event("later", 0, 900);
    hub->RaisePromotionEventStarted(model->player.get(), "later");
    // With start 900 the later event would have replaced "e" had the disabled badge heard the
    // notice.
    EXPECT_NE(badge->SecondSlot->get_Event()->Key, "later");
    // The goal points at a list local to this case, so the link is cut before the lists go.
    goal->set_Owner(nullptr);
}
} // namespace
} // namespace Game::test
