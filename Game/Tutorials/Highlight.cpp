#include "Game/Tutorials/Highlight.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Utilities/Localization/LocalizedText.h"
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

[[noreturn]] void Malformed(const std::string& path, const std::string& field, const std::string& problem)
{
    ThrowFormat("Tutorial: " + path + ": field " + field + ": " + problem);
}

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

void Anchor(const Ref<OrvanEngine::RectTransform>& rect, Vector2 min, Vector2 max)
{
    if (!rect)
        return;
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
    rect->set_sizeDelta(Vector2(0, 0));
    rect->set_anchoredPosition(Vector2(0, 0));
}

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

float (*s_Clock)() = &OrvanEngine::Time::get_unscaledTime;
} // namespace highlight_detail

// ---- Configurations -----------------------------------------------------------

HighlightConfigurations HighlightConfigurations::Read(const std::string& text, const std::string& path)
{
    using namespace highlight_detail;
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

const HighlightConfiguration* HighlightConfigurations::Find(const OrvanEngine::Ref<OrvanEngine::Transform>& target, const std::string& routineName) const
{
    if (routineName.empty() || !target)
        return nullptr;
    for (const HighlightConfiguration& entry : Entries)
        if (entry.RoutineName == routineName && highlight_detail::ResolveElement(entry.Element) == target)
            return &entry;
    return nullptr;
}

// ---- Highlighter -------------------------------------------------------------

float FadeCurve::Evaluate(float t) const
{
    if (Keys.empty())
        return 0.0f;
    if (!(t > Keys.front().first))
        return Keys.front().second;
    for (size_t i = 1; i < Keys.size(); ++i)
        if (t <= Keys[i].first)
        {
            const auto& [t0, v0] = Keys[i - 1];
            const auto& [t1, v1] = Keys[i];
            return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
        }
    return Keys.back().second;
}

float (*&Highlighter::Clock())() { return highlight_detail::s_Clock; }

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
    return 1.1f;
}

void Highlighter::ApplyAlpha(float alpha)
{
    Alpha = highlight_detail::Clamp01(alpha);
    if (Overlay)
        Overlay->set_alpha(Alpha);
}

void Highlighter::StartFade(const FadeCurve& curve, float duration)
{
    const float e = ResyncPoint(curve, Alpha);
    FadeStart = Clock()() - e * duration;
    FadeEnd = FadeStart + duration;
    CurrentCurve = &curve;
    get_gameObject()->SetActive(true);
    ApplyAlpha(curve.Evaluate(e));
}

void Highlighter::Update()
{
    if (!CurrentCurve)
        return;
    const float span = FadeEnd - FadeStart;
    const float t = span > 0.0f ? (Clock()() - FadeStart) / span : 1.0f;
    if (t >= 1.0f)
    {
        const FadeCurve* finished = CurrentCurve;
        ApplyAlpha(finished->Evaluate(1.0f));
        CurrentCurve = nullptr;
        if (finished == &FadeOutCurve)
            Hide();
        return;
    }
    ApplyAlpha(CurrentCurve->Evaluate(t));
}

void Highlighter::FadeIn(const OrvanEngine::Ref<OrvanEngine::Transform>& target)
{
    StartFade(FadeInCurve, FadeInDuration);
    SetSpotlight(target);
}

void Highlighter::FadeOut() { StartFade(FadeOutCurve, FadeOutDuration); }

void Highlighter::Hide()
{
    CurrentCurve = nullptr;
    ApplyAlpha(0.0f);
    get_gameObject()->SetActive(false);
}

