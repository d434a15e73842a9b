// Area triggers reach the receivers on the trigger layer inside the sphere, and
// only for a hero; a hero's knock-back hands on its hit effects while a fight
// goes on; a character under a blocking effect is not pushed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/CoreServices/Layers.h"
#include "Game/Gameplay/Combat/AreaTrigger.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Tests/CombatTestWorld.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
// AreaReceiver puts its objects on this layer or the one above it, and SetUp narrows the trigger
// mask to this layer alone. An object on layer 6 is therefore left out even when it stands inside
// the sphere.
constexpr int32_t kAreaTriggerTestLayer = 5;

struct AreaTriggerWorld : CombatWorld
{
    // Mask8 is static and shared with every other test in the process, so its former value is kept
    // here and put back in TearDown.
    int32_t keptMask = 0;
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> areaObjects;
    void SetUp() override
    {
        CombatWorld::SetUp();
        keptMask = Core::Layers::Mask8;
        Core::Layers::Mask8 = Core::Layers::Bit(kAreaTriggerTestLayer);
    }
    void TearDown() override
    {
        // A test that has already destroyed its objects must also clear this list, as the first
        // test does. Otherwise the same objects would be destroyed a second time here.
        for (auto& go : areaObjects)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        areaObjects.clear();
        Core::Layers::Mask8 = keptMask;
        CombatWorld::TearDown();
    }
    // A sphere collider at the point on the layer, with a receiver that writes its name and argument.
    void AreaReceiver(const std::string& name, OrvanEngine::Vector3 at, int32_t layer, bool receiver, std::vector<std::string>& calls)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->get_transform()->set_position(at);
        go->set_layer(layer);
        go->AddComponent<OrvanEngine::SphereCollider>();
        // The callback holds the name by value but the list by reference, so the caller's list has
        // to outlive the object. The first test declares its list outside the physics block for
        // that reason.
        if (receiver)
            go->AddComponent<AreaTriggerReceiver>()->Callback = [name, &calls](OrvanEngine::ScriptObject* argument) {
                // The cast gives null both for a null argument and for one that is not a
                // GameObject. Either way the receiver writes "none".
                auto* object = dynamic_cast<OrvanEngine::GameObject*>(argument);
                calls.push_back(name + " " + (object ? object->get_name()->ToUTF8() : std::string("none")));
            };
        areaObjects.push_back(go);
    }
};

TEST_F(AreaTriggerWorld, AHerosTriggerCallsTheReceiversOnTheTriggerLayerInsideTheSphere)
{
    std::vector<std::string> calls;
    {
        OrvanEngine::scripttest::PhysicsFacingScene physics;
        AreaReceiver("lever", {1, 0, 0}, kAreaTriggerTestLayer, true, calls);
        AreaReceiver("far", {9, 0, 0}, kAreaTriggerTestLayer, true, calls);
        AreaReceiver("wall", {0, 0, 1}, kAreaTriggerTestLayer + 1, true, calls);
        AreaReceiver("plain", {-1, 0, 0}, kAreaTriggerTestLayer, false, calls);
        OrvanEngine::Ref<OrvanEngine::GameObject> argument = OrvanEngine::New<OrvanEngine::GameObject>("key");
        areaObjects.push_back(argument);

        // With radius 2 around the origin, "lever" at distance 1 is called. "far" is 9 away,
        // "wall" is near enough but on the wrong layer, and "plain" has no receiver, so the count
        // is 1.
        EXPECT_EQ(AreaOps::Trigger(hero.get(), argument.Get(), {0, 0, 0}, 2.0f), 1);
        EXPECT_EQ(calls, std::vector<std::string>{"lever key"});

        std::shared_ptr<FieldCharacter> enemy = Enemy({0, 0, 0});
        EXPECT_EQ(AreaOps::Trigger(enemy.get(), argument.Get(), {0, 0, 0}, 2.0f), 0) << "only a hero triggers";
        // The operation does all its work in the first step, hence the false. Its sphere of 1.5
        // around (9, 0, 0) reaches "far" alone, and the null argument shows up as "none".
        EXPECT_FALSE(TriggerAreaOperation(hero, nullptr, 9, 0, 0, 1.5f).Run()->MoveNext());
        EXPECT_EQ(calls, (std::vector<std::string>{"lever key", "far none"}));
        // The objects go while the physics scene still exists, and the cleared list leaves
        // TearDown nothing to destroy.
        for (auto& go : areaObjects)
            OrvanEngine::Object::DestroyImmediate(go);
        areaObjects.clear();
    }
}

