/*
 * Runs pooled projectiles through a repeating cycle. Take draws one from the pool, Launch or
 * LaunchTo sets it flying, Update ages and steers it, OnTriggerEnter decides what it may hit, and
 * Despawn announces its end and gives it back. m_InFlight is true from Setup to Despawn and gates
 * the steps between; event handlers can end a flight midway, so Hit checks it again after the
 * damage. The damage itself is left to CombatOps::ApplyHit.
 */
#include "Game/Gameplay/Combat/Projectile.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// Every link is required here, unlike BattlefieldQueries::Current, which may return none.
Battlefield& ProjectileField() { return Deref(Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor()).battlefield.get()); }
} // namespace

ProjectileTuning& ProjectileTuning::Current()
{
    static auto* tuning = new ProjectileTuning();
    return *tuning;
}

OrvanEngine::Ref<Projectile> Projectile::Take()
{
    OrvanEngine::Ref<PooledPhysicsBody> body = Deref(ServiceRegistry::get_PhysicsBodyPool()).Get();
    // The pool hands out the base type, so it must be filled by ProjectileFactory; anything else
    // fails at the Deref below.
    OrvanEngine::Ref<Projectile> p(dynamic_cast<Projectile*>(body.Get()));
    // Must come before Setup, which needs the transform, trigger and body that Awake makes.
    Deref(p).get_gameObject()->SetActive(true);
    return p;
}

void Projectile::Awake()
{
    m_Transform = get_transform();
    m_Trigger = get_gameObject()->AddComponent<OrvanEngine::SphereCollider>();
    m_Trigger->set_isTrigger(true);
    m_Body = get_gameObject()->AddComponent<OrvanEngine::Rigidbody>();
    // Update adds gravity itself, scaled by the settings, so the engine's own must stay off.
    m_Body->set_useGravity(false);
}

void Projectile::OnDestroy() { m_Shooter = nullptr; }

void Projectile::Setup(Character* shooter, const ProjectileSettings& settings, OrvanEngine::Vector3 position)
{
    // Held by reference so that a shooter taken back by its pool stays valid memory.
    m_Shooter = CombatOps::FindRef(shooter);
    Deref(m_Transform).set_position(position);
    m_Settings = settings;
    // ResetState switched the trigger off when the previous flight ended.
    Deref(m_Trigger).set_enabled(true);
    m_Trigger->set_radius(settings.radius);
    m_RemainingLife = settings.lifetime;
    m_InFlight = true;
    const OrvanEngine::Ref<OrvanEngine::MonoBehaviour> self(this);
    ProjectileField().spawnedObjects.push_back(self);
    // Listeners see the position and settings, but the velocity or arc is set only after Setup
    // returns.
    Deref(ServiceRegistry::get_Events()).RaiseProjectileLaunched(this);
}

void Projectile::Launch(Character* shooter, const ProjectileSettings& settings, OrvanEngine::Vector3 position, OrvanEngine::Vector3 direction)
{
    Setup(shooter, settings, position);
    // The direction is not normalized here, so a length other than 1 changes the speed.
    Deref(m_Body).set_velocity(direction * settings.speed);
}

void Projectile::LaunchTo(Character* shooter, const ProjectileSettings& settings, OrvanEngine::Vector3 from, OrvanEngine::Vector3 to, float arcOffset)
{
    if (arcOffset == 0)
    {
        Launch(shooter, settings, from, OrvanEngine::Vector3::Normalize(to - from));
        return;
    }
    Setup(shooter, settings, from);
    // A kinematic body ignores velocity; Update places it along the curve instead.
    Deref(m_Body).set_isKinematic(true);
    m_Apex = OrvanEngine::Vector3::Lerp(from, to, 0.5f);
    // This is the curve's control point, not its highest point. With both ends at height 0 and an
    // offset of 4 it lies at 4, while the path peaks at 2.
    m_Apex.y = std::max(from.y, to.y) + arcOffset;
    // Measured along the straight line: 10 apart at speed 5 takes 2 seconds. A speed of 0 gives 0,
    // which Update treats as already arrived.
    m_FlightTime = settings.speed > 0 ? OrvanEngine::Vector3::Distance(from, to) / settings.speed : 0.0f;
    m_ArcStart = from;
    m_ArcEnd = to;
    m_Arcing = true;
}

