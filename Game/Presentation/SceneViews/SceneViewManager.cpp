/*
 * Turns game events into what the player sees of the fighters: a spawned character gets a view
 * from a pool kept per model, hits, deaths and abilities are passed on to that view, and a
 * despawning character's view goes back to its pool. The live views stand both in a list and in a
 * map by character, and the two must change together. Entering a floor lights the shadows, fills
 * in missing views and starts a warm-up coroutine, which raises the ready flag at its end.
 * Per-frame steps retire finished reward indicators, watch the hero's ordered walk and make the
 * views follow their characters. The rest writes the scene's state to the log and registers the
 * scene classes with the script engine.
 */
#include "Game/Presentation/SceneViews/SceneViewManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Ai/AiBehaviours.h"
#include "Game/Gameplay/Ai/AiWorld.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Presentation/SceneViews/CameraConstants.h"
#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/FloatingHealthBar.h"
#include "Game/Presentation/SceneViews/FloorClickMover.h"
#include "Game/Hud/CharacterViews/CameraFollowers.h"
#include "Game/Hud/CharacterViews/CharacterFollowRig.h"
#include "Game/Hud/CharacterViews/WorldEventViews.h"
#include "Game/Presentation/SceneViews/CharacterFollowRig.h"
#include "Game/Presentation/SceneViews/FollowCameraController.h"
#include "Game/Presentation/SceneViews/GlowSprite.h"
#include "Game/Presentation/SceneViews/ModelAssembler.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SecondaryMotionRig.h"
#include "Game/Presentation/SceneViews/PositionProviders.h"
#include "Game/Presentation/SceneViews/SceneLighting.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Presentation/Effects/TargetPosition.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Screens/Widgets/RewardIndicatorTarget.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace scene_view_detail
{
// The text form of a point that the log lines here share: (1, 0, -2.5) becomes "(1.0000, 0.0000,
// -2.5000)".
std::string VectorText(const OrvanEngine::Vector3& v)
{
    // snprintf never writes past this buffer: extremely large coordinates give a cut text, not an
    // overrun.
    char text[112];
    std::snprintf(text, sizeof(text), "(%.4f, %.4f, %.4f)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    return text;
}

// The operation behind the console word "views". It takes the words the console passes, as each
// command must for its factory, and ignores them.
class LogViewsCommand final : public IGameOperation
{
public:
    explicit LogViewsCommand(const std::vector<std::string>&) {}
    OrvanEngine::Enumerator Run() override
    {
        // The lambda captures nothing on purpose of lifetime: it is a temporary that is gone once
        // Run returns, while the coroutine it started may still have to run.
        return []() -> OrvanEngine::Enumerator {
            if (SceneViewManager* manager = SceneViewManager::Current())
                manager->LogViews();
            else
                Log(std::string(SceneViewManager::kLogPrefix) + "no scene view manager");
            co_return;
        }();
    }
};
// "follower NAME": the scene camera's rig follows with the named controller from now on.
class FollowerCommand final : public IGameOperation
{
public:
    explicit FollowerCommand(const std::vector<std::string>& words) : m_Words(words) {}
    OrvanEngine::Enumerator Run() override
    {
        // The words go in as a parameter by value, so the coroutine's own frame holds a copy. A
        // capture would live in the temporary lambda and be gone if the coroutine ran after Run
        // had returned.
        return [](std::vector<std::string> words) -> OrvanEngine::Enumerator {
            SceneViewManager* manager = SceneViewManager::Current();
            const OrvanEngine::Ref<SceneCamera> camera = manager ? manager->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
            // Exactly one word is accepted. None, or two and more, give -1 just as an unknown name
            // is expected to, and all of them end in the same usage line below.
            const int32_t kind = words.size() == 1 ? SceneCamera::ControllerKindOf(words[0]) : -1;
            // The name is judged before the camera, so a mistyped name gets the usage line even in
            // a scene without a camera. When UseControllerKind returns false, nothing is logged
            // here.
            if (kind < 0)
                LogWarning(std::string(SceneViewManager::kLogPrefix) + "follower NAME: rig, lookahead, focus, pullback, chase or follow");
            else if (!camera)
                LogWarning(std::string(SceneViewManager::kLogPrefix) + "no scene camera to switch the follower of");
            else if (camera->UseControllerKind(kind))
                Log(std::string(SceneViewManager::kLogPrefix) + "the rig follows with " + SceneCamera::ControllerName(kind) + " (kind " + std::to_string(kind) + ")");
            co_return;
        }(m_Words);
    }

private:
    std::vector<std::string> m_Words;
};
} // namespace scene_view_detail

// Makes the manager's object under the given parent, or at the root of the scene without one. The
// component is added last, so its Awake, which hangs the camera and the bars under this transform,
// finds the object already parented and centred.
OrvanEngine::Ref<SceneViewManager> SceneViewManager::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(kObjectName);
    if (parent)
        go->get_transform()->SetParent(parent, false);
    go->get_transform()->set_localPosition(OrvanEngine::Vector3());
    return go->AddComponent<SceneViewManager>();
}

// The manager as the service registry knows it. The cast gives null when nothing is registered or
// the object is of another type, so each caller has to test the pointer; the static helpers below
// all do.
SceneViewManager* SceneViewManager::Current()
{
    return dynamic_cast<SceneViewManager*>(Ui::ServiceRegistry::GetObject(Ui::UiService::SceneViews).Get());
}

// For callers that hold no manager. An empty ref means either no manager or no view for this
// character; the two are not told apart.
OrvanEngine::Ref<CharacterView> SceneViewManager::FindView(const Character* character)
{
    SceneViewManager* manager = Current();
    return manager ? manager->GetCharacterView(character) : OrvanEngine::Ref<CharacterView>();
}

// Ties the two console words to factories. A factory builds a new command object from the words at
// each call, so no state passes from one run of a word to the next.
void SceneViewManager::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("views"), "LogViewsCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<scene_view_detail::LogViewsCommand>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("follower"), "FollowerCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<scene_view_detail::FollowerCommand>(words); });
}

// The place on a fighter's model where a hit should show, on the side towards the camera. It needs
// the manager, a view, a camera, an active view object and model bounds; if one of them is
// missing, the fallback raised by one unit is used: (2, 0, 3) gives (2, 1, 3).
OrvanEngine::Vector3 SceneViewManager::VisibleHitPoint(const Character* target, OrvanEngine::Vector3 fallback)
{
    SceneViewManager* manager = Current();
    const OrvanEngine::Ref<CharacterView> view = manager ? manager->GetCharacterView(target) : OrvanEngine::Ref<CharacterView>();
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = manager && manager->m_SceneCamera ? manager->m_SceneCamera->get_Camera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    OrvanEngine::Bounds box;
    // The tests run from left to right, so the view is touched only once it is known to exist, and
    // box is read further down only after GetModelBounds has filled it.
    if (!view || !camera || !view->get_gameObject()->get_activeInHierarchy() || !view->GetModelBounds(box))
        return OrvanEngine::Vector3(fallback.x, fallback.y + 1.0f, fallback.z);
    return CharacterView::NearSurfacePoint(box, camera->get_transform()->get_position(), kHitMargin);
}

// A character without a prototype gets the empty key. That is a valid key: its views are pooled
// together under the empty string and named "bare".
std::string SceneViewManager::ModelKey(const Character& character)
{
    return character.Prototype ? ModelKeyOf(*character.Prototype) : std::string();
}

// The key is the model's resource path and also the name of its pool, so prototypes that share an
// asset name share their spare views. The first asset name wins whenever it is set, for companions
// too; other categories without one get the empty key.
std::string SceneViewManager::ModelKeyOf(const CharacterPrototype& prototype)
{
    if (!IsNullOrEmpty(prototype.AssetNames[0]))
        return kModelFolder + *prototype.AssetNames[0];
    // The companion table has no asset column; the menus show a companion by its id, so the fight does too.
    if (prototype.Category != CharacterCategory::Companion || prototype.Id.empty())
        return std::string();
    const std::string own = kModelFolder + prototype.Id;
    // An id is only a guess at a path, so it counts only if the resource exists. An asset name
    // from the table is taken above without this check.
    return ResourceUtil::Exists(own) ? own : std::string();
}

void SceneViewManager::Awake()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = ResourceUtil::Exists(kCameraPrefab) ? ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kCameraPrefab)
                                                                                              : OrvanEngine::Ref<OrvanEngine::GameObject>();
    if (!go)
    {
        LogError(std::string(kLogPrefix) + "no scene camera prefab at " + kCameraPrefab);
        // Leaving here also skips the health bars, the speech bubbles and the lighting component.
        // The manager goes on without them, which is why later code tests the camera, the bars and
        // the lighting before each use.
        return;
    }
    go->set_name("SceneCamera");
    go->get_transform()->SetParent(get_transform(), false);
    // The camera waits at the parked depth until something gives it a target.
    go->get_transform()->set_position(OrvanEngine::Vector3(0, 0, CameraConstants::parkedZ));
    m_SceneCamera = go->GetComponent<SceneCamera>();
    m_HealthBars = FloatingHealthBars::Create(get_transform());
    m_SpeechBubbles = Hud::SpeechBubblePresenter::Create(get_transform());
    // The floor's light on the fighters' shadows, set by each floor's preparation.
    if (!GetComponent<SceneLightingController>())
        get_gameObject()->AddComponent<SceneLightingController>();
}

// Binds the floor, character, hit and reward events to this manager. Each line here needs its twin
// in OnDisable: a handler left behind would go on being called while the manager is disabled, and
// one added twice would run twice. Without an event service nothing is bound, and nothing tries
// again until the next enable.
void SceneViewManager::OnEnable()
{
    const OrvanEngine::Ref<SceneViewManager> self(this);
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    // The names cross over: FloorPrepared shows the views that exist, while FloorEntered runs
    // PrepareFloor, which makes the missing ones and starts the warm-up.
    events->add_FloorPrepared(GameEvent002Handler::Bind<&SceneViewManager::ShowAllViews>(self));
    events->add_FloorEntered(GameEvent001Handler::Bind<&SceneViewManager::PrepareFloor>(self));
    events->add_FloorExited(GameEvent004Handler::Bind<&SceneViewManager::ReleaseFloorPool>(self));
    events->add_CharacterSpawned(GameEvent010Handler::Bind<&SceneViewManager::ShowCharacter>(self));
    events->add_CharacterDespawning(GameEvent012Handler::Bind<&SceneViewManager::RemoveView>(self));
    // The counterpart of the defeat handler below: defeat may hide a view but leaves it
    // registered, so a revival only has to make it visible again.
    events->add_CharacterRevived(GameEvent014Handler::Bind<&SceneViewManager::ShowView>(self));
    events->add_CharacterDied(GameEvent013Handler::Bind<&SceneViewManager::OnCharacterDefeated>(self));
    events->add_DamageDealt(GameEvent016Handler::Bind<&SceneViewManager::OnHit>(self));
    events->add_StatusEffectExpired(GameEvent028Handler::Bind<&SceneViewManager::OnActionExecuted>(self));
    events->add_RewardDropped(GameEvent046Handler::Bind<&SceneViewManager::OnRewardDropped>(self));
}

// The handlers are bound afresh rather than kept from OnEnable, so removal rests on two handlers
// with the same method and the same object counting as equal. Event, handler type and method must
// therefore match the line in OnEnable exactly.
void SceneViewManager::OnDisable()
{
    const OrvanEngine::Ref<SceneViewManager> self(this);
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    events->remove_FloorPrepared(GameEvent002Handler::Bind<&SceneViewManager::ShowAllViews>(self));
    events->remove_FloorEntered(GameEvent001Handler::Bind<&SceneViewManager::PrepareFloor>(self));
    events->remove_FloorExited(GameEvent004Handler::Bind<&SceneViewManager::ReleaseFloorPool>(self));
    events->remove_CharacterSpawned(GameEvent010Handler::Bind<&SceneViewManager::ShowCharacter>(self));
    events->remove_CharacterDespawning(GameEvent012Handler::Bind<&SceneViewManager::RemoveView>(self));
    events->remove_CharacterRevived(GameEvent014Handler::Bind<&SceneViewManager::ShowView>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&SceneViewManager::OnCharacterDefeated>(self));
    events->remove_DamageDealt(GameEvent016Handler::Bind<&SceneViewManager::OnHit>(self));
    events->remove_StatusEffectExpired(GameEvent028Handler::Bind<&SceneViewManager::OnActionExecuted>(self));
    events->remove_RewardDropped(GameEvent046Handler::Bind<&SceneViewManager::OnRewardDropped>(self));
}

// Of all the event carries, only the target and the amount matter to the view. A hit on a
// character without a view is passed over silently.
void SceneViewManager::OnHit(Character*, Character* target, OrvanEngine::Vector3, double amount, bool, bool, bool, HitKind, SkillKind, HitSource)
{
    if (const OrvanEngine::Ref<CharacterView> view = GetCharacterView(target))
        view->OnHit(amount);
}

bool SceneViewManager::IsHoppingKind(SkillKind kind)
{
    // The cleave, the burn and the storm: abilities that throw their user into the air.
    const int32_t k = static_cast<int32_t>(kind);
    // Compared by number, so changing the values of SkillKind changes which abilities hop.
    // OnActionExecuted repeats 1 and 8 for the glow and has to be kept in step.
    return k == 1 || k == 8 || k == 13;
}

// Hops the user's view for the three hopping kinds and lights the weapon for two of them: kinds 1
// and 8 hop and glow, 13 only hops, and any other kind, say 2, returns before a view is even
// looked up.
void SceneViewManager::OnActionExecuted(Character* character, SkillKind kind, AnyObject)
{
    if (!IsHoppingKind(kind))
        return;
    const OrvanEngine::Ref<CharacterView> view = GetCharacterView(character);
    if (!view)
        return;
    view->Hop(CharacterView::kHopSeconds, CharacterView::kHopHeight);
    // The cleave and the burn light the weapon as they throw their user up.
    if (static_cast<int32_t>(kind) == 1 || static_cast<int32_t>(kind) == 8)
        view->ShowWeaponGlow("after its hop");
}

// Gives each live view its status and then its follow step. The status is worked out anew every
// frame, so one that has ended needs no event to clear it: the view is simply handed 0 again.
void SceneViewManager::LateUpdate()
{
    const float delta = OrvanEngine::Time::get_deltaTime();
    const float scale = OrvanEngine::Time::get_timeScale();
    // Emptied before the effects manager is asked. Without an effects manager it stays empty and
    // each view gets status 0, instead of keeping the targets of an earlier frame.
    m_StatusTargets.clear();
    if (const EffectsManager* effects = EffectsManager::Current())
        effects->CollectStatusTargets(m_StatusTargets);
    for (const OrvanEngine::Ref<CharacterView>& view : m_Views)
    {
        if (!view)
            continue;
        // The first kind's colour wins over the second's.
        int32_t status = 0;
        // Keeps the lowest state other than 0 among the targets this view is followed by. With
        // states 3, 1 and 2 on one view, status goes from 0 to 3 to 1 and stays there.
        // IsFollowedBy is asked only for a state that would win.
        for (const auto& [target, state] : m_StatusTargets)
            if ((status == 0 || state < status) && view->IsFollowedBy(target))
                status = state;
        view->SetStatusEffect(status);
        view->Follow(delta, scale);
    }
}

void SceneViewManager::OnApplicationQuit()
{
    // The pose of the last frame drawn: nothing moves after it.
    Log(kLogPrefix + std::string("the last frame"));
    LogViews();
}

