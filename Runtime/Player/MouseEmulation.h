#pragma once
// Mouse state derived from the touches once a frame, right after the touch
// states advance: the first three fingers hold mouse buttons 0..2, the mouse
// sits at the average touch position, and moves, drags, presses and releases
// are queued for the GUI. Main thread only.
struct InputEvent;

namespace MouseEmulation
{
    void Update(int displayIndex);
    // An event of the current mouse state for the display (position with a top-left origin).
    void FillEvent(int displayIndex, InputEvent& event);
    void QueueButtonEvent(int displayIndex, int button, bool pressed);
    void QueueMoveAndButtonEvents(int displayIndex, const bool pressed[3]);
    // Back to the start state (no touches seen, nothing reported).
    void Reset();
}
