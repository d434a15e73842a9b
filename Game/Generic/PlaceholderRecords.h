/*
 * Turns a table of field names and a tuple of values into a record that can be read without
 * knowing its field types. Each macro use declares a names struct and an alias template over
 * PlaceholderRecordOf, which stores the values and implements the virtual accessors. Code holding
 * a PlaceholderRecord asks for a field by name through TryGetField, which walks FieldName and
 * fetches the match with FieldText; that goes through Visit to the record_detail overload for the
 * field's type. GetHashCode picks its FieldHash overloads the same way and passes the results to
 * CombineHashes.
 */
#pragma once
// The small records whose named fields fill the placeholders of localised
// texts. Each record type has a fixed list of one or two field names; its field
// kinds (text, int32, float64) are type arguments. Records are immutable, equal
// when of the same type and kinds with equal fields, and hash and print alike.
//
//     PlaceholderRecord05<std::string, int32_t> r("Sword", 3);
//     r.FieldName(1) == "count";  r.Second() == 3;  r.ToString() == "{ item = Sword, count = 3 }"
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <typeinfo>

#include "Game/Base/Text.h"

namespace Game
{
// Field kinds: NullableText (or std::string), int32_t, double.
namespace record_detail
{
// A further field kind needs both a FieldHash and a FieldText overload here, since the record
// picks them by the field's static type.
int32_t FieldHash(const NullableText& v);
inline int32_t FieldHash(const std::string& v) { return TextHash(std::string_view(v)); }
inline int32_t FieldHash(int32_t v) { return v; }
int32_t FieldHash(double v);
// The FNV-style combination and finishing steps over the field hashes.
int32_t CombineHashes(const int32_t* hashes, int count);
// Null prints as empty text, so the output does not tell a null field from an empty one.
inline std::string FieldText(const NullableText& v) { return v ? *v : std::string(); }
inline std::string FieldText(const std::string& v) { return v; }
inline std::string FieldText(int32_t v) { return ToText(v); }
inline std::string FieldText(double v) { return ToText(v); }
} // namespace record_detail

// The untyped view the localised-text lookup reads fields through.
class PlaceholderRecord
{
public:
    virtual ~PlaceholderRecord() = default;
    virtual int32_t FieldCount() const = 0;
    virtual const char* FieldName(int32_t index) const = 0;
    virtual std::string FieldText(int32_t index) const = 0;
    virtual bool Equals(const PlaceholderRecord* other) const = 0;
    virtual int32_t GetHashCode() const = 0;
    std::string ToString() const;
    // The value of the named field as text; false when the record has no such field.
    bool TryGetField(std::string_view name, std::string& text) const;
};

// Names is part of the type, which keeps records with the same field types apart:
// PlaceholderRecord02 and PlaceholderRecord06, both over int32_t, are different classes, and
// Equals between them is false.
template <class Names, class... F>
class PlaceholderRecordOf final : public PlaceholderRecord
{
    // One name per value: FieldCount comes from the values, yet it also bounds the index into
    // Names::names.
    static_assert(sizeof...(F) == Names::count);

public:
    explicit PlaceholderRecordOf(F... values) : m_Values(std::move(values)...) {}
    const auto& First() const { return std::get<0>(m_Values); }
    const auto& Second() const
        requires(sizeof...(F) == 2)
    {
        return std::get<1>(m_Values);
    }

    int32_t FieldCount() const override { return static_cast<int32_t>(sizeof...(F)); }
    // An index outside the fields gives an empty name instead of a read outside the array.
    const char* FieldName(int32_t index) const override { return index >= 0 && index < FieldCount() ? Names::names[index] : ""; }
    std::string FieldText(int32_t index) const override
    {
        std::string out;
        // The namespace must be spelled out, because the member FieldText hides the free
        // overloads. An index that matches no field leaves out empty.
        Visit(index, [&](const auto& v) { out = record_detail::FieldText(v); });
        return out;
    }
    bool Equals(const PlaceholderRecord* other) const override
    {
        // Comparing the dynamic types first makes the downcast below valid; one test covers the
        // names and the field types.
        if (!other || typeid(*other) != typeid(*this))
            return false;
        // Fields compare with their own ==, so 0.0 equals -0.0; FieldHash has to give both zeros
        // one hash for that reason.
        return m_Values == static_cast<const PlaceholderRecordOf*>(other)->m_Values;
    }
    // The record's type is not mixed in: PlaceholderRecord02 and PlaceholderRecord06, both holding
    // the int32 5, share a hash code, and Equals tells them apart.
    int32_t GetHashCode() const override
    {
        int32_t h[sizeof...(F)];
        int i = 0;
        // The comma fold runs left to right, so h[0] is the first field's hash; CombineHashes
        // depends on that order.
        std::apply([&](const auto&... v) { ((h[i++] = record_detail::FieldHash(v)), ...); }, m_Values);
        return record_detail::CombineHashes(h, static_cast<int>(sizeof...(F)));
    }
    bool operator==(const PlaceholderRecordOf& o) const { return m_Values == o.m_Values; }

private:
    // fn must accept each of the field types, as the index is known only at run time, and must
    // return void to match the other branch of the conditional.
    template <class Fn>
    void Visit(int32_t index, Fn&& fn) const
    {
        int32_t i = 0;
        // For index 1 of two fields, i is 0 at the first, which is skipped, and 1 at the second,
        // where fn runs.
        std::apply([&](const auto&... v) { ((i++ == index ? fn(v) : void()), ...); }, m_Values);
    }
    std::tuple<F...> m_Values;
};

// The pasted name keeps each table separate: PlaceholderRecord02 gets the struct
// PlaceholderRecord02Names and an alias that takes one field type.
#define GAME_PLACEHOLDER_RECORD1(Name, Field1)                                       \
    struct Name##Names                                                               \
    {                                                                                \
        static constexpr int count = 1;                                              \
        static constexpr const char* names[] = {Field1};                             \
    };                                                                               \
    template <class F1>                                                              \
    using Name = PlaceholderRecordOf<Name##Names, F1>;
#define GAME_PLACEHOLDER_RECORD2(Name, Field1, Field2)                               \
    struct Name##Names                                                               \
    {                                                                                \
        static constexpr int count = 2;                                              \
        static constexpr const char* names[] = {Field1, Field2};                     \
    };                                                                               \
    template <class F1, class F2>                                                    \
    using Name = PlaceholderRecordOf<Name##Names, F1, F2>;

// The field names are the placeholder names of the texts looked up with them.
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord01, "name", "value")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord02, "target")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord03, "version")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord04, "title", "message")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord05, "item", "count")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord06, "amount")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord07, "reward")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord08, "first", "second")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord09, "current", "total")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord10, "before", "after")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord11, "level")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord12, "price")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord13, "source")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord14, "kind", "origin")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord15, "number")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord16, "hero")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord17, "floor", "stage")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord18, "wave", "waves")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord19, "have", "need")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord20, "currency")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord21, "option")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord22, "code")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord23, "account")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord24, "heading", "body")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord25, "quantity", "label")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord26, "tab")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord27, "bought", "limit")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord28, "stock")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord29, "bundle")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord30, "days")
GAME_PLACEHOLDER_RECORD2(PlaceholderRecord31, "hours", "minutes")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord32, "text")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord33, "mode")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord34, "choice")
GAME_PLACEHOLDER_RECORD1(PlaceholderRecord35, "feature")
} // namespace Game
