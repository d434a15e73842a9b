// The stored tutorial messages: payload lookups, the factory, the round trip of
// every message class, and the routines' authored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/TutorialMessages/CompositeMessages.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Menus/TutorialMessages/RequirementMessages.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Menus/TutorialMessages/TutorialPayloadJson.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Turns the outcome of a call into text, so that a test can compare messages. A call that succeeds
// gives "no error", and an exception that is not an ArgumentException passes through and fails the
// test.
std::string ArgumentText(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const OrvanEngine::ArgumentException& e)
    {
        return ErrorMessage(e);
    }
    return "no error";
}
} // namespace

TEST(TutorialPayloads, LookupsTakeTheFirstEntryAndAKindNeverMadeReadsAsAbsent)
{
    MessagePayloadBuilder b("Game.Probe");
    // The key "n" is added twice on purpose: the builder keeps both entries, and the checks below
    // show which one the lookups use.
    b.WithInt("n", 1).WithInt("n", 2).WithString("s", std::string("a"));
    const std::shared_ptr<MessagePayload> p = b.Build();
    // Build hands out the same payload every time rather than a fresh copy, so changes made
    // through p are changes to the builder's own payload.
    EXPECT_EQ(p.get(), b.Build().get());
    EXPECT_EQ(p->GetInt("n"), 1);
    // Writing follows the same first-entry rule as reading: the values 1 and 2 become 7 and 2.
    p->SetInt("n", 7);
    EXPECT_EQ((*p->Integers)[0].Value, 7);
    EXPECT_EQ((*p->Integers)[1].Value, 2);
    // No float or boolean list was ever made: absent, not an error.
    EXPECT_FALSE(p->Floats);
    EXPECT_FALSE(p->HasFloat("f"));
    EXPECT_EQ(p->GetFloat("f"), 0.0f);
    EXPECT_FALSE(p->GetBool("b"));
    EXPECT_FALSE(p->GetString("missing"));
    // A setter changes an existing entry and never adds one. It refuses both when the whole list
    // is absent, as for floats, and when the list exists without the key, as for "missing".
    EXPECT_THROW(p->SetFloat("f", 1.0f), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_THROW(p->SetInt("missing", 1), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_THROW(b.WithPayload("x", nullptr), OrvanEngine::NullReferenceException);
    // A missing nested key gives an empty payload, whose decoding names no class.
    const std::shared_ptr<MessagePayload> empty = p->GetPayload("none");
    // The nested lookup differs from GetString: it gives an object instead of an absent value, so
    // callers need no null check but must expect a missing TypeName.
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->TypeName);
    // An absent type name is written as the word "null" after the fixed message, so the text still
    // ends in something readable.
    EXPECT_EQ(ArgumentText([&] { StoredMessage{empty}; }), std::string(MessageFactory::kUnknownTypeMessage) + "null");
}

TEST(TutorialPayloads, NestedCopiesShareTheListsAndCarryTheirOwnParts)
{
    MessagePayloadBuilder inner("Game.Inner");
    inner.WithInt("v", 1);
    MessagePayloadBuilder middle("Game.Middle");
    // The shared pointer returned by Build lives until the end of this statement, so the raw
    // pointer taken from it is valid for the whole call.
    middle.WithPayload("part", inner.Build().get());
    MessagePayloadBuilder outer("Game.Outer");
    outer.WithPayload("composite", middle.Build().get());
    // Later changes to the given lists show through the stored copy.
    inner.WithInt("w", 2);
    // The entry "w" was added to inner after middle had taken its copy, and it can still be read
    // there. Copying a payload therefore copies the handles to its lists, not the entries.
    EXPECT_EQ(middle.Build()->GetPayload("part")->GetInt("w"), 2);
    // A composite inside a composite still finds its part.
    const std::shared_ptr<MessagePayload> nested = outer.Build()->GetPayload("composite");
    EXPECT_EQ(*nested->TypeName, "Game.Middle");
    // The lookup goes two levels down, from outer to middle to inner, so a copy has to bring its
    // own nested parts along and not just its plain values.
    EXPECT_EQ(nested->GetPayload("part")->GetInt("v"), 1);
}

TEST(TutorialPayloads, NamedConstantsResolveAndUnknownNamesAreRefused)
{
    struct Case
    {
        const char* constant;
        int32_t stored;
        int32_t read;
    };
    // An empty constant name leaves the stored number alone, so 9 stays 9. A known name replaces
    // whatever was stored: "Three" gives 3 over a stored 9 and over a stored -4 alike.
    const Case cases[] = {{"", 9, 9}, {"Three", 9, 3}, {"Three", -4, 3}};
    for (const Case& c : cases)
    {
        MessagePayload p("Game.Probe");
        // The entry is filled in the order key, stored value, constant name.
        p.Integers = std::make_shared<std::vector<IntEntry>>(std::vector<IntEntry>{{"n", c.stored, c.constant}});
        p.ResolveConstants();
        EXPECT_EQ(p.GetInt("n"), c.read) << c.constant;
    }
    MessagePayload bad("Game.Probe");
    // Two different wrong names: an unknown word, and digits, which do not count as a constant's
    // name even though they read as a number.
    bad.Integers = std::make_shared<std::vector<IntEntry>>(std::vector<IntEntry>{{"n", 1, "Fourth"}, {"m", 1, "1"}});
    const std::string text = ArgumentText([&] { bad.ResolveConstants(); });
    // The message has to carry both the bad constant and the payload's type, so that someone
    // editing the data can find the entry.
    EXPECT_NE(text.find("Fourth"), std::string::npos) << text;
    EXPECT_NE(text.find("Game.Probe"), std::string::npos) << text;
    // With the first entry gone, the refusal can only come from "1", which proves the second entry
    // is bad on its own.
    bad.Integers->erase(bad.Integers->begin());
    EXPECT_NE(ArgumentText([&] { bad.ResolveConstants(); }), "no error");
}

TEST(TutorialFactory, UnknownNamesAreTheArgumentErrorAndEveryTableNameIsServed)
{
    // The table has to be registered before anything is created by name. More than one test here
    // does so, so a repeated call must do no harm.
    MessageFactory::RegisterTutorialMessages();
    // Covers an absent name, an empty one and one that is not in the table. All three must give
    // the same kind of error.
    for (const NullableText& name : {NullableText(), NullableText(""), NullableText("Game.NoSuchTask")})
    {
        const std::string text = ArgumentText([&] { MessageFactory::Create(name); });
        // Searching backwards from position 0 can match only at the start, so this asks that the
        // text begins with the fixed message.
        EXPECT_EQ(text.rfind(MessageFactory::kUnknownTypeMessage, 0), 0u) << text;
        if (name && !name->empty())
        {
            EXPECT_NE(text.find(*name), std::string::npos);
        }
    }
// The message table is a macro that applies its argument to each class and name pair, so a new
// table row is tested here without touching the test. The object's own type name is only required
// to be known, not equal to Name, because two names may make one class, as Game.RequirementSet and
// the requirement list do.
#define GAME_TUTORIAL_EXPECT_SERVED(Class, Name)                                   \
    {                                                                              \
        OrvanEngine::Ref<OrvanEngine::ScriptObject> made = MessageFactory::Create(std::string(Name)); \
        ASSERT_TRUE(made) << Name;                                                 \
        EXPECT_TRUE(MessageFactory::IsKnown(Deref(PayloadSideOf(made.Get())).get_TypeName())) << Name; \
    }
    GAME_TUTORIAL_MESSAGE_TYPES(GAME_TUTORIAL_EXPECT_SERVED)
#undef GAME_TUTORIAL_EXPECT_SERVED
}

TEST(TutorialFactory, EveryMessageClassComesBackAsANewObjectWithEqualValues)
{
    MessageFactory::RegisterTutorialMessages();
    using OrvanEngine::New;
    using Obj = OrvanEngine::Ref<OrvanEngine::ScriptObject>;
    // Brings a reference to any message class to the common base reference, so that all the cases
    // fit in one array.
    auto obj = [](auto r) { return Obj(r.Get()); };
    struct Case
    {
        Obj message;
        // Takes the base pointer and casts it down itself, so an object restored as the wrong
        // class gives false instead of a crash.
        std::function<bool(OrvanEngine::ScriptObject*)> same;
    };
    // Values should differ from what an empty payload restores to, or a lost field would go
    // unnoticed. The entry count case uses 6 and AtLeast, for example, where a bare payload gives
    // 0 and Equal.
    const Case cases[] = {
        {obj(New<FloorRequirement>(3, FloorComparison::AtLeast)),
         [](auto* o) {
             auto* m = dynamic_cast<FloorRequirement*>(o);
             return m && m->Floor == 3 && m->Comparison == FloorComparison::AtLeast;
         }},
        {obj(New<PlayerMarkerRequirement>(std::string("mark"))),
         [](auto* o) {
             // Compared as a NullableText that holds a value, so a marker that came back absent
             // does not match.
             auto* m = dynamic_cast<PlayerMarkerRequirement*>(o);
             return m && m->Marker == NullableText("mark");
         }},
        {obj(New<WaitForFloorPhaseTask>(FloorPhase::Fight)),
         [](auto* o) {
             auto* m = dynamic_cast<WaitForFloorPhaseTask*>(o);
             return m && m->Phase == FloorPhase::Fight;
         }},
        {obj(New<SetGameInputTask>(true)),
         [](auto* o) {
             auto* m = dynamic_cast<SetGameInputTask*>(o);
             return m && m->Enabled;
         }},
        {obj(New<WaitSecondsTask>(0.1f, true)),
         [](auto* o) {
             // The comparison is exact on purpose: 0.1f has no exact binary form, and the round
             // trip must still return the very same float.
             auto* m = dynamic_cast<WaitSecondsTask*>(o);
             return m && m->Seconds == 0.1f && m->RealTime;
         }},
        {obj(New<ReportOnceTask>(std::string("id.one"))),
         [](auto* o) {
             auto* m = dynamic_cast<ReportOnceTask*>(o);
             return m && m->Id == NullableText("id.one");
         }},
        {obj(New<WaitForMenuTask>(TutorialMenuId::Ceremony)),
         [](auto* o) {
             auto* m = dynamic_cast<WaitForMenuTask*>(o);
             return m && m->Menu == TutorialMenuId::Ceremony;
         }},
        {obj(New<OpenMenuGuidedTask>(TutorialMenuId::BaseScreen, MenuMode::Second, HudElement::SideButtonC, true)),
         [](auto* o) {
             auto* m = dynamic_cast<OpenMenuGuidedTask*>(o);
             return m && m->Menu == TutorialMenuId::BaseScreen && m->Mode == MenuMode::Second && m->Element == HudElement::SideButtonC && m->CloseAllFirst;
         }},
        {obj(New<SelectTabGuidedTask>(TutorialMenuId::TabbedOverview, HudElement::OverviewTab, 2)),
         [](auto* o) {
             auto* m = dynamic_cast<SelectTabGuidedTask*>(o);
             return m && m->Menu == TutorialMenuId::TabbedOverview && m->Element == HudElement::OverviewTab && m->Tab == 2;
         }},
        {obj(New<DefaultTask>()), [](auto* o) { return dynamic_cast<DefaultTask*>(o) != nullptr; }},
        {obj(New<TaskSequence>(nullptr, std::vector<OrvanEngine::Ref<TypedMessage>>{OrvanEngine::Ref<TypedMessage>(New<SetGameInputTask>(true).Get())})),
         [](auto* o) {
             // The size is checked before the first task is indexed, and the part must return as
             // its own class with its own value, not merely as some message.
             auto* m = dynamic_cast<TaskSequence*>(o);
             return m && m->Tasks.size() == 1 && dynamic_cast<SetGameInputTask*>(m->Tasks[0].Get()) && dynamic_cast<SetGameInputTask*>(m->Tasks[0].Get())->Enabled;
         }},
        {obj(New<ConditionalTask>(nullptr, OrvanEngine::Ref<TypedMessage>(New<WaitSecondsTask>(2.5f, false).Get()))),
         [](auto* o) {
             // A single wrapped task must keep its class and its 2.5 seconds. A part that came
             // back null fails the cast and gives false.
             auto* m = dynamic_cast<ConditionalTask*>(o);
             return m && dynamic_cast<WaitSecondsTask*>(m->Task.Get()) && dynamic_cast<WaitSecondsTask*>(m->Task.Get())->Seconds == 2.5f;
         }},
        {obj(New<RequirementList>(std::vector<Obj>{obj(New<PlayerLevelRequirement>(4, ComparisonMode::AtLeast))})),
         [](auto* o) {
             auto* m = dynamic_cast<RequirementList*>(o);
             // The pointer stays null unless the list came back with exactly one entry of the
             // right class, and the next line tests it before reading any field.
             auto* part = m && m->get_Entries().size() == 1 ? dynamic_cast<PlayerLevelRequirement*>(m->get_Entries()[0].Object.Get()) : nullptr;
             return part && part->Level == 4 && part->Mode == ComparisonMode::AtLeast;
         }},
        {obj(New<PlayerLevelRequirement>(7, ComparisonMode::AtLeast)),
         [](auto* o) {
             auto* m = dynamic_cast<PlayerLevelRequirement*>(o);
             return m && m->Level == 7 && m->Mode == ComparisonMode::AtLeast;
         }},
        {obj(New<WaitForGameEventTask>()), [](auto* o) { return dynamic_cast<WaitForGameEventTask*>(o) != nullptr; }},
        {obj(New<PlayerFlagRequirement>(true)),
         [](auto* o) {
             auto* m = dynamic_cast<PlayerFlagRequirement*>(o);
             return m && m->Flag;
         }},
        {obj(New<EntryCountRequirement>(6, ComparisonMode::AtLeast)),
         [](auto* o) {
             auto* m = dynamic_cast<EntryCountRequirement*>(o);
             return m && m->Value == 6 && m->Mode == ComparisonMode::AtLeast;
         }},
        {obj(New<PendingRewardRequirement>()), [](auto* o) { return dynamic_cast<PendingRewardRequirement*>(o) != nullptr; }},
        {obj(New<TopMenuRequirement>(TutorialMenuId::TabbedOverview)),
         [](auto* o) {
             auto* m = dynamic_cast<TopMenuRequirement*>(o);
             return m && m->Menu == TutorialMenuId::TabbedOverview;
         }},
        {obj(New<EquippedItemRequirement>(TutorialEquipmentSlot::Charm, 9)),
         [](auto* o) {
             auto* m = dynamic_cast<EquippedItemRequirement*>(o);
             return m && m->Slot == TutorialEquipmentSlot::Charm && m->Count == 9;
         }},
        {obj(New<BagItemRequirement>(std::string("axe_ember"), TutorialEquipmentSlot::Armour)),
         [](auto* o) {
             // Both an item id and a slot are stored here, so this case catches a text field and
             // an enum field of one message being lost separately.
             auto* m = dynamic_cast<BagItemRequirement*>(o);
             return m && m->ItemId == NullableText("axe_ember") && m->Slot == TutorialEquipmentSlot::Armour;
         }},
        {obj(New<UpgradeReadyRequirement>(TutorialEquipmentSlot::Weapon)),
         [](auto* o) {
             auto* m = dynamic_cast<UpgradeReadyRequirement*>(o);
             return m && m->Slot == TutorialEquipmentSlot::Weapon;
         }},
    };
    // The second name of the requirement list makes the same class.
    EXPECT_TRUE(dynamic_cast<RequirementList*>(MessageFactory::Create(std::string("Game.RequirementSet")).Get()));
    // The list is seeded with the second name because a restored object reports the name of its
    // class, so no case would ever add this one.
    std::vector<std::string> covered{"Game.RequirementSet"};
    for (const Case& c : cases)
    {
        // The first StoredMessage turns the object into a payload and the second is given that
        // payload alone, so everything the check sees has been through the stored form.
        const StoredMessage written(c.message);
        const StoredMessage restored(written.get_Payload());
        // The name comes from the object itself rather than from a list kept in the test, so the
        // coverage check compares what the classes really report.
        const char* name = Deref(PayloadSideOf(c.message.Get())).get_TypeName();
        covered.push_back(name);
        ASSERT_TRUE(restored.get_Message()) << name;
        // A restored message must be a separate object. If the original were handed back, the
        // value check would pass without proving anything.
        EXPECT_NE(restored.get_Message().Get(), c.message.Get()) << name;
        EXPECT_TRUE(c.same(restored.get_Message().Get())) << name;
    }
    // Every class of the table is in the cases above.
#define GAME_TUTORIAL_EXPECT_COVERED(Class, Name) EXPECT_NE(std::find(covered.begin(), covered.end(), std::string(Name)), covered.end()) << Name;
    // Expands to one check per table row, so adding a class to the table without a case above
    // makes this test fail.
    GAME_TUTORIAL_MESSAGE_TYPES(GAME_TUTORIAL_EXPECT_COVERED)
#undef GAME_TUTORIAL_EXPECT_COVERED
}

TEST(TutorialRoutineTexts, TheAuthoredFormBecomesPayloadsAndMalformedFieldsAreNamed)
{
    const std::string text = R"({"routines": [{"name": "r1",
        "requirements": [{"type": "Game.FloorRequirement", "integers": [{"key": "floor", "value": 2, "constant": "Three"}],
                          "enums": [{"key": "comparison", "enum": "Game.FloorComparison", "value": "AtLeast"}]}],
        "tasks": [{"type": "Game.WaitSecondsTask", "floats": [{"key": "seconds", "value": 0.1}]},
                  {"type": "Game.Outer", "nested": [{"key": "p", "value": {"type": "Game.Inner", "booleans": [{"key": "b", "value": true}]}}]}]}]})";
    const std::vector<TutorialRoutineText> routines = ReadTutorialRoutineTexts(text, "Tutorial/Test");
    ASSERT_EQ(routines.size(), 1u);
    EXPECT_EQ(routines[0].Name, "r1");
    ASSERT_EQ(routines[0].Requirements.size(), 1u);
    const MessagePayload& floor = *routines[0].Requirements[0];
    // Reading keeps the constant's name in the entry beside the number, so the name is still
    // available for resolving.
    EXPECT_EQ((*floor.Integers)[0].ConstantName, "Three");
    // The enum is authored as the text "AtLeast" and read back as the typed value under the
    // requirement's own key.
    EXPECT_EQ(GetPayloadEnum<FloorComparison>(floor, FloorRequirement::kComparisonKey), FloorComparison::AtLeast);
    // The decimal 0.1 in the text must arrive as exactly the float 0.1f, with no tolerance.
    EXPECT_EQ(routines[0].Tasks[0]->GetFloat("seconds"), 0.1f);
    EXPECT_TRUE(routines[0].Tasks[1]->GetPayload("p")->GetBool("b"));

    struct Bad
    {
        const char* text;
        const char* field;
    };
    // Each row breaks one rule: a routine without a name, a task without a type, a fraction where
    // an integer belongs, and a number far beyond the largest float, which is about 3.4e38. The
    // second text is the path the error must name, with indexes counted from 0.
    const Bad bad[] = {
        {R"({"routines": [{"tasks": []}]})", "routines[0].name"},
        {R"({"routines": [{"name": "a", "tasks": [{"strings": []}]}]})", "routines[0].tasks[0].type"},
        {R"({"routines": [{"name": "a", "tasks": [{"type": "T", "integers": [{"key": "k", "value": 1.5}]}]}]})", "routines[0].tasks[0].integers[0].value"},
        {R"({"routines": [{"name": "a", "tasks": [{"type": "T", "floats": [{"key": "k", "value": 1e300}]}]}]})", "routines[0].tasks[0].floats[0].value"},
    };
    for (const Bad& b : bad)
    {
        try
        {
            ReadTutorialRoutineTexts(b.text, "Tutorial/Test");
            // Reached only when the reader accepted the text. Without it, a malformed text that
            // slips through would pass the test unseen.
            ADD_FAILURE() << b.text;
        }
        catch (const OrvanEngine::FormatException& e)
        {
            // The path is prefixed with the source name given to the reader, so a full location
            // reads like Tutorial/Test.routines[0].name.
            EXPECT_NE(ErrorMessage(e).find(std::string("Tutorial/Test.") + b.field), std::string::npos) << ErrorMessage(e);
        }
    }
}

