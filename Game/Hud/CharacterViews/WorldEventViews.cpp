/*
 * Drives three independent components that react to the fight's world. One walks an object back
 * and forth along waypoints. The second listens for loaded floors and keeps a copy of a
 * path-following prefab while the floor is of its kind, handing that copy its points. The third
 * listens for resolved attacks and, on those of its own character, rolls an upgrade's chance to
 * start an effect. Both listeners subscribe when enabled and unsubscribe when disabled, with a
 * flag keeping the two paired.
 */
#include "Game/Hud/CharacterViews/WorldEventViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Object.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
using OrvanEngine::Ref;
using OrvanEngine::Transform;
using OrvanEngine::Vector3;

namespace worldviews_detail
{
// Counts the entries that still refer to a transform; a null list gives 0. Callers compare the
// result with the list's length: three entries with one hole give 2, so the path is refused.
int32_t LiveWaypoints(const Ref<TransformList>& list)
{
    int32_t n = 0;
    if (list)
        for (const Ref<Transform>& t : *list)
            n += static_cast<bool>(t);
    return n;
}

std::string ObjectName(const OrvanEngine::MonoBehaviour& b) { return OrvanEngine::ToUTF8(b.get_gameObject()->get_name()); }

// Holds raw pointers that keep nothing alive, so a follower has to leave through OnDisable before
// it is destroyed. Being a local static, the list is built on first use, whichever follower asks
// first.
std::vector<PathFollower*>& LiveFollowers()
{
    static std::vector<PathFollower*> live;
    return live;
}
} // namespace worldviews_detail

const std::vector<PathFollower*>& PathFollower::Live() { return worldviews_detail::LiveFollowers(); }

void PathFollower::OnEnable()
{
    auto& live = worldviews_detail::LiveFollowers();
    // Enabling twice must not list a follower twice.
    if (std::find(live.begin(), live.end(), this) == live.end())
        live.push_back(this);
}

void PathFollower::OnDisable()
{
    auto& live = worldviews_detail::LiveFollowers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Moves the follower to the first waypoint, turned towards the second, and stores the path. A
// refused list clears the old path and leaves the transform untouched. The index is not reset: at
// 0 the follower already stands on its target, so the next step moves on to waypoint 1.
bool PathFollower::SetPath(const Ref<TransformList>& waypoints)
{
    // Every waypoint is read each frame: a list with a hole would stop it half-way.
    if (!waypoints || waypoints->Length() < 2 || worldviews_detail::LiveWaypoints(waypoints) != waypoints->Length())
    {
        LogWarning("Path follower: " + worldviews_detail::ObjectName(*this) + " needs a path of two or more waypoints; it stays idle");
        path = nullptr;
        return false;
    }
    const Ref<Transform> own = get_transform();
    // Detached with its world pose kept, so no parent's movement is added to the walk. A spawned
    // copy therefore no longer goes with its spawner's object and has to be destroyed explicitly.
    own->SetParent(nullptr, true);
    const Vector3 first = (*waypoints)[0]->get_position();
    own->set_position(first);
    const Vector3 heading = (*waypoints)[1]->get_position() - first;
    // Two first waypoints at the same place give no direction, so the rotation is kept.
    if (heading != Vector3())
        own->set_forward(heading.get_normalized());
    // Its own list: the spawner's stays whole when this copy is destroyed and its fields cleared.
    path = OrvanEngine::New<TransformList>(waypoints->Length());
    for (int32_t i = 0; i < waypoints->Length(); ++i)
        (*path)[i] = (*waypoints)[i];
    return true;
}

Ref<Transform> PathFollower::GetCurrentWaypoint()
{
    if (!path || path->Length() < 2)
        return nullptr;
    // The index is a registered field and may hold a value outside this path; clamping keeps the
    // lookups below in range.
    index = std::clamp(index, 0, path->Length() - 1);
    Ref<Transform> target = (*path)[index];
    if (target && Vector3::Distance(get_transform()->get_position(), target->get_position()) <= kArrivalDistance)
    {
        // One advance at most per call. With two or more waypoints the clamped index stays in
        // range: from 0 it goes to 1, from the last to the one before.
        Advance();
        target = (*path)[index];
    }
    return target;
}

// Turns round at both ends without repeating them: three waypoints are visited as 0, 1, 2, 1, 0.
// It needs at least two, since with one the start is also the end and the index would drop to -1.
void PathFollower::Advance()
{
    const int32_t last = path ? path->Length() - 1 : 0;
    if (index == 0)
        direction = kOutward;
    if (index == last)
        direction = kBack;
    if (direction == kBack)
        --index;
    else if (direction == kOutward)
        ++index;
}

void PathFollower::Update() { Step(OrvanEngine::Time::get_deltaTime()); }

void PathFollower::Step(float delta)
{
    if (!path)
        return;
    const Ref<Transform> target = GetCurrentWaypoint();
    // A waypoint destroyed under it: it holds where it is.
    if (!target)
        return;
    const Ref<Transform> own = get_transform();
    const Vector3 way = (target->get_position() - own->get_position()).get_normalized();
    // Speed is in world units per second: speed 2 over a delta of 0.5 moves one unit towards the
    // target.
    own->set_position(own->get_position() + way * (speed * delta));
    // Turned with its own up, so the roll it has spun so far stays.
    if (way != Vector3())
        own->set_rotation(OrvanEngine::Quaternion::LookRotation(way, own->get_up()));
    // Spun after the turn, about the forward axis the turn has just set. The up vector this leaves
    // is what the next step's turn starts from, so the roll builds up over frames.
    if (!OrvanEngine::Mathf::Approximately(spinSpeed, 0.0f))
        own->Rotate(own->get_forward(), spinSpeed * delta, OrvanEngine::Space::World);
}

std::string FloorKindPrefabSpawner::Name() const { return worldviews_detail::ObjectName(*this); }

// Decides once per enabling whether floor events may spawn anything. The prefab is loaded the
// first time its path exists and kept for later calls, while the points are counted afresh.
void FloorKindPrefabSpawner::Validate()
{
    const std::string path = OrvanEngine::ToUTF8(prefab);
    if (!m_Source && !path.empty() && ResourceUtil::Exists(path))
        m_Source = SoftCast<OrvanEngine::GameObject>(ResourceUtil::LoadAny(path));
    const bool follows = m_Source && m_Source->GetComponent<PathFollower>();
    m_Valid = points && points->Length() > 1 && worldviews_detail::LiveWaypoints(points) == points->Length() && follows;
    if (!m_Valid)
        LogWarning("Floor kind spawner: " + Name() + " needs two or more points and a prefab with a path follower" +
                   (follows ? std::string() : " ('" + path + "' is none)") + "; it spawns nothing");
}

void FloorKindPrefabSpawner::OnEnable()
{
    // Runs before the early return, so a bad setup is reported even when there is no event service
    // or the handler is already registered.
    Validate();
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || m_Subscribed)
        return;
    m_Subscribed = true;
    events->add_FloorSceneLoaded(GameEvent005Handler::Bind<&FloorKindPrefabSpawner::OnFloorSceneLoaded>(Ref<FloorKindPrefabSpawner>(this)));
}

