/*
 * Checks the GUI event queue's order, filtering, lookup and removal, and that every event keeps a
 * command text of its own. The Event helper builds events whose x position serves as a tag, which
 * shows later which of them came out or stayed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Input/GUIEventManager.h"

namespace
{
InputEvent Event(int type, int display = 0, float x = 0.0f)
{
    InputEvent e(display);
    e.type = type;
    e.mousePosition = Vector2f(x, 0.0f);
    return e;
}
} // namespace

TEST(GUIEventQueue, FirstInFirstOutWithRemovalByPosition)
{
    GUIEventManager q;
    for (int i = 0; i < 3; ++i)
        q.QueueEvent(Event(InputEvent::kMouseDown, 0, float(i)));
    InputEvent out;
    ASSERT_TRUE(q.GetNextEvent(out));
    EXPECT_EQ(out.mousePosition.x, 0.0f);
    ASSERT_TRUE(q.GetNextEvent(out));
    EXPECT_EQ(out.mousePosition.x, 1.0f);
    EXPECT_EQ(q.GetEventCount(), 1);
    ASSERT_TRUE(q.GetNextEvent(out));
    EXPECT_FALSE(q.GetNextEvent(out));

    // Ignored and context-click events are never queued.
    q.QueueEvent(Event(InputEvent::kIgnore));
    q.QueueEvent(Event(InputEvent::kContextClick));
    EXPECT_EQ(q.GetEventCount(), 0);

    // Queues x = 0, 1, 2 for displays 0, 1, 0. Display 0 must yield 2, its newest event and not
    // its first, and a display without events must yield null.
    for (int i = 0; i < 3; ++i)
        q.QueueEvent(Event(InputEvent::kMouseMove, i == 1 ? 1 : 0, float(i)));
    EXPECT_EQ(q.FindLastEventForDisplay(0)->mousePosition.x, 2.0f);
    EXPECT_EQ(q.FindLastEventForDisplay(1)->mousePosition.x, 1.0f);
    EXPECT_EQ(q.FindLastEventForDisplay(5), nullptr);
    // Takes out the middle event (x = 1); position 7 is out of range and must change nothing, so 0
    // and 2 remain in order.
    q.RemoveEventAt(1);
    q.RemoveEventAt(7);
    ASSERT_EQ(q.GetEventCount(), 2);
    EXPECT_EQ(q.GetEventAt(0).mousePosition.x, 0.0f);
    EXPECT_EQ(q.GetEventAt(1).mousePosition.x, 2.0f);

    for (int i = 0; i < 1000; ++i)
        q.QueueEvent(Event(InputEvent::kKeyDown));
    q.ClearEvents();
    EXPECT_EQ(q.GetEventCount(), 0);
}

TEST(GUIEventQueue, EventsOwnTheirCommandNames)
{
    InputEvent a(3);
    EXPECT_EQ(a.type, InputEvent::kIgnore);
    EXPECT_EQ(a.displayIndex, 3);
    EXPECT_EQ(a.GetCommandString(), nullptr);
    a.type = InputEvent::kExecuteCommand;
    a.SetCommandString("Copy");
    InputEvent b(a);
    // Compares addresses, not text: a shared pointer would be freed twice when both events are
    // destroyed.
    ASSERT_NE(b.GetCommandString(), a.GetCommandString());
    EXPECT_STREQ(b.GetCommandString(), "Copy");
    const InputEvent& self = a; // assigned to itself, through a name the compiler does not flag
    // Self-assignment must not free the text it is about to copy.
    a = self;
    EXPECT_STREQ(a.GetCommandString(), "Copy");
    b.SetCommandString("Paste");
    a = b;
    EXPECT_STREQ(a.GetCommandString(), "Paste");

    // A popped event replaces the command name the target held.
    GUIEventManager q;
    q.QueueEvent(a);
    // Changed after queueing to show that the queue holds its own copy: the popped event still
    // says "Paste".
    a.SetCommandString("Cut");
    InputEvent out;
    out.SetCommandString("Old");
    ASSERT_TRUE(q.GetNextEvent(out));
    EXPECT_STREQ(out.GetCommandString(), "Paste");
    EXPECT_STREQ(a.GetCommandString(), "Cut");
    EXPECT_EQ(&GetGUIEventManager(), &GetGUIEventManager());
}
