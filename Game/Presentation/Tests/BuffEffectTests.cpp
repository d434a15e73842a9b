// A buff's effect on its character's model: the buff effects table naming an effect of
// the effect table, and the effects manager answering the buff service's events, in the
// headless world (views made without a model, an effect prefab made in code).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/StatusWatcher.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Presentation/Effects/BuffVisuals.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/Effects/ParticleEffect.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Tests/ParticleFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::ParticleSystem;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

constexpr int32_t kHastened = static_cast<int32_t>(EffectKind::Hastened);

std::shared_ptr<Buff> MakeStatusBuff(const char* tag, int32_t stat, float seconds)
{
    auto b = std::make_shared<Buff>();
    b->Tag = tag;
    b->Stat = stat;
    b->Duration = seconds;
    return b;
}

constexpr int32_t kStreakEffect = 600;

BuffEffectRow StatusRow(int32_t effect, const char* tag, int32_t modifier = 0, const char* stat = "", const char* secondStat = "", bool sized = false)
{
    BuffEffectRow r;
    r.effect = effect;
    r.tag = tag;
    r.modifier = modifier;
    r.stat = stat;
    r.secondStat = secondStat;
    r.sized = sized;
    return r;
}

struct BuffVisualsWorld : GameWorld
{
};

TEST_F(BuffVisualsWorld, TheFirstRowWhoseEveryGivenKeyMatchesNamesTheEffectAndARefusedRowIsSkipped)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    BuffVisuals visuals;
    visuals.SetRows({StatusRow(kStreakEffect, "kill streak"), StatusRow(2, "", 173, "MoveSpeed", "", true),
                     StatusRow(76, ""),              // would match every buff
                     StatusRow(76, "", 0, "Luck"),   // no such stat
                     StatusRow(0, "swarm"),          // names no effect
                     StatusRow(77, "", 0, "AttackRate", "MoveSpeed")});
    EXPECT_EQ(visuals.get_RowCount(), 3);
    EXPECT_EQ(MessagesWith(log, "buff effect row 2 skipped: effect: the row for effect 76 matches every buff").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "buff effect row 3 skipped: stat: Luck is no stat").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "buff effect row 4 skipped: effect: the id of an effect table entry (above 0) is expected").size(), 1u);
    struct Case
    {
        const char* tag;
        int32_t modifier, stat, secondStat, effect;
        bool sized;
    };
    for (const Case& c : std::vector<Case>{{"kill streak", 0, 9, 0, kStreakEffect, false},
                                           {"kill streak", 173, 9, 0, kStreakEffect, false},  // the first row wins
                                           {"", 173, 9, 0, 2, true},
                                           {"", 173, 4, 0, 0, false},                     // every key must match
                                           {"", 0, 2, 9, 77, false},
                                           {"", 0, 2, 0, 0, false},
                                           {"console", 0, 9, 0, 0, false}})
    {
        Buff b;
        b.Tag = c.tag;
        b.EffectId = c.modifier;
        b.Stat = c.stat;
        b.SecondStat = c.secondStat;
        const BuffVisuals::Match m = visuals.Find(b);
        EXPECT_EQ(m.effect, c.effect) << c.tag << " " << c.modifier << " " << c.stat << "/" << c.secondStat;
        EXPECT_EQ(m.sized, c.sized) << c.tag << " " << c.modifier;
    }
}

