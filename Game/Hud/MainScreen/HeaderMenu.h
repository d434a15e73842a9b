#pragma once
// Content 76 in window 27: a detail popup put together from up to nine optional
// sections (header, icon with a countdown, table, progress, text, stats, badge,
// icon list, button). A section's object shows exactly when its parameters are
// given. It grows and fades in, fades its first three table rows in one after
// another, fills its progress bar, lets its stat rows' callbacks fly icons, and
// calls the close callback once its closing transition has ended.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Sprite.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ModeContentEntry;
class ModeState;
class Player;
struct ModeTierRecord;
struct ModeTierRow;

// One table row of the popup: a shaded background, an icon, a label and a value.
class HeaderMenuRow : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kFadeSeconds = 0.5f;

    struct Data
    {
        std::string Label;
        std::string Value;
        OrvanEngine::Color ValueColor{1, 1, 1, 1};
        OrvanEngine::Ref<OrvanEngine::Sprite> Icon;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Value;
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> Group;

    // Starts invisible; even rows take the even shade.
    void Setup(const Data& row, bool even);
    // Waits the delay (scaled time), then fades the alpha in over half a second of real time.
    OrvanEngine::Enumerator FadeIn(float delay);
};

class HeaderMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 76;
    static constexpr int32_t kWindowId = 27;
    static constexpr int32_t kFadedRows = 3;
    static constexpr const char* kTimerKey = "detail.timer";
    static constexpr const char* kTimerOpen = "<color=#FDEDBA>";
    static constexpr const char* kTimerClose = "</color>";
    static constexpr const char* kBarFormat = "{0}/{1}";
    static constexpr const char* kLogPrefix = "Detail: ";

    struct StatRow
    {
        OrvanEngine::Ref<OrvanEngine::Sprite> Icon;
        std::string Value;
        // Called as the popup has shown its rows, with the view's icon transform and the sprite.
        std::function<void(const OrvanEngine::Ref<OrvanEngine::Transform>&, const OrvanEngine::Ref<OrvanEngine::Sprite>&)> OnShown;
    };
    struct ListItem
    {
        OrvanEngine::Ref<OrvanEngine::Sprite> Icon;
        std::string Text;
    };
    struct HeaderSection
    {
        std::string Title;
    };
    struct IconSection
    {
        OrvanEngine::Ref<OrvanEngine::Sprite> Icon;
        std::string Title, Text;
        int64_t RemainingSeconds = -1;   // -1: no timer
    };
    struct TableSection
    {
        std::string Title, Subtitle, Text;
        std::vector<HeaderMenuRow::Data> Rows;
    };
    struct ProgressSection
    {
        std::string Title, Text;
        int64_t Value = 0;
        std::string ValueText;
        bool ShowBar = false;
        int64_t Current = 0, Added = 0, Maximum = 0;
        OrvanEngine::Ref<OrvanEngine::Sprite> Icon;
    };
    struct TextSection
    {
        std::string Text;
    };
    struct StatsSection
    {
        std::string Title, AlternativeText;
        std::vector<StatRow> Rows;
    };
    struct BadgeSection
    {
        std::string Title, Text;
        StatRow Row;
    };
    struct ListSection
    {
        std::string Title;
        std::vector<ListItem> Items;
    };
    struct ButtonSection
    {
        std::string Label;
        std::function<void()> OnClick;
    };

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        std::optional<HeaderSection> Header;
        std::optional<IconSection> Icon;
        std::optional<TableSection> Table;
        std::optional<ProgressSection> Progress;
        std::optional<TextSection> Text;
        std::optional<StatsSection> Stats;
        std::optional<BadgeSection> Badge;
        std::optional<ListSection> List;
        std::optional<ButtonSection> Button;
        std::function<void()> OnClosed;
    };

    OrvanEngine::Ref<TweenSequencer> Panel;
    OrvanEngine::Ref<CanvasFader> Fader;
    OrvanEngine::Ref<OrvanEngine::GameObject> HeaderObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HeaderTitle;
    OrvanEngine::Ref<OrvanEngine::GameObject> IconObject;
    OrvanEngine::Ref<OrvanEngine::UI::Image> IconImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> IconTitle, IconTimer, IconText;
    OrvanEngine::Ref<OrvanEngine::GameObject> TableObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TableTitle, TableSubtitle, TableText;
    OrvanEngine::Ref<HeaderMenuRow> RowPrefab;
    OrvanEngine::Ref<OrvanEngine::RectTransform> RowParent;
    OrvanEngine::Ref<OrvanEngine::GameObject> ProgressObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressTitle;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ProgressIcon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressText, ProgressValue;
    OrvanEngine::Ref<OrvanEngine::GameObject> BarObject;
    OrvanEngine::Ref<OrvanEngine::UI::Slider> Bar;
    OrvanEngine::Ref<AnimatedSlider> AnimatedBar;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BarText;
    OrvanEngine::Ref<OrvanEngine::GameObject> TextObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TextText;
    OrvanEngine::Ref<OrvanEngine::GameObject> StatsObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> StatsTitle, StatsAlternative;
    OrvanEngine::Ref<OrvanEngine::GameObject> StatsTitleLine;
    OrvanEngine::Ref<OrvanEngine::UI::Image> StatIcon0, StatIcon1, StatIcon2;
    OrvanEngine::Ref<OrvanEngine::UI::Text> StatValue0, StatValue1, StatValue2;
    OrvanEngine::Ref<OrvanEngine::GameObject> BadgeObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BadgeTitle, BadgeText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> BadgeIcon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BadgeValue;
    OrvanEngine::Ref<OrvanEngine::GameObject> ListObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ListTitle;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ListIcon0, ListIcon1, ListIcon2, ListIcon3;
    OrvanEngine::Ref<OrvanEngine::GameObject> ButtonObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ButtonLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ActionButton, CloseButton, BackgroundButton;

    // A competition's plain detail, opened over the idle main screen the first time the catalog offers it.
    static constexpr const char* kDetailTitleKey = "Competition.Details";
    static constexpr const char* kDetailIconTitleKey = "Competition.Starts";
    static constexpr const char* kDetailIconTextKey = "Competition.Join";
    static constexpr const char* kDetailStatsKey = "Competition.Rewards";
    static constexpr const char* kDetailButtonKey = "Competition.Close";
    static constexpr const char* kDetailIconSprite = "medal";
    static constexpr const char* kDetailStatSprites[3] = {"coin", "gem", "equipment"};
    // The sections of a competition: its name, the time to its end and its tiers' rewards summed.
    static OrvanEngine::Ref<InputParameters> BuildCompetitionDetail(const ModeContentEntry& entry, int64_t now);
    // Once per catalog change: the offer not yet seen opens, and is marked seen once open; true when it opened.
    static bool ShowOfferedCompetitionIfDue();
    // A competition's standings: one table row a participant in their order (the player's own, found by the
    // player's name, in the highlight colour), the tiers' thresholds summed beside the title, the tiers the
    // player's score reached, and the tiers' rewards summed; a close button.
    static constexpr const char* kStandingsKey = "competition.standings";
    static constexpr const char* kStandingsTextKey = "competition.standings.text";
    // With a claim (a finished run's acknowledgement) it also shows the player's mode tier and the points the run
    // brought (the progress section), the rewards the claim pays, and a claim button running the claim.
    static constexpr const char* kClaimKey = "competition.claim";
    static constexpr const char* kProgressKey = "competition.progress";
    static constexpr const char* kPointsSuffix = " pts";
    static OrvanEngine::Ref<InputParameters> BuildFeatured(const Player& player, const ModeContentEntry& entry, std::function<void()> claim = nullptr);
    // The progress section: the mode's current tier (its record's icon and name), the run's points as the value,
    // the bar from the points before the run to the mode's points, out of the next tier's threshold (no bar at
    // the top tier).
    static ProgressSection FeaturedProgress(const ModeState& mode, int32_t runPoints, const std::vector<ModeTierRecord>& records,
                                            const std::vector<ModeTierRow>& rows);
    // The console's "detail ID [standings]": the detail of a competition the catalogue holds, as the main screen
    // shows an offered one on first sight (not marked seen), or its standings; refused while the menus are busy
    // or for an unknown id.
    static constexpr const char* kWord = "detail";
    static void RegisterConsoleWord();

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    bool QueryFlag9() const override { return true; }
    bool UsesTabs() const override { return false; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>) override;
    OrvanEngine::Enumerator OnCloseRoutine() override;

    // The close control closes the top menu (the back key reaches the window's own close).
    void OnCloseClicked();
    // Closes only while the manager is free and there is no button section.
    void OnBackgroundClicked();
    void OnButtonClicked();

    // One countdown step: a second less; below 0 the timer text is empty.
    void Tick();
    // The timer's text for a count of seconds (hours and minutes only); empty below 0.
    static std::string TimerText(int64_t seconds);
    static std::string BarTextOf(int64_t current, int64_t added, int64_t maximum);

    const std::vector<OrvanEngine::Ref<HeaderMenuRow>>& get_Rows() const { return m_Rows; }
    int64_t get_RemainingSeconds() const { return m_Parameters && m_Parameters->Icon ? m_Parameters->Icon->RemainingSeconds : -1; }
    bool get_IsCountingDown() const { return !m_Countdown.IsNullReference(); }

private:
    void SetUpStats(const StatsSection* stats);
    void SetUpList(const ListSection* list);
    OrvanEngine::Enumerator CountdownRoutine();
    void StopRoutines();
    void DestroyRows();

    OrvanEngine::Ref<InputParameters> m_Parameters;
    std::vector<OrvanEngine::Ref<HeaderMenuRow>> m_Rows;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Countdown;
    std::array<OrvanEngine::Ref<OrvanEngine::Coroutine>, kFadedRows> m_RowFades;
};
} // namespace Game
