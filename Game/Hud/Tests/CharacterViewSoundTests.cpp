// The fight's sounds: the sound mapper's reaction to each event it hears, the
// model sound views' odds under given draws, the hero attack sound, and the
// subscriptions of both coming and going with their owners.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Tests/EventTestSupport.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Hud/CharacterViews/GameSoundMapper.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using Hud::PlayParams;

// Writes only the parameters that differ from pitch 1..1, delay 0..0 and volume 1, so a plain call
// stays as short as "group 11". The parts come in a fixed order (pitch, delay, volume, quiet,
// position), and the expected strings in the tables must follow it. %g rounds to six significant
// digits, so a float such as 0.95f prints as 0.95.
std::string DescribeParams(const PlayParams& p)
{
    std::string s;
    char text[96];
    // Both ends must be 1 to be left out; a range such as 0.9..1 is still written.
    if (!(p.pitchMin == 1 && p.pitchMax == 1))
    {
        std::snprintf(text, sizeof text, " pitch %g..%g", double(p.pitchMin), double(p.pitchMax));
        s += text;
    }
    if (p.delayMin != 0 || p.delayMax != 0)
    {
        std::snprintf(text, sizeof text, " delay %g..%g", double(p.delayMin), double(p.delayMax));
        s += text;
    }
    if (p.volumeFactor != 1)
    {
        std::snprintf(text, sizeof text, " volume %g", double(p.volumeFactor));
        s += text;
    }
    if (p.quiet)
        s += " quiet";
    // The flag decides, not the value: a position at the origin is written as "at 0,0,0", and one
    // without the flag is not written.
    if (p.atPosition)
    {
        std::snprintf(text, sizeof text, " at %g,%g,%g", double(p.position.x), double(p.position.y), double(p.position.z));
        s += text;
    }
    return s;
}

// Every call, as text; snapshots follow the controller's rule (none for 0 or the current one).
class RecordingGameAudio final : public Hud::IGameAudio
{
public:
    // Kept in call order, and the tests compare the whole list, so an extra, missing or swapped
    // call fails.
    std::vector<std::string> calls;
    // Both can be preset by a test to stand for what is already playing when the event arrives.
    int32_t snapshot = 0, musicCategory = 0;
    // Playing counts by sound id and by group id. They are set by the tests only; recording a play
    // does not raise them.
    std::map<int32_t, int32_t> playingSounds, playingGroups;
    // Scripted results for RangeInt, taken from the front, one per call.
    std::deque<int32_t> ints;

    void PlayById(int32_t id, const PlayParams& p) override { calls.push_back("sound " + std::to_string(id) + DescribeParams(p)); }
    void PlayFromGroup(int32_t g, const PlayParams& p) override { calls.push_back("group " + std::to_string(g) + DescribeParams(p)); }
    void PlayFromGroupCapped(int32_t g, int32_t cap, const PlayParams& p) override
    {
        // The cap is only written down. The recorder never compares it with playingGroups, so a
        // capped call is recorded even with more than that many playing.
        calls.push_back("group " + std::to_string(g) + " cap " + std::to_string(cap) + DescribeParams(p));
    }
    // Recorded whether or not the sound is playing; the text shows that the caller asked for the
    // check.
    void PlayByIdIfSilent(int32_t id, const PlayParams& p) override { calls.push_back("sound " + std::to_string(id) + " if silent" + DescribeParams(p)); }
    void PlayAtDistance(int32_t g, const OrvanEngine::Vector3&) override { calls.push_back("group " + std::to_string(g) + " at distance"); }
    // Indexing the map gives 0 for an id no test has set.
    int32_t CountPlaying(int32_t id) override { return playingSounds[id]; }
    int32_t CountPlayingInGroup(int32_t g) override { return playingGroups[g]; }
    void SetMusic(int32_t id) override { calls.push_back("music " + std::to_string(id)); }
    int32_t GetMusicCategory() override { return musicCategory; }
    void SetAmbience(int32_t id) override { calls.push_back("ambience " + std::to_string(id)); }
    void StartFloorMusic(int32_t floor) override { calls.push_back("floor music " + std::to_string(floor)); }
    void StopSounds() override { calls.push_back("stop sounds"); }
    void ApplySoundSetting() override { calls.push_back("sound setting"); }
    void TransitionToSnapshot(int32_t index, float seconds) override
    {
        // Since these requests leave no line, a missing snapshot in an expected list means that
        // none was asked for, or that it was 0 or the current one.
        if (index == 0 || index == snapshot)
            return;
        // Remembered so that a later event in the same case sees the snapshot this one set.
        snapshot = index;
        char text[64];
        std::snprintf(text, sizeof text, "snapshot %d over %g", index, double(seconds));
        calls.push_back(text);
    }
    int32_t GetCurrentSnapshot() override { return snapshot; }
    // The maximum is exclusive. A scripted draw is an offset from min, held below max: with 0 and
    // 4, a draw of 7 gives 3. With no draws left the result is min.
    int32_t RangeInt(int32_t min, int32_t max) override
    {
        int32_t offset = 0;
        // A draw is used up even when the range is empty, so the script must count calls, not just
        // useful ones.
        if (!ints.empty())
            offset = ints.front(), ints.pop_front();
        return max <= min ? min : std::min(max - 1, min + offset);
    }
    // The lower end every time, which keeps float draws repeatable.
    float Range(float min, float) override { return min; }
};

