#pragma once
// The gameplay bootstrap's services that later subsystems fill in: each is made
// here in its smallest form, with what the registry's readers call, and the
// subsystem that owns it replaces its factory (GameServiceFactories) with the
// full service.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/StatusWatcher.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/SpawnPickTable.h"
#include "Game/Gameplay/Services/EffectClearing.h"
#include "Game/Gameplay/Statistics/LevelRecordTracker.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// P8: the behaviour routines are started on.
class RoutineHostService : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> GetRoutineHost() { return OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this); }
};
// P10: gameplay input.
class GameplayInput : public OrvanEngine::MonoBehaviour
{
public:
    bool get_Enabled() const { return m_Enabled; }
    void set_Enabled(bool on) { m_Enabled = on; }
    // The menus' lock on gameplay input: 1 while a window other than a base screen is coming up.
    int32_t get_MenuLock() const { return m_MenuLock; }
    void SetMenuLock(int32_t value) { m_MenuLock = value; }
    // An animation's short lock: its value while held, 0 once released.
    float get_AnimationLock() const { return m_AnimationLock; }
    void LockForAnimation(float value) { m_AnimationLock = value; }
    void ReleaseAnimationLock() { m_AnimationLock = 0.0f; }
    // The game's speed: the time-scale controller's base scale, under pauses and slow motion.
    // False, with a warning, for a speed it refuses or without a controller.
    bool SetSpeed(float speed);

private:
    bool m_Enabled = true;
    int32_t m_MenuLock = 0;
    float m_AnimationLock = 0.0f;
};
// P11: the effects on characters and the field. Character effects are not
// shown; the field's are the floor's area effects, which the clearing and the
// ending take off the floor.
class EffectService : public OrvanEngine::MonoBehaviour, public IEffectService, public IEffectClearing, public IEffectEnding
{
public:
    void PlayEffect(Character*, AnyObject, bool, bool, int32_t) override {}
    // Each area effect the predicate picks ends; an enemy's, or one whose owner
    // is gone, ends with a survival entry.
    void ClearEffects(Predicate pick, int32_t value) override;
    // The owner's area effects (none: every one) end at once; otherwise they run out.
    void EndEffects(Character* owner, bool atOnce) override;
};
// P12: starts a character's abilities (the ability service, Abilities/AbilityService.h).
class CombatService : public OrvanEngine::MonoBehaviour
{
public:
    // (character, ability kind, target or none, duration: -1 for the kind's own).
    virtual void StartAction(Character&, int32_t, Character*, float) {}
    // Every ability ready again and its uses uncounted.
    virtual void ResetCooldowns() {}
};
// P16: what the floor relay forwards a character or value to.
class FloorService : public OrvanEngine::MonoBehaviour
{
public:
    // Rebuilds the player's companion.
    virtual void OnCompanionChanged(Player*) {}
    void OnCharacterRevived(Character*) {}
    void OnValue(int32_t) {}
};
// P32: the buff service (Combat/BuffService.h).
// P34: gameplay state: whether input and automatic moves wait, and the values
// the hero's power lines show.
class StateService : public OrvanEngine::MonoBehaviour
{
public:
    bool IsBlocked() const { return false; }
    float GetValue() const { return 0.0f; }
    float GetValueFor(const Character&) const { return 0.0f; }
    // The groups that have come so far on the floor the character fights on (none off a
    // floor): the count a hero's definition progress is taken from, so each group of a
    // floor is drawn a little larger than the one before. The reference is not read.
    int32_t GetCountFor(const Character& character, const void* reference) const;
};
// P35: makes a character act toward a point.
class MoveService : public OrvanEngine::MonoBehaviour
{
public:
    void ActToward(Character&, const OrvanEngine::Vector3&) {}
};
// The component services without operations of their own (P13, P14, P15, P17,
// P18, P30, P31, P33, P36, P38, P39).
class SupportService : public OrvanEngine::MonoBehaviour
{
};
// P41: the component of the gameplay scene root.
class GameplaySceneRoot : public OrvanEngine::MonoBehaviour
{
};
// The pooled physics body (P6's items).
class PooledPhysicsBody : public OrvanEngine::MonoBehaviour
{
};

// P40: the status watcher (Combat/StatusWatcher.h).
// Plain services whose tables come with the floors, presets and products.
class ProductRegistry
{
};
// A relay the bootstrap keeps and disposes at teardown.
class IGameplayRelay
{
public:
    virtual ~IGameplayRelay() = default;
    virtual void Dispose() = 0;
};

struct GameServiceFactories
{
    using ComponentFactory = std::function<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)>;
    // By property number; the defaults make the classes above as persistent children.
    static ComponentFactory& Component(GameService property);
    static std::function<std::shared_ptr<StatusWatcher>()>& Watcher();
    static std::function<std::shared_ptr<SpawnPickTable>()>& SpawnPicks();
    static std::function<std::shared_ptr<EnvironmentPresetRegistry>()>& Presets();
    static std::function<std::shared_ptr<DungeonLevelRegistry>()>& DungeonLevels();
    static std::function<std::shared_ptr<ProductRegistry>()>& Products();
    // The area-effect factory of a layer (kinds 1 to 4).
    static std::function<std::shared_ptr<IKeyedObjectFactory<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>, int32_t>>(int32_t layer)>& AreaEffects();
    // Pool sizes per area-effect kind.
    static std::function<std::shared_ptr<const OrderedDict<int32_t, int32_t>>()>& AreaEffectSizes();
    static std::function<std::shared_ptr<IGameplayRelay>(IGameEvents*, IGameModel*)>& ThresholdRelay();
    static std::function<std::shared_ptr<IGameplayRelay>(IGameEvents*, OrvanEngine::Ref<FloorService>)>& FloorRelay();
    // Everything back to the built-in forms.
    static void Reset();
};

// The script classes of the services above (called by the game's registration).
void RegisterGameplayServiceClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