TEST_F(AreaTriggerWorld, AHerosKnockBackHandsOnItsHitEffectsOnlyWhileAFightGoesOn)
{
    prototype->StatValues.Set("SkillPower", 10.0);
    prototype->Initialize();
    ModifierDefinitions::Set(CombatOps::kHitEffectKind, ModifierDefinition{.Duration = 2.0f});
    owners->modifiers[hero.get()].Add(CombatOps::kHitEffectKind, 0.5f);
    // A copy, because changing Kind on the shared prototype would change it for the other
    // characters that use it as well.
    auto followers = std::make_shared<CharacterPrototype>(*prototype);
    followers->Kind = CharacterKind::Follower;
    std::shared_ptr<FieldCharacter> victim = Enemy({1, 0, 0});
    std::shared_ptr<FieldCharacter> follower = Enemy({3, 0, 0});

    // No follower on the field: no fight.
    follower->IsDead = true;
    follower->Prototype = followers;
    EXPECT_FALSE(CombatOps::IsFightActive());
    HitRecord(victim, hero, 3, 0, 4).Run()->MoveNext();
    EXPECT_FALSE(buffs->HasEffect(victim.get(), CombatOps::kHitEffectKind));

    follower->IsDead = false;
    EXPECT_TRUE(CombatOps::IsFightActive());
    HitRecord(victim, follower, 3, 0, 4).Run()->MoveNext();
    EXPECT_FALSE(buffs->HasEffect(victim.get(), CombatOps::kHitEffectKind)) << "the attacker is no hero";
    // The follower now carries the same entry as the hero and still hands on nothing, so it is the
    // kind of attacker that decides, not a missing modifier.
    owners->modifiers[follower.get()].Add(CombatOps::kHitEffectKind, 0.5f);
    HitRecord(victim, follower, 3, 0, 4).Run()->MoveNext();
    EXPECT_FALSE(buffs->HasEffect(victim.get(), CombatOps::kHitEffectKind));
    // The same hit as the first one in this test, which left no effect. The only thing that has
    // changed for the hero is that a fight is now going on.
    HitRecord(victim, hero, 3, 0, 4).Run()->MoveNext();
    EXPECT_TRUE(buffs->HasEffect(victim.get(), CombatOps::kHitEffectKind));

    model->currentFloor = nullptr;
    EXPECT_FALSE(CombatOps::IsFightActive()) << "no floor, no fight";
}

TEST_F(AreaTriggerWorld, ACharacterUnderABlockingEffectIsNotPushed)
{
    constexpr int32_t kAreaTriggerBlockingKind = 12;
    CharacterSeams::Abilities() = {AbilityDefinition{.Kind = kAreaTriggerBlockingKind, .Blocks = true}, AbilityDefinition{.Kind = 13}};
    std::shared_ptr<FieldCharacter> victim = Enemy({1, 0, 0});
    victim->ActiveEffects.Set(13, 1.0f);
    // A true first step means the push is under way and has more steps to run. It also shows that
    // a hit without an attacker can push.
    EXPECT_TRUE(HitRecord(victim, nullptr, 3, 0, 4).Run()->MoveNext()) << "a plain effect does not hold the push back";
    // The push above may already have moved the victim, so it is set back to the origin. The last
    // check can then tell that the blocked push moved it nowhere.
    victim->Position = {0, 0, 0};
    victim->ActiveEffects.Set(kAreaTriggerBlockingKind, 1.0f);
    EXPECT_FALSE(HitRecord(victim, nullptr, 3, 0, 4).Run()->MoveNext());
    EXPECT_EQ(victim->Position, OrvanEngine::Vector3(0, 0, 0));
}
} // namespace
} // namespace Game::test
