// The effect table: an id plays its entry's kind on or at the target, by the entry's
// rules for the duration and for targets that filter effects; an id without an entry
// plays nothing, and of two entries with one id the later one counts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/Presentation/Effects/EffectKind.h"
#include "Game/Presentation/Effects/EffectTable.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
// Checks how an effect table turns an id and a duration into a call on a spawner. SpawnRecord
// writes each call down as one line of text, Target gives a fixed position and a named anchor, and
// Entry builds a table row from the few rules a case needs. The first test plays many cases on one
// table and compares both Play's result and the recorded lines; the second feeds entries to the
// refusal check and the lookup builder, with no spawner involved.
struct SpawnRecord : IEffectSpawner
{
    std::vector<std::string> calls;
    void SpawnAt(int32_t kind, int32_t option, OrvanEngine::Vector3 position, float duration, float scale) override
    {
        // Numbers are cut to whole ones so that the text compares exactly; a fraction in a case
        // would be lost. The height is left out: the position (3, 0, 5) reads as (3, 5).
        calls.push_back("at " + EffectKinds::NameOf(kind) + " " + std::to_string(option) + " (" + std::to_string(static_cast<int>(position.x)) + ", " +
                        std::to_string(static_cast<int>(position.z)) + ") " + std::to_string(static_cast<int>(duration)) + " " +
                        std::to_string(static_cast<int>(scale)));
    }
    void SpawnAttached(const OrvanEngine::Ref<OrvanEngine::Transform>& anchor, int32_t kind, bool attachFlag, float duration, float scale, float factor) override
    {
        // A missing anchor is written as a dash, and the word flag appears just when the attach
        // flag is set.
        calls.push_back("on " + (anchor ? anchor->get_gameObject()->get_name()->ToUTF8() : std::string("-")) + " " + EffectKinds::NameOf(kind) + " " +
                        (attachFlag ? "flag " : "") + std::to_string(static_cast<int>(duration)) + " " + std::to_string(static_cast<int>(scale)) + " " +
                        std::to_string(static_cast<int>(factor)));
    }
};

// One target serves the whole case loop, which switches its filter before each play.
struct Target : EffectPlayTarget
{
    OrvanEngine::Ref<OrvanEngine::GameObject> anchor = OrvanEngine::New<OrvanEngine::GameObject>("Anchor");
    bool filters = false;
    OrvanEngine::Vector3 GetEffectPosition() const override { return OrvanEngine::Vector3(3, 0, 5); }
    OrvanEngine::Ref<OrvanEngine::Transform> GetEffectAnchor() const override { return anchor->get_transform(); }
    bool FiltersEffects() const override { return filters; }
};

struct EffectTableWorld : GameWorld
{
};

// The defaults give a plain entry: played at a place, class 0, with no rule for the duration. The
// booleans stand next to each other in the order needs a duration, endless, flag, so a swapped
// pair still compiles.
EffectEntry Entry(int32_t id, const char* kind, bool attach = false, int32_t kindByte = 0, bool needsDuration = false, bool endless = false, bool flag = false)
{
    EffectEntry e;
    e.id = id;
    e.kind = kind;
    e.attach = attach;
    e.kindByte = kindByte;
    e.needsDuration = needsDuration;
    e.endless = endless;
    e.attachFlag = flag;
    return e;
}

