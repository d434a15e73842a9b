/*
 * Gives glow quads and scene decorations a gently changing size, keeps the glows turned along the
 * line to the camera, and hides decoration pieces that touch other scene objects. Both kinds take
 * their size from a noise wobble sampled at the current time, and both list themselves in shared
 * live lists. A glow sets itself up in Awake if the scene camera exists, and otherwise tries again
 * each LateUpdate until it does. Decorations run their overlap check once, in Start.
 */
#include "Game/Presentation/SceneViews/GlowSprite.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "Game/Base/GameLog.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace glow_detail
{
// The list is built on first use, so it exists however early a glow asks for it. It holds plain
// pointers that own nothing: OnEnable adds an entry and OnDisable must take it out before the glow
// goes away.
std::vector<GlowSprite*>& LiveGlows()
{
    static std::vector<GlowSprite*> live;
    return live;
}

// Entries last from Awake to OnDestroy, so a decoration that is switched off stays listed, unlike
// a disabled glow.
std::vector<SceneDecoration*>& LiveDecorations()
{
    static std::vector<SceneDecoration*> live;
    return live;
}

// A wobble over the settings, or one holding size 1 (with a warning) when they are no numbers.
NoiseWobble MakeWobble(const OrvanEngine::Ref<NoiseWobbleSettings>& settings, const OrvanEngine::MonoBehaviour& owner, const char* what)
{
    // An object without settings wobbles by the default ones.
    const NoiseWobbleSettings defaults;
    const NoiseWobbleSettings& s = settings ? *settings : defaults;
    if (std::isfinite(s.base) && std::isfinite(s.speed) && std::isfinite(s.amplitude))
        return NoiseWobble(s.base, s.speed, s.amplitude, NoiseWobble::DrawPhase());
    // A size that is no number would scale the object to nothing or everything: it holds still.
    LogWarning(std::string(what) + OrvanEngine::ToUTF8(owner.get_gameObject()->get_name()) + " has a wobble that is not a number; it keeps size 1");
    return NoiseWobble();
}
} // namespace glow_detail

// Noise runs from about 0 to 1, so taking off 0.5 centres the wobble on the base. With base 1 and
// amplitude 0.2, a noise value of 0.75 gives 1 + 0.25 * 0.2 = 1.05, and the size stays within
// about 0.9 to 1.1. The result depends on time alone, so skipped frames do not matter.
float NoiseWobble::At(float time) const
{
    const float x = time * m_Speed + m_Phase;
    return m_Base + (OrvanEngine::Mathf::PerlinNoise(x, x) - 0.5f) * m_Amplitude;
}

float NoiseWobble::DrawPhase()
{
    // One generator serves all callers, so objects with equal settings do not pulse in step. The
    // fixed seed repeats the same sequence of phases on every run.
    static std::minstd_rand generator{133};
    return std::uniform_real_distribution<float>(0.0f, 100.0f)(generator);
}

// An assigned camera wins over the main one; with neither, the rotation is left alone.
void CameraFacingBillboard::Face()
{
    OrvanEngine::Ref<OrvanEngine::Camera> eye = camera ? camera : OrvanEngine::Camera::get_main();
    if (!eye)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    // This points from the object to the eye. For (0, 5, 0) its cross product with up is zero, and
    // the check below then keeps the old rotation.
    const OrvanEngine::Vector3 toEye = eye->get_transform()->get_position() - own->get_position();
    // Straight above or below, or on the eye itself: no heading to turn to.
    if (OrvanEngine::Vector3::Cross(toEye, OrvanEngine::Vector3::get_up()).get_sqrMagnitude() < 1e-12f)
        return;
    // With the eye at (0, 0, -10) and the object at the origin, faceAway turns the direction into
    // (0, 0, 10), so the object's forward axis points away from the eye.
    own->set_rotation(OrvanEngine::Quaternion::LookRotation(faceAway ? toEye * -1.0f : toEye));
}

const std::vector<GlowSprite*>& GlowSprite::Live() { return glow_detail::LiveGlows(); }