void Highlighter::SetSpotlight(const OrvanEngine::Ref<OrvanEngine::Transform>& target)
{
    using namespace highlight_detail;
    const Ref<OrvanEngine::RectTransform> root = get_transform().As<OrvanEngine::RectTransform>();
    const Ref<OrvanEngine::RectTransform> rect = target ? target.As<OrvanEngine::RectTransform>() : nullptr;
    if (!root || !rect)
        return;
    OrvanEngine::Canvas::ForceUpdateCanvases();
    const Ref<OrvanEngine::Array<Vector3>> corners = OrvanEngine::New<OrvanEngine::Array<Vector3>>(4);
    rect->GetWorldCorners(corners);
    const OrvanEngine::Rect area = root->get_rect();
    if (!(area.width > 0.0f) || !(area.height > 0.0f))
        return;
    // Both canvases draw over the screen, so the target's corners are points of this canvas too.
    const Vector3 low = root->InverseTransformPoint((*corners)[0]);
    const Vector3 high = root->InverseTransformPoint((*corners)[2]);
    const float u0 = Clamp01((low.x - kSpotlightMargin - area.x) / area.width), u1 = Clamp01((high.x + kSpotlightMargin - area.x) / area.width);
    const float v0 = Clamp01((low.y - kSpotlightMargin - area.y) / area.height), v1 = Clamp01((high.y + kSpotlightMargin - area.y) / area.height);
    Anchor(Top, Vector2(0, v1), Vector2(1, 1));
    Anchor(Bottom, Vector2(0, 0), Vector2(1, v0));
    Anchor(Left, Vector2(0, v0), Vector2(u0, v1));
    Anchor(Right, Vector2(u1, v0), Vector2(1, v1));
}

// ---- Learning popup ----------------------------------------------------------

int32_t LearningPopup::CheckedSide(int32_t side)
{
    if (side == 0 || side == 1)
        return side;
    LogWarning("Tutorial: the learning popup has no side " + std::to_string(side) + "; side 0 is shown");
    return 0;
}

void LearningPopup::Show(const OrvanEngine::Ref<OrvanEngine::Transform>& target, const HighlightConfiguration* entry)
{
    using namespace highlight_detail;
    if (!entry || !Bubble)
        return;
    Bubble->get_gameObject()->SetActive(true);
    m_Text = LocalizedText::Get(entry->TextKey);
    if (Label)
        Label->set_text(OrvanEngine::String::New(m_Text));
    OrvanEngine::Canvas::ForceUpdateCanvases();
    const int32_t side = CheckedSide(entry->Side);
    const Vector3 at = Bubble->get_localPosition();
    Bubble->set_localPosition(Vector3(at.x, entry->Height, at.z));
    const Ref<OrvanEngine::RectTransform> arrow = side == 0 ? ArrowDown : ArrowUp;
    const Ref<OrvanEngine::RectTransform> other = side == 0 ? ArrowUp : ArrowDown;
    if (other)
        other->get_gameObject()->SetActive(false);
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

bool LearningPopup::get_IsShown() const { return Bubble && Bubble->get_gameObject()->get_activeSelf(); }

// ---- The runner's pieces -----------------------------------------------------

OrvanEngine::Ref<Highlighter> TutorialHighlight::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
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
    if (highlighter->Popup)
        highlighter->Popup->Hide();
    highlighter->Hide();
    return highlighter;
}

Highlighter* TutorialHighlight::Current()
{
    TutorialRunner* runner = TutorialRunner::Current();
    return runner ? runner->GetComponentInChildren<Highlighter>(true).Get() : nullptr;
}

const HighlightConfigurations& TutorialHighlight::Configurations()
{
    static const HighlightConfigurations* loaded = nullptr;
    static HighlightConfigurations empty;
    if (loaded)
        return *loaded;
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = OrvanEngine::Resources::Load<OrvanEngine::TextAsset>(HighlightConfigurations::kPath);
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

void RegisterHighlightClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<Highlighter>("Game", "Highlighter")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Update", &Highlighter::Update)
        .Field("Overlay", &Highlighter::Overlay)
        .Field("Top", &Highlighter::Top)
        .Field("Bottom", &Highlighter::Bottom)
        .Field("Left", &Highlighter::Left)
        .Field("Right", &Highlighter::Right)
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
