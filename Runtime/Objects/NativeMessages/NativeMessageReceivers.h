#pragma once
// Delivery of native plugin messages to the script components of the game
// object they name.
#include "Runtime/Objects/NativeMessages/NativeMessages.h"

class GameObject;

// Calls the method on every script component of the game object that has it, in
// component order, stopping when a call destroys the game object; answers
// whether any component received it. Installed by the scripting layer.
typedef bool (*NativeScriptMessageSender)(GameObject& go, const char* method, const NativeMessageArgument& argument);
void SetNativeScriptMessageSender(NativeScriptMessageSender sender);

// The default dispatcher: the receiver is found by name or path among the active
// game objects; an inactive one receives nothing.
NativeMessageDelivery DeliverNativeMessageToScene(const NativeMessage& message);
