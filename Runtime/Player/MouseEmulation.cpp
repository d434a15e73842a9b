/*
 * Turns touches into mouse input. Update maps active touches to mouse key states, sets the pointer
 * to the touches' average position, then queues GUI move and button events. File-level state
 * remembers the previous update, so presses, releases and movement come from comparing two
 * updates; Reset forgets it.
 */
#include "Runtime/Player/MouseEmulation.h"

#include <cfloat>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TouchInput.h"

namespace
{
    struct EmulationState
    {
        unsigned previousActiveCount = 0;
        Vector2f previousAverage{0.0f, 0.0f};
        // Button states the GUI queue has been told about, kept apart from the key states.
        bool reported[2] = {false, false};
    };
    EmulationState s_Emulation;
}

void MouseEmulation::Reset() { s_Emulation = EmulationState(); }

void MouseEmulation::Update(int displayIndex)
{
    InputManager* input = GetInputManagerPtr();
    if (!input)
        return;
    const unsigned n = GetActiveTouchCount();
    bool pressed[3];
    for (unsigned i = 0; i < 3; ++i)
    {
        pressed[i] = i < n;
        // Turning simulation off stops the key states alone; pointer position and GUI events still
        // follow the touches.
        if (input->GetSimulateMouseWithTouches())
        {
            if (i < n)
                input->SetKeyState(kKeyMouse0 + static_cast<int>(i), true);
            else if (i < s_Emulation.previousActiveCount)
                input->SetKeyState(kKeyMouse0 + static_cast<int>(i), false);
        }
    }
    s_Emulation.previousActiveCount = n;

    // Indirect touches count in the divisor although their positions are not summed.
    const unsigned t = GetTouchCount();
    Vector2f sum(0.0f, 0.0f);
    for (unsigned i = 0; i < t; ++i)
    {
        Touch touch;
        if (GetTouch(i, touch) && touch.type != 1)
            sum += touch.position;
    }
    // Without touches the pointer is not moved here, so a release is reported where the finger
    // last was.
    if (t != 0)
    {
        // Direct touches at (100, 200) and (300, 400) give (200, 300).
        const Vector2f average(sum.x / static_cast<float>(t), sum.y / static_cast<float>(t));
        input->SetMousePosition(average);
        input->SetMouseDelta(Vector2f(average.x - s_Emulation.previousAverage.x, average.y - s_Emulation.previousAverage.y));
        input->SetMouseScrollDelta(Vector2f(0.0f, 0.0f));
        s_Emulation.previousAverage = average;
    }
    QueueMoveAndButtonEvents(displayIndex, pressed);
}

void MouseEmulation::FillEvent(int displayIndex, InputEvent& event)
{
    event = InputEvent(displayIndex);
    const InputManager* input = GetInputManagerPtr();
    const Vector2f position = input ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    const ScreenManager* screen = GetScreenManagerPtr();
    const float height = screen ? static_cast<float>(screen->GetHeight()) : 0.0f;
    // Flips y for the GUI: at height 600, y 100 becomes 500.
    event.mousePosition = Vector2f(position.x, height - position.y);
    event.delta = input ? input->GetMouseDelta() : Vector2f(0.0f, 0.0f);
    event.pressure = 1.0f;
    event.clickCount = 1;
    const unsigned n = GetActiveTouchCount();
    for (unsigned i = 0; i < n; ++i)
    {
        Touch touch;
        // The highest tap count among active touches wins, with 1 as the minimum.
        if (GetTouch(i, touch) && touch.tapCount > event.clickCount)
            event.clickCount = touch.tapCount;
    }
}

void MouseEmulation::QueueButtonEvent(int displayIndex, int button, bool pressed)
{
    InputEvent event;
    FillEvent(displayIndex, event);
    event.button = button;
    event.type = pressed ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    GUIEventManager& queue = GetGUIEventManager();
    queue.QueueEvent(event);
    if (!pressed)
    {
        // A release far away, so nothing stays hot under the lifted finger.
        InputEvent away(displayIndex);
        away.type = InputEvent::kMouseUp;
        away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        queue.QueueEvent(away);
    }
}

void MouseEmulation::QueueMoveAndButtonEvents(int displayIndex, const bool pressed[3])
{
    const InputManager* input = GetInputManagerPtr();
    if (!input)
        return;
    const Vector2f d = input->GetMouseDelta();
    const Vector2f s = input->GetMouseScrollDelta();
    // Compares squared lengths, so movement up to about 0.001 is ignored.
    if (d.x * d.x + d.y * d.y + s.x * s.x + s.y * s.y > 0.000001f)
    {
        InputEvent event;
        FillEvent(displayIndex, event);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        // A drag needs a press that was already reported; a touch that lands and moves in one
        // update sends a move, then the press.
        if (pressed[0] && s_Emulation.reported[0])
            event.type = InputEvent::kMouseDrag;
        // Checked last, so the second button wins when both are held.
        if (pressed[1] && s_Emulation.reported[1])
        {
            event.type = InputEvent::kMouseDrag;
            event.button = 1;
        }
        GetGUIEventManager().QueueEvent(event);
    }
    // Only changes are queued, and the third touch gets no GUI button event.
    for (int b = 0; b < 2; ++b)
        if (pressed[b] != s_Emulation.reported[b])
        {
            QueueButtonEvent(displayIndex, b, pressed[b]);
            s_Emulation.reported[b] = pressed[b];
        }
}
