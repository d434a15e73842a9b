/*
 * Fills the mode's feature panel from the current run and connects its buttons to the menus. A
 * binder owns a model, a builder and a panel. The builder writes the player's hero, the title and
 * the level's features into the model, and the panel copies that model into a view taken from the
 * menu directory. Opening the view raises its third event, which makes the bound panel build and
 * show everything again. The panel and its options hand their plain address to listeners, so they
 * must take those listeners off before they are destroyed. A separate opener shows the HUD button
 * during a run and opens the window.
 */
#include "Game/Hud/MainScreen/ModeFeaturePanel.h"

#include <algorithm>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Mode/ModeStageTable.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/Runestones.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/ScrollTextContent.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
void FeatureText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    // A label left unassigned in the view is passed over, so callers need no null check of their
    // own.
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

std::string FeatureTextOf(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label)
{
    // A missing label and a label without text both read as an empty string, never as a null
    // dereference.
    return label && label->get_text() ? label->get_text()->ToUTF8() : std::string();
}

void FeatureLog(const std::string& text) { Log(std::string(ModeFeaturePanel::kLogPrefix) + text); }

// The special kinds the game describes, with their texts and icon.
struct SpecialFeature
{
    // Matched, as decimal text, against the special kind of a character prototype.
    int32_t kind;
    const char* nameKey;
    const char* descriptionKey;
    const char* sprite;
};
// A kind without a row here gets no option on the panel, even if characters of the level carry it.
constexpr SpecialFeature kSpecialFeatures[] = {
    {19, "mode.feature.threshold", "mode.feature.threshold.about", "feature_threshold"},
    {20, "mode.feature.summoner", "mode.feature.summoner.about", "feature_summoner"},
};

// The character's ability of the kind; an ability id without a definition is passed over, not an error.
AbilityEntryRef AbilityOfKind(const Character* character, int32_t kind)
{
    if (!character)
        return nullptr;
    for (const int32_t id : character->AbilityIds)
    {
        // An id of 0 is skipped without a lookup.
        const AbilityDefinition* definition = id != 0 ? CharacterSeams::FindAbility(id) : nullptr;
        if (definition && definition->Kind == kind)
            return character->GetAbilityBySlot(id);
    }
    return nullptr;
}

// Stores the manager in the caller's reference whatever the answer. Only a true result promises
// that it is not null, so callers must test the result before using it.
bool MenusFree(OrvanEngine::Ref<MenuManager>& manager)
{
    manager = Ui::ServiceRegistry::get_MenuManager();
    return manager && !manager->get_IsBusy();
}
} // namespace

void ModeFeatureOptionView::SetLabel(const std::string& text) { FeatureText(Label, text); }
void ModeFeatureOptionView::SetValue(int32_t value) { FeatureText(Value, std::to_string(value)); }
std::string ModeFeatureOptionView::get_Label() const { return FeatureTextOf(Label); }
std::string ModeFeatureOptionView::get_Value() const { return FeatureTextOf(Value); }

// Listens to the button and fills the view at once. Clicked has no subscriber yet at this point;
// the owner adds its handler after construction.
ModeFeatureOption::ModeFeatureOption(FeatureEntry entry, OrvanEngine::Ref<ModeFeatureOptionView> view) : m_Entry(std::move(entry)), m_View(std::move(view))
{
    Bind();
    Show();
}

void ModeFeatureOption::Bind()
{
    // The flag keeps a second call from adding the listener twice, which would report one tap as
    // two.
    if (m_Bound || !m_View || !m_View->Button)
        return;
    m_Bound = true;
    // Kept as a member because Dispose must hand the same action to RemoveListener. It captures
    // the option's plain address, so it must not stay on the button after the option is gone.
    m_Click = OrvanEngine::ScriptAction<>([this] { OnClicked(); });
    m_View->Button->get_onClick()->AddListener(m_Click);
}

void ModeFeatureOption::Show()
{
    if (!m_View)
        return;
    m_View->SetValue(m_Entry.value);
    m_View->SetLabel(LocalizedText::Get(m_Entry.nameKey));
}

