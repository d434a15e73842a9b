/*
 * Measures a prop's renderers, builds a box collider around them and runs material fades one at a
 * time. Awake makes the box; Start fills two tables keyed by renderer, one with the original
 * materials and one with the faded copies, which later swaps and value changes read. A request
 * either starts a coroutine at once or waits in a single slot that Update empties. The running
 * flag, not the coroutine handle, tells whether a fade is under way, so each way a fade can end
 * has to clear it.
 */
#include "Game/Hud/CharacterViews/OccluderFader.h"

#include <cmath>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::Hud
{
namespace
{
// A box side in the proxy's own units; a flat axis keeps the world size.
float ProxySide(float worldSize, float scale) { return std::fabs(scale) > 1e-6f ? worldSize / std::fabs(scale) : worldSize; }
} // namespace

OrvanEngine::Ref<OrvanEngine::Material> OccluderFader::MakeTransparentCopy(const OrvanEngine::Ref<OrvanEngine::Material>& source)
{
    if (source == nullptr)
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::Material> copy = OrvanEngine::New<OrvanEngine::Material>(source);
    if (const OrvanEngine::Ref<OrvanEngine::Shader> shader = OrvanEngine::Shader::Find(kFadeShader); shader != nullptr)
        copy->set_shader(shader);
    else
        LogWarning(std::string("Occluder: the shader ") + kFadeShader + " is missing; a faded prop stays opaque");
    // Full amount matches the value Awake leaves in m_Value, so a copy swapped in for the first
    // fade starts from the same state.
    copy->SetFloat(kFadeProperty, kOpaque);
    return copy;
}

// Returns false and leaves out untouched when there is no renderer to measure. Awake relies on
// this: its box then keeps the prop's position and zero size.
bool OccluderFader::RendererBounds(const OrvanEngine::ObjectArray<OrvanEngine::Renderer>& renderers, OrvanEngine::Bounds& out)
{
    bool any = false;
    if (renderers == nullptr)
        return false;
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : renderers)
    {
        if (r == nullptr)
            continue;
        const OrvanEngine::Bounds b = r->get_bounds();
        if (!any)
            out = b;
        else
            out.Encapsulate(b);
        any = true;
    }
    return any;
}

void OccluderFader::Awake()
{
    if (DeviceTier::Get() < kMinimumTier)
    {
        // Set-up stops here, so m_Initialized stays false and the SetFaded call in OnDisable
        // returns without touching anything.
        set_enabled(false);
        return;
    }
    m_Renderers = GetComponentsInChildren<OrvanEngine::Renderer>(true);
    OrvanEngine::Bounds box(get_transform()->get_position(), OrvanEngine::Vector3{});
    RendererBounds(m_Renderers, box);
    m_Proxy = OrvanEngine::New<OrvanEngine::GameObject>(get_gameObject()->get_name()->ToUTF8() + kProxySuffix);
    const int32_t layer = OrvanEngine::LayerMask::NameToLayer(kOccluderLayer);
    if (layer >= 0)
        m_Proxy->set_layer(layer);
    else
        LogWarning(std::string("Occluder: no layer named ") + kOccluderLayer + "; the camera's cast will not find " + get_gameObject()->get_name()->ToUTF8());
    m_Proxy->set_tag(kOccluderTag);
    const OrvanEngine::Ref<OrvanEngine::Transform> proxy = m_Proxy->get_transform();
    proxy->SetParent(get_transform(), false);
    proxy->set_localPosition(OrvanEngine::Vector3{});
    proxy->set_localRotation(OrvanEngine::Quaternion::get_identity());
    proxy->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    // The box is in world units; the collider takes the proxy's own.
    const OrvanEngine::Ref<OrvanEngine::BoxCollider> collider = m_Proxy->AddComponent<OrvanEngine::BoxCollider>();
    // Read after parenting, since the collider's numbers depend on the proxy's final place under
    // the prop. A prop 4 units wide gives 4 * 1.2 = 4.8 in the world; under a scale of 2 the
    // collider gets 2.4, which that scale brings back to 4.8.
    const OrvanEngine::Vector3 scale = proxy->get_lossyScale();
    const OrvanEngine::Vector3 size = box.get_size() * kProxyScale;
    collider->set_center(proxy->InverseTransformPoint(box.get_center()));
    collider->set_size(OrvanEngine::Vector3(ProxySide(size.x, scale.x), ProxySide(size.y, scale.y), ProxySide(size.z, scale.z)));
    m_Value = kOpaque;
}

void OccluderFader::Start()
{
    if (DeviceTier::Get() < kMinimumTier)
    {
        set_enabled(false);
        return;
    }
    if (m_Renderers != nullptr)
        for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : m_Renderers)
        {
            if (r == nullptr)
                continue;
            const OrvanEngine::Ref<OrvanEngine::Material> own = r->get_sharedMaterial();
            m_Original[r.Get()] = own;
            // Each renderer gets its own copy even when several share a material. One without a
            // material gets a null entry, which SetValue skips.
            m_Faded[r.Get()] = MakeTransparentCopy(own);
        }
    // Requests made before this point are queued, and Update starts the last of them once the flag
    // is set.
    m_Initialized = true;
}

