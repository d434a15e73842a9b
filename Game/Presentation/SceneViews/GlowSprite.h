#pragma once
// The scene's small dressing behaviours. A tinted glow in the scene (a torch's flame, a rune): a flat quad that turns to face the
// scene camera every frame and breathes its size on Perlin noise. It draws nothing until the
// scene views have their camera, and never on the weakest device tier. Its phase comes from a
// generator of its own, so a glow never shifts the fight's random stream.
#include <cstdint>
#include <string>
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

// A piece of dressing: once it starts, those of its renderers that touch another object's
// collider (a tuft sunk in a wall, a shard in the floor) are switched off, and while it is on
// and seen its size breathes on the noise. Without a wobble it switches itself off once started.
class SceneDecoration : public OrvanEngine::MonoBehaviour
{
public:
    float overlapRadius = 0.1f;
    OrvanEngine::Ref<NoiseWobbleSettings> wobbleSettings;
    bool wobbleEnabled = false;

    void Awake();
    void Start();
    void OnDestroy();
    void Update();
    // Seen again: it breathes again (only with a wobble); out of sight it rests.
    void OnBecameVisible();
    void OnBecameInvisible();

    const NoiseWobble& get_Wobble() const { return m_Wobble; }
    // The names of the renderers the start switched off, in the order found.
    const std::vector<std::string>& get_Hidden() const { return m_Hidden; }
    int32_t get_RendererCount() const { return m_Renderers; }
    // The decorations that have woken and are not destroyed, in the order they came.
    static const std::vector<SceneDecoration*>& Live();

private:
    NoiseWobble m_Wobble;
    std::vector<std::string> m_Hidden;
    int32_t m_Renderers = 0;
};

// A mark on an object for code that looks for it by type; it does nothing itself.
class EmptyMarker : public OrvanEngine::MonoBehaviour
{
};

void RegisterGlowSpriteClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
