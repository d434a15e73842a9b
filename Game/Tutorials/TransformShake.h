#pragma once
// Shakes its object about where it stood: a random offset and tilt that fade out at the decay
// rate, in unscaled time. A second shake while one runs changes nothing; when it fades out the tilt goes and the
// offset of the last frame stays.
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class TransformShake : public OrvanEngine::MonoBehaviour
{
public:
    float DefaultIntensity = 0.25f;
    float DefaultDecay = 0.015f;
    OrvanEngine::Vector3 OriginalPosition{};
    OrvanEngine::Quaternion OriginalRotation = OrvanEngine::Quaternion::get_identity();
    float DecayPerSecond = 0.0f;
    float Intensity = 0.0f;
    OrvanEngine::Ref<OrvanEngine::Transform> CachedTransform;

    void Awake();
    void Update();
    // Intensity in world units; decay per 60th of a second. Ignored while a shake runs, and (with a
    // warning) for an intensity or decay that is not a finite number above 0, so a shake always ends.
    void Shake(float intensity, float decay);
    void Shake() { Shake(DefaultIntensity, DefaultDecay); }
    bool get_IsShaking() const { return Intensity > 0.0f; }
    // Stops where it is, nothing put back.
    void Stop() { Intensity = 0.0f; }
};

void RegisterTransformShakeClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
