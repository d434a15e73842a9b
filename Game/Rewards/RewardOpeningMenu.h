#pragma once
// Window 18: a reward opened on a reel of eight cells that scrolls until the
// player stops it; the next cell coming in from the right then slows to rest in
// the middle, and the window's reward (the one its cells and its presenter show)
// is granted, saved and the window shrinks away and closes. A tap on the opened
// presenter claims at once. One claim an opening.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Rewards/RewardCell.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
class CeremonyPresenter;
class Reward;

class RewardOpeningMenu : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 18;
    static constexpr int32_t kCellCount = 8;
    static constexpr float kReelSpeed = 1100.0f;
    static constexpr float kDeceleration = 1210000.0f;
    static constexpr float kBackdropAlpha = 0.85f;
    static constexpr float kHintDelay = 1.2f;
    static constexpr float kCloseDelay = 1.2f;
    static constexpr const char* kCellPrefab = "Ui/Rewards/RewardCell";
    static constexpr const char* kGrantSource = "reward-opening";
    static constexpr const char* kLogPrefix = "Reward opening: ";
    // The stand-alone opening: its camera, that camera's name and the sample reward's item.
    static constexpr const char* kPreviewCameraPrefab = "Menus/CharacterPreviewCamera";
    static constexpr const char* kPreviewCameraName = "RewardPreviewCamera";
    static constexpr const char* kPreviewItemId = "sword_iron";
    static constexpr int32_t kPreviewRewardType = 8;

    // The reward the window opens (none: the menu check's bare opening, nothing at stake).
    class Input : public OrvanEngine::ScriptObject
    {
    public:
        std::shared_ptr<Reward> OfferedReward;
    };

    OrvanEngine::Ref<MenuImageFader> Backdrop;
    OrvanEngine::Ref<OrvanEngine::Transform> TitlePart;
    OrvanEngine::Ref<OrvanEngine::GameObject> SecondPart;
    OrvanEngine::Ref<OrvanEngine::GameObject> Hint;
    OrvanEngine::Ref<CeremonyPresenter> Presenter;
    OrvanEngine::Ref<OrvanEngine::UI::Button> PresenterControl;
    OrvanEngine::Ref<OrvanEngine::Transform> ThirdPart;
    OrvanEngine::Ref<OrvanEngine::Transform> FourthPart;
    OrvanEngine::Ref<OrvanEngine::GameObject> Stinger;
    OrvanEngine::Ref<OrvanEngine::RectTransform> ReelViewport;
    OrvanEngine::Ref<OrvanEngine::Transform> ReelParent;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SpinControl;
    OrvanEngine::Ref<OrvanEngine::UI::Button> StopControl;

    int32_t MenuId() const override { return kMenuId; }
    bool StacksOnTop() const override { return true; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;

    void OnSpinClicked();
    void OnStopClicked();
    void OnPresenterPressed();
    // A presenter tapped: ignored while claiming; once the window's presenter is opened, its reward is claimed.
    void OnPresenterTapped(const OrvanEngine::Ref<CeremonyPresenter>& presenter);

    // The opening run alone, outside the menus: a camera of its own under the window, the
    // services it needs where none is registered (a running game keeps its own), a sample
    // reward of one item. A preview's claim grants and saves nothing; its end destroys it.
    void RunPreview();
    // The opening started over for the same reward, whatever of it was running stopped.
    void RestartOpening();
    bool get_IsPreview() const { return m_Preview; }

    // The cell furthest right (the first of equals); none without cells.
    OrvanEngine::Ref<RewardCell> GetRightmostCell() const;
    const std::vector<OrvanEngine::Ref<RewardCell>>& get_Cells() const { return m_Cells; }
    const OrvanEngine::Ref<RewardCell>& get_Target() const { return m_Target; }
    bool get_IsSpinning() const { return bool(m_ReelRoutine); }
    bool get_IsClaiming() const { return m_Claiming; }
    bool get_Claimed() const { return m_Claimed; }
    const std::shared_ptr<Reward>& get_Reward() const { return m_Reward; }
    // How far the reel was set at its stop to bring the target to the middle.
    float get_Settle() const { return m_Settle; }

private:
    OrvanEngine::Enumerator ShowRoutine();
    OrvanEngine::Enumerator HintRoutine();
    OrvanEngine::Enumerator ReelRoutine();
    OrvanEngine::Enumerator ClaimRoutine(std::shared_ptr<Reward> reward);
    void StartClaim(std::shared_ptr<Reward> reward);
    void MakeCells();
    void ScaleAll(float scale);
    void PopTo(const OrvanEngine::Ref<OrvanEngine::Transform>& target, float scale, float duration, int32_t ease);
    OrvanEngine::Ref<TweenSequencer> SequencerOf(const OrvanEngine::Ref<OrvanEngine::Transform>& target);
    void StopRoutine(OrvanEngine::Ref<OrvanEngine::Coroutine>& routine);

    std::map<const void*, OrvanEngine::Ref<TweenSequencer>> m_Sequencers;
    std::vector<OrvanEngine::Ref<RewardCell>> m_Cells;
    std::shared_ptr<Reward> m_Reward;
    OrvanEngine::Ref<RewardCell> m_Target;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_ShowRoutine, m_HintRoutine, m_ReelRoutine, m_OpeningRoutine;
    bool m_Preview = false;
    float m_Settle = 0.0f;
    bool m_StopRequested = false;
    bool m_Claiming = false;
    bool m_Claimed = false;
    bool m_Bound = false;
};
} // namespace Game
