#pragma once
// Pooled projectiles of ranged attacks and abilities: a sphere trigger with a
// body that flies straight (optionally under gravity) or along an arc, hits the
// characters it enters, and goes back to the gameplay registry's pool (property
// 6) when its life ends, when it leaves the ground or after a hit.
//
// Use: Ref<Projectile> p = Projectile::Take(); p->Launch(shooter, settings, from, direction);
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class IGameObjectFactory;

struct ProjectileSettings
{
    // 3 in every launch of the fight's own code.
    int32_t kind = 3;
    float radius = 0.25f;
    float speed = 10.0f;
    double damage = 0;
    bool critical = false;
    // Above 0: a buff of this value (first flag) on every character hit.
    float hitBuffValue = 0;
    // Above 0: characters hit are pushed away and stunned.
    float knockback = 0;
    float lifetime = 5.0f;
    bool destroyOnHit = true;
    bool needsGround = false;
    bool usesGravity = false;
    float gravityScale = 1.0f;
    bool hitsWalls = false;
    int32_t hitType = 1;
    // The ability kind handed to the hit.
    int32_t detail = 0;
    // Above 0: a buff of this value (second flag) on characters without the enemy flag.
    float clearFlagBuffValue = 0;
    int32_t extraA = 0;
    int32_t extraB = 0;
};

// The values the projectiles read of the configuration.
struct ProjectileTuning
{
    float KnockbackMin = 10.0f, KnockbackMax = 15.0f;
    float StunDuration = 0.5f;
    static ProjectileTuning& Current();
};

class Projectile : public PooledPhysicsBody
{
public:
    // One from the registry's pool, its object active (no pool: the null-reference error).
    static OrvanEngine::Ref<Projectile> Take();

    void Awake();
    void Update();
    void OnTriggerEnter(const OrvanEngine::Ref<OrvanEngine::Collider>& other);

    // Set up at the position, then flying along the direction at the settings' speed.
    void Launch(Character* shooter, const ProjectileSettings& settings, OrvanEngine::Vector3 position, OrvanEngine::Vector3 direction);
    // With an arc offset: a kinematic flight along the curve through the raised
    // midpoint; without: a straight launch toward the point.
    void LaunchTo(Character* shooter, const ProjectileSettings& settings, OrvanEngine::Vector3 from, OrvanEngine::Vector3 to, float arcOffset);
    void Setup(Character* shooter, const ProjectileSettings& settings, OrvanEngine::Vector3 position);
    void ResetState();
    // Event 56, off the battlefield's list and back to the pool.
    void Despawn();

    Character* get_Shooter() const { return m_Shooter.get(); }
    const ProjectileSettings& get_Settings() const { return m_Settings; }
    void set_Settings(const ProjectileSettings& s) { m_Settings = s; }
    int32_t get_Kills() const { return m_Kills; }
    void set_Kills(int32_t kills) { m_Kills = kills; }
    float get_RemainingLife() const { return m_RemainingLife; }
    OrvanEngine::Ref<OrvanEngine::SphereCollider> get_Trigger() const { return m_Trigger; }
    OrvanEngine::Ref<OrvanEngine::Rigidbody> get_Body() const { return m_Body; }
    // A hit on the victim (what entering its collider does once the tag rules let it).
    void HitCharacter(Character& victim);
    void OnDestroy();

private:
    void Hit(const OrvanEngine::Ref<OrvanEngine::Collider>& other);

    float m_RemainingLife = 0;
    OrvanEngine::Vector3 m_Apex{};
    float m_FlightTime = 0;
    OrvanEngine::Vector3 m_ArcStart{};
    OrvanEngine::Vector3 m_ArcEnd{};
    bool m_Arcing = false;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    OrvanEngine::Ref<OrvanEngine::SphereCollider> m_Trigger;
    OrvanEngine::Ref<OrvanEngine::Rigidbody> m_Body;
    CharacterRef m_Shooter;
    ProjectileSettings m_Settings;
    int32_t m_Kills = 0;
    bool m_InFlight = false;
};

// The pool's factory: bare objects of the core game-object factory (no prefab, under
// the persistent root), each with its component.
class ProjectileFactory final : public IPoolFactory<OrvanEngine::Ref<PooledPhysicsBody>>
{
public:
    explicit ProjectileFactory(std::shared_ptr<IGameObjectFactory> objects) : m_Objects(std::move(objects)) {}
    OrvanEngine::Ref<PooledPhysicsBody> Create() override;
    void ReleaseResources() override;
    void Recycle(const OrvanEngine::Ref<PooledPhysicsBody>& item) override;
    void Destroy(const OrvanEngine::Ref<PooledPhysicsBody>& item) override;

private:
    std::shared_ptr<IGameObjectFactory> m_Objects;
};

void RegisterProjectileClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
