/*
 * Numbers the engine messages and turns what classes register into lookup tables for sending.
 * CreateMessageHandler numbers the names, RegisterMessageCallback and
 * RegisterFallbackMessageHandler then collect handlers per class in s_Registration, and
 * BuildMessageTables passes them down the class tree and fills the support bits. The order
 * matters: a callback registered before its message has a number is dropped. The handler, the
 * registrations and the cached largest component class are process-wide, and DestroyMessageHandler
 * resets all three.
 */
#include "Runtime/Objects/MessageHandler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassRegistry.h"

// An identifier starts with number -1, which RegisterMessageCallback ignores, until
// CreateMessageHandler assigns one.
#define ORVAN_MESSAGE(name, parameter, options, className) MessageIdentifier kMessage##name = {#name, className, -1, parameter, options};
#include "Runtime/Objects/MessageList.inc"
#undef ORVAN_MESSAGE

namespace
{
MessageHandler* s_Handler = nullptr;
// Entries as classes register them, until the tables are built.
dynamic_array<MessageHandler::ClassEntry>* s_Registration = nullptr;
// Negative means not computed yet; GetMaxComponentClassID then looks it up.
int32_t s_MaxComponentClassID = -1;

// Makes s_Registration long enough for classID. Sizing for the largest component class at once
// avoids growing class by class: if that is 300, registering class 33 makes 301 entries, and only
// an identifier above 300 grows it again. Growing may move the entries, so take references to them
// afterwards.
void GrowRegistration(int32_t classID)
{
    if (!s_Registration)
        s_Registration = ORVAN_NEW(dynamic_array<MessageHandler::ClassEntry>, kMemBaseObject)(kMemBaseObject);
    const size_t needed = static_cast<size_t>(std::max(classID, GetMaxComponentClassID())) + 1;
    if (s_Registration->size() < needed)
        s_Registration->resize(needed);
}
} // namespace

dynamic_array<MessageIdentifier*>& GetMessageIdentifierList()
{
    // Filled on the first call, before AddMessageIdentifier can append, so a built-in definition
    // comes ahead of an added one with the same name.
    static dynamic_array<MessageIdentifier*> list = [] {
        dynamic_array<MessageIdentifier*> l(kMemPermanent);
#define ORVAN_MESSAGE(name, parameter, options, className) l.push_back(&kMessage##name);
#include "Runtime/Objects/MessageList.inc"
#undef ORVAN_MESSAGE
        return l;
    }();
    return list;
}

void AddMessageIdentifier(MessageIdentifier* identifier)
{
    GetMessageIdentifierList().push_back(identifier);
}

// An identifier that is not in the list is ignored. Numbers already given stay as they are until
// the next CreateMessageHandler.
void RemoveMessageIdentifier(MessageIdentifier* identifier)
{
    dynamic_array<MessageIdentifier*>& list = GetMessageIdentifierList();
    auto it = std::find(list.begin(), list.end(), identifier);
    if (it != list.end())
        list.erase(it);
}

int32_t GetMaxComponentClassID()
{
    if (s_MaxComponentClassID < 0)
    {
        dynamic_array<int32_t> derived(kMemTempAlloc);
        FindAllDerivedClasses(ClassID(Component), derived, false);
        // Taking the last element as the largest relies on the identifiers arriving in ascending
        // order; without derived classes, Component itself is the answer.
        s_MaxComponentClassID = derived.empty() ? ClassID(Component) : derived.back();
    }
    return s_MaxComponentClassID;
}

// Starts afresh: earlier registrations are discarded, so classes must register again and
// BuildMessageTables must run before any message counts as supported. Numbers follow the sorted
// order of the names, not the list: "B" added before "A" still gives A 0 and B 1. A new message
// can therefore shift the others, so a number must not be kept across a rebuild.
void CreateMessageHandler()
{
    DestroyMessageHandler();
    s_Handler = ORVAN_NEW(MessageHandler, kMemBaseObject)();
    s_Registration = ORVAN_NEW(dynamic_array<MessageHandler::ClassEntry>, kMemBaseObject)(kMemBaseObject);

    // Collected by name: the first definition wins, conflicts are reported.
    std::map<std::string, MessageIdentifier*> byName;
    for (MessageIdentifier* m : GetMessageIdentifierList())
    {
        if (m->options & MessageIdentifier::kTakesNoPart)
            continue;
        auto inserted = byName.emplace(m->messageName, m);
        if (inserted.second)
            continue;
        const MessageIdentifier* first = inserted.first->second;
        // Names are compared by content, and a null name differs from any text.
        const bool classNamesDiffer = (first->scriptParameterName == nullptr) != (m->scriptParameterName == nullptr) ||
                                      (first->scriptParameterName && std::string(first->scriptParameterName) != m->scriptParameterName);
        if (first->parameterClassId != m->parameterClassId || classNamesDiffer)
            ErrorString((std::string("There are conflicting definitions of the message: ") + m->messageName +
                         ". The parameter of one message has to be the same across all definitions of that message.").c_str());
        if (first->options != m->options)
            ErrorString((std::string("There are conflicting options of the message: ") + m->messageName).c_str());
    }
    int number = 0;
    for (auto& entry : byName)
    {
        // The handler keeps its own copy, carrying the parameter type and options of the first
        // definition even where a later one disagrees.
        MessageIdentifier copy = *entry.second;
        copy.messageID = number++;
        s_Handler->m_Messages.push_back(copy);
    }
    s_Handler->m_MessageCount = number;
    // Duplicates receive the number of their shared name, and messages that take no part go back
    // to -1. The distance within the map equals the number handed out above because both count in
    // key order.
    for (MessageIdentifier* m : GetMessageIdentifierList())
    {
        m->messageID = -1;
        if (m->options & MessageIdentifier::kTakesNoPart)
            continue;
        auto it = byName.find(m->messageName);
        if (it != byName.end())
            m->messageID = static_cast<int32_t>(std::distance(byName.begin(), it));
    }
}