// Looks the character up by address alone and reads nothing from it. Null gives an empty ref, so
// event handlers can pass on what they were given without a test of their own.
OrvanEngine::Ref<CharacterView> SceneViewManager::GetCharacterView(const Character* character) const
{
    if (!character)
        return nullptr;
    const auto it = m_ViewsByCharacter.find(character);
    return it == m_ViewsByCharacter.end() ? OrvanEngine::Ref<CharacterView>() : it->second;
}

// Hands out a spare view of this model, or makes one. The view has left the pool when this
// returns, so the caller must either register it, as AcquireView does, or push it back, as
// WarmUpPrototype does; otherwise it is lost to reuse.
OrvanEngine::Ref<CharacterView> SceneViewManager::TakeSpareView(const std::string& key)
{
    OrvanEngine::Ref<CharacterView> view;
    // Indexing creates an empty list for a key met for the first time, so a new model simply falls
    // through to the factory.
    std::vector<OrvanEngine::Ref<CharacterView>>& spare = m_Pool[key];
    // Spares whose ref has become empty are thrown away on the way: with a live view below an
    // empty ref, the first pass pops the empty one and the second returns the live one.
    while (!view && !spare.empty())
    {
        view = spare.back();
        spare.pop_back();
    }
    if (!view)
    {
        view = get_ViewFactory().Create(key);
        ++m_Made;
    }
    return view;
}

// Made at the first need, with this manager's transform. Until then m_ViewFactory is null, which
// the const DescribeViewFactory reports instead of creating a factory just to describe it.
CharacterViewFactory& SceneViewManager::get_ViewFactory()
{
    if (!m_ViewFactory)
        m_ViewFactory = std::make_unique<CharacterViewFactory>(-1, get_transform());
    return *m_ViewFactory;
}

std::string SceneViewManager::DescribeViewFactory() const
{
    if (!m_ViewFactory)
        return std::string(kLogPrefix) + "the view factory made no view";
    std::string text = std::string(kLogPrefix) + "the view factory made " + std::to_string(m_ViewFactory->get_Made()) + " views, prefab lookups";
    // Each key is followed by its number of prefab lookups. The empty key is written as "(none)",
    // since it would otherwise leave a bare number in the list.
    for (const std::string& key : m_ViewFactory->get_Keys())
        text += " " + (key.empty() ? std::string("(none)") : key) + " " + std::to_string(m_ViewFactory->get_Loads(key));
    return text;
}

// Takes a view, sets it up for the character and enters it in both the list and the map. The
// character must not have a view already: the map entry would be overwritten while the old view
// stayed in the list with no way to find it. ShowCharacter clears the old one first for this
// reason.
OrvanEngine::Ref<CharacterView> SceneViewManager::AcquireView(Character& character)
{
    const std::string key = ModelKey(character);
    const OrvanEngine::Ref<CharacterView> view = TakeSpareView(key);
    view->Setup(&character, false);
    // A key that is not empty always begins with kModelFolder, because ModelKeyOf builds it so;
    // cutting off that many characters leaves the bare asset name for the object's label.
    const std::string model = key.empty() ? std::string("bare") : key.substr(std::string(kModelFolder).size());
    view->get_gameObject()->set_name(kViewPrefix + model + " " + character.Name);
    m_Views.push_back(view);
    m_ViewsByCharacter[&character] = view;
    return view;
}

// Takes a view out of the list, the map and the current-view slot. It searches by view, not by
// character, so it also works when the character is already gone. Pass a ref of your own, as the
// callers do: a reference to an element of m_Views would change under std::remove while it shifts
// the list.
void SceneViewManager::UnregisterView(const OrvanEngine::Ref<CharacterView>& view)
{
    m_Views.erase(std::remove(m_Views.begin(), m_Views.end(), view), m_Views.end());
    for (auto it = m_ViewsByCharacter.begin(); it != m_ViewsByCharacter.end();)
        it = it->second == view ? m_ViewsByCharacter.erase(it) : std::next(it);
    if (m_CurrentCharacterView == view)
        m_CurrentCharacterView = nullptr;
}

// Gives a view back to the pool of its model. Call UnregisterView first: a view that is pooled but
// still listed would go on following its old character and could be handed to a second one.
void SceneViewManager::ReleaseView(const OrvanEngine::Ref<CharacterView>& view)
{
    if (!view)
        return;
    get_ViewFactory().Recycle(view);
    // The key is read after Recycle, so recycling must leave the view's model key in place; with
    // another key the view would come back later as the wrong model.
    m_Pool[view->get_ModelKey()].push_back(view);
}

// Gives a character its view from start to finish: old view back, new one taken, placed on the
// body, scaled, shown, lit and its animation begun. It serves the spawn event as well as
// PrepareFloor. A character without a mover has no body to stand on and is left without a view.
void SceneViewManager::ShowCharacter(Character* character)
{
    if (!character || !character->Mover)
        return;
    // A character shown again without having gone first gives its old view back.
    if (const OrvanEngine::Ref<CharacterView> old = GetCharacterView(character))
    {
        UnregisterView(old);
        ReleaseView(old);
    }
    const OrvanEngine::Ref<CharacterView> view = AcquireView(*character);
    const OrvanEngine::Ref<OrvanEngine::Transform> body = character->Mover->get_Transform();
    // The body's place and facing are copied before the view is made visible, because a pooled
    // view still stands where its last character left it.
    view->get_transform()->set_position(body->get_position());
    view->get_transform()->set_rotation(body->get_rotation());
    // The party is on the floor from its first frame; everyone else grows in, as the shared view settings say, to the size its buffs give it.
    const SharedViewSettings& shared = EffectsManager::CurrentViewSettings();
    const float from = shared.growFrom;
    // The start size is set before ScaleTo, which then has something to grow from. With growFrom
    // at 0.2 and a buff size of 1.5, a newcomer goes from 0.2 to 1.5 over growSeconds; a hero gets
    // 0 seconds. It also wipes out the size left over from the view's last use.
    view->get_transform()->set_localScale(OrvanEngine::Vector3(from, from, from));
    view->SetVisible(true);
    view->ScaleTo(CharacterView::BuffSize(*character), character->IsHero ? 0.0f : shared.growSeconds);
    // One follow step with no time passed, so the view has been through Follow once before
    // LateUpdate gives it the first timed step.
    view->Follow(0);
    // Added at each showing, also for a pooled view whose shadow is already in the set: the
    // controller takes a shadow in once but gives it the current light every time.
    if (const OrvanEngine::Ref<SceneLightingController> lighting = GetComponent<SceneLightingController>())
        lighting->Add(view->get_BlobShadow());
    // A pooled model starts its animation over for its new character.
    if (const OrvanEngine::Ref<CharacterAnimationDriver> driver = view->get_gameObject()->GetComponent<CharacterAnimationDriver>())
        driver->Begin(character->Name);
    // The followed character's new view is the one the camera reads.
    if (m_SceneCamera)
        if (ISceneCameraController* controller = m_SceneCamera->get_Controller(); controller && controller->get_Target() == character)
            m_SceneCamera->SetTarget(character);
}

// Takes the view off a character that is about to go. The character has to be alive still, since
// the warning reads its name; null is allowed and is logged as "no character".
void SceneViewManager::RemoveView(Character* character)
{
    const OrvanEngine::Ref<CharacterView> view = GetCharacterView(character);
    if (!view)
    {
        LogWarning(kLogPrefix + std::string("no view to remove for ") + (character ? character->Name : std::string("no character")));
        return;
    }
    UnregisterView(view);
    ReleaseView(view);
}

void SceneViewManager::ShowView(Character* character)
{
    if (const OrvanEngine::Ref<CharacterView> view = GetCharacterView(character))
        view->SetVisible(true);
    else
        LogWarning(kLogPrefix + std::string("no view to show for ") + (character ? character->Name : std::string("no character")));
}