// Only ends the listening; a copy already spawned stays until Despawn runs.
void FloorKindPrefabSpawner::OnDisable()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_FloorSceneLoaded(GameEvent005Handler::Bind<&FloorKindPrefabSpawner::OnFloorSceneLoaded>(Ref<FloorKindPrefabSpawner>(this)));
}

void FloorKindPrefabSpawner::OnFloorSceneLoaded(Battlefield* field)
{
    const FloorState* floor = field ? field->floorState : nullptr;
    // A missing field, floor state or definition reads as kind -1.
    const int32_t kind = floor && floor->definition ? floor->definition->get_FloorKind() : -1;
    if (m_Valid && kind == floorKind)
        Spawn();
    else
        Despawn();
}

void FloorKindPrefabSpawner::Spawn()
{
    // Loading another floor of the same kind replaces the copy, which starts again from the first
    // point, rather than adding a second.
    Despawn();
    if (!m_Source)
        return;
    const Ref<OrvanEngine::GameObject> copy = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(m_Source), "OrvanEngine.GameObject");
    m_Instance = copy ? copy->GetComponent<PathFollower>() : nullptr;
    if (!m_Instance)
        return;
    copy->get_transform()->SetParent(get_transform(), false);
    // Has to follow the parenting: SetPath detaches the copy and places it in world space. In the
    // other order the copy would end up under the spawner, with its world pose read as a local
    // one.
    m_Instance->SetPath(points);
    Log("Floor kind spawner: " + Name() + " spawned " + OrvanEngine::ToUTF8(copy->get_name()) + " on " + std::to_string(points->Length()) +
        " points for floor kind " + std::to_string(floorKind));
}

void FloorKindPrefabSpawner::Despawn()
{
    if (!m_Instance)
        return;
    // Destroys the whole object, not just the follower component. Clearing the reference makes a
    // repeated call do nothing and log nothing.
    OrvanEngine::Object::Destroy(m_Instance->get_gameObject());
    m_Instance = nullptr;
    Log("Floor kind spawner: " + Name() + " removed its copy");
}

void HitProcTrigger::Start() { m_View = GetComponent<CharacterView>(); }

