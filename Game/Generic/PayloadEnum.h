#pragma once
// Enum fields of typed value messages: written into the message payload as a
// text entry holding the member's name, under the caller's key joined with the
// enum's qualified type name; a missing or empty entry reads as 0.
#include <optional>
#include <string>
#include <string_view>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"

namespace Game
{
// What the menu framework's payload and its builder offer (their smallest
// interfaces): text entries by key.
class IMessagePayloadBuilder
{
public:
    virtual ~IMessagePayloadBuilder() = default;
    virtual IMessagePayloadBuilder& With(std::string_view key, std::string_view text) = 0;
};
class IMessagePayload
{
public:
    virtual ~IMessagePayload() = default;
    // The text of the first entry added under exactly this key.
    virtual std::optional<std::string> FindEntry(std::string_view key) const = 0;
};

struct PayloadEnum
{
    static constexpr std::string_view kSeparator = "@";

    template <GameEnum E>
    static std::string ComposeKey(const NullableTextView& key)
    {
        std::string k = key ? std::string(*key) : std::string();
        k += kSeparator;
        k += EnumTypeName<E>();
        return k;
    }
    template <GameEnum E>
    static IMessagePayloadBuilder& WithEnum(IMessagePayloadBuilder* builder, const NullableTextView& key, E value)
    {
        return Deref(builder).With(ComposeKey<E>(key), EnumText(value));
    }
    // A text that is no member, member list or 32-bit number: the argument error.
    template <GameEnum E>
    static E GetEnum(const IMessagePayload* payload, const NullableTextView& key)
    {
        const std::optional<std::string> text = Deref(payload).FindEntry(ComposeKey<E>(key));
        if (!text || text->empty())
            return E(0);
        return ParseEnumText<E>(*text);
    }
};
} // namespace Game
