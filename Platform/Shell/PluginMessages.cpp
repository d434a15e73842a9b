#include "Platform/Shell/PluginMessages.h"

#include <atomic>

namespace pal
{
namespace
{
std::atomic<PluginMessageSink> s_Sink{nullptr};
}

void SetPluginMessageSink(PluginMessageSink sink)
{
    s_Sink.store(sink);
}

void SendPluginMessage(const char* objectName, const char* methodName, const char* message)
{
    if (PluginMessageSink sink = s_Sink.load())
        sink(objectName, methodName, message);
}
} // namespace pal
