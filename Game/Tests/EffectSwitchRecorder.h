#pragma once
// An effect service that records the floor's effect switches and reports the
// switch done only after a number of asks, so the waits on it show.
#include <memory>
#include <string>
#include <vector>

#include "Game/Events/EffectSwitches.h"

namespace Game::test
{
class RecordedEffectSwitches final : public IEffectService, public IEffectSwitches
{
public:
    std::vector<std::string> switches;
    int32_t asksBeforeDone = 0;
    int32_t asks = 0;
    void PlayEffect(Character*, AnyObject, bool, bool, int32_t) override {}
    void SwitchEffects(bool a, bool b) override { switches.push_back(std::string(a ? "on" : "off") + (b ? "+" : "-")); }
    bool IsSwitchDone() override { return ++asks > asksBeforeDone; }
    std::vector<std::shared_ptr<void>> ended;
    void EndEffect(const std::shared_ptr<void>& handle, int32_t a, int32_t b, int32_t c, int32_t d) override
    {
        if (a == 0 && b == 0 && c == 1 && d == 0)
            ended.push_back(handle);
    }
};
} // namespace Game::test
