/*
 * Sends sign-in, friend, achievement, score and leaderboard requests to the engine's native side
 * and turns its answers into script objects. A request stores its callback in the one Received
 * record behind Results(), then makes an internal call; the native side answers through the static
 * methods registered at the end. Friends, users and achievement descriptions arrive in steps: a
 * Clear call sizes the list, Set calls fill the slots, a Trigger call runs the callback.
 * Achievements and scores arrive as whole arrays and are converted in one go. Leaderboard loads go
 * through GcLeaderboard objects, which receive their scores directly.
 */
#include "ScriptApi/GameCenterPlatform.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Debug.h"

namespace OrvanEngine::SocialPlatforms::GameCenter
{
namespace
{
// The text after the class name spells the method's script signature, while the InternalCall
// template argument gives the C++ one. A parameter change has to be made in both, or the name
// looked up and the types passed no longer agree.
#define GC_CALL(name) "OrvanEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name
#define GCLB_CALL(name) "OrvanEngine.SocialPlatforms.GameCenter.GcLeaderboard::" name

// An answer list of exactly the size (kept when it already has it).
template <class T>
void ResizeAnswerList(Ref<Array<Ref<T>>>& list, int32_t size)
{
    // A negative size from the native side counts as 0, so -3 gives an empty list and not an
    // invalid allocation.
    if (size < 0)
        size = 0;
    // A list of 3 asked for 5 slots is replaced by a new list; asked for 3 it stays the same
    // object, and its slots hold their former entries until Set calls overwrite them.
    if (!list || list->Length() != size)
        list = New<Array<Ref<T>>>(size);
}

template <class F, class... A>
void RunCallback(const F& f, A&&... args)
{
    // A copy: the callback may make a request that replaces the stored one.
    const F callback = f;
    // An empty callback is allowed here: a request made without one is still sent, and its answer
    // ends quietly.
    if (callback)
        callback(std::forward<A>(args)...);
}
} // namespace

void GameCenterPlatform::Internal_Authenticate()
{
    // As a function-local static, the call object is built on the first use and reused after that;
    // the same pattern serves the other internal calls here.
    static InternalCall<void()> ic{GC_CALL("Internal_Authenticate()")};
    ic();
}
bool GameCenterPlatform::Internal_Authenticated()
{
    static InternalCall<bool()> ic{GC_CALL("Internal_Authenticated()")};
    return ic();
}
Ref<String> GameCenterPlatform::Internal_UserName()
{
    static InternalCall<Ref<String>()> ic{GC_CALL("Internal_UserName()")};
    return ic();
}
Ref<String> GameCenterPlatform::Internal_UserID()
{
    static InternalCall<Ref<String>()> ic{GC_CALL("Internal_UserID()")};
    return ic();
}
bool GameCenterPlatform::Internal_Underage()
{
    static InternalCall<bool()> ic{GC_CALL("Internal_Underage()")};
    return ic();
}
Ref<ScriptObject> GameCenterPlatform::Internal_UserImage()
{
    static InternalCall<Ref<ScriptObject>()> ic{GC_CALL("Internal_UserImage()")};
    return ic();
}
void GameCenterPlatform::Internal_LoadFriends()
{
    static InternalCall<void()> ic{GC_CALL("Internal_LoadFriends()")};
    ic();
}
// The array comes by value, so this frame holds a reference to it while the native side works with
// the raw pointer. The String parameters of the calls below work the same way.
void GameCenterPlatform::Internal_LoadUsers(Ref<Array<Ref<String>>> userIDs)
{
    static InternalCall<void(const Array<Ref<String>>*)> ic{GC_CALL("Internal_LoadUsers(System.String[])")};
    ic(userIDs.Get());
}
void GameCenterPlatform::Internal_LoadAchievementDescriptions()
{
    static InternalCall<void()> ic{GC_CALL("Internal_LoadAchievementDescriptions()")};
    ic();
}
void GameCenterPlatform::Internal_LoadAchievements()
{
    static InternalCall<void()> ic{GC_CALL("Internal_LoadAchievements()")};
    ic();
}
void GameCenterPlatform::Internal_ReportProgress(Ref<String> id, double progress)
{
    static InternalCall<void(const String*, double)> ic{GC_CALL("Internal_ReportProgress(System.String,System.Double)")};
    ic(id.Get(), progress);
}
void GameCenterPlatform::Internal_ReportScore(int64_t score, Ref<String> category)
{
    static InternalCall<void(int64_t, const String*)> ic{GC_CALL("Internal_ReportScore(System.Int64,System.String)")};
    ic(score, category.Get());
}
void GameCenterPlatform::Internal_LoadScores(Ref<String> category)
{
    static InternalCall<void(const String*)> ic{GC_CALL("Internal_LoadScores(System.String)")};
    ic(category.Get());
}
void GameCenterPlatform::Internal_ShowAchievementsUI()
{
    static InternalCall<void()> ic{GC_CALL("Internal_ShowAchievementsUI()")};
    ic();
}
void GameCenterPlatform::Internal_ShowLeaderboardUI()
{
    static InternalCall<void()> ic{GC_CALL("Internal_ShowLeaderboardUI()")};
    ic();
}
// timeScope travels as a plain integer, so nothing here checks its range.
void GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(Ref<String> leaderboardID, int32_t timeScope)
{
    static InternalCall<void(const String*, int32_t)> ic{GC_CALL("Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)")};
    ic(leaderboardID.Get(), timeScope);
}
void GameCenterPlatform::Internal_ResetAllAchievements()
{
    static InternalCall<void()> ic{GC_CALL("Internal_ResetAllAchievements()")};
    ic();
}
void GameCenterPlatform::Internal_ShowDefaultAchievementBanner(bool value)
{
    static InternalCall<void(bool)> ic{GC_CALL("Internal_ShowDefaultAchievementBanner(System.Boolean)")};
    ic(value);
}

// The single store shared by requests and answers. There is one callback slot per kind of request,
// so a second request of the same kind replaces the callback of the first, even if that one is
// still waiting.
GameCenterPlatform::Received& GameCenterPlatform::Results()
{
    static Received s_Received;
    // The received lists are empty arrays, never null, from the first look on (also
    // after a reset): an answer with nothing to fill still hands its callback a list.
    if (!s_Received.friends)
        s_Received.friends = New<Array<Ref<UserProfile>>>(0);
    if (!s_Received.users)
        s_Received.users = New<Array<Ref<UserProfile>>>(0);
    if (!s_Received.descriptions)
        s_Received.descriptions = New<Array<Ref<AchievementDescription>>>(0);
    // The reference stays valid for the life of the program, but the lists inside may be replaced
    // by a later Clear call; hold a Ref to a list to keep using it.
    return s_Received;
}

// ---- Record conversions -------------------------------------------------------------

Ref<UserProfile> GcUserProfileData::ToUserProfile() const { return New<UserProfile>(userName, userID, isFriend == 1, 3, image); }

// Converts the record and puts the profile in its slot, replacing what was there. A missing list
// or an index outside 0 to Length() - 1 is logged and the record dropped, so one bad index does
// not stop the rest of the answer.
void GcUserProfileData::AddToArray(const UserProfileArray& array, int32_t index) const
{
    if (array && index >= 0 && index < array->Length())
        (*array)[index] = ToUserProfile();
    else
        Debug::Log("Failed to add user profile: index out of range");
}

Ref<AchievementDescription> GcAchievementDescriptionData::ToAchievementDescription() const
{
    // Any nonzero m_Hidden counts as hidden, whereas isFriend in the user record has to be exactly
    // 1.
    return New<AchievementDescription>(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription, m_Hidden != 0, m_Points);
}

Ref<Achievement> GcAchievementData::ToAchievement() const
{
    // The flags become bools by a nonzero test and the date goes through the 1970-based
    // conversion; the percentage is passed on unchanged.
    return New<Achievement>(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0, DateFromSecondsSince1970(m_LastReportedDate));
}

Ref<Score> GcScoreData::ToScore() const
{
    // The numeric score comes from Value(), not from one of the two stored halves m_ValueLow and
    // m_ValueHigh; the formatted text is carried along beside it.
    return New<Score>(m_Category, Value(), m_PlayerID, DateFromSecondsSince1970(m_Date), m_FormattedValue, m_Rank);
}

namespace
{
// The element-by-element conversion of a marshalled array; a null array raises.
template <class Out, class In, class Convert>
Ref<Array<Ref<Out>>> ConvertAll(const Ref<Array<Ref<In>>>& in, Convert convert)
{
    // Checked before Length() is read. An empty array is fine and gives an empty result.
    if (!in)
        RaiseNullException("%s", "");
    Ref<Array<Ref<Out>>> out = New<Array<Ref<Out>>>(in->Length());
    for (int32_t i = 0; i < in->Length(); ++i)
    {
        // The result keeps the order and the length of the input, so a null record cannot be
        // skipped: it raises, and the partly filled result is dropped.
        const Ref<In>& record = (*in)[i];
        if (!record)
            RaiseNullException("%s", "");
        (*out)[i] = convert(*record);
    }
    return out;
}

// Guards the paths that answer at once because nobody is signed in: there a missing callback
// raises the null-reference error. A request that does go out stores the callback unchecked, and
// RunCallback later skips an empty one.
template <class F>
const F& Required(const F& callback)
{
    if (!callback)
        RaiseNullException("%s", "");
    return callback;
}
} // namespace

// ---- The local user ---------------------------------------------------------------------

void GameCenterPlatform::PopulateLocalUser()
{
    // Reads all five values from the native side into the existing LocalUser. The object is
    // created only once, so script code that already holds it sees the new values.
    Received& r = Results();
    if (!r.localUser)
        r.localUser = New<LocalUser>();
    // A reference of its own keeps the user alive through the native calls below, whatever happens
    // to the shared slot meanwhile.
    Ref<LocalUser> user = r.localUser;
    user->SetAuthenticated(Internal_Authenticated());
    user->SetUserName(Internal_UserName());
    user->SetUserID(Internal_UserID());
    user->SetUnderage(Internal_Underage());
    user->SetImage(Internal_UserImage());
}

// Never returns null. The user is filled on demand, when the native side reports a sign-in but the
// record still carries the default ID; once a real ID is stored, this method reads nothing more
// than the sign-in state.
Ref<LocalUser> GameCenterPlatform::get_localUser()
{
    Received& r = Results();
    if (!r.localUser)
        r.localUser = New<LocalUser>();
    // The cheap native check comes first, so the ID is converted to UTF-8 only when signed in.
    // After PopulateLocalUser has stored another ID the test fails and the values are not read
    // again on each access.
    if (Internal_Authenticated() && ToUTF8(r.localUser->get_id()) == kDefaultUserID)
        PopulateLocalUser();
    return r.localUser;
}

// Gate for the requests that need a signed-in user. It tests the flag stored in the LocalUser,
// which get_localUser may just have refreshed, and logs a message on each refusal.
bool GameCenterPlatform::VerifyAuthentication()
{
    if (!get_localUser()->get_authenticated())
    {
        Debug::Log("Not authenticated to the game service: sign the local user in before this request");
        return false;
    }
    return true;
}

// ---- Operations -------------------------------------------------------------------------

void GameCenterPlatform::Authenticate(const Ref<LocalUser>&, BoolCallback callback)
{
    // Stored before the native call, so an answer that comes while the call is still running finds
    // its callback. The other requests keep this order too.
    Results().authenticate = std::move(callback);
    Internal_Authenticate();
}

void GameCenterPlatform::LoadFriends(const Ref<LocalUser>&, BoolCallback callback)
{
    // Friends are requested without the VerifyAuthentication gate; the result reaches the callback
    // as the native side reports it.
    Results().loadFriends = std::move(callback);
    Internal_LoadFriends();
}

void GameCenterPlatform::LoadAchievementDescriptions(std::function<void(AchievementDescriptionArray)> callback)
{
    if (!VerifyAuthentication())
    {
        // Without a sign-in the callback runs right here, before this method returns, and gets an
        // empty list instead of null. Callers must be ready for an answer inside their own
        // request.
        Required(callback)(New<Array<Ref<AchievementDescription>>>(0));
        return;
    }
    Results().loadDescriptions = std::move(callback);
    Internal_LoadAchievementDescriptions();
}

void GameCenterPlatform::ReportProgress(const Ref<String>& id, double progress, BoolCallback callback)
{
    if (!VerifyAuthentication())
    {
        // The refusal is reported as false through the same callback as a failed report, so the
        // caller cannot tell the two apart from the value alone.
        Required(callback)(false);
        return;
    }
    Results().progress = std::move(callback);
    Internal_ReportProgress(id, progress);
}

void GameCenterPlatform::LoadAchievements(std::function<void(AchievementArray)> callback)
{
    if (!VerifyAuthentication())
    {
        Required(callback)(New<Array<Ref<Achievement>>>(0));
        return;
    }
    Results().loadAchievements = std::move(callback);
    Internal_LoadAchievements();
}

// The callback learns only whether the report succeeded; ScoreCallbackWrapper delivers that
// answer.
void GameCenterPlatform::ReportScore(int64_t score, const Ref<String>& board, BoolCallback callback)
{
    if (!VerifyAuthentication())
    {
        Required(callback)(false);
        return;
    }
    Results().score = std::move(callback);
    Internal_ReportScore(score, board);
}

void GameCenterPlatform::LoadScores(const Ref<String>& category, std::function<void(ScoreArray)> callback)
{
    if (!VerifyAuthentication())
    {
        Required(callback)(New<Array<Ref<Score>>>(0));
        return;
    }
    // This slot is separate from the one used by the ILeaderboard overload, so a load by category
    // and a load by board can wait side by side without replacing each other's callback.
    Results().loadScores = std::move(callback);
    Internal_LoadScores(category);
}

// Loads scores into the given board. The callback receives only success or failure; the scores
// themselves are written to the Leaderboard by the GcLeaderboard created here.
void GameCenterPlatform::LoadScores(ILeaderboard* board, BoolCallback callback)
{
    if (!VerifyAuthentication())
    {
        Required(callback)(false);
        return;
    }
    Results().leaderboard = std::move(callback);
    // The native load needs the fields of the concrete Leaderboard, so another implementation of
    // ILeaderboard raises the invalid-cast error. A null board passes this test and is dealt with
    // further down.
    Leaderboard* record = board ? dynamic_cast<Leaderboard*>(board) : nullptr;
    if (board && !record)
        RaiseInvalidCastException("%s", "Specified cast is not valid.");
    Ref<GcLeaderboard> load = New<GcLeaderboard>(Ref<Leaderboard>(record));
    // The stored reference keeps the load object alive after this method returns, and it is the
    // list GetLoading searches.
    Results().boards.push_back(load);
    if (!record)
        RaiseNullException("%s", "");
    // A user filter with at least one ID selects the load by users, which sends only the ID, the
    // time scope and the filter. With a null or empty filter the range and the user scope are sent
    // instead: a range of from 1, count 10 matters only then.
    const Ref<Array<Ref<String>>> filter = record->GetUserFilter();
    if (filter && filter->Length() > 0)
        load->Internal_LoadScoresWithUsers(record->get_id(), record->get_timeScope(), filter);
    else
        load->Internal_LoadScores(record->get_id(), record->get_range().from, record->get_range().count, record->get_userScope(), record->get_timeScope());
}

// False covers three cases: nobody signed in, no load found for the board, and a load that has
// finished. In the first case a message is logged as well.
bool GameCenterPlatform::GetLoading(ILeaderboard* board)
{
    if (!VerifyAuthentication())
        return false;
    Leaderboard* record = board ? dynamic_cast<Leaderboard*>(board) : nullptr;
    if (board && !record)
        RaiseInvalidCastException("%s", "Specified cast is not valid.");
    // A copy: Loading may run engine code that starts another load.
    const std::vector<Ref<GcLeaderboard>> boards = Results().boards;
    // The first load whose Contains accepts the board decides the answer; later entries are not
    // asked.
    for (const Ref<GcLeaderboard>& b : boards)
        if (b && b->Contains(record))
            return b->Loading();
    return false;
}

void GameCenterPlatform::LoadUsers(const Ref<Array<Ref<String>>>& userIDs, std::function<void(UserProfileArray)> callback)
{
    if (!VerifyAuthentication())
    {
        Required(callback)(New<Array<Ref<UserProfile>>>(0));
        return;
    }
    Results().loadUsers = std::move(callback);
    Internal_LoadUsers(userIDs);
}

void GameCenterPlatform::ShowAchievementsUI() { Internal_ShowAchievementsUI(); }
void GameCenterPlatform::ShowLeaderboardUI() { Internal_ShowLeaderboardUI(); }

// Needs no sign-in check here, so the request always goes to the native side and the result comes
// back through TriggerResetAchievementCallback.
void GameCenterPlatform::ResetAllAchievements(BoolCallback callback)
{
    Results().reset = std::move(callback);
    Internal_ResetAllAchievements();
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value) { Internal_ShowDefaultAchievementBanner(value); }
void GameCenterPlatform::ShowLeaderboardUI(const Ref<String>& board, int32_t timeScope) { Internal_ShowSpecificLeaderboardUI(board, timeScope); }

// ---- Answers ------------------------------------------------------------------------------

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    // Done first, whatever the result, so the callback already sees the current name, ID and
    // sign-in flag in the local user.
    PopulateLocalUser();
    // Only the sign-in callback is dropped once answered.
    BoolCallback callback = std::move(Results().authenticate);
    // A moved-from std::function has an unspecified value, so the slot is emptied explicitly. This
    // happens before the callback runs; otherwise a callback that signs in again would have its
    // new callback wiped.
    Results().authenticate = nullptr;
    RunCallback(callback, result == 1);
}
// Runs the same stored callback as TriggerFriendsCallbackWrapper, but without handing the friends
// list to the local user.
void GameCenterPlatform::FriendsCallbackWrapper(int32_t result) { RunCallback(Results().loadFriends, result == 1); }
void GameCenterPlatform::ClearFriends(int32_t size) { ResizeAnswerList(Results().friends, size); }
void GameCenterPlatform::SetFriends(Ref<GcUserProfileData> data, int32_t index)
{
    // A null record raises, while a bad index is only logged by AddToArray.
    if (!data)
        RaiseNullException("%s", "");
    data->AddToArray(Results().friends, index);
}
void GameCenterPlatform::SetFriendImage(Ref<ScriptObject> texture, int32_t index) { SafeSetUserImage(Results().friends, texture, index); }
void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    // The local user gets the list before the callback runs, so the callback finds the friends
    // already in place. This happens for a failing result too.
    if (Results().friends)
        get_localUser()->SetFriends(Results().friends);
    RunCallback(Results().loadFriends, result == 1);
}
void GameCenterPlatform::ClearUsers(int32_t size) { ResizeAnswerList(Results().users, size); }
void GameCenterPlatform::SetUser(Ref<GcUserProfileData> data, int32_t index)
{
    if (!data)
        RaiseNullException("%s", "");
    data->AddToArray(Results().users, index);
}
void GameCenterPlatform::SetUserImage(Ref<ScriptObject> texture, int32_t index) { SafeSetUserImage(Results().users, texture, index); }
// Shared by friends and users. The image changes the profile already in the slot; a later Set call
// for the same index puts in a new profile with the image from its own record.
void GameCenterPlatform::SafeSetUserImage(UserProfiles list, Ref<ScriptObject> texture, int32_t index)
{
    if (!list || index < 0 || index >= list->Length())
    {
        Debug::Log("Invalid texture when setting user image");
        Debug::Log("Failed to set the user image: index out of range");
        return;
    }
    // An image for a slot with no profile yet is dropped without a message, so the profile has to
    // be set before its image.
    if ((*list)[index])
        (*list)[index]->SetImage(texture);
}
// There is no result flag for users: the callback gets the current list, which is empty when
// nothing was received.
void GameCenterPlatform::TriggerUsersCallbackWrapper() { RunCallback(Results().loadUsers, Results().users); }
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size) { ResizeAnswerList(Results().descriptions, size); }
void GameCenterPlatform::SetAchievementDescription(Ref<GcAchievementDescriptionData> data, int32_t index)
{
    if (!Results().descriptions)
        ThrowIndexOutOfRange();
    // The index is checked before the record is looked at. Unlike AddToArray, this path does not
    // log and carry on when the list is missing.
    Results().descriptions->CheckIndex(index);
    if (!data)
        RaiseNullException("%s", "");
    (*Results().descriptions)[index] = data->ToAchievementDescription();
}
void GameCenterPlatform::SetAchievementDescriptionImage(Ref<ScriptObject> texture, int32_t index)
{
    const AchievementDescriptions& list = Results().descriptions;
    if (!list || index < 0 || index >= list->Length())
    {
        Debug::Log("Failed to set the achievement description image: index out of range");
        return;
    }
    if ((*list)[index])
        (*list)[index]->SetImage(texture);
}
void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    Received& r = Results();
    // With no callback waiting there is nobody to tell, so the empty-list message is not logged
    // either.
    if (!r.loadDescriptions || !r.descriptions)
        return;
    // An empty list is worth a log line but is still a valid answer, and the callback runs with
    // it.
    if (r.descriptions->Length() == 0)
        Debug::Log("No achievement descriptions were received");
    RunCallback(r.loadDescriptions, r.descriptions);
}
void GameCenterPlatform::AchievementCallbackWrapper(Achievements result)
{
    // Leaving early saves the conversion when nobody waits. It also means that a null array raises
    // only when a callback is stored.
    if (!Results().loadAchievements)
        return;
    // The null test only protects Length(); a null result then raises inside ConvertAll.
    if (result && result->Length() == 0)
        Debug::Log("No achievements were received");
    AchievementArray achievements = ConvertAll<Achievement>(result, [](const GcAchievementData& d) { return d.ToAchievement(); });
    RunCallback(Results().loadAchievements, achievements);
}
// Only the value 1 means success: 0, 2 or -1 all give false. The other wrappers that take an
// integer result use the same test.
void GameCenterPlatform::ProgressCallbackWrapper(int32_t success) { RunCallback(Results().progress, success == 1); }
void GameCenterPlatform::ScoreCallbackWrapper(int32_t success) { RunCallback(Results().score, success == 1); }
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Scores result)
{
    if (!Results().loadScores)
        return;
    // Converted completely before the callback runs, so a bad record raises without the callback
    // having seen part of the scores.
    ScoreArray scores = ConvertAll<Score>(result, [](const GcScoreData& d) { return d.ToScore(); });
    RunCallback(Results().loadScores, scores);
}
void GameCenterPlatform::LeaderboardCallbackWrapper(int32_t success) { RunCallback(Results().leaderboard, success == 1); }
void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result) { RunCallback(Results().reset, result == 1); }

