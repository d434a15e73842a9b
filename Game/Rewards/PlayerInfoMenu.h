#pragma once
// Content 77: the rewards of a won run presented one by one. The hero stands in
// the preview picture; each tap reveals the next reward's cell, the cells then
// arrange into a layout and fly to the HUD, and the rewards go to the receiver
// once the presentation ends. A close before that end (from outside) hands the
// rewards over all the same, so no close loses one.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Rewards/SocialConnectReward.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/System.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;
class RewardCell;
class MenuManager;

// Grants what it receives to the player (off the player's list where it stands there) and saves.
class DefaultRewardReceiver final : public IRewardReceiver
{
public:
    void Receive(Player& player, const RewardRef& reward) override;
};

// The presenter's model: its animator's triggers, fired by the presentation's phases.
class PresenterAnimator
{
public:
    explicit PresenterAnimator(OrvanEngine::Ref<OrvanEngine::Animator> animator) : m_Animator(std::move(animator)) {}
    // None without an animator or a trigger name; the name is remembered in order either way.
    void Fire(const std::string& trigger);
    // After the header's trigger: until the current state of layer 0 is 70 % through, at
    // most kHeaderWaitLimit seconds (a controller without the state must not hold the screen).
    OrvanEngine::Enumerator WaitForHeader();
    static constexpr float kHeaderShare = 0.7f;
    static constexpr float kHeaderWaitLimit = 3.0f;
    const std::vector<std::string>& get_Fired() const { return m_Fired; }
    bool get_HasAnimator() const { return bool(m_Animator); }

private:
    OrvanEngine::Ref<OrvanEngine::Animator> m_Animator;
    std::vector<std::string> m_Fired;
};

class PlayerInfoMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 77;
    static constexpr int32_t kWindow = 27;
    static constexpr const char* kLogPrefix = "Rewards view: ";
    static constexpr const char* kIntroPromptKey = "rewards.view.intro";
    static constexpr const char* kRevealedPromptKey = "rewards.view.revealed";
    static constexpr const char* kArrangeCaptionKey = "rewards.view.arrange";
    static constexpr const char* kCollectPromptKey = "rewards.view.collect";
    static constexpr int32_t kOpenSound = 15;
    static constexpr size_t kSlideFactorCount = 10;
    static constexpr float kSlideUnit = 300.0f;
    static constexpr float kBackdropAlpha = 0.85f;

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        std::string Title;
        std::shared_ptr<Player> Target;
        std::vector<RewardRef> Rewards;
        // None: a DefaultRewardReceiver.
        std::shared_ptr<IRewardReceiver> Receiver;
    };

    OrvanEngine::Ref<MenuImageFader> Backdrop;
    OrvanEngine::Ref<OrvanEngine::RectTransform> TitleObject;
    OrvanEngine::Ref<CanvasFader> ContentFader;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleLabel;
    OrvanEngine::Ref<OrvanEngine::RectTransform> HeaderA;
    OrvanEngine::Ref<OrvanEngine::RectTransform> HeaderB;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CaptionLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PromptLabel;
    OrvanEngine::Ref<CanvasFader> CounterFader;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CounterLabel;
    OrvanEngine::Ref<OrvanEngine::UI::RawImage> PreviewImage;
    OrvanEngine::Ref<OrvanEngine::RectTransform> CellAnchor;
    OrvanEngine::Ref<OrvanEngine::RectTransform> CellSpawn;
    OrvanEngine::Ref<OrvanEngine::RectTransform> CellStaging;
    // Child j holds j + 1 places: where the cells stand when j + 1 are shown.
    OrvanEngine::Ref<OrvanEngine::Transform> LayoutTemplates;
    OrvanEngine::Ref<OrvanEngine::UI::Button> TapControl;
    // By the number of cells (9 for more); the panels slide down by the factor times 300
    // (the caption by twice that). Entries 0 to 2 are 0: no slide runs for so few.
    OrvanEngine::Ref<OrvanEngine::List<float>> SlideFactors;
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<OrvanEngine::String>>> Triggers;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>) override;
    OrvanEngine::Enumerator OnCloseRoutine() override;
    void OnClosed() override;
    void OnTapped() { m_Tapped = true; }

    // The factor for a number of cells (the last entry for more than nine); 0 without one.
    float SlideFactor(size_t cells) const;
    // The screen's own close: the rewards handed over, the window closed.
    void Finish();

    const std::vector<OrvanEngine::Ref<RewardCell>>& get_Cells() const { return m_Cells; }
    const std::vector<std::vector<OrvanEngine::Ref<OrvanEngine::RectTransform>>>& get_Layouts() const { return m_Layouts; }
    const PresenterAnimator* get_Presenter() const { return m_Presenter.get(); }
    bool get_Handed() const { return m_Handed; }
    int32_t get_Revealed() const { return m_RevealedCount; }
    bool get_WaitsForTap() const { return m_Waiting; }
    float get_SlideApplied() const { return m_SlideApplied; }

private:
    OrvanEngine::Enumerator Run(int32_t session);
    OrvanEngine::Enumerator WaitForTap(int32_t session);
    OrvanEngine::Enumerator RevealCell(size_t index, int32_t session);
    OrvanEngine::Enumerator SlidePanels(float factor, int32_t session);
    void CollectCell(RewardCell& cell);
    void HandOver(const char* why);
    void ShowPresenter();
    void ReleaseCells();
    // Header A, header B, the cell anchor and the caption, in that order.
    OrvanEngine::Ref<OrvanEngine::RectTransform> SlidingPanel(size_t i) const;
    bool Alive(int32_t session) const { return session == m_Session && get_gameObject() && get_gameObject()->get_activeInHierarchy(); }

    OrvanEngine::Ref<InputParameters> m_Parameters;
    std::vector<OrvanEngine::Ref<RewardCell>> m_Cells;
    std::vector<std::vector<OrvanEngine::Ref<OrvanEngine::RectTransform>>> m_Layouts;
    std::unique_ptr<PresenterAnimator> m_Presenter;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_PresenterView;
    bool m_CameraWasOn = false;
    bool m_Tapped = false;
    bool m_Waiting = false;
    bool m_Handed = false;
    bool m_Finishing = false;
    int32_t m_RevealedCount = 0;
    float m_SlideApplied = 0.0f;
    std::array<OrvanEngine::Vector2, 4> m_PanelHomes{};
    int32_t m_Session = 0;
};
} // namespace Game
