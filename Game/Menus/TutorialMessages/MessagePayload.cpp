/*
 * Stores keyed values in one list per kind, fills those lists entry by entry, and turns payloads
 * into live message objects and back. The lists are held by shared pointers, so a payload and its
 * copies see each other's value changes. To decode, StoredMessage resolves the named constants,
 * has the factory make an object for the type name, and lets that object read its own fields; to
 * encode, it asks the object for its payload.
 */
#include "Game/Menus/TutorialMessages/MessagePayload.h"

#include "Game/Base/Errors.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"

namespace Game
{
namespace payload_detail
{
// The result points into the vector, so it must not be kept across an append, which may move the
// entries. Null covers both a missing list and a missing key.
template <class E>
const E* FindFirst(const MessagePayload::List<E>& list, std::string_view key)
{
    if (!list)
        return nullptr;
    for (const E& e : *list)
        if (e.Key == key)
            return &e;
    return nullptr;
}

// Hands out a mutable entry from a const list: the const covers the shared pointer, not the vector
// behind it.
template <class E>
E& FindForSet(const MessagePayload::List<E>& list, std::string_view key)
{
    if (list)
        for (E& e : *list)
            if (e.Key == key)
                return e;
    ThrowArgumentOutOfRange("Tutorial messages: the payload has no entry " + std::string(key) + " to set");
}

template <class E>
void Append(MessagePayload::List<E>& list, E entry)
{
    if (!list)
        list = std::make_shared<std::vector<E>>();
    list->push_back(std::move(entry));
}
} // namespace payload_detail

std::shared_ptr<MessagePayload> MessagePayload::CopyOf(const MessagePayload* other)
{
    auto copy = std::make_shared<MessagePayload>();
    if (!other)
        return copy;
    copy->TypeName = other->TypeName;
    // Only the pointers are copied. SetInt on the copy therefore changes the original's entry too,
    // while a list that is still null here and made later belongs to one side alone.
    copy->Strings = other->Strings;
    copy->Integers = other->Integers;
    copy->Floats = other->Floats;
    copy->Booleans = other->Booleans;
    copy->Nested = other->Nested;
    return copy;
}

std::shared_ptr<MessagePayload> MessagePayload::CopyOfRequired(const MessagePayload* other)
{
    if (!other)
        ThrowNullReference("Tutorial messages: a nested payload is null");
    return CopyOf(other);
}

// Null means either no entry or an entry that holds null; HasString tells the two apart. The
// number and flag getters below have the same ambiguity with 0 and false.
NullableText MessagePayload::GetString(std::string_view key) const
{
    const StringEntry* e = payload_detail::FindFirst(Strings, key);
    return e ? e->Value : NullableText();
}
int32_t MessagePayload::GetInt(std::string_view key) const
{
    const IntEntry* e = payload_detail::FindFirst(Integers, key);
    return e ? e->Value : 0;
}
float MessagePayload::GetFloat(std::string_view key) const
{
    const FloatEntry* e = payload_detail::FindFirst(Floats, key);
    return e ? e->Value : 0.0f;
}
bool MessagePayload::GetBool(std::string_view key) const
{
    const BoolEntry* e = payload_detail::FindFirst(Booleans, key);
    return e && e->Value;
}
std::shared_ptr<MessagePayload> MessagePayload::GetPayload(std::string_view key) const
{
    const NestedEntry* e = payload_detail::FindFirst(Nested, key);
    // An entry holding a null pointer reads like a missing key, so the caller gets an object in
    // both cases. Its lists are still the stored ones, and a Set call on it reaches them.
    return CopyOf(e ? e->Value.get() : nullptr);
}
bool MessagePayload::HasString(std::string_view key) const { return payload_detail::FindFirst(Strings, key) != nullptr; }
bool MessagePayload::HasInt(std::string_view key) const { return payload_detail::FindFirst(Integers, key) != nullptr; }
bool MessagePayload::HasFloat(std::string_view key) const { return payload_detail::FindFirst(Floats, key) != nullptr; }
bool MessagePayload::HasBool(std::string_view key) const { return payload_detail::FindFirst(Booleans, key) != nullptr; }
bool MessagePayload::HasPayload(std::string_view key) const { return payload_detail::FindFirst(Nested, key) != nullptr; }

void MessagePayload::SetString(std::string_view key, NullableText value) { payload_detail::FindForSet(Strings, key).Value = std::move(value); }
void MessagePayload::SetInt(std::string_view key, int32_t value) { payload_detail::FindForSet(Integers, key).Value = value; }
void MessagePayload::SetFloat(std::string_view key, float value) { payload_detail::FindForSet(Floats, key).Value = value; }
void MessagePayload::SetBool(std::string_view key, bool value) { payload_detail::FindForSet(Booleans, key).Value = value; }

// Enum fields are stored as text among the strings, by the builder's With, so the string lookup
// finds them.
std::optional<std::string> MessagePayload::FindEntry(std::string_view key) const { return GetString(key); }

// Writes into the shared list, so copies see the resolved values as well. Nested payloads are not
// visited, and entries before an unknown name keep their new values when the error is thrown.
void MessagePayload::ResolveConstants()
{
    if (!Integers)
        return;
    for (IntEntry& e : *Integers)
    {
        if (e.ConstantName.empty())
            continue;
        int32_t member = 0;
        if (!EnumTableOf<BalanceConstantKind>().TryParseName(e.ConstantName, member))
            ThrowArgument("Tutorial messages: " + e.ConstantName + " names no balance constant (in " + TypeName.value_or("") + ")");
        // ConstantName stays set, so resolving again reads the setting afresh and overwrites a
        // value that SetInt put there in between.
        e.Value = GetBalanceConstant(static_cast<BalanceConstantKind>(member));
    }
}

int32_t MessagePayload::GetBalanceConstant(BalanceConstantKind kind)
{
    switch (kind)
    {
    case BalanceConstantKind::Three:
        return 3;
    case BalanceConstantKind::FirstSetting:
        return Core::ServiceRegistry::get_Balance().Setting031;
    case BalanceConstantKind::SecondSetting:
        return Core::ServiceRegistry::get_Balance().Setting032;
    case BalanceConstantKind::ThirdSetting:
        return Core::ServiceRegistry::get_Balance().Setting033;
    }
    // Reached when the argument is a number cast to the enumeration that matches none of the
    // cases, such as 4.
    ThrowArgument("Tutorial messages: no balance constant " + EnumText(kind));
}

MessagePayloadBuilder::MessagePayloadBuilder(const IPayloadMessage& message) : MessagePayloadBuilder(std::string_view(message.get_TypeName())) {}
MessagePayloadBuilder::MessagePayloadBuilder(std::string_view typeName) : m_Payload(std::make_shared<MessagePayload>(std::string(typeName))) {}

// No With call looks for an existing key. A second entry with the same key is stored, but the
// getters and setters keep finding the first.
MessagePayloadBuilder& MessagePayloadBuilder::WithString(std::string_view key, NullableText value)
{
    payload_detail::Append(m_Payload->Strings, StringEntry{std::string(key), std::move(value)});
    return *this;
}
MessagePayloadBuilder& MessagePayloadBuilder::WithInt(std::string_view key, int32_t value)
{
    // The empty third field is the constant name, which makes ResolveConstants leave this value
    // alone.
    payload_detail::Append(m_Payload->Integers, IntEntry{std::string(key), value, {}});
    return *this;
}
MessagePayloadBuilder& MessagePayloadBuilder::WithFloat(std::string_view key, float value)
{
    payload_detail::Append(m_Payload->Floats, FloatEntry{std::string(key), value});
    return *this;
}
MessagePayloadBuilder& MessagePayloadBuilder::WithBool(std::string_view key, bool value)
{
    payload_detail::Append(m_Payload->Booleans, BoolEntry{std::string(key), value});
    return *this;
}
MessagePayloadBuilder& MessagePayloadBuilder::WithPayload(std::string_view key, const MessagePayload* payload)
{
    payload_detail::Append(m_Payload->Nested, NestedEntry{std::string(key), MessagePayload::CopyOfRequired(payload)});
    return *this;
}

// A dynamic_cast of a null pointer gives null, so a null message and one without a payload side
// look the same to the caller.
IPayloadMessage* PayloadSideOf(OrvanEngine::ScriptObject* message) { return dynamic_cast<IPayloadMessage*>(message); }

StoredMessage::StoredMessage(std::shared_ptr<MessagePayload> payload) : m_Payload(std::move(payload))
{
    MessagePayload& p = Deref(m_Payload.get());
    // Has to come before FromPayload, or the message would read the integers as they stood before
    // their constants were looked up. It changes the payload passed in, not a private copy.
    p.ResolveConstants();
    OrvanEngine::Ref<OrvanEngine::ScriptObject> message = MessageFactory::Create(p.TypeName);
    // An object without a payload side is still kept as the message; its stored values are simply
    // not read.
    if (IPayloadMessage* side = PayloadSideOf(message.Get()))
        side->FromPayload(p);
    m_Message = std::move(message);
}

StoredMessage::StoredMessage(OrvanEngine::Ref<OrvanEngine::ScriptObject> message) : m_Message(std::move(message))
{
    m_Payload = Deref(PayloadSideOf(m_Message.Get())).ToPayload();
}
} // namespace Game

// The base's payload: the type name alone (a message without stored values).
std::shared_ptr<Game::MessagePayload> Game::IPayloadMessage::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }
