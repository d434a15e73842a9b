/*
 * Launches projectiles at points around a centre in timed patterns: random rain, full rings and
 * cones. The base class holds the countdown, the centre and the launch call, and its Update hands
 * the frame time to the Tick of the concrete pattern. A Tick waits for the countdown, launches its
 * points through LaunchAt and restarts the countdown. Rings and cones also count their waves and
 * fall silent after the last one until Rearm resets them, while rain goes on as long as it is
 * ticked.
 */
#include "Game/Gameplay/Abilities/ProjectilePatterns.h"

#include "Game/Base/Errors.h"
#include "Game/Gameplay/Abilities/AbilityKinds.h"
#include "Game/Gameplay/Characters/Character.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
const AbilityKindTuning::Patterns& PatternTuning() { return AbilityKindTuning::Current().PatternSection; }
OrvanEngine::Vector3 PatternTurn(OrvanEngine::Vector3 v, float degrees)
{
    return OrvanEngine::Quaternion::AngleAxis(degrees, OrvanEngine::Vector3(0, 1, 0)) * v;
}
// The radius of wave n of count waves between the inner and the outer radius.
float PatternRadius(float inner, float outer, int32_t count, int32_t wave)
{
    // Wave 0 lies on the inner radius and the last wave on the outer. From 1 to 5 in 5 waves the
    // gap is 1, so wave 2 has radius 3. The count must be above 1, since it is divided by count -
    // 1.
    return inner + (outer - inner) / static_cast<float>(count - 1) * static_cast<float>(wave);
}
} // namespace

// Returns a reference, so the launcher can be replaced from outside. Assigning an empty one brings
// the pool launcher back at the next call.
ProjectilePattern::Launcher& ProjectilePattern::Launch()
{
    static auto* launch = new Launcher(&ProjectilePattern::LaunchFromPool);
    if (!*launch)
        *launch = &ProjectilePattern::LaunchFromPool;
    return *launch;
}

void ProjectilePattern::LaunchFromPool(Character* owner, const ProjectileSettings& settings, OrvanEngine::Vector3 point)
{
    Deref(Projectile::Take().Get()).Launch(owner, settings, point, OrvanEngine::Vector3(0, 1, 0));
}

void ProjectilePattern::Start() { m_Interval = CountdownTimer(Interval()); }
void ProjectilePattern::Update() { Tick(OrvanEngine::Time::get_deltaTime()); }
// Finishing the countdown makes the next Tick launch at once instead of waiting a full interval.
void ProjectilePattern::Rearm() { m_Interval.Finish(); }

// Read anew for every launch, so a pattern follows its transform. The owner's position, and then
// the origin, stand in when there is no transform.
OrvanEngine::Vector3 ProjectilePattern::Centre() const
{
    if (OrvanEngine::Ref<OrvanEngine::Transform> t = get_transform())
        return t->get_position();
    return Owner ? Owner->GetPosition() : OrvanEngine::Vector3(0, 0, 0);
}

void ProjectilePattern::LaunchAt(OrvanEngine::Vector3 point) const
{
    // A copy: a projectile may change what it carries in flight.
    const ProjectileSettings settings = Deref(Settings.get());
    Launch()(Owner, settings, point);
}

float ProjectileRain::Interval() const { return PatternTuning().RainInterval; }
void ProjectileRain::Tick(float elapsed)
{
    m_Interval.Tick(elapsed);
    if (!m_Interval.get_IsFinished())
        return;
    // The random point lies in a flat disc, so its second coordinate becomes z and the height
    // stays that of the centre.
    const OrvanEngine::Vector2 offset = OrvanEngine::Random::get_insideUnitCircle() * PatternTuning().RainRadius;
    LaunchAt(Centre() + OrvanEngine::Vector3(offset.x, 0, offset.y));
    m_Interval.Restart();
}

float ProjectileRingWaves::Interval() const { return PatternTuning().WaveInterval; }
void ProjectileRingWaves::Rearm()
{
    ProjectilePattern::Rearm();
    m_Waves = 0;
}
void ProjectileRingWaves::Tick(float elapsed)
{
    const AbilityKindTuning::Patterns& t = PatternTuning();
    // Once all waves are out, not even the countdown runs.
    if (m_Waves >= t.RingCount)
        return;
    m_Interval.Tick(elapsed);
    if (!m_Interval.get_IsFinished())
        return;
    float outer = t.RingOuterRadius;
    // Only the outer radius is scaled for companions; the first wave keeps the inner radius and
    // later ones move closer together or further apart.
    if (Owner && Owner->IsCompanion)
        outer *= t.CompanionRingFactor;
    const float step = 360.0f / static_cast<float>(t.RingProjectiles);
    const float radius = PatternRadius(t.InnerRadius, outer, t.RingCount, m_Waves);
    // Read at each wave, so successive rings turn with the owner. Eight projectiles would stand 45
    // degrees apart, the first straight ahead.
    const OrvanEngine::Vector3 forward = Owner ? Owner->Orientation : OrvanEngine::Vector3(0, 0, 1);
    for (int32_t i = 0; i < t.RingProjectiles; ++i)
    {
        OrvanEngine::Vector3 direction = PatternTurn(forward, step * static_cast<float>(i)).get_normalized();
        direction.y = 0;
        LaunchAt(Centre() + direction * radius);
    }
    ++m_Waves;
    m_Interval.Restart();
}

float ProjectileConeWaves::Interval() const { return PatternTuning().WaveInterval; }
void ProjectileConeWaves::Rearm()
{
    ProjectilePattern::Rearm();
    m_Waves = 0;
    // The direction is fixed here, so all waves of a cone go the same way even if the owner turns
    // meanwhile.
    m_Base = Owner ? Owner->Orientation : OrvanEngine::Vector3(0, 0, 1);
}
void ProjectileConeWaves::Tick(float elapsed)
{
    const AbilityKindTuning::Patterns& t = PatternTuning();
    if (m_Waves >= t.ConeCount)
        return;
    m_Interval.Tick(elapsed);
    if (!m_Interval.get_IsFinished())
        return;
    const float step = t.ConeAngle / static_cast<float>(t.ConeProjectiles);
    // Centres the fan on the base direction. With an angle of 60 and 5 projectiles the step is 12
    // and the offset 2, giving -24, -12, 0, 12 and 24 degrees.
    const float offset = static_cast<float>(t.ConeProjectiles - 1) * 0.5f;
    const float radius = PatternRadius(t.InnerRadius, t.ConeOuterRadius, t.ConeCount, m_Waves);
    for (int32_t i = 0; i < t.ConeProjectiles; ++i)
    {
        OrvanEngine::Vector3 direction = PatternTurn(m_Base, step * (static_cast<float>(i) - offset)).get_normalized();
        direction.y = 0;
        LaunchAt(Centre() + direction * radius);
    }
    // Counted after the launches, because the radius above uses the number of waves already sent.
    ++m_Waves;
    m_Interval.Restart();
}

void RegisterProjectilePatternClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // Start and Update are registered on the base alone; the patterns below name it as their base
    // and add no methods.
    img.Class<ProjectilePattern>("Game", "ProjectilePattern").Base<MonoBehaviour>().Method("Start", &ProjectilePattern::Start).Method("Update",
                                                                                                                               &ProjectilePattern::Update);
    img.Class<ProjectileRain>("Game", "ProjectileRain").Base<ProjectilePattern>();
    img.Class<ProjectileRingWaves>("Game", "ProjectileRingWaves").Base<ProjectilePattern>();
    img.Class<ProjectileConeWaves>("Game", "ProjectileConeWaves").Base<ProjectilePattern>();
}
} // namespace Game
