#pragma once
// Where a flying indicator heads, as a world point: a source asked once, as the flight sets up
// its move. The fixed source holds the point it was made with, so a HUD that moves later does
// not move a flight already on its way.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Presentation/Effects/RewardIndicator.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class ITargetPosition
{
public:
    virtual ~ITargetPosition() = default;
    virtual OrvanEngine::Vector3 GetTargetPosition() = 0;
};

class FixedTargetPosition final : public ITargetPosition
{
public:
    FixedTargetPosition(float x, float y, float z) : m_X(x), m_Y(y), m_Z(z) {}
    explicit FixedTargetPosition(OrvanEngine::Vector3 p) : FixedTargetPosition(p.x, p.y, p.z) {}
    OrvanEngine::Vector3 get_Position() const { return OrvanEngine::Vector3(m_X, m_Y, m_Z); }
    void set_Position(OrvanEngine::Vector3 p)
    {
        m_X = p.x;
        m_Y = p.y;
        m_Z = p.z;
    }
    OrvanEngine::Vector3 GetTargetPosition() override { return get_Position(); }

private:
    float m_X, m_Y, m_Z;
};

// An indicator's landing at a target source's point, on the HUD camera's plane at the indicator's
// HUD depth. On arrival the HUD reacts for the reward's type: with the counter flag 0 its main
// element (unlock state and pulse), else the counter panel.
class TargetPositionLanding final : public IRewardTarget
{
public:
    TargetPositionLanding(std::shared_ptr<ITargetPosition> target, int32_t rewardType, int32_t counterFlag)
        : m_Target(std::move(target)), m_Type(rewardType), m_CounterFlag(counterFlag)
    {
    }
    OrvanEngine::Vector2 GetScreenPoint() override;
    void Arrive(bool currency) override;
    std::string Describe() const override;
    const std::shared_ptr<ITargetPosition>& get_Target() const { return m_Target; }

    // The world point where indicators for a HUD id land: the HUD's landing point for that reward
    // type, put on the HUD camera's plane at the indicators' HUD depth. Without a HUD camera the
    // screen point itself, at that depth.
    static OrvanEngine::Vector3 GetHudTargetPoint(int32_t id);

private:
    std::shared_ptr<ITargetPosition> m_Target;
    int32_t m_Type;
    int32_t m_CounterFlag;
};

class PendingRewardPresenter;

// Where the HUD takes flights by reward type. A grouped type (Config/RewardTargets) lands on a
// chest badge of the board: 60 canvas units below the badge's top edge, on the HUD camera's
// plane at the indicators' depth. Any other type lands where the HUD says.
class HudRewardTargets
{
public:
    static constexpr float kCellDrop = 60.0f;
    static bool IsGroupedType(int32_t type) { return GroupOf(type) != 0; }
    // The board's badge kind for a grouped type: 2 for the first table's, 1 for the grouped
    // set's; 0 for any other type.
    static int32_t GroupOf(int32_t type);
    // The board's badge when it has one of the type's group, else the HUD's landing point.
    static OrvanEngine::Vector3 GetTargetPoint(int32_t type, const PendingRewardPresenter* board);
    static OrvanEngine::Vector3 GetTargetPoint(int32_t type);
};
} // namespace Game
