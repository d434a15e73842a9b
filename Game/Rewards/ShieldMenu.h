#pragma once
// Content 69: a display popup that describes what happened, costing and granting
// nothing: an emblem with an optional amount under it, a title, a description and
// a row section listing given reward contents (icon and text) or the milestones of
// a floor. It grows in and fades in, fades out and collapses, then calls its opener.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ShieldMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 69;
    static constexpr int32_t kRowCount = 3;
    static constexpr const char* kLogPrefix = "Shield: ";

    struct RewardContent
    {
        OrvanEngine::Ref<OrvanEngine::Sprite> Icon;
        std::string Text;
    };
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        OrvanEngine::Ref<OrvanEngine::Sprite> Shield;
        OrvanEngine::Vector2 IconSize{0, 0};
        OrvanEngine::Vector2 IconPosition{0, 0};
        double Amount = 0;
        std::string Title;
        std::string Description;
        std::shared_ptr<std::vector<RewardContent>> Rewards;
        int32_t MilestoneFloor = 0;
        std::function<void()> OnClosed;
    };

    OrvanEngine::Ref<TweenSequencer> Panel;
    OrvanEngine::Ref<CanvasFader> Fader;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Emblem;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> DescriptionText;
    OrvanEngine::Ref<OrvanEngine::GameObject> RowSection;
    OrvanEngine::Ref<OrvanEngine::UI::Image> RowIcon0, RowIcon1, RowIcon2;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RowText0, RowText1, RowText2;
    OrvanEngine::Ref<OrvanEngine::UI::Text> AmountText;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>) override;
    OrvanEngine::Enumerator OnCloseRoutine() override;
    void OnClosePressedButton();

    // The rows shown, in order (for the tests and the log).
    int32_t get_ShownRows() const;

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> EmblemRect() const;
    void FillRow(int32_t index, bool shown, const OrvanEngine::Ref<OrvanEngine::Sprite>& icon, const std::string& text);

    OrvanEngine::Ref<InputParameters> m_Parameters;
    OrvanEngine::Vector2 m_DefaultSize{0, 0};
    OrvanEngine::Vector2 m_DefaultPosition{0, 0};
};
} // namespace Game
