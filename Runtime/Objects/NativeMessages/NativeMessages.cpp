/*
 * Queues messages from native code and delivers them later. SendNativeMessage copies its texts
 * into a NativeMessage and appends it under the queue's mutex; DeliverNativeMessages takes the
 * waiting messages out in batches and passes each to the installed dispatcher, or to
 * DeliverNativeMessageToScene if there is none. The string and argument types own their memory, so
 * a message outlives the caller's buffers.
 */
#include "Runtime/Objects/NativeMessages/NativeMessages.h"
#include "Runtime/Objects/NativeMessages/NativeMessageReceivers.h"

#include <cstring>
#include <deque>
#include <new>
#include <utility>

#include "Platform/Foundation/LogText.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Mutex.h"

NativeMessageString::NativeMessageString(const char* text)
    : NativeMessageString(text, text ? uint32_t(std::strlen(text)) : 0u)
{
}

// Copies exactly len characters, embedded zeros included, and adds a terminator. A null text
// allocates nothing, whatever len says.
NativeMessageString::NativeMessageString(const char* text, uint32_t len)
{
    if (!text)
        return;
    length = len;
    characters = new char[size_t(len) + 1];
    std::memcpy(characters, text, len);
    characters[len] = '\0';
}

NativeMessageString::NativeMessageString(const NativeMessageString& other)
    : NativeMessageString(other.characters, other.length)
{
}

NativeMessageString& NativeMessageString::operator=(const NativeMessageString& other)
{
    if (this != &other)
    {
        // The copy is finished before the old text is released, so a failed allocation leaves this
        // string unchanged.
        NativeMessageString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

NativeMessageString::NativeMessageString(NativeMessageString&& other) noexcept
    : length(other.length), characters(other.characters)
{
    other.length = 0;
    other.characters = nullptr;
}

NativeMessageString& NativeMessageString::operator=(NativeMessageString&& other) noexcept
{
    if (this != &other)
    {
        delete[] characters;
        length = other.length;
        characters = other.characters;
        other.length = 0;
        other.characters = nullptr;
    }
    return *this;
}

NativeMessageString::~NativeMessageString()
{
    delete[] characters;
}

// A deep copy: assigning an element copies its own items in turn, so nested arrays are duplicated
// at every level.
NativeMessageArgument::NativeMessageArgument(const NativeMessageArgument& o)
    : kind(o.kind), intValue(o.intValue), floatValue(o.floatValue), text(o.text)
{
    if (o.count > 0 && o.items)
    {
        SetArray(o.count);
        for (int32_t i = 0; i < o.count; ++i)
            items[i] = o.items[i];
    }
}

NativeMessageArgument& NativeMessageArgument::operator=(const NativeMessageArgument& o)
{
    if (this == &o)
        return *this;
    // Copying first matters when o lies inside this argument's own items, for example a =
    // a.items[0]: deleting the array earlier would destroy the source.
    NativeMessageArgument copy(o);
    kind = copy.kind;
    intValue = copy.intValue;
    floatValue = copy.floatValue;
    text = std::move(copy.text);
    delete[] items;
    items = copy.items;
    count = copy.count;
    // The array now belongs to this argument; without clearing the pointer, the destructor of copy
    // would delete it too.
    copy.items = nullptr;
    copy.count = 0;
    return *this;
}

NativeMessageArgument::~NativeMessageArgument()
{
    delete[] items;
}

// Discards the previous elements instead of keeping them; a zero or negative count leaves no
// array.
void NativeMessageArgument::SetArray(int32_t newCount)
{
    delete[] items;
    items = nullptr;
    count = newCount > 0 ? newCount : 0;
    if (count)
        items = new NativeMessageArgument[size_t(count)];
}

// Hold mutex for any access to messages, since sending and delivery may run on different threads.
class NativeMessageQueue
{
public:
    Mutex mutex;
    std::deque<NativeMessage> messages;
};

namespace
{
NativeMessageDispatcher gDispatcher = nullptr;
}

void SetNativeMessageDispatcher(NativeMessageDispatcher dispatcher)
{
    gDispatcher = dispatcher;
}

NativeMessageDispatcher GetNativeMessageDispatcher()
{
    return gDispatcher;
}

NativeMessageQueue& GetNativeMessageQueue()
{
    // Created once, also under concurrent first use; never destroyed.
    static NativeMessageQueue* queue = new NativeMessageQueue();
    return *queue;
}

// Null texts become empty ones. The message is built before the lock is taken, so copying the
// strings does not hold up other threads.
void SendNativeMessage(const char* objectName, const char* methodName, const char* message)
{
    NativeMessage m;
    m.objectName = NativeMessageString(objectName ? objectName : "");
    m.methodName = NativeMessageString(methodName ? methodName : "");
    m.argument.kind = kNativeArgumentString;
    m.argument.text = NativeMessageString(message ? message : "");
    NativeMessageQueue& queue = GetNativeMessageQueue();
    MutexLock lock(queue.mutex);
    queue.messages.push_back(std::move(m));
}

size_t GetPendingNativeMessageCount()
{
    NativeMessageQueue& queue = GetNativeMessageQueue();
    MutexLock lock(queue.mutex);
    return queue.messages.size();
}

void DeliverNativeMessages(NativeMessageQueue& queue)
{
    // The messages are taken out under the lock and delivered without it, so a
    // receiver that waits for another sending thread cannot deadlock it. Messages
    // sent during delivery are taken in the next round of the same pass.
    for (;;)
    {
        // Most frames have none: a batch (whose making allocates) only when there are some.
        {
            MutexLock lock(queue.mutex);
            if (queue.messages.empty())
                return;
        }
        std::deque<NativeMessage> batch;
        {
            MutexLock lock(queue.mutex);
            // Swapping with the empty batch clears the queue without copying messages. If a
            // receiver of A sends B, B lands in the queue, the next round delivers it, and the
            // pass ends once the queue is found empty.
            batch.swap(queue.messages);
        }
        for (const NativeMessage& m : batch)
        {
            // The dispatcher is read again for each message, so replacing it during a batch
            // affects the messages that follow.
            NativeMessageDelivery result = gDispatcher ? gDispatcher(m) : DeliverNativeMessageToScene(m);
            // The names come from plugins and notifications: one console line whatever they hold.
            if (result == kNativeMessageObjectNotFound)
                PrintConsole("SendMessage: object %s not found!\n", pal::EscapedLogText(m.objectName.c_str()).c_str());
            else if (result == kNativeMessageNoReceiver)
                PrintConsole("SendMessage: object %s does not have receiver for function %s!\n", pal::EscapedLogText(m.objectName.c_str()).c_str(),
                             pal::EscapedLogText(m.methodName.c_str()).c_str());
        }
    }
}
