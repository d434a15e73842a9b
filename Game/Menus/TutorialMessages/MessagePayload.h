#pragma once
// A typed message at rest: its full type name and keyed values by kind. The
// tutorial routines are stored as lists of payloads and turned back into live
// messages through the factory (StoredMessage). Lookups take the first entry
// with the key; a kind whose list was never made reads as absent.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Text.h"
#include "Game/Generic/PayloadEnum.h"
#include "Game/Generic/TypedMessage.h"
#include "Game/Menus/TutorialMessages/MessageTypeTable.h"

namespace Game
{
GAME_ENUM(BalanceConstantKind, "Game.BalanceConstantKind", false, GAME_BALANCE_CONSTANT_KIND)

class MessagePayload;

struct StringEntry
{
    std::string Key;
    NullableText Value;
};
struct IntEntry
{
    std::string Key;
    int32_t Value = 0;
    // A BalanceConstantKind member's name set by an author; empty for values written by code.
    std::string ConstantName;
};
struct FloatEntry
{
    std::string Key;
    float Value = 0.0f;
};
struct BoolEntry
{
    std::string Key;
    bool Value = false;
};
struct NestedEntry
{
    std::string Key;
    std::shared_ptr<MessagePayload> Value;
};

class MessagePayload final : public IMessagePayload
{
public:
    template <class E>
    using List = std::shared_ptr<std::vector<E>>;

    NullableText TypeName;
    List<StringEntry> Strings;
    List<IntEntry> Integers;
    List<FloatEntry> Floats;
    List<BoolEntry> Booleans;
    List<NestedEntry> Nested;

    MessagePayload() = default;
    explicit MessagePayload(NullableText typeName) : TypeName(std::move(typeName)) {}

    // A payload sharing the other's value lists; the nested list is carried too, so a
    // composite inside a composite can still read its parts. Null gives an empty payload.
    static std::shared_ptr<MessagePayload> CopyOf(const MessagePayload* other);
    // The same copy, refusing null (the null-reference error).
    static std::shared_ptr<MessagePayload> CopyOfRequired(const MessagePayload* other);

    NullableText GetString(std::string_view key) const;
    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    bool GetBool(std::string_view key) const;
    // A copy of the found entry's payload; an empty payload when no entry has the key.
    std::shared_ptr<MessagePayload> GetPayload(std::string_view key) const;
    bool HasString(std::string_view key) const;
    bool HasInt(std::string_view key) const;
    bool HasFloat(std::string_view key) const;
    bool HasBool(std::string_view key) const;
    bool HasPayload(std::string_view key) const;
    // Replace the first entry's value in place; no entry with the key (or no list):
    // the argument-out-of-range error. SetInt keeps the constant name.
    void SetString(std::string_view key, NullableText value);
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetBool(std::string_view key, bool value);

    // Integer entries naming a balance constant take its value; a name that is no
    // BalanceConstantKind member is the argument error naming it and the type.
    void ResolveConstants();
    // Member 0 is the fixed 3; members 1 to 3 read three balance settings.
    static int32_t GetBalanceConstant(BalanceConstantKind kind);

    // IMessagePayload: enum fields through PayloadEnum.
    std::optional<std::string> FindEntry(std::string_view key) const override;
};

// Writes one message's payload: every With appends one entry (making its list
// when needed) and returns the builder.
class MessagePayloadBuilder final : public IMessagePayloadBuilder
{
public:
    explicit MessagePayloadBuilder(const IPayloadMessage& message);
    explicit MessagePayloadBuilder(std::string_view typeName);

    MessagePayloadBuilder& WithString(std::string_view key, NullableText value);
    MessagePayloadBuilder& WithInt(std::string_view key, int32_t value);
    MessagePayloadBuilder& WithFloat(std::string_view key, float value);
    MessagePayloadBuilder& WithBool(std::string_view key, bool value);
    // A copy sharing the given payload's lists (null: the null-reference error).
    MessagePayloadBuilder& WithPayload(std::string_view key, const MessagePayload* payload);
    template <GameEnum E>
    MessagePayloadBuilder& WithEnum(std::string_view key, E value)
    {
        PayloadEnum::WithEnum(this, NullableTextView(key), value);
        return *this;
    }
    // The same payload on every call.
    const std::shared_ptr<MessagePayload>& Build() const { return m_Payload; }

    // IMessagePayloadBuilder
    IMessagePayloadBuilder& With(std::string_view key, std::string_view text) override { return WithString(key, std::string(text)); }

private:
    std::shared_ptr<MessagePayload> m_Payload;
};

// Reads an enum field of a payload (absent or empty: the zero member).
template <GameEnum E>
E GetPayloadEnum(const MessagePayload& payload, std::string_view key)
{
    return PayloadEnum::GetEnum<E>(&payload, NullableTextView(key));
}

// A message and its payload. Made from a payload it decodes it once (constants,
// factory, FromPayload); made from a message it takes the message's payload.
// Replacing one does not update the other.
class StoredMessage
{
public:
    explicit StoredMessage(std::shared_ptr<MessagePayload> payload);
    explicit StoredMessage(OrvanEngine::Ref<OrvanEngine::ScriptObject> message);

    const OrvanEngine::Ref<OrvanEngine::ScriptObject>& get_Message() const { return m_Message; }
    void set_Message(OrvanEngine::Ref<OrvanEngine::ScriptObject> message) { m_Message = std::move(message); }
    const std::shared_ptr<MessagePayload>& get_Payload() const { return m_Payload; }
    void set_Payload(std::shared_ptr<MessagePayload> payload) { m_Payload = std::move(payload); }

private:
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Message;
    std::shared_ptr<MessagePayload> m_Payload;
};

// The payload side of a live message object, or null when it has none.
IPayloadMessage* PayloadSideOf(OrvanEngine::ScriptObject* message);
} // namespace Game
