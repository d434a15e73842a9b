#pragma once
// Small records of the screens: one batch of flying icons (48 slots made once and
// reused through the batch's pool) and the two switches of a HUD side button.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ScriptApi/Transform.h"

namespace Game
{
// One icon in flight.
class FlyingIconSlot
{
public:
    OrvanEngine::Ref<OrvanEngine::Transform> transform;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> icon;
    float startX = 0, startY = 0;
    float endX = 0, endY = 0;
    float arcX = 0, arcY = 0;
    bool arrived = false;
    float duration = 0;
    float elapsed = 0;
};

class FlyingIconBatch
{
public:
    static constexpr int32_t kSlots = 48;
    static constexpr int32_t kLaunchEasing = 4;
    // (icons arrived in this update, count, callback flag, their amounts summed)
    using ArrivedCallback = std::function<void(int32_t, int32_t, bool, double)>;

    int32_t count = 0;
    std::vector<double> amounts;
    int32_t arrivedCount = 0;
    int32_t easing = 0;
    bool callbackFlag = false;
    ArrivedCallback onArrived;
    // Which launch the pooled record holds now (a record is used again once its flight ends).
    uint32_t serial = 0;

    FlyingIconBatch();
    // The pool's reset: amounts emptied, the counts 0, each slot's transform and
    // arrival cleared in place; nothing else changes and nothing is allocated.
    void Clear();
    // The launch's share of the batch: the count clamped to 0..48 and the total
    // split into that many shares (the total over the count rounded down, the
    // remainder on the last), the arrivals counted from 0, the launch's easing.
    void Prepare(int32_t requested, double total);
    FlyingIconSlot& Slot(int32_t index) { return *m_Slots.at(static_cast<size_t>(index)); }
    const std::array<std::unique_ptr<FlyingIconSlot>, kSlots>& Slots() const { return m_Slots; }

private:
    std::array<std::unique_ptr<FlyingIconSlot>, kSlots> m_Slots;
};

// A HUD side button: shown unless hidden, available unless held locked.
class HudButtonState
{
public:
    bool shown = true;
    bool locked = false;
};
} // namespace Game
