/*
 * Dims the screen during a tutorial step, cuts a hole in the dimming over the element being
 * pointed at, and shows a text bubble beside it. Configuration entries come from a JSON asset and
 * are matched by routine name and by the element's current transform; the entry found feeds the
 * popup. The highlighter is a small state machine: a fade sets a curve and its time window, the
 * per-frame update advances the alpha, and the end of a fade-out hides the object. The hole is
 * written to a private copy of the overlay's material, in clip coordinates.
 */
#include "Game/Tutorials/Highlight.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace highlight_detail
{
using OrvanEngine::Ref;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// Never returns, which lets callers such as ElementNamed end on it without a return value.
[[noreturn]] void Malformed(const std::string& path, const std::string& field, const std::string& problem)
{
    ThrowFormat("Tutorial: " + path + ": field " + field + ": " + problem);
}

// The element list macro expands into one comparison per member, so a new element id is accepted
// here without an edit. The match is exact, including case.
UiElementId ElementNamed(const std::string& name, const std::string& path, const std::string& field)
{
#define GAME_HIGHLIGHT_ELEMENT(member, value) \
    if (name == #member)                      \
        return UiElementId::member;
    GAME_UI_ELEMENT_ID(GAME_HIGHLIGHT_ELEMENT)
#undef GAME_HIGHLIGHT_ELEMENT
    Malformed(path, field, name + " is no screen element");
}

// The rectangle a configuration entry's element stands for now: its own, else its button's.
Ref<OrvanEngine::Transform> ResolveElement(UiElementId element)
{
    const UiQueries queries;
    if (const Ref<OrvanEngine::RectTransform> rect = queries.FindRect(element, true))
        return rect;
    if (const Ref<OrvanEngine::UI::Button> button = queries.FindButton(element, true))
        return button->get_transform();
    return nullptr;
}

// Any non-finite value becomes 0, so even positive infinity gives a transparent overlay rather
// than a full one.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Unscaled time keeps fades running while the game's time scale is 0. It is a plain pointer so
// that Clock() can swap it.
float (*s_Clock)() = &OrvanEngine::Time::get_unscaledTime;
} // namespace highlight_detail

// ---- Configurations -----------------------------------------------------------

HighlightConfigurations HighlightConfigurations::Read(const std::string& text, const std::string& path)
{
    using namespace highlight_detail;
    // One bad entry throws out of the whole read, so a caller gets either all entries or none. The
    // path and the entry's index go into the message.
    HighlightConfigurations configurations;
    json_detail::Parse(text, 0, false, [&](const JsonIn& in) {
        JsonIn entries(nullptr, false);
        if (in.GetKind() != JsonIn::Kind::Object || !in.FindMember("entries", entries) || entries.GetKind() != JsonIn::Kind::Array)
            Malformed(path, "entries", "a list of entries is needed");
        for (int32_t i = 0; i < entries.Size(); ++i)
        {
            const JsonIn e = entries.Element(i);
            const std::string at = "entries[" + std::to_string(i) + "]";
            HighlightConfiguration entry;
            // Both lambdas below reuse this value; they return copies, so a later lookup cannot
            // change a text already taken.
            JsonIn v(nullptr, false);
            auto text = [&](const char* member) {
                if (!e.FindMember(member, v) || v.GetKind() != JsonIn::Kind::String)
                    Malformed(path, at + "." + member, "a text is needed");
                return v.GetString();
            };
            auto number = [&](const char* member) {
                if (!e.FindMember(member, v) || v.GetKind() != JsonIn::Kind::Number || !std::isfinite(v.GetDouble()))
                    Malformed(path, at + "." + member, "a finite number is needed");
                return v.GetDouble();
            };
            entry.Element = ElementNamed(text("element"), path, at + ".element");
            entry.RoutineName = text("routine");
            entry.TextKey = text("textKey");
            // Compared before the cast, because a side of 0.5 would otherwise be truncated to 0
            // and accepted.
            const double side = number("side");
            if (side != 0.0 && side != 1.0)
                Malformed(path, at + ".side", "0 or 1 is needed");
            entry.Side = static_cast<int32_t>(side);
            entry.Height = static_cast<float>(number("height"));
            configurations.Entries.push_back(std::move(entry));
        }
    });
    return configurations;
}

// The first match in file order wins. The pointer returned leads into Entries and holds only as
// long as that list is unchanged.
const HighlightConfiguration* HighlightConfigurations::Find(const OrvanEngine::Ref<OrvanEngine::Transform>& target, const std::string& routineName) const
{
    if (routineName.empty() || !target)
        return nullptr;
    // The name is compared first, so screen elements are looked up only for entries of this
    // routine. They are resolved anew on each call, and an element not found gives null, which
    // cannot equal the non-null target.
    for (const HighlightConfiguration& entry : Entries)
        if (entry.RoutineName == routineName && highlight_detail::ResolveElement(entry.Element) == target)
            return &entry;
    return nullptr;
}

// ---- Highlighter -------------------------------------------------------------

float FadeCurve::Evaluate(float t) const
{
    // Keys must be in ascending time. Outside their range the end values hold, and between them
    // the value is linear: keys (0, 0) and (1, 1) give 0.25 at t = 0.25.
    if (Keys.empty())
        return 0.0f;
    // Written as a negation so that a NaN time also takes the first value.
    if (!(t > Keys.front().first))
        return Keys.front().second;
    // Two keys at the same time make a jump: with (0.5, 0.2) followed by (0.5, 1), t = 0.5 still
    // gives 0.2 and anything later starts from 1.
    for (size_t i = 1; i < Keys.size(); ++i)
        if (t <= Keys[i].first)
        {
            const auto& [t0, v0] = Keys[i - 1];
            const auto& [t1, v1] = Keys[i];
            return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
        }
    return Keys.back().second;
}

// Returns a reference to the shared pointer, so assigning to it changes the clock of all
// highlighters at once, including fades already under way.
float (*&Highlighter::Clock())() { return highlight_detail::s_Clock; }

// Finds where to enter a curve so that a fade begun in the middle of another does not jump in
// brightness. For a straight 1 to 0 curve and alpha 0.45, the values fall below 0.45 first at step
// 0.6 (0.4), so the fade starts there.
float Highlighter::ResyncPoint(const FadeCurve& curve, float alpha)
{
    const float d = alpha - highlight_detail::Clamp01(curve.Evaluate(0.0f));
    if (std::fabs(d) <= kResyncThreshold)
        return 0.0f;
    for (int32_t step = 1; step <= 10; ++step)
    {
        const float e = 0.1f * static_cast<float>(step);
        const float c = curve.Evaluate(e);
        if ((d < 0.0f && c < alpha) || (d > 0.0f && c > alpha))
            return e;
    }
    // No step got past the current alpha, for example a 0 to 1 fade-in when alpha is already 1. A
    // point beyond the end makes the next Update finish the fade at once.
    return 1.1f;
}

void Highlighter::ApplyAlpha(float alpha)
{
    // Stored even without an overlay, since the next StartFade resumes from this value.
    Alpha = highlight_detail::Clamp01(alpha);
    if (Overlay)
        if (const OrvanEngine::Ref<OrvanEngine::CanvasRenderer> renderer = Overlay->get_canvasRenderer())
            renderer->SetAlpha(Alpha);
}

// Copies the overlay's material on first use and returns that copy afterwards, so hole and
// spotlight values never reach the shared material. Null means there is nothing to write a hole
// to, and callers must check for it.
OrvanEngine::Ref<OrvanEngine::Material> Highlighter::get_OverlayMaterial()
{
    if (m_Material || !Overlay)
        return m_Material;
    const OrvanEngine::Ref<OrvanEngine::Material> shared = Overlay->get_material();
    if (!shared || !shared->HasProperty(kTargetProperty))
    {
        // The property check repeats on later calls, so the flag keeps the log to one warning per
        // highlighter.
        if (!m_WarnedNoSpotlight)
            LogWarning("Tutorial: the highlighter's overlay material has no spotlight; the screen is dimmed whole");
        m_WarnedNoSpotlight = true;
        return nullptr;
    }
    m_Material = OrvanEngine::New<OrvanEngine::Material>(shared);
    Overlay->set_material(m_Material);
    return m_Material;
}

// The curve is kept by address, so it must outlive the fade; Update also recognises a fade-out by
// that address.
void Highlighter::StartFade(const FadeCurve& curve, float duration)
{
    const float e = ResyncPoint(curve, Alpha);
    // The start is moved back by the part skipped. With e = 0.6 and a duration of 0.5 s, it lies
    // 0.3 s in the past and 0.2 s remain.
    FadeStart = Clock()() - e * duration;
    FadeEnd = FadeStart + duration;
    CurrentCurve = &curve;
    // Hide switches this object off, and Update does not run on an inactive object, so it must be
    // on for the fade to advance.
    get_gameObject()->SetActive(true);
    ApplyAlpha(curve.Evaluate(e));
}

void Highlighter::Update()
{
    // A target still settling (its window opening) moves after it was pointed at: the hole follows it.
    if (m_Target && m_Target->get_position() != m_TargetAt)
        SetTarget(m_Target);
    if (!CurrentCurve)
        return;
    const float span = FadeEnd - FadeStart;
    // A zero or negative duration counts as finished, which also avoids the division by zero.
    const float t = span > 0.0f ? (Clock()() - FadeStart) / span : 1.0f;
    if (t >= 1.0f)
    {
        // CurrentCurve is cleared before Hide is considered, so the pointer is remembered to tell
        // which fade ended. After a fade-in the overlay simply stays up.
        const FadeCurve* finished = CurrentCurve;
        ApplyAlpha(finished->Evaluate(1.0f));
        CurrentCurve = nullptr;
        if (finished == &FadeOutCurve)
            Hide();
        return;
    }
    ApplyAlpha(CurrentCurve->Evaluate(t));
}

// Calling this during a fade-out replaces that curve, so the hiding at its end no longer happens
// and the brightness climbs from where it was.
void Highlighter::FadeIn(const OrvanEngine::Ref<OrvanEngine::Transform>& target)
{
    StartFade(FadeInCurve, FadeInDuration);
    SortOver(target);
    SetTarget(target);
}

void Highlighter::SortOver(const OrvanEngine::Ref<OrvanEngine::Transform>& target)
{
    using OrvanEngine::Ref;
    const Ref<OrvanEngine::Canvas> own = GetComponent<OrvanEngine::Canvas>();
    if (!own)
        return;
    // The original order is remembered once and each call starts from it, so orders do not creep
    // up. With an own order of 10, a target canvas at 15 gives 16, and a later target at 5 gives
    // 10 again.
    if (!m_OwnOrder)
        m_OwnOrder = own->get_sortingOrder();
    int32_t order = *m_OwnOrder;
    const Ref<OrvanEngine::Canvas> canvas = target ? target->GetComponentInParent<OrvanEngine::Canvas>() : nullptr;
    const Ref<OrvanEngine::Canvas> root = canvas ? canvas->get_rootCanvas() : nullptr;
    // A target inside this very canvas is left out; otherwise the canvas would be raised above
    // itself by one on each call.
    if (root && root.Get() != own.Get() && root->get_sortingOrder() >= order)
        order = root->get_sortingOrder() + 1;
    own->set_sortingOrder(order);
}

// The target is kept until Hide, so the hole still follows it while the overlay fades.
void Highlighter::FadeOut() { StartFade(FadeOutCurve, FadeOutDuration); }

// Takes effect at once, whatever fade is running. Alpha goes to 0 so that the next fade-in resumes
// from a dark-free screen.
void Highlighter::Hide()
{
    m_Target = nullptr;
    CurrentCurve = nullptr;
    ApplyAlpha(0.0f);
    get_gameObject()->SetActive(false);
}

// Turns a world point into clip coordinates, -1 to 1 across the view. A canvas drawn through a
// camera uses the UI camera's matrices; an overlay canvas, or one with no UI camera available,
// uses its own rectangle instead.
OrvanEngine::Vector4 Highlighter::ClipPoint(OrvanEngine::Vector3 world) const
{
    using namespace highlight_detail;
    const Ref<OrvanEngine::Canvas> canvas = GetComponent<OrvanEngine::Canvas>();
    const Ref<MenuManager> menus = Ui::ServiceRegistry::get_MenuManager();
    const Ref<OrvanEngine::Camera> camera = menus ? menus->get_UiCamera() : nullptr;
    if (canvas && canvas->get_renderMode() != OrvanEngine::RenderMode::ScreenSpaceOverlay && camera)
    {
        const Vector3 p = (camera->get_projectionMatrix() * camera->get_worldToCameraMatrix()).MultiplyPoint(world);
        return OrvanEngine::Vector4(p.x, p.y, p.z, 0.0f);
    }
    // Over the screen the canvas's rectangle is the viewport.
    const Ref<OrvanEngine::RectTransform> root = get_transform().As<OrvanEngine::RectTransform>();
    const OrvanEngine::Rect area = root ? root->get_rect() : OrvanEngine::Rect();
    // An empty or NaN size would spoil the division below; the centre of the screen is returned
    // instead.
    if (!(area.width > 0.0f) || !(area.height > 0.0f))
        return OrvanEngine::Vector4(0, 0, 0, 0);
    const Vector3 local = root->InverseTransformPoint(world);
    // For a rectangle starting at x = -960 and 1920 wide, a local x of 480 gives 2 * 1440 / 1920 -
    // 1 = 0.5.
    return OrvanEngine::Vector4(2.0f * (local.x - area.x) / area.width - 1.0f, 2.0f * (local.y - area.y) / area.height - 1.0f, 0.0f, 0.0f);
}

void Highlighter::SetTarget(const OrvanEngine::Ref<OrvanEngine::Transform>& target)
{
    using namespace highlight_detail;
    const Ref<OrvanEngine::RectTransform> root = get_transform().As<OrvanEngine::RectTransform>();
    const Ref<OrvanEngine::Material> material = get_OverlayMaterial();
    // Stored before the checks, so passing null clears the followed target even when no hole can
    // be drawn.
    m_Target = target;
    if (!root || !target || !material)
        return;
    m_TargetAt = target->get_position();
    // Brings pending layout up to date before corners are read. The position above was noted
    // earlier, so if this layout pass moves the target, the next Update sees the difference and
    // aims again.
    OrvanEngine::Canvas::ForceUpdateCanvases();
    const OrvanEngine::Rect area = root->get_rect();
    if (!(area.width > 0.0f) || !(area.height > 0.0f))
        return;
    // A target without a rectangle gets a hole at its position with only the margin as radius.
    Vector3 centre = target->get_position();
    float radius = kSpotlightMargin;
    if (const Ref<OrvanEngine::RectTransform> rect = target.As<OrvanEngine::RectTransform>())
    {
        const Ref<OrvanEngine::Array<Vector3>> corners = OrvanEngine::New<OrvanEngine::Array<Vector3>>(4);
        // Corners run from bottom left round to top right at index 2, so 0 and 2 span the
        // diagonal.
        rect->GetWorldCorners(corners);
        // Both canvases draw over the screen, so the target's corners are points of this canvas too.
        const Vector3 low = root->InverseTransformPoint((*corners)[0]);
        const Vector3 high = root->InverseTransformPoint((*corners)[2]);
        centre = root->TransformPoint(Vector3((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, 0.0f));
        // Half the diagonal makes the circle enclose the whole rectangle: 300 by 400 adds 250 to
        // the margin.
        radius += 0.5f * std::sqrt((high.x - low.x) * (high.x - low.x) + (high.y - low.y) * (high.y - low.y));
    }
    const OrvanEngine::Vector4 at = ClipPoint(centre);
    // Each axis is scaled by its own size, as clip space spans 2 both ways: a radius of 96 on 1920
    // by 1080 gives 0.1 and about 0.178.
    const float hx = 2.0f * radius / area.width, hy = 2.0f * radius / area.height;
    material->SetVector(kTargetProperty, at);
    material->SetVector(kHoleProperty, OrvanEngine::Vector4(hx, hy, hx, hy));
}

// Places the spotlight once at a fixed point; unlike the target's hole, Update does not move it.
// The mode is recorded only when there is a material to take it.
void Highlighter::SetSpotlight(int32_t mode, OrvanEngine::Vector3 position)
{
    const OrvanEngine::Ref<OrvanEngine::Material> material = get_OverlayMaterial();
    if (!material)
        return;
    SpotlightMode = mode;
    material->SetInt(kModeProperty, mode);
    material->SetVector(kSpotlightProperty, ClipPoint(position));
}

// ---- Learning popup ----------------------------------------------------------

int32_t LearningPopup::CheckedSide(int32_t side)
{
    // Read already rejects other sides, so this covers entries built in code.
    if (side == 0 || side == 1)
        return side;
    LogWarning("Tutorial: the learning popup has no side " + std::to_string(side) + "; side 0 is shown");
    return 0;
}

// Accepts the null that Find returns for an unconfigured target, and then leaves the bubble
// exactly as it was.
void LearningPopup::Show(const OrvanEngine::Ref<OrvanEngine::Transform>& target, const HighlightConfiguration* entry)
{
    using namespace highlight_detail;
    if (!entry || !Bubble)
        return;
    Bubble->get_gameObject()->SetActive(true);
    m_Text = LocalizedText::Get(entry->TextKey);
    if (Label)
        Label->set_text(OrvanEngine::String::New(m_Text));
    // Runs after the bubble is active and has its new text, so its layout fits that text before
    // anything is positioned.
    OrvanEngine::Canvas::ForceUpdateCanvases();
    const int32_t side = CheckedSide(entry->Side);
    const Vector3 at = Bubble->get_localPosition();
    Bubble->set_localPosition(Vector3(at.x, entry->Height, at.z));
    const Ref<OrvanEngine::RectTransform> arrow = side == 0 ? ArrowDown : ArrowUp;
    const Ref<OrvanEngine::RectTransform> other = side == 0 ? ArrowUp : ArrowDown;
    if (other)
        other->get_gameObject()->SetActive(false);
    // Only the arrow's world x follows the target. Its position is read after the bubble has been
    // moved, so the height it keeps is the current one. Without a target this arrow is left as it
    // was.
    if (arrow && target)
    {
        arrow->get_gameObject()->SetActive(true);
        const Vector3 position = arrow->get_position();
        arrow->set_position(Vector3(target->get_position().x, position.y, position.z));
    }
    Log("Tutorial: the learning popup reads \"" + m_Text + "\"");
}

void LearningPopup::Hide()
{
    if (Bubble)
        Bubble->get_gameObject()->SetActive(false);
}

// Reads the bubble's own flag, so it stays true while a parent is inactive.
bool LearningPopup::get_IsShown() const { return Bubble && Bubble->get_gameObject()->get_activeSelf(); }

// ---- The runner's pieces -----------------------------------------------------

OrvanEngine::Ref<Highlighter> TutorialHighlight::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    // A missing loader or prefab gives null quietly, while a prefab lacking the component is
    // logged. Callers must cope with null in both cases.
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    if (!loader || !ResourceUtil::Exists(Highlighter::kPrefabPath))
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = loader->Instantiate(Highlighter::kPrefabPath);
    const OrvanEngine::Ref<Highlighter> highlighter = go ? go->GetComponentInChildren<Highlighter>(true) : nullptr;
    if (!highlighter)
    {
        LogWarning(std::string("Tutorial: the prefab ") + Highlighter::kPrefabPath + " has no highlighter");
        return nullptr;
    }
    if (parent)
        go->get_transform()->SetParent(parent, false);
    // The instance starts out hidden with alpha 0, whatever state the prefab was saved in.
    if (highlighter->Popup)
        highlighter->Popup->Hide();
    highlighter->Hide();
    return highlighter;
}

Highlighter* TutorialHighlight::Current()
{
    TutorialRunner* runner = TutorialRunner::Current();
    // Inactive children are included because a hidden highlighter has switched its own object off.
    // The search runs on each call, and the pointer carries no ownership.
    return runner ? runner->GetComponentInChildren<Highlighter>(true).Get() : nullptr;
}

const HighlightConfigurations& TutorialHighlight::Configurations()
{
    // The loaded set is never freed, so entry pointers from Find stay valid for the rest of the
    // run.
    static const HighlightConfigurations* loaded = nullptr;
    static HighlightConfigurations empty;
    if (loaded)
        return *loaded;
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = OrvanEngine::Resources::Load<OrvanEngine::TextAsset>(HighlightConfigurations::kPath);
    // A missing asset is not remembered, so the next call tries again; a malformed one is logged
    // once and stays empty.
    if (!asset)
        return empty;
    try
    {
        loaded = new HighlightConfigurations(HighlightConfigurations::Read(asset->get_text()->ToUTF8(), HighlightConfigurations::kPath));
    }
    catch (const std::exception& e)
    {
        LogError(ErrorMessage(e));
        loaded = &empty;
    }
    return *loaded;
}

// The fade curves are not among the registered fields, so only the durations are exposed to the
// engine here.
void RegisterHighlightClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<Highlighter>("Game", "Highlighter")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Update", &Highlighter::Update)
        .Field("Overlay", &Highlighter::Overlay)
        .Field("Popup", &Highlighter::Popup)
        .Field("FadeInDuration", &Highlighter::FadeInDuration)
        .Field("FadeOutDuration", &Highlighter::FadeOutDuration);
    img.Class<LearningPopup>("Game", "LearningPopup")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Bubble", &LearningPopup::Bubble)
        .Field("Label", &LearningPopup::Label)
        .Field("ArrowDown", &LearningPopup::ArrowDown)
        .Field("ArrowUp", &LearningPopup::ArrowUp);
}
} // namespace Game
