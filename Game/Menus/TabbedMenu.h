#pragma once
// A menu that shows one of several tabs: the tutorial's guided steps ask it
// which tab is showing and which button selects another.
#include <cstdint>

#include "ScriptApi/Transform.h"

namespace Game
{
class ITabbedMenu
{
public:
    virtual ~ITabbedMenu() = default;
    // -1 before a tab has been shown.
    virtual int32_t GetCurrentTab() const = 0;
    // The button that selects the tab; none for a tab the menu does not have.
    virtual OrvanEngine::Ref<OrvanEngine::Transform> GetTabButton(int32_t tab) const = 0;
};
} // namespace Game
