/*
 * Loads the table that ties buffs to effects and looks up the first row a buff matches. Load
 * parses the JSON and SetRows turns each accepted row into numbers, with stat names resolved once,
 * so that Find compares plain fields apart from the tag. Row order is part of the data's meaning,
 * since an earlier row hides later ones.
 */
#include "Game/Presentation/Effects/BuffVisuals.h"

#include <exception>

#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
struct BuffEffectTable
{
    std::vector<BuffEffectRow> effects;
    static void Describe(JsonFields<BuffEffectTable>& f) { f("effects", &BuffEffectTable::effects); }
};
constexpr const char* kBuffLogPrefix = "Effects: ";
} // namespace

void BuffEffectRow::Describe(JsonFields<BuffEffectRow>& f)
{
    f("modifier", &BuffEffectRow::modifier)("stat", &BuffEffectRow::stat)("secondStat", &BuffEffectRow::secondStat)("group", &BuffEffectRow::group)(
        "tag", &BuffEffectRow::tag)("effect", &BuffEffectRow::effect)("sized", &BuffEffectRow::sized);
}

void BuffVisuals::Load()
{
    m_Rows.clear();
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kTablePath);
    if (!asset || !asset->get_text())
    {
        LogWarning(std::string(kBuffLogPrefix) + "no buff effects at " + kTablePath + ": no buff shows an effect");
        return;
    }
    try
    {
        SetRows(JsonRead<BuffEffectTable>(asset->get_text()->ToUTF8()).effects);
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kBuffLogPrefix) + "the buff effects do not read: " + e.what());
    }
}

void BuffVisuals::SetRows(const std::vector<BuffEffectRow>& rows)
{
    m_Rows.clear();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const BuffEffectRow& r = rows[i];
        const std::string why = Refusal(r);
        if (!why.empty())
        {
            LogError(std::string(kBuffLogPrefix) + "buff effect row " + std::to_string(i) + " skipped: " + why);
            continue;
        }
        Row row;
        // The numeric keys and the tag are copied as they are: 0 or empty already means any to
        // Find.
        row.modifier = r.modifier;
        row.group = r.group;
        row.tag = r.tag;
        row.match.effect = r.effect;
        row.match.sized = r.sized;
        // An empty name leaves the stat at -1, which Find takes as any; 0 could not serve, as Find
        // compares it like a real stat.
        if (!r.stat.empty())
            EnumTableOf<StatKind>().TryParseName(r.stat, row.stat);
        if (!r.secondStat.empty())
            EnumTableOf<StatKind>().TryParseName(r.secondStat, row.secondStat);
        m_Rows.push_back(row);
    }
}

BuffVisuals::Match BuffVisuals::Find(const Buff& buff) const
{
    // With a row for modifier 5 naming effect 10 ahead of a row for group 2 naming effect 20, a
    // buff with both gets 10; swapped, it gets 20.
    for (const Row& r : m_Rows)
        if ((r.modifier == 0 || r.modifier == buff.EffectId) && (r.stat < 0 || r.stat == buff.Stat) && (r.secondStat < 0 || r.secondStat == buff.SecondStat) &&
            (r.group == 0 || r.group == buff.Group) && (r.tag.empty() || r.tag == buff.Tag))
            return r.match;
    return Match{};
}
} // namespace Game
