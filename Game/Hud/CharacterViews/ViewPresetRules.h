#pragma once
// The one rule for an authored view preset's field of view: for the game (which warns and
// keeps the camera's) and for the data builder (which refuses the prefab).
#include <cmath>

namespace Game::Hud
{
inline constexpr float kViewPresetMinFov = 1.0f, kViewPresetMaxFov = 179.0f;

// A field of view a camera can take: a number between 1 and 179 degrees.
inline bool IsUsableViewPresetFov(float degrees) { return std::isfinite(degrees) && degrees >= kViewPresetMinFov && degrees <= kViewPresetMaxFov; }
} // namespace Game::Hud
