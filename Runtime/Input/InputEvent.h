#pragma once
// One queued input event of the GUI event queue, and the record a script-side
// Event wraps. A record owns its command name: copies duplicate it, assignment
// frees the old one first. All of it is inline, so the script API holds records
// without linking the input module.
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    InputEvent(const InputEvent& other)
        : type(other.type), reserved(other.reserved), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
          modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount), character(other.character),
          keycode(other.keycode), displayIndex(other.displayIndex), commandString(DuplicateText(other.commandString))
    {
    }
    InputEvent& operator=(const InputEvent& other)
    {
        if (this == &other)
            return *this;
        // The copy first: the source's text may be the one about to be freed.
        char* text = DuplicateText(other.commandString);
        std::free(commandString);
        type = other.type;
        reserved = other.reserved;
        mousePosition = other.mousePosition;
        delta = other.delta;
        button = other.button;
        modifiers = other.modifiers;
        pressure = other.pressure;
        clickCount = other.clickCount;
        character = other.character;
        keycode = other.keycode;
        displayIndex = other.displayIndex;
        commandString = text;
        return *this;
    }
    ~InputEvent() { std::free(commandString); }

    // Takes a copy of the text (null: none).
    void SetCommandString(const char* text)
    {
        char* copy = DuplicateText(text);
        std::free(commandString);
        commandString = copy;
    }
    const char* GetCommandString() const { return commandString; }

private:
    static char* DuplicateText(const char* text)
    {
        if (!text)
            return nullptr;
        const size_t n = std::strlen(text) + 1;
        char* copy = static_cast<char*>(std::malloc(n));
        if (copy)
            std::memcpy(copy, text, n);
        return copy;
    }
};
static_assert(sizeof(InputEvent) == 56, "the event record is 56 bytes");
