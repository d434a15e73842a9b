#include "Runtime/Objects/GameObject/SceneMessages.h"

#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"

#define ORVAN_MESSAGE(var, name, type, options) const MessageIdentifier var{name, nullptr, -1, type, options};
ORVAN_MESSAGE(kTransformChanged, "OnTransformChanged", kMessageParameterInt, 0)
ORVAN_MESSAGE(kBeforeTransformParentChanged, "OnBeforeTransformParentChanged", 0, kMessageSendToScripts)
ORVAN_MESSAGE(kTransformParentChanged, "OnTransformParentChanged", 0, kMessageSendToScripts)
ORVAN_MESSAGE(kTransformChildrenChanged, "OnTransformChildrenChanged", 0, kMessageSendToScripts)
ORVAN_MESSAGE(kLayersChanged, "OnLayersChanged", 0, 0)
ORVAN_MESSAGE(kDidAddComponent, "OnDidAddComponent", kMessageParameterComponent, 0)
ORVAN_MESSAGE(kDidRemoveComponent, "OnDidRemoveComponent", kMessageParameterComponent, 0)
ORVAN_MESSAGE(kRectTransformRemoved, "OnRectTransformRemoved", 0, kMessageSendToScripts)
ORVAN_MESSAGE(kRectTransformDimensionsChange, "OnRectTransformDimensionsChange", 0, kMessageSendToScripts)
ORVAN_MESSAGE(kApplicationPause, "OnApplicationPause", kMessageParameterBool, kMessageSendToScripts)
ORVAN_MESSAGE(kApplicationFocus, "OnApplicationFocus", kMessageParameterBool, kMessageSendToScripts)
ORVAN_MESSAGE(kApplicationQuit, "OnApplicationQuit", 0, kMessageSendToScripts)
ORVAN_MESSAGE(kLevelWasLoaded, "OnLevelWasLoaded", kMessageParameterInt, kMessageSendToScripts)
#undef ORVAN_MESSAGE

namespace
{
struct ClassEntry
{
    std::vector<MessageHandlerFunction> handlers;
    MessageHandlerFunction fallback = nullptr;
    MessageCanHandleFunction canHandle = nullptr;
};

std::vector<ClassEntry>& Entries()
{
    static std::vector<ClassEntry> entries(kClassIDCount);
    return entries;
}

std::vector<const MessageIdentifier*>& Numbered()
{
    static std::vector<const MessageIdentifier*> list;
    return list;
}

// Numbers are given on first use, on the main thread.
int32_t NumberOf(const MessageIdentifier& m)
{
    if (m.messageID < 0)
    {
        m.messageID = int32_t(Numbered().size());
        Numbered().push_back(&m);
    }
    return m.messageID;
}

// The nearest class, from the class itself up to its bases, with a handler.
MessageHandlerFunction FindHandler(int32_t classID, int32_t number, bool& viaFallback, MessageCanHandleFunction& canHandle, uint32_t options)
{
    viaFallback = false;
    std::vector<ClassEntry>& e = Entries();
    MessageHandlerFunction fallback = nullptr;
    for (int32_t c = classID; c > 0 && uint32_t(c) < uint32_t(kClassIDCount); c = GetSuperClassID(c))
    {
        ClassEntry& entry = e[size_t(c)];
        if (size_t(number) < entry.handlers.size() && entry.handlers[size_t(number)])
            return entry.handlers[size_t(number)];
        if (!fallback && entry.fallback)
        {
            fallback = entry.fallback;
            canHandle = entry.canHandle;
        }
    }
    if (fallback && (options & kMessageSendToScripts))
    {
        viaFallback = true;
        return fallback;
    }
    return nullptr;
}
}

const MessageIdentifier* GetMessageByID(int32_t id)
{
    return uint32_t(id) < Numbered().size() ? Numbered()[size_t(id)] : nullptr;
}

void RegisterMessageCallback(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler, int32_t)
{
    if (uint32_t(classID) >= uint32_t(kClassIDCount) || (message.options & kMessageDontRegister))
        return;
    int32_t n = NumberOf(message);
    ClassEntry& entry = Entries()[size_t(classID)];
    if (entry.handlers.size() <= size_t(n))
        entry.handlers.resize(size_t(n) + 1, nullptr);
    entry.handlers[size_t(n)] = handler;
}

void RegisterFallbackMessageHandler(int32_t classID, MessageHandlerFunction handler, MessageCanHandleFunction canHandle)
{
    if (uint32_t(classID) >= uint32_t(kClassIDCount))
        return;
    ClassEntry& entry = Entries()[size_t(classID)];
    entry.fallback = handler;
    entry.canHandle = canHandle;
}

void ClearMessageCallbacksOfClass(int32_t classID)
{
    if (uint32_t(classID) < uint32_t(kClassIDCount))
        Entries()[size_t(classID)] = ClassEntry();
}

void SendMessageToComponent(int32_t classID, Orvan::Component& receiver, const MessageIdentifier& message, MessageData& data)
{
    if (message.options & kMessageDontRegister)
        return;
    bool viaFallback;
    MessageCanHandleFunction canHandle = nullptr;
    if (MessageHandlerFunction h = FindHandler(classID, NumberOf(message), viaFallback, canHandle, message.options))
        h(receiver, NumberOf(message), data);
}

bool ComponentWillHandleMessage(int32_t classID, Orvan::Component& receiver, const MessageIdentifier& message)
{
    bool viaFallback;
    MessageCanHandleFunction canHandle = nullptr;
    MessageHandlerFunction h = FindHandler(classID, NumberOf(message), viaFallback, canHandle, message.options);
    if (!h)
        return false;
    if (!viaFallback)
        return true;
    return canHandle && canHandle(receiver, NumberOf(message));
}

bool ClassHasMessageHandler(int32_t classID, const MessageIdentifier& message)
{
    bool viaFallback;
    MessageCanHandleFunction canHandle = nullptr;
    return FindHandler(classID, NumberOf(message), viaFallback, canHandle, message.options) != nullptr;
}
