/*
 * Connects the script-side GameCenterPlatform class to the platform's game service: requests enter
 * through the free functions, go to the service, and come back through completions that may run on
 * the service's threads. Completions push records and images into script setters directly, while
 * many of the closing callbacks go into a queue that the player loop drains through
 * DeliverGameCenterCallback, one entry per call. Two locks guard the shared data, one for that
 * queue and one for the looked-up service, the achievement cache, the user image and the sign-in
 * screen. Script leaderboards carry a native companion in an integer field, which must be released
 * through GameCenterLeaderboardDispose. Shutdown runs ResetGameCenter, after which the service is
 * looked up afresh on the next use.
 */
#include "Runtime/Player/GameCenter.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "Platform/Foundation/Assert.h"
#include "Platform/GameService/GameService.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/Shell/View.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptApi/GameCenterPlatform.h"

namespace gc = OrvanEngine::SocialPlatforms::GameCenter;
using OrvanEngine::Array;
using OrvanEngine::New;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using OrvanEngine::String;

namespace
{
constexpr const char* kGameCenterNamespace = "OrvanEngine.SocialPlatforms.GameCenter";

// ---- State -------------------------------------------------------------------

struct QueuedCallback
{
    // Only the pointer is kept, so the text must outlive the queue entry. The callers here pass
    // string literals.
    const char* method;
    // Empty means the script method is called without an argument. That differs from 0, which is
    // passed on as a result.
    std::optional<int32_t> value;
};

// Everything that lasts between requests. Assigning a fresh GameCenterState, as ResetGameCenter
// does, returns all of it to the starting point at once.
struct GameCenterState
{
    // Remembers that the lookup was made, even when it gave null, so a missing service is not
    // searched for again on each request.
    bool lookedUp = false;
    pal::GameService* service = nullptr;
    Ref<ScriptObject> localUserImage;
    // Written together with localUserImage under the state lock. The wrapper alone does not tell
    // whether its texture still exists; this id can be looked up to find out. 0 means no image is
    // stored.
    InstanceID localUserImageID = 0;
    // Set while the service's sign-in screen is up, so that the handler's next call without a
    // screen knows it has something to dismiss and focus to give back.
    bool presentedSignIn = false;
    std::shared_ptr<pal::GsViewController> signInScreen;
    // Achievement cache by identifier; absent until achievements were loaded once.
    std::optional<std::map<std::string, pal::GsAchievementPtr>> cache;
    // Copied into an achievement at the moment it is reported. Changing it does not touch reports
    // already sent.
    bool showCompletionBanner = false;
    // The shown screen of each kind (achievements, leaderboards).
    std::shared_ptr<pal::GsViewController> achievementsScreen, leaderboardScreen;
};

GameCenterState& GcState()
{
    static GameCenterState s_State;
    return s_State;
}

// The queue and its lock live for the whole process; the lock is never held
// while script code runs.
Mutex& GcQueueMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}
std::deque<QueuedCallback>& GcQueue()
{
    static std::deque<QueuedCallback> s_Queue;
    return s_Queue;
}

// The cache and the state are touched from completions on the service's threads too.
Mutex& GcStateMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

// Looks the service up on first use and returns the stored result afterwards, null included. It
// takes the state lock itself, so the functions here call it outside their own locked blocks; keep
// it that way when adding calls.
pal::GameService* GcService()
{
    MutexLock lock(GcStateMutex());
    GameCenterState& s = GcState();
    if (!s.lookedUp)
    {
        s.lookedUp = true;
        s.service = pal::LoadGameService();
    }
    return s.service;
}

// ---- Calling script code --------------------------------------------------------

// Attaches a thread other than the main thread to the script runtime for a call.
class ScriptingThreadAttachScope
{
public:
    // On the main thread m_Thread stays null, and the destructor then detaches nothing. The main
    // thread's own attachment must survive the call.
    ScriptingThreadAttachScope() : m_Thread(CurrentThreadIsMainThread() ? nullptr : ScriptingThreadAttach(ScriptingGetDomain())) {}
    ~ScriptingThreadAttachScope()
    {
        if (m_Thread)
            ScriptingThreadDetach(m_Thread);
    }
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

private:
    ScriptingThread* m_Thread;
};

const OrvanEngine::ScriptClass* GcPlatformClass()
{
    return ScriptingClassFromName(nullptr, kGameCenterNamespace, "GameCenterPlatform");
}

// A method the build lacks makes the call do nothing.
template <class AddArguments>
void InvokeGcMethod(const OrvanEngine::ScriptClass* klass, ScriptObject* target, const char* method, AddArguments add)
{
    if (!klass)
        return;
    const OrvanEngine::ScriptMethod* m = FindScriptMethodInClass(klass, method);
    if (!m)
        return;
    // Declared before the invocation, so it is destroyed after it: arguments are added, the method
    // runs and the invocation is torn down while the thread is still attached.
    ScriptingThreadAttachScope attach;
    ScriptingInvocation invocation(target, ScriptingMethodEntry{m, 0});
    add(invocation);
    invocation.Invoke();
}

// These overloads call the script method at once on the calling thread, with no target object.
// QueueGameCenterCallback is the counterpart that leaves the call to the player loop.
void InvokeGameCenterCallback(const char* method)
{
    InvokeGcMethod(GcPlatformClass(), nullptr, method, [](ScriptingInvocation&) {});
}
void InvokeGameCenterCallback(const char* method, int32_t value)
{
    InvokeGcMethod(GcPlatformClass(), nullptr, method, [value](ScriptingInvocation& i) { i.AddInt(value); });
}
void InvokeGameCenterCallback(const char* method, ScriptObject* object)
{
    InvokeGcMethod(GcPlatformClass(), nullptr, method, [object](ScriptingInvocation& i) { i.AddObject(object); });
}
void InvokeGameCenterCallback(const char* method, ScriptObject* object, int32_t value)
{
    InvokeGcMethod(GcPlatformClass(), nullptr, method, [object, value](ScriptingInvocation& i) {
        i.AddObject(object);
        i.AddInt(value);
    });
}

