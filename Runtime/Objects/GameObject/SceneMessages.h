#pragma once
// The engine messages the scene graph sends, and the one-receiver send through
// the message handler's tables.
#include <cstdint>

#include "Runtime/Objects/MessageHandler.h"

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
};

inline const MessageIdentifier& kTransformChanged = kMessageOnTransformChanged;
inline const MessageIdentifier& kBeforeTransformParentChanged = kMessageOnBeforeTransformParentChanged;
inline const MessageIdentifier& kTransformParentChanged = kMessageOnTransformParentChanged;
inline const MessageIdentifier& kTransformChildrenChanged = kMessageOnTransformChildrenChanged;
inline const MessageIdentifier& kLayersChanged = kMessageOnLayersChanged;
inline const MessageIdentifier& kDidAddComponent = kMessageOnDidAddComponent;
inline const MessageIdentifier& kDidRemoveComponent = kMessageOnDidRemoveComponent;
inline const MessageIdentifier& kRectTransformRemoved = kMessageOnRectTransformRemoved;
inline const MessageIdentifier& kRectTransformDimensionsChange = kMessageOnRectTransformDimensionsChange;

inline MessageData MakeEmptyMessageData() { return MessageData(); }
inline MessageData MakeIntMessageData(int32_t v)
{
    MessageData d;
    d.type = kMessageParameterInt;
    d.intValue = v;
    return d;
}
inline MessageData MakeObjectMessageData(int32_t type, Object* o)
{
    MessageData d;
    d.type = type;
    d.objectValue = o;
    return d;
}

// One receiver, by the class identifier its game object stored for it.
// True when a handler ran (it may have destroyed the receiver and its game object).
bool SendMessageToComponent(int32_t classID, Orvan::Component& receiver, const MessageIdentifier& message, MessageData& data);
bool ComponentWillHandleMessage(int32_t classID, Orvan::Component& receiver, const MessageIdentifier& message);

// The handlers of the scene graph's own classes (rect transforms); called by
// their class initialize callbacks, between CreateMessageHandler and BuildMessageTables.
void RegisterSceneMessageHandlers();