// Answers the sound code's questions about the game from plain fields. Apart from IsActiveHero,
// the character passed in is ignored, so one health, category or bonus table serves every
// character of a case.
class FakeSoundFacts final : public Hud::ISoundFacts
{
public:
    // Compared by address, so a test must insert the same object it later raises events with.
    std::set<Character*> activeHeroes;
    std::map<int32_t, int32_t> bonuses;
    // The outcome starts at -1, a value different from the 0 and 1 that the phase 7 cases set.
    int32_t category = 0, floorType = 0, outcome = -1;
    bool suspended = false, modeRun = false, completed = false;
    // Full health keeps the low-health warning out of cases that do not ask for it. The clock
    // stands still at 100 unless a test moves it.
    float health = 1, now = 100;
    bool IsActiveHero(Character* c) override { return activeHeroes.count(c) > 0; }
    float HealthFraction(Character*) override { return health; }
    // Looks the id up before indexing, so asking for a bonus does not add an entry to the map.
    int32_t TotalBonus(Character*, int32_t id) override { return bonuses.count(id) ? bonuses[id] : 0; }
    int32_t PrototypeCategory(Character*) override { return category; }
    int32_t FloorType() override { return floorType; }
    bool IsSuspended() override { return suspended; }
    bool ModeRunActive() override { return modeRun; }
    bool FloorCompleted() override { return completed; }
    int32_t FloorOutcome() override { return outcome; }
    // A null object has amount 0 and any other has 1. The kind 10 case passes null, and so stays
    // silent although its bonus 89 is set.
    double AmountOf(AnyObject o) override { return o ? 1 : 0; }
    OrvanEngine::Vector3 PositionOf(AnyObject) override { return OrvanEngine::Vector3(); }
    float Now() override { return now; }
};

// Gives the tests the hub's own event chains by reference, so that handler counts read through it
// are current.
struct SoundCountingHub : GameSignalHub
{
    GameEventChains& Chains() { return EventChains(); }
};

// The menu-side counterpart: it owns its chains, and each test world gets a fresh set with no
// handlers left from an earlier test.
struct SoundCountingUiHub : IUiEvents
{
    UiEventChains chains;
    UiEventChains& UiChains() override { return chains; }
};

