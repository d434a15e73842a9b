/*
 * Turns the engine's log callbacks into text lines in a bounded queue and posts them in batches
 * from a coroutine. HandleLog filters by level, OnLogMessage formats and queues, and Update starts
 * UploadRoutine when ShouldUpload agrees. The uploading flag keeps a second upload from starting
 * while one runs. A batch leaves the queue before it is posted and goes back to the front if the
 * post fails.
 */
#include "Game/AppServices/LogCapture.h"

#include <cstdio>
#include <ctime>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/Base/Text.h"
#include "Game/CoreServices/BuildConfig.h"
#include "Game/Generic/ServerRequest.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Time.h"

namespace Game::App
{
namespace
{
bool LogCaptureOnline()
{
    const std::shared_ptr<ApiContext>& api = Registry::Api();
    return Registry::PlayerSync() != nullptr && api && api->IsOnlineReady();
}
std::string LogCaptureLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}
} // namespace

float LogCapture::Now() const { return UnscaledTime ? UnscaledTime() : OrvanEngine::Time::get_unscaledTime(); }

// The engine's type numbers do not rise with severity, so they are mapped to ranks that compare
// with Threshold. At a threshold of 2, type 3 has rank 0 and is dropped, while type 0 has rank 2
// and is kept. An unknown type gets 5, above the known ones.
int32_t LogCapture::LevelOf(int32_t type)
{
    switch (type)
    {
    case 0: return 2;
    case 1: return 4;
    case 2: return 1;
    case 3: return 0;
    case 4: return 3;
    default: return 5;
    }
}

void LogCapture::OnEnable()
{
    OrvanEngine::Application::add_logMessageReceived(OrvanEngine::Application::LogCallback(OrvanEngine::RefTo(this), &LogCapture::HandleLog));
}

void LogCapture::OnDisable()
{
    OrvanEngine::Application::remove_logMessageReceived(OrvanEngine::Application::LogCallback(OrvanEngine::RefTo(this), &LogCapture::HandleLog));
    StopAllCoroutines();
    // A stopped coroutine never reaches its own reset of this flag; left true, it would block
    // uploads after the next OnEnable.
    uploading = false;
}

int32_t LogCapture::Threshold() const
{
    const std::shared_ptr<Player> player = CurrentGamePlayer();
    // A negative logLevel means the server set none. Zero is a real level and lets every type
    // through.
    return player && player->serverSettings.logLevel >= 0 ? player->serverSettings.logLevel : minLevel;
}

void LogCapture::HandleLog(OrvanEngine::Ref<OrvanEngine::String> message, OrvanEngine::Ref<OrvanEngine::String> stackTrace, OrvanEngine::LogType type)
{
    // A dropped message costs no text: most of a frame's lines are below the threshold.
    if (LevelOf(static_cast<int32_t>(type)) < Threshold())
        return;
    OnLogMessage(OrvanEngine::ToUTF8(message), OrvanEngine::ToUTF8(stackTrace), static_cast<int32_t>(type));
}

void LogCapture::OnLogMessage(const std::string& message, const std::string& stackTrace, int32_t type)
{
    // Checked again because this method is public and can be called without HandleLog's filter.
    if (LevelOf(type) < Threshold())
        return;
    const std::shared_ptr<Player> player = CurrentGamePlayer();
    std::string line = LogCaptureLocalTime() + " | " + BuildConfig::VersionText + " | " +
                       std::to_string(PlatformNumber ? PlatformNumber() : static_cast<int32_t>(OrvanEngine::Application::get_platform())) + " | " + std::to_string(type) + " | " +
                       stackTrace + " | " + message;
    // Replacing in the finished line covers the stack trace as well as the message.
    if (player && player->accountToken && !player->accountToken->empty())
        line = ReplaceAll(line, *player->accountToken, kTokenMark);
    lines.push_back(std::move(line));
    // The oldest line goes first: an eleventh line pushes out the first.
    while (lines.size() > kMaxLines)
        lines.pop_front();
}

bool LogCapture::ShouldUpload(float now) const
{
    if (uploading || lines.empty() || !LogCaptureOnline())
        return false;
    // A failure once started a new attempt every frame while more than four lines waited.
    if (lastFailed && now - lastAttemptTime < kSendInterval)
        return false;
    // Five or more lines go at once; one to four wait until kSendInterval has passed since the
    // last success. With lastSendTime at 100, three lines go at 105, but five can go at 101.
    return lines.size() > kBatchLines || now - lastSendTime >= kSendInterval;
}

void LogCapture::Update()
{
    if (!ShouldUpload(Now()))
        return;
    // Set before the start: if the coroutine ended inside StartCoroutine, setting the flag
    // afterwards would leave it true for good.
    uploading = true;
    StartCoroutine(UploadRoutine());
}

void LogCapture::Requeue(const std::vector<std::string>& batch)
{
    // Walking backwards while pushing to the front keeps the batch in its old order. With eight
    // newer lines queued, a failed batch A, B, C, D gets back only C and D, giving C, D and then
    // the newer lines.
    for (auto it = batch.rbegin(); it != batch.rend() && lines.size() < kMaxLines; ++it)
        lines.push_front(*it);
}

OrvanEngine::Enumerator LogCapture::UploadRoutine()
{
    // The component may be destroyed while the coroutine is suspended, so self is compared with
    // null after each yield before a member is touched.
    const OrvanEngine::Ref<LogCapture> self(this);
    if (!SkipFrameEnd)
        co_yield OrvanEngine::New<OrvanEngine::WaitForEndOfFrame>();
    if (self == nullptr)
        co_return;
    const OrvanEngine::Ref<BackendSession>& session = Registry::Session();
    // The state may have changed during the frame wait. Nothing has left the queue yet, so
    // stopping here loses no line.
    if (!LogCaptureOnline() || session == nullptr || !session->IsSynced())
    {
        self->uploading = false;
        co_return;
    }
    LogBatch batch;
    batch.lines.assign(self->lines.begin(), self->lines.end());
    // Emptied before the request starts, so lines logged during the upload collect separately and
    // are not cleared with the batch.
    self->lines.clear();
    self->lastAttemptTime = self->Now();
    bool sent = false;
    try
    {
        auto call = ServerRequest<std::string>::PostTo(kUploadPath, batch);
        for (;;)
        {
            // The request's routine is stepped here, and each value it yields is passed on, so its
            // waits become waits of this coroutine.
            auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(call->Routine.Get());
            if (!step || !StepNestedRoutine(*step, "The log upload"))
                break;
            co_yield step->get_Current();
            if (self == nullptr)
                co_return;
        }
        sent = call->IsSuccess();
    }
    catch (const std::exception& e)
    {
        // The exception leaves sent false, so the batch is requeued below just as after an
        // unsuccessful answer.
        AppLog::Write(std::string("Log upload: ") + e.what());
    }
    if (sent)
    {
        self->lastSendTime = self->Now();
        self->lastFailed = false;
        ++self->Uploads;
    }
    else
    {
        self->lastFailed = true;
        self->Requeue(batch.lines);
    }
    self->uploading = false;
}
} // namespace Game::App
