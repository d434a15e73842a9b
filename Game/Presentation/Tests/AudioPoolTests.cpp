// The audio controller's pool: the pooled source's lifetime and reset, the
// factory's one object factory per sound id, and the controller's per-sound cap,
// play parameters, returns and pause snapshot over sources that really play; the named
// sounds and the groups data that name them; the ambience's cross-fade; the floor's mode pool.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Hud/CharacterViews/GameSoundMapper.h"
#include "Game/Presentation/Audio/AudioSourceFactory.h"
#include "Game/Presentation/Audio/PooledAudioSource.h"
#include "Game/Presentation/Audio/SoundIds.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/AudioFacingWorld.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

// Fixture for the tests that need sources that play: a test audio scope whose clock moves only
// where a test calls Advance, and one root object that carries the components. Time for the
// controller is driven by hand too, through Update and StepAmbience, so each test decides when an
// ended source is noticed.
struct AudioWorld : GameWorld
{
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestAudio> audio;
    Ref<GameObject> root;

    void SetUp() override
    {
        GameWorld::SetUp();
        audio = std::make_unique<OrvanEngine::scripttest::ScopedTestAudio>();
        root = OrvanEngine::New<GameObject>("AudioRoot");
    }
    void TearDown() override
    {
        // The pause test registers a bootstrap component that lives on root, so the registration
        // is dropped before root is destroyed. Root then goes while the test audio still exists,
        // because its sources play through it; the base world is taken down last, the reverse of
        // SetUp.
        Core::ServiceRegistry::ClearAppBootstrap();
        OrvanEngine::Object::DestroyImmediate(root);
        audio.reset();
        GameWorld::TearDown();
    }
    // A controller on a table of sound 1 (volume 0.8) and sound 2, both a 0.1 s clip.
    Ref<Hud::AudioController> Controller()
    {
        // Sound 2 gives no volume and plays at 1, which the cross-fade test relies on. Without a
        // sharedSounds list both sounds play from the controller's own pool and need no mode pool.
        Hud::GameAudioTable table;
        std::string reason;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns the controller.
        EXPECT_TRUE(Hud::GameAudioTable::Parse(R"({"sounds":[{"id":1,"clip":"Audio/A.sound","volume":0.8},{"id":2,"clip":"Audio/B.sound"}],
            "groups":[{"id":5,"sounds":[1,2,1]}]})",
                                              table, reason))
            << reason;
        Ref<Hud::AudioController> c = root->AddComponent<Hud::AudioController>();
        // The clips are handed over under the very paths the table names. At 0.1 s they are short
        // enough that an Advance of 0.5 is well past their end.
        c->UseClip("Audio/A.sound", audio->MakeClip(0.1f));
        c->UseClip("Audio/B.sound", audio->MakeClip(0.1f));
        c->LoadTable(std::move(table));
        return c;
    }
};