// A game world with countable event hubs and a recorder in place of the audio. Tests keep their
// own pointers to the hubs, so they raise events on the same objects the sound classes find in the
// registries.
struct SoundWorld : GameWorld
{
    std::shared_ptr<SoundCountingHub> hub;
    std::shared_ptr<SoundCountingUiHub> ui;
    RecordingGameAudio audio;
    void SetUp() override
    {
        // The base world comes up first, so that the hubs registered below replace whatever it set
        // rather than the other way round.
        GameWorld::SetUp();
        hub = std::make_shared<SoundCountingHub>();
        ui = std::make_shared<SoundCountingUiHub>();
        ServiceRegistry::set_Events(hub);
        Ui::ServiceRegistry::set_Events(ui);
        // Only the address of a member is handed over, so it has to be taken back before the
        // fixture is destroyed.
        Hud::SetGameAudioForTests(&audio);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the audio, the menu events, the gameplay
        // events, then the world beneath them.
        Hud::SetGameAudioForTests(nullptr);
        Ui::ServiceRegistry::set_Events(nullptr);
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // Handlers of every gameplay and menu-side event the sound classes use.
    int32_t Handlers()
    {
        // A single total over all chains. A sound class that subscribes to a further event needs
        // its chain added here, or a handler left behind on it would go unnoticed.
        GameEventChains& c = hub->Chains();
        int32_t n = c.GameReady.Count() + c.FloorEntered.Count() + c.FloorExited.Count() + c.FloorPhaseChanged.Count() + c.ItemViewed.Count() +
                    c.AttackStarted.Count() + c.AttackResolved.Count() + c.PointActionStarted.Count() + c.PointActionReleased.Count() +
                    c.CharacterDied.Count() + c.CharacterRevived.Count() + c.CollectibleClaimed.Count() + c.StatusEffectExpired.Count() +
                    c.EffectTriggered.Count() + c.StatusEffectEnded.Count() + c.StatusEffectStarted.Count() + c.DamageDealt.Count() +
                    c.BuffAdded.Count() + c.BuffRemoved.Count() + c.ProjectileLaunched.Count() + c.CharacterRelocationStarted.Count() +
                    c.BoostStarted.Count() + c.BoostEnded.Count() + c.ProjectileHit.Count() + c.AreaEffectStarted.Count() +
                    c.CharacterTargetChanged.Count();
        return n + ui->chains.MenuChanging.Count() + ui->chains.SoundSettingChanged.Count();
    }
};

// The two flags are independent: with both false the result is neither hero nor enemy, which the
// category-6 case uses. The events take raw pointers, so the caller must hold the returned pointer
// for as long as they are in use.
std::shared_ptr<Character> MakeSoundCharacter(bool hero, bool enemy, int32_t prototypeCategory = 0)
{
    auto c = std::make_shared<Character>();
    c->IsHero = hero;
    c->IsEnemy = enemy;
    c->Prototype = std::make_shared<CharacterPrototype>();
    c->Prototype->Category = static_cast<CharacterCategory>(prototypeCategory);
    return c;
}

TEST_F(SoundWorld, TheMapperAnswersEachOfItsEventsWithItsOneReaction)
{
    // Two plain heroes: what sets them apart is that only the first is entered in activeHeroes
    // below. The second is not flagged as a companion, despite its name.
    const auto hero = MakeSoundCharacter(true, false), companion = MakeSoundCharacter(true, false), enemy = MakeSoundCharacter(false, true);
    const auto critter = MakeSoundCharacter(false, false);
    FloorState floor;
    // The number that comes back in the expected "floor music 3".
    floor.floorNumber = 3;
    Buff slow;
    // Both buff rows share this buff; the added one sounds and the removed one does not.
    slow.EffectId = 93;
    using Events = IGameEvents;
    // A row sets the facts and the recorder, raises its events, and lists the exact calls that
    // must follow. The number opening each name labels the event, and the name is printed on
    // failure.
    struct Case
    {
        const char* name;
        std::function<void(FakeSoundFacts&, RecordingGameAudio&)> arrange;
        std::function<void(Events&, IUiEvents&)> raise;
        std::vector<std::string> calls;
    };
    const auto none = [](FakeSoundFacts&, RecordingGameAudio&) {};
    // The argument is the snapshot number reported as current when the event arrives, not a menu
    // id. It is captured by value, because the inner function outlives this call.
    const auto menuOpenedOver = [](int32_t menu) {
        return [menu](FakeSoundFacts&, RecordingGameAudio& a) { a.snapshot = menu; };
    };
    // Neighbouring rows often differ in one input to pin a condition down. Health 0.5 gives the
    // warning and 0.51 does not, so the limit includes one half. Entering state 1 gives ambience 7
    // and music 2, but 9 and 3 when suspended on a type-2 floor. Under snapshot 3 the recorder
    // would accept a change to 2, so its absence is the mapper's own decision.
    const std::vector<Case> cases = {
        {"0: the start snapshot, then the sound setting", none, [](Events& e, IUiEvents&) { e.RaiseGameReady(); }, {"snapshot 1 over 0.05", "sound setting"}},
        {"1: the floor's music", none, [&](Events& e, IUiEvents&) { e.RaiseFloorEntered(&floor); }, {"floor music 3"}},
        {"4: the sounds stop", none, [&](Events& e, IUiEvents&) { e.RaiseFloorExited(&floor); }, {"stop sounds"}},
        {"8, state 1: ambience, the fight's snapshot and the mode's music", none,
         [](Events& e, IUiEvents&) { e.RaiseFloorPhaseChanged(FloorPhase(0), FloorPhase(1)); }, {"ambience 7", "snapshot 2 over 0.6", "music 2"}},
        {"8, state 1 under snapshot 3: the snapshot stays, the music is still set", menuOpenedOver(3),
         [](Events& e, IUiEvents&) { e.RaiseFloorPhaseChanged(FloorPhase(0), FloorPhase(1)); }, {"ambience 7", "music 2"}},
        {"8, state 1 while suspended on a type-2 floor: music 3", [](FakeSoundFacts& f, RecordingGameAudio&) { f.suspended = true, f.floorType = 2; },
         [](Events& e, IUiEvents&) { e.RaiseFloorPhaseChanged(FloorPhase(0), FloorPhase(1)); }, {"ambience 9", "snapshot 2 over 0.6", "music 3"}},
        {"8, state 0: no ambience and nothing more", none, [](Events& e, IUiEvents&) { e.RaiseFloorPhaseChanged(FloorPhase(1), FloorPhase(0)); },
         {"ambience 0"}},
        {"8, state 5: music off and sound 6", none, [](Events& e, IUiEvents&) { e.RaiseFloorPhaseChanged(FloorPhase(4), FloorPhase(5)); },
         {"ambience 7", "music 0", "sound 6"}},
        {"8, state 7 lost: snapshot 4", [](FakeSoundFacts& f, RecordingGameAudio&) { f.outcome = 1; },
         [](Events& e, IUiEvents&) { e.RaiseFloorPhaseChanged(FloorPhase(4), FloorPhase(7)); }, {"ambience 7", "snapshot 4 over 0.3"}},
        {"8, state 7 completed: sound 5 and music off", [](FakeSoundFacts& f, RecordingGameAudio&) { f.completed = true, f.outcome = 0; },
         [](Events& e, IUiEvents&) { e.RaiseFloorPhaseChanged(FloorPhase(4), FloorPhase(7)); }, {"ambience 7", "sound 5", "music 0"}},
        {"8, state 8 with category-1 music: music off", [](FakeSoundFacts&, RecordingGameAudio& a) { a.musicCategory = 1; },
         [](Events& e, IUiEvents&) { e.RaiseFloorPhaseChanged(FloorPhase(7), FloorPhase(8)); }, {"ambience 7", "music 0"}},
        {"8, state 10: music off and sound 174", none, [](Events& e, IUiEvents&) { e.RaiseFloorPhaseChanged(FloorPhase(7), FloorPhase(10)); },
         {"ambience 7", "music 0", "sound 174"}},
        {"42: sound 21", none, [](Events& e, IUiEvents&) { e.RaiseItemViewed(nullptr, nullptr); }, {"sound 21"}},
        {"17 by the active hero: its swing", none, [&](Events& e, IUiEvents&) { e.RaiseAttackStarted(hero.get(), enemy.get()); },
         {"group 7 pitch 0.95..1.05"}},
        {"17 by anyone else: nothing", none, [&](Events& e, IUiEvents&) { e.RaiseAttackStarted(enemy.get(), hero.get()); }, {}},
        {"20 on the low hero: the warning", [](FakeSoundFacts& f, RecordingGameAudio&) { f.health = 0.5f; },
         [&](Events& e, IUiEvents&) { e.RaiseAttackResolved(enemy.get(), OrvanEngine::Vector3(), false); }, {"group 11"}},
        {"20 on a healthy hero: nothing", [](FakeSoundFacts& f, RecordingGameAudio&) { f.health = 0.51f; },
         [&](Events& e, IUiEvents&) { e.RaiseAttackResolved(enemy.get(), OrvanEngine::Vector3(), false); }, {}},
        {"19 twice within 10 s: one warning", [](FakeSoundFacts& f, RecordingGameAudio&) { f.health = 0.2f; },
         [&](Events& e, IUiEvents&) {
             // The event names only the enemy; the threatened hero is found through the enemy's
             // Target, which the loop below sets. The fake clock does not move between the two
             // raises, so they are 0 s apart and the second must stay silent.
             e.RaisePointActionReleased(enemy.get(), OrvanEngine::Vector3(), nullptr);
             e.RaisePointActionReleased(enemy.get(), OrvanEngine::Vector3(), nullptr);
         },
         {"group 11"}},
        {"18 by a category-6 non-hero: capped at its place", [](FakeSoundFacts& f, RecordingGameAudio&) { f.category = 6; },
         [&](Events& e, IUiEvents&) { e.RaisePointActionStarted(critter.get(), OrvanEngine::Vector3(1, 2, 3)); }, {"group 64 cap 2 at 1,2,3"}},
        {"13 of the active hero: sound 120", none, [&](Events& e, IUiEvents&) { e.RaiseCharacterDied(hero.get(), enemy.get(), false, SkillKind(0)); },
         {"sound 120"}},
        {"13 of another hero: sound 124 unless it plays", none,
         [&](Events& e, IUiEvents&) { e.RaiseCharacterDied(companion.get(), enemy.get(), false, SkillKind(0)); }, {"sound 124 if silent"}},
        {"13 of an enemy: nothing here", none, [&](Events& e, IUiEvents&) { e.RaiseCharacterDied(enemy.get(), hero.get(), false, SkillKind(0)); }, {}},
        {"14 of the active hero: sound 40", none, [&](Events& e, IUiEvents&) { e.RaiseCharacterRevived(hero.get()); }, {"sound 40"}},
        {"67: sound 27", none, [](Events& e, IUiEvents&) { e.RaiseCollectibleClaimed(nullptr, std::string("x"), 1); }, {"sound 27"}},
        {"28 by an enemy, kind 26: capped, pitched, at its place", none,
         [&](Events& e, IUiEvents&) { e.RaiseStatusEffectExpired(enemy.get(), SkillKind(26), nullptr); }, {"group 66 cap 1 pitch 0.9..1.1 at 0,0,0"}},
        {"28 by a hero, kind 2 with bonus 106: group 129", [](FakeSoundFacts& f, RecordingGameAudio&) { f.bonuses[106] = 1; },
         [&](Events& e, IUiEvents&) { e.RaiseStatusEffectExpired(hero.get(), SkillKind(2), nullptr); }, {"group 129"}},
        {"28 by a hero, kind 10 without an amount: nothing", [](FakeSoundFacts& f, RecordingGameAudio&) { f.bonuses[89] = 1; },
         [&](Events& e, IUiEvents&) { e.RaiseStatusEffectExpired(hero.get(), SkillKind(10), nullptr); }, {}},
        {"29 by a hero, kind 1 with bonus 107: sound 122 then group 122", [](FakeSoundFacts& f, RecordingGameAudio&) { f.bonuses[107] = 1; },
         [&](Events& e, IUiEvents&) { e.RaiseEffectTriggered(hero.get(), SkillKind(1), nullptr); }, {"sound 122", "group 122"}},
        {"29 by an enemy, kind 1: sound 224", none, [&](Events& e, IUiEvents&) { e.RaiseEffectTriggered(enemy.get(), SkillKind(1), nullptr); },
         {"sound 224"}},
        {"30, kind 13 with bonuses 87 and 115", [](FakeSoundFacts& f, RecordingGameAudio&) { f.bonuses[87] = 1, f.bonuses[115] = 2; },
         [&](Events& e, IUiEvents&) { e.RaiseStatusEffectEnded(hero.get(), SkillKind(13), nullptr); }, {"sound 154", "group 120", "group 122"}},
        {"27, kind 34: group 144", none, [&](Events& e, IUiEvents&) { e.RaiseStatusEffectStarted(hero.get(), SkillKind(34), 1.0f, nullptr); },
         {"group 144"}},
        {"27, kind 11 by the active hero: group 136", none,
         [&](Events& e, IUiEvents&) { e.RaiseStatusEffectStarted(hero.get(), SkillKind(11), 1.0f, nullptr); }, {"group 136"}},
        {"16 of hit-effect kind 2: capped, delayed, pitched", none,
         [&](Events& e, IUiEvents&) {
             // The hit kind is the only argument that differs from the next row, so it alone
             // decides between the sound and silence.
             e.RaiseDamageDealt(hero.get(), enemy.get(), OrvanEngine::Vector3(), 5.0, false, false, false, HitKind(2), SkillKind(0), HitSource(0));
         },
         {"group 143 cap 2 pitch 0.9..1.1 delay 0..0.15"}},
        {"16 of another kind: nothing", none,
         [&](Events& e, IUiEvents&) {
             e.RaiseDamageDealt(hero.get(), enemy.get(), OrvanEngine::Vector3(), 5.0, false, false, false, HitKind(1), SkillKind(0), HitSource(0));
         },
         {}},
        {"76, buff 93 on a non-hero: group 14 while none plays", none, [&](Events& e, IUiEvents&) { e.RaiseBuffAdded(enemy.get(), &slow); },
         {"group 14 cap 1"}},
        {"78, buff 93 off a living non-hero: nothing", none, [&](Events& e, IUiEvents&) { e.RaiseBuffRemoved(enemy.get(), &slow); }, {}},
        {"93 of the active hero: group 51", none, [&](Events& e, IUiEvents&) { e.RaiseCharacterRelocationStarted(hero.get()); }, {"group 51"}},
        {"91: music 3", none, [](Events& e, IUiEvents&) { e.RaiseBoostStarted(); }, {"music 3"}},
        {"92 in a mode run: sound 4 and music 533", [](FakeSoundFacts& f, RecordingGameAudio&) { f.modeRun = true; },
         [](Events& e, IUiEvents&) { e.RaiseBoostEnded(); }, {"sound 4", "music 533"}},
        {"54, 55 and 100 without an object: nothing", none,
         [](Events& e, IUiEvents&) {
             // Raised in a row with null, so each handler has to check its object before using it.
             e.RaiseProjectileLaunched(nullptr);
             e.RaiseProjectileHit(nullptr, nullptr);
             e.RaiseAreaEffectStarted(nullptr);
         },
         {}},
        {"menu-side 0: a menu over the fight lowers the music", none,
         [](Events&, IUiEvents& u) { u.RaiseMenuChanging(MenuId(0), MenuId(9)); }, {"snapshot 3 over 0.3"}},
        {"menu-side 0: menu 24 keeps the snapshot and the next opening from it restores it", menuOpenedOver(2),
         [](Events&, IUiEvents& u) {
             // Going from no menu to 24 sets snapshot 5 and has the mapper keep the 2 that was
             // current. Leaving 24 for menu 9 then brings back 2, where menu 9 opened straight
             // over the fight would give 3.
             u.RaiseMenuChanging(MenuId(0), MenuId(24));
             u.RaiseMenuChanging(MenuId(24), MenuId(9));
         },
         {"snapshot 5 over 0.05", "snapshot 2 over 0.3"}},
        {"menu-side 0 under snapshot 4: no snapshot changes", menuOpenedOver(4),
         [](Events&, IUiEvents& u) { u.RaiseMenuChanging(MenuId(0), MenuId(24)); }, {}},
        {"menu-side 0 to no menu: snapshot 2", menuOpenedOver(3), [](Events&, IUiEvents& u) { u.RaiseMenuChanging(MenuId(9), MenuId(0)); },
         {"snapshot 2 over 0.3"}},
        {"menu-side 4: the sound setting", none, [](Events&, IUiEvents& u) { u.RaiseSoundSettingChanged(); }, {"sound setting"}},
    };
    for (const Case& c : cases)
    {
        // A recorder for each case, passed to the mapper directly, so the fixture's own recorder
        // plays no part here.
        RecordingGameAudio recorded;
        auto facts = std::make_shared<FakeSoundFacts>();
        // Only this hero counts as active; the other hero and the enemy get the answers meant for
        // everyone else.
        facts->activeHeroes.insert(hero.get());
        // Needed by the warning rows, whose events carry the attacker but not its victim.
        enemy->Target = hero.get();
        // Runs before the mapper exists, so the preset state is in place whenever the mapper reads
        // it.
        c.arrange(*facts, recorded);
        OrvanEngine::scripttest::ScriptLogCapture log;
        // Declared after the recorder, so it is destroyed first and unsubscribes while the
        // recorder still exists. If it lived on, the next case's events would also reach this
        // mapper and its dead recorder.
        const std::shared_ptr<Hud::GameSoundMapper> mapper = Hud::GameSoundMapper::Create(recorded, facts);
        c.raise(*hub, *ui);
        EXPECT_EQ(recorded.calls, c.calls) << c.name;
    }
}

TEST_F(SoundWorld, TheMappersTwentySevenHandlersGoAtItsDisposalAndWithIt)
{
    // A baseline, so the test measures what the mapper adds and does not depend on handlers
    // already present.
    const int32_t before = Handlers();
    {
        const std::shared_ptr<Hud::GameSoundMapper> mapper = Hud::GameSoundMapper::Create(audio, std::make_shared<FakeSoundFacts>());
        // Create already subscribes; no separate call is needed before the count.
        EXPECT_EQ(Handlers() - before, 27);
        mapper->Dispose();
        EXPECT_EQ(Handlers(), before);
        // A disposed mapper can subscribe again. Doing so here leaves the destructor real handlers
        // to remove, without which the last check would prove nothing.
        mapper->Subscribe();
        EXPECT_EQ(Handlers() - before, 27);
    }
    // Dropped without a disposal: the destructor disposes.
    EXPECT_EQ(Handlers(), before);
}

// The parts of one test model. The configuration stays empty until a test adds one.
struct SoundModelOnView
{
    OrvanEngine::Ref<CharacterView> view;
    OrvanEngine::Ref<Hud::ConfiguredCharacterSoundView> sounds;
    OrvanEngine::Ref<Hud::CharacterSoundConfig> config;
};

// Builds one object carrying both the sound view and the character view, not yet bound to a
// character; each test calls Setup for that. A voice of 0 leaves the voice list unset, and the
// death group is 40 throughout.
SoundModelOnView MakeSoundModel(int32_t voiceGroup, int32_t voice)
{
    SoundModelOnView m;
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Model");
    m.sounds = go->AddComponent<Hud::ConfiguredCharacterSoundView>();
    m.sounds->voiceGroup = voiceGroup;
    m.sounds->deathGroup = 40;
    if (voice)
    {
        m.sounds->voices = OrvanEngine::New<OrvanEngine::Array<int32_t>>(1);
        (*m.sounds->voices)[0] = voice;
    }
    m.view = go->AddComponent<CharacterView>();
    return m;
}

TEST_F(SoundWorld, AModelsVoiceSpeaksByItsDrawsAndTheNumberAlreadyPlaying)
{
    // The draws are used in order: a leading 0, then the one deciding the single voice, then the
    // one deciding the voice group. The playing number is applied to both sound 501 and group 41.
    struct Case
    {
        const char* name;
        bool hero;
        int32_t prototype;
        int32_t playing;
        std::vector<int32_t> draws;
        std::vector<std::string> calls;
    };
    // An enemy sounds on a draw of 0, out of 4 with none playing and out of 8 with 4 playing, so
    // crowding halves the odds. The heroes draw 7 or 3 and sound all the same. Prototype 9 scales
    // the pitch by 0.9: 0.8..1.2 becomes 0.72..1.08, and 0.9..1.1 becomes 0.81..0.99. Its group
    // call shows "cap 2" with 4 playing because the recorder does not apply caps.
    const std::vector<Case> cases = {
        {"an enemy with none playing drawing 0 of 4 speaks", false, 0, 0, {0, 0, 3}, {"sound 501 pitch 0.8..1.2 delay 0..0.2 at 0,0,0"}},
        {"an enemy drawing 1 of 4 keeps quiet, its group draws 0 of 4 and sounds", false, 0, 0, {0, 1, 0},
         {"group 41 cap 2 pitch 0.9..1.1 delay 0..0.2 at 0,0,0"}},
        {"with 4 playing, the last of 8 draws keeps it quiet", false, 0, 4, {0, 7, 7}, {}},
        {"a hero of prototype 9 always speaks, lower and louder", true, 9, 4, {0, 7, 7},
         {"sound 501 pitch 0.72..1.08 delay 0..0.2 volume 1.55 at 0,0,0", "group 41 cap 2 pitch 0.81..0.99 delay 0..0.2 volume 1.55 at 0,0,0"}},
        {"a hero of prototype 25 speaks at the plain pitch", true, 25, 0, {0, 3, 3},
         {"sound 501 pitch 0.8..1.2 delay 0..0.2 at 0,0,0", "group 41 cap 2 pitch 0.9..1.1 delay 0..0.2 at 0,0,0"}},
    };
    for (const Case& c : cases)
    {
        RecordingGameAudio recorded;
        // The view is given no audio of its own, so the recorder has to be installed globally for
        // each case.
        Hud::SetGameAudioForTests(&recorded);
        recorded.playingSounds[501] = c.playing;
        recorded.playingGroups[41] = c.playing;
        // Replaces the whole queue, so no draw from another case can shift the meaning of this
        // one's.
        recorded.ints.assign(c.draws.begin(), c.draws.end());
        const auto character = MakeSoundCharacter(c.hero, !c.hero, c.prototype);
        SoundModelOnView m = MakeSoundModel(41, 501);
        m.view->Setup(character.get(), false);
        // The target is null: the voice depends on who attacks, not on whom.
        hub->RaiseAttackStarted(character.get(), nullptr);
        EXPECT_EQ(recorded.calls, c.calls) << c.name;
        // Nothing here destroys the model's object, so it is detached before its character goes
        // away at the end of the loop body.
        m.view->Unbind();
    }
    // The last case's recorder is gone by now; the fixture's is put back so that the global
    // pointer stays valid.
    Hud::SetGameAudioForTests(&audio);
}

TEST_F(SoundWorld, AModelsDeathAndSwingSoundOnlyForItsOwnCharacterAndAKiller)
{
    const auto mine = MakeSoundCharacter(false, true), other = MakeSoundCharacter(false, true), hero = MakeSoundCharacter(true, false);
    // No voice group and no voice, so only the death and swing sounds can appear.
    SoundModelOnView m = MakeSoundModel(0, 0);
    // Switched off first, so that the count below holds the character view's handlers alone.
    m.sounds->OnDisable();
    // The character view keeps its own handlers while its object is active.
    const int32_t viewOwn = Handlers();
    // Set while the view is off, so the group is in place by the time OnEnable subscribes.
    m.sounds->swingGroup = 55;
    m.sounds->OnEnable();
    m.view->Setup(mine.get(), false);
    // Three near misses: its own death without a killer, another's death with one, and another's
    // attack. None may sound.
    hub->RaiseCharacterDied(mine.get(), nullptr, false, SkillKind(0));
    hub->RaiseCharacterDied(other.get(), hero.get(), false, SkillKind(0));
    hub->RaiseAttackResolved(other.get(), OrvanEngine::Vector3(), false);
    EXPECT_TRUE(audio.calls.empty()) << "no killer, or not its character";
    hub->RaiseCharacterDied(mine.get(), hero.get(), false, SkillKind(0));
    hub->RaiseAttackResolved(mine.get(), OrvanEngine::Vector3(), false);
    // 40 is the death group given by MakeSoundModel and 55 the swing group set above, in the order
    // the events were raised.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"group 40 cap 2", "group 55 pitch 0.92..1.08"}));
    // Recycled: the pooled model hears nothing and holds no handler.
    m.sounds->OnDisable();
    m.view->Unbind();
    // The fixture's recorder still holds the two sounds above; without clearing it the silence
    // could not be checked.
    audio.calls.clear();
    hub->RaiseCharacterDied(mine.get(), hero.get(), false, SkillKind(0));
    hub->RaiseAttackStarted(mine.get(), nullptr);
    EXPECT_TRUE(audio.calls.empty());
    // Equal to the count taken with the sound view off, so OnDisable removed everything OnEnable
    // added.
    EXPECT_EQ(Handlers(), viewOwn);
}

TEST_F(SoundWorld, AConfiguredViewTakesItsGroupsAndWarnsOfAMissingOne)
{
    // Voice group 3 is the view's own value, there to show later that a configuration does not
    // wipe it.
    SoundModelOnView m = MakeSoundModel(3, 0);
    {
        // The inner scope ends this capture before the second one starts, so each counts only its
        // own messages.
        OrvanEngine::scripttest::ScriptLogCapture log;
        m.sounds->Configure();
        EXPECT_EQ(MessagesWith(log, "has no sound configuration").size(), 1u);
    }
    m.config = m.sounds->get_gameObject()->AddComponent<Hud::CharacterSoundConfig>();
    // 0 stands for a group that is not configured: it brings the warning below and leaves the
    // view's voice group alone.
    m.config->hitGroup = 0;
    m.config->deathGroup = 44;
    m.config->launchGroup = 45;
    m.config->swingGroup = 46;
    OrvanEngine::scripttest::ScriptLogCapture log;
    // A second call on the same view, which now finds the component added since the first.
    m.sounds->Configure();
    EXPECT_EQ(MessagesWith(log, "the hit group of").size(), 1u);
    EXPECT_EQ(m.sounds->voiceGroup, 3) << "a 0 in the configuration keeps the view's own";
    // Replaces the 40 from MakeSoundModel: a group that is configured wins over the view's own
    // value.
    EXPECT_EQ(m.sounds->deathGroup, 44);
    EXPECT_EQ(m.sounds->launchGroup, 45);
    // The configuration was given no impact group, and the view ends up without one.
    EXPECT_EQ(m.sounds->impactGroup, 0);
    EXPECT_EQ(m.sounds->swingGroup, 46);
}

TEST_F(SoundWorld, TheHeroAttackSoundPlaysTheSpecialHitOrItsGroupForHeroesOnly)
{
    OrvanEngine::Ref<Hud::HeroAttackSound> sound = OrvanEngine::New<OrvanEngine::GameObject>("Floor")->AddComponent<Hud::HeroAttackSound>();
    sound->ordinaryHitGroup = 30;
    sound->OnEnable();
    const auto hero = MakeSoundCharacter(true, false), companion = MakeSoundCharacter(true, false), enemy = MakeSoundCharacter(false, true);
    // Still a hero as well, so this checks that companions are included in the hero attack sound.
    companion->IsCompanion = true;
    // The enemy's hit carries the special flag and still adds no line: being a hero is checked
    // whatever the flag says.
    hub->RaiseAttackResolved(enemy.get(), OrvanEngine::Vector3(), true);
    hub->RaiseAttackResolved(hero.get(), OrvanEngine::Vector3(), false);
    hub->RaiseAttackResolved(companion.get(), OrvanEngine::Vector3(), true);
    // The hero's ordinary hit takes the configured group. The companion's special hit takes sound
    // 117 instead, higher and at half volume.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"group 30 pitch 0.92..1.08", "sound 117 pitch 1.22..1.33 volume 0.5"}));
    // With no group set, an ordinary hit logs one warning.
    sound->ordinaryHitGroup = 0;
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        hub->RaiseAttackResolved(hero.get(), OrvanEngine::Vector3(), false);
        EXPECT_EQ(MessagesWith(log, "has no group for ordinary hits").size(), 1u);
    }
    sound->OnDisable();
    // The hub is new for this test, so the count can be compared with 0 rather than with a
    // baseline.
    EXPECT_EQ(hub->Chains().AttackResolved.Count(), 0);
}

