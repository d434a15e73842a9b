#pragma once
// What winning a floor pays, from the floors' reward table
// (Config/FloorRewards.tsv: floor id, currency, amount), and the flow that pays
// it: when a floor is won the reward is granted and saved with the player, then
// the ceremony window shows it until the player taps. Closing that window
// changes nothing: the reward was the player's before it opened.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class Battlefield;
class Reward;
class TextTable;

struct FloorRewardLine
{
    std::string floorId;
    int32_t kind = 0;
    double amount = 0;
};

class FloorRewardTable
{
public:
    static constexpr const char* kTablePath = "Config/FloorRewards";
    // The rows the rule accepts; a refused one is logged with its line and skipped.
    static FloorRewardTable FromTable(const TextTable& table);
    // The table of the resources, read once (none: an empty table).
    static const FloorRewardTable& Current();
    // For tests: the table Current() answers from now on (none: read again).
    static void SetCurrent(std::shared_ptr<FloorRewardTable> table);

    // The floor's reward, one share per line; none when the floor pays nothing.
    std::shared_ptr<Reward> Build(const std::string& floorId) const;
    const std::vector<FloorRewardLine>& get_Lines() const { return m_Lines; }

private:
    std::vector<FloorRewardLine> m_Lines;
};

class FloorRewardFlow
{
public:
    // The display type that keeps the ceremony open until a tap.
    static constexpr int32_t kDisplayType = 18;
    static constexpr const char* kTitleKey = "ceremony.floor.title";
    static constexpr const char* kSubtitleKey = "ceremony.floor.subtitle";

    // Listens to the finished floors of the gameplay hub, and opens the
    // screens' reward ceremonies in window 26; Stop undoes both.
    static void Listen();
    static void Stop();
    void OnFloorFinished(Battlefield* field);
    // Pays the won floor's reward (granted, saved) and opens its ceremony.
    static std::shared_ptr<Reward> PayFloor(const std::string& floorId, int32_t floorNumber);
};
} // namespace Game
