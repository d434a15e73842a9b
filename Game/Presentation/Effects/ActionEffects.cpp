/*
 * Turns a JSON table of effect rows into rows of plain enum numbers and, when an action starts,
 * hands the matching ones to a player in table order. Load reads the text asset and passes what it
 * parsed to SetRows, which keeps only the rows Refusal accepts. Play walks the kept rows and
 * parses nothing, so until a load has filled the table it plays nothing and returns 0.
 */
#include "Game/Presentation/Effects/ActionEffects.h"

#include <cmath>
#include <exception>

#include "Game/Base/GameLog.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/Effects/EffectKind.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
struct ActionEffectDocument
{
    std::vector<ActionEffectRow> actions;
    static void Describe(JsonFields<ActionEffectDocument>& f) { f("actions", &ActionEffectDocument::actions); }
};
constexpr const char* kActionLogPrefix = "Effects: ";
} // namespace

void ActionEffectRow::Describe(JsonFields<ActionEffectRow>& f)
{
    f("action", &ActionEffectRow::action)("kind", &ActionEffectRow::kind)("on", &ActionEffectRow::on)("ownLength", &ActionEffectRow::ownLength)(
        "skipCompanions", &ActionEffectRow::skipCompanions)("skipNonPositive", &ActionEffectRow::skipNonPositive);
}

std::string ActionEffectTable::Refusal(const ActionEffectRow& row)
{
    SkillKind action{};
    // The enum's zero value is refused as well, even when its name parses.
    if (!TryParseEnumName(row.action, action) || action == SkillKind{})
        return "action: " + (row.action.empty() ? std::string("an action kind is expected") : row.action + " is no action kind");
    EffectKind kind{};
    if (!TryParseEnumName(row.kind, kind) || kind == EffectKind::None)
        return "kind: " + (row.kind.empty() ? std::string("an effect kind is expected") : row.kind + " is no effect kind");
    return std::string();
}

void ActionEffectTable::Load()
{
    // Cleared before the asset is looked up, so a missing or unreadable table leaves no rows
    // instead of those of an earlier load.
    m_Rows.clear();
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kTablePath);
    if (!asset || !asset->get_text())
    {
        LogWarning(std::string(kActionLogPrefix) + "no action effects at " + kTablePath + ": no action plays an effect as it starts");
        return;
    }
    try
    {
        SetRows(JsonRead<ActionEffectDocument>(asset->get_text()->ToUTF8()).actions);
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kActionLogPrefix) + "the action effects do not read: " + e.what());
    }
}

void ActionEffectTable::SetRows(const std::vector<ActionEffectRow>& rows)
{
    m_Rows.clear();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const ActionEffectRow& r = rows[i];
        const std::string why = Refusal(r);
        if (!why.empty())
        {
            // The index counts the rows as given, from 0 and with skipped ones included, so it
            // points at the entry in the data.
            LogError(std::string(kActionLogPrefix) + "action effect row " + std::to_string(i) + " skipped: " + why);
            continue;
        }
        SkillKind action{};
        EffectKind kind{};
        // The results go unchecked because Refusal has just parsed the same two names.
        TryParseEnumName(r.action, action);
        TryParseEnumName(r.kind, kind);
        m_Rows.push_back(Row{static_cast<int32_t>(action), static_cast<int32_t>(kind), r.on, r.ownLength, r.skipCompanions, r.skipNonPositive});
    }
}

// The amount doubles as the duration: 2.5 plays for 2.5, while 0, -3, infinity or NaN pass -1, as
// does a row with ownLength.
int32_t ActionEffectTable::Play(IActionEffectPlayer& player, Character& character, int32_t actionKind, float amount) const
{
    int32_t played = 0;
    for (const Row& row : m_Rows)
    {
        // Written as !(amount > 0) so that NaN, which fails every comparison, counts as
        // non-positive too.
        if (row.action != actionKind || (row.skipCompanions && character.IsCompanion) || (row.skipNonPositive && !(amount > 0)))
            continue;
        // An amount that is no length gives the effect its own.
        const float duration = row.ownLength || !std::isfinite(amount) || amount <= 0 ? -1.0f : amount;
        if (row.on)
            player.PlayActionRowOn(character, row.kind, duration);
        else
            player.PlayActionRowAt(character, row.kind, duration);
        ++played;
    }
    return played;
}
} // namespace Game