void DestroyMessageHandler()
{
    ORVAN_DELETE(s_Handler, kMemBaseObject);
    s_Handler = nullptr;
    ORVAN_DELETE(s_Registration, kMemBaseObject);
    s_Registration = nullptr;
    s_MaxComponentClassID = -1;
}

bool MessageHandlerExists()
{
    return s_Handler != nullptr;
}

MessageHandler& GetMessageHandler()
{
    return *s_Handler;
}

// Registering the same class and message again replaces the handler. Skipped slots are filled with
// null and type 0, so message 5 on an empty entry makes six slots. Sends see the change only after
// the next BuildMessageTables.
void RegisterMessageCallback(int32_t classID, const MessageIdentifier& message, MessagePtr handler, int32_t parameterType)
{
    if (message.messageID < 0 || classID < 0)
        return;
    GrowRegistration(classID);
    MessageHandler::ClassEntry& entry = (*s_Registration)[static_cast<size_t>(classID)];
    const size_t needed = static_cast<size_t>(message.messageID) + 1;
    if (entry.handlers.size() < needed)
    {
        entry.handlers.resize(needed, nullptr);
        entry.parameterTypes.resize(needed, 0);
    }
    entry.handlers[static_cast<size_t>(message.messageID)] = handler;
    entry.parameterTypes[static_cast<size_t>(message.messageID)] = parameterType;
}

// The fallback serves messages for which the class has no handler of its own; canHandle lets
// WillHandleMessage ask about a particular receiver.
void RegisterFallbackMessageHandler(int32_t classID, MessagePtr handler, CanHandleMessagePtr canHandle)
{
    if (classID < 0)
        return;
    GrowRegistration(classID);
    MessageHandler::ClassEntry& entry = (*s_Registration)[static_cast<size_t>(classID)];
    entry.fallback = handler;
    entry.canHandle = canHandle;
}

