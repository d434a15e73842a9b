/*
 * Shows the player's current tier, points and progress above a list of tiers, highest first. Awake
 * clones the row template once per tier record, and Refresh later writes into those rows without
 * adding or removing any. Refresh takes its data from the player's mode state, the tier records
 * and the threshold table, then logs what the widgets hold. The panel listens for added points
 * between OnEnable and OnDisable.
 */
#include "Game/Hud/MainScreen/ModeTierPanel.h"

#include "Game/Menus/MenuBase.h"

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
// Labels that are not set are skipped, here and in the helpers below, so a layout may leave some
// of them out.
void TierText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

std::string TierTextOf(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label)
{
    return label && label->get_text() ? label->get_text()->ToUTF8() : std::string();
}

void TierIcon(const OrvanEngine::Ref<OrvanEngine::UI::Image>& image, const std::string& sprite)
{
    if (!image)
        return;
    Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
    // Without a sprite cache the image's sprite is cleared, so it does not keep the icon of
    // another tier.
    image->set_sprite(sprites ? sprites->GetLoadedSprite(ModeTierPanel::kSheet, sprite) : nullptr);
}

void TierEnable(const OrvanEngine::Ref<OrvanEngine::Behaviour>& b, bool on)
{
    if (b)
        b->set_enabled(on);
}
} // namespace

std::string ModeTierPanelRow::get_Name() const { return TierTextOf(NameText); }
std::string ModeTierPanelRow::get_Threshold() const { return TierTextOf(ThresholdText); }
bool ModeTierPanelRow::get_IsHighlighted() const { return Highlight && Highlight->get_enabled(); }

// The number of rows is fixed here, from the tier records present at this moment.
void ModeTierPanel::Awake() { Build(BossHuntStages::Current().tiers.size()); }

void ModeTierPanel::Build(size_t recordCount)
{
    TierText(FirstLabel, LocalizedText::Get(kTierLabelKey));
    TierText(SecondLabel, LocalizedText::Get(kPointsLabelKey));
    TierText(ThirdLabel, ToUpperInvariant(LocalizedText::Get(kListLabelKey)));
    // Without a template the headings are still set, and m_Rows stays empty, so Refresh updates
    // just the upper part.
    if (!RowTemplate)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = RowTemplate->get_transform()->get_parent();
    for (size_t i = 0; i < recordCount; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = CastTo<OrvanEngine::GameObject>(
            OrvanEngine::Object::Instantiate(OrvanEngine::Ref<OrvanEngine::Object>(RowTemplate), parent, false), "OrvanEngine.GameObject");
        const OrvanEngine::Ref<ModeTierPanelRow> row = copy ? copy->GetComponent<ModeTierPanelRow>() : nullptr;
        // Skipping such a copy keeps null out of m_Rows, which Refresh and Describe rely on when
        // they use a row unchecked.
        if (!row)
            continue;
        m_Rows.push_back(row);
        copy->SetActive(true);
    }
    // Hidden after the copying, so the template does not show as an extra row; the copies were
    // switched on one by one above.
    RowTemplate->SetActive(false);
}

void ModeTierPanel::OnEnable()
{
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->add_ModePointsAdded(GameEvent131Handler::BindRaw<&ModeTierPanel::OnPointsAdded>(this));
    // Its owner refreshes it only while it is up: coming up in a window, it shows the state as it is now.
    // Enabled as its content is made (in no window yet) it shows nothing, and so leaves the player's
    // hide flag to its first showing.
    if (GetComponentInParent<CanvasMenuBase>())
        Refresh();
}

// Takes off the handler OnEnable added, built from the same method and object. It holds a raw
// pointer, so the two calls have to stay paired.
void ModeTierPanel::OnDisable()
{
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_ModePointsAdded(GameEvent131Handler::BindRaw<&ModeTierPanel::OnPointsAdded>(this));
}

