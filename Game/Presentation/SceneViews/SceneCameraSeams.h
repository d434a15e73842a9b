#pragma once
// What the scene camera steers beside its rig: the follow controllers' interface, and
// small stand-ins for the parts whose owners come later (the shake and the background
// camera). The stand-ins keep the values they are given and draw on no random stream.
#include <cmath>
#include <cstdint>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"
#include "Game/Hud/CharacterViews/SceneShaderGlobals.h"
#include "Game/Screens/Widgets/CameraFovAnimator.h"

namespace Game
{
class Character;
class SceneCamera;

class ISceneCameraController
{
public:
    virtual ~ISceneCameraController() = default;
    virtual void Step(float delta) = 0;
    virtual void SetCamera(SceneCamera* camera) = 0;
    virtual void SetTarget(Character* character) = 0;
    virtual Character* get_Target() const = 0;
};

// Counts the shakes it was asked for and lets each die away: the amplitude falls by
// 60 times the decay a second, and at 0 the shake is over, so a later request counts.
// The picture does not move yet.
class CameraShake : public OrvanEngine::MonoBehaviour
{
public:
    void Shake(float amplitude, float decay)
    {
        if (m_Shaking)
            return;
        m_Shaking = true;
        m_Amplitude = amplitude;
        m_Decay = decay;
        ++m_Count;
        // A shake that cannot fall (no decay, or not a number) would hold every later one back.
        m_Rate = std::isfinite(decay) && decay > 0.0f ? decay * 60.0f : 0.0f;
        if (!(m_Amplitude > 0.0f) || !std::isfinite(m_Amplitude) || m_Rate <= 0.0f)
            Stop();
    }
    // Advances the shake by a frame's time.
    void Step(float delta)
    {
        if (!m_Shaking || !(delta > 0.0f))
            return;
        m_Amplitude -= m_Rate * delta;
        if (m_Amplitude <= 0.0f)
            Stop();
    }
    void Update();
    void Stop()
    {
        m_Shaking = false;
        m_Amplitude = 0;
    }
    bool get_IsShaking() const { return m_Shaking; }
    int32_t get_Count() const { return m_Count; }
    float get_Amplitude() const { return m_Amplitude; }
    float get_Decay() const { return m_Decay; }

private:
    bool m_Shaking = false;
    int32_t m_Count = 0;
    float m_Amplitude = 0, m_Decay = 0, m_Rate = 0;
};

// The background layer's camera on a child of the scene camera; the prefab must carry it.
class BackgroundCamera : public OrvanEngine::MonoBehaviour
{
public:
    void Init() { m_Initialised = true; }
    bool get_IsInitialised() const { return m_Initialised; }
    int32_t cullingMask = -1;
    OrvanEngine::Color backgroundColor{0, 0, 0, 1};

private:
    bool m_Initialised = false;
};

} // namespace Game
