/*
 * Runs an area effect from its activation to its return to the pool, builds the pool's objects,
 * and drives the behaviour that hosts a state object. Activate fills in the effect and starts its
 * countdown; Update then feeds Step, which lets the effect act and calls End once the time is used
 * up. End releases the object under the kind it reports, so that kind has to match the one the
 * factory made it for. The current floor is looked up afresh at each use, not remembered by the
 * effect.
 */
#include "Game/Gameplay/Combat/AreaEffect.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
FloorState& ActiveFloor() { return Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor()); }
} // namespace

void AreaEffect::Awake() { m_Transform = get_transform(); }

void AreaEffect::Activate(Character* owner, const AreaEffectProperties& properties, float x, float y, float z)
{
    // Owner, position, countdown and floor listing are all in place before OnActivated and the
    // start event, so the hook and the listeners can read any of them.
    m_Owner = owner;
    Deref(m_Transform).set_position(OrvanEngine::Vector3(x, y, z));
    m_Properties = properties;
    m_Remaining = properties.Duration;
    ActiveFloor().areaEffects.push_back(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this));
    OnActivated();
    Deref(ServiceRegistry::get_Events()).RaiseAreaEffectStarted(this);
}

void AreaEffect::Update() { Step(OrvanEngine::Time::get_deltaTime(), OrvanEngine::Time::get_timeScale()); }

// The effect acts before its time is counted down, so it also acts in its last frame, and one with
// a duration of 0 still acts once. With a duration of 1 and steps of 0.4 the rest goes 0.6, 0.2,
// -0.2: three ticks, then End.
void AreaEffect::Step(float deltaTime, float timeScale)
{
    OnTick(deltaTime * timeScale);
    m_Remaining -= deltaTime * timeScale;
    // Written as a negated test so that a remaining time that is not a number ends the effect too.
    if (!(m_Remaining > 0))
        End();
}

void AreaEffect::End()
{
    // Held across the calls: the pool deactivates the object.
    const OrvanEngine::Ref<AreaEffect> self(this);
    // The hook and the end event run while the effect is still listed and not yet released, so its
    // owner and properties can still be read.
    OnEnded();
    Deref(ServiceRegistry::get_Events()).RaiseAreaEffectEnded(this);
    std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>& list = ActiveFloor().areaEffects;
    auto it = std::find(list.begin(), list.end(), OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this));
    // An effect that is not on the current floor's list is no error; it is released all the same.
    if (it != list.end())
        list.erase(it);
    Deref(ServiceRegistry::get_AreaEffectPool()).Release(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), get_Kind());
}

PulseTuning& PulseTuning::Current()
{
    // Every caller shares this one instance. It is never deleted, so references to it stay valid
    // through shutdown.
    static auto* tuning = new PulseTuning();
    return *tuning;
}

void PulseAreaEffect::Start()
{
    // A pool activates a new effect before its first frame starts it: the timer
    // made and finished by that activation stands, or its first tick would not pulse.
    if (!PulseTimer)
        PulseTimer = std::make_unique<CountdownTimer>(PulseTuning::Current().Interval);
}

void PulseAreaEffect::OnActivated()
{
    // The first tick after an activation pulses at once.
    if (!PulseTimer)
        PulseTimer = std::make_unique<CountdownTimer>(PulseTuning::Current().Interval);
    // A reused effect still has the timer of its last use, perhaps half run; finishing it drops
    // that leftover.
    PulseTimer->Finish();
}

void PulseAreaEffect::OnTick(float effectTime)
{
    // The timer must exist by now, which OnActivated sees to. A tick gives at most one pulse,
    // however much time it covers, and the owner is needed only when a pulse is due.
    CountdownTimer& timer = Deref(PulseTimer.get());
    timer.Tick(effectTime);
    if (!timer.get_IsFinished())
        return;
    const PulseTuning& tuning = PulseTuning::Current();
    FloorState& floor = ActiveFloor();
    Character& owner = Deref(get_Owner());
    const OrvanEngine::Vector3 p = Deref(get_CachedTransform()).get_position();
    for (Character* target : BattlefieldQueries::FindHostilesInRange(Deref(floor.battlefield.get()), owner, p.x, p.z, tuning.Radius))
    {
        // An equipment total below 1 counts as 1. With a factor of 0.25 such an owner gives a
        // power of 0.25, and a total of 40 gives 10.
        const double power = std::max(owner.GetEquipmentStatTotal(true), 1.0) * tuning.DamageFactor;
        CombatOps::ApplyHit(&owner, target, false, 3, 1, CharacterStatFormula::ApplyModifierOnly(owner, 1, power));
    }
    timer.Restart();
}

