#pragma once
// The ceremony window (menu 26): a dimmed backdrop, a title and eight lines of
// text, and one presenter per reward showing its cells, a closed chest the
// player taps open unless the reward skips it. A queue of rewards is shown one
// after another. With GrantRewards the window grants each reward as it moves
// past it, and a close from outside grants what was shown or queued before it
// lets them go, so no close loses a reward.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Config/PresentationSeams.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "ScriptApi/Animation.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/EventSystem/EventInterfaces.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Reward;
class CeremonyMenu;
class RewardCell;
struct ItemCellData;
struct ItemAmount;
struct CeremonyPreset;

using CeremonyRewardQueue = std::vector<std::pair<std::shared_ptr<Reward>, bool>>;

struct CeremonyInputParameters
{
    const CeremonyPreset* CeremonyEntry = nullptr;
    std::string Title;
    std::string Subtitle;
    std::string SecondLine;
    std::string SubjectName;
    std::string Description;
    std::string ExtraText4;
    std::string HintText;
    std::string ExtraText6;
    std::string ExtraText7;
    std::shared_ptr<Reward> SingleReward;
    bool SkipChest = false;
    // In insertion order, each reward with its skip-chest flag; used without SingleReward.
    std::shared_ptr<CeremonyRewardQueue> RewardQueue;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> CellContext;
    std::function<void()> OnClosed;
    bool GrantRewards = false;
    // The rewards are the player's pending ones: one no longer pending when its turn ends is not granted again.
    bool TakeFromPending = false;
    bool SkipHudFlight = false;
    bool HideBackdrop = false;
    int32_t NoticeCount = 0;
};

// The boxed parameters the menu framework hands to the window.
class CeremonyInput : public OrvanEngine::ScriptObject
{
public:
    CeremonyInputParameters value;
};

// The card index a card cell shows, as its data's tag.
class CeremonyCardTag : public OrvanEngine::ScriptObject
{
public:
    int32_t Index = 0;
};

// What the ceremony asks of the HUD; none until the HUD is built (no flight, no refresh).
class ICeremonyHud
{
public:
    virtual ~ICeremonyHud() = default;
    virtual OrvanEngine::Enumerator FlyRewardsRoutine(const std::vector<std::shared_ptr<Reward>>& rewards, bool fromCeremony, bool allowed, float x,
                                                      float y) = 0;
    // One sprite flown from a screen point (pixels) into the HUD element of the kind; nothing
    // when the HUD has no element of that kind.
    virtual void FlyIcon(int32_t hudKind, int32_t count, const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite, double amount, float x, float y,
                         float travel) = 0;
    virtual void Refresh() = 0;
    virtual bool IsReady() const = 0;
};

