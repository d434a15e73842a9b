#pragma once
// Keeps the engine's important log messages as lines in a small buffer and
// sends them to the game server in batches while the player is online. The
// server sets the level per player. The account token is cut out of every
// line, so no line leaves with it.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::App
{
struct LogBatch
{
    std::vector<std::string> lines;
    static void Describe(JsonFields<LogBatch>& f) { f("lines", &LogBatch::lines); }
};

class LogCapture : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kUploadPath = "logs";
    static constexpr size_t kMaxLines = 10;
    static constexpr size_t kBatchLines = 4;
    static constexpr float kSendInterval = 5.0f;
    static constexpr const char* kTokenMark = "[token]";

    int32_t minLevel = 2;
    std::deque<std::string> lines;
    float lastSendTime = 0;
    // After a failure the next attempt waits as long as after a success.
    float lastAttemptTime = 0;
    bool lastFailed = false;
    bool uploading = false;
    int32_t Uploads = 0;

    void OnEnable();
    void OnDisable();
    void Update();
    void HandleLog(OrvanEngine::Ref<OrvanEngine::String> message, OrvanEngine::Ref<OrvanEngine::String> stackTrace, OrvanEngine::LogType type);
    void OnLogMessage(const std::string& message, const std::string& stackTrace, int32_t type);
    static int32_t LevelOf(int32_t type);
    // The player's level from the server when it has one, else minLevel.
    int32_t Threshold() const;
    // Whether Update would start an upload now.
    bool ShouldUpload(float now) const;
    // Puts a failed batch back in front, newest first, up to the buffer's size.
    void Requeue(const std::vector<std::string>& batch);

    OrvanEngine::Enumerator UploadRoutine();
    // Tests: the unscaled clock and whether the end-of-frame wait is skipped.
    std::function<float()> UnscaledTime;
    bool SkipFrameEnd = false;
    std::function<int32_t()> PlatformNumber;

private:
    float Now() const;
};
} // namespace Game::App
