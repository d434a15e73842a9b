#pragma once
// What a guided step shows at its target: the highlighter dims the screen but a
// spotlight round the target (one overlay image whose material cuts the hole), and the
// learning popup's bubble gives a hint beside it where the highlight configurations
// have an entry for the target in the running routine. Both are prefabs the tutorial
// runner keeps (Ui/Highlighter).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Tutorials/UiQueries.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Shader.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
struct HighlightConfiguration
{
    UiElementId Element = UiElementId::None;
    std::string RoutineName;
    std::string TextKey;
    int32_t Side = 0;
    float Height = 0.0f;
};

// The entries of Config/HighlightConfigurations.
class HighlightConfigurations
{
public:
    static constexpr const char* kPath = "Config/HighlightConfigurations";
    std::vector<HighlightConfiguration> Entries;

    // A malformed text is the format error naming the path and the field.
    static HighlightConfigurations Read(const std::string& text, const std::string& path);
    // The entry of the running routine whose element is the target; none without a routine name.
    const HighlightConfiguration* Find(const OrvanEngine::Ref<OrvanEngine::Transform>& target, const std::string& routineName) const;
};

// Alpha over normalised time, linear between its keys (sorted by time).
struct FadeCurve
{
    std::vector<std::pair<float, float>> Keys;
    float Evaluate(float t) const;
};

class Highlighter : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Ui/Highlighter";
    // The smallest alpha difference that makes a new fade start from the curve's matching point.
    static constexpr float kResyncThreshold = 0.1f;
    // The spotlight's radius reaches this far past the target's corners, in canvas units.
    static constexpr float kSpotlightMargin = 24.0f;
    // The overlay material's properties: the pointed target's and the spotlight's
    // clip-space positions, the spotlight's mode (0 none, 1 a second hole) and the
    // holes' half-axes (xy the target's, zw the spotlight's).
    static constexpr const char* kTargetProperty = "_TargetPos";
    static constexpr const char* kSpotlightProperty = "_SpotlightPos";
    static constexpr const char* kModeProperty = "_SpotlightMode";
    static constexpr const char* kHoleProperty = "_HoleSize";

    float FadeInDuration = 0.3f, FadeOutDuration = 0.2f;
    FadeCurve FadeInCurve{{{0.0f, 0.0f}, {1.0f, 1.0f}}};
    FadeCurve FadeOutCurve{{{0.0f, 1.0f}, {1.0f, 0.0f}}};
    float FadeStart = 0.0f, FadeEnd = 0.0f;
    const FadeCurve* CurrentCurve = nullptr;
    float Alpha = 0.0f;
    // The mode last given to the overlay's material.
    int32_t SpotlightMode = 0;

    // Set in the prefab: the overlay image over the whole canvas, and the popup.
    OrvanEngine::Ref<OrvanEngine::UI::Image> Overlay;
    OrvanEngine::Ref<class LearningPopup> Popup;

    void Update();
    // The time source of the fades (unscaled time in the game).
    static float (*&Clock())();

    void StartFade(const FadeCurve& curve, float duration);
    void FadeIn(const OrvanEngine::Ref<OrvanEngine::Transform>& target);
    void FadeOut();
    void Hide();
    // The hole round the target: its centre's clip-space point and a radius covering its rectangle.
    void SetTarget(const OrvanEngine::Ref<OrvanEngine::Transform>& target);
    // The overlay draws over the target's own window: a target on a menu's canvas lifts it just
    // above that canvas; any other target puts it back at its own order.
    void SortOver(const OrvanEngine::Ref<OrvanEngine::Transform>& target);
    // A second hole, of the target's size, at a world position while the mode is 1.
    void SetSpotlight(int32_t mode, OrvanEngine::Vector3 position);
    // A world position as a clip-space point (w = 0) of the overlay's canvas.
    OrvanEngine::Vector4 ClipPoint(OrvanEngine::Vector3 world) const;
    // The overlay's own copy of its material (made on first use, so the asset is left alone).
    OrvanEngine::Ref<OrvanEngine::Material> get_OverlayMaterial();
    // The start offset into a curve for the current alpha (0: the curve's start).
    static float ResyncPoint(const FadeCurve& curve, float alpha);

private:
    void ApplyAlpha(float alpha);
    OrvanEngine::Ref<OrvanEngine::Material> m_Material;
    bool m_WarnedNoSpotlight = false;
    std::optional<int32_t> m_OwnOrder;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Target;
    OrvanEngine::Vector3 m_TargetAt;
};

class LearningPopup : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::RectTransform> Bubble;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::RectTransform> ArrowDown, ArrowUp;

    // Nothing without an entry; a side other than 0 or 1 shows side 0, with a warning.
    void Show(const OrvanEngine::Ref<OrvanEngine::Transform>& target, const HighlightConfiguration* entry);
    void Hide();
    bool get_IsShown() const;
    const std::string& get_Text() const { return m_Text; }
    static int32_t CheckedSide(int32_t side);

private:
    std::string m_Text;
};

// The tutorial runner's highlighter (made on first use from its prefab) and configurations.
struct TutorialHighlight
{
    static Highlighter* Current();
    static const HighlightConfigurations& Configurations();
    // Made under the parent from the prefab; none where the data has no prefab.
    static OrvanEngine::Ref<Highlighter> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
};

void RegisterHighlightClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
