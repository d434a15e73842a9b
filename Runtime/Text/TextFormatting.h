#pragma once
// Rich-text markup: the tags of a string as a list of format changes. Nothing is
// removed from the string; the layout skips the tag characters and the dynamic
// font reads the same list to learn which sizes and styles a text needs.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"

namespace TextRendering
{
enum TextFormatFlags : uint32_t
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 16,
    kFormatQuad = 32,
    kFormatClosing = 0x8000,
};

struct TextFormatChange
{
    int32_t position = 0;   // index of the tag's '<'
    int32_t length = 0;     // '<' to '>' inclusive; 0 for the closing twin of a quad
    uint32_t reserved = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
    uint32_t flags = 0;
};
static_assert(sizeof(TextFormatChange) == 44, "a format change is 44 bytes");

// Replaces the list with the changes of the string; false (and an empty list)
// when the tags do not nest.
bool ParseFormatChanges(const uint16_t* chars, int count, std::vector<TextFormatChange>& changes);
} // namespace TextRendering