std::string ModeFeatureOption::Description() const { return LocalizedText::Get(m_Entry.descriptionKey); }

// May be called more than once: after the first call m_Bound is false and the button is left
// alone. The destructor calls it too, so dropping an option is enough to detach it.
void ModeFeatureOption::Dispose()
{
    if (m_Bound && m_View && m_View->Button)
        m_View->Button->get_onClick()->RemoveListener(m_Click);
    m_Bound = false;
    m_Clicked = MulticastDelegate<void(ModeFeatureOption*)>();
}

void ModeFeatureOption::OnClicked()
{
    if (m_Clicked.Count() > 0)
        m_Clicked.Invoke(this);
}

void ModeAbilitySlotView::SetName(const std::string& text) { FeatureText(NameText, text); }
void ModeAbilitySlotView::SetSubtitle(const std::string& text) { FeatureText(SubtitleText, text); }
std::string ModeAbilitySlotView::get_Name() const { return FeatureTextOf(NameText); }
std::string ModeAbilitySlotView::get_Subtitle() const { return FeatureTextOf(SubtitleText); }

void ModeAbilitySlotView::SetIcon(const std::string& sheet, const std::string& sprite)
{
    if (!Icon)
        return;
    Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
    // Without a sprite cache the icon is cleared, so it does not keep the picture of the ability
    // shown before.
    Icon->set_sprite(sprites ? sprites->GetLoadedSprite(sheet, sprite) : nullptr);
}

void ModeFeaturePanelView::OnAwake() { CollectOptions(); }

void ModeFeaturePanelView::CollectOptions()
{
    // Without an entry holder the flag stays false, so a later call can still collect. Once
    // collected, the list is fixed and children added to the holder afterwards are not picked up.
    if (m_Collected || !EntryHolder)
        return;
    m_Collected = true;
    // Children without an option component are skipped, so an option's index is its place among
    // the options and can differ from its child index.
    for (int32_t i = 0; i < EntryHolder->get_childCount(); ++i)
        if (OrvanEngine::Ref<ModeFeatureOptionView> option = EntryHolder->GetChild(i)->GetComponent<ModeFeatureOptionView>())
            m_Options.push_back(option);
}

// The bound panel listens to the third event with Refresh, so each opening shows the run as it is
// now. The opening parameters are not used.
void ModeFeaturePanelView::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&) { RaiseThirdEvent(); }

// The title lives in the inherited message text, which get_Title reads back.
void ModeFeaturePanelView::SetTitle(const std::string& text) { SetMessage(text); }

std::string ModeFeaturePanelView::get_Title() const { return FeatureTextOf(MessageText); }

void ModeFeaturePanelView::SetEntryCount(int32_t n)
{
    // Collects here as well, so the count works on a view whose OnAwake has not run yet.
    CollectOptions();
    const int32_t count = static_cast<int32_t>(m_Options.size());
    // Limits the request to the options that exist: with 3 options, asking for 5 shows 3 and
    // asking for -1 shows none. get_EntryCount then returns the limited number, not the one asked
    // for.
    m_Shown = std::clamp(n, 0, count);
    for (int32_t i = 0; i < count; ++i)
        m_Options[static_cast<size_t>(i)]->get_gameObject()->SetActive(i < m_Shown);
}

OrvanEngine::Ref<ModeFeatureOptionView> ModeFeaturePanelView::GetEntryView(int32_t index) const
{
    // The range is that of all collected options, so a hidden option can be fetched too. Outside
    // it the result is null.
    return index >= 0 && index < static_cast<int32_t>(m_Options.size()) ? m_Options[static_cast<size_t>(index)] : nullptr;
}

// The slot's number is also the ability kind it shows, so kinds 0 to 2 have a view and others give
// null. kSlots must agree with these cases.
OrvanEngine::Ref<ModeAbilitySlotView> ModeFeaturePanelView::GetSlotView(int32_t kind) const
{
    switch (kind)
    {
    case 0: return Slot0;
    case 1: return Slot1;
    case 2: return Slot2;
    default: return nullptr;
    }
}