void GcLeaderboard::SetScores(Scores scores)
{
    // Without an attached leaderboard the scores are ignored, and a null array does not raise then
    // because ConvertAll is not reached.
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetScores(ConvertAll<Score>(scores, [](const GcScoreData& d) { return d.ToScore(); }));
}
void GcLeaderboard::SetLocalScore(Ref<GcScoreData> score)
{
    // Tested before the score, so a null score raises only when there is a leaderboard to receive
    // it.
    if (!m_GenericLeaderboard)
        return;
    if (!score)
        RaiseNullException("%s", "");
    m_GenericLeaderboard->SetLocalUserScore(score->ToScore());
}
void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}
void GcLeaderboard::SetTitle(Ref<String> title)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetTitle(std::move(title));
}

GcLeaderboard::~GcLeaderboard()
{
    // A zero m_InternalLeaderboard means there is nothing native to release, and the Dispose call
    // is skipped.
    if (m_InternalLeaderboard)
        Dispose();
}

void GcLeaderboard::Internal_LoadScores(Ref<String> category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope)
{
    static InternalCall<void(GcLeaderboard*, const String*, int32_t, int32_t, int32_t, int32_t)> ic{
        GCLB_CALL("Internal_LoadScores(System.String,System.Int32,System.Int32,System.Int32,System.Int32)")};
    // The object passes itself along, so the answer can come back to it through SetScores and its
    // neighbours. The last four arguments are all int32_t, so the compiler would not notice if
    // range and scopes were swapped: player scope comes before time scope.
    ic(this, category.Get(), from, count, playerScope, timeScope);
}
void GcLeaderboard::Internal_LoadScoresWithUsers(Ref<String> category, int32_t timeScope, Ref<Array<Ref<String>>> userIDs)
{
    static InternalCall<void(GcLeaderboard*, const String*, int32_t, const Array<Ref<String>>*)> ic{
        GCLB_CALL("Internal_LoadScoresWithUsers(System.String,System.Int32,System.String[])")};
    ic(this, category.Get(), timeScope, userIDs.Get());
}
bool GcLeaderboard::Loading()
{
    static InternalCall<bool(const GcLeaderboard*)> ic{GCLB_CALL("Loading()")};
    return ic(this);
}
void GcLeaderboard::Dispose()
{
    static InternalCall<void(GcLeaderboard*)> ic{GCLB_CALL("Dispose()")};
    ic(this);
}