bool OccluderFader::get_CanFade() const { return m_Initialized && get_isActiveAndEnabled(); }

OrvanEngine::Ref<OrvanEngine::Material> OccluderFader::FadedMaterialOf(const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer) const
{
    const auto it = m_Faded.find(renderer.Get());
    return it == m_Faded.end() ? nullptr : it->second;
}

// A request on an inactive prop is dropped, not queued.
void OccluderFader::Request(float target, int32_t easing, float duration, float delay)
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // The queue is checked as well as the running fade: between a fade's end and the next Update,
    // a new request must replace the waiting one. Started directly, it would be followed by the
    // older one, and the prop would end at the outdated target.
    if (m_Initialized && !m_Pending.queued && !get_IsFading())
    {
        Begin(target, easing, duration, delay);
        return;
    }
    m_Pending = PendingFade{true, target, duration, easing, delay};
}

void OccluderFader::Update()
{
    if (!m_Initialized || !m_Pending.queued || get_IsFading())
        return;
    const PendingFade next = m_Pending;
    m_Pending.queued = false;
    Begin(next.target, next.easing, next.duration, next.delay);
}

void OccluderFader::Begin(float target, int32_t easing, float duration, float delay)
{
    // Set before the start because the coroutine runs at once up to its first yield and may clear
    // the flag itself. Set afterwards, it would stay true for a fade that had already ended, and
    // Update would never take another request.
    m_Running = true;
    const OrvanEngine::Ref<OrvanEngine::Coroutine> routine = StartCoroutine(FadeRoutine(easing, target, duration, delay));
    // A fade with nothing to wait for ends inside the start; it keeps no handle.
    m_FadeRoutine = m_Running ? routine : nullptr;
}

OrvanEngine::Enumerator OccluderFader::FadeRoutine(int32_t easing, float target, float duration, float delay)
{
    if (delay > 0.0f)
    {
        // The renderers keep their present materials during the delay. Yielding before the tick
        // keeps the starting frame's time out of the wait.
        m_Timer.Restart(delay);
        while (!m_Timer.get_IsFinished())
        {
            co_yield nullptr;
            m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
        }
    }
    UseFadeMaterials(true);
    const float start = m_Value;
    if (duration > 0.0f)
    {
        m_Timer.Restart(duration);
        while (!m_Timer.get_IsFinished())
        {
            // Eased between the value at the start and the target: from 1 to 0.3, an eased share
            // of 0.5 gives 0.65.
            const float e = Easing::Evaluate(easing, m_Timer.get_Progress());
            SetValue(start + e * (target - start));
            m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
            co_yield nullptr;
        }
    }
    // The loop ends on a tick without applying the last progress, so the target is set here
    // exactly. That makes the equality test with kOpaque reliable after a fade in.
    SetValue(target);
    if (m_Value == kOpaque)
        UseFadeMaterials(false);
    m_Running = false;
    m_FadeRoutine = nullptr;
}

void OccluderFader::SetValue(float value)
{
    m_Value = value;
    if (m_Renderers == nullptr)
        return;
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : m_Renderers)
    {
        if (r == nullptr)
            continue;
        if (const auto it = m_Faded.find(r.Get()); it != m_Faded.end() && it->second != nullptr)
            it->second->SetFloat(kFadeProperty, value);
        // At 0 the renderer is switched off altogether, and any value above 0 switches it on
        // again; kSeeThrough keeps it drawn.
        r->set_enabled(value > 0.0f);
    }
}

void OccluderFader::UseFadeMaterials(bool use)
{
    if (m_Renderers == nullptr)
        return;
    const auto& table = use ? m_Faded : m_Original;
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : m_Renderers)
    {
        if (r == nullptr)
            continue;
        if (const auto it = table.find(r.Get()); it != table.end())
            r->set_sharedMaterial(it->second);
    }
}

// Jumps to either end state without easing, dropping both the running fade and the queued one.
// Before Start has run it does nothing, and a queued request stays.
void OccluderFader::SetFaded(bool faded)
{
    if (!m_Initialized)
        return;
    if (get_gameObject()->get_activeInHierarchy() && m_FadeRoutine != nullptr)
        StopCoroutine(m_FadeRoutine);
    m_FadeRoutine = nullptr;
    // A stopped coroutine never reaches its own last lines, so the flag is cleared here; otherwise
    // later requests would wait forever.
    m_Running = false;
    UseFadeMaterials(faded);
    SetValue(faded ? kSeeThrough : kOpaque);
    m_Pending.queued = false;
}

// A prop switched off in mid-fade is put back on its own materials at full value, ready for when
// it is enabled again.
void OccluderFader::OnDisable() { SetFaded(false); }
void OccluderFader::OnDestroy() { SetFaded(false); }

void RegisterOccluderFaderClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<OccluderFader>("Game", "OccluderFader")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &OccluderFader::Awake)
        .Method("Start", &OccluderFader::Start)
        .Method("Update", &OccluderFader::Update)
        .Method("OnDisable", &OccluderFader::OnDisable)
        .Method("OnDestroy", &OccluderFader::OnDestroy);
}
} // namespace Game::Hud