void BuildMessageTables()
{
    if (!s_Handler || !s_Registration)
        return;
    // Built from a copy: the registrations stay, so a later build (a module's classes added after
    // the first) keeps every handler registered before it, and inherits from the ancestors' own.
    dynamic_array<MessageHandler::ClassEntry> reg = *s_Registration;
    dynamic_array<int32_t> registered(kMemTempAlloc);
    GetAllRegisteredClassIDs(registered);
    const int32_t largest = registered.empty() ? 0 : registered.back();
    // Classes that registered nothing need an entry too, to inherit into and to be indexed by
    // identifier.
    if (reg.size() < static_cast<size_t>(largest) + 1)
        reg.resize(static_cast<size_t>(largest) + 1);

    // The nearest ancestor wins for every slot still empty.
    for (int32_t classID : registered)
    {
        MessageHandler::ClassEntry& entry = reg[static_cast<size_t>(classID)];
        // Climbs from the direct base until GetSuperClassID gives 0. Only empty slots are filled,
        // so a class's own handler beats its parent's, and the parent's beats the grandparent's.
        // The outcome is the same whether or not an ancestor has already been filled in.
        for (int32_t ancestor = GetSuperClassID(classID); ancestor != 0; ancestor = GetSuperClassID(ancestor))
        {
            const MessageHandler::ClassEntry& base = reg[static_cast<size_t>(ancestor)];
            if (entry.handlers.size() < base.handlers.size())
            {
                entry.handlers.resize(base.handlers.size(), nullptr);
                entry.parameterTypes.resize(base.handlers.size(), 0);
            }
            for (size_t m = 0; m < base.handlers.size(); ++m)
                if (!entry.handlers[m] && base.handlers[m])
                {
                    entry.handlers[m] = base.handlers[m];
                    entry.parameterTypes[m] = base.parameterTypes[m];
                }
            // Both pointers are taken from the same ancestor, so canHandle answers for the
            // fallback that will run.
            if (!entry.fallback && base.fallback)
            {
                entry.fallback = base.fallback;
                entry.canHandle = base.canHandle;
            }
        }
    }

    MessageHandler& h = *s_Handler;
    h.m_Classes = reg;
    h.m_ClassCount = static_cast<int>(h.m_Classes.size());
    // One bit per pair of class and message, rounded up to whole words: 3 messages and 300 classes
    // need 900 bits, and (900 + 31) / 32 gives 29 words.
    const size_t bits = static_cast<size_t>(h.m_MessageCount) * static_cast<size_t>(h.m_ClassCount);
    h.m_Supported.clear();
    h.m_Supported.resize((bits + 31) / 32, 0u);
    for (int c = 0; c < h.m_ClassCount; ++c)
    {
        const MessageHandler::ClassEntry& entry = h.m_Classes[static_cast<size_t>(c)];
        for (int m = 0; m < h.m_MessageCount; ++m)
        {
            if (!h.HasMessageHandler(entry, m))
                continue;
            const int32_t expected = h.m_Messages[static_cast<size_t>(m)].parameterClassId;
            if (static_cast<size_t>(m) < entry.parameterTypes.size() && entry.handlers[static_cast<size_t>(m)])
            {
                const int32_t given = entry.parameterTypes[static_cast<size_t>(m)];
                // A registered type of 0 skips the check. On a mismatch the bit stays clear, so
                // SupportsMessage answers false for this class.
                if (given != 0 && given != expected)
                {
                    char buffer[4096];
                    std::snprintf(buffer, sizeof(buffer),
                                  "The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                                  h.m_Messages[static_cast<size_t>(m)].messageName, c, given, expected);
                    ErrorString(buffer);
                    continue;
                }
            }
            // The layout has to match SupportsMessage. With 300 classes, class 33 and message 2
            // give bit 33 + 300 * 2 = 633, which is bit 25 of word 19.
            const size_t bit = static_cast<size_t>(c) + static_cast<size_t>(h.m_ClassCount) * static_cast<size_t>(m);
            h.m_Supported[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

// Answers for the class as a whole: a fallback counts for messages marked kSendToScripts, without
// asking whether a given receiver wants them.
bool MessageHandler::HasMessageHandler(const ClassEntry& entry, int messageIndex) const
{
    if (static_cast<size_t>(messageIndex) < entry.handlers.size() && entry.handlers[static_cast<size_t>(messageIndex)])
        return true;
    return entry.fallback && (m_Messages[static_cast<size_t>(messageIndex)].options & MessageIdentifier::kSendToScripts);
}

// Runs at most one function, the direct handler before the fallback. The support bits and
// kSendToScripts are not consulted here, so a caller that depends on them asks SupportsMessage
// first.
void MessageHandler::HandleMessage(int32_t classID, Object* receiver, int messageIndex, MessageData& data) const
{
    // The unsigned comparison also rejects negative identifiers: -1 becomes 4294967295.
    if (static_cast<uint32_t>(classID) >= static_cast<uint32_t>(m_ClassCount))
        return;
    const ClassEntry& entry = m_Classes[static_cast<size_t>(classID)];
    if (static_cast<size_t>(messageIndex) < entry.handlers.size() && entry.handlers[static_cast<size_t>(messageIndex)])
        entry.handlers[static_cast<size_t>(messageIndex)](receiver, messageIndex, data);
    else if (entry.fallback)
        entry.fallback(receiver, messageIndex, data);
}

// Stricter than HasMessageHandler: where only a fallback exists, the receiver itself is asked
// through canHandle, and a missing canHandle means no.
bool MessageHandler::WillHandleMessage(Object* receiver, int32_t classID, int messageIndex) const
{
    if (static_cast<uint32_t>(classID) >= static_cast<uint32_t>(m_ClassCount) || static_cast<uint32_t>(messageIndex) >= static_cast<uint32_t>(m_MessageCount))
        return false;
    const ClassEntry& entry = m_Classes[static_cast<size_t>(classID)];
    if (static_cast<size_t>(messageIndex) < entry.handlers.size() && entry.handlers[static_cast<size_t>(messageIndex)])
        return true;
    if (!entry.fallback || !(m_Messages[static_cast<size_t>(messageIndex)].options & MessageIdentifier::kSendToScripts))
        return false;
    // Nothing is being sent yet, so canHandle gets default data with type 0 and value 0.
    MessageData empty;
    return entry.canHandle && entry.canHandle(receiver, messageIndex, empty, messageIndex);
}

// A linear search for the exact name, case included.
int MessageHandler::MessageNameToIndex(const char* name) const
{
    for (const MessageIdentifier& m : m_Messages)
        if (std::string(m.messageName) == name)
            return m.messageID;
    return -1;
}