// The ready flag falls even for a floor entered again, and PrepareFloor lowers it too, so only a
// finished warm-up raises it. On such a floor the views keep their visibility: showing all of them
// would also bring back those hidden by a defeat.
void SceneViewManager::ShowAllViews(FloorState* floor)
{
    m_IsReady = false;
    if (floor && floor->reentered)
        return;
    for (const OrvanEngine::Ref<CharacterView>& view : m_Views)
        if (view)
            view->SetVisible(true);
}

// Readies the views for a floor just entered: light, missing views, indicator icons and then the
// warm-up. The light has to come first, because ShowCharacter adds each new shadow with whatever
// light is current at that moment. A null floor is allowed; the party still gets its views and the
// warm-up has no names to work on.
void SceneViewManager::PrepareFloor(FloorState* floor)
{
    // The floor's preset lights the shadows of the views it keeps and of those shown below.
    if (const OrvanEngine::Ref<SceneLightingController> lighting = GetComponent<SceneLightingController>())
        lighting->Apply(lighting->LightOfFloor(floor));
    // Whoever stands on the floor without a view (placed before the manager listened) gets one.
    std::vector<Character*> present;
    if (GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()))
        for (const CharacterRef& c : model->characters)
            present.push_back(c.get());
    if (floor && floor->battlefield)
        for (const CharacterRef& c : floor->battlefield->characters)
            present.push_back(c.get());
    // A character may stand both in the party and on the battlefield. The view is looked up again
    // on each turn, so the second mention finds the view made by the first and makes no other.
    for (Character* c : present)
        if (c && !GetCharacterView(c))
            ShowCharacter(c);
    // The indicators' icons come from the rewards' sheet: loaded with the floor, not by the first drop mid-fight.
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache(); cache && !cache->IsSheetLoaded(RewardIndicator::kIconSheet))
        cache->LoadSheet(RewardIndicator::kIconSheet);
    // An earlier warm-up may still be spread over frames. Left running, it would raise the ready
    // flag for this floor before this floor's own prototypes were drawn.
    CoroutineHelper::Stop(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), m_Prewarm);
    m_IsReady = false;
    const bool resumed = floor && floor->reentered;
    m_Prewarm = CoroutineHelper::Start(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this),
                                       Prewarm(OrvanEngine::Ref<SceneViewManager>(this), floor && !resumed ? CollectFloorPrototypes(*floor) : std::vector<std::string>(), resumed));
}

// Lists the prototypes that may appear on the floor: those with a spawn weight in its two
// categories, then its boss entries. Each name is kept once, in the order first met: weights for a
// and b with boss entries b and c give a, b, c. The weights themselves play no part here.
std::vector<std::string> SceneViewManager::CollectFloorPrototypes(const FloorState& floor)
{
    std::vector<std::string> names;
    const auto add = [&names](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    // A definition of another type, or none, gives an empty list, and the warm-up then ends at
    // once with nothing drawn.
    const FloorDefinition* definition = dynamic_cast<const FloorDefinition*>(floor.definition.get());
    if (!definition)
        return names;
    for (const CharacterCategory category : {definition->CategoryA, definition->CategoryB})
        if (category != CharacterCategory::None)
            if (const OrderedDict<std::string, int32_t>* weights = CharacterSpawnWeights::PerCategory().TryGet(category))
                for (const auto& [name, weight] : *weights)
                    add(name);
    if (definition->bossEntries)
        for (const auto& [name, weight] : *definition->bossEntries)
            add(name);
    return names;
}

// Draws each mesh of a prototype's model once, so that its shaders are set up before the fight
// needs them. Returns the number of meshes drawn, which can be 0, or -1 if the prototype is
// unknown. The view used goes to the pool, so the first spawn of this model can take it without
// building one.
int32_t SceneViewManager::WarmUpPrototype(const std::string& name)
{
    const CharacterPrototypeRegistry* registry = ServiceRegistry::get_CharacterPrototypes();
    const CharacterPrototypeRef* prototype = registry ? registry->Items().TryGet(name) : nullptr;
    if (!prototype || !*prototype)
    {
        LogError(std::string(kLogPrefix) + "no prototype " + name + " to warm up: skipped");
        return -1;
    }
    const std::string key = ModelKeyOf(**prototype);
    const OrvanEngine::Ref<CharacterView> view = TakeSpareView(key);
    int32_t drawn = 0;
    // The argument true takes in inactive children as well: parts that are switched off now may be
    // shown later and need their shaders just the same.
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer : view->get_gameObject()->GetComponentsInChildren<OrvanEngine::Renderer>(true))
    {
        OrvanEngine::Ref<OrvanEngine::Mesh> mesh;
        // A skinned renderer holds its mesh itself, a plain one has it in a MeshFilter beside it.
        // Renderers with neither have no mesh to draw here and are passed over.
        if (const OrvanEngine::Ref<OrvanEngine::SkinnedMeshRenderer> skinned = SoftCast<OrvanEngine::SkinnedMeshRenderer>(renderer))
            mesh = skinned->get_sharedMesh();
        else if (const OrvanEngine::Ref<OrvanEngine::MeshFilter> filter = renderer->get_gameObject()->GetComponent<OrvanEngine::MeshFilter>())
            mesh = filter->get_sharedMesh();
        else
            continue;
        const OrvanEngine::Ref<OrvanEngine::Material> material = renderer->get_sharedMaterial();
        if (!material)
            LogError(std::string(kLogPrefix) + "warm-up: " + renderer->get_gameObject()->get_name()->ToUTF8() + " of " + name + " has no material");
        else
            material->SetPass(0);
        // The mesh is checked even if the material was missing, so a part lacking both gets both
        // log lines. Drawing needs the two together, since DrawMeshNow uses the pass that SetPass
        // made current.
        if (!mesh)
        {
            LogError(std::string(kLogPrefix) + "warm-up: " + renderer->get_gameObject()->get_name()->ToUTF8() + " of " + name + " has no mesh");
            continue;
        }
        if (material)
        {
            OrvanEngine::Graphics::DrawMeshNow(mesh, OrvanEngine::Vector3(0, 0, 0), OrvanEngine::Quaternion::get_identity());
            ++drawn;
        }
    }
    // Pushed back directly and not through ReleaseView: the view was never set up for a character
    // nor registered, so there is nothing to undo. It is switched off first, so that a spare does
    // not stand in the scene.
    view->get_gameObject()->SetActive(false);
    m_Pool[key].push_back(view);
    m_WarmedMeshes += drawn;
    return drawn;
}

// Runs the warm-up, on weak devices over several frames, and raises the ready flag at the end.
// Manager and names come by value, so the coroutine holds its own copies while it is suspended.
// For names a, b, c where a draws 4 meshes, b is unknown and c draws none, it logs 2 of 3
// prototypes, (a, c) and 4 meshes.
OrvanEngine::Enumerator SceneViewManager::Prewarm(OrvanEngine::Ref<SceneViewManager> self, std::vector<std::string> names, bool resumed)
{
    int32_t warmed = 0, meshes = 0, frames = 0;
    std::string list;
    // A kept floor's return skips the draws: its shaders were warmed on its first entry.
    if (!resumed)
        for (const std::string& name : names)
        {
            // Tested on every turn, because the manager may have been destroyed while the
            // coroutine waited at the yield below.
            if (!self)
                co_return;
            const int32_t drawn = self->WarmUpPrototype(name);
            // A result of 0 still counts as warmed: the prototype was found but had nothing to
            // draw. Only -1 leaves it out of the count and the list.
            warmed += drawn >= 0 ? 1 : 0;
            if (drawn >= 0)
                list += (list.empty() ? " (" : ", ") + name;
            meshes += drawn > 0 ? drawn : 0;
            // The weakest devices spread it: one prototype a frame.
            if (DeviceTier::Get() <= 1)
            {
                ++frames;
                // On other tiers this is never reached, so the whole loop runs in one go and the
                // log says "ready after 0 frames".
                co_yield nullptr;
            }
        }
    // The last yield comes after the last prototype, so the manager must be tested once more
    // before its members are written.
    if (!self)
        co_return;
    self->m_IsReady = true;
    // The handle is dropped at the end, so the next PrepareFloor has no finished coroutine to
    // stop.
    self->m_Prewarm = nullptr;
    Log(std::string(kLogPrefix) + "warmed up " + std::to_string(warmed) + " of " + std::to_string(names.size()) + " prototypes" + (list.empty() ? "" : list + ")") +
        ", " + std::to_string(meshes) + " meshes drawn, ready after " + std::to_string(frames) + " frames");
}