// With no game model the player is null, and the overload below returns without touching the
// panel.
void ModeTierPanel::Refresh()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Refresh(model ? model->get_Player() : nullptr, BossHuntStages::Current().tiers, ModeTierRow::Table());
}

void ModeTierPanel::Refresh(Player* player, const std::vector<ModeTierRecord>& records, const std::vector<ModeTierRow>& rows)
{
    if (!player)
        return;
    ModeState& mode = player->modeState;
    // This changes the player's state, not just the display: points above zero lift the hide flag.
    // It happens before the tier lookup, so it holds even when the panel is then left as it was.
    if (mode.points > 0)
        mode.pointsHidden = false;
    // Tiers count from 1 and the records from 0. With five records, tier 1 is index 0 and tier 5
    // is index 4, while tiers 0 and 6 give null.
    const auto find = [&records](int32_t tier) -> const ModeTierRecord* {
        return tier >= 1 && static_cast<size_t>(tier) <= records.size() ? &records[static_cast<size_t>(tier - 1)] : nullptr;
    };
    // Looked up before the first widget is written, so an unknown tier cannot leave the panel half
    // updated.
    const ModeTierRecord* current = find(mode.tier);
    if (!current)
    {
        LogError(std::string(kLogPrefix) + "no tier record for tier " + std::to_string(mode.tier) + "; the panel is left as it was");
        return;
    }
    TierText(CurrentName, ToUpperInvariant(LocalizedText::Get(current->name)));
    TierIcon(CurrentIcon, current->icon);
    TierText(PointsText, MenuHelper::FormatNumber(mode.points));
    if (Progress)
        Progress->SetValue(mode.get_TierProgress());
    // Highest tier first; rows past the balance's list (or whose tier has no record) stay unfilled.
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        const OrvanEngine::Ref<ModeTierPanelRow>& row = m_Rows[i];
        // The table is read from its end: with five entries, row 0 takes index 4, row 4 takes
        // index 0, and row 5 gets none. Highest first therefore depends on the table being in
        // ascending order.
        const ModeTierRow* entry = i < rows.size() ? &rows[rows.size() - 1 - i] : nullptr;
        const ModeTierRecord* record = entry ? find(entry->Tier) : nullptr;
        // A record exists only where an entry does, so testing the record also guards the entry.
        // The three switches are written for unfilled rows too, which clears a highlight left from
        // an earlier refresh.
        TierEnable(row->Highlight, record && entry->Tier == mode.tier);
        TierEnable(row->FilledA, record != nullptr);
        TierEnable(row->FilledB, record != nullptr);
        // The icon and texts of an unfilled row keep their old content; Describe goes by FilledA
        // and so leaves them out.
        if (!record)
            continue;
        TierIcon(row->Icon, record->icon);
        TierText(row->NameText, LocalizedText::Get(record->name));
        TierText(row->ThresholdText, MenuHelper::FormatNumber(entry->Threshold));
        if (row->NameText)
            row->NameText->set_color(OrvanEngine::Color::get_white());
        if (row->Icon)
            row->Icon->set_color(OrvanEngine::Color::get_white());
    }
    Log(std::string(kLogPrefix) + Describe());
}

// Reads back from the widgets instead of the data, so the log tells what the panel holds after a
// refresh. The bar figure is the target value, or 0 without a bar. A star stands before the
// highlighted row's name.
std::string ModeTierPanel::Describe() const
{
    std::string line = "\"" + TierTextOf(CurrentName) + "\", points \"" + TierTextOf(PointsText) + "\", bar " +
                       MenuHelper::FormatNumber(Progress ? Progress->get_TargetValue() : 0.0f) + "; rows";
    for (const OrvanEngine::Ref<ModeTierPanelRow>& row : m_Rows)
        if (row->FilledA && row->FilledA->get_enabled())
            line += std::string(" ") + (row->get_IsHighlighted() ? "*" : "") + "\"" + row->get_Name() + "\" " + row->get_Threshold();
    return line;
}
} // namespace Game
