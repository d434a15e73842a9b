#pragma once
// A headless frame for tests of code above the script API: a fixed-step clock and the
// behaviour and delayed-call passes in the player's order, without engine headers.
namespace OrvanEngine::scripttest
{
// Registers the bindings game code reaches (transforms, random, logging), once.
void EnsureGameFacingBindings();
// Starts the fixed-step clock at zero and makes it the delayed calls' clock.
void InstallTestFrameClock();
void RemoveTestFrameClock();
// One frame: 0.02 s on the clock, then the fixed, update and late passes with their delayed calls.
void RunTestFrame();
} // namespace OrvanEngine::scripttest
