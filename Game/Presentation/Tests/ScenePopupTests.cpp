// Scene popups: a timed popup says it is over once its time is spent and every frame after
// until it is given back; an untimed one when its particles are gone (never while they loop); it
// follows its target; the effects manager takes them from its popup pool between a floor's load
// and unload, gives each back under its key on menu event 27, and reuses the copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/Effects/ScenePopup.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Tests/ParticleFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::ParticleSystem;
using OrvanEngine::Quaternion;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

struct PopupWorld : GameWorld
{
    std::shared_ptr<UiEventHub> ui = std::make_shared<UiEventHub>();
    std::vector<Ref<GameObject>> made;
    std::vector<ScenePopup*> said;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureParticleFacingBindings();
        Ui::ServiceRegistry::set_Events(ui);
        ui->add_SceneEffectSignalled(UiEvent027Handler::Lambda([this](AnyObject o) { said.push_back(dynamic_cast<ScenePopup*>(o)); }));
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, nullptr);
        for (const Ref<GameObject>& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        Ui::ServiceRegistry::set_Events(nullptr);
        GameWorld::TearDown();
    }
    // A popup prefab as the data has it: its ScenePopup on the root, a system below.
    Ref<GameObject> MakePrefab(bool timed, float seconds, bool loop)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("Wisp");
        const Ref<GameObject> child = OrvanEngine::New<GameObject>("Sparks");
        child->get_transform()->SetParent(go->get_transform(), false);
        const Ref<ParticleSystem> system = child->AddComponent<ParticleSystem>();
        EXPECT_TRUE(system) << "the particle module makes systems";
        if (system)
            system->set_loop(loop);
        const Ref<ScenePopup> popup = go->AddComponent<ScenePopup>();
        popup->hasLifetime = timed;
        popup->lifetime = seconds;
        go->SetActive(false);
        made.push_back(go);
        return go;
    }
};

TEST_F(PopupWorld, ATimedPopupSaysItIsOverOnceItsTimeIsSpentAndEveryFrameAfterUntilGivenBack)
{
    ScenePopupFactory factory(nullptr);
    const Ref<GameObject> prefab = MakePrefab(true, 0.5f, true);
    const Ref<ScenePopup> popup = factory.Create(prefab);
    ASSERT_TRUE(popup);
    made.push_back(popup->get_gameObject());
    EXPECT_FALSE(popup->get_gameObject()->get_activeSelf()) << "made inactive";
    EXPECT_EQ(popup->get_Key(), prefab);
    ASSERT_EQ(popup->get_Systems().size(), 1u) << "the system below the root";
    popup->Play();
    EXPECT_TRUE(popup->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(popup->get_Systems()[0]->get_isPlaying());
    struct Case
    {
        float delta;
        size_t said;
    };
    // 0.5 s: spent by the third step, said from the next one on, once a frame.
    for (const Case& c : std::vector<Case>{{0.2f, 0}, {0.2f, 0}, {0.2f, 0}, {0.016f, 1}, {0.016f, 2}})
    {
        popup->Step(c.delta);
        EXPECT_EQ(said.size(), c.said) << "after " << c.delta;
    }
    EXPECT_EQ(said.back(), popup.Get());
    EXPECT_EQ(popup->get_Announcements(), 2);
    factory.Recycle(popup);
    EXPECT_FALSE(popup->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(popup->get_Systems()[0]->IsAlive(true)) << "stopped and cleared";
    EXPECT_FALSE(popup->get_IsTimed());
}

TEST_F(PopupWorld, AnUntimedPopupEndsWithItsParticlesNeverWhileTheyLoop)
{
    ScenePopupFactory factory(nullptr);
    for (const bool loop : {false, true})
    {
        said.clear();
        const Ref<ScenePopup> popup = factory.Create(MakePrefab(false, 0, loop));
        ASSERT_TRUE(popup);
        made.push_back(popup->get_gameObject());
        popup->Play();
        popup->Step(0.016f);
        EXPECT_TRUE(said.empty()) << "alive at first, loop " << loop;
        // Ten seconds on, a looping system goes on; the other has stopped and its particles are gone.
        popup->get_Systems()[0]->Simulate(10.0f, true, false);
        if (!loop)
        {
            popup->get_Systems()[0]->Stop(true);
            popup->get_Systems()[0]->Clear(true);
        }
        for (int32_t i = 0; i < 3; ++i)
            popup->Step(0.016f);
        EXPECT_EQ(said.size(), loop ? 0u : 3u) << "loop " << loop;
    }
}

TEST_F(PopupWorld, APopupFollowsItsTargetItsTurnOnlyWhenAskedAndARecycleRestoresItsRotationAndLayer)
{
    ScenePopupFactory factory(nullptr);
    const Ref<ScenePopup> popup = factory.Create(MakePrefab(true, 5, false));
    ASSERT_TRUE(popup);
    made.push_back(popup->get_gameObject());
    const Ref<GameObject> target = OrvanEngine::New<GameObject>("Target");
    made.push_back(target);
    target->get_transform()->set_position(Vector3(3, 0, 4));
    target->get_transform()->set_rotation(Quaternion::AngleAxis(90, Vector3::get_up()));
    popup->get_gameObject()->set_layer(5);
    for (const bool turn : {false, true})
    {
        popup->followRotation = turn;
        popup->SetTarget(target->get_transform());
        popup->Play();
        popup->Step(0.1f);
        EXPECT_EQ(popup->get_transform()->get_position(), Vector3(3, 0, 4));
        EXPECT_EQ(popup->get_transform()->get_rotation() == target->get_transform()->get_rotation(), turn) << "turn " << turn;
        popup->Recycle();
        EXPECT_EQ(popup->get_transform()->get_rotation(), Quaternion::get_identity());
        EXPECT_EQ(popup->get_gameObject()->get_layer(), 0) << "the layer it was made with";
        EXPECT_FALSE(popup->get_Target());
    }
}

TEST_F(PopupWorld, TheManagerPlaysPopupsFromItsPoolOnlyBetweenAFloorsLoadAndUnloadAndGivesEachBackOnEvent27)
{
    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    made.push_back(manager->get_gameObject());
    const Ref<GameObject> prefab = MakePrefab(true, 0.1f, false);
    OrvanEngine::scripttest::ScriptLogCapture log;
    EXPECT_FALSE(manager->PlayPopupAt(prefab, 1, 2, 3)) << "no floor loaded";
    EXPECT_EQ(MessagesWith(log, "no floor's popups are loaded: Wisp plays nothing").size(), 1u);
    EXPECT_FALSE(manager->PlayPopupAt(nullptr, 1, 2, 3));

    manager->LoadFloorEffects();
    ScenePopupPool* pool = manager->get_PopupPool();
    ASSERT_NE(pool, nullptr);
    const Ref<ScenePopup> first = manager->PlayPopupAt(prefab, 1, 2, 3);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_transform()->get_position(), Vector3(1, 2, 3));
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(pool->CountCreated(prefab), 1);
    EXPECT_EQ(pool->CountFree(prefab), 0);
    // Its time spent, it says so; the manager hears event 27 and takes it back at once.
    first->Step(0.2f);
    first->Step(0.016f);
    EXPECT_EQ(said.size(), 1u);
    EXPECT_EQ(pool->CountFree(prefab), 1);
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(manager->get_PopupsReleased(), 1);

    // The next play takes the same copy, now following a target.
    const Ref<GameObject> target = OrvanEngine::New<GameObject>("Target");
    made.push_back(target);
    target->get_transform()->set_position(Vector3(-4, 0, 2));
    const Ref<ScenePopup> second = manager->PlayPopupOn(target->get_transform(), prefab);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->get_transform()->get_position(), Vector3(-4, 0, 2));
    EXPECT_EQ(second->get_Target(), target->get_transform());
    // A second one while the first is out grows the key by one.
    const Ref<ScenePopup> third = manager->PlayPopupAt(prefab, 0, 0, 0);
    EXPECT_NE(third, second);
    EXPECT_EQ(pool->CountCreated(prefab), 2);
    EXPECT_EQ(manager->get_PopupsPlayed(), 3);

    // Something that is no popup is left alone.
    manager->ReleasePopup(target.Get());
    EXPECT_EQ(MessagesWith(log, "a finished scene effect that is no popup is left alone").size(), 1u);
    // The unload gives back what is out before the pool goes: no warning of items left out.
    manager->UnloadFloorEffects();
    EXPECT_EQ(manager->get_PopupPool(), nullptr);
    EXPECT_TRUE(MessagesWith(log, "Disposed while items are still out").empty());
    EXPECT_FALSE(manager->PlayPopupAt(prefab, 0, 0, 0));
}

