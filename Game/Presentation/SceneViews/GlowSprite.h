#pragma once
// A tinted glow in the scene (a torch's flame, a rune): a flat quad that turns to face the
// scene camera every frame and breathes its size on Perlin noise. It draws nothing until the
// scene views have their camera, and never on the weakest device tier. Its phase comes from a
// generator of its own, so a glow never shifts the fight's random stream.
#include <cstdint>
#include <vector>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class NoiseWobbleSettings : public OrvanEngine::ScriptObject
{
public:
    float base = 1.0f;
    float speed = 1.0f;
    float amplitude = 0.0f;
};

// A uniform scale of base + (noise(t x speed + phase) - 0.5) x amplitude.
class NoiseWobble
{
public:
    NoiseWobble() = default;
    NoiseWobble(float base, float speed, float amplitude, float phase) : m_Base(base), m_Speed(speed), m_Amplitude(amplitude), m_Phase(phase) {}
    float At(float time) const;
    float get_Phase() const { return m_Phase; }
    // The phase a new wobble takes: in [0, 100), from the glows' own generator.
    static float DrawPhase();

private:
    float m_Base = 1.0f, m_Speed = 1.0f, m_Amplitude = 0.0f, m_Phase = 0.0f;
};

// Turns its object toward a camera (or away from it, for a quad whose front faces -z).
class CameraFacingBillboard : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Camera> camera;
    bool faceAway = false;
    // Its owner calls Face; otherwise it faces the camera itself each late update.
    bool ownerDriven = false;

    void LateUpdate()
    {
        if (!ownerDriven)
            Face();
    }
    void Face();
};

class GlowSprite : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Color tint{1.0f, 0.5647059f, 0.0f, 1.0f};
    bool keepTint = false;
    float intensity = 1.0f;
    bool keepIntensity = false;
    bool shownAtStart = true;
    OrvanEngine::Ref<NoiseWobbleSettings> wobbleSettings;

    void Awake();
    void OnEnable();
    void OnDisable();
    void LateUpdate();

    // Tier 1 never shows a glow.
    void SetShown(bool shown);
    bool get_IsShown() const;
    bool get_IsInitialised() const { return m_Initialised; }
    OrvanEngine::Color get_Colour() const;
    const NoiseWobble& get_Wobble() const { return m_Wobble; }
    OrvanEngine::Ref<CameraFacingBillboard> get_Billboard() const { return m_Billboard; }
    // The glows switched on now, in the order they came.
    static const std::vector<GlowSprite*>& Live();

private:
    void Initialise();

    OrvanEngine::Ref<OrvanEngine::Renderer> m_Renderer;
    OrvanEngine::Ref<OrvanEngine::Material> m_Material;
    OrvanEngine::Ref<CameraFacingBillboard> m_Billboard;
    NoiseWobble m_Wobble;
    OrvanEngine::Color m_Applied{-1, -1, -1, -1};
    bool m_Initialised = false;
};

void RegisterGlowSpriteClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