// The hero's steps: only for the bound, active, walking hero of a floor in its fight,
// at a time scale of exactly 1, and a new pair only once neither step plays.
TEST(HeroFootsteps, APairSoundsOnlyForTheWalkingActiveHeroInTheFightAtTimeScaleOne)
{
    // A state in which each condition for a step holds. Each case copies it and changes one thing,
    // so a silent result can be put down to that change.
    Hud::FootstepFacts walking;
    walking.floorInPlay = walking.bound = walking.activeHero = walking.moving = true;
    walking.timeScale = 1;
    walking.floorPhase = 4;
    struct Case
    {
        const char* name;
        std::function<void(Hud::FootstepFacts&, RecordingGameAudio&)> change;
        bool plays;
    };
    // 0.99999994 is the largest float below 1, so a comparison with a tolerance would fail that
    // row. Each of groups 1 and 2 is set playing on its own, because either one must be enough to
    // hold back the next pair.
    const Case cases[] = {
        {"the walking hero", [](Hud::FootstepFacts&, RecordingGameAudio&) {}, true},
        {"no floor in play", [](Hud::FootstepFacts& f, RecordingGameAudio&) { f.floorInPlay = false; }, false},
        {"a view without a character, or a menu preview", [](Hud::FootstepFacts& f, RecordingGameAudio&) { f.bound = false; }, false},
        {"not the active hero", [](Hud::FootstepFacts& f, RecordingGameAudio&) { f.activeHero = false; }, false},
        {"a companion", [](Hud::FootstepFacts& f, RecordingGameAudio&) { f.companion = true; }, false},
        {"standing", [](Hud::FootstepFacts& f, RecordingGameAudio&) { f.moving = false; }, false},
        {"time scale 0 (paused)", [](Hud::FootstepFacts& f, RecordingGameAudio&) { f.timeScale = 0; }, false},
        {"time scale 0.3 (slowed)", [](Hud::FootstepFacts& f, RecordingGameAudio&) { f.timeScale = 0.3f; }, false},
        {"time scale just under 1", [](Hud::FootstepFacts& f, RecordingGameAudio&) { f.timeScale = 0.99999994f; }, false},
        {"time scale 2", [](Hud::FootstepFacts& f, RecordingGameAudio&) { f.timeScale = 2; }, false},
        {"phase 6 (the boss coming)", [](Hud::FootstepFacts& f, RecordingGameAudio&) { f.floorPhase = 6; }, false},
        {"the first step still plays", [](Hud::FootstepFacts&, RecordingGameAudio& a) { a.playingGroups[1] = 1; }, false},
        {"the second step still plays", [](Hud::FootstepFacts&, RecordingGameAudio& a) { a.playingGroups[2] = 1; }, false},
        {"another group playing stops nothing", [](Hud::FootstepFacts&, RecordingGameAudio& a) { a.playingGroups[7] = 3; }, true},
    };
    for (const Case& c : cases)
    {
        // A copy, so that one case's change does not carry over into the next.
        Hud::FootstepFacts facts = walking;
        RecordingGameAudio audio;
        c.change(facts, audio);
        // Step returns whether it played the pair, and the calls below must agree with that
        // answer.
        EXPECT_EQ(Hud::HeroFootstepSound::Step(audio, facts), c.plays) << c.name;
        // Both ends of the delay are 0.28, so the second step follows at a fixed interval instead
        // of a random one.
        const std::vector<std::string> pair{"group 1 quiet", "group 2 delay 0.28..0.28 quiet"};
        // It is the whole pair or nothing; a single step without the other fails too.
        EXPECT_EQ(audio.calls, c.plays ? pair : std::vector<std::string>()) << c.name;
    }
}

