/*
 * Turns one delivered JSON record into a promotion and checks that it is usable. FromJson fills
 * the raw fields; Initialize has to follow, as it takes the kind out of Data, builds the texts
 * from TextMap and creates the content object that fits the kind. IsValid then judges the result,
 * and ApplyEvent strikes fulfilled conditions from the content. PromotionState stands apart: it
 * packs a deadline and eight flags into one 64-bit word and keeps the two in step.
 */
#include "Game/AppServices/Promotions/Promotion.h"

#include <cmath>
#include <cstring>

#include "Game/Base/GameLog.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/TextLocalizer.h"

namespace Game::App
{
// The top byte becomes the flags while m_Word keeps the whole word, from which get_Deadline masks
// the flags away. The word 0x05000000000003E8 gives flags 0 and 2 and a deadline of 1000.
PromotionState::PromotionState(int64_t word) : m_Word(word), m_Flags(static_cast<unsigned long long>(static_cast<uint64_t>(word) >> 56)) {}

int64_t PromotionState::ToInt64()
{
    // Only the low 56 bits of m_Word survive. The top byte is rebuilt from m_Flags, so m_Flags
    // wins over whatever that byte held before.
    const uint64_t low = static_cast<uint64_t>(m_Word) & static_cast<uint64_t>(kLargestDeadline);
    m_Word = static_cast<int64_t>(low | (static_cast<uint64_t>(m_Flags.to_ulong()) << 56));
    return m_Word;
}

void PromotionState::SetFlag(int32_t index, bool value)
{
    // std::bitset::set throws on a position past its size, so an index outside 0 to 7 is ignored
    // instead.
    if (index < 0 || index >= 8)
        return;
    m_Flags.set(static_cast<size_t>(index), value);
    // Repacking at once keeps get_Word current, so a reader need not call ToInt64 first.
    ToInt64();
}

void PromotionState::SetDeadline(int64_t unixSeconds)
{
    // A negative number has its top bits set and would read as flags, so it becomes 0.
    const int64_t clamped = unixSeconds < 0 ? 0 : (unixSeconds > kLargestDeadline ? kLargestDeadline : unixSeconds);
    // This wipes the flag byte of the word for a moment; ToInt64 puts it back from m_Flags, so
    // changing the deadline leaves the flags as they were.
    m_Word = clamped;
    ToInt64();
}

// Unlocked overrides Locked, but Closed has the last word: Locked with Unlocked is open, and
// adding Closed shuts it again. With no flag set the promotion is open.
bool PromotionState::IsOpen() const
{
    if (GetFlag(Locked) && !GetFlag(Unlocked))
        return false;
    return !GetFlag(Closed);
}

namespace promotion_detail
{
// A missing key and a value of another type both count as no text and do not throw, unlike the
// fields read by FromJson. An empty string is kept as a text.
NullableText StringOf(const DataMap& map, const char* key)
{
    const JsonValue* value = map.TryGet(key);
    if (value == nullptr || !value->IsString())
        return std::nullopt;
    return value->AsString();
}
} // namespace promotion_detail

PromotionTexts::PromotionTexts(const DataMap* textMap)
{
    if (textMap == nullptr)
        return;
    // Only right-to-left texts need a copy of their own.
    std::optional<DataMap> fixed;
    if (const TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer(); localizer && TextLocalizer::IsArabic(localizer->get_Language()))
    {
        // The fix goes into a copy, so the promotion's TextMap stays as delivered and another
        // Initialize does not fix the same text twice.
        fixed = *textMap;
        for (auto& [key, value] : *fixed)
            if (value.IsString() && !value.AsString().empty())
                value = JsonValue(LocalizedText::FixRightToLeft(value.AsString()));
    }
    const DataMap& map = fixed ? *fixed : *textMap;
    // The order has to match kTextKeys: positions 0 to 5 are these texts, 6 to 8 the pairs, 9 and
    // 10 the last two texts.
    NullableText* fields[6] = {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6};
    for (int i = 0; i < 6; ++i)
        *fields[i] = promotion_detail::StringOf(map, kTextKeys[i]);
    for (int i = 6; i < 9; ++i)
    {
        const NullableText pair = promotion_detail::StringOf(map, kTextKeys[i]);
        if (!pair)
            continue;
        const size_t at = pair->find(';');
        // Exactly one semicolon is required: "a;b" stores b under a, while "a" and "a;b;c" are
        // skipped.
        if (at == std::string::npos || pair->find(';', at + 1) != std::string::npos)
            continue;
        const std::string key = pair->substr(0, at);
        // A repeated pair key keeps the first.
        if (Pairs.TryGet(key) == nullptr)
            Pairs.Set(key, pair->substr(at + 1));
    }
    Text7 = promotion_detail::StringOf(map, kTextKeys[9]);
    Text8 = promotion_detail::StringOf(map, kTextKeys[10]);
}

bool PromotionTexts::CheckRequiredText(bool optional) const
{
    if (IsNullOrEmpty(Text4) && !optional)
    {
        LogWarning(kMissingText);
        return false;
    }
    return true;
}

void Promotion::ReadKind()
{
    if (!Data)
        return;
    const JsonValue* value = Data->TryGet(kKindKey);
    if (value == nullptr)
        return;
    // The text is taken before Remove, because value points at the entry that Remove drops.
    const std::string word = PromotionValueText(*value);
    Data->Remove(kKindKey);
    for (int i = 0; i < 6; ++i)
        if (word == kKindWords[i])
        {
            // The words stand in enum order starting at 1: "gift" is at index 1 and gives 2, Gift.
            // An unknown word leaves Kind unchanged, though its entry is gone from Data.
            Kind = static_cast<PromotionKind>(i + 1);
            return;
        }
}

void Promotion::Initialize()
{
    // This has to come first: the switch needs Kind, and the content should receive Data without
    // the kind entry.
    ReadKind();
    Texts = std::make_shared<PromotionTexts>(TextMap ? &*TextMap : nullptr);
    const DataMap* data = Data ? &*Data : nullptr;
    switch (Kind)
    {
    case PromotionKind::Triggered: Content = std::make_shared<TriggeredContent>(data); break;
    case PromotionKind::Gift: Content = std::make_shared<GiftContent>(data); break;
    case PromotionKind::Link: Content = std::make_shared<LinkHandler>(data); break;
    case PromotionKind::Announcement: Content = std::make_shared<AnnouncementContent>(data); break;
    case PromotionKind::Event: Content = std::make_shared<EventContent>(data); break;
    case PromotionKind::Custom: Content = std::make_shared<CustomContent>(data); break;
    case PromotionKind::None: break;
    }
}

bool Promotion::IsValid() const
{
    if (Kind == PromotionKind::None)
        return false;
    // A custom promotion that carries a Value is accepted without looking at its conditions or
    // texts. Without one it goes through the checks below, fourth text included.
    if (Kind == PromotionKind::Custom)
        if (const auto* custom = dynamic_cast<const CustomContent*>(Content.get()); custom && custom->Value)
            return true;
    if (!Content || !Content->get_IsReady())
        return false;
    if (!Texts)
        return false;
    const bool optional = Kind == PromotionKind::Triggered || Kind == PromotionKind::Announcement || Kind == PromotionKind::Event;
    return Texts->CheckRequiredText(optional);
}

void Promotion::ApplyEvent(const Condition& event)
{
    if (!Content)
        return;
    std::vector<ConditionRef>& conditions = Content->Conditions;
    // The index moves on only when nothing was erased, since erasing shifts the next condition
    // into the same place. One event can remove several conditions.
    for (size_t i = 0; i < conditions.size();)
    {
        if (conditions[i]->IsFulfilledBy(&event))
            conditions.erase(conditions.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// Content applies the same change to its trigger name, so "shop_2" and "shop.2" compare equal once
// both are normalized.
std::string Promotion::NormalizeKey(const std::string& key)
{
    std::string out = key;
    for (char& c : out)
        if (c == '_')
            c = '.';
    return out;
}

namespace promotion_detail
{
// The bound of 9.2e18 lies just under 2^63, about 9.223e18, so the cast cannot overflow.
// 1700000000 passes; 12.5 and infinity throw.
int64_t WholeNumber(const JsonValue& value, const char* key)
{
    if (!value.IsNumber())
        throw PromotionDataError(key, "the value is not a number");
    const double d = value.AsNumber();
    // Whole seconds within the signed 64-bit range, else the record is refused.
    if (!std::isfinite(d) || d != std::floor(d) || d >= 9.2e18 || d <= -9.2e18)
        throw PromotionDataError(key, "the number is out of range");
    return static_cast<int64_t>(d);
}

// Missing and null both give nullptr, and only another type throws. The pointer leads into the
// record and lives no longer than it.
const DataMap* ObjectOrNull(const JsonValue* value, const char* key)
{
    if (value == nullptr || value->IsNull())
        return nullptr;
    if (!value->IsObject())
        throw PromotionDataError(key, "the value is not an object");
    return &value->AsObject();
}
} // namespace promotion_detail

PromotionRef Promotion::FromJson(const JsonValue& record) { return Read(record, false); }
// Inside this overload the record is a named value and binds to Read's const reference, so the
// flag is what permits moving from it.
PromotionRef Promotion::FromJson(JsonValue&& record) { return Read(record, true); }

PromotionRef Promotion::Read(const JsonValue& record, bool take)
{
    namespace pd = promotion_detail;
    // Taken, the record is the caller's own (non-const) value: its maps may be moved from.
    const auto keep = [take](const DataMap& from) -> DataMap {
        if (take)
            return std::move(const_cast<DataMap&>(from));
        return from;
    };
    if (!record.IsObject())
        throw PromotionDataError("", "the promotion is not an object");
    const DataMap& map = record.AsObject();
    auto promotion = std::make_shared<Promotion>();
    if (const JsonValue* id = map.TryGet("id"))
    {
        if (!id->IsString())
            throw PromotionDataError("id", "the value is not a text");
        promotion->Id = id->AsString();
    }
    // A null window counts as missing, but a null start or end throws because WholeNumber takes
    // numbers only. A bound that is left out stays 0.
    if (const DataMap* window = pd::ObjectOrNull(map.TryGet("window"), "window"))
    {
        PromotionWindow w;
        if (const JsonValue* start = window->TryGet("start"))
            w.Start = pd::WholeNumber(*start, "window.start");
        if (const JsonValue* end = window->TryGet("end"))
            w.End = pd::WholeNumber(*end, "window.end");
        promotion->Window = w;
    }
    // When the record is taken, a throw further down leaves the caller's record already emptied of
    // this map.
    if (const DataMap* data = pd::ObjectOrNull(map.TryGet("data"), "data"))
        promotion->Data = keep(*data);
    if (const DataMap* texts = pd::ObjectOrNull(map.TryGet("texts"), "texts"))
        promotion->TextMap = keep(*texts);
    if (const JsonValue* mode = map.TryGet("substitutionMode"))
    {
        const int64_t m = pd::WholeNumber(*mode, "substitutionMode");
        // Whole numbers other than 1 fall back to 0, so 2 is accepted as 0 while 1.5 has already
        // thrown.
        promotion->SubstitutionMode = m == 1 ? 1 : 0;
    }
    if (const JsonValue* subs = map.TryGet("substitutions"); subs && !subs->IsNull())
    {
        if (!subs->IsArray())
            throw PromotionDataError("substitutions", "the value is not a list");
        // Order and repeated keys are kept, and one bad entry refuses the whole record.
        for (const JsonValue& pair : subs->AsArray())
        {
            if (!pair.IsObject())
                throw PromotionDataError("substitutions", "an entry is not an object");
            const JsonValue* key = pair.AsObject().TryGet("key");
            const JsonValue* value = pair.AsObject().TryGet("value");
            if (key == nullptr || value == nullptr || !key->IsString() || !value->IsString())
                throw PromotionDataError("substitutions", "an entry is not a pair of texts");
            promotion->Substitutions.emplace_back(key->AsString(), value->AsString());
        }
    }
    return promotion;
}
} // namespace Game::App