// The renderer and billboard have to be fetched before Initialise, which gives up without them.
void GlowSprite::Awake()
{
    m_Renderer = GetComponent<OrvanEngine::Renderer>();
    m_Billboard = GameObjectUtil::GetOrAddComponent<CameraFacingBillboard>(get_gameObject());
    m_Wobble = glow_detail::MakeWobble(wobbleSettings, *this, "Glow: ");
    Initialise();
}

void GlowSprite::OnEnable()
{
    auto& live = glow_detail::LiveGlows();
    // The search keeps a glow from being listed twice.
    if (std::find(live.begin(), live.end(), this) == live.end())
        live.push_back(this);
}

void GlowSprite::OnDisable()
{
    auto& live = glow_detail::LiveGlows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Safe to call repeatedly: it changes nothing until all parts and the camera are there, and
// nothing again once it has succeeded.
void GlowSprite::Initialise()
{
    if (m_Initialised || !m_Renderer || !m_Billboard)
        return;
    // Until the scene views have their camera there is no one to face: the quad stays as authored.
    SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> scene = views ? views->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = scene ? scene->get_Camera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    if (!camera)
        return;
    m_Material = m_Renderer->get_material();
    m_Billboard->camera = camera;
    m_Billboard->faceAway = true;
    // The glow calls Face itself at the end of its LateUpdate, and this flag tells the billboard
    // so.
    m_Billboard->ownerDriven = true;
    m_Initialised = true;
    SetShown(shownAtStart);
}

void GlowSprite::SetShown(bool shown)
{
    // On device tier 1 a glow stays off even when asked to show. The tier is read on each call, so
    // a change takes effect at the next SetShown.
    const bool on = shown && DeviceTier::Get() != 1;
    if (m_Renderer && m_Renderer->get_enabled() != on)
        m_Renderer->set_enabled(on);
    if (m_Billboard)
        m_Billboard->set_enabled(on);
}

bool GlowSprite::get_IsShown() const { return m_Renderer && m_Renderer->get_enabled() && get_gameObject()->get_activeInHierarchy(); }

// Intensity scales alpha along with the colour and nothing is clamped: tint (1, 0.5, 0, 1) at
// intensity 2 gives (2, 1, 0, 2).
OrvanEngine::Color GlowSprite::get_Colour() const
{
    return OrvanEngine::Color(tint.r * intensity, tint.g * intensity, tint.b * intensity, tint.a * intensity);
}

void GlowSprite::LateUpdate()
{
    if (!m_Initialised)
        Initialise();
    // A hidden glow skips the scaling, colouring and turning.
    if (!m_Initialised || !m_Renderer->get_enabled())
        return;
    const float size = m_Wobble.At(OrvanEngine::Time::get_time());
    if (std::isfinite(size))
        get_transform()->set_localScale(OrvanEngine::Vector3(size, size, size));
    const OrvanEngine::Color colour = get_Colour();
    // The material is written only when the colour differs from the last one applied, so a steady
    // glow costs no material change.
    if (m_Material && !(colour == m_Applied))
    {
        m_Material->set_color(colour);
        m_Applied = colour;
    }
    m_Billboard->Face();
}

const std::vector<SceneDecoration*>& SceneDecoration::Live() { return glow_detail::LiveDecorations(); }

// The wobble is built only if wobbleEnabled is already set; otherwise m_Wobble keeps its default.
void SceneDecoration::Awake()
{
    if (wobbleEnabled)
        m_Wobble = glow_detail::MakeWobble(wobbleSettings, *this, "Scene decoration: ");
    auto& live = glow_detail::LiveDecorations();
    if (std::find(live.begin(), live.end(), this) == live.end())
        live.push_back(this);
}

void SceneDecoration::OnDestroy()
{
    auto& live = glow_detail::LiveDecorations();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void SceneDecoration::Start()
{
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    // A negative or non-finite radius becomes 0, so the physics query below gets a usable number.
    const float radius = std::isfinite(overlapRadius) ? std::max(overlapRadius, 0.0f) : 0.0f;
    // Passing true takes in inactive children too, so pieces shown later have been checked as
    // well.
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer : get_gameObject()->GetComponentsInChildren<OrvanEngine::Renderer>(true))
    {
        if (!renderer)
            continue;
        ++m_Renderers;
        // Its own pieces never hide one another: only what the scene put against it counts.
        const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Collider>>> touching =
            OrvanEngine::Physics::OverlapSphere(renderer->get_transform()->get_position(), radius);
        std::string by;
        if (touching)
            for (const OrvanEngine::Ref<OrvanEngine::Collider>& c : *touching)
                if (c && c->get_transform() != own && !c->get_transform()->IsChildOf(own))
                {
                    by = OrvanEngine::ToUTF8(c->get_gameObject()->get_name());
                    // One outside collider is enough to hide the piece; its name is kept for the
                    // log.
                    break;
                }
        if (by.empty())
            continue;
        // Only the renderer goes off; the piece's object and its colliders stay active.
        renderer->set_enabled(false);
        const std::string name = OrvanEngine::ToUTF8(renderer->get_gameObject()->get_name());
        m_Hidden.push_back(name);
        Log("Scene decoration: " + OrvanEngine::ToUTF8(get_gameObject()->get_name()) + " hides " + name + ", which touches " + by);
    }
    // Switched off only now, so that a decoration without a wobble still hides what sinks into the scene.
    if (!wobbleEnabled)
        set_enabled(false);
}

// The size is set from the current time, so a decoration coming back into view takes the size it
// would have had without the pause.
void SceneDecoration::Update()
{
    if (!wobbleEnabled)
        return;
    const float size = m_Wobble.At(OrvanEngine::Time::get_time());
    if (std::isfinite(size))
        get_transform()->set_localScale(OrvanEngine::Vector3(size, size, size));
}

// Being seen switches Update back on, but a decoration without a wobble stays off as Start left
// it.
void SceneDecoration::OnBecameVisible()
{
    if (wobbleEnabled)
        set_enabled(true);
}

// Off screen the component is disabled to save its Update; its renderers are untouched.
void SceneDecoration::OnBecameInvisible() { set_enabled(false); }

void RegisterGlowSpriteClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<NoiseWobbleSettings>("Game", "NoiseWobbleSettings", OrvanEngine::kScriptClassSerializable)
        .Field("base", &NoiseWobbleSettings::base)
        .Field("speed", &NoiseWobbleSettings::speed)
        .Field("amplitude", &NoiseWobbleSettings::amplitude);
    img.Class<CameraFacingBillboard>("Game", "CameraFacingBillboard")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("camera", &CameraFacingBillboard::camera)
        .Field("faceAway", &CameraFacingBillboard::faceAway)
        .Field("ownerDriven", &CameraFacingBillboard::ownerDriven)
        .Method("LateUpdate", &CameraFacingBillboard::LateUpdate);
    // The engine's callbacks are registered by name here, while Initialise, SetShown and Face are
    // reached only from C++.
    img.Class<GlowSprite>("Game", "GlowSprite")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("tint", &GlowSprite::tint)
        .Field("keepTint", &GlowSprite::keepTint)
        .Field("intensity", &GlowSprite::intensity)
        .Field("keepIntensity", &GlowSprite::keepIntensity)
        .Field("shownAtStart", &GlowSprite::shownAtStart)
        .Field("wobbleSettings", &GlowSprite::wobbleSettings)
        .Method("Awake", &GlowSprite::Awake)
        .Method("OnEnable", &GlowSprite::OnEnable)
        .Method("OnDisable", &GlowSprite::OnDisable)
        .Method("LateUpdate", &GlowSprite::LateUpdate);
    img.Class<SceneDecoration>("Game", "SceneDecoration")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("overlapRadius", &SceneDecoration::overlapRadius)
        .Field("wobbleSettings", &SceneDecoration::wobbleSettings)
        .Field("wobbleEnabled", &SceneDecoration::wobbleEnabled)
        .Method("Awake", &SceneDecoration::Awake)
        .Method("Start", &SceneDecoration::Start)
        .Method("OnDestroy", &SceneDecoration::OnDestroy)
        .Method("Update", &SceneDecoration::Update)
        .Method("OnBecameVisible", &SceneDecoration::OnBecameVisible)
        .Method("OnBecameInvisible", &SceneDecoration::OnBecameInvisible);
    img.Class<EmptyMarker>("Game", "EmptyMarker").Base<OrvanEngine::MonoBehaviour>();
}
} // namespace Game
