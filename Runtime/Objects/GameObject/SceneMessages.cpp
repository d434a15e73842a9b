/*
 * Sends a message to one component through the message handler, asks whether it would be handled,
 * and registers the rect transform's callback. Without a message handler both queries answer false
 * and nothing is sent.
 */
#include "Runtime/Objects/GameObject/SceneMessages.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"

bool SendMessageToComponent(int32_t classID, Orvan::Component& receiver, const MessageIdentifier& message, MessageData& data)
{
    if (!MessageHandlerExists())
        return false;
    const MessageHandler& h = GetMessageHandler();
    if (!h.SupportsMessage(classID, message.messageID))
        return false;
    h.HandleMessage(classID, &receiver, message.messageID, data);
    return true;
}

bool ComponentWillHandleMessage(int32_t classID, Orvan::Component& receiver, const MessageIdentifier& message)
{
    return MessageHandlerExists() && GetMessageHandler().WillHandleMessage(&receiver, classID, message.messageID);
}

void RegisterSceneMessageHandlers()
{
    // The callback takes its argument from intValue, so a sender has to fill the data as
    // MakeIntMessageData does.
    RegisterMessageCallback(ClassID(RectTransform), kTransformChanged,
                            [](Object* receiver, int, MessageData& data) { static_cast<RectTransform*>(receiver)->OnTransformChanged(uint32_t(data.intValue)); },
                            kMessageParameterInt);
}
