#pragma once
// A sample scene object that asks the user for the webcam at start and logs the
// answer once the engine's dialog has it ("AuthorizationSample: ...").
#include <cstdint>

#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class AuthorizationSample : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefix = "AuthorizationSample: ";
    // The UserAuthorization bits asked for: 1 webcam, 2 microphone.
    int32_t modes = 1;

    void Start();

private:
    OrvanEngine::Enumerator Ask();
};
} // namespace Game
