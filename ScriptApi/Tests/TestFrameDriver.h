#pragma once
// A headless frame for tests of code above the script API: a fixed-step clock and the
// behaviour and delayed-call passes in the player's order, without engine headers.
namespace OrvanEngine::scripttest
{
// Registers the bindings game code reaches (transforms, random, logging, curves,
// rotations, user-interface rectangles), once.
void EnsureGameFacingBindings();
// Starts the fixed-step clock at zero and makes it the delayed calls' clock.
void InstallTestFrameClock();
void RemoveTestFrameClock();
// Delayed calls and coroutine waits measured on the time manager's scaled clock, as in the player,
// so that an engine wait of seconds follows the time scale (RemoveTestFrameClock ends it).
void UseTimeManagerClockForDelayedCalls();
// While alive: the Time bindings over a time manager of its own (the one before comes back).
class ScopedTestTimeManager
{
public:
    // With a running clock, each RunTestFrame moves real time on by 0.02 s and the
    // manager makes the frame's scaled time from it, as the player loop does;
    // without, the frame time stays what the manager starts with.
    explicit ScopedTestTimeManager(bool runningClock = false);
    ~ScopedTestTimeManager();
    ScopedTestTimeManager(const ScopedTestTimeManager&) = delete;
    ScopedTestTimeManager& operator=(const ScopedTestTimeManager&) = delete;

private:
    void* m_Previous;
    void* m_Manager;
};
// One frame: 0.02 s on the clock, then the fixed, update and late passes with their delayed calls.
void RunTestFrame();
} // namespace OrvanEngine::scripttest