TEST_F(EffectTableWorld, AnIdPlaysItsEntryByItsRulesAndAnUnknownOneNothing)
{
    SpawnRecord spawner;
    // Ids 6 and 7 differ just in their class, 6 and 8, so the filter cases can blame the class
    // alone.
    const std::vector<EffectEntry> entries = {
        Entry(1, "Arrival"),
        Entry(2, "Poisoned", true, 0, false, false, true),
        Entry(3, "Hastened", false, 0, true),
        Entry(4, "TimedAura", false, 0, false, true),
        Entry(5, "Strike", false, 0, true, true),
        Entry(6, "Strike", false, 6),
        Entry(7, "Strike", false, 8),
        Entry(1, "HeroDefeat"),  // later: the id's entry
    };
    const EffectTable table(&spawner, entries);
    struct Case
    {
        const char* name;
        int32_t id;
        float duration;
        bool filters;
        const char* call;  // empty: nothing played
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The need for a duration is tested before the endless rule. Entry 5 has both: given 0 it
    // plays nothing, given 3 it plays, but with -1 in place of the 3. Entry 4 is endless alone, so
    // even a 0 plays with -1.
    const Case cases[] = {
        {"no entry", 99, 2, false, ""},
        {"the later of two entries", 1, 2, false, "at HeroDefeat 0 (3, 5) 2 1"},
        {"attached, with its flag", 2, 2, false, "on Anchor Poisoned flag 2 1 1"},
        {"needs a duration, given one", 3, 2, false, "at Hastened 0 (3, 5) 2 1"},
        {"needs a duration, given 0", 3, 0, false, ""},
        {"needs a duration, given none that is a number", 3, nan, false, ""},
        {"endless, given 0", 4, 0, false, "at TimedAura 0 (3, 5) -1 1"},
        {"endless but needing a duration, given 0", 5, 0, false, ""},
        {"endless and needing a duration, given one", 5, 3, false, "at Strike 0 (3, 5) -1 1"},
        {"a filtering target, class 6", 6, 2, true, ""},
        {"a filtering target, class 8", 7, 2, true, "at Strike 0 (3, 5) 2 1"},
        {"a filtering target, class 0", 1, 2, true, "at HeroDefeat 0 (3, 5) 2 1"},
        {"class 6 on a target that does not filter", 6, 2, false, "at Strike 0 (3, 5) 2 1"},
        {"a duration that is no number plays as 0", 1, nan, false, "at HeroDefeat 0 (3, 5) 0 1"},
    };
    Target target;
    for (const Case& c : cases)
    {
        spawner.calls.clear();
        target.filters = c.filters;
        // The result has to agree with the record: true exactly when a line is expected.
        EXPECT_EQ(table.Play(target, c.id, c.duration), *c.call != 0) << c.name;
        EXPECT_EQ(spawner.calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.name;
    }
    EXPECT_FALSE(EffectTable(nullptr, entries).Play(target, 1, 2)) << "no spawner, nothing to play on";
}

TEST_F(EffectTableWorld, EntriesTheBuilderWouldRefuseAreSkippedAndNamed)
{
    struct Case
    {
        EffectEntry entry;
        const char* reason;
    };
    // The class bounds are inclusive, so 255 passes and 256 does not. An empty reason stands for
    // an accepted entry.
    const Case cases[] = {
        {Entry(1, "Arrival", true, 255), ""},
        {Entry(1, "Sparkle"), "kind: Sparkle is no effect kind"},
        {Entry(1, ""), "kind: an effect kind is expected"},
        {Entry(1, "None"), "kind: None is no effect kind"},
        {Entry(-1, "Arrival"), "id: an effect id of 0 or more is expected"},
        {Entry(1, "Arrival", false, 256), "kindByte: a class from 0 to 255 is expected"},
        {Entry(1, "Arrival", false, -4), "kindByte: a class from 0 to 255 is expected"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EffectTable::Refusal(c.entry), c.reason) << c.entry.kind;
    ScriptLogCapture log;
    // The second entry with id 1 is refused before it can replace the first. The later one wins
    // only among entries that pass, so id 1 stays Arrival and id 2 is left without an entry.
    const auto lookup = EffectTable::BuildLookup({Entry(1, "Arrival"), Entry(1, "Sparkle"), Entry(2, "Strike", false, 300)});
    ASSERT_EQ(lookup.size(), 1u) << "a refused entry does not stand in for the one before it";
    EXPECT_EQ(lookup.at(1).kind, static_cast<int32_t>(EffectKind::Arrival));
    EXPECT_EQ(MessagesWith(log, "effect entry 1 skipped: kind: Sparkle is no effect kind").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "effect entry 2 skipped: kindByte").size(), 1u);
}
} // namespace
} // namespace Game::test