struct BuffEffectWorld : GameWorld
{
    // A row's id the effect table has no entry for.
    static constexpr int32_t kNoEntry = 601;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::vector<std::shared_ptr<Character>> characters;
    Ref<GameObject> hubObject;
    Ref<GameEventHub> hub;
    Ref<SceneViewManager> views;
    Ref<EffectsManager> effects;
    Ref<BuffService> buffs;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureParticleFacingBindings();
        AppSettings::TierOverride = 3;
        hubObject = OrvanEngine::New<GameObject>("hub");
        hub = hubObject->AddComponent<GameEventHub>();
        ServiceRegistry::set_Events(hub);
        ServiceRegistry::set_Game(model);
        model->player = std::make_shared<Player>();
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
        buffs = hubObject->AddComponent<BuffService>();
        ServiceRegistry::set_BuffService(nullptr);
        ServiceRegistry::SetComponent(GameService::BuffService, Ref<OrvanEngine::MonoBehaviour>(buffs.Get()));
        OrvanEngine::scripttest::ScriptLogCapture quiet;
        views = SceneViewManager::Create(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, views);
        effects = EffectsManager::Create(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, effects);
        // A looping prefab, as a status's effect is.
        const Ref<GameObject> prefab = OrvanEngine::New<GameObject>("Hastened");
        const Ref<ParticleSystem> system = prefab->AddComponent<ParticleSystem>();
        system->set_loop(true);
        prefab->SetActive(false);
        made.push_back(prefab);
        effects->get_Tracker()->get_Factory().SetPrefab(kHastened, prefab);
        effects->get_BuffVisuals().SetRows({StatusRow(kStreakEffect, BuffService::kKillStreakTag), StatusRow(kNoEntry, "console")});
        EffectEntry entry;
        entry.id = kStreakEffect;
        entry.kind = "Hastened";
        entry.attach = true;
        effects->SetEffectEntries({entry});
        effects->LoadFloorEffects();
    }
    void TearDown() override
    {
        if (effects)
            OrvanEngine::Object::DestroyImmediate(effects->get_gameObject());
        Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, nullptr);
        ServiceRegistry::SetComponent(GameService::BuffService, nullptr);
        for (const Ref<GameObject>& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        ServiceRegistry::set_Game(nullptr);
        ServiceRegistry::set_Events(Ref<GameEventHub>());
        hub = nullptr;
        buffs = nullptr;
        if (hubObject)
            OrvanEngine::Object::DestroyImmediate(hubObject);
        characters.clear();
        AppSettings::TierOverride = 0;
        GameWorld::TearDown();
    }
    Character& Make(const char* name, bool hero)
    {
        auto c = std::make_shared<Character>();
        c->Name = name;
        c->IsHero = hero;
        const Ref<GameObject> body = OrvanEngine::New<GameObject>(name);
        made.push_back(body);
        c->Mover = body->AddComponent<CharacterMover>();
        c->Mover->set_Character(c.get());
        characters.push_back(c);
        return *c;
    }
    // The playing (not fading) effects of the kind on the character's model.
    std::vector<Ref<ParticleEffect>> Playing(const Character& c) const
    {
        std::vector<Ref<ParticleEffect>> out;
        const Ref<CharacterView> view = views->GetCharacterView(&c);
        for (const Ref<ParticleEffect>& e : effects->get_Tracker()->GetInstances())
            if (e && e->get_Kind() == kHastened && view && e->get_Target() == view->get_ModelRoot() && !e->IsFading())
                out.push_back(e);
        return out;
    }
    std::vector<Ref<GameObject>> made;
};