// One reward on screen: its cells and the chest over them until it is opened.
// The cells are pooled reward cells in three slots, the first in the centre, the
// second left, the third right; two or three of them spread apart once shown.
class CeremonyPresenter : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kNothingShownError = "Ceremony: a reward of display type ";
    static constexpr const char* kExtraCellWarning = "Ceremony: a fourth or later cell waits in the centre slot";
    static constexpr const char* kNoCellError = "Ceremony: the reward cell pool gave no cell of kind ";
    static constexpr int32_t kOpenSound = 13;
    static constexpr int32_t kSpreadSound = 14;
    static constexpr float kCellSize = 300.0f;
    static constexpr float kLargeCellSize = 1200.0f;
    // The spread: a pause, the slots' short move, a pause, then the cells take taps.
    static constexpr float kSpreadPause = 0.25f;
    static constexpr float kSpreadSeconds = 0.05f;
    static constexpr int32_t kSpreadEase = 4;

    OrvanEngine::Ref<OrvanEngine::RectTransform> LeftSlot;
    OrvanEngine::Ref<OrvanEngine::RectTransform> CenterSlot;
    OrvanEngine::Ref<OrvanEngine::RectTransform> RightSlot;
    OrvanEngine::Ref<OrvanEngine::GameObject> Chest;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ChestButton;
    // The chest's pictures under Chest, dressed by the reward's look (Config/RewardLooks.json):
    // the look's own closed picture, else the prefab's; its first and second overlays. Each is
    // sized from its authored size times the look's size factor, so a pooled presenter takes any look.
    OrvanEngine::Ref<OrvanEngine::UI::Image> ChestImage;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ChestImageAlt;
    OrvanEngine::Ref<OrvanEngine::UI::Image> LidImage;
    OrvanEngine::Ref<OrvanEngine::UI::Image> OverlayImage;
    // A look with a first overlay opens through this clip (its first state), on the open
    // picture, before the chest goes; without the clip it goes at once.
    OrvanEngine::Ref<OrvanEngine::Animation> OpenAnimation;
    static constexpr const char* kOpeningState = "ChestOpen";
    static constexpr const char* kLookLog = "Chest look: ";
    // A card offer's controls: continue (ends the picks) and one price button a card
    // place (the children of the row, centre, left, right, each with its label below).
    OrvanEngine::Ref<OrvanEngine::UI::Button> ContinueButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ContinueLabel;
    OrvanEngine::Ref<OrvanEngine::RectTransform> PriceRow;
    // The take-all variant's button (child "TakeAll"), its icon and label.
    OrvanEngine::Ref<OrvanEngine::UI::Button> TakeAllButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> TakeAllIcon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TakeAllLabel;

    static constexpr const char* kContinueKey = "ceremony.cards.continue";
    static constexpr const char* kPromptKey = "ceremony.cards.prompt";
    static constexpr const char* kTakeAllBonusKey = "ceremony.cards.bonus";
    static constexpr const char* kBonusIcon = "card_bonus";
    static constexpr const char* kBonusContext = "cards.takeall";
    static constexpr const char* kNoOfferError = "Ceremony: a reward of type 27 carries no card offer";
    static constexpr const char* kUnknownCardError = "Ceremony: the card table has no card ";
    static constexpr const char* kCardLog = "Cards: ";
    // The HUD element a taken card flies into.
    static constexpr int32_t kCardHudKind = 7;
    static constexpr const char* kPackLog = "Pack: ";
    static constexpr const char* kMaxLevelKey = "reward.pack.max_level";
    static constexpr const char* kUnknownCharacterError = "Ceremony: a pack part names no character prototype: ";
    // Where the cards stand for the pick, and the tilt of each card place as dealt.
    static constexpr float kCardTilts[3] = {13.5f, -7.0f, 1.7f};
    static constexpr float kCardSpread = 380.0f;
    static constexpr float kCardRowY = -50.0f;

    void Awake();
    void Setup(CeremonyMenu* window, std::shared_ptr<Reward> reward, bool skipChest, bool grants);
    // The chest stays until tapped; a reward without one is revealed here.
    void StartCellReveal();
    // The chest tapped (or skipped): the cells show and the window hears of it once.
    void Open();
    // Waits for a tap or the timeout (none: the largest float).
    OrvanEngine::Enumerator WaitForTapRoutine(float timeout);
    void NotifyTap() { m_TapSeen = true; }
    void ReturnToPool();
    // A definition's amount as a reward cell labels it, by the definition's type; with a reward,
    // a coin definition shows the reward's coins, else the amount it would give the game's player.
    // Counted types carry the prefix; type 16 shows nothing; a type without an amount shows the
    // definition's upper-cased name. A missing player, hero or balance entry is the lookup's error.
    static std::string GetAmountText(const ContentDefinition& definition, const Reward* reward);
    static constexpr const char* kCountFormat = "x";
    static constexpr const char* kSkinAmountKey = "ceremony.amount.skin";
    static constexpr const char* kDefinitionNamePrefix = "content.";
    // A pooled cell of the data's kind in the next slot, shown or hidden; none without a
    // pool's cell (an error names the kind).
    OrvanEngine::Ref<RewardCell> AddCell(ItemCellData data, bool visible);
    // Every pooled cell back to the pool, the last first.
    void ReleaseCells();
    // The cells take taps (and the presenter with them) or refuse them.
    void SetCellsInteractable(bool on);
    // The slot of the nth cell: centre, left, right, then the centre again.
    OrvanEngine::Ref<OrvanEngine::RectTransform> SlotFor(int32_t n) const;
    bool get_IsSpreading() const { return bool(m_Spread); }
    // The chest still plays its opening (the cells already shown beneath it).
    bool get_IsOpeningAnimated() const { return bool(m_Opening); }
    // The closed chest's press looks: it grows while a finger holds it and shrinks back when the
    // finger slides off (growing again when it comes back); lifting it after a press opens the
    // chest wherever the finger is. A revealed presenter shows no pressed look.
    static constexpr float kPressScale = 1.1f;
    static constexpr float kPressSeconds = 0.2f;
    static constexpr const char* kPressLog = "Chest press: ";
    void PointerDown();
    void PointerUp();
    void PointerExit();
    void PointerEnter();
    void ShowPressed();
    void ShowReleased();
    bool get_PressedLook() const { return m_PressedLook; }
    // Whether a release opened the chest just now (once: the window's tap control asks).
    bool TakeOpenedByRelease();
    bool get_Pressed() const { return m_Pressed; }

    const std::shared_ptr<Reward>& get_Reward() const { return m_Reward; }
    bool get_IsRevealed() const { return m_Revealed; }
    bool get_IsReady() const { return m_Ready; }
    void set_IsReady(bool value) { m_Ready = value; }
    bool get_IsWaiting() const { return m_Waiting; }
    bool get_WaitCutShort() const { return m_CutShort; }
    bool get_IsCardOffer() const;
    bool get_PickPending() const { return m_PickPending; }
    bool get_PicksDeclined() const { return m_PicksDeclined; }
    bool get_IsDealing() const { return bool(m_CardRoutine); }
    // A card's tap, a price button's (the card place's index), the continue button's.
    void OnCellClicked(RewardCell& cell);
    void OnBuyCard(int32_t index);
    void OnDeclinePicks();
    // The take-all button: every card left, for the regular price or through the bonus popup.
    void OnTakeAll();
    void OnBonusPopupClosed(const std::vector<std::shared_ptr<Reward>>& rewards, bool accepted);
    void UpdatePriceButtons();
    // The take-all button's look: the bonus look (its icon, the bonus text) while the bonus
    // applies, else the regular price under the gem, interactable only when the player can pay.
    void UpdateTakeAllButton();
    bool get_TakeAllBonusLook() const { return m_TakeAllBonus; }
    bool get_BonusPopupShown() const { return m_BonusPopupShown; }
    // The cell showing the offer's card of the index; none when no cell shows it.
    OrvanEngine::Ref<RewardCell> FindCellByIndex(int32_t index) const;
    // A character pack (types 15 and 16): a cell a part, each a character's shards.
    bool get_IsCharacterPack() const;
    bool get_IsPackRevealing() const { return bool(m_PackRoutine); }
    bool get_Granted() const { return m_Granted; }
    void set_Granted(bool value) { m_Granted = value; }
    // The amount texts of the cells shown, in order.
    const std::vector<std::string>& get_ShownTexts() const { return m_ShownTexts; }
    int32_t get_CellCount() const;
    OrvanEngine::Ref<RewardCell> GetCell(int32_t index) const;
    // A revealed cell's icon sways while it waits (its base pose captured now); off
    // puts it back. True when it sways.
    static bool SwayIcon(RewardCell& cell, bool on);

