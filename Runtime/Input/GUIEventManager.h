#pragma once
// The first-in, first-out queue of input events for the immediate-mode GUI.
// The platform side queues events before the frame, the GUI reads and removes
// them during it and the player loop empties the queue at the frame's end.
// Main thread only.
#include <deque>

#include "Runtime/Input/InputEvent.h"

class GUIEventManager
{
public:
    // Keeps a copy; events of type 11 (ignore) and 16 (context click) are not queued.
    void QueueEvent(const InputEvent& event);
    // False when empty; otherwise the front event into `out` and off the queue.
    bool GetNextEvent(InputEvent& out);
    int GetEventCount() const { return static_cast<int>(m_Events.size()); }
    // The i-th event from the front (0 <= i < count).
    const InputEvent& GetEventAt(int i) const { return m_Events[static_cast<size_t>(i)]; }
    InputEvent& GetEventAt(int i) { return m_Events[static_cast<size_t>(i)]; }
    // Removes the i-th event, keeping the order of the others; out of range: nothing.
    void RemoveEventAt(int i);
    // The event nearest the back for that display, or null.
    const InputEvent* FindLastEventForDisplay(int display) const;
    void ClearEvents() { m_Events.clear(); }

private:
    std::deque<InputEvent> m_Events;
};

// Created on first use; destroyed with the engine's static objects.
GUIEventManager& GetGUIEventManager();