TEST_F(BuffEffectWorld, AStatusShowsOnTheModelForItsTimeStaysWhileAnotherStackLastsAndGoesWithTheLast)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    Character& hero = Make("Hero 0", true);
    Character& rat = Make("Unit 1", false);
    views->ShowCharacter(&hero);
    const std::shared_ptr<Buff> first = MakeStatusBuff(BuffService::kKillStreakTag, 9, 3.5f);
    buffs->AddBuff(&hero, first);
    std::vector<Ref<ParticleEffect>> on = Playing(hero);
    ASSERT_EQ(on.size(), 1u);
    // The buff's own time, a little more: the buff's end is what stops it.
    EXPECT_FLOAT_EQ(on[0]->get_RemainingTime(), 3.75f);
    EXPECT_EQ(MessagesWith(log, "Effects: Hastened on Hero 0 for its buff of 3.500 s").size(), 1u);
    // Played by the effect table's entry, on the model it rides.
    EXPECT_EQ(MessagesWith(log, "Effects: effect 600 plays Hastened on its target").size(), 1u);
    EXPECT_EQ(on[0]->get_Target(), views->GetCharacterView(&hero)->get_ModelRoot());

    // A second stack: the effect starts over with the newer stack's time.
    first->Remaining = 2.0f;
    const std::shared_ptr<Buff> second = MakeStatusBuff(BuffService::kKillStreakTag, 9, 3.5f);
    buffs->AddBuff(&hero, second);
    on = Playing(hero);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_FLOAT_EQ(on[0]->get_RemainingTime(), 3.75f);
    // The first stack ends: the effect stays for the second's time left.
    second->Remaining = 1.25f;
    buffs->RemoveBuff(first);
    ASSERT_EQ(Playing(hero).size(), 1u);
    EXPECT_FLOAT_EQ(Playing(hero)[0]->get_RemainingTime(), 1.5f);
    EXPECT_TRUE(MessagesWith(log, "stopped as its buff ends").empty());
    // Renewed, it takes the renewed time.
    buffs->SetRemaining(second, 3.0f);
    EXPECT_FLOAT_EQ(Playing(hero)[0]->get_RemainingTime(), 3.25f);
    // The last stack ends: so does the effect.
    second->Remaining = 0;
    buffs->RemoveBuff(second);
    EXPECT_TRUE(Playing(hero).empty());
    EXPECT_EQ(MessagesWith(log, "Effects: Hastened on Hero 0 stopped as its buff ends with 0.000 s left").size(), 1u);

    // A buff whose row names an id the table lacks shows nothing (and says so); nor does
    // a character without a view.
    buffs->AddBuff(&hero, MakeStatusBuff("console", 9, 2.0f));
    EXPECT_EQ(MessagesWith(log, "Effects: effect 601 has no entry in the effect table").size(), 1u);
    buffs->AddBuff(&hero, MakeStatusBuff("no row", 9, 2.0f));
    buffs->AddBuff(&rat, MakeStatusBuff(BuffService::kKillStreakTag, 9, 2.0f));
    EXPECT_TRUE(Playing(hero).empty());
    EXPECT_EQ(effects->get_LiveCount(), static_cast<int32_t>(effects->get_Tracker()->GetInstances().size()));
    for (const Ref<ParticleEffect>& e : effects->get_Tracker()->GetInstances())
        EXPECT_TRUE(e->IsFading()) << "only the stopped ones are left";
}

// The effect table plays a buff's effect at scale 1; the manager draws an elite's 2.25 times as
// large for that one play, and the next play (a plain fighter's) is at its own size again.
TEST_F(BuffEffectWorld, AnElitesBuffEffectIsDrawnLargerForItsPlayOnly)
{
    OrvanEngine::scripttest::ScriptLogCapture quiet;
    Character& boss = Make("Unit 2", false);
    boss.Prototype = std::make_shared<CharacterPrototype>();
    boss.Prototype->Category = CharacterCategory::Elite;
    Character& hero = Make("Hero 0", true);
    views->ShowCharacter(&boss);
    views->ShowCharacter(&hero);
    buffs->AddBuff(&boss, MakeStatusBuff(BuffService::kKillStreakTag, 9, 3.0f));
    buffs->AddBuff(&hero, MakeStatusBuff(BuffService::kKillStreakTag, 9, 3.0f));
    ASSERT_EQ(Playing(boss).size(), 1u);
    ASSERT_EQ(Playing(hero).size(), 1u);
    const float large = Playing(boss)[0]->get_transform()->get_localScale().x, plain = Playing(hero)[0]->get_transform()->get_localScale().x;
    EXPECT_FLOAT_EQ(large, 2.25f * plain);
    // An effect the table plays for no buff is at its own size too.
    EXPECT_TRUE(effects->PlayEffect(CharacterEffectTarget(hero), kStreakEffect, 1.0f));
    ASSERT_EQ(Playing(hero).size(), 2u);
    for (const Ref<ParticleEffect>& e : Playing(hero))
        EXPECT_FLOAT_EQ(e->get_transform()->get_localScale().x, plain);
}