void SceneViewManager::ReleaseFloorPool(FloorState* floor)
{
    // A floor kept for a return keeps its views. Otherwise only the party goes on: whoever
    // else stood on the field leaves with it, some (those still waiting to be taken off)
    // without their removal event, and their views would stay on the next floor.
    if (floor && floor->keep != 0)
        return;
    // Gathered as addresses for comparison only. Without a game model the party is empty, and
    // every view goes back to the pool.
    std::vector<const Character*> party;
    if (GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()))
        for (const CharacterRef& c : model->characters)
            party.push_back(c.get());
    // The views to go are collected first and removed afterwards: UnregisterView erases from
    // m_Views, which would break a loop still running over it. The copies also keep each ref
    // steady during its removal.
    std::vector<OrvanEngine::Ref<CharacterView>> gone;
    for (const OrvanEngine::Ref<CharacterView>& view : m_Views)
        if (view && std::find(party.begin(), party.end(), view->get_Character()) == party.end())
            gone.push_back(view);
    for (const OrvanEngine::Ref<CharacterView>& view : gone)
    {
        UnregisterView(view);
        ReleaseView(view);
    }
    if (!gone.empty())
        Log(std::string(kLogPrefix) + std::to_string(gone.size()) + " views of the floor left given back, " + std::to_string(m_Views.size()) + " kept");
}

void SceneViewManager::OnCharacterDefeated(Character* character, Character*, bool, SkillKind)
{
    // A model whose animator plays the fall stays until the character goes; any other hides at once.
    const OrvanEngine::Ref<CharacterView> view = GetCharacterView(character);
    // The view is hidden but stays registered, so ShowView can bring it back after a revival and
    // RemoveView still finds it when the character despawns.
    if (view && !view->get_gameObject()->GetComponent<CharacterAnimationDriver>())
        view->SetVisible(false);
}

void SceneViewManager::OnRewardDropped(WeightedTable*, OrvanEngine::Vector3 position, Reward* reward)
{
    // The squared length is compared, so the limit of about 1e-10 means a distance of about
    // 0.00001: a drop at the very origin shows no indicator, while one at (0.001, 0, 0), with 1e-6
    // squared, does.
    if (!reward || OrvanEngine::Vector3::SqrMagnitude(position) < 9.9999994e-11f)
        return;
    SpawnRewardIndicator(*reward, nullptr, position.x, position.y, position.z);
}

// Works out which indicator a reward gets, and builds the landing that the flight will report to.
// Kind 0 means the reward shows none, and nothing is created for it.
void SceneViewManager::SpawnRewardIndicator(const Reward& reward, const OrvanEngine::Ref<OrvanEngine::Sprite>& icon, float x, float y, float z)
{
    const int32_t kind = RewardIndicator::GetIndicatorKind(reward);
    if (kind == 0)
        return;
    // The indicator keeps its own copy: the dropped record may be granted, merged or dropped meanwhile.
    // Its target readies the HUD's badge for a grouped type before the flight arrives there.
    const bool currency = RewardIndicator::IsCurrencyType(reward.type);
    auto target = std::make_shared<RewardIndicatorTarget>(PendingRewardPresenter::Current(), reward.type);
    // The landing takes over the target by move, so target is empty from here on and only landing
    // may be used.
    auto landing = std::make_shared<TargetPositionLanding>(std::move(target), reward.type, currency ? 1 : 0);
    SpawnIndicator(std::make_shared<Reward>(reward), kind, std::move(landing), currency, icon, x, y, z);
}

// Takes an indicator from the shared pool, places it in the world and starts the motion for its
// kind. Returns an empty ref if there is no pool or the pooled object lacks the component. On
// success the indicator stays in m_Indicators until ReleaseIdleIndicators finds it idle.
OrvanEngine::Ref<RewardIndicator> SceneViewManager::SpawnIndicator(std::shared_ptr<Reward> reward, int32_t kind, std::shared_ptr<IRewardTarget> target,
                                                                   bool currency, const OrvanEngine::Ref<OrvanEngine::Sprite>& icon, float x, float y, float z)
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::IndicatorPool);
    if (!pool)
    {
        LogError(std::string(kLogPrefix) + "no indicator pool; the reward shows no indicator");
        return nullptr;
    }
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = pool->Get();
    const OrvanEngine::Ref<RewardIndicator> indicator = go ? go->GetComponent<RewardIndicator>() : OrvanEngine::Ref<RewardIndicator>();
    if (!indicator)
    {
        LogError(std::string(kLogPrefix) + "the indicator pool made an object without its indicator");
        // The object is of no use here, but it came from the pool and has to go back, or it would
        // stay checked out for good.
        if (go)
            pool->Release(go);
        return nullptr;
    }
    // The pool took it back behind the list's back (a clear): its old entry goes, so it is listed once.
    if (const auto old = std::find(m_Indicators.begin(), m_Indicators.end(), indicator); old != m_Indicators.end())
    {
        LogWarning(std::string(kLogPrefix) + "an indicator still listed came out of the pool again");
        m_Indicators.erase(old);
    }
    go->SetActive(true);
    indicator->Setup(std::move(reward));
    // Parented before it is placed: the position set next is a world position, so the manager's
    // own transform does not shift the indicator.
    indicator->get_CachedTransform()->SetParent(get_transform(), true);
    indicator->get_CachedTransform()->set_position(OrvanEngine::Vector3(x, y, z) + OrvanEngine::Vector3::get_up() * kIndicatorLift);
    // Only kind 1 flies and takes the target with it. For the counting kinds the target is let go
    // when this method returns, so its landing is not reported from here.
    switch (kind)
    {
    case 3: indicator->StartCountB(); break;
    case 2: indicator->StartCountA(); break;
    case 1: indicator->StartFlight(std::move(target), currency, icon); break;
    default: break;
    }
    m_Indicators.push_back(indicator);
    return indicator;
}

void SceneViewManager::Update()
{
    ReleaseIdleIndicators();
    WatchOrderedMove();
}

// Sends the active hero walking to a point and returns whether the order was given. Only a floor
// in phase 4 takes orders. The order itself goes through CharacterOps; the manager merely
// remembers it for the log and GetOrderedMove, so the walk also works without a manager, only
// unwatched.
bool SceneViewManager::OrderHeroMove(float x, float y, float z)
{
    const OrvanEngine::Vector3 point(x, y, z);
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || floor->phase != 4)
    {
        Log(kLogPrefix + std::string("no walk to ") + scene_view_detail::VectorText(point) + ": the floor is not fought");
        return false;
    }
    // A point off the finite world would poison the path search and every later step.
    Character* hero = FloorFight::ActiveHero();
    if (!hero || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    // The target character is null, so the point alone decides where the hero goes.
    // WatchOrderedMove later compares the hero's TargetPoint with this very point.
    CharacterOps::SetTarget(hero, nullptr, point);
    Log(std::string(kLogPrefix) + hero->Name + " walks from " + scene_view_detail::VectorText(AiWorld::PositionOf(*hero)) + " to " +
        scene_view_detail::VectorText(point));
    if (SceneViewManager* manager = Current())
    {
        manager->m_OrderedHero = hero;
        manager->m_OrderedPoint = point;
    }
    return true;
}

// Gives the point of the walk still under way. When it returns false, point is left as the caller
// had it.
bool SceneViewManager::GetOrderedMove(OrvanEngine::Vector3& point) const
{
    if (!m_OrderedHero)
        return false;
    point = m_OrderedPoint;
    return true;
}