private:
    CeremonyMenu* m_Window = nullptr;
    std::shared_ptr<Reward> m_Reward;
    bool m_SkipChest = false;
    bool m_Revealed = false;
    bool m_Opened = false;
    bool m_Ready = false;
    bool m_Waiting = false;
    bool m_CutShort = false;
    bool m_TapSeen = false;
    bool m_Granted = false;
    bool m_Pressed = false;
    bool m_PressedLook = false;
    bool m_OpenedByRelease = false;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_PressTween;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Spread;
    std::vector<std::string> m_ShownTexts;
    // The pooled cells, in slot order.
    std::vector<OrvanEngine::Ref<RewardCell>> m_Cells;

    OrvanEngine::Ref<OrvanEngine::Coroutine> m_CardRoutine;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_PackRoutine;
    // The pack part each cell shows, in cell order.
    std::vector<std::shared_ptr<ItemAmount>> m_PackParts;
    bool m_PickPending = false;
    bool m_PicksDeclined = false;
    bool m_BonusPopupShown = false;
    bool m_TakeAllBonus = false;
    OrvanEngine::Ref<RewardCell> m_SelectedCell;

    OrvanEngine::Enumerator SpreadCellsRoutine();
    void ResetSlots();
    struct AuthoredPicture
    {
        OrvanEngine::Vector2 position;
        OrvanEngine::Vector2 size;
        OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
        bool known = false;
    };
    AuthoredPicture m_Authored[4];
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Opening;
    void RecordAuthoredPictures();
    // The pictures of the reward's look, or the prefab's chest for a reward without one.
    void DressChest();
    void StopOpening();
    OrvanEngine::Enumerator OpeningRoutine(float seconds);
    // The card offer's set-up: a card cell a card of the table, face up, its place tilted.
    void AddCardCells();
    OrvanEngine::Enumerator ShuffleCardsRoutine();
    // The take-all variant: dealt face down, one picked for free, the others turned up.
    OrvanEngine::Enumerator PickCardRoutine();
    OrvanEngine::Enumerator PickSelectedRoutine(bool freePick);
    OrvanEngine::Enumerator TurnOthersRoutine();
    OrvanEngine::Enumerator FlipCardUp(OrvanEngine::Ref<RewardCell> cell, bool chosen, float duration);
    OrvanEngine::Enumerator FlipCardDown(OrvanEngine::Ref<RewardCell> cell, float scale, float duration, float tilt, float delay);
    void FinishCards();
    void ShowCardControls(bool continueShown);
    void StopCards();
    // A pack part's cell: the character's icon and level, the shards gained and the bar
    // from before the grant to after it (full at the top level); none without a character.
    OrvanEngine::Ref<RewardCell> AddShardCell(const ItemAmount& part, bool visible);
    OrvanEngine::Enumerator CharacterPackRoutine();
    void StartPackReveal();
};