// A fighter's size follows its buffs' factor values: 1 plus their mean, reached over half a
// second, held to 0.1..10; buffs without a factor leave it, and so does a menu's model.
TEST_F(BuffEffectWorld, AFighterGrowsAndShrinksToTheSizeItsBuffsGiveAndBackAsTheyEnd)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    Character& hero = Make("Hero 0", true);
    views->ShowCharacter(&hero);
    const Ref<CharacterView> view = views->GetCharacterView(&hero);
    ASSERT_TRUE(view);
    const auto scale = [&] { return view->get_transform()->get_localScale().x; };
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    const auto sized = [](float factor) {
        auto b = MakeStatusBuff("sized", 9, 3.0f);
        b->FactorValue = factor;
        return std::shared_ptr<Buff>(b);
    };
    const std::shared_ptr<Buff> small = sized(-0.2f);
    buffs->AddBuff(&hero, small);
    EXPECT_FLOAT_EQ(view->get_TargetScale(), 0.8f);
    EXPECT_EQ(MessagesWith(log, "Character view: Hero 0 shrinks to 0.800 over 0.50 s for its buffs").size(), 1u);
    view->Follow(0.25f);
    EXPECT_NEAR(scale(), 0.9f, 1e-5f) << "half way after a quarter second";
    view->Follow(0.5f);
    EXPECT_FLOAT_EQ(scale(), 0.8f);
    // A second factor: the mean of the two; a buff without one changes nothing.
    const std::shared_ptr<Buff> big = sized(0.6f);
    buffs->AddBuff(&hero, big);
    EXPECT_FLOAT_EQ(view->get_TargetScale(), 1.2f);
    buffs->AddBuff(&hero, MakeStatusBuff("plain", 9, 3.0f));
    EXPECT_EQ(MessagesWith(log, "for its buffs").size(), 2u);
    buffs->RemoveBuff(big);
    buffs->RemoveBuff(small);
    EXPECT_FLOAT_EQ(view->get_TargetScale(), 1.0f);
    EXPECT_EQ(MessagesWith(log, "Character view: Hero 0 grows to 1.000").size(), 1u);
    // Factors that would turn the model inside out, or are no number, are held.
    struct Case
    {
        float factor, size;
    };
    for (const Case& c : {Case{-5.0f, CharacterView::kMinBuffSize}, Case{40.0f, CharacterView::kMaxBuffSize}, Case{std::nanf(""), 1.0f}})
    {
        const std::shared_ptr<Buff> odd = sized(c.factor);
        buffs->AddBuff(&hero, odd);
        EXPECT_FLOAT_EQ(CharacterView::BuffSize(hero), c.size) << c.factor;
        buffs->RemoveBuff(odd);
    }
    // A model shown in a menu keeps its size.
    view->Setup(&hero, true);
    buffs->AddBuff(&hero, sized(1.0f));
    EXPECT_FLOAT_EQ(view->get_TargetScale(), 1.0f);
}

// A held fighter wears its marker while held; a halted one (the status watcher's effect)
// while the halt lasts, one marker however often the notice comes, gone when it ends.
TEST_F(BuffEffectWorld, AHeldOrHaltedFighterWearsItsMarkerWhileTheStateLasts)
{
    struct NoHalt final : ICharacterHalter
    {
        void Halt(Character&) override {}
    };
    StatusWatcher watcher(std::make_shared<NoHalt>());
    watcher.Start();
    const int32_t held = static_cast<int32_t>(EffectKind::HeldMarker), halt = static_cast<int32_t>(EffectKind::HaltMarker);
    for (const int32_t kind : {held, halt})
    {
        const Ref<GameObject> prefab = OrvanEngine::New<GameObject>(EffectKinds::NameOf(kind));
        prefab->AddComponent<ParticleSystem>()->set_loop(true);
        prefab->SetActive(false);
        made.push_back(prefab);
        effects->get_Tracker()->get_Factory().SetPrefab(kind, prefab);
    }
    Character& rat = Make("Unit 1", false);
    const auto live = [&](int32_t kind) {
        int32_t n = 0;
        for (const Ref<ParticleEffect>& e : effects->get_Tracker()->GetInstances())
            n += e && e->get_Kind() == kind && e->get_Target() == rat.Mover->get_Transform() && !e->IsFading() ? 1 : 0;
        return n;
    };
    CharacterOps::SetHeld(&rat, true);
    EXPECT_EQ(live(held), 1);
    CharacterOps::SetHeld(&rat, false);
    EXPECT_EQ(live(held), 0);

    auto stun = std::make_shared<Buff>();
    stun->EffectId = StatusWatcher::kStatusId;
    stun->Duration = 1.5f;
    buffs->AddBuff(&rat, stun);
    EXPECT_EQ(live(halt), 1);
    effects->ToggleConditionEffect(&rat);
    EXPECT_EQ(live(halt), 1) << "a second notice while halted adds none";
    buffs->RemoveBuff(stun);
    EXPECT_EQ(live(halt), 0);
    watcher.Dispose();
}
} // namespace
} // namespace Game::test
