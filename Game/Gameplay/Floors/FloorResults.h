#pragma once
// What a floor's end hands on: the fight weighed against the floor's boss, a
// won floor recorded for its enemy, and a lost floor reported to the service
// that places the party. The built-in form keeps the records in memory and
// logs what it is told; the owners of the floor results and the placement
// replace it.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/OrderedDict.h"

namespace Game
{
class CharacterPrototype;
class Player;

// The fight as the boss operation found it when it ended the floor.
struct FloorFightResult
{
    int32_t floorNumber = 0;
    bool hasContent = false;
    std::string bossKey;
    double rewardFactor = 1;
    // The floor the player was on when the fight was weighed (run-aware).
    int32_t playerFloorNumber = 0;
};

class IFloorResults
{
public:
    virtual ~IFloorResults() = default;
    virtual std::shared_ptr<FloorFightResult> EvaluateFloorFight(Player& player, int32_t floorNumber, bool hasContent,
                                                                 const CharacterPrototype& boss, double rewardFactor) = 0;
    // A won floor counted for the enemy prototype it was played against.
    virtual void RecordFloorResult(Player& player, const CharacterPrototype& enemy) = 0;
    // The placement service is told that the floor was lost.
    virtual void ReportFloorLost() = 0;

    static std::shared_ptr<IFloorResults>& Current();
};

class BuiltInFloorResults final : public IFloorResults
{
public:
    std::shared_ptr<FloorFightResult> EvaluateFloorFight(Player& player, int32_t floorNumber, bool hasContent, const CharacterPrototype& boss,
                                                         double rewardFactor) override;
    void RecordFloorResult(Player& player, const CharacterPrototype& enemy) override;
    void ReportFloorLost() override;
    // Won floors by enemy prototype, and the losses reported.
    int32_t RecordedFor(const std::string& prototypeKey) const;
    int32_t get_LostCount() const { return m_Lost; }

private:
    OrderedDict<std::string, int32_t> m_Recorded;
    int32_t m_Lost = 0;
};
} // namespace Game