// Ends the watch on an ordered walk, either as given up or as reached, and logs which. Clearing
// m_OrderedHero is what ends it; the stored point stays behind and means nothing without the hero.
void SceneViewManager::WatchOrderedMove()
{
    if (!m_OrderedHero)
        return;
    // The hero of the order may be gone (a floor left, a hero switched): compared by address only.
    const Character* hero = FloorFight::ActiveHero();
    // The order of the two tests matters: m_OrderedHero is not null here, so a null hero already
    // differs and TargetPoint is read only from a live, matching hero. The points are compared
    // exactly, since any other target point means a new order has replaced this one.
    if (hero != m_OrderedHero || hero->TargetPoint != m_OrderedPoint)
    {
        Log(std::string(kLogPrefix) + "the walk to " + scene_view_detail::VectorText(m_OrderedPoint) + " was given up" +
            (hero == m_OrderedHero ? " at " + scene_view_detail::VectorText(AiWorld::PositionOf(*hero)) : std::string()));
        m_OrderedHero = nullptr;
        return;
    }
    const OrvanEngine::Vector3 at = AiWorld::PositionOf(*hero);
    // Exactly the arrival distance counts as reached. The given-up test has run by now, so the
    // hero must still hold the ordered point as its target when the arrival is noticed.
    if (OrvanEngine::Vector3::Distance(at, m_OrderedPoint) > AllyTuning::kArrivalDistance)
        return;
    Log(std::string(kLogPrefix) + hero->Name + " reached " + scene_view_detail::VectorText(at) + " walking to " + scene_view_detail::VectorText(m_OrderedPoint));
    m_OrderedHero = nullptr;
}

// Gives indicators that have finished back to the pool and drops refs that have become empty.
// Running ones are left alone.
void SceneViewManager::ReleaseIdleIndicators()
{
    if (m_Indicators.empty())
        return;
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::IndicatorPool);
    // From the back, because erasing moves the later entries down: removing index 1 of 3 shifts
    // index 2 into its place, and that one has been looked at already. Going forwards, it would be
    // skipped.
    for (size_t i = m_Indicators.size(); i-- > 0;)
    {
        // A copy of the ref, not a reference into the list, since the entry is erased before the
        // indicator is stopped and released.
        const OrvanEngine::Ref<RewardIndicator> indicator = m_Indicators[i];
        if (indicator && !indicator->get_IsIdle())
            continue;
        // Off the list before it is back in the pool, so SpawnIndicator does not find it still
        // listed when the pool hands it out again.
        m_Indicators.erase(m_Indicators.begin() + static_cast<std::ptrdiff_t>(i));
        if (!indicator)
            continue;
        indicator->Stop();
        if (pool)
            pool->Release(indicator->get_gameObject());
    }
}

// The health bar's part of a view's log line. It is empty when the character has no bar, which
// differs from a bar that exists but is hidden. A fill of -1 means the bar has no active slider.
std::string SceneViewManager::BarText(const Character* character) const
{
    const OrvanEngine::Ref<FloatingHealthBar> bar = m_HealthBars ? m_HealthBars->GetBar(character) : OrvanEngine::Ref<FloatingHealthBar>();
    if (!bar)
        return std::string();
    if (!bar->get_IsShown())
        return ", bar hidden";
    // The bar's centre in screen pixels (from the lower left) and the fill it shows.
    const OrvanEngine::Vector3 p = bar->get_transform()->get_position();
    const OrvanEngine::Ref<AnimatedSlider> slider = bar->get_ActiveSlider();
    char text[120];
    std::snprintf(text, sizeof(text), ", bar %d at (%.2f, %.2f) fill %.4f%s", static_cast<int>(bar->get_Style()), static_cast<double>(p.x), static_cast<double>(p.y),
                  slider ? static_cast<double>(slider->get_Value()) : -1.0, slider && slider->get_IsAnimating() ? " easing" : "");
    return text;
}

std::string SceneViewManager::StatusFlashText(CharacterView::FlashState state)
{
    switch (state)
    {
    case CharacterView::FlashState::Stunned:
        return ", flashed in status colour A";
    case CharacterView::FlashState::StatusB:
        return ", flashed in status colour B";
    case CharacterView::FlashState::StatusC:
        return ", flashed in status colour C";
    default:
        return std::string();
    }
}

// Written only when the size aimed for differs from exactly 1, however far the view has grown so
// far. A view growing towards 1.5 and now at 1.2 gives " size 1.2000 of 1.500".
std::string SceneViewManager::SizeText(const CharacterView& view)
{
    // Only a size its buffs give it: the growth of a new arrival stays unlisted.
    if (view.get_TargetScale() == 1.0f)
        return std::string();
    char text[64];
    std::snprintf(text, sizeof(text), " size %.4f of %.3f", static_cast<double>(view.get_transform()->get_localScale().x), static_cast<double>(view.get_TargetScale()));
    return text;
}

