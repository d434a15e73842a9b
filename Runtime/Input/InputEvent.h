#pragma once
// One queued input event of the GUI event queue. A record owns its command
// name: copies duplicate it, assignment frees the old one first.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"

struct InputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11,
        kUsed = 12,
        kValidateCommand = 13,
        kExecuteCommand = 14,
        kDragExited = 15,
        kContextClick = 16,
    };

    int32_t type = kIgnore;
    int32_t reserved = 0;
    Vector2f mousePosition{0.0f, 0.0f};
    Vector2f delta{0.0f, 0.0f};
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;   // only copied by the queue
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keycode = 0;
    int32_t displayIndex = 0;
    char* commandString = nullptr;

    InputEvent() = default;
    explicit InputEvent(int display) : displayIndex(display) {}
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Takes a copy of the text (null: none).
    void SetCommandString(const char* text);
    const char* GetCommandString() const { return commandString; }
};
static_assert(sizeof(InputEvent) == 56, "the event record is 56 bytes");
