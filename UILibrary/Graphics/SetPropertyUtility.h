#pragma once
// Setters of the UI components store a value only when it differs from the one
// held, and say whether they did, so that only a real change marks anything dirty.
#include <cmath>
#include <type_traits>

#include "ScriptApi/Color.h"
#include "ScriptApi/Object.h"

namespace OrvanEngine::UI
{
struct SetPropertyUtility
{
    // Channel by channel; a NaN channel never compares equal, so it always stores.
    static bool SetColor(Color& currentValue, const Color& newValue)
    {
        if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b && currentValue.a == newValue.a)
            return false;
        currentValue = newValue;
        return true;
    }
    // Types with an equality of their own.
    template <class T>
    static bool SetEquatable(T& currentValue, const T& newValue)
    {
        if (currentValue == newValue)
            return false;
        currentValue = newValue;
        return true;
    }
    // Plain values; two NaN floats count as equal, as the runtime's boxed equality has it.
    template <class T>
        requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
    static bool SetStruct(T& currentValue, T newValue)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            if (currentValue == newValue || (std::isnan(currentValue) && std::isnan(newValue)))
                return false;
        }
        else if (currentValue == newValue)
            return false;
        currentValue = newValue;
        return true;
    }
    // References: null over null, or an equal object (engine-object equality for
    // engine objects), stores nothing. A destroyed object still held is not null here.
    template <class T>
    static bool SetClass(Ref<T>& currentValue, const Ref<T>& newValue)
    {
        if (currentValue.IsNullReference() && newValue.IsNullReference())
            return false;
        if (!currentValue.IsNullReference() && Same(currentValue, newValue))
            return false;
        currentValue = newValue;
        return true;
    }

private:
    template <class T>
    static bool Same(const Ref<T>& a, const Ref<T>& b)
    {
        if constexpr (std::is_base_of_v<Object, T>)
            return a == b;
        else
            return a.Get() == b.Get();
    }
};
} // namespace OrvanEngine::UI
