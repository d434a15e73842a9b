#pragma once
// The layout helpers of the UI sandbox: a rect kept inside its parent, and the
// scroll position that centres an item in a list.
#include <utility>

#include "ScriptApi/RectTransform.h"

namespace Game
{
struct UiSandboxBootstrap
{
    // The rect's anchored position clamped so the rect stays the margins inside the parent.
    static void ClampInsideParent(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect, const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent,
                                  float marginX, float marginY);
    // (vertical normalised position, 1) that brings the item at the offset to the
    // viewport's middle; 1 (the top) when the content is not taller than the viewport.
    static std::pair<float, float> CenteredScrollPosition(float itemOffset, float contentHeight, float viewportHeight);
};
} // namespace Game
