#pragma once
// An enum value kept together with its member name, so it can be stored and
// read back by name. Assigning Name only stores the text; ParseName derives
// Value from it.
#include <string>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"

namespace Game
{
template <GameEnum E>
class EnumValue
{
public:
    EnumValue() { set_Value(E(0)); }
    explicit EnumValue(E value) { set_Value(value); }

    E get_Value() const { return m_Value; }
    void set_Value(E value)
    {
        m_Value = value;
        m_Name = EnumText(value);
    }
    const std::string& get_Name() const { return m_Name; }
    void set_Name(std::string name)
    {
        m_Name = std::move(name);
        OnNameChanged();
    }
    // Empty name: the zero value. Otherwise an exact member name, else the
    // argument error with both members unchanged.
    void ParseName()
    {
        E v = E(0);
        if (!m_Name.empty() && !TryParseEnumName(m_Name, v))
            ThrowArgument("Requested value '" + m_Name + "' was not found in " + EnumTypeName<E>() + ".");
        set_Value(v);
    }
    int32_t GetHashCode() const { return static_cast<int32_t>(m_Value); }
    bool Equals(const EnumValue* other) const { return other && *this == *other; }

    friend bool operator==(const EnumValue& a, const EnumValue& b) { return a.m_Value == b.m_Value; }
    // The null-aware forms of the equality operators.
    static bool Equal(const EnumValue* a, const EnumValue* b) { return !a || !b ? a == b : *a == *b; }
    static bool NotEqual(const EnumValue* a, const EnumValue* b) { return !Equal(a, b); }

private:
    void OnNameChanged() {}
    E m_Value{};
    std::string m_Name;
};
} // namespace Game
