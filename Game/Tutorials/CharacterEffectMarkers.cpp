/*
 * Turns four game events into markers on characters. A started effect runs through Add, which
 * needs a material for the kind, a shared pointer to the character and a pool before it takes a
 * marker; an ended effect, a death or a floor exit leads to one of the removal methods.
 * ActiveMarkers is the state they share: Add appends to it, and the removals take a marker off the
 * list before handing it back to the pool. Subscriptions follow the component being enabled and
 * disabled.
 */
#include "Game/Tutorials/CharacterEffectMarkers.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/MenuPoolFactories.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tutorials/TutorialTasks.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// The marker follows a shared character; the events pass the bare one, found again here.
std::shared_ptr<Character> EffectMarkerTarget(Character* character)
{
    IGameModel* model = ServiceRegistry::get_Game();
    if (!character || !model)
        return nullptr;
    if (const FloorState* floor = model->get_CurrentFloor(); floor && floor->battlefield)
        for (const CharacterRef& c : floor->battlefield->characters)
            if (c.get() == character)
                return c;
    if (Player* player = model->get_Player())
        for (const CharacterRef& c : player->characters)
            if (c.get() == character)
                return c;
    return nullptr;
}

std::string EffectMarkerName(Character* character) { return character ? character->PrototypeName : std::string("(none)"); }
} // namespace

// Called from Start and again from Add, so an effect that begins before Start still finds its
// material. The flag is set before loading, so a missing resource is warned about once and not
// tried again.
void CharacterEffectMarkers::LoadMaterials()
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    for (const auto& [kind, path] : {std::pair<int32_t, const char*>{16, kMaterialPath16}, std::pair<int32_t, const char*>{15, kMaterialPath15}})
        if (MaterialsByKind.count(kind))
            continue;
        else if (const OrvanEngine::Ref<OrvanEngine::Material> material = OrvanEngine::Resources::Load<OrvanEngine::Material>(path))
            MaterialsByKind[kind] = material;
        else
            LogWarning(std::string("Effect markers: no material ") + path);
}

void CharacterEffectMarkers::Start() { LoadMaterials(); }

// m_Subscribed keeps a repeated call from adding the handlers twice. It stays false when there is
// no event service, so a later enable can still subscribe.
void CharacterEffectMarkers::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || m_Subscribed)
        return;
    const OrvanEngine::Ref<CharacterEffectMarkers> self(this);
    events->add_FloorExited(GameEvent004Handler::Bind<&CharacterEffectMarkers::OnFloorExited>(self));
    events->add_CharacterDied(GameEvent013Handler::Bind<&CharacterEffectMarkers::OnCharacterDied>(self));
    events->add_StatusEffectStarted(GameEvent027Handler::Bind<&CharacterEffectMarkers::OnEffectStarted>(self));
    events->add_StatusEffectEnded(GameEvent030Handler::Bind<&CharacterEffectMarkers::OnEffectEnded>(self));
    m_Subscribed = true;
}

// Mirrors OnEnable: an event added there needs its removal here, bound to the same method.
void CharacterEffectMarkers::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || !m_Subscribed)
        return;
    const OrvanEngine::Ref<CharacterEffectMarkers> self(this);
    events->remove_FloorExited(GameEvent004Handler::Bind<&CharacterEffectMarkers::OnFloorExited>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&CharacterEffectMarkers::OnCharacterDied>(self));
    events->remove_StatusEffectStarted(GameEvent027Handler::Bind<&CharacterEffectMarkers::OnEffectStarted>(self));
    events->remove_StatusEffectEnded(GameEvent030Handler::Bind<&CharacterEffectMarkers::OnEffectEnded>(self));
    m_Subscribed = false;
}

// Going with the runner, whose pool goes with it: the markers are not handed back.
void CharacterEffectMarkers::OnDestroy()
{
    // Does nothing if the component was already disabled, because m_Subscribed is false by then.
    OnDisable();
    ActiveMarkers.clear();
}