ModeFeaturePanelBuilder::ModeFeaturePanelBuilder(ModeFeaturePanelModel& model, Player* player, std::shared_ptr<ModeRun> run,
                                                 std::shared_ptr<ModeStageTable> table, const CharacterPrototypeRegistry* prototypes)
    : m_Model(model), m_Player(player), m_Run(std::move(run)), m_Table(std::move(table)), m_Prototypes(prototypes)
{
}

// Without a run the level is 0, which the title shows as level 1.
int32_t ModeFeaturePanelBuilder::CurrentLevel() const { return m_Run ? m_Run->row : 0; }

// Overwrites the whole model on each call. The character and runestones are plain pointers into
// the player's data, not copies, so they hold only while the player and those objects live.
void ModeFeaturePanelBuilder::Build()
{
    // A player without a hero at the index has no slots to show.
    const bool hero = m_Player && m_Player->activeCharacterIndex >= 0 && static_cast<size_t>(m_Player->activeCharacterIndex) < m_Player->characters.size();
    m_Model.character = hero ? m_Player->get_ActiveCharacter() : nullptr;
    m_Model.runestones = m_Player ? &m_Player->runestones : nullptr;
    const int32_t level = CurrentLevel();
    m_Model.title = FormatLevelTitle(level);
    m_Model.entries = BuildFeatureEntries(level);
}

std::string ModeFeaturePanelBuilder::FormatLevelTitle(int32_t level)
{
    // Rows count from 0 and the title from 1, so row 4 reads as level 5. Widening before the
    // addition keeps the largest int32_t row from overflowing.
    const int64_t shown = static_cast<int64_t>(level) + 1;
    // The placeholder is filled before the text is put in upper case, because upper-casing would
    // change the placeholder's own letters.
    return ToUpperInvariant(MenuHelper::Replace(LocalizedText::Get(kTitleKey), kLevelPlaceholder, std::to_string(shown)));
}

std::string ModeFeaturePanelBuilder::GetPrototypeFeatureKey(const std::string& prototypeKey) const
{
    // An unknown prototype, a null one and one whose special kind is 0 all give an empty key,
    // which callers treat as no feature.
    if (!m_Prototypes || !m_Prototypes->ContainsKey(prototypeKey))
        return std::string();
    const CharacterPrototypeRef& prototype = m_Prototypes->Get(prototypeKey);
    return prototype && prototype->SpecialKind != 0 ? std::to_string(prototype->SpecialKind) : std::string();
}

