#pragma once
// The application's folders for storage tests: one set of stand-ins for the
// engine's folder calls, shared by every fixture, since a script call binds to
// the first function registered for it. Fixtures set the folders they want.
#include <string>
#include <vector>

#include "ScriptApi/System.h"
#include "ScriptApi/Tests/TestInternalCalls.h"

namespace Game::test
{
struct AppFolderStandIns
{
    static inline std::string persistent;
    static inline std::string cache;
    static inline std::string data;
    static inline std::vector<std::string> noBackupMarks;

    static void Install()
    {
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::get_persistentDataPath", &Persistent);
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::get_temporaryCachePath", &Cache);
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::get_dataPath", &Data);
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.iOS.Device::SetNoBackupFlag", &MarkNoBackup);
        noBackupMarks.clear();
    }

private:
    static OrvanEngine::Ref<OrvanEngine::String> Persistent() { return OrvanEngine::String::New(persistent); }
    static OrvanEngine::Ref<OrvanEngine::String> Cache() { return OrvanEngine::String::New(cache); }
    static OrvanEngine::Ref<OrvanEngine::String> Data() { return OrvanEngine::String::New(data); }
    static void MarkNoBackup(const OrvanEngine::String* path) { noBackupMarks.push_back(path ? path->ToUTF8() : std::string()); }
};
} // namespace Game::test
