/*
 * Keeps the installed sink in one atomic pointer, which a sender loads once, so the null test and
 * the call use the same sink.
 */
#include "Platform/Shell/PluginMessages.h"

#include <atomic>

namespace pal
{
namespace
{
std::atomic<PluginMessageSink> s_PluginMessageSink{nullptr};
}

void SetPluginMessageSink(PluginMessageSink sink)
{
    s_PluginMessageSink.store(sink);
}

void SendPluginMessage(const char* objectName, const char* methodName, const char* message)
{
    if (PluginMessageSink sink = s_PluginMessageSink.load())
        sink(objectName, methodName, message);
}
} // namespace pal
