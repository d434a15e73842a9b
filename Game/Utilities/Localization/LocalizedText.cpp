/*
 * Turns a text key into the string shown to the player, filling named placeholders and shaping the
 * result when the table is marked right to left. A lookup runs from LocalizedText::Get through the
 * active table's Resolve, which picks the entry, then substitutes the values a TextContext
 * carries. The active table and an optional marker prefix live in one process-wide state that the
 * static functions of LocalizedText share. SetTable refills that table rather than replacing it,
 * while AddDefault only fills gaps.
 */
#include "Game/Utilities/Localization/LocalizedText.h"

#include "Game/Base/Errors.h"
#include "Game/Generic/PlaceholderRecords.h"
#include "ScriptApi/TextShaping.h"

namespace Game
{
namespace
{
// The two bracket pairs SwapBracket turns round.
constexpr char kFirstOpening = '(';
constexpr char kFirstClosing = ')';
constexpr char kSecondOpening = '[';
constexpr char kSecondClosing = ']';


struct LocalizedTextState
{
    std::string prefix;
    LocalizedTextTable table;
};
LocalizedTextState& TextState()
{
    // Never destroyed: texts may be looked up while the process exits.
    static LocalizedTextState* state = new LocalizedTextState();
    return *state;
}

// Puts the delimiter on both sides of the name: with '%' as delimiter, "n" becomes "%n%". Even an
// empty name gives two characters, so ReplaceInPlace never searches for an empty string, which
// would match everywhere.
std::string Placeholder(char16_t delimiter, std::string_view name)
{
    // Only the low byte survives, so the delimiter has to be an ASCII character to match the text.
    const char d = static_cast<char>(delimiter);
    std::string p;
    p.reserve(name.size() + 2);
    p += d;
    p += name;
    p += d;
    return p;
}

// Every occurrence of the placeholder in the text replaced, in place; the scan goes
// on after each inserted value, so a value never fills itself.
void ReplaceInPlace(std::string& text, const std::string& placeholder, std::string_view value)
{
    // With "%n%%n%" and the value "x", the first hit at 0 leaves "x%n%", the search resumes at 1,
    // and the result is "xx".
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}
} // namespace

TextContext TextContext::From(const PlaceholderRecord& record)
{
    TextContext c;
    for (int32_t i = 0; i < record.FieldCount(); ++i)
        c.Set(record.FieldName(i), record.FieldText(i));
    return c;
}

// Appends without looking for an earlier value of the same name. The first one wins: Find stops at
// it, and in Resolve it has already used up the placeholder when the later one is reached.
TextContext& TextContext::Set(std::string name, NullableText text)
{
    Value v;
    v.name = std::move(name);
    v.kind = Value::Kind::Text;
    v.text = std::move(text);
    m_Values.push_back(std::move(v));
    return *this;
}

TextContext& TextContext::SetMap(std::string name, SubstitutionMap map)
{
    Value v;
    v.name = std::move(name);
    v.kind = Value::Kind::TextMap;
    // Held as a shared pointer to const, so copies of the context share one map instead of
    // duplicating it.
    v.map = std::make_shared<const SubstitutionMap>(std::move(map));
    m_Values.push_back(std::move(v));
    return *this;
}

TextContext& TextContext::SetObject(std::string name, std::string text)
{
    // The kind matters only under kSubstitutionEntry, where Resolve insists on a TextMap; under
    // other names it reads just the text.
    Value v;
    v.name = std::move(name);
    v.kind = Value::Kind::OtherObject;
    v.text = std::move(text);
    m_Values.push_back(std::move(v));
    return *this;
}

const TextContext::Value* TextContext::Find(std::string_view name) const
{
    for (const Value& v : m_Values)
        if (v.name == name)
            return &v;
    return nullptr;
}

// Shares the caller's dictionary instead of copying it, so changes made through either side show
// in both. A null pointer becomes an empty dictionary, which lets the other methods use m_Texts
// unchecked.
LocalizedTextTable::LocalizedTextTable(std::shared_ptr<Texts> texts, bool rightToLeft)
    : m_Texts(texts ? std::move(texts) : std::make_shared<Texts>()), m_RightToLeft(rightToLeft)
{
}

LocalizedTextTable::LocalizedTextTable() : m_Texts(std::make_shared<Texts>()) {}

void LocalizedTextTable::Merge(const LocalizedTextTable& other)
{
    // A table merged into itself would add every key a second time.
    if (other.m_Texts == m_Texts)
    {
        if (!m_Texts->empty())
            ThrowArgument("An item with the same key has already been added.");
    }
    else
        for (const auto& [key, text] : *other.m_Texts)
            m_Texts->Add(key, text);
    m_RightToLeft = other.m_RightToLeft;
}

void LocalizedTextTable::Set(std::string_view key, const NullableText& variant, std::string text) { m_Texts->Set(MakeKey(key, variant), std::move(text)); }

std::string LocalizedTextTable::MakeKey(std::string_view key, const NullableText& variant)
{
    // Null and empty variants both mean the plain key, so no key ends in a bare separator.
    if (IsNullOrEmpty(variant))
        return std::string(key);
    std::string out(key);
    out += kVariantSeparator;
    out += *variant;
    return out;
}

std::string LocalizedTextTable::FixIfRightToLeft(std::string_view text) const { return m_RightToLeft ? LocalizedText::FixRightToLeft(text) : std::string(text); }

std::string LocalizedTextTable::Resolve(std::string_view key, const TextContext* context, bool raw) const
{
    // A missing context value counts as the empty text: one absent value must not
    // cost the caller its whole step.
    std::string lookupKey(key);
    if (context)
        if (const TextContext::Value* variant = context->Find(TextContext::kVariantEntry))
            lookupKey = MakeKey(key, variant->text);
    const std::string* stored = m_Texts->TryGet(lookupKey);
    // A miss shows the key itself, without the variant. When a variant was asked for, the text
    // stored under the plain key is not tried.
    std::string text = stored ? *stored : std::string(key);
    if (context)
    {
        // The map goes first and the other values follow in the order they were set, so a mapped
        // value may itself contain placeholders that the loop below fills.
        if (const TextContext::Value* entry = context->Find(TextContext::kSubstitutionEntry); entry && entry->kind == TextContext::Value::Kind::TextMap)
            for (const auto& [name, value] : *entry->map)
            {
                const std::string_view v = value ? std::string_view(*value) : std::string_view();
                ReplaceInPlace(text, Placeholder(m_Delimiter, name), raw ? std::string(v) : FixIfRightToLeft(v));
            }
        for (const TextContext::Value& v : context->Values())
        {
            // These two entries steer the lookup and are not placeholder values.
            if (v.name == TextContext::kVariantEntry || v.name == TextContext::kSubstitutionEntry)
                continue;
            ReplaceInPlace(text, Placeholder(m_Delimiter, v.name), v.text ? std::string_view(*v.text) : std::string_view());
        }
    }
    return raw ? text : FixIfRightToLeft(text);
}

std::string LocalizedText::Get(std::string_view key, const TextContext* context, bool raw)
{
    LocalizedTextState& s = TextState();
    if (s.prefix.empty())
        return s.table.Resolve(key, context, raw);
    // The prefix is added after Resolve, so it stays in front and is never shaped with the text.
    return s.prefix + s.table.Resolve(key, context, raw);
}

std::string LocalizedText::Get(std::string_view key, const PlaceholderRecord& record, bool raw)
{
    const TextContext context = TextContext::From(record);
    return Get(key, &context, raw);
}

std::string LocalizedText::AddDefault(std::string_view key, std::string_view text)
{
    LocalizedTextState& s = TextState();
    // An entry already in the table is kept. The key is returned either way, so the call can stand
    // where a key is expected.
    if (!s.table.ContainsKey(key))
        s.table.Add(std::string(key), s.prefix + std::string(text));
    return std::string(key);
}

void LocalizedText::SetTable(const LocalizedTextTable& table)
{
    LocalizedTextTable& active = TextState().table;
    // Callers can pass the reference ActiveTable returned; clearing it first would lose its
    // entries.
    if (&table == &active)
        return;
    // The given table may share the active one's dictionary: copy before clearing.
    const LocalizedTextTable copy(std::make_shared<LocalizedTextTable::Texts>(table.get_Texts()), table.get_RightToLeft());
    // Emptied before the merge so that no old key collides with a new one. The table object itself
    // stays, so references from ActiveTable remain valid.
    active.Clear();
    active.Merge(copy);
}

void LocalizedText::SetMarkerEnabled(bool on) { TextState().prefix = on ? kMarker : ""; }

std::string LocalizedText::SwapBracket(std::string_view match)
{
    // Only a single bracket is turned round, "(" to ")" for example; an empty or longer match
    // comes back unchanged.
    if (match.size() == 1)
        switch (match[0])
        {
        case kFirstOpening: return std::string(1, kFirstClosing);
        case kFirstClosing: return std::string(1, kFirstOpening);
        case kSecondOpening: return std::string(1, kSecondClosing);
        case kSecondClosing: return std::string(1, kSecondOpening);
        default: break;
        }
    return std::string(match);
}

std::string LocalizedText::FixRightToLeft(std::string_view text)
{
    // The shaper mirrors brackets where the bidirectional algorithm puts them in
    // a right-to-left run; swapping every bracket first would turn those of a
    // left-to-right run (a name in brackets) the wrong way.
    return OrvanEngine::ShapeArabicForDisplay(text);
}

LocalizedTextTable& LocalizedText::ActiveTable() { return TextState().table; }
// Refers to the live state, so a reference kept by the caller follows later SetMarkerEnabled
// calls.
const std::string& LocalizedText::Prefix() { return TextState().prefix; }
} // namespace Game