// On the chest's graphic or the window's tap control, beside its button: hands the pointer's
// press, leave, return and lift to the presenter.
// The presenter's amount texts for the goal rewards' labels (published at the screens' start-up).
class CeremonyAmountTexts final : public IRewardAmountTexts
{
public:
    std::optional<std::string> GetAmountText(const ContentDefinition& definition) override { return CeremonyPresenter::GetAmountText(definition, nullptr); }
};

class CeremonyChestPress : public OrvanEngine::MonoBehaviour,
                           public OrvanEngine::UI::IPointerDownHandler,
                           public OrvanEngine::UI::IPointerUpHandler,
                           public OrvanEngine::UI::IPointerEnterHandler,
                           public OrvanEngine::UI::IPointerExitHandler
{
public:
    void OnPointerDown(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&) override;
    void OnPointerUp(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&) override;
    void OnPointerEnter(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&) override;
    void OnPointerExit(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&) override;

private:
    CeremonyPresenter* Presenter() const;
};

class CeremonyMenu : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 26;
    static constexpr float kFadeAlpha = 0.85f;
    static constexpr const char* kHintKey = "ceremony.hint";
    static constexpr const char* kRemainingKey = "ceremony.remaining";
    static constexpr const char* kNoticeKey = "ceremony.notice";
    static constexpr const char* kNoRewardError = "Ceremony: opened with neither a single reward nor a queue; the window closes";
    static constexpr const char* kWrongParametersError = "Ceremony: the parameters are no ceremony input";
    static constexpr const char* kNoParametersLog = "Ceremony: opened without parameters; the window closes";
    static constexpr int32_t kTapTypes[] = {15, 16, 18};
    // The text line a card offer's paid picks prompt on.
    static constexpr int32_t kPromptLine = 5;

    OrvanEngine::Ref<MenuImageFader> Backdrop;
    OrvanEngine::Ref<OrvanEngine::RectTransform> TitlePart;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleText;
    OrvanEngine::Ref<CanvasFader> ContentFader;
    // The eight lines are the children of this object, in order.
    OrvanEngine::Ref<OrvanEngine::RectTransform> TextList;
    OrvanEngine::Ref<OrvanEngine::UI::Image> BackdropImage1;
    OrvanEngine::Ref<OrvanEngine::UI::Image> BackdropImage2;
    OrvanEngine::Ref<OrvanEngine::UI::Button> TapControl;
    OrvanEngine::Ref<OrvanEngine::RectTransform> PresenterContainer;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RemainingLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> NoticePart;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NoticeText;
    // The window's presenter: one reward is on screen at a time.
    OrvanEngine::Ref<CeremonyPresenter> Presenter;

    // What the window asks of the HUD; the HUD sets it while it exists.
    static std::shared_ptr<ICeremonyHud>& Hud();
    // The parameters of the simple opening (skip chest, grant, no backdrop), then
    // menu 26 opened over the top menu or, with closeAll, alone.
    // takeFromPending: the reward is a pending one, granted only while it still is.
    static void Open(const std::string& title, const std::string& subtitle, std::shared_ptr<Reward> reward, bool closeAll, std::function<void()> onClosed,
                     bool takeFromPending = false);

    int32_t MenuId() const override { return kMenuId; }
    bool StacksOnTop() const override { return true; }
    void OnAwake() override;
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;

    void OnPresenterOpened(CeremonyPresenter& presenter);
    void OnTap();
    void SkipAll();
    bool get_IsFinished() const;
    bool get_WaitsForTap() const;
    bool get_HasRewardQueue() const { return bool(m_Parameters.RewardQueue); }
    const CeremonyInputParameters& get_Parameters() const { return m_Parameters; }
    size_t get_QueuedCount() const { return m_Queue.size(); }
    bool get_FinishStarted() const { return m_FinishStarted; }
    OrvanEngine::Ref<OrvanEngine::UI::Text> GetTextLine(int32_t index) const;
    // A point of the window in screen pixels, through its canvas's camera (none for an overlay).
    OrvanEngine::Vector2 ScreenPointOf(const OrvanEngine::Ref<OrvanEngine::Transform>& at) const;

private:
    OrvanEngine::Enumerator AdvanceRoutine(OrvanEngine::Ref<CeremonyPresenter> presenter);
    OrvanEngine::Enumerator FinishRoutine(OrvanEngine::Ref<CeremonyPresenter> presenter);
    void SpawnPresenter(std::shared_ptr<Reward> reward, bool skipChest);
    void UpdateRemainingLabel();
    void GrantShown(CeremonyPresenter& presenter);
    void GrantEverythingLeft();
    void CloseBySelf();

    CeremonyInputParameters m_Parameters;
    CeremonyRewardQueue m_Queue;
    // Every reward this showing put in front of the player, in order: what flies at the finish.
    std::vector<std::shared_ptr<Reward>> m_FlightList;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Finishing;
    bool m_FinishStarted = false;
    bool m_Tapped = false;
    bool m_FlightAllowed = false;
    bool m_ClosingBySelf = false;
    bool m_Failed = false;
    // One a showing: a routine of an earlier showing that wakes after its close stops there.
    int32_t m_Session = 0;
};
} // namespace Game