// ---- Textures for scripts -------------------------------------------------------

Texture2D* CreateTexture2DObject(MemoryLabel label)
{
    return static_cast<Texture2D*>(CreateObjectFromCode(ClassID(Texture2D), label));
}

// A script wrapper together with the instance ID of its texture. Both stay empty, null and 0, when
// no texture object could be created.
struct ScriptTexture
{
    Ref<ScriptObject> wrapper;
    InstanceID id = 0;
};

ScriptTexture WrapTexture(Texture2D* texture)
{
    ScriptTexture t;
    if (texture)
    {
        t.id = texture->GetInstanceID();
        t.wrapper = GetScriptingObjectFor(texture);
    }
    return t;
}

// Stands in wherever no photo is available, so scripts get an image object even before or without
// a download. The contents are only sized here; no pixels are written.
ScriptTexture CreatePlaceholderImage()
{
    Texture2D* texture = CreateTexture2DObject(kMemTexture);
    if (texture)
        texture->InitTexture(76, 76, kTexFormatARGB32, 0, 1);
    return WrapTexture(texture);
}

// Sizes the texture from the image's own dimensions, then decodes the PNG bytes into it. If sizing
// fails or there are no bytes, decoding is skipped and the texture is still wrapped; only a failed
// object creation gives an empty result.
ScriptTexture CreateTextureFromImage(const pal::GsImage& image)
{
    Texture2D* texture = CreateTexture2DObject(kMemTexture);
    if (!texture)
        return {};
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    if (texture->InitTexture(w, h, kTexFormatARGB32, 0, 1) && !image.png.empty())
        LoadImage(*texture, image.png.data(), image.png.size(), false, false);
    return WrapTexture(texture);
}

// The photo when one came (also with an error), else the placeholder.
ScriptTexture TextureForPhoto(const pal::GsImagePtr& photo)
{
    return photo ? CreateTextureFromImage(*photo) : CreatePlaceholderImage();
}

// ---- Records ---------------------------------------------------------------------

Ref<String> GcText(const std::string& s) { return ScriptingStringNewLength(s.data(), s.size()); }

// The records hold 32-bit seconds: a date past 2038 (or before 1901) gives the
// nearest one they can hold, not whatever an out-of-range conversion makes of it.
int32_t GcSeconds(double secondsSince1970)
{
    // NaN is the one value that differs from itself. It would pass both range checks below as
    // false and reach the cast, which is undefined for it, so it becomes 0 here.
    if (!(secondsSince1970 == secondsSince1970))
        return 0;
    // Compared as doubles before the cast. 4102444800, the start of the year 2100, gives
    // 2147483647, while an in-range 1.9 goes through to the cast and gives 1.
    if (secondsSince1970 >= 2147483647.0)
        return INT32_MAX;
    if (secondsSince1970 <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(secondsSince1970);
}

// A date as the platform describes it in its log lines: "2017-07-14 02:40:00 +0000".
std::string GcDateDescription(double secondsSince1970)
{
    // Infinity and NaN cannot be cast to time_t. The bound of 2.5e11 seconds is about 7922 years,
    // so the latest accepted date falls in the year 9892 and the year keeps four digits.
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > 2.5e11)
        return "(invalid date)";
    // Rounds down rather than toward zero, so times before 1970 land in the right second: -0.5
    // becomes -1 and prints as 1969-12-31 23:59:59.
    const time_t whole = static_cast<time_t>(std::floor(secondsSince1970));
    std::tm t{};
    gmtime_r(&whole, &t);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &t);
    return text;
}

Ref<gc::GcScoreData> FillScoreData(const pal::GsScore& s)
{
    Ref<gc::GcScoreData> d = New<gc::GcScoreData>();
    d->m_Category = GcText(s.leaderboardID);
    // The 64-bit score travels as two 32-bit halves. 5000000000 gives high 1 and low 705032704,
    // since 4294967296 + 705032704 is the score; -1 gives -1 in both. Going through unsigned types
    // makes the shift bring in zeros and leaves the sign bit as plain data.
    d->m_ValueLow = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(s.value)));
    d->m_ValueHigh = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(s.value) >> 32));
    d->m_Date = GcSeconds(s.date);
    d->m_FormattedValue = GcText(s.formattedValue);
    d->m_PlayerID = GcText(s.playerID);
    d->m_Rank = s.rank;
    return d;
}

Ref<gc::GcAchievementData> FillAchievementData(const pal::GsAchievement& a)
{
    Ref<gc::GcAchievementData> d = New<gc::GcAchievementData>();
    d->m_Identifier = GcText(a.identifier);
    d->m_PercentCompleted = a.percentComplete;
    d->m_Completed = a.completed ? 1 : 0;
    d->m_Hidden = a.hidden ? 1 : 0;
    d->m_LastReportedDate = GcSeconds(a.lastReportedDate);
    return d;
}

std::string DescribeError(const pal::GsError& error) { return error ? error->description : std::string(); }

// ---- Screens ----------------------------------------------------------------------

pal::ViewController* RootViewController()
{
    pal::Window* w = pal::KeyWindow();
    return w && w->RootViewController() ? w->RootViewController().get() : nullptr;
}