TEST_F(PopupWorld, APopupTheManagersPoolDidNotMakeIsSwitchedOffWhenItSaysItIsOverAndThePoolIsLeftAsItWas)
{
    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    made.push_back(manager->get_gameObject());
    const Ref<GameObject> prefab = MakePrefab(true, 0.1f, false);
    manager->LoadFloorEffects();
    ScenePopupPool* pool = manager->get_PopupPool();
    ASSERT_NE(pool, nullptr);
    const Ref<ScenePopup> pooled = manager->PlayPopupAt(prefab, 0, 0, 0);
    ASSERT_TRUE(pooled);
    // One placed in a scene (never keyed) and one copied by a factory of its own under the pool's key.
    const Ref<GameObject> placed = OrvanEngine::New<GameObject>("PlacedWisp");
    made.push_back(placed);
    const Ref<ScenePopup> loose = placed->AddComponent<ScenePopup>();
    ScenePopupFactory other(nullptr);
    const Ref<ScenePopup> stray = other.Create(prefab);
    ASSERT_TRUE(stray);
    made.push_back(stray->get_gameObject());
    stray->Play();
    OrvanEngine::scripttest::ScriptLogCapture log;
    for (const Ref<ScenePopup>& popup : {loose, stray})
    {
        SCOPED_TRACE(popup->get_gameObject()->get_name()->ToUTF8());
        ASSERT_TRUE(popup->get_gameObject()->get_activeSelf());
        EXPECT_NO_THROW(manager->ReleasePopup(popup.Get()));
        EXPECT_FALSE(popup->get_gameObject()->get_activeSelf()) << "it says it is over no more";
        EXPECT_EQ(MessagesWith(log, "popup " + popup->get_gameObject()->get_name()->ToUTF8() + " is not one of the popup pool's; it is switched off").size(), 1u);
    }
    EXPECT_EQ(manager->get_PopupsReleased(), 0);
    EXPECT_EQ(pool->CountCreated(prefab), 1);
    EXPECT_EQ(pool->CountFree(prefab), 0);
    // The pool's own still goes back.
    manager->ReleasePopup(pooled.Get());
    EXPECT_EQ(pool->CountFree(prefab), 1);
    EXPECT_EQ(manager->get_PopupsReleased(), 1);
    manager->UnloadFloorEffects();
}
} // namespace
} // namespace Game::test
