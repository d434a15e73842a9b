/*
 * Gives each input event its own copy of the command text, so that events can be copied, assigned
 * and destroyed independently. DuplicateText and FreeText are a pair: both use the kMemInput
 * label, and both accept a null text.
 */
#include "Runtime/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Core/Memory/Memory.h"

namespace
{
char* DuplicateText(const char* text)
{
    if (!text)
        return nullptr;
    // Counts the terminator as well: "Copy" takes 5 bytes.
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(AllocateMemory(n, 1, kMemInput, 0, __FILE__, __LINE__));
    std::memcpy(copy, text, n);
    return copy;
}

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
void FreeText(char*& text)
{
    if (text)
        FreeMemory(text, kMemInput);
    text = nullptr;
}
} // namespace

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), reserved(other.reserved), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount), character(other.character),
      keycode(other.keycode), displayIndex(other.displayIndex), commandString(DuplicateText(other.commandString))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    // The copy first: the source's text may be the one about to be freed.
    char* text = DuplicateText(other.commandString);
    FreeText(commandString);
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

InputEvent::~InputEvent() { FreeText(commandString); }

void InputEvent::SetCommandString(const char* text)
{
    // Copying before freeing lets a caller pass the event's own current text.
    char* copy = DuplicateText(text);
    FreeText(commandString);
    commandString = copy;
}