// Creates the view controller on first presentation and reuses it after that. Without a key window
// or a root controller nothing is shown, and no error is reported.
void PresentScreen(const std::shared_ptr<pal::GsViewController>& screen)
{
    if (!screen->controller)
        screen->controller = std::make_shared<pal::ViewController>();
    if (pal::ViewController* root = RootViewController())
        root->Present(screen->controller);
}

void DismissScreen(const std::shared_ptr<pal::GsViewController>& screen)
{
    pal::ViewController* root = RootViewController();
    // Dismisses only when the root is presenting this very screen. Another controller that has
    // taken its place stays up, and a null screen is ignored.
    if (root && screen && root->PresentedViewController() == screen->controller.get())
        root->DismissPresented();
}

// ---- Users ------------------------------------------------------------------------

// One friends or users result in flight: its own count of finished photos.
struct UsersResult
{
    bool friends = false;
    size_t total = 0;
    std::atomic<size_t> finished{0};
};

// The closing step of a friends or users load, queued so that the script hears of it from the
// player loop and not from inside a completion. The friends callback takes an argument and is
// given 1, also when the list is empty.
void FinishUsersResult(bool friends)
{
    if (friends)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallback("TriggerUsersCallbackWrapper");
}

// Sends the list to the script in order: a clear with the count, then one record per player, then
// each photo as it arrives. The closing callback follows the last photo. An empty list, or no
// service, ends right after the clear.
void ProcessUsers(const std::vector<pal::GsPlayerPtr>& players, bool friends, const std::function<bool(const pal::GsPlayer&)>& isFriend)
{
    pal::GameService* service = GcService();
    InvokeGameCenterCallback(friends ? "ClearFriends" : "ClearUsers", static_cast<int32_t>(players.size()));
    if (players.empty() || !service)
    {
        FinishUsersResult(friends);
        return;
    }
    // Shared by the photo completions and freed with the last of them. The total is set before the
    // first LoadPhoto, so a photo that finishes while the loop still runs cannot be taken for the
    // last one.
    auto result = std::make_shared<UsersResult>();
    result->friends = friends;
    result->total = players.size();
    for (size_t i = 0; i < players.size(); ++i)
    {
        const pal::GsPlayerPtr& p = players[i];
        Ref<gc::GcUserProfileData> d = New<gc::GcUserProfileData>();
        // A player may have no alias; userName is then left as the new record has it.
        if (p->alias)
            d->userName = GcText(*p->alias);
        d->userID = GcText(p->playerID);
        d->isFriend = isFriend(*p) ? 1 : 0;
        d->image = CreatePlaceholderImage().wrapper;
        const int32_t index = static_cast<int32_t>(i);
        // The record goes out before its photo is requested, so the script already has an entry at
        // this index when the image for it arrives.
        InvokeGameCenterCallback(friends ? "SetFriends" : "SetUser", d.Get(), index);
        // The photo's error is not looked at: without a photo the placeholder is sent, and the
        // player still counts as finished. Otherwise one failed download would hold back the
        // closing callback for the whole list.
        service->LoadPhoto(p, 0, [result, index](pal::GsImagePtr photo, pal::GsError) {
            ScriptTexture t = TextureForPhoto(photo);
            InvokeGameCenterCallback(result->friends ? "SetFriendImage" : "SetUserImage", t.wrapper.Get(), index);
            // fetch_add returns the count before the addition. With three players the completions
            // see 0, 1 and 2 in some order, and only the one seeing 2 ends the load, whichever
            // threads they run on.
            if (result->finished.fetch_add(1) + 1 == result->total)
                FinishUsersResult(result->friends);
        });
    }
}

// Marks each player as a friend by looking its ID up in the friend list. Sorting is what makes
// binary_search valid, and the lambda holds its own copy of the sorted IDs. Friends b, a, a become
// a, b, so player a gets isFriend 1 and player c gets 0.
void ProcessNonFriendUsers(const std::vector<pal::GsPlayerPtr>& players, const std::vector<pal::GsPlayerPtr>& friendPlayers)
{
    std::vector<std::string> ids;
    ids.reserve(friendPlayers.size());
    for (const pal::GsPlayerPtr& f : friendPlayers)
        ids.push_back(f->playerID);
    // Byte-wise order of the UTF-8 text; a shorter text first on a common prefix.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ProcessUsers(players, false, [ids](const pal::GsPlayer& p) { return std::binary_search(ids.begin(), ids.end(), p.playerID); });
}

// Turns identifiers into players and passes them to ProcessUsers, which does the rest. Friends
// loads come here when the service can list only friend identifiers.
void LoadUserIds(const std::vector<std::string>& identifiers, bool friends)
{
    // No one to load ends at once, service or not. A users request naming players
    // without the service is answered by nothing, like the other requests there (the
    // script side asks only once signed in, which needs the service); a friends load
    // that lost its service on the way still ends as a failed load does.
    pal::GameService* service = GcService();
    if (identifiers.empty() || (!service && friends))
    {
        FinishUsersResult(friends);
        return;
    }
    if (!service)
        return;
    service->LoadPlayers(identifiers, [friends](std::vector<pal::GsPlayerPtr> players, pal::GsError error) {
        pal::GameService* svc = GcService();
        // A failed or empty lookup goes straight to the closing callback without a clear, so the
        // script's earlier list is not touched by it.
        if (error || players.empty() || !svc)
        {
            FinishUsersResult(friends);
            return;
        }
        // Players from a friends load are friends by definition. For a users load the flag comes
        // from the friend list if the service can supply one, else from the player's own isFriend.
        // An error while fetching that list is ignored, and the players are sent with whatever
        // list came.
        if (friends)
            ProcessUsers(players, true, [](const pal::GsPlayer&) { return true; });
        else if (svc->CanLoadFriendPlayers())
            svc->LoadFriendPlayers([players](std::vector<pal::GsPlayerPtr> friendPlayers, pal::GsError) { ProcessNonFriendUsers(players, friendPlayers); });
        else
            ProcessUsers(players, false, [](const pal::GsPlayer& p) { return p.isFriend; });
    });
}

