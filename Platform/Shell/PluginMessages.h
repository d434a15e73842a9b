#pragma once
// The named messages native plugin code sends to the game (object name, method
// name, one text). The engine installs the sink that queues them for its main
// thread; until then a message goes nowhere.
namespace pal
{
using PluginMessageSink = void (*)(const char* objectName, const char* methodName, const char* message);
void SetPluginMessageSink(PluginMessageSink sink);
// Callable from any thread.
void SendPluginMessage(const char* objectName, const char* methodName, const char* message);
} // namespace pal