TEST(GameAudioTable, AGroupNamingAMissingSoundOrABadVolumeIsRefused)
{
    // The reason is a part of the message, not its full text, so the wording around it may change.
    struct Case
    {
        const char* text;
        bool ok;
        const char* reason;
    };
    // The rows cover a group naming a sound the table lacks, a negative volume, and a "sounds"
    // entry that is not a list. The accepted row gives no volume, so that field may be left out.
    const Case cases[] = {
        {R"({"sounds":[{"id":1,"clip":"Audio/A.sound"}],"groups":[{"id":7,"sounds":[1]}]})", true, ""},
        {R"({"sounds":[{"id":1,"clip":"Audio/A.sound"}],"groups":[{"id":7,"sounds":[1,2]}]})", false, "group 7 names sound 2"},
        {R"({"sounds":[{"id":1,"clip":"Audio/A.sound","volume":-1}]})", false, "sound 1 has a volume"},
        {R"({"sounds":"none"})", false, ""},
    };
    for (const Case& c : cases)
    {
        // A new table for each text, so nothing parsed earlier can satisfy a group's reference.
        Hud::GameAudioTable table;
        std::string reason;
        EXPECT_EQ(Hud::GameAudioTable::Parse(c.text, table, reason), c.ok) << c.text;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}
} // namespace
} // namespace Game::test