// ---- Achievements -----------------------------------------------------------------

struct DescriptionsResult
{
    size_t total = 0;
    std::atomic<size_t> finished{0};
};

// Reports one achievement and queues the answer for the script: 1 when the service accepted it, 0
// on an error or when the achievement or service is missing.
void SendProgress(const pal::GsAchievementPtr& achievement)
{
    pal::GameService* service = GcService();
    if (!achievement || !service)
    {
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
        return;
    }
    try
    {
        service->ReportAchievement(achievement, [](pal::GsError error) { QueueGameCenterCallback("ProgressCallbackWrapper", error ? 0 : 1); });
    }
    catch (const pal::GameServiceException& e)
    {
        // A report that could not be sent is a failure, not a success.
        pal::PlatformLog("Failed to report achievement %s\n", e.reason.c_str());
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
    }
}

// Decides under the lock whether there is progress to report and sends it after the lock is
// released. SendProgress calls GcService, which takes the same lock.
void ReportProgressWithCache(const std::string& identifier, double percent)
{
    pal::GsAchievementPtr toReport;
    {
        MutexLock lock(GcStateMutex());
        GameCenterState& s = GcState();
        // The caller has seen or filled a cache, but a reset can drop it before this lock is
        // taken, so an empty one is made if needed.
        if (!s.cache)
            s.cache.emplace();
        auto it = s.cache->find(identifier);
        if (it != s.cache->end())
        {
            pal::GsAchievementPtr& cached = it->second;
            // Progress only moves up. With 40 cached, 60 is stored and reported, while 40 or 30 is
            // not; once 100 is cached nothing more is sent.
            if (cached->percentComplete < 100.0 && percent > cached->percentComplete)
            {
                cached->showsCompletionBanner = s.showCompletionBanner;
                cached->percentComplete = percent;
                toReport = cached;
            }
        }
        else
        {
            // An identifier the cache does not know is added and reported whatever its percentage,
            // 0 included.
            auto a = std::make_shared<pal::GsAchievement>();
            a->identifier = identifier;
            a->percentComplete = percent;
            a->showsCompletionBanner = s.showCompletionBanner;
            s.cache->emplace(identifier, a);
            toReport = a;
        }
    }
    // Nothing to report is still answered, with 0, so a script waiting on its progress callback is
    // not left hanging.
    if (toReport)
        SendProgress(toReport);
    else
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
}

// ---- Leaderboards -----------------------------------------------------------------

// The native companion of a script leaderboard. Completions hold it shared, so a
// Dispose before the scores arrive leaves them nothing to write into.
struct NativeLeaderboard
{
    pal::GsLeaderboardPtr leaderboard;
    OrvanEngine::WeakRef<gc::GcLeaderboard> script;
};
using NativeLeaderboardHolder = std::shared_ptr<NativeLeaderboard>;

// The script object's integer field holds the address of a heap-allocated shared pointer. A field
// of 0 converts to null, the same result as for a null object.
NativeLeaderboardHolder* HolderOf(const gc::GcLeaderboard* self)
{
    return self ? reinterpret_cast<NativeLeaderboardHolder*>(self->m_InternalLeaderboard) : nullptr;
}

// Frees any earlier holder before storing the new one; overwriting the field without that would
// leak it. The field then owns the allocation until GameCenterLeaderboardDispose deletes it.
void SetLeaderboardOf(gc::GcLeaderboard* self, NativeLeaderboardHolder holder)
{
    GameCenterLeaderboardDispose(self);
    self->m_InternalLeaderboard = reinterpret_cast<intptr_t>(new NativeLeaderboardHolder(std::move(holder)));
}

// Looks the method up on the leaderboard's own class and calls it on that instance, unlike the
// platform callbacks, which have no target.
void InvokeOnLeaderboard(gc::GcLeaderboard* target, const char* method, const std::function<void(ScriptingInvocation&)>& add)
{
    InvokeGcMethod(target->GetScriptClass(), target, method, add);
}

