#pragma once
// The mode's feature panel (content 79) while a mode run is on: a title with the
// run's level, one option per distinct special ability of the characters the
// level spawns (its name and how many of them carry it; a tap opens its
// description in window 20), and the active hero's three ability slots with the
// runestone in each. Its buttons lead to the skill list (9/25, a slot's button
// with that ability chosen), the character selection (9/64) and close the window.
// The mode's start binds it (the mode's feature-panel binder) and its end unbinds it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Delegate.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Hud/MainScreen/ModeTierPanel.h"
#include "Game/Hud/MainScreen/StatCellPanel.h"
#include "Game/Screens/Windows/MessageContents.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;
class CharacterPrototypeRegistry;
class ModeRun;
class ModeStageTable;
class Player;
class RunestoneCollection;

// One feature of the panel: its texts, icon and the number shown beside its name.
struct FeatureEntry
{
    std::string nameKey;
    std::string descriptionKey;
    std::string sheet, sprite;
    int32_t value = 0;
};

// An option's view: a label, a number and a button.
class ModeFeatureOptionView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Value;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    void SetLabel(const std::string& text);
    void SetValue(int32_t value);
    std::string get_Label() const;
    std::string get_Value() const;
};

// Ties one entry to one option view: shows it, and reports the view's button as Clicked.
class ModeFeatureOption
{
public:
    using ClickedHandler = Delegate<void(ModeFeatureOption*)>;
    ModeFeatureOption(FeatureEntry entry, OrvanEngine::Ref<ModeFeatureOptionView> view);
    ~ModeFeatureOption() { Dispose(); }
    ModeFeatureOption(const ModeFeatureOption&) = delete;
    ModeFeatureOption& operator=(const ModeFeatureOption&) = delete;

    void Show();
    void add_Clicked(const ClickedHandler& h) { m_Clicked += h; }
    void remove_Clicked(const ClickedHandler& h) { m_Clicked -= h; }
    const FeatureEntry& get_Entry() const { return m_Entry; }
    const OrvanEngine::Ref<ModeFeatureOptionView>& get_View() const { return m_View; }
    std::string Description() const;
    // The button no longer reaches the option; Clicked is cleared.
    void Dispose();
    void OnClicked();

private:
    void Bind();
    FeatureEntry m_Entry;
    OrvanEngine::Ref<ModeFeatureOptionView> m_View;
    MulticastDelegate<void(ModeFeatureOption*)> m_Clicked;
    OrvanEngine::ScriptAction<> m_Click;
    bool m_Bound = false;
};

// An ability slot's view: shown or hidden, its name, icon and runestone line, and its button.
class ModeAbilitySlotView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SubtitleText;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    void SetShown(bool shown) { get_gameObject()->SetActive(shown); }
    void SetName(const std::string& text);
    void SetIcon(const std::string& sheet, const std::string& sprite);
    void SetSubtitle(const std::string& text);
    std::string get_Name() const;
    std::string get_Subtitle() const;
};

// Content 79's view: the choice dialog's title, events and two pairs of buttons (A and B
// lead to the skill list, C closes, D leads to the character selection), with the
// options under its entry holder and three slot views. An opening asks for a refresh
// (the third event).
class ModeFeaturePanelView : public ListChoiceMenu
{
public:
    static constexpr int32_t kSlots = 3;
    OrvanEngine::Ref<OrvanEngine::RectTransform> EntryHolder;
    OrvanEngine::Ref<ModeAbilitySlotView> Slot0, Slot1, Slot2;
    // The mode's points and the best run's, by the keys "points" and "best".
    OrvanEngine::Ref<StatCellPanel> Stats;
    // The mode's tiers, shown again with each refresh of the panel.
    OrvanEngine::Ref<ModeTierPanel> Tiers;

    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void SetTitle(const std::string& text);
    std::string get_Title() const;
    // The first n options shown, the rest hidden; n beyond the holder's options shows them all.
    void SetEntryCount(int32_t n);
    int32_t get_EntryCount() const { return m_Shown; }
    int32_t get_OptionCount() const { return static_cast<int32_t>(m_Options.size()); }
    OrvanEngine::Ref<ModeFeatureOptionView> GetEntryView(int32_t index) const;
    OrvanEngine::Ref<ModeAbilitySlotView> GetSlotView(int32_t kind) const;

private:
    void CollectOptions();
    std::vector<OrvanEngine::Ref<ModeFeatureOptionView>> m_Options;
    int32_t m_Shown = 0;
    bool m_Collected = false;
};