// Null until Start has found the view, and whenever the view has no character.
Character* HitProcTrigger::get_Character() const
{
    const CharacterView* view = dynamic_cast<const CharacterView*>(m_View.Get());
    return view ? view->get_Character() : nullptr;
}

// Returns -1 for a missing prototype or a locked upgrade, which keeps "does not have it" apart
// from an unlocked upgrade whose sum is 0.
float HitProcTrigger::ChanceOf(const Character& character, int32_t key)
{
    if (!character.Prototype || !character.Prototype->LevelModifiers.IsUnlockedById(kUnlockTier, key))
        return -1.0f;
    return character.Prototype->LevelModifiers.SumUnlockedById(kUnlockTier, key);
}

void HitProcTrigger::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || m_Subscribed)
        return;
    m_Subscribed = true;
    events->add_AttackResolved(GameEvent020Handler::Bind<&HitProcTrigger::OnAttackResolved>(Ref<HitProcTrigger>(this)));
}

void HitProcTrigger::OnDisable()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_AttackResolved(GameEvent020Handler::Bind<&HitProcTrigger::OnAttackResolved>(Ref<HitProcTrigger>(this)));
}

void HitProcTrigger::OnAttackResolved(Character* attacker, Vector3, bool)
{
    Character* own = get_Character();
    // The null test matters: without it, a null attacker would equal a missing own character, and
    // the code below would dereference null.
    if (!attacker || attacker != own)
        return;

    const float chance = ChanceOf(*own, upgradeKey);
    if (chance < 0.0f)
        return;
    // Drawn only once the attacker and the upgrade are confirmed, so other characters' attacks and
    // locked upgrades use up no random value. Moving this line up would shift the draws that
    // follow it.
    const float draw = GameRandom::Value();
    char text[96];
    std::snprintf(text, sizeof(text), " draws %.4f against %.4f", static_cast<double>(draw), static_cast<double>(chance));
    const std::string who = "Hit proc: " + own->Name + text;
    // A draw equal to the chance succeeds: against 0.25, draws of 0.2 and 0.25 pass and 0.3 fails.
    // Written as a negation so that a NaN chance fails too.
    if (!(draw <= chance))
    {
        Log(who);
        return;
    }
    // A kind without a definition would end the ability service's start with a null reference.
    if (!AbilityDefinitions::Find(effectKind))
    {
        // Warned once per component, as this can come up on each successful roll.
        if (!m_WarnedKind)
            LogWarning(who + ": effect kind " + std::to_string(effectKind) + " has no definition; nothing is set off");
        m_WarnedKind = true;
        return;
    }
    const Ref<CombatService> combat = ServiceRegistry::get_CombatService();
    if (!combat)
        return;
    // Logged after the service check, so the line appears only when an action is really requested.
    Log(who + ", sets off effect kind " + std::to_string(effectKind));
    combat->StartAction(*own, effectKind, nullptr, -1.0f);
}

void RegisterWorldEventViewClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // The index and direction are registered along with the path, so they can be set from outside
    // SetPath; GetCurrentWaypoint clamps the index for that reason.
    img.Class<PathFollower>("Game.Hud", "PathFollower")
        .Base<MonoBehaviour>()
        .Field("speed", &PathFollower::speed)
        .Field("spinSpeed", &PathFollower::spinSpeed)
        .Field("path", &PathFollower::path)
        .Field("index", &PathFollower::index)
        .Field("direction", &PathFollower::direction)
        .Method("OnEnable", &PathFollower::OnEnable)
        .Method("OnDisable", &PathFollower::OnDisable)
        .Method("Update", &PathFollower::Update);
    img.Class<FloorKindPrefabSpawner>("Game.Hud", "FloorKindPrefabSpawner")
        .Base<MonoBehaviour>()
        .Field("floorKind", &FloorKindPrefabSpawner::floorKind)
        .Field("points", &FloorKindPrefabSpawner::points)
        .Field("prefab", &FloorKindPrefabSpawner::prefab)
        .Method("OnEnable", &FloorKindPrefabSpawner::OnEnable)
        .Method("OnDisable", &FloorKindPrefabSpawner::OnDisable)
        .Method("OnDestroy", &FloorKindPrefabSpawner::OnDestroy);
    img.Class<HitProcTrigger>("Game.Hud", "HitProcTrigger")
        .Base<MonoBehaviour>()
        .Field("upgradeKey", &HitProcTrigger::upgradeKey)
        .Field("effectKind", &HitProcTrigger::effectKind)
        .Method("Start", &HitProcTrigger::Start)
        .Method("OnEnable", &HitProcTrigger::OnEnable)
        .Method("OnDisable", &HitProcTrigger::OnDisable);
}
} // namespace Game::Hud
