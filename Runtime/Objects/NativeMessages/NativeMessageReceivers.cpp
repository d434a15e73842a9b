/*
 * Finds the game object a native message names and hands method and argument to the installed
 * sender, reporting how far it got.
 */
#include "Runtime/Objects/NativeMessages/NativeMessageReceivers.h"

#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
NativeScriptMessageSender gSender = nullptr;
}

void SetNativeScriptMessageSender(NativeScriptMessageSender sender)
{
    gSender = sender;
}

NativeMessageDelivery DeliverNativeMessageToScene(const NativeMessage& message)
{
    Transform* t = FindTransformFromRoots(message.objectName.c_str());
    GameObject* go = t ? t->GetGameObjectPtr() : nullptr;
    if (!go)
        return kNativeMessageObjectNotFound;
    // An inactive object and a missing sender both count as having no receiver, not as object not
    // found.
    if (!go->IsActiveInHierarchy() || !gSender)
        return kNativeMessageNoReceiver;
    return gSender(*go, message.methodName.c_str(), message.argument) ? kNativeMessageDelivered : kNativeMessageNoReceiver;
}