// Serves both kinds of score request. With a native companion the results go into the script
// leaderboard and a success flag is queued; with null the array itself is passed to
// ScoreLoaderCallbackWrapper. Without a service it returns with no callback.
void LoadLeaderboardScores(const pal::GsLeaderboardPtr& leaderboard, NativeLeaderboardHolder native)
{
    pal::GameService* service = GcService();
    if (!service)
        return;
    service->LoadScores(leaderboard, [leaderboard, native](std::vector<pal::GsScore> scores, pal::GsError error) {
        ScriptingThreadAttachScope attach;
        // Taken once as a strong reference, so the script leaderboard stays alive through all the
        // setters below. It is empty if the object has already been collected.
        Ref<gc::GcLeaderboard> script = native ? native->script.Lock() : Ref<gc::GcLeaderboard>();
        const bool forScript = native != nullptr;
        // An error gives an empty array rather than null, so the loader callback at the end gets
        // an array either way.
        Ref<Array<Ref<gc::GcScoreData>>> array = New<Array<Ref<gc::GcScoreData>>>(error ? 0 : static_cast<int32_t>(scores.size()));
        if (error)
        {
            pal::PlatformLog("Failed to load scores %s\n", DescribeError(error).c_str());
            if (forScript)
                QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
        }
        else
        {
            for (size_t i = 0; i < scores.size(); ++i)
            {
                const pal::GsScore& s = scores[i];
                pal::PlatformLog("Nr %d: %s - %s - %s\n", static_cast<int>(i), s.playerID.c_str(), s.formattedValue.c_str(), GcDateDescription(s.date).c_str());
                (*array)[static_cast<int32_t>(i)] = FillScoreData(s);
            }
            if (forScript)
            {
                // A collected leaderboard gets no setters, but the callback below is still queued
                // with 1 because the load itself succeeded.
                if (script)
                {
                    // The setters run directly and the callback is queued after them, so the
                    // script finds scores, range and title in place when it is told of success.
                    InvokeOnLeaderboard(script.Get(), "SetScores", [&](ScriptingInvocation& i) { i.AddArray(array.Get()); });
                    // The local player's score is optional. Without one SetLocalScore is not
                    // called, and the script keeps the value it had.
                    if (leaderboard->localPlayerScore)
                    {
                        Ref<gc::GcScoreData> local = FillScoreData(*leaderboard->localPlayerScore);
                        InvokeOnLeaderboard(script.Get(), "SetLocalScore", [&](ScriptingInvocation& i) { i.AddObject(local.Get()); });
                    }
                    const int32_t maxRange = static_cast<int32_t>(leaderboard->maxRange);
                    InvokeOnLeaderboard(script.Get(), "SetMaxRange", [&](ScriptingInvocation& i) { i.AddInt(maxRange); });
                    Ref<String> title = GcText(leaderboard->title);
                    InvokeOnLeaderboard(script.Get(), "SetTitle", [&](ScriptingInvocation& i) { i.AddObject(title.Get()); });
                }
                QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
            }
        }
        // Reached after an error as well as a success. The error is visible to the script only as
        // an array of length 0.
        if (!forScript)
            InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", array.Get());
    });
}

std::vector<std::string> CopyIdentifiers(const std::vector<std::string>& ids) { return ids; }
} // namespace

// ---- The queue ----------------------------------------------------------------------

void QueueGameCenterCallback(const char* method, int32_t value)
{
    MutexLock lock(GcQueueMutex());
    GcQueue().push_back({method, value});
}

void QueueGameCenterCallback(const char* method)
{
    MutexLock lock(GcQueueMutex());
    GcQueue().push_back({method, std::nullopt});
}

// Delivers at most one entry per call, oldest first, so results keep the order in which they were
// queued. An empty queue makes it return at once. It is the function installed in the player
// loop's services.
void DeliverGameCenterCallback()
{
    // The entry is taken under the lock and delivered after it: a script callback
    // that queues, or a completion queuing on another thread meanwhile, must not
    // wait for the callback to end.
    QueuedCallback entry{};
    {
        MutexLock lock(GcQueueMutex());
        if (GcQueue().empty())
            return;
        entry = GcQueue().front();
        GcQueue().pop_front();
    }
    if (entry.value)
        InvokeGameCenterCallback(entry.method, *entry.value);
    else
        InvokeGameCenterCallback(entry.method);
}

size_t GameCenterQueuedCallbackCount()
{
    MutexLock lock(GcQueueMutex());
    return GcQueue().size();
}

// ---- Sign-in and the local player ------------------------------------------------------