// Puts one marker on the character for each call. Starting the same kind twice gives two markers,
// and a single Remove takes both.
void CharacterEffectMarkers::Add(Character* character, int32_t kind)
{
    LoadMaterials();
    const auto material = MaterialsByKind.find(kind);
    if (material == MaterialsByKind.end() || !material->second)
    {
        // insert reports true only the first time a kind is added, which limits the warning to one
        // per kind.
        if (m_Warned.insert(kind).second)
            LogWarning("Effect markers: kind " + std::to_string(kind) + " has no material; it is not marked");
        return;
    }
    // Target and pool are both settled before Get, so no marker is taken out that could not be
    // used.
    const std::shared_ptr<Character> target = EffectMarkerTarget(character);
    MarkerPool* pool = Markers();
    if (!target || !pool)
        return;
    const OrvanEngine::Ref<TutorialTargetMarker> marker = pool->Get();
    if (!marker)
        return;
    marker->get_transform()->SetParent(get_transform(), true);
    marker->get_gameObject()->SetActive(true);
    marker->Setup(target, kind, material->second);
    ActiveMarkers.push_back(marker);
    // The mark of the fight stays after the marker goes (a fall takes the markers before the fall's other handlers run).
    target->IsMarked = true;
    Log("Effect markers: a kind " + std::to_string(kind) + " marker on " + EffectMarkerName(character) + " at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

// Looks in order at Pool, the menu side's pool and the runner's. Add and Release each ask anew, so
// Pool should be set before the first marker is taken, or a marker goes back to a different pool
// from the one it came from.
CharacterEffectMarkers::MarkerPool* CharacterEffectMarkers::Markers() const
{
    if (Pool)
        return Pool;
    // The menu side's marker pool; the runner's where the set-up made none.
    if (const std::shared_ptr<Ui::MarkerPool> shared = Ui::ServiceRegistry::Get<Ui::MarkerPool>(Ui::UiService::HudMarkerPool))
        return shared.get();
    TutorialRunner* runner = TutorialRunner::Current();
    return runner ? &runner->GetMarkerPool(MarkTargetTask::kPrefabPath) : nullptr;
}

void CharacterEffectMarkers::Release(const OrvanEngine::Ref<TutorialTargetMarker>& marker)
{
    if (MarkerPool* pool = Markers(); pool && marker)
        pool->Release(marker);
}

void CharacterEffectMarkers::Remove(Character* character, int32_t kind)
{
    // Walking from the end makes erasing harmless to the index: with three markers and a match at
    // 1, the one at 2 moves down to 1, and the loop goes on to 0.
    for (size_t i = ActiveMarkers.size(); i-- > 0;)
    {
        // A copy, not a reference, because the erase below destroys the list's own entry before
        // Release uses the marker.
        const OrvanEngine::Ref<TutorialTargetMarker> marker = ActiveMarkers[i];
        if (!marker || marker->get_Target().get() != character || marker->get_Value() != kind)
            continue;
        ActiveMarkers.erase(ActiveMarkers.begin() + static_cast<std::ptrdiff_t>(i));
        Release(marker);
        Log("Effect markers: the kind " + std::to_string(kind) + " marker leaves " + EffectMarkerName(character) + " at frame " +
            std::to_string(OrvanEngine::Time::get_frameCount()));
    }
}

void CharacterEffectMarkers::RemoveOf(Character* character)
{
    // The kinds are gathered first because Remove erases from ActiveMarkers, which would break a
    // loop over it. Markers of kinds 16, 16 and 15 give two calls, and the first match on 16 does
    // not end the walk.
    std::set<int32_t> kinds;
    for (const OrvanEngine::Ref<TutorialTargetMarker>& marker : ActiveMarkers)
        if (marker && marker->get_Target().get() == character)
            kinds.insert(marker->get_Value());
    for (const int32_t kind : kinds)
        Remove(character, kind);
}

void CharacterEffectMarkers::RemoveAll()
{
    // The list is emptied before anything is released, so the loop runs over a local copy that
    // changes to ActiveMarkers cannot disturb.
    const std::vector<OrvanEngine::Ref<TutorialTargetMarker>> markers = std::move(ActiveMarkers);
    ActiveMarkers.clear();
    for (const OrvanEngine::Ref<TutorialTargetMarker>& marker : markers)
        Release(marker);
}

// Passes on every kind; Add drops those without a material.
void CharacterEffectMarkers::OnEffectStarted(Character* character, SkillKind kind, float, AnyObject) { Add(character, static_cast<int32_t>(kind)); }
void CharacterEffectMarkers::OnEffectEnded(Character* character, SkillKind kind, AnyObject) { Remove(character, static_cast<int32_t>(kind)); }
// A use stopped by its user's fall raises no end: the fall takes the markers instead.
void CharacterEffectMarkers::OnCharacterDied(Character* character, Character*, bool, SkillKind) { RemoveOf(character); }
// Clears the markers whichever floor is named, including those on the player's characters.
void CharacterEffectMarkers::OnFloorExited(FloorState*) { RemoveAll(); }

void RegisterCharacterEffectMarkerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // Lists only the lifecycle methods; the event handlers are reached through the subscriptions
    // made in OnEnable.
    img.Class<CharacterEffectMarkers>("Game", "CharacterEffectMarkers")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Start", &CharacterEffectMarkers::Start)
        .Method("OnEnable", &CharacterEffectMarkers::OnEnable)
        .Method("OnDisable", &CharacterEffectMarkers::OnDisable)
        .Method("OnDestroy", &CharacterEffectMarkers::OnDestroy);
}
} // namespace Game
