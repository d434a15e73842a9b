#pragma once
// Which effect a buff shows on its character while it lasts. The table's rows are data
// (Effects/BuffEffects): the first row whose every given key the buff matches (its
// modifier id, its stats, its boost group, its tag) names the effect kind. The data
// builder refuses a row without a kind of its own prefab, an unknown stat, or a row that
// would match every buff.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Presentation/Effects/EffectKind.h"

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
    // An effect kind's member name.
    std::string kind;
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
        int32_t kind = 0;
        bool sized = false;
    };

    // The table from the resources; missing or unreadable: no buff shows an effect (logged).
    void Load();
    // Rows the data builder would refuse are skipped, each named in an error.
    void SetRows(const std::vector<BuffEffectRow>& rows);
    // The kind is 0 when no row matches.
    Match Find(const Buff& buff) const;
    int32_t GetEffectKind(const Buff& buff) const { return Find(buff).kind; }
    int32_t get_RowCount() const { return static_cast<int32_t>(m_Rows.size()); }

    // Why a row is refused, by field; empty for a sound row (the data builder asks the same).
    static std::string Refusal(const BuffEffectRow& row)
    {
        int32_t value = 0;
        if (!EnumTableOf<EffectKind>().TryParseName(row.kind, value) || value == 0)
            return "kind: " + (row.kind.empty() ? std::string("an effect kind is expected") : row.kind + " is no effect kind");
        if (!row.stat.empty() && !EnumTableOf<StatKind>().TryParseName(row.stat, value))
            return "stat: " + row.stat + " is no stat";
        if (!row.secondStat.empty() && !EnumTableOf<StatKind>().TryParseName(row.secondStat, value))
            return "secondStat: " + row.secondStat + " is no stat";
        if (row.modifier < 0 || row.group < 0)
            return row.modifier < 0 ? "modifier: a modifier id of 0 or more is expected" : "group: a boost group of 0 or more is expected";
        if (row.modifier == 0 && row.stat.empty() && row.secondStat.empty() && row.group == 0 && row.tag.empty())
            return "kind: the row for " + row.kind + " matches every buff (give a modifier, stat, secondStat, group or tag)";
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