// Empty without a shadow. Of the scale only x is written, so the line does not show a shadow that
// is stretched along another axis.
std::string SceneViewManager::ShadowText(const CharacterView& view)
{
    const OrvanEngine::Ref<BlobShadow> shadow = view.get_BlobShadow();
    if (!shadow)
        return std::string();
    if (!shadow->get_IsShown())
        return ", shadow hidden";
    // Where the disc lies and the colour it is drawn in.
    const OrvanEngine::Vector3 p = shadow->get_transform()->get_position();
    const OrvanEngine::Vector3 s = shadow->get_transform()->get_lossyScale();
    const OrvanEngine::Color c = shadow->get_Colour();
    char text[160];
    std::snprintf(text, sizeof(text), ", shadow at (%.4f, %.4f, %.4f) size %.4f colour (%.4f, %.4f, %.4f)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z), static_cast<double>(s.x), static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b));
    return text;
}

// Writes the whole scene to the log: camera and its follower, live scene objects, bars,
// indicators, each view with its gear, effects, view factory and shader values. It changes
// nothing, so it can be called at any moment; missing parts are left out or written as "none".
void SceneViewManager::LogViews() const
{
    const OrvanEngine::Ref<OrvanEngine::Transform> rig = m_SceneCamera ? m_SceneCamera->get_Rig() : OrvanEngine::Ref<OrvanEngine::Transform>();
    const ISceneCameraController* controller = m_SceneCamera ? m_SceneCamera->get_Controller() : nullptr;
    const Character* target = controller ? controller->get_Target() : nullptr;
    const OrvanEngine::Ref<CharacterView> targetView = GetCharacterView(target);
    const std::string targetName = targetView ? targetView->get_CharacterName() : std::string("none");
    const EffectsManager* effects = EffectsManager::Current();
    Log(std::string(kLogPrefix) + std::to_string(m_Views.size()) + " views, rig " + (rig ? scene_view_detail::VectorText(rig->get_position()) : "none") +
        ", target " + targetName + ", ready " + (m_IsReady ? "yes" : "no") + ", effects " + std::to_string(effects ? effects->get_LiveCount() : 0));
    // A rig can only have come from the scene camera, so inside this block m_SceneCamera is used
    // without another test.
    if (rig)
    {
        const OrvanEngine::Quaternion q = rig->get_rotation();
        const OrvanEngine::Ref<OrvanEngine::Camera> camera = m_SceneCamera->get_Camera();
        char text[200];
        std::snprintf(text, sizeof(text), "camera rotation (%.6f, %.6f, %.6f, %.6f), field of view %.4f, %s", static_cast<double>(q.x), static_cast<double>(q.y),
                      static_cast<double>(q.z), static_cast<double>(q.w), camera ? static_cast<double>(camera->get_fieldOfView()) : 0.0,
                      camera && camera->get_enabled() ? "filming" : "off");
        Log(std::string(kLogPrefix) + text + ", offset " + scene_view_detail::VectorText(m_SceneCamera->get_TargetOffset()));
        // The type of the controller decides which details are logged. A null controller fails
        // each cast and reaches the last branch, which names the kind unless it is
        // kFollowController. The two CharacterFollowRig types are different classes, one in Game
        // and one in Hud, so the qualifier in the cast matters.
        if (const auto* pullback = dynamic_cast<const Hud::SpeedPullbackFollower*>(controller))
        {
            std::snprintf(text, sizeof(text), "follower pullback, pull-back %.4f", static_cast<double>(pullback->get_Pullback()));
            Log(std::string(kLogPrefix) + text);
        }
        else if (const auto* follow = dynamic_cast<const CharacterFollowRig*>(controller))
            Log(std::string(kLogPrefix) + "follower rig, desired " + scene_view_detail::VectorText(follow->get_DesiredPosition()) + ", speed " +
                std::to_string(static_cast<int>(follow->followSpeed)) + ", candidate " + std::to_string(follow->get_ChosenCandidate()));
        else if (const auto* chase = dynamic_cast<const Hud::CharacterFollowRig*>(controller))
        {
            const OrvanEngine::Vector3 h = chase->get_Heading();
            std::snprintf(text, sizeof(text), "follower chase, heading (%.6f, %.6f, %.6f)", static_cast<double>(h.x), static_cast<double>(h.y), static_cast<double>(h.z));
            Log(std::string(kLogPrefix) + text);
        }
        else if (m_SceneCamera->get_ControllerKind() != Hud::CameraFollowerKinds::kFollowController)
            Log(std::string(kLogPrefix) + "follower " + SceneCamera::ControllerName(m_SceneCamera->get_ControllerKind()));
        if (const OrvanEngine::Ref<CameraBackdrop> distant = m_SceneCamera->get_CameraBackdrop(); distant != nullptr)
            Log(distant->Describe());
        if (const OrvanEngine::Ref<Hud::ParallaxBackground> backdrop = m_SceneCamera->get_Backdrop(); backdrop != nullptr)
            for (const OrvanEngine::Ref<Hud::ParallaxLayer>& layer : backdrop->get_Layers())
                if (layer != nullptr)
                    Log(std::string(kLogPrefix) + "backdrop layer " + OrvanEngine::ToUTF8(layer->get_gameObject()->get_name()) + " at " +
                        scene_view_detail::VectorText(layer->get_transform()->get_position()));
    }
    for (const Hud::CameraYawFollower* yaw : Hud::CameraYawFollower::Live())
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> own = yaw->get_transform();
        char text[160];
        std::snprintf(text, sizeof(text), ", yaw %.4f", static_cast<double>(own->get_eulerAngles().y));
        std::string child;
        if (yaw->counterRotated)
        {
            char heading[120];
            // The object's name has no fixed length. A long one is cut at the buffer's end, and
            // the yaw behind it is then lost from the line.
            std::snprintf(heading, sizeof(heading), ", its %s at world yaw %.4f", OrvanEngine::ToUTF8(yaw->counterRotated->get_gameObject()->get_name()).c_str(),
                          static_cast<double>(yaw->counterRotated->get_eulerAngles().y));
            child = heading;
        }
        Log(std::string(kLogPrefix) + "yaw follower " + OrvanEngine::ToUTF8(yaw->get_gameObject()->get_name()) + " at " + scene_view_detail::VectorText(own->get_position()) +
            text + child);
    }
    for (const SecondaryMotionRig* trailing : SecondaryMotionRig::Live())
        Log(std::string(kLogPrefix) + trailing->Describe());
    for (const GlowSprite* glow : GlowSprite::Live())
    {
        const OrvanEngine::Vector3 s = glow->get_transform()->get_lossyScale();
        const OrvanEngine::Color c = glow->get_Colour();
        char text[200];
        std::snprintf(text, sizeof(text), " size %.4f colour (%.4f, %.4f, %.4f), %s", static_cast<double>(s.x), static_cast<double>(c.r), static_cast<double>(c.g),
                      static_cast<double>(c.b), glow->get_IsShown() ? "shown" : "hidden");
        Log(std::string(kLogPrefix) + "glow " + OrvanEngine::ToUTF8(glow->get_gameObject()->get_name()) + " at " +
            scene_view_detail::VectorText(glow->get_transform()->get_position()) + text);
    }
    for (const SceneDecoration* decoration : SceneDecoration::Live())
    {
        std::string hidden;
        // The first name brings the label, the others only a space. With 5 renderers of which a
        // and b are hidden, the line reads "3 of 5 renderers shown, hidden a b".
        for (const std::string& name : decoration->get_Hidden())
            hidden += (hidden.empty() ? ", hidden " : " ") + name;
        const int32_t count = decoration->get_RendererCount();
        Log(std::string(kLogPrefix) + "decoration " + OrvanEngine::ToUTF8(decoration->get_gameObject()->get_name()) + " at " +
            scene_view_detail::VectorText(decoration->get_transform()->get_position()) + " size " +
            scene_view_detail::VectorText(decoration->get_transform()->get_lossyScale()) + ", " +
            std::to_string(count - static_cast<int32_t>(decoration->get_Hidden().size())) + " of " + std::to_string(count) + " renderers shown" + hidden +
            (decoration->get_enabled() ? ", breathing" : ", resting"));
    }
    for (Hud::PathFollower* shuttle : Hud::PathFollower::Live())
        if (!shuttle->get_IsIdle())
            Log(std::string(kLogPrefix) + "shuttle " + OrvanEngine::ToUTF8(shuttle->get_gameObject()->get_name()) + " at " +
                scene_view_detail::VectorText(shuttle->get_transform()->get_position()) + " size " +
                scene_view_detail::VectorText(shuttle->get_transform()->get_lossyScale()) + ", heading for waypoint " + std::to_string(shuttle->index));
    if (m_HealthBars)
        m_HealthBars->LogBars();
    for (const OrvanEngine::Ref<RewardIndicator>& indicator : m_Indicators)
        if (indicator)
            Log(std::string(kLogPrefix) + "reward indicator " + std::to_string(indicator->get_Kind()) + " " + indicator->get_Stage() + " at " +
                scene_view_detail::VectorText(indicator->get_CachedTransform()->get_position()));
    for (const OrvanEngine::Ref<CharacterView>& view : m_Views)
        if (view)
        {
            // Turn and place are read from the model root rather than the view's own transform, so
            // a model moved within its view, as in a hop, is logged where it is drawn.
            const OrvanEngine::Quaternion r = view->get_ModelRoot()->get_rotation();
            char turned[120];
            std::snprintf(turned, sizeof(turned), " turned (%.6f, %.6f, %.6f, %.6f)", static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.z),
                          static_cast<double>(r.w));
            Log(std::string(kLogPrefix) + OrvanEngine::ToUTF8(view->get_gameObject()->get_name()) + (view->get_gameObject()->get_activeSelf() ? " shown" : " hidden") +
                " at " + scene_view_detail::VectorText(view->get_ModelRoot()->get_position()) + turned + SizeText(*view) + (view->get_IsFlashing() ? " flashing" : "") +
                BarText(view->get_Character()) + ShadowText(*view) + StatusFlashText(view->get_FlashState()));
            // Slot one, the slot-two pieces and slot three are put in one list, so that all go
            // through the same line. Empty slots come in as empty refs and are passed over in the
            // loop.
            std::vector<OrvanEngine::Ref<EquipmentVisual>> worn{view->get_SlotOneVisual()};
            worn.insert(worn.end(), view->get_SlotTwoVisuals().begin(), view->get_SlotTwoVisuals().end());
            worn.push_back(view->get_SlotThreeVisual());
            // A piece counts as hidden when it is switched off itself or when its whole view is
            // inactive, since a visible piece on a hidden view is not drawn either.
            for (const OrvanEngine::Ref<EquipmentVisual>& piece : worn)
                if (piece)
                    Log(std::string(kLogPrefix) + OrvanEngine::ToUTF8(view->get_gameObject()->get_name()) + " wears " + piece->get_AssetKey() + " at " +
                        scene_view_detail::VectorText(piece->get_transform()->get_position()) + " size " +
                        scene_view_detail::VectorText(piece->get_transform()->get_lossyScale()) + (piece->get_IsVisible() && view->get_gameObject()->get_activeInHierarchy() ? "" : ", hidden"));
            if (const ProceduralMeshEffect* glow = view->get_WeaponGlow(); glow && glow->get_IsShown())
            {
                char text[64];
                std::snprintf(text, sizeof(text), " opacity %.3f width %.4f", static_cast<double>(glow->get_Opacity()), static_cast<double>(glow->width));
                Log(std::string(kLogPrefix) + OrvanEngine::ToUTF8(view->get_gameObject()->get_name()) + "'s " + view->get_SlotOneVisual()->get_AssetKey() + " glows at " +
                    scene_view_detail::VectorText(glow->get_Middle()) + text);
            }
        }
    if (effects)
        effects->LogEffects();
    Log(DescribeViewFactory());
    // Last, under its own name: what the shaders were last given.
    if (const OrvanEngine::Ref<SceneShaderGlobals> globals = m_SceneCamera ? m_SceneCamera->get_ShaderGlobals() : OrvanEngine::Ref<SceneShaderGlobals>())
    {
        // The scale and offset are worked out again from the component's fields as they stand now,
        // in the same form the shaders use, and not read back from the graphics side.
        const SceneShaderRange range = SceneShaderGlobals::RangeTerms(globals->rangeEnabled, globals->rangeStart, globals->rangeEnd);
        char text[160];
        std::snprintf(text, sizeof(text), "range scale %.6g offset %.6g, values %g %g %g", static_cast<double>(range.scale), static_cast<double>(range.offset),
                      static_cast<double>(globals->valueA), static_cast<double>(globals->valueB), static_cast<double>(globals->valueC));
        Log("Shader globals: focus " + scene_view_detail::VectorText(globals->get_FocusPoint()) + ", " + text + ", published " +
            std::to_string(globals->get_PublishCount()) + " times");
    }
}

