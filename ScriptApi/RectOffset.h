#pragma once
// Four integer margins (left, right, top, bottom) owned by script code through a native record,
// made by the constructor and released with the object.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/Rect.h"

namespace OrvanEngine
{
class RectOffset : public ScriptObject
{
public:
    RectOffset();
    RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom);
    ~RectOffset() override;

    int32_t get_left() const;
    void set_left(int32_t value);
    int32_t get_right() const;
    void set_right(int32_t value);
    int32_t get_top() const;
    void set_top(int32_t value);
    int32_t get_bottom() const;
    void set_bottom(int32_t value);
    int32_t get_horizontal() const;  // left + right
    int32_t get_vertical() const;    // top + bottom
    // The rectangle grown by the margins, and shrunk by them.
    Rect Add(Rect rect) const;
    Rect Remove(Rect rect) const;

    // The native margins; null once released (the bindings then raise "GetRef").
    void* m_Ptr = nullptr;
};
}
