#pragma once
// Content 46: the statistics sheet. A comparison of the active hero's record, with
// what the pending reward would add to its kind-4 total, against the player's
// lifetime record; then the hero's attack, health and power values. Rows are made
// once from the stat row prefab and refilled on every opening; the sheet only reads.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Heroes/HeroDetailsMenu.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/RectTransform.h"

namespace Game
{
class Player;

class StatisticsSheetMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 46;
    static constexpr const char* kRowPrefab = "Menus/Heroes/StatRow";
    static constexpr const char* kTitleKey = "stats.sheet.title";
    static constexpr const char* kCurrentColumnKey = "stats.sheet.current";
    static constexpr const char* kRecordColumnKey = "stats.sheet.record";
    static constexpr const char* kLogPrefix = "Statistics: ";

    // What the pending reward adds to the hero's kind-4 total: floor((E + V) x M).
    struct PendingShare
    {
        double pending = 0;     // E: the pending reward's kind-4 total
        double character = 0;   // V: the hero's own balance value
        double factor = 1;      // M: the floor factor
        double added = 0;
        // False where the balance cannot value the hero (the game keeps no modifier for it).
        bool known = true;
        std::string unknownBecause;
    };

    OrvanEngine::Ref<OrvanEngine::RectTransform> RowContainer;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    void OnCloseClicked();

    // Each list's first key is its heading.
    static const std::vector<std::string>& StatisticKeys();
    static const std::vector<std::string>& AttackKeys();
    static const std::vector<std::string>& HealthKeys();
    static const std::vector<std::string>& PowerKeys();
    // The four lists and a blank row between each two.
    static size_t RowCount();
    static PendingShare ComputePendingShare(const Player& player);
    // Fills the rows (RowCount of them) for the player's active hero with its attack,
    // health and power values (the placeholder where a list is short). The summary line it logs.
    static std::string FillRows(const std::vector<OrvanEngine::Ref<StatRow>>& rows, Player& player, const std::array<std::vector<std::string>, 3>& values);

    const std::vector<OrvanEngine::Ref<StatRow>>& get_Rows() const { return m_Rows; }

private:
    void PlaceRows();

    std::vector<OrvanEngine::Ref<StatRow>> m_Rows;
};
} // namespace Game
