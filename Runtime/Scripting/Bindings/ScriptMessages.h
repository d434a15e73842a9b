#pragma once
// Calling a script component's method by name with one optional argument: the
// parameter checks and argument conversions of messages (SendMessage and its
// relatives).
#include <string_view>

class MonoBehaviour;

namespace OrvanEngine
{
struct ScriptClass;
struct ScriptMethod;
class ScriptObject;
} // namespace OrvanEngine

// The first instance method of that name, any parameter count, in the class or
// its bases (through the method cache, which remembers misses).
const OrvanEngine::ScriptMethod* FindMessageMethod(const OrvanEngine::ScriptClass* klass, std::string_view name);
// Calls the method on the behaviour's script instance. A method with a parameter
// needs the argument and exactly one parameter (else an error naming the
// function and class); numbers convert between int, float and double. A script
// error is logged with the behaviour's instance ID.
void InvokeMessageMethod(MonoBehaviour& behaviour, const OrvanEngine::ScriptMethod& method, OrvanEngine::ScriptObject* argument);
