#pragma once
// Engine messages between the components of a game object: named identifiers
// with a parameter type and options, native handlers registered per class and
// inherited by derived classes, and one fallback handler per class (the script
// component's) for the messages scripts may receive.
#include <cstdint>

class Object;

namespace Orvan
{
class Component;
}

enum MessageParameterType : int32_t
{
    kMessageParameterNone = 0,
    kMessageParameterGameObject = 1,
    kMessageParameterComponent = 2,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterScriptObject = 100003,
};

enum MessageOptions : uint32_t
{
    kMessageSendToScripts = 1,
    kMessageDontRegister = 2,
    kMessageDontSendToDisabled = 4,
};

struct MessageIdentifier
{
    const char* name;
    const char* parameterClassName;
    mutable int32_t messageID;
    int32_t parameterType;
    uint32_t options;
};

struct MessageData
{
    int32_t type;
    int64_t value;
    void* scriptObject;

    int32_t GetInt() const { return int32_t(value); }
    Object* GetObject() const { return reinterpret_cast<Object*>(static_cast<intptr_t>(value)); }
};

inline MessageData MakeEmptyMessageData() { return MessageData{0, 0, nullptr}; }
inline MessageData MakeIntMessageData(int32_t v) { return MessageData{kMessageParameterInt, v, nullptr}; }
inline MessageData MakeObjectMessageData(int32_t type, Object* o)
{
    return MessageData{type, static_cast<int64_t>(reinterpret_cast<intptr_t>(o)), nullptr};
}

// The messages of the scene graph.
extern const MessageIdentifier kTransformChanged;
extern const MessageIdentifier kBeforeTransformParentChanged;
extern const MessageIdentifier kTransformParentChanged;
extern const MessageIdentifier kTransformChildrenChanged;
extern const MessageIdentifier kLayersChanged;
extern const MessageIdentifier kDidAddComponent;
extern const MessageIdentifier kDidRemoveComponent;
extern const MessageIdentifier kRectTransformRemoved;
extern const MessageIdentifier kRectTransformDimensionsChange;
extern const MessageIdentifier kApplicationPause;
extern const MessageIdentifier kApplicationFocus;
extern const MessageIdentifier kApplicationQuit;
extern const MessageIdentifier kLevelWasLoaded;

typedef void (*MessageHandlerFunction)(Object& receiver, int32_t messageID, MessageData& data);
typedef bool (*MessageCanHandleFunction)(Object& receiver, int32_t messageID);

void RegisterMessageCallback(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler, int32_t parameterType);
void RegisterFallbackMessageHandler(int32_t classID, MessageHandlerFunction handler, MessageCanHandleFunction canHandle);
// Forgets every registration (tests).
void ClearMessageCallbacksOfClass(int32_t classID);

// One receiver, by the class identifier its game object stored for it.
void SendMessageToComponent(int32_t classID, Orvan::Component& receiver, const MessageIdentifier& message, MessageData& data);
bool ComponentWillHandleMessage(int32_t classID, Orvan::Component& receiver, const MessageIdentifier& message);
const MessageIdentifier* GetMessageByID(int32_t messageID);
bool ClassHasMessageHandler(int32_t classID, const MessageIdentifier& message);
