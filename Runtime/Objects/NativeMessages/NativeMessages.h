#pragma once
// Named messages from native plugin code to the script components of a game
// object. Any thread may send; the player loop delivers once per frame on the
// main thread.
#include <cstddef>
#include <cstdint>

struct NativeMessageString
{
    uint32_t length = 0;
    char* characters = nullptr;   // length + 1 bytes, NUL-terminated; null for {0, null}

    NativeMessageString() = default;
    explicit NativeMessageString(const char* text);
    NativeMessageString(const char* text, uint32_t length);
    NativeMessageString(const NativeMessageString& other);
    NativeMessageString& operator=(const NativeMessageString& other);
    NativeMessageString(NativeMessageString&& other) noexcept;
    NativeMessageString& operator=(NativeMessageString&& other) noexcept;
    ~NativeMessageString();
    const char* c_str() const { return characters ? characters : ""; }
};

enum NativeMessageArgumentKind : int32_t
{
    kNativeArgumentNone = 1,
    kNativeArgumentInt = 2,
    kNativeArgumentFloat = 3,
    kNativeArgumentString = 4,
    kNativeArgumentArray = 5,
};

struct NativeMessageArgument
{
    int32_t kind = kNativeArgumentNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    NativeMessageString text;
    int32_t count = 0;
    NativeMessageArgument* items = nullptr;

    NativeMessageArgument() = default;
    NativeMessageArgument(const NativeMessageArgument& other);
    NativeMessageArgument& operator=(const NativeMessageArgument& other);
    ~NativeMessageArgument();
    // Replaces the array by count new records.
    void SetArray(int32_t newCount);
};

struct NativeMessage
{
    NativeMessageString objectName;
    NativeMessageString methodName;
    NativeMessageArgument argument;
};

// Turns an argument into the receiver's value type. The converter supplies
// MakeNull(), MakeInt(int32_t), MakeFloat(float), MakeString(const char*, uint32_t)
// and MakeArray(int32_t count, elements...) through SetElement.
template <class Converter>
typename Converter::Value ConvertNativeMessageArgument(const NativeMessageArgument& arg, Converter& c, int depth = 0)
{
    // Deeper nesting than this becomes null.
    if (depth > 10)
        return c.MakeNull();
    switch (arg.kind)
    {
        case kNativeArgumentInt: return c.MakeInt(arg.intValue);
        case kNativeArgumentFloat: return c.MakeFloat(arg.floatValue);
        case kNativeArgumentString: return c.MakeString(arg.text.c_str(), arg.text.length);
        case kNativeArgumentArray:
        {
            typename Converter::Value array = c.MakeArray(arg.count);
            for (int32_t i = 0; i < arg.count; ++i)
                c.SetElement(array, i, ConvertNativeMessageArgument(arg.items[i], c, depth + 1));
            return array;
        }
        default: return c.MakeNull();
    }
}

// The one entry point for native code; callable from any thread.
void SendNativeMessage(const char* objectName, const char* methodName, const char* message);

// Delivery of one message to a found receiver: answers whether any script
// component received the call. Without one the game objects of the scene are
// searched (NativeMessageReceivers.h).
enum NativeMessageDelivery
{
    kNativeMessageObjectNotFound,
    kNativeMessageNoReceiver,
    kNativeMessageDelivered,
};
typedef NativeMessageDelivery (*NativeMessageDispatcher)(const NativeMessage& message);
void SetNativeMessageDispatcher(NativeMessageDispatcher dispatcher);
NativeMessageDispatcher GetNativeMessageDispatcher();

class NativeMessageQueue;
NativeMessageQueue& GetNativeMessageQueue();
void DeliverNativeMessages(NativeMessageQueue& queue);
inline void DeliverNativeMessages() { DeliverNativeMessages(GetNativeMessageQueue()); }
// Messages waiting for delivery (for tests and diagnostics).
size_t GetPendingNativeMessageCount();
