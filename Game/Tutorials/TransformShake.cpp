/*
 * Moves a transform at random around a pose captured when the shake starts. Shake stores the pose
 * and the strength, and Update applies an offset and lowers the strength until it runs out.
 * Intensity above zero doubles as the running flag, so there is no second state to keep in step.
 */
#include "Game/Tutorials/TransformShake.h"

#include <cmath>
#include <string>

#include "Game/Base/GameLog.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
void TransformShake::Awake() { CachedTransform = get_transform(); }

void TransformShake::Shake(float intensity, float decay)
{
    if (get_IsShaking())
        return;
    if (!(std::isfinite(intensity) && intensity > 0.0f && std::isfinite(decay) && decay > 0.0f))
    {
        LogWarning("Shake: intensity " + std::to_string(intensity) + " and decay " + std::to_string(decay) + " make no shake that ends");
        return;
    }
    // Covers a Shake that arrives before Awake has cached the transform.
    if (!CachedTransform)
        CachedTransform = get_transform();
    // With the defaults, 0.015 becomes 0.9 per second, so an intensity of 0.25 fades out in about
    // 0.28 seconds.
    DecayPerSecond = decay * 60.0f;
    Intensity = intensity;
    OriginalPosition = CachedTransform->get_position();
    OriginalRotation = CachedTransform->get_rotation();
}

void TransformShake::Update()
{
    if (!get_IsShaking() || !CachedTransform)
        return;
    // Built from the stored pose and not the current one, so the random offsets do not add up into
    // a drift.
    CachedTransform->set_position(OriginalPosition + OrvanEngine::Random::get_insideUnitSphere() * Intensity);
    // Each component shifts by at most a fifth of the intensity, so 0.05 either way at 0.25.
    OrvanEngine::Quaternion q{OriginalRotation.x + OrvanEngine::Random::Range(-Intensity, Intensity) * 0.2f,
                              OriginalRotation.y + OrvanEngine::Random::Range(-Intensity, Intensity) * 0.2f,
                              OriginalRotation.z + OrvanEngine::Random::Range(-Intensity, Intensity) * 0.2f,
                              OriginalRotation.w + OrvanEngine::Random::Range(-Intensity, Intensity) * 0.2f};
    CachedTransform->set_rotation(q);
    // Unscaled: a shake on a screen ends while the game is paused too.
    Intensity -= DecayPerSecond * OrvanEngine::Time::get_unscaledDeltaTime();
    if (Intensity <= 0.0f)
    {
        Intensity = 0.0f;
        CachedTransform->set_rotation(OriginalRotation);
    }
}

void RegisterTransformShakeClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<TransformShake>("Game", "TransformShake")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("DefaultIntensity", &TransformShake::DefaultIntensity)
        .Field("DefaultDecay", &TransformShake::DefaultDecay)
        .Method("Awake", &TransformShake::Awake)
        .Method("Update", &TransformShake::Update);
}
} // namespace Game
