#pragma once
// The game's display texts: keys turned into the current language's templates,
// placeholders ($name$) filled from a lookup's named values, and, while the
// language is written right to left, the text prepared for a left-to-right
// renderer. Main thread only.
//
//     LocalizedText::Get("shop.bought", TextContext().Set("item", "Sword").Set("count", 3));
//     LocalizedText::Get("reward.line", PlaceholderRecord05<std::string, int32_t>("Sword", 3));
//
// A text that becomes a value inside another text is fetched raw, so that the
// right-to-left fix runs once, over the finished text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"

namespace Game
{
class PlaceholderRecord;

// The named values of one lookup, in the order they were set. Two names are
// reserved: the variant entry (its text selects a variant key) and the
// substitution-map entry (extra placeholders from a text-to-text dictionary).
class TextContext
{
public:
    using SubstitutionMap = OrderedDict<std::string, NullableText>;
    static constexpr const char* kVariantEntry = "Variant";
    static constexpr const char* kSubstitutionEntry = "Substitutions";

    struct Value
    {
        enum class Kind : uint8_t
        {
            Text,         // text, possibly null
            TextMap,      // a dictionary from text to text
            OtherObject,  // any other object: read by name, never a substitution map
        };
        std::string name;
        Kind kind = Kind::Text;
        NullableText text;
        std::shared_ptr<const SubstitutionMap> map;
    };

    TextContext() = default;
    // Every named value of the record, in its field order.
    static TextContext From(const PlaceholderRecord& record);

    TextContext& Set(std::string name, NullableText text);
    TextContext& Set(std::string name, std::string_view text) { return Set(std::move(name), NullableText(std::string(text))); }
    TextContext& Set(std::string name, const std::string& text) { return Set(std::move(name), NullableText(text)); }
    TextContext& Set(std::string name, const char* text) { return Set(std::move(name), text ? NullableText(text) : NullableText()); }
    TextContext& Set(std::string name, std::nullptr_t) { return Set(std::move(name), NullableText()); }
    template <class N>
        requires(std::is_arithmetic_v<N> && !std::is_same_v<N, char>)
    TextContext& Set(std::string name, N number)
    {
        if constexpr (std::is_same_v<N, bool>)
            return Set(std::move(name), NullableText(ToText(number)));
        else if constexpr (std::is_floating_point_v<N>)
            return Set(std::move(name), NullableText(ToText(static_cast<double>(number))));
        else
            return Set(std::move(name), NullableText(ToText(static_cast<int64_t>(number))));
    }
    TextContext& SetMap(std::string name, SubstitutionMap map);
    // An object of another kind under the name (its text form is `text`).
    TextContext& SetObject(std::string name, std::string text);
    TextContext& SetVariant(NullableText variant) { return Set(kVariantEntry, std::move(variant)); }
    TextContext& SetSubstitutions(SubstitutionMap map) { return SetMap(kSubstitutionEntry, std::move(map)); }

    const std::vector<Value>& Values() const { return m_Values; }
    const Value* Find(std::string_view name) const;

private:
    std::vector<Value> m_Values;
};

// One table of texts: key to template, the placeholder delimiter and whether the
// table is written right to left.
class LocalizedTextTable
{
public:
    using Texts = OrderedDict<std::string, std::string>;
    // The separator between a key and its variant name.
    static constexpr const char* kVariantSeparator = ":";

    // Keeps the dictionary itself: later changes to it show in the table.
    LocalizedTextTable(std::shared_ptr<Texts> texts, bool rightToLeft);
    LocalizedTextTable();

    void Clear() { m_Texts->Clear(); }
    // Each pair of the other table added as a new key (a key already here is the
    // argument error), then the other's right-to-left flag.
    void Merge(const LocalizedTextTable& other);
    void Set(std::string_view key, const NullableText& variant, std::string text);
    static std::string MakeKey(std::string_view key, const NullableText& variant);
    std::string FixIfRightToLeft(std::string_view text) const;
    std::string Resolve(std::string_view key, const TextContext* context, bool raw) const;

    bool ContainsKey(std::string_view key) const { return m_Texts->ContainsKey(std::string(key)); }
    void Add(std::string key, std::string text) { m_Texts->Add(std::move(key), std::move(text)); }
    bool get_RightToLeft() const { return m_RightToLeft; }
    void set_RightToLeft(bool on) { m_RightToLeft = on; }
    char16_t get_Delimiter() const { return m_Delimiter; }
    const Texts& get_Texts() const { return *m_Texts; }

private:
    std::shared_ptr<Texts> m_Texts;
    bool m_RightToLeft = false;
    char16_t m_Delimiter = u'$';
};

struct LocalizedText
{
    // What SetMarkerEnabled(true) puts before every text, to spot texts that went
    // through the lookup on screen.
    static constexpr const char* kMarker = "\xC2\xA7";  // U+00A7

    static std::string Get(std::string_view key, const TextContext* context = nullptr, bool raw = false);
    static std::string Get(std::string_view key, const TextContext& context, bool raw = false) { return Get(key, &context, raw); }
    static std::string Get(std::string_view key, const PlaceholderRecord& record, bool raw = false);
    static std::string GetFixed(std::string_view key, const TextContext* context = nullptr) { return Get(key, context, false); }
    static std::string GetFixed(std::string_view key, const TextContext& context) { return Get(key, &context, false); }
    // Stores prefix + text under the key unless the active table has the key; the
    // key back in both cases.
    static std::string AddDefault(std::string_view key, std::string_view text);
    // Empties the active table (defaults included), then copies the given table's
    // pairs and right-to-left flag into it. The active table stays the same object.
    static void SetTable(const LocalizedTextTable& table);
    static void SetMarkerEnabled(bool on);
    // Brackets swapped, then the Arabic shaper: joining forms, each line in drawing order.
    static std::string FixRightToLeft(std::string_view text);
    // One bracket: the first pair's opening and closing swapped, likewise the second's.
    static std::string SwapBracket(std::string_view match);

    static LocalizedTextTable& ActiveTable();
    static const std::string& Prefix();
};
} // namespace Game