// Settings, remaining life and the flight flag are left alone, since Setup overwrites them at the
// next launch.
void Projectile::ResetState()
{
    m_Shooter = nullptr;
    if (m_Trigger)
        m_Trigger->set_enabled(false);
    m_Kills = 0;
    if (m_Body)
        m_Body->set_isKinematic(false);
    m_Apex = m_ArcStart = m_ArcEnd = {};
    m_FlightTime = 0;
    m_Arcing = false;
}

void Projectile::Despawn()
{
    if (!m_InFlight)
        return;
    // Cleared before the event, so a handler that calls Despawn again returns at once.
    m_InFlight = false;
    const OrvanEngine::Ref<Projectile> self(this);
    // Raised before ResetState because listeners read the shooter and the kill count.
    Deref(ServiceRegistry::get_Events()).RaiseProjectileRemoved(this);
    // The battlefield may already be gone; the projectile still has to return to the pool.
    if (Battlefield* field = BattlefieldQueries::Current())
    {
        auto& list = field->spawnedObjects;
        list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& o) { return o.Get() == this; }), list.end());
    }
    ResetState();
    if (PhysicsBodyPool* pool = ServiceRegistry::get_PhysicsBodyPool())
        pool->Release(OrvanEngine::Ref<PooledPhysicsBody>(self.Get()));
    else
        get_gameObject()->SetActive(false);
}

void Projectile::Update()
{
    if (!m_InFlight)
        return;
    // Counted in the frame's time times the scale: slow motion lengthens the life.
    m_RemainingLife -= OrvanEngine::Time::get_deltaTime() * OrvanEngine::Time::get_timeScale();
    if (m_RemainingLife <= 0)
    {
        Despawn();
        return;
    }
    if (m_Settings.needsGround)
    {
        const int32_t ground = Core::Layers::Bit(Core::Layers::Layer03);
        // The ray goes straight down and sees only this one layer, so leaving the ground's edge
        // ends the flight.
        if (!OrvanEngine::Physics::Raycast(Deref(m_Transform).get_position(), OrvanEngine::Vector3(0, -1, 0), OrvanEngine::Physics::kInfinity, ground))
        {
            Despawn();
            return;
        }
    }
    // With the trigger off the projectile still ages but is no longer steered.
    if (!Deref(m_Trigger).get_enabled())
        return;
    const float dt = OrvanEngine::Time::get_deltaTime() * OrvanEngine::Time::get_timeScale();
    // With a gravity of 10, a scale of 0.5 and a step of 0.02, the downward speed grows by 0.1.
    if (m_Settings.usesGravity)
        Deref(m_Body).set_velocity(m_Body->get_velocity() + OrvanEngine::Physics::get_gravity() * (m_Settings.gravityScale * dt));
    if (m_Arcing)
    {
        // The elapsed life as a share of the flight time: 0 at the start, 1 at the end point. It
        // is not clamped, so a longer life carries the projectile on along the same curve.
        const float t = m_FlightTime > 0 ? (m_Settings.lifetime - m_RemainingLife) / m_FlightTime : 1.0f;
        const float u = 1.0f - t;
        Deref(m_Body).MovePosition(m_ArcStart * (u * u) + m_Apex * (2.0f * u * t) + m_ArcEnd * (t * t));
    }
}

void Projectile::OnTriggerEnter(const OrvanEngine::Ref<OrvanEngine::Collider>& other)
{
    Character* shooter = m_Shooter.get();
    if (!shooter || !m_InFlight || !other)
        return;
    // Tested before the tags, so walls stop shots of either side.
    if (m_Settings.hitsWalls && other->get_gameObject()->get_layer() == Core::Layers::Layer08)
    {
        Hit(other);
        return;
    }
    // A shooter that has switched sides counts as the player's.
    const bool playerSide = shooter->IsHero || shooter->SwitchedSide;
    if (other->CompareTag(std::string_view("Enemy")))
    {
        IBuffQueries* buffs = ServiceRegistry::get_BuffService();
        // Effect 173 on the shooter lets an enemy's shot hit other enemies as well.
        if (playerSide || (buffs && buffs->HasEffect(*shooter, 173)))
            Hit(other);
    }
    else if (other->CompareTag(std::string_view("Player")) || other->CompareTag(std::string_view("Companion")))
    {
        if (!playerSide)
            Hit(other);
    }
}

