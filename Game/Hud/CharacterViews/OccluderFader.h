#pragma once
// On a scene prop (a pillar, a wall) that may stand between the scene camera and the
// hero. At wake it makes an invisible box around the prop's renderers, on the occluder
// layer with the occluder tag, for the camera's cast to hit. Asked to fade out, it swaps
// each renderer onto a see-through copy of its material and eases the copies' fade
// amount to 0.3; faded back in to exactly 1 it puts the renderers' own materials back.
// One fade runs at a time: a request made meanwhile waits (the latest wins) and starts on
// the first frame after the running one ends. Below device tier 3 it switches itself off.
#include <cstdint>
#include <map>

#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"

namespace Game::Hud
{
class OccluderFader : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kSeeThrough = 0.3f;
    static constexpr float kOpaque = 1.0f;
    static constexpr float kProxyScale = 1.2f;
    static constexpr int32_t kMinimumTier = 3;
    static constexpr const char* kProxySuffix = " (occluder)";
    static constexpr const char* kFadeProperty = "_Fade";
    static constexpr const char* kFadeShader = "Orvan/Lit Fade";
    static constexpr const char* kOccluderTag = "Occluder";
    static constexpr const char* kOccluderLayer = "Walls";

    // The see-through copy of a material: its values on the fade shader, drawn opaque until
    // a fade amount is set; a copy on the material's own shader when the fade shader is missing.
    static OrvanEngine::Ref<OrvanEngine::Material> MakeTransparentCopy(const OrvanEngine::Ref<OrvanEngine::Material>& source);
    // Grows from the first renderer's bounds, not from the origin: a box from the origin
    // would reach across empty space and be hit wherever the camera looks past it.
    static bool RendererBounds(const OrvanEngine::ObjectArray<OrvanEngine::Renderer>& renderers, OrvanEngine::Bounds& out);

    void Awake();
    void Start();
    void Update();
    void OnDisable();
    void OnDestroy();

    void FadeIn(int32_t easing, float duration, float delay) { Request(kOpaque, easing, duration, delay); }
    void FadeOut(int32_t easing, float duration, float delay) { Request(kSeeThrough, easing, duration, delay); }
    void SetFaded(bool faded);
    void SetValue(float value);
    void UseFadeMaterials(bool use);

    float get_Value() const { return m_Value; }
    bool get_IsOpaque() const { return m_Value == kOpaque; }
    bool get_IsFading() const { return m_Running; }
    // Set up and switched on: the camera fades only such a prop.
    bool get_CanFade() const;
    bool get_Initialized() const { return m_Initialized; }
    bool get_HasQueued() const { return m_Pending.queued; }
    float get_QueuedTarget() const { return m_Pending.target; }
    const OrvanEngine::ObjectArray<OrvanEngine::Renderer>& get_Renderers() const { return m_Renderers; }
    const OrvanEngine::Ref<OrvanEngine::GameObject>& get_Proxy() const { return m_Proxy; }
    // The faded copy of a renderer's material, none before Start.
    OrvanEngine::Ref<OrvanEngine::Material> FadedMaterialOf(const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer) const;

private:
    struct PendingFade
    {
        bool queued = false;
        float target = 0, duration = 0;
        int32_t easing = 0;
        float delay = 0;
    };

    void Request(float target, int32_t easing, float duration, float delay);
    void Begin(float target, int32_t easing, float duration, float delay);
    OrvanEngine::Enumerator FadeRoutine(int32_t easing, float target, float duration, float delay);

    CountdownTimer m_Timer;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_FadeRoutine;
    std::map<const OrvanEngine::Renderer*, OrvanEngine::Ref<OrvanEngine::Material>> m_Original;
    std::map<const OrvanEngine::Renderer*, OrvanEngine::Ref<OrvanEngine::Material>> m_Faded;
    PendingFade m_Pending;
    float m_Value = 0;
    OrvanEngine::ObjectArray<OrvanEngine::Renderer> m_Renderers;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Proxy;
    bool m_Initialized = false;
    bool m_Running = false;
};

void RegisterOccluderFaderClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
