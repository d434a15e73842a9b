#pragma once
// Scales a screen element by the menu camera's aspect once, as it starts: the wide
// scale on screens at least as wide as the wide aspect, the tall scale on screens at
// most as wide as the tall one, linear between; a rect transform is also shifted by
// its offset in full on the tallest screens.
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector2.h"

namespace Game
{
class AspectScaler : public OrvanEngine::MonoBehaviour
{
public:
    // The shared values: the menus' two reference sizes (1242 x 2208 and 1242 x 2553).
    static constexpr float kWideAspect = 1242.0f / 2208.0f;
    static constexpr float kTallAspect = 1242.0f / 2553.0f;
    static constexpr float kWideScale = 1.0f;
    static constexpr float kTallScale = 0.85f;

    bool useOwnValues = false;
    float wideAspect = 0.5625f;
    float wideScale = 1.0f;
    float tallAspect = 0.4864865f;
    float tallScale = 0.8f;
    OrvanEngine::Vector2 offset{0.0f, 0.0f};

    void Start() { Apply(); }
    void Apply();
    float GetScale() const;

    // 1 at and above the wide aspect, 0 at and below the tall one (and for an aspect that
    // is no number, or a pair of aspects that makes no range), linear between.
    static float AspectBlend(float aspect, float wide, float tall);
    static float AspectBlend(float wide, float tall);
    static float GlobalBlend() { return AspectBlend(kWideAspect, kTallAspect); }
    static float DefaultScale() { return Lerp(kWideAspect, kWideScale, kTallAspect, kTallScale); }
    static float Lerp(float wide, float wideValue, float tall, float tallValue) { return ScaleAt(MenuAspect(), wide, wideValue, tall, tallValue); }
    static float ScaleAt(float aspect, float wide, float wideValue, float tall, float tallValue)
    {
        return tallValue + (wideValue - tallValue) * AspectBlend(aspect, wide, tall);
    }
    // The menu camera's aspect; none (no menus yet) reads as no number.
    static float MenuAspect();
};

void RegisterAspectScalerClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
