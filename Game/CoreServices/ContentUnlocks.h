#pragma once
// The compiled-in content unlock constants the stat scaling rules start from.
namespace Game
{
struct ContentUnlocks
{
    static constexpr float FractionC = 0.5f;    // enemy health on standard floors
    static constexpr float FractionD = 0.64f;   // enemy attack on standard floors
    static constexpr float FractionE = 0.15f;   // hero health on standard floors
    static constexpr float FractionF = 0.15f;   // hero attack on standard floors
};
} // namespace Game