struct TutorialRequirements : GameWorld
{
    // The requirements read the player and the floor through the registered model, while the tests
    // change the same objects through this pointer.
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    void SetUp() override
    {
        GameWorld::SetUp();
        // Both parts are created before the model is registered, so a requirement never meets a
        // model without a player or a floor.
        model->player = std::make_shared<Player>();
        model->currentFloor = std::make_shared<FloorState>();
        ServiceRegistry::set_Game(model);
    }
    void TearDown() override
    {
        // The registry outlives the fixture, so the model is taken out of it before the base world
        // goes down.
        ServiceRegistry::Clear(GameService::Game);
        GameWorld::TearDown();
    }
};

TEST_F(TutorialRequirements, FloorRequirementIsReachedAndFailedByItsComparison)
{
    struct Case
    {
        FloorComparison comparison;
        int32_t index;
        bool reached, failed;
    };
    // The requirement below is for floor 3, and the index counts from 0, so index 2 is floor 3.
    // Exactly that floor is open at index 1, reached at 2 and failed at 3, because the player has
    // gone past it. AtLeast stays reached at index 7 and does not fail.
    const Case cases[] = {
        {FloorComparison::Exactly, 1, false, false}, {FloorComparison::Exactly, 2, true, false}, {FloorComparison::Exactly, 3, false, true},
        {FloorComparison::AtLeast, 1, false, false}, {FloorComparison::AtLeast, 2, true, false}, {FloorComparison::AtLeast, 7, true, false},
    };
    for (const Case& c : cases)
    {
        FloorRequirement r(3, c.comparison);
        model->player->floorIndex = c.index;
        // Phase 4 lies inside play, so in this half IsMet depends on the floor alone.
        model->currentFloor->phase = 4;
        EXPECT_EQ(r.IsReached(c.index), c.reached) << c.index;
        EXPECT_EQ(r.IsMet(), c.reached) << c.index;
        EXPECT_EQ(r.IsFailed(), c.failed) << c.index;
        // Reached, but outside the phases 1 to 6 of play.
        model->currentFloor->phase = 7;
        EXPECT_FALSE(r.IsMet());
    }
    // An undefined comparison value is accepted by the constructor and refused only when the
    // comparison is made.
    FloorRequirement odd(3, static_cast<FloorComparison>(5));
    EXPECT_THROW(odd.IsReached(2), OrvanEngine::ArgumentOutOfRangeException);
    FloorRequirement(3, FloorComparison::Exactly).Fulfil(*model->player);
    // The last case left the index at 7, so fulfilling sets it to 3 - 1 = 2 even when that moves
    // the player back.
    EXPECT_EQ(model->player->floorIndex, 2);

    PlayerMarkerRequirement marker(std::string("m"));
    EXPECT_FALSE(marker.IsMet());
    marker.Fulfil(*model->player);
    // Fulfilling twice is deliberate: the count below shows that the marker is stored once, not
    // once per call.
    marker.Fulfil(*model->player);
    EXPECT_TRUE(marker.IsMet());
    EXPECT_EQ(std::count(model->player->flags.begin(), model->player->flags.end(), "m"), 1);
}

