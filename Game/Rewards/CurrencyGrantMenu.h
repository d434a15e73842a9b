#pragma once
// Window 13: the player's level celebrated with 5 gems to collect, and a second
// badge with the gain the level table gives the new level over the one before.
// The claim pays once an opening (a second tap while it is open pays nothing),
// saves, and leaves a floor in play; the close control closes the window.
#include <cstdint>
#include <map>
#include <string>

#include "Game/Config/ConfigEnums.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class LevelThresholdTable;

class CurrencyGrantMenu : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 13;
    static constexpr double kAmount = 5.0;
    static constexpr CurrencyKind kKind = CurrencyKind::Gems;
    static constexpr float kBadgeOffset = 130.0f;
    static constexpr float kBackdropAlpha = 0.85f;
    static constexpr const char* kLevelPrefix = "LEVEL ";
    static constexpr const char* kLevelSuffix = "";
    static constexpr const char* kGainPrefix = "+";
    static constexpr const char* kLogPrefix = "Level grant: ";

    OrvanEngine::Ref<MenuImageFader> Backdrop;
    OrvanEngine::Ref<OrvanEngine::Transform> HeaderPart;
    OrvanEngine::Ref<OrvanEngine::GameObject> FooterPart;
    OrvanEngine::Ref<OrvanEngine::Transform> FifthPart;
    OrvanEngine::Ref<OrvanEngine::Transform> SixthPart;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelLabel;
    OrvanEngine::Ref<OrvanEngine::Transform> LevelDetail;
    OrvanEngine::Ref<OrvanEngine::RectTransform> AmountBadge;
    OrvanEngine::Ref<OrvanEngine::UI::Text> AmountLabel;
    OrvanEngine::Ref<OrvanEngine::RectTransform> GainBadge;
    OrvanEngine::Ref<OrvanEngine::UI::Text> GainLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ClaimControl;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseControl;

    int32_t MenuId() const override { return kMenuId; }
    bool StacksOnTop() const override { return true; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    OrvanEngine::Enumerator ShowRoutine();

    // True when this tap paid.
    bool OnClaimClicked();
    void OnClaimPressed() { OnClaimClicked(); }
    void OnCloseClicked();

    // The level's gain over the level before: a level below the table's first counts 0;
    // a level the table does not hold has no gain (an error is logged).
    static int32_t GainOf(const LevelThresholdTable& table, int32_t level);
    bool get_Claimed() const { return m_Claimed; }
    int32_t get_Gain() const { return m_Gain; }

private:
    void ScaleAll(float scale);
    void Pop(const OrvanEngine::Ref<OrvanEngine::Transform>& target, float from, float duration, int32_t ease);
    OrvanEngine::Ref<TweenSequencer> SequencerOf(const OrvanEngine::Ref<OrvanEngine::Transform>& target);

    std::map<const void*, OrvanEngine::Ref<TweenSequencer>> m_Sequencers;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_ShowRoutine;
    double m_Amount = 0;
    int32_t m_Gain = 0;
    bool m_Claimed = false;
    bool m_Bound = false;
};
} // namespace Game