TEST_F(AudioWorld, APooledSourceFinishesAtItsLifetimeNeverAtMinusOneAndResetsToItsBase)
{
    const Ref<PooledAudioSource> s = root->AddComponent<PooledAudioSource>();
    struct Case
    {
        float lifetime;
        float tick;
        int ticks;
        bool finished;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A lifetime of -1 has no end, even after 50 x 1000 s. The end itself counts as finished: 2 x
    // 0.25 reaches 0.5 exactly, as both are exact in binary, and a lifetime of 0 is over before
    // any tick. Infinite and NaN ticks add nothing, so neither ends the source.
    const Case cases[] = {
        {-1.0f, 1000.0f, 50, false}, {0.5f, 0.25f, 1, false}, {0.5f, 0.25f, 2, true},
        {0.0f, 0.0f, 0, true},       {0.5f, inf, 3, false},   {0.5f, std::nanf(""), 3, false},
    };
    for (const Case& c : cases)
    {
        // One source runs through all the cases, so the time of the case before must be cleared
        // first; otherwise the 50000 s of the first case would finish the second at its first
        // tick.
        s->ResetSource();
        s->SetLifetime(c.lifetime);
        for (int i = 0; i < c.ticks; ++i)
            s->Tick(c.tick);
        EXPECT_EQ(s->IsFinished(), c.finished) << c.lifetime << " after " << c.ticks << " x " << c.tick;
    }
    // No source: the reset only clears the time.
    s->ResetSource();
    EXPECT_EQ(s->get_Elapsed(), 0.0f);
}

TEST_F(AudioWorld, TheFactoryMakesOneObjectFactoryPerSoundIdAndReusesItForTheNextCreation)
{
    int setUps = 0;
    AudioSourceFactory factory(-1, root->get_transform(), [](int32_t id) { return "Prefabs/None" + std::to_string(id); },
                               [&setUps](int32_t id, OrvanEngine::AudioSource& source) {
                                   // Counts the runs of the set-up. The volume differs by id and
                                   // neither it nor the pitch is 1, so the base values checked
                                   // below can only have come from here.
                                   ++setUps;
                                   source.set_volume(id == 7 ? 0.5f : 0.25f);
                                   source.set_pitch(1.5f);
                               });
    const Ref<PooledAudioSource> a = factory.Create(7);
    // Kept as a plain pointer to compare identity: the second creation of sound 7 has to find this
    // same object, not an equal one.
    const Core::GameObjectFactory* first = factory.FactoryOf(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Path, "Prefabs/None7");
    const Ref<PooledAudioSource> b = factory.Create(7);
    EXPECT_EQ(factory.FactoryOf(7), first) << "a known id reuses its factory";
    // The counter belongs to the one object factory, so it counts the two creations of sound 7.
    EXPECT_EQ(first->Counter, 2);
    factory.Create(8);
    EXPECT_EQ(factory.get_FactoryCount(), 2u);
    // The set-up runs once per created object, not once per factory: 7, 7 and 8 make three runs
    // over two factories.
    EXPECT_EQ(setUps, 3);
    EXPECT_EQ(a->get_SoundId(), 7);
    // A created source is handed out inactive, the same state that Recycle leaves it in.
    EXPECT_FALSE(a->get_gameObject()->get_activeSelf());
    EXPECT_EQ(a->get_BaseVolume(), 0.5f) << "the base is the set-up source's";
    EXPECT_EQ(a->get_BasePitch(), 1.5f);
    EXPECT_EQ(a->get_gameObject()->get_transform()->get_parent(), root->get_transform());
    factory.Recycle(b);
    EXPECT_FALSE(b->get_gameObject()->get_activeSelf());
    // An object of another factory is refused, not recycled by a guess.
    const Ref<PooledAudioSource> stranger = OrvanEngine::New<GameObject>("Stranger")->AddComponent<PooledAudioSource>();
    // No factory was made for id 99, so Recycle finds none to take the object and throws.
    stranger->set_SoundId(99);
    EXPECT_ANY_THROW(factory.Recycle(stranger));
    // The stranger is not under root, so TearDown would not destroy it.
    OrvanEngine::Object::DestroyImmediate(stranger->get_gameObject());
}

TEST_F(AudioWorld, AtMost24OfOneSoundPlayUntilAnUpdateGivesOneBack)
{
    const Ref<Hud::AudioController> c = Controller();
    // Six more requests than the cap of 24. They are dropped, not queued: when a source comes free
    // further down, the count falls to 23 and stays there until a new PlayById.
    for (int i = 0; i < 30; ++i)
        c->PlayById(1, Hud::PlayParams().Quiet());
    EXPECT_EQ(c->CountPlaying(1), 24);
    c->PlayById(2, Hud::PlayParams().Quiet());
    EXPECT_EQ(c->CountPlaying(2), 1) << "the cap is per sound";
    EXPECT_EQ(c->CountPlayingInGroup(5), 24 + 1 + 24) << "a member listed twice counts twice";
    // 0.02 s is inside the 0.1 s clip, so this update must find nothing to give back.
    audio->Advance(0.02);
    c->Update();
    EXPECT_EQ(c->get_ActiveSources().size(), 25u) << "every sound still plays";
    // The front source is one of sound 1, which was played first. Stopping it does not return it
    // to the pool; the next Update sees that it no longer plays and does so.
    c->get_ActiveSources().front()->get_Source()->Stop();
    c->Update();
    EXPECT_EQ(c->CountPlaying(1), 23);
    EXPECT_EQ(c->get_Pool()->CountFree(1), 1);
    c->PlayById(1, Hud::PlayParams().Quiet());
    EXPECT_EQ(c->CountPlaying(1), 24);
    // Still 24 created: the free source was used before a 25th would be made.
    EXPECT_EQ(c->get_Pool()->CountCreated(1), 24) << "the returned source is taken again";
    // Past the clip's end every source is given back.
    audio->Advance(0.5);
    c->Update();
    EXPECT_TRUE(c->get_ActiveSources().empty());
    // Free sources are counted per sound, so the one of sound 2 is not among these 24.
    EXPECT_EQ(c->get_Pool()->CountFree(1), 24);
}

// The ambience: a loop of the pool faded in over 0.3 s from silence (not 0.05 s as the music), to
// its base volume; a change fades the old out as the new comes in; the faded-out loop stops and
// the next update gives it back; the sounds' stop leaves the ambience; fading to none leaves none.
TEST_F(AudioWorld, TheAmbienceCrossFadesItsLoopsOverATenthsThreeAndGivesTheOldOneBack)
{
    const Ref<Hud::AudioController> c = Controller();
    c->SetAmbience(1);
    // The step that starts a loop leaves it silent and does not count towards the fade. Of the
    // four steps of 0.1 s, the last three make up the 0.3 s: a third of 0.8, two thirds, then all
    // of it.
    c->StepAmbience(true, 0.1f);
    const Ref<PooledAudioSource> first = c->get_AmbienceSource();
    EXPECT_FALSE(first) << "fading in, not yet the current loop";
    ASSERT_EQ(c->get_ActiveSources().size(), 1u);
    const Ref<PooledAudioSource> in = c->get_ActiveSources()[0];
    // The clip lasts 0.1 s, so without the loop flag the source would end before its fade in does.
    EXPECT_TRUE(in->get_Source()->get_loop());
    EXPECT_TRUE(in->get_Source()->get_isPlaying());
    const float volumes[] = {0.8f / 3, 0.8f * 2 / 3};
    for (const float v : volumes)
    {
        c->StepAmbience(true, 0.1f);
        EXPECT_NEAR(in->get_Source()->get_volume(), v, 1e-5f);
    }
    c->StepAmbience(true, 0.1f);
    EXPECT_EQ(c->get_CurrentAmbience(), 1);
    EXPECT_EQ(c->get_AmbienceSource(), in);
    EXPECT_NEAR(in->get_Source()->get_volume(), 0.8f, 1e-6f) << "the loop's own base volume";
    c->StopSounds();
    // Five times the clip's length: a source that did not loop would have ended and been given
    // back by the Update.
    audio->Advance(0.5);
    c->Update();
    EXPECT_EQ(c->get_ActiveSources().size(), 1u) << "the stop of the sounds and the clip's end leave the loop";
    c->SetAmbience(2);
    // Again the first step only starts the new loop, and the second is half of the 0.3 s. The old
    // loop is then at 0.8 x 0.5 = 0.4 and the new one, with a base volume of 1, at 0.5.
    c->StepAmbience(true, 0.15f);
    c->StepAmbience(true, 0.15f);
    ASSERT_EQ(c->get_ActiveSources().size(), 2u);
    // A new source is appended to the active list, so the incoming loop stands behind the outgoing
    // one.
    const Ref<PooledAudioSource> second = c->get_ActiveSources()[1];
    EXPECT_NEAR(in->get_Source()->get_volume(), 0.4f, 1e-5f) << "half out";
    EXPECT_NEAR(second->get_Source()->get_volume(), 0.5f, 1e-5f) << "half in";
    c->StepAmbience(true, 0.15f);
    EXPECT_EQ(c->get_AmbienceSource(), second);
    EXPECT_FALSE(in->get_Source()->get_isPlaying()) << "the old loop stops as the fade ends";
    // The end of the fade only stops the old loop; it stays in the active list until this Update
    // returns it.
    c->Update();
    EXPECT_EQ(c->get_ActiveSources().size(), 1u);
    EXPECT_EQ(c->get_Pool()->CountFree(1), 1) << "and goes back to its pool";
    // Both settings off: the loop fades to none.
    for (int i = 0; i < 3; ++i)
        c->StepAmbience(false, 0.15f);
    EXPECT_EQ(c->get_CurrentAmbience(), 0);
    EXPECT_FALSE(c->get_AmbienceSource());
    c->Update();
    EXPECT_TRUE(c->get_ActiveSources().empty());
}

// The floor's own sounds: with sound 2 shared, sound 1 plays only between the mode pool's
// making and its release, from that pool; the release stops and takes back what still plays of
// it and leaves the shared ones; a release without a mode pool does nothing.
TEST_F(AudioWorld, AFloorSoundPlaysOnlyFromTheModePoolWhichTakesItsSoundsBackWhenReleased)
{
    // The list of shared sounds is what ties sound 1 to a floor: a sound it leaves out needs a
    // mode pool to play.
    Hud::GameAudioTable table;
    std::string reason;
    ASSERT_TRUE(Hud::GameAudioTable::Parse(R"({"sounds":[{"id":1,"clip":"Audio/A.sound"},{"id":2,"clip":"Audio/B.sound"}],"sharedSounds":[2]})", table,
                                          reason))
        << reason;
    Ref<Hud::AudioController> c = root->AddComponent<Hud::AudioController>();
    c->UseClip("Audio/A.sound", audio->MakeClip(0.1f));
    c->UseClip("Audio/B.sound", audio->MakeClip(0.1f));
    c->LoadTable(std::move(table));
    c->ReleaseModePool();
    c->PlayById(1, Hud::PlayParams().Quiet());
    c->PlayById(2, Hud::PlayParams().Quiet());
    EXPECT_EQ(c->CountPlaying(1), 0) << "a floor's sound off a floor is dropped";
    EXPECT_EQ(c->CountPlaying(2), 1);
    c->CreateModePool(0);
    ASSERT_TRUE(c->get_ModePool());
    c->PlayById(1, Hud::PlayParams().Quiet());
    EXPECT_EQ(c->CountPlaying(1), 1);
    EXPECT_EQ(c->get_ModePool()->CountCreated(1), 1);
    EXPECT_EQ(c->get_Pool()->CountCreated(1), 0) << "not from the shared pool";
    // This ends sound 2 as well as the floor's sound, so the active list is empty after the update
    // and the two plays below fill it in their order.
    audio->Advance(0.5);
    c->Update();
    EXPECT_EQ(c->get_ModePool()->CountFree(1), 1) << "an ended floor sound goes back to the mode pool";
    c->PlayById(1, Hud::PlayParams().Quiet());
    c->PlayById(2, Hud::PlayParams().Quiet());
    // Index 0 is sound 1, played first into the emptied list. The source is held here because the
    // release takes it out of the list; the check below accepts either an empty reference or a
    // source that has stopped.
    const Ref<OrvanEngine::AudioSource> floorSound = c->get_ActiveSources()[0]->get_Source();
    c->ReleaseModePool();
    EXPECT_FALSE(c->get_ModePool());
    EXPECT_EQ(c->CountPlaying(1), 0);
    EXPECT_EQ(c->CountPlaying(2), 1) << "the shared sound plays on";
    EXPECT_FALSE(floorSound && floorSound->get_isPlaying()) << "the floor's sound stopped with its pool";
    c->PlayById(1, Hud::PlayParams().Quiet());
    EXPECT_EQ(c->CountPlaying(1), 0);
}

TEST_F(AudioWorld, PlayParametersScaleTheBaseVolumeAndDrawThePitchOnlyFromTwoPositiveBounds)
{
    const Ref<Hud::AudioController> c = Controller();
    struct Case
    {
        Hud::PlayParams params;
        float volume;
        bool pitchDrawn;
    };
    Hud::PlayParams half;
    // Expected is 0.8 x 0.5 = 0.4. The bounds of 0.1 and 0.2 set next to the factor neither clamp
    // that result nor replace it.
    half.volumeFactor = 0.5f;
    half.volumeMin = 0.1f;
    half.volumeMax = 0.2f;
    Hud::PlayParams oneToOne = Hud::PlayParams::Pitch(1, 1);
    // An upper bound of 0 is not positive, so nothing is drawn and the pitch stays at 1, although
    // the lower bound alone would be usable.
    Hud::PlayParams halfToZero = Hud::PlayParams::Pitch(0.5f, 0);
    Hud::PlayParams drawn = Hud::PlayParams::Pitch(0.5f, 0.6f);
    const Case cases[] = {{half, 0.4f, false}, {oneToOne, 0.8f, false}, {halfToZero, 0.8f, false}, {drawn, 0.8f, true}};
    for (const Case& k : cases)
    {
        // The parameters are copied because Quiet is applied to a temporary, leaving the const
        // case as it is. No update runs between the cases, so the newest source is the last in the
        // active list.
        c->PlayById(1, Hud::PlayParams(k.params).Quiet());
        const Ref<OrvanEngine::AudioSource> source = c->get_ActiveSources().back()->get_Source();
        EXPECT_FLOAT_EQ(source->get_volume(), k.volume);
        if (k.pitchDrawn)
        {
            EXPECT_GE(source->get_pitch(), 0.5f);
            // The upper bound is excluded from the draw.
            EXPECT_LT(source->get_pitch(), 0.6f);
        }
        else
            EXPECT_EQ(source->get_pitch(), 1.0f) << "the base pitch stays";
    }
    // A delayed sound counts as playing while it waits.
    c->PlayById(2, Hud::PlayParams().Delay(0.5f, 0.5f).Quiet());
    audio->Advance(0.2);
    c->Update();
    EXPECT_EQ(c->CountPlaying(2), 1);
}

TEST_F(AudioWorld, APauseOfAStartedGameSoundsAsSnapshot5AndTheResumeRestoresTheOneBefore)
{
    const Ref<Hud::AudioController> c = Controller();
    c->TransitionToSnapshot(2, 0);
    c->OnApplicationPause(true);
    EXPECT_EQ(c->GetCurrentSnapshot(), 2) << "no app bootstrap: no started game";
    // The bootstrap is registered only now, so the same pause call is seen both without and with a
    // started game. It sits on root, and TearDown clears the registration.
    Core::ServiceRegistry::set_AppBootstrap(root->AddComponent<Core::AppBootstrap>());
    ASSERT_FALSE(Core::ServiceRegistry::get_AppBootstrap()->IsStartingUp());
    c->OnApplicationPause(true);
    EXPECT_EQ(c->GetCurrentSnapshot(), 5);
    // The snapshot in force before the pause is kept, and the resume goes back to it.
    EXPECT_EQ(c->get_SavedSnapshot(), 2);
    c->OnApplicationPause(false);
    EXPECT_EQ(c->GetCurrentSnapshot(), 2);
}
// A floor definition with fixed answers except for its environment kind, the value that the
// snapshots and the sound mapper read as area type.
class AreaFloor final : public IFloorDefinition
{
public:
    explicit AreaFloor(int32_t area) : m_Area(area) {}
    int32_t get_FloorKind() const override { return 1; }
    bool HasEntries() const override { return false; }
    bool get_HasContent() const override { return true; }
    const std::vector<std::string>& get_SceneNames() const override { return m_Names; }
    int32_t get_EnvironmentKind() const override { return m_Area; }

private:
    int32_t m_Area;
    std::vector<std::string> m_Names;
};

// A game model with nothing but a floor. It owns the floor and hands out a plain pointer, which is
// null while no floor is set and is valid only until a test resets or replaces it.
class FloorModel final : public IGameModel
{
public:
    std::unique_ptr<FloorState> floor;
    Player* get_Player() override { return nullptr; }
    bool IsStandardFloor() override { return true; }
    FloorState* get_CurrentFloor() override { return floor.get(); }
};

TEST_F(AudioWorld, EachAppliedSnapshotSetsTheEnvironmentPairFromTheFloorsAreaTypeAndARepeatOrZeroSetsNothing)
{
    const Ref<Hud::AudioController> c = Controller();
    auto model = std::make_shared<FloorModel>();
    ServiceRegistry::set_Game(model);
    struct Case
    {
        int32_t area;   // -1: no floor
        int32_t snapshot;
        const char* line;   // "": no line at all
    };
    // The rows run in order on one controller, so each is judged against the snapshot left by the
    // one before: the second row is silent only because it repeats the first. Areas 1 and 2 give
    // -2500 mB and 6 s; 0, 3 and no floor give -1800 mB and 1.8 s. Snapshot 3 sets -1014 mB and
    // keeps the decay in either area tested. 100 mB are 1 dB.
    const Case cases[] = {
        {-1, 1, "environment level -1800 mB, decay 1.8 s (area type -1)"},
        {-1, 1, ""},
        {-1, 0, ""},
        {1, 2, "environment level -2500 mB, decay 6 s (area type 1)"},
        {1, 3, "environment level -1014 mB, decay kept (area type 1)"},
        {2, 4, "environment level -2500 mB, decay 6 s (area type 2)"},
        {3, 2, "environment level -1800 mB, decay 1.8 s (area type 3)"},
        {0, 5, "environment level -1800 mB, decay 1.8 s (area type 0)"},
        {0, 3, "environment level -1014 mB, decay kept (area type 0)"},
    };
    for (const Case& k : cases)
    {
        model->floor.reset();
        if (k.area >= 0)
        {
            model->floor = std::make_unique<FloorState>();
            model->floor->definition = std::make_shared<AreaFloor>(k.area);
        }
        // Opened afresh for each case, after the floor is in place, so it holds only what this one
        // transition logs.
        ScriptLogCapture log;
        c->TransitionToSnapshot(k.snapshot, 0.3f);
        const std::vector<std::string> lines = MessagesWith(log, "Sounds: environment");
        if (*k.line == 0)
        {
            EXPECT_TRUE(lines.empty()) << k.snapshot;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << k.line;
        // rfind from position 0 is a test for a prefix: the log line may go on after the area
        // type.
        EXPECT_EQ(lines[0].rfind(std::string("Sounds: ") + k.line, 0), 0u) << lines[0];
    }
    // The registry outlives the test, so the model is taken out again before another test can see
    // it.
    ServiceRegistry::set_Game(nullptr);
}

// The program's answer to the sound mapper's floor type is the current floor's block set
// (0 off a floor), and a floor entered makes the mode pool of the entered floor's type.
TEST_F(AudioWorld, TheMappersFloorTypeIsTheCurrentFloorsAreaTypeAndTheEnteredFloorsPoolTakesItsOwn)
{
    // The facts are made once, before there is a model, and keep no answer: each call looks up the
    // model, its floor and the definition anew, as the changes below show.
    const std::shared_ptr<Hud::ISoundFacts> facts = Hud::MakeGameSoundFacts();
    EXPECT_EQ(facts->FloorType(), 0) << "no game model";
    auto model = std::make_shared<FloorModel>();
    ServiceRegistry::set_Game(model);
    EXPECT_EQ(facts->FloorType(), 0) << "no floor";
    model->floor = std::make_unique<FloorState>();
    EXPECT_EQ(facts->FloorType(), 0) << "a floor without its definition";
    for (const int32_t area : {0, 1, 2, 3})
    {
        model->floor->definition = std::make_shared<AreaFloor>(area);
        EXPECT_EQ(facts->FloorType(), area);
    }

    Hud::GameAudioTable table;
    std::string reason;
    ASSERT_TRUE(Hud::GameAudioTable::Parse(R"({"sounds":[{"id":2,"clip":"Audio/B.sound"}],"sharedSounds":[2]})", table, reason)) << reason;
    const Ref<Hud::AudioController> c = root->AddComponent<Hud::AudioController>();
    c->UseClip("Audio/B.sound", audio->MakeClip(0.1f));
    c->LoadTable(std::move(table));
    const std::shared_ptr<Hud::GameSoundMapper> mapper = Hud::GameSoundMapper::Create(*c, facts);
    // A floor of type 2 that the model does not know; the model's current floor is left at type 3
    // by the loop above. The two differ so that the log shows which one the pool is made for.
    FloorState entered;
    entered.definition = std::make_shared<AreaFloor>(2);
    ScriptLogCapture log;
    mapper->OnFloorEntered(&entered);
    EXPECT_EQ(MessagesWith(log, "Sounds: the floor's sound pool"), std::vector<std::string>{"Sounds: the floor's sound pool, area type 2"})
        << "the entered floor's, not the current one's (3)";
    mapper->OnPhaseChanged(FloorPhase(0), FloorPhase(1));
    // get_Ambience is the request, not a playing loop: sounds 7 and 8 are not even in this table.
    EXPECT_EQ(c->get_Ambience(), 7) << "the ambience follows the current floor: type 3 is a plain floor";
    model->floor->definition = std::make_shared<AreaFloor>(1);
    mapper->OnPhaseChanged(FloorPhase(1), FloorPhase(4));
    EXPECT_EQ(c->get_Ambience(), 8);
    // The mapper works on the controller, so it is disposed of while that still exists; TearDown
    // destroys the controller with root.
    mapper->Dispose();
    ServiceRegistry::set_Game(nullptr);
}

// A floor's own ambience (not shared) waits for the floor's pool instead of counting as
// playing while silent, and the same request starts it again on the next floor.
TEST_F(AudioWorld, AFloorsOwnAmbienceWaitsForTheFloorsPoolAndStartsAgainOnTheNextFloor)
{
    Hud::GameAudioTable table;
    std::string reason;
    ASSERT_TRUE(Hud::GameAudioTable::Parse(R"({"sounds":[{"id":1,"clip":"Audio/A.sound"},{"id":2,"clip":"Audio/B.sound"}],"sharedSounds":[2]})", table,
                                          reason))
        << reason;
    const Ref<Hud::AudioController> c = root->AddComponent<Hud::AudioController>();
    c->UseClip("Audio/A.sound", audio->MakeClip(0.1f));
    c->UseClip("Audio/B.sound", audio->MakeClip(0.1f));
    c->LoadTable(std::move(table));
    c->SetAmbience(1);
    // Four steps are more than a full fade needs, one to start and two of 0.15 s, so a loop that
    // faded in silently would be the current one by now.
    for (int i = 0; i < 4; ++i)
        c->StepAmbience(true, 0.15f);
    EXPECT_EQ(c->get_CurrentAmbience(), 0) << "no floor's pool: nothing fades in";
    EXPECT_TRUE(c->get_ActiveSources().empty());
    for (int floor = 0; floor < 2; ++floor)
    {
        c->CreateModePool(1);
        for (int i = 0; i < 4; ++i)
            c->StepAmbience(true, 0.15f);
        EXPECT_EQ(c->get_CurrentAmbience(), 1) << "floor " << floor;
        ASSERT_TRUE(c->get_AmbienceSource()) << "floor " << floor;
        EXPECT_TRUE(c->get_AmbienceSource()->get_Source()->get_isPlaying());
        // One in each round, as every floor gets a new pool with its own count.
        EXPECT_EQ(c->get_ModePool()->CountCreated(1), 1);
        c->ReleaseModePool();
        // The release clears the current loop at once, with no step or update in between.
        EXPECT_EQ(c->get_CurrentAmbience(), 0) << "the loop went with its pool";
        EXPECT_EQ(c->get_Ambience(), 1) << "the request stays for the next floor";
        c->StepAmbience(true, 0.15f);
        EXPECT_EQ(c->get_CurrentAmbience(), 0);
        EXPECT_FALSE(c->get_AmbienceSource());
    }
}
} // namespace
// The named sounds and the groups data: every member of the sound list comes in with its
// prefab (a table sound keeps its clip), names read as members in the data's order, and
// what the builder refuses is left out with the field named.
TEST(SoundGroupsData, NamesBecomeSoundIdsAndRefusedEntriesAreLeftOutByField)
{
    Hud::GameAudioTable table;
    // Sound 7002 is also a member of the named list. Its row goes in first, so that AddNamedSounds
    // meets an id that is already taken and has to leave it alone.
    table.sounds.push_back({7002, "Audio/Own.sound", 0.5f, ""});
    table.groups.push_back({9, {7002}});
    table.AddNamedSounds();
    ASSERT_TRUE(table.FindSound(7001));
    EXPECT_EQ(table.FindSound(7001)->prefab, "Prefabs/AudioSources/HeroSwing");
    EXPECT_EQ(table.FindSound(7002)->prefab, "") << "a table sound keeps its own clip";
    EXPECT_EQ(table.FindSound(7002)->clip, "Audio/Own.sound");
    // The table ends up with exactly one row per member, so 7002 was not added a second time.
    EXPECT_EQ(table.sounds.size(), std::size(kSoundIds));
    std::vector<std::string> errors;
    table.AddGroupsData(R"({"groups": [{"key": 7, "sounds": ["HeroSwingHigh", "HeroSwing", "HeroSwing"]},
        {"key": 8, "sounds": ["heroSwing", "LevelUp"]}, {"key": 9, "sounds": ["LevelUp"]}, {"key": 0, "sounds": ["LevelUp"]}]})",
                        errors);
    ASSERT_TRUE(table.FindGroup(7));
    EXPECT_EQ(table.FindGroup(7)->sounds, (std::vector<int32_t>{7003, 7001, 7001})) << "the data's order, a name twice kept twice";
    ASSERT_TRUE(table.FindGroup(8));
    // Only the refused name is dropped; the rest of its group is still made.
    EXPECT_EQ(table.FindGroup(8)->sounds, (std::vector<int32_t>{5601})) << "names are case-sensitive";
    EXPECT_EQ(table.FindGroup(9)->sounds, (std::vector<int32_t>{7002})) << "the table's own group stays";
    // The indexes count from 0 in the data as written, and the errors come in that order. Key 9 is
    // refused because the table already has that group, key 0 although no group uses it.
    EXPECT_EQ(errors, (std::vector<std::string>{"groups[1].sounds[0]: \"heroSwing\" is not a sound", "groups[2].key: 9 is no group key of its own",
                                                "groups[3].key: 0 is no group key of its own"}));
    errors.clear();
    // Valid JSON, but an array where an object is needed: the whole text is refused with a single
    // error.
    table.AddGroupsData("[1]", errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("not groups data: ", 0), 0u) << errors[0];
}
// The mixer's pause pair by time scale: the game's sounds stop with a clock near a stop.
TEST(AudioPauseMix, FollowsTheTimeScaleBelowTwoThousandthsAndIsNeutralFromThere)
{
    struct Case
    {
        float timeScale, speed, level;
    };
    // The limit itself is already neutral: 0.002 gives speed 1 and level 0, while 0.0019 passes
    // the time scale on as the speed and drops the level to -80. Slow motion at 0.7 therefore does
    // not slow the sounds. NaN compares false with any limit and comes out neutral.
    const Case cases[] = {
        {0.001f, 0.001f, -80.0f}, {0.0019f, 0.0019f, -80.0f}, {0.0f, 0.0f, -80.0f}, {0.002f, 1.0f, 0.0f},
        {1.0f, 1.0f, 0.0f},       {0.7f, 1.0f, 0.0f},         {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const Hud::AudioController::PauseMix mix = Hud::AudioController::PauseFor(c.timeScale);
        // Compared exactly, since below the limit the speed is the time scale itself with no
        // arithmetic done on it.
        EXPECT_EQ(mix.speed, c.speed) << c.timeScale;
        EXPECT_EQ(mix.level, c.level) << c.timeScale;
    }
}
} // namespace Game::test