TEST_F(TutorialRequirements, CountedRequirementsCompareByTheirModeAndOnlyEqualFailsOncePassed)
{
    struct Case
    {
        ComparisonMode mode;
        int32_t value, entries;
        bool met, failed;
    };
    // With a target of 5, Equal fails at 7 entries because the number has been passed, yet at 3 it
    // is merely not met. AtLeast is met at 7 and has no failing row.
    const Case cases[] = {
        {ComparisonMode::Equal, 5, 7, false, true},   {ComparisonMode::Equal, 5, 5, true, false}, {ComparisonMode::Equal, 5, 3, false, false},
        {ComparisonMode::AtLeast, 5, 7, true, false}, {ComparisonMode::AtLeast, 5, 3, false, false},
    };
    Player& player = *model->player;
    for (const Case& c : cases)
    {
        // Assigning replaces the whole list, so a case does not inherit entries from the one
        // before it.
        player.entryList.assign(static_cast<size_t>(c.entries), PassedEntry{"seen", false, 1});
        EntryCountRequirement r(c.value, c.mode);
        EXPECT_EQ(r.IsMet(), c.met) << EnumText(c.mode) << " " << c.value << " against " << c.entries;
        EXPECT_EQ(r.IsFailed(), c.failed) << EnumText(c.mode) << " " << c.value << " against " << c.entries;
    }
    // The constructor and IsMet stand in one expression, so the check does not tell which of them
    // throws.
    EXPECT_THROW(EntryCountRequirement(1, static_cast<ComparisonMode>(7)).IsMet(), OrvanEngine::ArgumentException);
}

