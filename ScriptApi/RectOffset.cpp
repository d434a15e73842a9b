/*
 * Forwards every margin read, margin write and rectangle operation to the engine, each through its
 * own function-local static InternalCall built from a signature string. The default constructor
 * creates the native record, the other calls pass this so the engine can find it, and the
 * destructor releases it. No margin value is kept on the C++ side, so each getter asks the engine
 * again.
 */
#include "ScriptApi/RectOffset.h"

#include <cstdio>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
namespace
{
// Shared tail of the six getters. The InternalCall is taken by reference because it stays a static
// of the calling getter, one per signature.
int32_t Get(const RectOffset* self, InternalCall<int32_t(const RectOffset*)>& ic) { return ic(self); }
}

RectOffset::RectOffset()
{
    static InternalCall<void(RectOffset*)> ic{"OrvanEngine.RectOffset::Init()"};
    ic(this);
}

// Delegating runs Init first, so the setters have a record to write to. Once the delegated
// constructor has finished, C++ counts the object as constructed: if a setter raises, the
// destructor still runs and releases the record.
RectOffset::RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom) : RectOffset()
{
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}

// The finaliser: a destructor cannot raise, so a failed release is reported and dropped.
RectOffset::~RectOffset()
{
    static InternalCall<void(RectOffset*)> ic{"OrvanEngine.RectOffset::Cleanup()"};
    // Destructors are noexcept by default, so an exception leaving this one would end the process
    // through std::terminate.
    try
    {
        ic(this);
    }
    catch (const ScriptException& e)
    {
        std::fprintf(stderr, "RectOffset release failed: %s\n", e.what());
    }
}

// The argument becomes both the method name and part of the signature, so its spelling must match
// the engine's: left yields get_left and "OrvanEngine.RectOffset::get_left()".
#define ORVAN_RECT_OFFSET_PROPERTY(name)                                                                              \
    int32_t RectOffset::get_##name() const                                                                            \
    {                                                                                                                 \
        static InternalCall<int32_t(const RectOffset*)> ic{"OrvanEngine.RectOffset::get_" #name "()"};                \
        return Get(this, ic);                                                                                         \
    }                                                                                                                 \
    void RectOffset::set_##name(int32_t value)                                                                        \
    {                                                                                                                 \
        static InternalCall<void(RectOffset*, int32_t)> ic{"OrvanEngine.RectOffset::set_" #name "(System.Int32)"};    \
        ic(this, value);                                                                                              \
    }
ORVAN_RECT_OFFSET_PROPERTY(left)
ORVAN_RECT_OFFSET_PROPERTY(right)
ORVAN_RECT_OFFSET_PROPERTY(top)
ORVAN_RECT_OFFSET_PROPERTY(bottom)
#undef ORVAN_RECT_OFFSET_PROPERTY

int32_t RectOffset::get_horizontal() const
{
    // The engine does the addition, in one call instead of two.
    static InternalCall<int32_t(const RectOffset*)> ic{"OrvanEngine.RectOffset::get_horizontal()"};
    return Get(this, ic);
}

int32_t RectOffset::get_vertical() const
{
    static InternalCall<int32_t(const RectOffset*)> ic{"OrvanEngine.RectOffset::get_vertical()"};
    return Get(this, ic);
}

Rect RectOffset::Add(Rect rect) const
{
    static InternalCall<void(const RectOffset*, const Rect*, Rect*)> ic{
        "OrvanEngine.RectOffset::INTERNAL_CALL_Add(OrvanEngine.RectOffset,OrvanEngine.Rect&,OrvanEngine.Rect&)"};
    // The engine writes the answer through this pointer. The input is the by-value parameter, so
    // the caller's rectangle is not touched.
    Rect result{};
    ic(this, &rect, &result);
    return result;
}

Rect RectOffset::Remove(Rect rect) const
{
    static InternalCall<void(const RectOffset*, const Rect*, Rect*)> ic{
        "OrvanEngine.RectOffset::INTERNAL_CALL_Remove(OrvanEngine.RectOffset,OrvanEngine.Rect&,OrvanEngine.Rect&)"};
    Rect result{};
    ic(this, &rect, &result);
    return result;
}
}