OrvanEngine::Ref<OrvanEngine::MonoBehaviour> AreaEffectFactory::Create(const int32_t& kind)
{
    // The serial number goes up with each call, so no two objects of one factory share a name.
    auto go = OrvanEngine::New<OrvanEngine::GameObject>("AreaEffect " + std::to_string(kind) + " " + std::to_string(m_Made++));
    if (kind < 1 || kind > 4)
    {
        LogError(std::string(kNoKindError) + std::to_string(kind));
        // Counted, but not kept: an object no pool holds would stay in the scene for the whole run.
        OrvanEngine::Object::DestroyImmediate(go);
        return nullptr;
    }
    // The pool outlives a scene change, so its objects must too.
    OrvanEngine::Object::DontDestroyOnLoad(go);
    go->set_layer(m_Layer);
    go->SetActive(false);
    // Made inactive, so it does not wake before its first use: its transform is cached here.
    if (kind == 4)
    {
        OrvanEngine::Ref<PulseAreaEffect> pulse = go->AddComponent<PulseAreaEffect>();
        pulse->set_CachedTransform(go->get_transform());
        return OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(pulse.Get());
    }
    OrvanEngine::Ref<PlainAreaEffect> plain = go->AddComponent<PlainAreaEffect>();
    // End releases the effect under this number. Left at its default of 1, an effect of kind 2
    // would go back among those of kind 1.
    plain->kind = kind;
    plain->set_CachedTransform(go->get_transform());
    return OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(plain.Get());
}

void AreaEffectFactory::Recycle(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& item)
{
    // Only switches the object off: owner and properties keep their last values until the next
    // Activate overwrites them.
    if (item)
        item->get_gameObject()->SetActive(false);
}

void AreaEffectFactory::Destroy(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& item)
{
    if (item)
        OrvanEngine::Object::Destroy(item->get_gameObject());
}

// Enter and Exit are called only while the host is active and enabled. A state set on a disabled
// host is just stored, and OnEnable enters it later.
void StateHostBehaviour::SetState(std::shared_ptr<IHostedState> state)
{
    const bool live = get_isActiveAndEnabled();
    if (CurrentState && live)
        CurrentState->Exit();
    CurrentState = std::move(state);
    // Asked again instead of reusing the earlier answer, because the old state's Exit may have
    // switched the host off.
    if (CurrentState && get_isActiveAndEnabled())
        CurrentState->Enter();
}

void StateHostBehaviour::OnEnable()
{
    // Switching the host off and on leaves and re-enters the same state object, so a state must
    // stand repeated pairs of Enter and Exit.
    if (CurrentState)
        CurrentState->Enter();
}
void StateHostBehaviour::OnDisable()
{
    if (CurrentState)
        CurrentState->Exit();
}
void StateHostBehaviour::Update()
{
    if (CurrentState)
        CurrentState->Update();
}

const std::string& SpriteRefRecord::get_SpriteName() const { return Deref(Names.get()).second; }

void RegisterAreaEffectClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<AreaEffect>("Game", "AreaEffect").Base<MonoBehaviour>().Method("Awake", &AreaEffect::Awake).Method("Update", &AreaEffect::Update);
    img.Class<PlainAreaEffect>("Game", "PlainAreaEffect").Base<AreaEffect>();
    img.Class<PulseAreaEffect>("Game", "PulseAreaEffect").Base<AreaEffect>().Method("Start", &PulseAreaEffect::Start);
    img.Class<StateHostBehaviour>("Game", "StateHostBehaviour")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &StateHostBehaviour::OnEnable)
        .Method("OnDisable", &StateHostBehaviour::OnDisable)
        .Method("Update", &StateHostBehaviour::Update);
}
} // namespace Game
