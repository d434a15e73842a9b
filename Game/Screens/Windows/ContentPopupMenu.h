#pragma once
// Window 10: the framed popup most small dialogs appear in. Its content fills it
// from a popup definition (title, body, optional icon and item cell, a button
// face with an icon or a label or both), decides what the button does, and the
// opener may give it a back action.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Game/Menus/MenuIds.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "UILibrary/Graphics/Image.h"

namespace Game
{
struct PopupContentDefinition
{
    std::string TitleKey;
    std::optional<SpriteRef> Icon;
    std::string BodyKey;
    std::optional<SpriteRef> ButtonIcon;
    std::string ButtonLabelKey;
    bool ShowsFeatureBadge = false;
    bool HidesCloseControl = false;
};

// The nine definitions the popup's contents fill it from.
struct PopupContents
{
    static constexpr size_t kCount = 9;
    static constexpr const char* kSharedLabelKey = "popup.button.go";
    static constexpr const char* kSharedButtonSprite = "button_go";
    static const PopupContentDefinition& At(size_t index);
};

// A button face: an icon and a label.
class PopupButtonFace : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
};

class ContentPopupMenu : public WindowFrame
{
public:
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        int32_t Kind = 0;
        int32_t Amount = 0;
        std::function<void()> OnBack;
        std::function<void()> Callback;
        OrvanEngine::Ref<OrvanEngine::ScriptObject> MenuContentParams;
    };
    static constexpr int32_t kOpenSound = 35;
    static constexpr const char* kStaticLabelKey = "popup.static";

    OrvanEngine::Ref<OrvanEngine::UI::Button> ActionButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> IconImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BodyText;
    OrvanEngine::Ref<PopupButtonFace> LabelLayout;
    OrvanEngine::Ref<PopupButtonFace> IconLabelLayout;
    OrvanEngine::Ref<OrvanEngine::GameObject> FeatureBadge;
    OrvanEngine::Ref<OrvanEngine::Transform> ItemParent;
    OrvanEngine::Ref<OrvanEngine::UI::Text> StaticLabel;

    ContentPopupMenu() { Id = 10; }
    // Upper-cased; the other two texts are not used.
    void SetTitle(const std::string& title, const std::string&, const std::string&) override;
    // For a content that brings its own controls: the action button and the fixed caption go
    // until the next load, so neither is drawn under the content's own.
    void HideOwnControls();
    void SetContent(const PopupContentDefinition& definition, bool buttonInteractable, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& itemData,
                    const std::string& labelOverride, const OrvanEngine::Ref<OrvanEngine::Sprite>& buttonIconOverride, const std::string& bodyOverride);
    size_t get_ItemCellCount() const { return m_ItemCells.size(); }
    const InputParameters& get_Parameters() const { return m_Parameters; }
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool instant) override;

protected:
    void OnFrameAwake() override;
    bool RequestsNeedCloseControl() const override { return true; }
    bool HandleBackOutsideContent() override;

private:
    void ClearItemCells();
    // Before a content loads: none of the last content's title, body, icon, badge, label or items stays.
    void ClearParts();
    void AddItem(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& itemData);
    InputParameters m_Parameters;
    OrvanEngine::Ref<OrvanEngine::Sprite> m_DefaultButtonSprite;
    std::vector<OrvanEngine::Ref<RewardCell>> m_ItemCells;
};
} // namespace Game
