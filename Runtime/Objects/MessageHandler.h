#pragma once
// Named engine messages sent to the components of a game object. Each message
// has a parameter type and options; classes register native handlers and
// inherit their bases'; the tables condense everything into one bit per
// (message, class) so that a send costs one bit test per component.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/BaseObject.h"

struct MessageIdentifier
{
    enum Options : int32_t
    {
        kSendToScripts = 1,
        kTakesNoPart = 2,
        kDontSendToDisabled = 4,
    };
    // Parameter types besides class identifiers.
    enum ParameterType : int32_t
    {
        kNoParameter = 0,
        kInt = 100000,
        kBool = 100001,
        kFloat = 100002,
        kScriptObject = 100003,
        kCollision = 100004,
        kCollision2D = 100007,
    };

    const char* messageName;
    const char* scriptParameterName;
    int32_t messageID;
    int32_t parameterClassId;
    int32_t options;
};

// The identifiers, one global per message.
#define ORVAN_MESSAGE(name, parameter, options, className) extern MessageIdentifier kMessage##name;
#include "Runtime/Objects/MessageList.inc"
#undef ORVAN_MESSAGE

// The global list, in definition order. Modules and tests may add their own
// before the handler is created.
dynamic_array<MessageIdentifier*>& GetMessageIdentifierList();
void AddMessageIdentifier(MessageIdentifier* identifier);
void RemoveMessageIdentifier(MessageIdentifier* identifier);

struct MessageData
{
    int32_t type = 0;
    union
    {
        int64_t intValue;
        bool boolValue;
        float floatValue;
        void* objectValue;
    };
    void* scriptObject = nullptr;

    MessageData() : intValue(0) {}
};

typedef void (*MessagePtr)(Object* receiver, int messageIndex, MessageData& data);
typedef bool (*CanHandleMessagePtr)(Object* receiver, int messageIndex, MessageData& data, int messageIndexAgain);

class MessageHandler
{
public:
    struct ClassEntry
    {
        dynamic_array<MessagePtr> handlers = dynamic_array<MessagePtr>(kMemBaseObject);
        dynamic_array<int32_t> parameterTypes = dynamic_array<int32_t>(kMemBaseObject);
        MessagePtr fallback = nullptr;
        CanHandleMessagePtr canHandle = nullptr;
    };

    void HandleMessage(int32_t classID, Object* receiver, int messageIndex, MessageData& data) const;
    bool HasMessageHandler(const ClassEntry& entry, int messageIndex) const;
    bool WillHandleMessage(Object* receiver, int32_t classID, int messageIndex) const;
    bool SupportsMessage(int32_t classID, int messageIndex) const
    {
        if (static_cast<uint32_t>(classID) >= static_cast<uint32_t>(m_ClassCount) || static_cast<uint32_t>(messageIndex) >= static_cast<uint32_t>(m_MessageCount))
            return false;
        const size_t bit = static_cast<size_t>(classID) + static_cast<size_t>(m_ClassCount) * static_cast<size_t>(messageIndex);
        return (m_Supported[bit >> 5] >> (bit & 31)) & 1u;
    }

    const char* GetMessageName(int messageIndex) const { return m_Messages[messageIndex].messageName; }
    int32_t GetMessageParameterType(int messageIndex) const { return m_Messages[messageIndex].parameterClassId; }
    MessageIdentifier GetMessageInfo(int messageIndex) const { return m_Messages[messageIndex]; }
    // -1 for a name that has no number.
    int MessageNameToIndex(const char* name) const;
    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    friend void CreateMessageHandler();
    friend void BuildMessageTables();

    dynamic_array<ClassEntry> m_Classes = dynamic_array<ClassEntry>(kMemBaseObject);
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    dynamic_array<MessageIdentifier> m_Messages = dynamic_array<MessageIdentifier>(kMemBaseObject);
    dynamic_array<uint32_t> m_Supported = dynamic_array<uint32_t>(kMemBaseObject);
};

// Creates the handler and numbers the messages (after the class registry is built).
void CreateMessageHandler();
void DestroyMessageHandler();
MessageHandler& GetMessageHandler();
// Whether a handler exists (between CreateMessageHandler and DestroyMessageHandler).
bool MessageHandlerExists();
// Class initialize callbacks register their handlers, after the numbering.
void RegisterMessageCallback(int32_t classID, const MessageIdentifier& message, MessagePtr handler, int32_t parameterType);
void RegisterFallbackMessageHandler(int32_t classID, MessagePtr handler, CanHandleMessagePtr canHandle);
int32_t GetMaxComponentClassID();
// Inherits handlers down the class tree and fills the bit matrix.
void BuildMessageTables();
