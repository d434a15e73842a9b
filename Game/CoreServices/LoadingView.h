#pragma once
// The loading screen: shown while the game starts, its progress bar moved by the
// start-up, faded in and out, one random tip, its sprite sheet kept loaded only
// while it is visible on low-tier devices, and a list of up to ten entries the
// user picks one from during start-up.
#include <memory>
#include <string>
#include <vector>

#include "Game/Generic/ListDataAsset.h"
#include "Game/Base/Text.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/CoreServices/StartupSeams.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::Core
{
class ChoiceListRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Text1;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Text2;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Text3;
    std::string Identifier;
    // The button: the most recently awakened list's selection becomes this row's entry.
    void OnClick();
};

class ChoiceList : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kRows = 10;
    OrvanEngine::Ref<OrvanEngine::GameObject> RowTemplate;
    OrvanEngine::Ref<OrvanEngine::Transform> RowParent;
    std::vector<OrvanEngine::Ref<ChoiceListRow>> Rows;
    NullableText Selected;

    // The row template and nine copies of it under the row parent, all inactive.
    void Awake();
    // Rows 0 to count - 1 show the entries (even rows in the even colour), the
    // others are hidden; nothing is selected. More than ten entries: the first ten.
    void Show(const std::vector<ChoiceEntry>& entries);
    // The most recently awakened list (held weakly).
    static OrvanEngine::Ref<ChoiceList> Current();
};

class LoadingView : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kSheetName = "Loading";
    // The fades take twice the interface's short timing.
    static constexpr float kFadeTiming = 0.25f;
    static constexpr float kProgressSeconds = 0.4f;

    OrvanEngine::Ref<CanvasFader> Fader;
    OrvanEngine::Ref<OrvanEngine::GameObject> ChoicePanel;
    OrvanEngine::Ref<ChoiceList> Choices;
    OrvanEngine::Ref<OrvanEngine::Behaviour> Blocker;
    OrvanEngine::Ref<AnimatedSlider> ProgressBar;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TipText;
    // Localisation keys of the tips, one drawn at start: the tips asset's list
    // (Config/LoadingTips, named by the prefab), else these keys.
    OrvanEngine::Ref<ListDataAsset> Tips;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::String>>> TipKeys;

    // The blocker off and one tip drawn.
    void Start();
    void Show();
    void Hide();
    void SetVisible(bool visible);
    void SetProgress(float value);
    bool get_IsVisible() const { return get_gameObject()->get_activeSelf(); }
    bool get_IsFading() const { return static_cast<bool>(m_Fade); }
    // Shows the entries and waits, frame by frame, for a pick, which goes to the target.
    OrvanEngine::Enumerator ShowChoices(std::shared_ptr<IChoiceTarget> target, std::vector<ChoiceEntry> entries);
    // The button that keeps the identifier the start-up holds.
    void KeepCurrentChoice();
    void HideChoicePanel();

private:
    OrvanEngine::Enumerator FadeRoutine(bool show, float duration);
    void StopFade();
    static bool SheetManaged();
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Fade;
    std::shared_ptr<IChoiceTarget> m_Target;
};
} // namespace Game::Core