void GameCenterAuthenticate()
{
    pal::GameService* service = GcService();
    if (!service)
    {
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (service->IsAuthenticated())
    {
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", 1);
        return;
    }
    // The handler and the photo's completion may run on the service's threads: the
    // state is changed under its lock, the screen and focus messages after it.
    auto handler = [](std::shared_ptr<pal::GsViewController> viewController, pal::GsError) {
        pal::GameService* svc = GcService();
        if (!svc)
            return;
        // A view controller means the service wants the player to sign in. It is stored and shown,
        // focus is taken from the player, and no answer is queued yet; that follows when the
        // handler runs again without a screen.
        if (viewController)
        {
            {
                MutexLock lock(GcStateMutex());
                GcState().presentedSignIn = true;
                GcState().signInScreen = viewController;
            }
            PresentScreen(viewController);
            SetPlayerFocus(false);
            return;
        }
        bool presented = false;
        std::shared_ptr<pal::GsViewController> shown;
        {
            // Taking the screen and clearing the flag in one locked step makes a single call
            // responsible for dismissing it. A later call finds presentedSignIn false and leaves
            // the focus alone.
            MutexLock lock(GcStateMutex());
            GameCenterState& s = GcState();
            presented = s.presentedSignIn;
            shown = std::move(s.signInScreen);
            s.signInScreen.reset();
            s.presentedSignIn = false;
        }
        if (presented)
        {
            DismissScreen(shown);
            SetPlayerFocus(true);
        }
        if (svc->IsAuthenticated())
        {
            // The answer waits for the photo, and the image is stored before the callback is
            // queued, so a script reading the user image from that callback gets this one. A
            // failed photo stores the placeholder and still answers 1, as the sign-in itself
            // succeeded.
            svc->LoadPhoto(svc->LocalPlayer(), 0, [](pal::GsImagePtr photo, pal::GsError) {
                ScriptTexture t = TextureForPhoto(photo);
                {
                    MutexLock lock(GcStateMutex());
                    GcState().localUserImage = t.wrapper;
                    GcState().localUserImageID = t.id;
                }
                QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
            });
        }
        else
            QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
    };
    // Services with a handler property may call it more than once, first with a screen and later
    // without. The other kind only reports completion, which is fed to the same handler with no
    // screen.
    if (service->HasAuthenticateHandler())
        service->SetAuthenticateHandler(handler);
    else
        service->AuthenticateWithCompletion([handler](pal::GsError error) { handler(nullptr, error); });
}

bool GameCenterAuthenticated()
{
    pal::GameService* service = GcService();
    return service && service->IsAuthenticated();
}

// Empty when there is no service, no local player or no alias.
std::string GameCenterUserName()
{
    pal::GameService* service = GcService();
    pal::GsPlayerPtr p = service ? service->LocalPlayer() : nullptr;
    return p && p->alias ? *p->alias : std::string();
}

std::string GameCenterUserID()
{
    pal::GameService* service = GcService();
    pal::GsPlayerPtr p = service ? service->LocalPlayer() : nullptr;
    return p ? p->playerID : std::string();
}

bool GameCenterUnderage()
{
    pal::GameService* service = GcService();
    pal::GsPlayerPtr p = service ? service->LocalPlayer() : nullptr;
    return p && p->underage;
}

// Returns the stored image only while the player is signed in and its texture still exists. In
// every other case a new placeholder is made and stored, replacing the earlier image.
Ref<ScriptObject> GameCenterUserImage()
{
    if (GameCenterAuthenticated())
    {
        Ref<ScriptObject> stored;
        InstanceID id = 0;
        {
            MutexLock lock(GcStateMutex());
            stored = GcState().localUserImage;
            id = GcState().localUserImageID;
        }
        // The texture can be destroyed while its script wrapper lives on. Looking the ID up finds
        // this out, and a wrapper without a texture is not handed back.
        if (id && FindObjectByInstanceID(id))
            return stored;
    }
    ScriptTexture t = CreatePlaceholderImage();
    MutexLock lock(GcStateMutex());
    GcState().localUserImage = t.wrapper;
    GcState().localUserImageID = t.id;
    return t.wrapper;
}

// Finds the texture through its ID and checks its type before the cast. The result is null when
// nothing is stored or the object is gone, and unlike GameCenterUserImage this makes no
// placeholder.
Texture2D* GameCenterStoredUserImage()
{
    InstanceID id = 0;
    {
        MutexLock lock(GcStateMutex());
        id = GcState().localUserImageID;
    }
    ::Object* o = id ? FindObjectByInstanceID(id) : nullptr;
    return o && o->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(o) : nullptr;
}

// ---- Friends and users ------------------------------------------------------------------

void GameCenterLoadFriends()
{
    if (!GameCenterAuthenticated())
    {
        InvokeGameCenterCallback("FriendsCallbackWrapper", 0);
        return;
    }
    pal::GameService* service = GcService();
    if (service->CanLoadFriendPlayers())
        service->LoadFriendPlayers([](std::vector<pal::GsPlayerPtr> players, pal::GsError) {
            ProcessUsers(players, true, [](const pal::GsPlayer&) { return true; });
        });
    else
        service->LoadFriendIdentifiers([](std::vector<std::string> ids, pal::GsError) { LoadUserIds(ids, true); });
}

void GameCenterLoadUsers(const std::vector<std::string>& identifiers) { LoadUserIds(CopyIdentifiers(identifiers), false); }

// ---- Achievements -------------------------------------------------------------------------

void GameCenterLoadAchievementDescriptions()
{
    pal::GameService* service = GcService();
    if (!service)
        return;
    service->LoadAchievementDescriptions([](std::vector<pal::GsAchievementDescriptionPtr> descriptions, pal::GsError error) {
        if (error)
        {
            pal::PlatformLog("Failed to load achievement descriptions %s\n", DescribeError(error).c_str());
            // Both calls are queued so that they keep their order: the clear is delivered first
            // and the trigger by the next delivery. The script ends with an empty list.
            QueueGameCenterCallback("ClearAchievementDescriptions", 0);
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        InvokeGameCenterCallback("ClearAchievementDescriptions", static_cast<int32_t>(descriptions.size()));
        if (descriptions.empty())
        {
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        auto result = std::make_shared<DescriptionsResult>();
        result->total = descriptions.size();
        pal::GameService* svc = GcService();
        for (size_t i = 0; i < descriptions.size(); ++i)
        {
            const pal::GsAchievementDescription& a = *descriptions[i];
            Ref<gc::GcAchievementDescriptionData> d = New<gc::GcAchievementDescriptionData>();
            d->m_Identifier = GcText(a.identifier);
            d->m_Title = GcText(a.title);
            d->m_AchievedDescription = GcText(a.achievedDescription);
            d->m_UnachievedDescription = GcText(a.unachievedDescription);
            d->m_Hidden = a.hidden ? 1 : 0;
            d->m_Points = a.maximumPoints;
            const int32_t index = static_cast<int32_t>(i);
            InvokeGameCenterCallback("SetAchievementDescription", d.Get(), index);
            svc->LoadAchievementImage(descriptions[i], [result, index](pal::GsImagePtr image, pal::GsError imageError) {
                // Without an image no setter is called, so the script's entry keeps what it had.
                // The image is still counted as finished below, or the closing trigger would never
                // be queued.
                if (!imageError && image)
                {
                    ScriptTexture t = CreateTextureFromImage(*image);
                    InvokeGameCenterCallback("SetAchievementDescriptionImage", t.wrapper.Get(), index);
                }
                if (result->finished.fetch_add(1) + 1 == result->total)
                    QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            });
        }
    });
}

void GameCenterLoadAchievements()
{
    pal::GameService* service = GcService();
    if (!service)
        return;
    service->LoadAchievements([](std::vector<pal::GsAchievementPtr> achievements, pal::GsError error) {
        if (error)
        {
            pal::PlatformLog("Failed to load achievements %s\n", DescribeError(error).c_str());
            // The script gets an empty array on failure, and the cache is left as it was.
            InvokeGameCenterCallback("AchievementCallbackWrapper", New<Array<Ref<gc::GcAchievementData>>>(0).Get());
            return;
        }
        Ref<Array<Ref<gc::GcAchievementData>>> array = New<Array<Ref<gc::GcAchievementData>>>(static_cast<int32_t>(achievements.size()));
        {
            MutexLock lock(GcStateMutex());
            // Replaces the whole cache, so identifiers the service no longer returns disappear
            // from it. If one identifier appears twice, the later achievement wins in the cache
            // while both stay in the array.
            std::map<std::string, pal::GsAchievementPtr>& cache = GcState().cache.emplace();
            for (size_t i = 0; i < achievements.size(); ++i)
            {
                const pal::GsAchievement& a = *achievements[i];
                pal::PlatformLog("Nr %d: %s - %d - %s\n", static_cast<int>(i), a.identifier.c_str(), a.completed ? 1 : 0, GcDateDescription(a.lastReportedDate).c_str());
                cache[a.identifier] = achievements[i];
                (*array)[static_cast<int32_t>(i)] = FillAchievementData(a);
            }
        }
        // Called after the lock is released, because the script may report progress from this
        // callback and that takes the same lock.
        InvokeGameCenterCallback("AchievementCallbackWrapper", array.Get());
    });
}

// Progress is compared against the cache, so the first report loads the achievements and later
// ones use what is cached. Without a service nothing is sent and no callback follows.
void GameCenterReportProgress(const std::string& identifier, double percent)
{
    pal::GameService* service = GcService();
    if (!service)
        return;
    bool haveCache;
    {
        MutexLock lock(GcStateMutex());
        haveCache = GcState().cache.has_value();
    }
    if (haveCache)
    {
        ReportProgressWithCache(identifier, percent);
        return;
    }
    service->LoadAchievements([identifier, percent](std::vector<pal::GsAchievementPtr> achievements, pal::GsError error) {
        if (error)
        {
            // Without the cache nothing is sent; the script still gets its answer.
            pal::PlatformLog("Failed to load achievements %s\n", DescribeError(error).c_str());
            QueueGameCenterCallback("ProgressCallbackWrapper", 0);
            return;
        }
        {
            MutexLock lock(GcStateMutex());
            // Two early reports can both start a load. The first to finish fills the cache and the
            // second keeps it. Refilling could put an older percentage, say 20, over the 60 the
            // first report has just stored.
            if (!GcState().cache)
            {
                std::map<std::string, pal::GsAchievementPtr>& cache = GcState().cache.emplace();
                for (const pal::GsAchievementPtr& a : achievements)
                    cache[a->identifier] = a;
            }
        }
        ReportProgressWithCache(identifier, percent);
    });
}

void GameCenterResetAllAchievements()
{
    pal::GameService* service = GcService();
    if (!service)
        return;
    service->ResetAchievements([](pal::GsError error) { QueueGameCenterCallback("TriggerResetAchievementCallback", error ? 0 : 1); });
}

// Only stores the flag; it takes effect with the next progress report.
void GameCenterShowDefaultAchievementBanner(bool show)
{
    MutexLock lock(GcStateMutex());
    GcState().showCompletionBanner = show;
}

// ---- Scores -------------------------------------------------------------------------------

void GameCenterReportScore(int64_t score, const std::string& leaderboardID)
{
    pal::GameService* service = GcService();
    if (!service)
        return;
    pal::GsScore s;
    s.leaderboardID = leaderboardID;
    s.value = score;
    pal::GsPlayerPtr local = service->LocalPlayer();
    if (local)
        s.playerID = local->playerID;
    auto completion = [](pal::GsError error) { QueueGameCenterCallback("ScoreCallbackWrapper", error ? 0 : 1); };
    if (service->HasBatchScoreReport())
        service->ReportScores({s}, completion);
    else
        service->ReportScore(s, completion);
}

// Loads with no script leaderboard behind it; the null companion makes LoadLeaderboardScores hand
// the array to the platform class.
void GameCenterLoadScores(const std::string& leaderboardID)
{
    if (!GcService())
        return;
    auto leaderboard = std::make_shared<pal::GsLeaderboard>();
    leaderboard->identifier = leaderboardID;
    leaderboard->timeScope = 2;
    leaderboard->rangeLocation = 1;
    leaderboard->rangeLength = 1;
    LoadLeaderboardScores(leaderboard, nullptr);
}

void GameCenterLeaderboardLoadScores(ScriptLeaderboard* self, const std::string& leaderboardID, int32_t from, int32_t count, int32_t playerScope,
                                     int32_t timeScope)
{
    if (!self || !GcService())
        return;
    auto native = std::make_shared<NativeLeaderboard>();
    native->leaderboard = std::make_shared<pal::GsLeaderboard>();
    // Held weakly, because the script object owns this companion through its holder and a pending
    // load must not keep the script object alive.
    native->script = OrvanEngine::WeakRef<gc::GcLeaderboard>(self);
    // Attached before the load starts, so GameCenterLeaderboardLoading can answer for it at once.
    // Any companion from an earlier load is released here, while that load's completion keeps its
    // own share until it ends.
    SetLeaderboardOf(self, native);
    pal::GsLeaderboard& lb = *native->leaderboard;
    lb.identifier = leaderboardID;
    lb.timeScope = timeScope;
    lb.playerScope = playerScope;
    lb.rangeLocation = from;
    lb.rangeLength = count;
    LoadLeaderboardScores(native->leaderboard, native);
}

void GameCenterLeaderboardLoadScoresWithUsers(ScriptLeaderboard* self, const std::string& leaderboardID, int32_t timeScope,
                                              const std::vector<std::string>& identifiers)
{
    pal::GameService* service = GcService();
    if (!self || !service)
        return;
    auto native = std::make_shared<NativeLeaderboard>();
    native->leaderboard = std::make_shared<pal::GsLeaderboard>();
    native->script = OrvanEngine::WeakRef<gc::GcLeaderboard>(self);
    SetLeaderboardOf(self, native);
    // Shared by both routes below. The native companion is captured by value, so it stays alive
    // while the player lookup is still running.
    auto start = [native, leaderboardID, timeScope](std::vector<std::string> players) {
        pal::GsLeaderboard& lb = *native->leaderboard;
        lb.playerIDs = std::move(players);
        lb.identifier = leaderboardID;
        lb.timeScope = timeScope;
        lb.playerScope = 0;
        lb.rangeLocation = 1;
        lb.rangeLength = 10;
        LoadLeaderboardScores(native->leaderboard, native);
    };
    if (service->CanLoadPlayersForIdentifiers())
        service->LoadPlayers(identifiers, [start](std::vector<pal::GsPlayerPtr> players, pal::GsError error) {
            std::vector<std::string> ids;
            // A failed lookup is logged and the score load still starts, with an empty player
            // list, so the outcome reaches the script through the usual leaderboard callback.
            if (error)
                pal::PlatformLog("Failed to init leaderboard with player ids %s\n", DescribeError(error).c_str());
            else
                for (const pal::GsPlayerPtr& p : players)
                    ids.push_back(p->playerID);
            start(std::move(ids));
        });
    else
        start(identifiers);
}

// False for a null object, for one never loaded and for one already disposed, as none of these has
// a holder to ask.
bool GameCenterLeaderboardLoading(const ScriptLeaderboard* self)
{
    NativeLeaderboardHolder* holder = HolderOf(self);
    return holder && *holder && (*holder)->leaderboard && (*holder)->leaderboard->loading;
}

// Deletes the holder, not necessarily the companion: a completion in flight keeps its own share.
// The field is set to 0 first, so a second call finds nothing and returns.
void GameCenterLeaderboardDispose(ScriptLeaderboard* self)
{
    NativeLeaderboardHolder* holder = HolderOf(self);
    if (!holder)
        return;
    self->m_InternalLeaderboard = 0;
    delete holder;
}

// ---- Screens ------------------------------------------------------------------------------

namespace
{
// Shows one screen per slot: while the slot is filled, further requests do nothing. Player focus
// is taken when the screen goes up and given back when it finishes.
void ShowScreen(std::shared_ptr<pal::GsViewController>& slot, int viewState)
{
    pal::GameService* service = GcService();
    if (!service || slot)
        return;
    slot = service->CreateGameCenterViewController(viewState);
    if (!slot)
        return;
    // The slot belongs to the static state object, so its address stays valid for as long as the
    // screen can call didFinish. The local copy in the callback keeps the screen, and with it the
    // running callback, alive until the end.
    std::shared_ptr<pal::GsViewController>* where = &slot;
    slot->didFinish = [where] {
        // The instance goes first; dismissing drops the screen's last holders.
        std::shared_ptr<pal::GsViewController> screen = std::move(*where);
        where->reset();
        DismissScreen(screen);
        SetPlayerFocus(true);
    };
    PresentScreen(slot);
    SetPlayerFocus(false);
}
} // namespace

void GameCenterShowAchievementsUI() { ShowScreen(GcState().achievementsScreen, 1); }
void GameCenterShowLeaderboardUI() { ShowScreen(GcState().leaderboardScreen, 0); }
void GameCenterShowSpecificLeaderboardUI(const std::string&, int32_t) { ShowScreen(GcState().leaderboardScreen, 0); }

// ---- Life ---------------------------------------------------------------------------------

void ResetGameCenter()
{
    {
        MutexLock lock(GcStateMutex());
        GameCenterState& s = GcState();
        // Something else may still hold a screen after the state is dropped. Clearing didFinish
        // first keeps a late finish from emptying a slot that a new screen may have taken since.
        if (s.achievementsScreen)
            s.achievementsScreen->didFinish = nullptr;
        if (s.leaderboardScreen)
            s.leaderboardScreen->didFinish = nullptr;
        s = GameCenterState();
    }
    // Results still waiting are dropped, not delivered. This lock is taken only after the state
    // lock is released, so the two are not held together here.
    MutexLock lock(GcQueueMutex());
    GcQueue().clear();
}

// Can be called more than once: an already installed delivery function is kept, and the static
// flag registers the shutdown callbacks a single time.
void InstallGameServiceEngineServices()
{
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (!loop.deliverGameServiceResult)
        loop.deliverGameServiceResult = &DeliverGameCenterCallback;
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Registered = true;
        // The script objects it holds go before the scripting runtime does, and
        // so do the script side's received records and leaderboard loads.
        GetEngineCallbacks().playerShutdown.Register(&ResetGameCenter);
        GetEngineCallbacks().playerShutdown.Register(+[] { gc::GameCenterPlatform::Results() = gc::GameCenterPlatform::Received(); });
    }
}