// Only fetches the frame's time; the shake itself is in Step, which takes the seconds as an
// argument and so does not depend on the engine's clock.
void CameraShake::Update() { Step(OrvanEngine::Time::get_deltaTime()); }

// Tells the script engine which classes, methods and fields exist here. The names are plain text
// beside the members they stand for, and the compiler does not check that the two agree: after
// renaming a member, its text has to be looked at by hand. Methods left out, such as the event
// handlers, are reached only from C++.
void RegisterSceneViewClasses(OrvanEngine::ScriptImageBuilder& img)
{
    RegisterEffectsManagerClasses(img);
    img.Class<CharacterView>("Game", "CharacterView")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEnable", &CharacterView::OnEnable)
        .Method("OnDisable", &CharacterView::OnDisable)
        .Method("Update", &CharacterView::Update);
    RegisterEquipmentVisualClasses(img);
    img.Class<FloatingHealthBar>("Game", "FloatingHealthBar")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("HeroGroup", &FloatingHealthBar::HeroGroup)
        .Field("OrdinaryGroup", &FloatingHealthBar::OrdinaryGroup)
        .Field("EliteGroup", &FloatingHealthBar::EliteGroup)
        .Field("HeroSlider", &FloatingHealthBar::HeroSlider)
        .Field("OrdinarySlider", &FloatingHealthBar::OrdinarySlider)
        .Field("EliteSlider", &FloatingHealthBar::EliteSlider)
        .Method("Awake", &FloatingHealthBar::Awake)
        .Method("LateUpdate", &FloatingHealthBar::LateUpdate);
    img.Class<BlobShadow>("Game", "BlobShadow")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Tint", &BlobShadow::Tint)
        .Field("KeepTint", &BlobShadow::KeepTint)
        .Field("Intensity", &BlobShadow::Intensity)
        .Field("KeepIntensity", &BlobShadow::KeepIntensity)
        .Field("FixedHeight", &BlobShadow::FixedHeight)
        .Field("AlwaysShown", &BlobShadow::AlwaysShown)
        .Method("Awake", &BlobShadow::Awake)
        .Method("LateUpdate", &BlobShadow::LateUpdate);
    // It has no methods to register: the lighting does no work per frame and acts only when the
    // manager calls Add or Apply.
    img.Class<SceneLightingController>("Game", "SceneLightingController").Base<OrvanEngine::MonoBehaviour>();
    RegisterGlowSpriteClasses(img);
    RegisterModelAssemblerClasses(img);
    RegisterSecondaryMotionRigClasses(img);
    RegisterPositionProviderClasses(img);
    img.Class<FloatingHealthBars>("Game", "FloatingHealthBars")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &FloatingHealthBars::Awake)
        .Method("OnEnable", &FloatingHealthBars::OnEnable)
        .Method("OnDisable", &FloatingHealthBars::OnDisable);
    img.Class<CameraShake>("Game", "CameraShake").Base<OrvanEngine::MonoBehaviour>().Method("Update", &CameraShake::Update);
    img.Class<BackgroundCamera>("Game", "BackgroundCamera").Base<OrvanEngine::MonoBehaviour>();
    img.Class<SceneShaderGlobals>("Game", "SceneShaderGlobals")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("primaryColour", &SceneShaderGlobals::primaryColour)
        .Field("secondaryColour", &SceneShaderGlobals::secondaryColour)
        .Field("valueA", &SceneShaderGlobals::valueA)
        .Field("valueB", &SceneShaderGlobals::valueB)
        .Field("rangeStart", &SceneShaderGlobals::rangeStart)
        .Field("rangeEnd", &SceneShaderGlobals::rangeEnd)
        .Field("tertiaryColour", &SceneShaderGlobals::tertiaryColour)
        .Field("valueC", &SceneShaderGlobals::valueC)
        .Method("Awake", &SceneShaderGlobals::Awake)
        .Method("Update", &SceneShaderGlobals::Update);
    img.Class<FollowCameraController>("Game", "FollowCameraController")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &FollowCameraController::Awake)
        .Method("Update", &FollowCameraController::Update);
    // Unqualified, so this is the class in Game itself; the one of the same name in Hud is not
    // registered here.
    img.Class<CharacterFollowRig>("Game", "CharacterFollowRig")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("followSpeed", &CharacterFollowRig::followSpeed)
        .Field("turnToTarget", &CharacterFollowRig::turnToTarget)
        .Field("keepVisible", &CharacterFollowRig::keepVisible)
        .Field("autoStep", &CharacterFollowRig::autoStep)
        .Field("lookHeight", &CharacterFollowRig::lookHeight)
        .Method("Awake", &CharacterFollowRig::Awake)
        .Method("Update", &CharacterFollowRig::Update);
    img.Class<SceneCamera>("Game", "SceneCamera")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("effectAnchor", &SceneCamera::effectAnchor)
        .Field("ambientPoint", &SceneCamera::ambientPoint)
        .Method("Awake", &SceneCamera::Awake)
        .Method("OnEnable", &SceneCamera::OnEnable)
        .Method("OnDisable", &SceneCamera::OnDisable)
        .Method("LateUpdate", &SceneCamera::LateUpdate);
    RegisterFloorClickMoverClass(img);
    // The per-frame and life-cycle methods must be listed here for the engine to know them by
    // name. LogViews is listed as well, though within this code it is called from C++ by the
    // console command and on quitting.
    img.Class<SceneViewManager>("Game", "SceneViewManager")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &SceneViewManager::Awake)
        .Method("OnEnable", &SceneViewManager::OnEnable)
        .Method("OnDisable", &SceneViewManager::OnDisable)
        .Method("Update", &SceneViewManager::Update)
        .Method("LateUpdate", &SceneViewManager::LateUpdate)
        .Method("OnApplicationQuit", &SceneViewManager::OnApplicationQuit)
        .Method("LogViews", &SceneViewManager::LogViews);
}
} // namespace Game
