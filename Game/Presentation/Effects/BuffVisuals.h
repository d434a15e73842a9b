#pragma once
// Which effect a buff shows on its character while it lasts. The table's rows are data
// (Effects/BuffEffects): the first row whose every given key the buff matches (its
// modifier id, its stats, its boost group, its tag) names the effect by its id in the
// effect table, which decides its kind and how it plays. The data builder refuses a row
// whose id the effect table lacks, an unknown stat, or a row that would match every buff.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"

namespace Game
{
class Buff;

struct BuffEffectRow
{
    // 0 or empty: any.
    int32_t modifier = 0;
    std::string stat, secondStat;
    int32_t group = 0;
    std::string tag;
    // The id of an effect table entry (above 0).
    int32_t effect = 0;
    // On an elite the effect's particles grow with the character's own effect scale.
    bool sized = false;
    static void Describe(JsonFields<BuffEffectRow>& f);
};

class BuffVisuals
{
public:
    static constexpr const char* kTablePath = "Effects/BuffEffects";

    struct Match
    {
        // The effect table's id.
        int32_t effect = 0;
        bool sized = false;
    };

    // The table from the resources; missing or unreadable: no buff shows an effect (logged).
    void Load();
    // Rows the data builder would refuse are skipped, each named in an error.
    void SetRows(const std::vector<BuffEffectRow>& rows);
    // The effect is 0 when no row matches.
    Match Find(const Buff& buff) const;
    int32_t GetEffectId(const Buff& buff) const { return Find(buff).effect; }
    int32_t get_RowCount() const { return static_cast<int32_t>(m_Rows.size()); }

    // Why a row is refused, by field; empty for a sound row (the data builder asks the same).
    static std::string Refusal(const BuffEffectRow& row)
    {
        int32_t value = 0;
        if (row.effect <= 0)
            return "effect: the id of an effect table entry (above 0) is expected";
        if (!row.stat.empty() && !EnumTableOf<StatKind>().TryParseName(row.stat, value))
            return "stat: " + row.stat + " is no stat";
        if (!row.secondStat.empty() && !EnumTableOf<StatKind>().TryParseName(row.secondStat, value))
            return "secondStat: " + row.secondStat + " is no stat";
        if (row.modifier < 0 || row.group < 0)
            return row.modifier < 0 ? "modifier: a modifier id of 0 or more is expected" : "group: a boost group of 0 or more is expected";
        if (row.modifier == 0 && row.stat.empty() && row.secondStat.empty() && row.group == 0 && row.tag.empty())
            return "effect: the row for effect " + std::to_string(row.effect) + " matches every buff (give a modifier, stat, secondStat, group or tag)";
        return std::string();
    }

private:
    struct Row
    {
        int32_t modifier = 0, stat = -1, secondStat = -1, group = 0;
        std::string tag;
        Match match;
    };
    std::vector<Row> m_Rows;
};
} // namespace Game