// Publishes the record fields and answer methods by name. The strings are the names the script
// side knows, so renaming a C++ member must leave them as they are.
void RegisterGameCenterClasses(ScriptImageBuilder& img)
{
    RegisterSocialPlatformRecordClasses(img);
    constexpr const char* ns = "OrvanEngine.SocialPlatforms.GameCenter";
    img.Class<GcUserProfileData>(ns, "GcUserProfileData")
        .Field("userName", &GcUserProfileData::userName)
        .Field("userID", &GcUserProfileData::userID)
        .Field("isFriend", &GcUserProfileData::isFriend)
        .Field("image", &GcUserProfileData::image);
    img.Class<GcAchievementDescriptionData>(ns, "GcAchievementDescriptionData")
        .Field("m_Identifier", &GcAchievementDescriptionData::m_Identifier)
        .Field("m_Title", &GcAchievementDescriptionData::m_Title)
        .Field("m_Image", &GcAchievementDescriptionData::m_Image)
        .Field("m_AchievedDescription", &GcAchievementDescriptionData::m_AchievedDescription)
        .Field("m_UnachievedDescription", &GcAchievementDescriptionData::m_UnachievedDescription)
        .Field("m_Hidden", &GcAchievementDescriptionData::m_Hidden)
        .Field("m_Points", &GcAchievementDescriptionData::m_Points);
    img.Class<GcAchievementData>(ns, "GcAchievementData")
        .Field("m_Identifier", &GcAchievementData::m_Identifier)
        .Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted)
        .Field("m_Completed", &GcAchievementData::m_Completed)
        .Field("m_Hidden", &GcAchievementData::m_Hidden)
        .Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate);
    img.Class<GcScoreData>(ns, "GcScoreData")
        .Field("m_Category", &GcScoreData::m_Category)
        .Field("m_ValueLow", &GcScoreData::m_ValueLow)
        .Field("m_ValueHigh", &GcScoreData::m_ValueHigh)
        .Field("m_Date", &GcScoreData::m_Date)
        .Field("m_FormattedValue", &GcScoreData::m_FormattedValue)
        .Field("m_PlayerID", &GcScoreData::m_PlayerID)
        .Field("m_Rank", &GcScoreData::m_Rank);
    using P = GameCenterPlatform;
    // Only the answering half of the platform class is listed, along with PopulateLocalUser; the
    // request methods are plain C++ calls. An answer method added above needs an entry here to be
    // found by name.
    img.Class<P>(ns, "GameCenterPlatform")
        .StaticMethod("AuthenticateCallbackWrapper", &P::AuthenticateCallbackWrapper)
        .StaticMethod("PopulateLocalUser", &P::PopulateLocalUser)
        .StaticMethod("FriendsCallbackWrapper", &P::FriendsCallbackWrapper)
        .StaticMethod("ClearFriends", &P::ClearFriends)
        .StaticMethod("SetFriends", &P::SetFriends)
        .StaticMethod("SetFriendImage", &P::SetFriendImage)
        .StaticMethod("TriggerFriendsCallbackWrapper", &P::TriggerFriendsCallbackWrapper)
        .StaticMethod("ClearUsers", &P::ClearUsers)
        .StaticMethod("SetUser", &P::SetUser)
        .StaticMethod("SetUserImage", &P::SetUserImage)
        .StaticMethod("TriggerUsersCallbackWrapper", &P::TriggerUsersCallbackWrapper)
        .StaticMethod("SafeSetUserImage", &P::SafeSetUserImage)
        .StaticMethod("ClearAchievementDescriptions", &P::ClearAchievementDescriptions)
        .StaticMethod("SetAchievementDescription", &P::SetAchievementDescription)
        .StaticMethod("SetAchievementDescriptionImage", &P::SetAchievementDescriptionImage)
        .StaticMethod("TriggerAchievementDescriptionCallback", &P::TriggerAchievementDescriptionCallback)
        .StaticMethod("AchievementCallbackWrapper", &P::AchievementCallbackWrapper)
        .StaticMethod("ProgressCallbackWrapper", &P::ProgressCallbackWrapper)
        .StaticMethod("ScoreCallbackWrapper", &P::ScoreCallbackWrapper)
        .StaticMethod("ScoreLoaderCallbackWrapper", &P::ScoreLoaderCallbackWrapper)
        .StaticMethod("LeaderboardCallbackWrapper", &P::LeaderboardCallbackWrapper)
        .StaticMethod("TriggerResetAchievementCallback", &P::TriggerResetAchievementCallback);
    // The four methods are how a load delivers its results. The field with the native handle is
    // registered as private, and m_GenericLeaderboard is not registered at all.
    img.Class<GcLeaderboard>(ns, "GcLeaderboard")
        .Field("m_InternalLeaderboard", &GcLeaderboard::m_InternalLeaderboard, kScriptFieldPrivate)
        .Method("SetScores", &GcLeaderboard::SetScores)
        .Method("SetLocalScore", &GcLeaderboard::SetLocalScore)
        .Method("SetMaxRange", &GcLeaderboard::SetMaxRange)
        .Method("SetTitle", &GcLeaderboard::SetTitle);
}
} // namespace OrvanEngine::SocialPlatforms::GameCenter
