#pragma once
// Enum names both ways, from one table per enum.
//
// Declare a game enum with its member list once; the list makes both the enum
// and its table (qualified type name, flags or not, members in declaration
// order):
//
//     #define GAME_CURRENCY_KIND(X) X(Energy, 0) X(Coins, 1) X(Gems, 2)
//     GAME_ENUM(CurrencyKind, "Game.CurrencyKind", false, GAME_CURRENCY_KIND)
//
// Inside a class use GAME_NESTED_ENUM (its type name takes "Outer+Inner").
// Text forms: EnumText (member name; a flags value covered by members as
// "A, B"; any other value as its decimal number) and ParseEnumText (the game's
// case-sensitive reading: trimmed, an exact member, else a decimal number when
// there is no comma, else comma-separated members OR-ed; anything else is the
// argument error).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Game
{
struct EnumEntry
{
    int32_t value;
    const char* name;
};

class EnumTable
{
public:
    EnumTable(const char* typeName, bool flags, const EnumEntry* entries, size_t count);

    const char* TypeName() const noexcept { return m_TypeName; }
    bool IsFlags() const noexcept { return m_Flags; }
    const std::vector<EnumEntry>& Declared() const noexcept { return m_Declared; }
    // Values in ascending order compared as unsigned 32-bit numbers, one per member.
    const std::vector<int32_t>& ValuesByUnsigned() const noexcept { return m_ByValue; }

    // The first declared member with the value, or null.
    const char* NameOf(int32_t value) const noexcept;
    bool IsDefined(int32_t value) const noexcept { return NameOf(value) != nullptr; }
    std::string Format(int32_t value) const;
    // An exact member name (case-sensitive).
    bool TryParseName(std::string_view name, int32_t& value) const noexcept;
    // ParseEnumText's rules; the argument error on failure.
    int32_t Parse(std::string_view text) const;
    bool TryParse(std::string_view text, int32_t& value) const;

private:
    const char* m_TypeName;
    bool m_Flags;
    std::vector<EnumEntry> m_Declared;
    // The names with their lengths, in declaration order: a table reading an
    // enum cell compares a name against each member's.
    std::vector<std::string_view> m_Names;
    std::vector<int32_t> m_ByValue;
};

template <class E>
concept GameEnum = std::is_enum_v<E> && requires(E* e) {
    { GameEnumTable(e) } -> std::same_as<const EnumTable&>;
};

template <GameEnum E>
const EnumTable& EnumTableOf()
{
    return GameEnumTable(static_cast<E*>(nullptr));
}
template <GameEnum E>
const char* EnumTypeName() { return EnumTableOf<E>().TypeName(); }
template <GameEnum E>
std::string EnumText(E value) { return EnumTableOf<E>().Format(static_cast<int32_t>(value)); }
template <GameEnum E>
E ParseEnumText(std::string_view text) { return static_cast<E>(EnumTableOf<E>().Parse(text)); }
template <GameEnum E>
bool TryParseEnumText(std::string_view text, E& value)
{
    int32_t v = 0;
    if (!EnumTableOf<E>().TryParse(text, v))
        return false;
    value = static_cast<E>(v);
    return true;
}
// Only an exact member name.
template <GameEnum E>
bool TryParseEnumName(std::string_view name, E& value)
{
    int32_t v = 0;
    if (!EnumTableOf<E>().TryParseName(name, v))
        return false;
    value = static_cast<E>(v);
    return true;
}
template <GameEnum E>
bool IsEnumDefined(E value) { return EnumTableOf<E>().IsDefined(static_cast<int32_t>(value)); }
// One value per member, ascending as unsigned numbers (the platform's order).
template <GameEnum E>
std::vector<E> EnumValues()
{
    std::vector<E> out;
    for (int32_t v : EnumTableOf<E>().ValuesByUnsigned())
        out.push_back(static_cast<E>(v));
    return out;
}
// One value per member in declaration order.
template <GameEnum E>
std::vector<E> EnumValuesDeclared()
{
    std::vector<E> out;
    for (const EnumEntry& e : EnumTableOf<E>().Declared())
        out.push_back(static_cast<E>(e.value));
    return out;
}
} // namespace Game

#define GAME_ENUM_X_VALUE(name, value) name = value,
#define GAME_ENUM_TABLE_BODY(Name, QualifiedName, IsFlags, LIST)                                              \
    {                                                                                                       \
        using game_enum_self = Name;                                                                        \
        static const ::Game::EnumEntry entries[] = {LIST(GAME_ENUM_X_ENTRY)};                               \
        static const ::Game::EnumTable table(QualifiedName, IsFlags, entries, sizeof entries / sizeof entries[0]); \
        return table;                                                                                       \
    }
#define GAME_ENUM_X_ENTRY(name, value) ::Game::EnumEntry{static_cast<int32_t>(game_enum_self::name), #name},

// An enum at namespace scope, and its table.
#define GAME_ENUM(Name, QualifiedName, IsFlags, LIST)          \
    enum class Name : int32_t                                   \
    {                                                           \
        LIST(GAME_ENUM_X_VALUE)                                 \
    };                                                          \
    inline const ::Game::EnumTable& GameEnumTable(Name*)        \
        GAME_ENUM_TABLE_BODY(Name, QualifiedName, IsFlags, LIST)

// An enum declared inside a class ("Ns.Outer+Name"), and its table.
#define GAME_NESTED_ENUM(Name, QualifiedName, IsFlags, LIST)   \
    enum class Name : int32_t                                   \
    {                                                           \
        LIST(GAME_ENUM_X_VALUE)                                 \
    };                                                          \
    friend const ::Game::EnumTable& GameEnumTable(Name*)        \
        GAME_ENUM_TABLE_BODY(Name, QualifiedName, IsFlags, LIST)