TEST_F(TutorialRequirements, FulfillingAnEntryCountAppendsExactlyItsValueAndNothingForNoneOrLess)
{
    Player& player = *model->player;
    struct Case
    {
        int32_t value, before, after;
    };
    // More than the cap adds nothing rather than billions of entries.
    const Case cases[] = {{3, 2, 5}, {0, 2, 2}, {-4, 2, 2}, {EntryCountRequirement::kMaxFulfilled, 2, EntryCountRequirement::kMaxFulfilled + 2},
                          {EntryCountRequirement::kMaxFulfilled + 1, 2, 2}, {INT32_MAX, 2, 2}};
    for (const Case& c : cases)
    {
        player.entryList.assign(static_cast<size_t>(c.before), PassedEntry{"seen", false, 1});
        EntryCountRequirement(c.value, ComparisonMode::AtLeast).Fulfil(player);
        EXPECT_EQ(player.entryList.size(), static_cast<size_t>(c.after)) << c.value;
        // The last entry shows who wrote it: a new one carries the requirement's key, and "seen"
        // means that the list was left alone. The list starts with two entries, so there is a last
        // one to read in every case.
        EXPECT_EQ(player.entryList.back().key, c.after > c.before ? EntryCountRequirement::kEntryKey : "seen") << c.value;
    }
}

