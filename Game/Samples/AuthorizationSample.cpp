/*
 * Start hands Ask to the engine as a coroutine, which logs the requested mode, waits on the
 * request's operation and then logs whether the mode is held.
 */
#include "Game/Samples/AuthorizationSample.h"

#include <string>

#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"

namespace Game
{
namespace
{
void AuthorizationSampleLog(const std::string& line)
{
    OrvanEngine::Debug::Log(OrvanEngine::String::New(AuthorizationSample::kPrefix + line));
}
} // namespace

void AuthorizationSample::Start() { StartCoroutine(Ask()); }

OrvanEngine::Enumerator AuthorizationSample::Ask()
{
    using OrvanEngine::Application;
    const auto mode = static_cast<OrvanEngine::UserAuthorization>(modes);
    AuthorizationSampleLog("asking for mode " + std::to_string(modes));
    OrvanEngine::Ref<OrvanEngine::AsyncOperation> op = Application::RequestUserAuthorization(mode);
    co_yield op;
    // Asks for the permission after the yield, because before it the user may not have answered
    // yet.
    AuthorizationSampleLog(std::string("mode ") + std::to_string(modes) + (Application::HasUserAuthorization(mode) ? " granted" : " refused"));
}
} // namespace Game