std::vector<std::string> ModeFeaturePanelBuilder::CollectFeatureKeys(int32_t level) const
{
    std::vector<std::string> keys;
    // Guards the GetEntry call below: a level past the table or one with a null row has no
    // features.
    if (!m_Table || !m_Table->ContainsKey(level) || !m_Table->Get(level))
        return keys;
    for (const std::string& prototype : m_Table->GetEntry(level).bossIds)
    {
        const std::string key = GetPrototypeFeatureKey(prototype);
        // A linear search keeps the first-met order, which becomes the order of the options on the
        // panel.
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    return keys;
}

std::optional<FeatureEntry> ModeFeaturePanelBuilder::CreateFeatureEntry(const std::string& key, int32_t count)
{
    // Turns a key back into texts and icon by comparing decimal text: key "20" matches the row of
    // kind 20. The count is carried through unchanged as the entry's value.
    for (const SpecialFeature& f : kSpecialFeatures)
        if (key == std::to_string(f.kind))
            return FeatureEntry{f.nameKey, f.descriptionKey, kSheet, f.sprite, count};
    return std::nullopt;
}

// Collects the distinct keys first, then counts the characters behind each. For a level whose
// characters have kinds 19, 20, 19 and 0, the keys are "19" and "20", and the entries carry the
// values 2 and 1.
std::vector<FeatureEntry> ModeFeaturePanelBuilder::BuildFeatureEntries(int32_t level) const
{
    std::vector<FeatureEntry> entries;
    const std::vector<std::string> keys = CollectFeatureKeys(level);
    // Returning here also protects the next lookup: keys can be non-empty only if the table exists
    // and has this level.
    if (keys.empty())
        return entries;
    // How many of the level's characters carry each feature.
    const std::vector<std::string>& prototypes = m_Table->GetEntry(level).bossIds;
    for (const std::string& key : keys)
    {
        int32_t count = 0;
        for (const std::string& prototype : prototypes)
            count += GetPrototypeFeatureKey(prototype) == key ? 1 : 0;
        // A key the game does not describe is dropped here, so there can be fewer entries than
        // keys.
        if (std::optional<FeatureEntry> entry = CreateFeatureEntry(key, count))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

ModeFeaturePanel::ModeFeaturePanel(ModeFeaturePanelModel& model, ModeFeaturePanelBuilder& builder, int32_t viewSource)
    : m_Model(model), m_Builder(builder), m_ViewSource(viewSource)
{
}

// Looks up the view on the directory's content. A missing directory, prefab or component passes
// null on to the other overload, which warns and returns false.
bool ModeFeaturePanel::Bind()
{
    MenuDirectory* directory = Ui::ServiceRegistry::get_MenuDirectory().Get();
    const OrvanEngine::Ref<OrvanEngine::GameObject> content = directory ? directory->GetPrefab(m_ViewSource) : nullptr;
    return Bind(content ? content->GetComponent<ModeFeaturePanelView>() : nullptr);
}

bool ModeFeaturePanel::Bind(OrvanEngine::Ref<ModeFeaturePanelView> view)
{
    // Comes before the handlers are reassigned, because Unbind needs the old ones to detach from
    // the old view. It also means a failed bind leaves the panel unbound and does not keep the
    // previous view.
    Unbind();
    if (!view)
    {
        LogWarning(std::string(kLogPrefix) + "content " + std::to_string(m_ViewSource) + " has no feature panel view; nothing is bound");
        return false;
    }
    m_View = std::move(view);
    m_First = ChoiceFirstEventHandler::BindRaw<&ModeFeaturePanel::OnFirstEvent>(this);
    m_Third = ChoiceThirdEventHandler::BindRaw<&ModeFeaturePanel::Refresh>(this);
    m_View->add_FirstEvent(m_First);
    m_View->add_ThirdEvent(m_Third);
    // These actions capture the panel's plain address, so Unbind has to run before the panel is
    // destroyed; the destructor sees to that.
    m_SkillList = OrvanEngine::ScriptAction<>([this] { OpenSkillList(); });
    m_Close = OrvanEngine::ScriptAction<>([this] { Close(); });
    m_Selection = OrvanEngine::ScriptAction<>([this] { OpenCharacterSelection(); });
    for (const auto& button : {m_View->RefA, m_View->RefB})
        if (button)
            button->get_onClick()->AddListener(m_SkillList);
    if (m_View->RefC)
        m_View->RefC->get_onClick()->AddListener(m_Close);
    if (m_View->RefD)
        m_View->RefD->get_onClick()->AddListener(m_Selection);
    for (int32_t k = 0; k < ModeFeaturePanelView::kSlots; ++k)
    {
        // k is captured by value, so each button keeps its own slot number after the loop moves
        // on.
        m_Slots[k] = OrvanEngine::ScriptAction<>([this, k] { OpenSkillListForSlot(k); });
        if (const auto slot = m_View->GetSlotView(k); slot && slot->Button)
            slot->Button->get_onClick()->AddListener(m_Slots[k]);
    }
    FeatureLog("bound to content " + std::to_string(m_ViewSource));
    return true;
}

void ModeFeaturePanel::Unbind()
{
    // Done before the view check, so the options and their button listeners go even when no view
    // is bound.
    m_Options.clear();
    if (!m_View)
        return;
    m_View->remove_FirstEvent(m_First);
    m_View->remove_ThirdEvent(m_Third);
    for (const auto& button : {m_View->RefA, m_View->RefB})
        if (button)
            button->get_onClick()->RemoveListener(m_SkillList);
    if (m_View->RefC)
        m_View->RefC->get_onClick()->RemoveListener(m_Close);
    if (m_View->RefD)
        m_View->RefD->get_onClick()->RemoveListener(m_Selection);
    for (int32_t k = 0; k < ModeFeaturePanelView::kSlots; ++k)
        if (const auto slot = m_View->GetSlotView(k); slot && slot->Button)
            slot->Button->get_onClick()->RemoveListener(m_Slots[k]);
    // Cleared last, since the removals above still need it. From here a second Unbind, or a
    // Refresh, finds no view and changes nothing on screen.
    m_View = nullptr;
    FeatureLog("content " + std::to_string(m_ViewSource) + " unbound");
}

// Builds the model first, because the title, entries and slots below are read from it. Does
// nothing while unbound.
void ModeFeaturePanel::Refresh()
{
    if (!m_View)
        return;
    m_Builder.Build();
    m_View->SetTitle(m_Model.title);
    RefreshEntries();
    for (int32_t k = 0; k < ModeFeaturePanelView::kSlots; ++k)
        RefreshAbilitySlot(k);
    RefreshStats();
    // The tier panel writes the mode state's points flag as it shows: it is refreshed only while it is up,
    // so binding a run's panel out of sight leaves the saved flag as it was.
    if (m_View->Tiers && m_View->Tiers->get_isActiveAndEnabled())
        m_View->Tiers->Refresh();
    // The line is read back from the view after the updates above, so the log tells what the
    // labels hold and not what the model asked for.
    FeatureLog(Describe());
}

void ModeFeaturePanel::RefreshStats()
{
    // Relies on Refresh having checked the view; it must not be called while unbound.
    const OrvanEngine::Ref<StatCellPanel>& stats = m_View->Stats;
    const Player* player = m_Builder.get_Player();
    if (!stats || !player)
        return;
    const ModeState& mode = player->modeState;
    stats->SetCell(kPointsKey, {"stat_points", "mode.stat.points", static_cast<double>(mode.points)});
    stats->SetCell(kBestKey, {"stat_best", "mode.stat.best", static_cast<double>(mode.statistics.bestRunPoints)});
    // The run under way holds the best: its cell is marked.
    const ModeRunRecord* run = mode.get_ActiveRun();
    // The points must be above 0, or a new player's first run would be marked at once with 0
    // points against a best of 0. A run that equals the best, such as 500 against 500, is marked.
    if (run && run->points > 0 && run->points >= mode.statistics.bestRunPoints)
        stats->MarkKey(kBestKey);
    stats->RaiseChanged();
}

void ModeFeaturePanel::RefreshEntries()
{
    // The option views are reused by each refresh, so the old options must take their listeners
    // off the buttons before new ones are attached. Pointers obtained from get_Options end here.
    m_Options.clear();
    m_View->SetEntryCount(static_cast<int32_t>(m_Model.entries.size()));
    // Runs to the view's limited count, which exceeds neither the entries nor the options, so both
    // lookups stay in range. Entries beyond the available options are not shown.
    for (int32_t i = 0; i < m_View->get_EntryCount(); ++i)
    {
        auto option = std::make_unique<ModeFeatureOption>(m_Model.entries[static_cast<size_t>(i)], m_View->GetEntryView(i));
        option->add_Clicked(ModeFeatureOption::ClickedHandler::BindRaw<&ModeFeaturePanel::OnFeatureClicked>(this));
        m_Options.push_back(std::move(option));
    }
}

// Finds the hero's ability of this kind, then its skill definition, and fills the slot from that
// definition. Without a hero, an ability or a definition the slot is hidden.
void ModeFeaturePanel::RefreshAbilitySlot(int32_t kind)
{
    const OrvanEngine::Ref<ModeAbilitySlotView> slot = m_View->GetSlotView(kind);
    if (!slot)
        return;
    const AbilityEntryRef ability = AbilityOfKind(m_Model.character, kind);
    const SkillDefinition* definition = ability ? AbilityDefinitions::Find(ability->Slot) : nullptr;
    slot->SetShown(definition != nullptr);
    // A hidden slot keeps its former texts and icon, so its visibility must be checked before they
    // are read, as Describe does.
    if (!definition)
        return;
    slot->SetName(ToUpperInvariant(LocalizedText::Get(definition->Text1)));
    slot->SetIcon(Hud::HudAbilityButton::kSheet, definition->Text4);
    const NullableText socket = m_Model.runestones ? m_Model.runestones->GetSocketed(kind, SocketEntry::kOwn) : std::nullopt;
    // The socketed text becomes the middle of a localization key. An empty socket writes an empty
    // subtitle, which removes the name of a runestone taken out since the last refresh.
    slot->SetSubtitle(socket ? ToUpperInvariant(LocalizedText::Get("runestone." + *socket + ".name")) : std::string());
}

std::string ModeFeaturePanel::Describe() const
{
    if (!m_View)
        return "no view";
    std::string line = "\"" + m_View->get_Title() + "\", " + std::to_string(m_Options.size()) + " features";
    for (const auto& option : m_Options)
        line += ", " + option->get_View()->get_Label() + " x" + option->get_View()->get_Value();
    line += "; slots";
    for (int32_t k = 0; k < ModeFeaturePanelView::kSlots; ++k)
    {
        const OrvanEngine::Ref<ModeAbilitySlotView> slot = m_View->GetSlotView(k);
        // Tests the slot's own active flag, so the line is right even while the panel as a whole
        // is out of sight.
        line += slot && slot->get_gameObject()->get_activeSelf() ? " \"" + slot->get_Name() + "\"" + (slot->get_Subtitle().empty() ? "" : " with \"" + slot->get_Subtitle() + "\"")
                                                                 : std::string(" none");
    }
    if (const OrvanEngine::Ref<StatCellPanel>& stats = m_View->Stats)
        for (const char* key : {kPointsKey, kBestKey})
            if (const OrvanEngine::Ref<ModeStatCell> cell = stats->GetCell(key))
                line += std::string("; ") + key + " \"" + cell->get_Value() + "\"";
    return line;
}

void ModeFeaturePanel::OpenSkillList()
{
    OrvanEngine::Ref<MenuManager> manager;
    if (MenusFree(manager))
        manager->OpenMenu(kSkillWindow, kSkillContent, nullptr, false);
}

void ModeFeaturePanel::OpenSkillListForSlot(int32_t kind)
{
    const AbilityEntryRef ability = AbilityOfKind(m_Model.character, kind);
    FeatureLog("slot " + std::to_string(kind) + " opens the skill list" + (ability ? " for ability " + std::to_string(ability->Slot) : std::string()));
    OpenSkillList();
}

// Asks the menu manager to close and leaves the listeners in place; unbinding is left to Unbind.
void ModeFeaturePanel::Close()
{
    OrvanEngine::Ref<MenuManager> manager;
    if (!MenusFree(manager))
        return;
    FeatureLog("content " + std::to_string(m_ViewSource) + " closes");
    manager->CloseMenu(true);
}

void ModeFeaturePanel::OpenCharacterSelection()
{
    OrvanEngine::Ref<MenuManager> manager;
    if (MenusFree(manager))
        manager->OpenMenu(kSkillWindow, kSelectionContent, nullptr, false);
}

void ModeFeaturePanel::OnFeatureClicked(ModeFeatureOption* option)
{
    if (!option || !option->get_View())
        return;
    const std::string description = option->Description();
    // The description opens beside the tapped option, and the log line is written only if it did
    // open.
    if (ScrollTextContent::OpenBeside(option->get_View()->get_transform(), description))
        FeatureLog("the option \"" + option->get_View()->get_Label() + "\" shows its description \"" + description + "\" in window " +
                   std::to_string(kTooltipWindow));
}

void ModeFeaturePanelOpener::Awake()
{
    // A repeated Awake adds no second listener, and without a button the flag stays false.
    if (m_Bound || !Button)
        return;
    m_Bound = true;
    Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ModeFeaturePanelOpener::OnClicked));
}

void ModeFeaturePanelOpener::Update()
{
    if (!Shown)
        return;
    const std::shared_ptr<ModeController>& mode = Mode::ServiceRegistry::get_Controller();
    const bool on = mode && mode->get_IsActive();
    // Compares with the current state first, so the object is switched and the log written only
    // when the mode starts or ends, not on every update.
    if (Shown->get_activeSelf() == on)
        return;
    Shown->SetActive(on);
    FeatureLog(std::string("the HUD's mode button is ") + (on ? "shown" : "hidden"));
}

bool ModeFeaturePanelOpener::Open()
{
    // The manager is asked for its top menu only after MenusFree has returned true, so it is not
    // null there.
    OrvanEngine::Ref<MenuManager> manager;
    // Asked for once: not again while the manager opens it or its window is on top.
    if (!MenusFree(manager) || manager->GetTopMenuId() == kWindow)
        return false;
    const std::shared_ptr<ModeController>& mode = Mode::ServiceRegistry::get_Controller();
    // Checked again at the tap, because the button's visibility only follows the mode as of the
    // last Update, and Open is static and can be called without the button.
    if (!mode || !mode->get_IsActive())
    {
        FeatureLog("the mode button was tapped with no mode run on; nothing opens");
        return false;
    }
    manager->OpenMenu(kWindow, kContent, nullptr, false, true);
    // An opening that ends within the call hands back no routine: asked for is busy or open.
    const bool opened = manager->get_IsBusy() || manager->IsMenuOpen(kWindow);
    FeatureLog(std::string("the mode button opens window ") + std::to_string(kWindow) + " with content " + std::to_string(kContent) +
               (opened ? "" : "; the window did not open"));
    return opened;
}

namespace
{
// Owns the panel's three parts between Start and Stop. The player is held by plain pointer and
// must outlive the binder, while the run and the table are shared and kept alive by it.
class FeaturePanelBinder final : public IModeFeaturePanelBinder
{
public:
    FeaturePanelBinder(Player* player, std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table, int32_t contentId)
        : m_Player(player), m_Run(std::move(run)), m_Table(std::move(table)), m_ContentId(contentId)
    {
    }
    void Start() override
    {
        // A repeated Start drops the old panel and its listeners before building new ones. The run
        // and table are copied into the builder, not moved, so that each Start still has them.
        Stop();
        m_Model = std::make_unique<ModeFeaturePanelModel>();
        // The builder keeps a reference to the model, and the panel keeps references to both, so
        // the three are created in this order.
        m_Builder = std::make_unique<ModeFeaturePanelBuilder>(*m_Model, m_Player, m_Run, m_Table, ServiceRegistry::get_CharacterPrototypes());
        m_Panel = std::make_unique<ModeFeaturePanel>(*m_Model, *m_Builder, m_ContentId);
        if (m_Panel->Bind())
            m_Panel->Refresh();
    }
    void Stop() override
    {
        // The panel goes first: its destructor unbinds it from the view, and it refers to the
        // builder and the model. Resetting empty pointers is harmless, so Stop can be called
        // without a Start.
        m_Panel.reset();
        m_Builder.reset();
        m_Model.reset();
    }
    ~FeaturePanelBinder() override { Stop(); }

private:
    Player* m_Player;
    std::shared_ptr<ModeRun> m_Run;
    std::shared_ptr<ModeStageTable> m_Table;
    int32_t m_ContentId;
    std::unique_ptr<ModeFeaturePanelModel> m_Model;
    std::unique_ptr<ModeFeaturePanelBuilder> m_Builder;
    std::unique_ptr<ModeFeaturePanel> m_Panel;
};
} // namespace

// Only creates the binder; nothing is built or bound until its Start is called. Each call gives a
// separate binder.
std::shared_ptr<IModeFeaturePanelBinder> ModeFeaturePanels::MakeBinder(Player* player, std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table,
                                                                       int32_t contentId)
{
    return std::make_shared<FeaturePanelBinder>(player, std::move(run), std::move(table), contentId);
}
} // namespace Game