// On the HUD's progress panel: its mode button is shown while the mode's run is on,
// and a tap on it opens the run's feature panel, content 79 in window 27, unless the
// menus are busy, its window is on top already or the run has ended.
class ModeFeaturePanelOpener : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kWindow = 27;
    static constexpr int32_t kContent = 79;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::GameObject> Shown;
    void Awake();
    void Update();
    // True when the window was asked for.
    static bool Open();
    void OnClicked() { Open(); }

private:
    bool m_Bound = false;
};

struct ModeFeaturePanelModel
{
    Character* character = nullptr;
    const RunestoneCollection* runestones = nullptr;
    std::string title;
    std::vector<FeatureEntry> entries;
};

class ModeFeaturePanelBuilder
{
public:
    static constexpr const char* kTitleKey = "mode.features.title";
    static constexpr const char* kLevelPlaceholder = "$level$";
    static constexpr const char* kSheet = "MainSheet";
    ModeFeaturePanelBuilder(ModeFeaturePanelModel& model, Player* player, std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table,
                            const CharacterPrototypeRegistry* prototypes);
    void Build();
    static std::string FormatLevelTitle(int32_t level);
    std::vector<FeatureEntry> BuildFeatureEntries(int32_t level) const;
    // The special abilities of the level's characters, each once, in the order met; none past the table.
    std::vector<std::string> CollectFeatureKeys(int32_t level) const;
    // The feature's key of a prototype: its special kind, none for a prototype without one.
    std::string GetPrototypeFeatureKey(const std::string& prototypeKey) const;
    // None for a key that names no special kind the game describes.
    static std::optional<FeatureEntry> CreateFeatureEntry(const std::string& key, int32_t count);
    int32_t CurrentLevel() const;
    const Player* get_Player() const { return m_Player; }

private:
    ModeFeaturePanelModel& m_Model;
    Player* m_Player;
    std::shared_ptr<ModeRun> m_Run;
    std::shared_ptr<ModeStageTable> m_Table;
    const CharacterPrototypeRegistry* m_Prototypes;
};

class ModeFeaturePanel
{
public:
    static constexpr const char* kLogPrefix = "Mode feature panel: ";
    static constexpr const char* kPointsKey = "points";
    static constexpr const char* kBestKey = "best";
    static constexpr int32_t kSkillWindow = 9;
    static constexpr int32_t kSkillContent = 25;
    static constexpr int32_t kSelectionContent = 64;
    static constexpr int32_t kTooltipWindow = 20;
    static constexpr int32_t kTooltipContent = 35;
    ModeFeaturePanel(ModeFeaturePanelModel& model, ModeFeaturePanelBuilder& builder, int32_t viewSource);
    ~ModeFeaturePanel() { Unbind(); }
    ModeFeaturePanel(const ModeFeaturePanel&) = delete;
    ModeFeaturePanel& operator=(const ModeFeaturePanel&) = delete;

    // The view of the directory's content; false without one.
    bool Bind();
    bool Bind(OrvanEngine::Ref<ModeFeaturePanelView> view);
    void Unbind();
    void Refresh();
    void OpenSkillList();
    void OpenSkillListForSlot(int32_t kind);
    void Close();
    void OpenCharacterSelection();
    void OnFeatureClicked(ModeFeatureOption* option);
    const std::vector<std::unique_ptr<ModeFeatureOption>>& get_Options() const { return m_Options; }
    const OrvanEngine::Ref<ModeFeaturePanelView>& get_View() const { return m_View; }
    // What the view shows, as one line.
    std::string Describe() const;

private:
    void OnFirstEvent(AnyObject) { Refresh(); }
    void RefreshEntries();
    void RefreshAbilitySlot(int32_t kind);
    void RefreshStats();
    ModeFeaturePanelModel& m_Model;
    ModeFeaturePanelBuilder& m_Builder;
    int32_t m_ViewSource;
    OrvanEngine::Ref<ModeFeaturePanelView> m_View;
    std::vector<std::unique_ptr<ModeFeatureOption>> m_Options;
    // The listeners given to the view, kept to take exactly them away.
    ChoiceFirstEventHandler m_First;
    ChoiceThirdEventHandler m_Third;
    OrvanEngine::ScriptAction<> m_SkillList, m_Close, m_Selection, m_Slots[ModeFeaturePanelView::kSlots];
};

// The mode's feature-panel binder: at the mode's start the model, builder and panel over the run,
// bound to content 79; at its end unbound and dropped.
class ModeFeaturePanels final : public IModeFeaturePanels
{
public:
    std::shared_ptr<IModeFeaturePanelBinder> MakeBinder(Player* player, std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table,
                                                        int32_t contentId) override;
};
} // namespace Game