void Projectile::Hit(const OrvanEngine::Ref<OrvanEngine::Collider>& other)
{
    const OrvanEngine::Ref<Projectile> self(this);
    FloorState& floor = Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor());
    // Outside this phase a contact ends the projectile without damage or a hit event.
    if (floor.phase != 4)
    {
        Despawn();
        return;
    }
    // A wall has no mover, so it takes no damage, yet the hit event below is still raised.
    OrvanEngine::Ref<CharacterMover> mover = other->GetComponent<CharacterMover>();
    if (mover && mover->get_Character())
        HitCharacter(*mover->get_Character());
    // The hit's event handlers may have ended this projectile already.
    if (!self || !m_InFlight)
        return;
    Deref(ServiceRegistry::get_Events()).RaiseProjectileHit(this, other.Get());
    // Without this setting it flies on, and its kills add up over several victims.
    if (m_Settings.destroyOnHit)
        Despawn();
}

void Projectile::HitCharacter(Character& victimIn)
{
    CharacterRef victim = CombatOps::FindRef(&victimIn);
    // A copy, because a despawn during the hit clears m_Shooter while the shooter is still needed
    // here.
    CharacterRef shooter = m_Shooter;
    if (!victim || victim->IsDead)
        return;
    // Without the buff service the buffs are skipped, but push and damage still apply.
    BuffService* buffs = dynamic_cast<BuffService*>(ServiceRegistry::get_BuffService());
    if (buffs && m_Settings.hitBuffValue > 0)
    {
        // The setting is both the switch and the buff's value; 0 means no buff.
        std::shared_ptr<Buff> b = CombatOps::CreateBuffRecord(0, m_Settings.hitBuffValue);
        b->Holds = true;
        b->Caster = shooter.get();
        buffs->AddBuff(victim.get(), b);
    }
    if (buffs && m_Settings.clearFlagBuffValue > 0 && !victim->IsEnemy)
    {
        std::shared_ptr<Buff> b = CombatOps::CreateBuffRecord(0, m_Settings.clearFlagBuffValue);
        b->SwitchesSide = true;
        b->Caster = shooter.get();
        buffs->AddBuff(victim.get(), b);
    }
    if (m_Settings.knockback > 0)
    {
        const ProjectileTuning& tuning = ProjectileTuning::Current();
        const float force = CombatDraws::Range(tuning.KnockbackMin, tuning.KnockbackMax);
        // The push points away from the projectile on the ground plane and is zero when both stand
        // on the same spot.
        const OrvanEngine::Vector3 d = FlatDirection(Deref(m_Transform).get_position(), victim->GetPosition()) * force;
        if (ICoroutineService* coroutines = ServiceRegistry::get_Coroutines())
            coroutines->RunDelayed(std::make_shared<HitRecord>(victim, shooter, d.x, d.y, d.z), 0.0f);
        if (buffs)
        {
            // The knockback setting becomes this buff's value; the push force above is drawn from
            // the tuning instead.
            std::shared_ptr<Buff> stun = CombatOps::CreateBuffRecord(2, m_Settings.knockback);
            stun->SecondStat = 9;
            // Replaces the general buff duration that CreateBuffRecord gave it.
            stun->Duration = tuning.StunDuration;
            buffs->AddBuff(victim.get(), stun);
        }
    }
    CombatOps::ApplyHit(shooter.get(), victim.get(), m_Settings.critical, m_Settings.hitType, m_Settings.detail, m_Settings.damage);
    // The victim was alive on entry, so being dead here means it fell during this call.
    if (victim->IsDead)
        ++m_Kills;
}

OrvanEngine::Ref<PooledPhysicsBody> ProjectileFactory::Create()
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = Deref(m_Objects.get()).Create();
    OrvanEngine::Ref<Projectile> p = go->AddComponent<Projectile>();
    // Stays inactive in the pool until Take wakes it.
    go->SetActive(false);
    return OrvanEngine::Ref<PooledPhysicsBody>(p.Get());
}

void ProjectileFactory::ReleaseResources() { Deref(m_Objects.get()).ReleasePrefab(); }
// The pool deals in components and the object factory in game objects, so each call passes on the
// owner of the component.
void ProjectileFactory::Recycle(const OrvanEngine::Ref<PooledPhysicsBody>& item) { Deref(m_Objects.get()).Recycle(Deref(item).get_gameObject()); }
void ProjectileFactory::Destroy(const OrvanEngine::Ref<PooledPhysicsBody>& item) { Deref(m_Objects.get()).Destroy(Deref(item).get_gameObject()); }

void RegisterProjectileClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<Projectile>("Game", "Projectile")
        .Base<PooledPhysicsBody>()
        .Method("Awake", &Projectile::Awake)
        .Method("Update", &Projectile::Update)
        .Method("OnTriggerEnter", &Projectile::OnTriggerEnter)
        .Method("OnDestroy", &Projectile::OnDestroy);
}
} // namespace Game