TEST_F(TutorialRequirements, TheIntroFlagAndPendingRewardRequirementsReadAndFulfilTheRecord)
{
    Player& player = *model->player;
    EXPECT_TRUE(PlayerFlagRequirement(false).IsMet()) << "no flag is what false asks for";
    EXPECT_FALSE(PlayerFlagRequirement(true).IsMet());
    PlayerFlagRequirement(true).Fulfil(player);
    PlayerFlagRequirement(true).Fulfil(player);
    // The requirement was fulfilled twice, yet the flag may stand in the list only once.
    EXPECT_EQ(std::count(player.flags.begin(), player.flags.end(), std::string(PlayerRules::kIntroFinishedFlag)), 1);
    EXPECT_TRUE(PlayerFlagRequirement(true).IsMet());
    // Fulfilling the false form has to take the flag away again, because the lines above have just
    // set it.
    PlayerFlagRequirement(false).Fulfil(player);
    EXPECT_TRUE(PlayerFlagRequirement(false).IsMet());

    PendingRewardRequirement pending;
    EXPECT_FALSE(pending.IsMet());
    pending.Fulfil(player);
    // One call adds two rewards, and their order matters to the checks: type 3 comes first and the
    // pending one second.
    ASSERT_EQ(player.rewards.size(), 2u);
    EXPECT_EQ(player.rewards[0]->type, 3);
    EXPECT_EQ(player.rewards[1]->type, Reward::kPendingType);
    // The amount is stored as a list with a single share, so both its length and its value are
    // compared.
    EXPECT_EQ(player.rewards[1]->kind4Shares, std::vector<double>{PendingRewardRequirement::kFulfilAmount});
    EXPECT_TRUE(pending.IsMet());
    EXPECT_FALSE(pending.IsFailed());

    // Restored from a payload of its type name alone: 0, Equal and false.
    const StoredMessage bare(std::make_shared<MessagePayload>(std::string("Game.EntryCountRequirement")));
    // The raw pointer belongs to the stored message, so it is good only while bare is alive.
    auto* entries = dynamic_cast<EntryCountRequirement*>(bare.get_Message().Get());
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->Value, 0);
    EXPECT_EQ(entries->Mode, ComparisonMode::Equal);
    const StoredMessage flag(std::make_shared<MessagePayload>(std::string("Game.PlayerFlagRequirement")));
    auto* f = dynamic_cast<PlayerFlagRequirement*>(flag.get_Message().Get());
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->Flag);
}
} // namespace Game::test
