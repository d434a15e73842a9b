#pragma once
// A row of five reward cells made from one template that cycles: every 2.75 s one
// more cell shows and the row's order among its siblings turns by one, so that under
// a layout group the row moves along. The routine never ends by itself; new data,
// a restart or switching the carousel off stops it.
#include <array>
#include <cstdint>

#include "Game/Rewards/RewardCell.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"

namespace Game
{
class RewardCellCarousel : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kCellCount = 5;
    static constexpr int32_t kShownAtFirst = 3;
    static constexpr float kFirstWait = 2.0f, kShowWait = 0.75f, kTurnWait = 2.0f;
    static constexpr const char* kCopySeparator = " #";
    static constexpr const char* kLogPrefix = "Reward carousel: ";

    // Set in the prefab: the cell the five are copied from (hidden once they are made).
    OrvanEngine::Ref<OrvanEngine::GameObject> Template;

    void Awake();
    void OnDisable();
    // Keeps the host's data (the carousel does not read it), stops the rotation and shows cells 0 to 2.
    void SetData(OrvanEngine::Ref<OrvanEngine::ScriptObject> data);
    void StartRotation();
    // cells[(index + offset) mod 5]; none before the cells are made.
    OrvanEngine::Ref<RewardCell> GetCell(int32_t index, int32_t offset) const;

    const OrvanEngine::Ref<OrvanEngine::ScriptObject>& get_Data() const { return m_Data; }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Rect() const { return m_Rect; }
    bool get_IsRotating() const { return static_cast<bool>(m_Routine); }
    int32_t get_Index() const { return m_Index; }
    // One rotation step as the routine takes it: show cell (index, 3), then move cell (index, 4)
    // first and cell (index, 2) last among the siblings, and go on to the next index.
    void ShowNext();
    void Turn();

private:
    OrvanEngine::Enumerator Rotate();
    void StopRotation();
    void LogOrder(const char* what) const;

    std::array<OrvanEngine::Ref<RewardCell>, kCellCount> m_Cells;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Data;
    int32_t m_Index = 0;
};

void RegisterRewardCellCarouselClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
