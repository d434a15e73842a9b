/*
 * Runs local and push notifications on iOS through one manager object that outlives scene changes.
 * Initialize has to come first: it loads the parked list and the stored switches, and the
 * scheduling, cancelling and badge calls refuse to work before it. While notifications are on,
 * reminders go to the platform's scheduler; while they are off, they wait in parkedNotifications,
 * which is also saved to a file, and SetNotificationsEnabled moves them between the two. Update
 * polls the platform and raises the events for push tokens, clicks and received notifications. A
 * notification is found again by the id text in its user data.
 */
#include "Game/Online/NotificationManager.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <tuple>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/GameNativeCalls.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/iOSNotifications.h"

namespace Game::Online
{
namespace ios = OrvanEngine::iOS;
using OrvanEngine::Ref;

// ---- native helpers --------------------------------------------------------------

int32_t& NativeNotifications::IconBadge()
{
    // Stands in for the icon's number when no native call is bound; the getter and setter below
    // share it through this reference.
    static int32_t badge = 0;
    return badge;
}
std::optional<int32_t>& NativeNotifications::LaunchLocalId()
{
    static std::optional<int32_t> id;
    return id;
}
std::optional<std::string>& NativeNotifications::LaunchRemoteAlert()
{
    static std::optional<std::string> alert;
    return alert;
}
// The phone code's entry points when the build binds them; the held values otherwise.
bool NativeNotifications::RegisterUserNotificationTypes(int32_t, bool remote)
{
    // False means that the call is not bound or that it declined, and Register then uses the
    // engine's own registration. The types number is not passed on, only the remote flag.
    auto* native = OrvanEngine::FindGameNativeCall<bool(bool)>(kRegisterTypesCall);
    return native && native(remote);
}
int32_t NativeNotifications::GetIconBadgeNumber()
{
    auto* native = OrvanEngine::FindGameNativeCall<int32_t()>(kGetBadgeCall);
    return native ? native() : IconBadge();
}
void NativeNotifications::SetIconBadgeNumber(int32_t badge)
{
    if (auto* native = OrvanEngine::FindGameNativeCall<void(int32_t)>(kSetBadgeCall))
        native(badge);
    else
        IconBadge() = badge;
}
void NativeNotifications::RefreshIconBadge()
{
    if (auto* native = OrvanEngine::FindGameNativeCall<void()>(kRefreshBadgeCall))
        native();
}
// Answers whether the local notification with this id launched the game, and uses the answer up:
// with the held value, a second call for the same id returns false.
bool NativeNotifications::ConsumeLaunchLocalNotificationId(int32_t id)
{
    if (auto* native = OrvanEngine::FindGameNativeCall<bool(int32_t)>(kLaunchedByLocalCall))
        return native(id);
    // An empty optional differs from every id, so no recorded launch also ends here.
    if (LaunchLocalId() != id)
        return false;
    LaunchLocalId().reset();
    return true;
}
// The remote counterpart, matched by the whole alert text instead of an id.
bool NativeNotifications::ConsumeLaunchRemoteNotificationAlert(const std::string& alert)
{
    if (auto* native = OrvanEngine::FindGameNativeCall<bool(Ref<OrvanEngine::String>)>(kLaunchedByRemoteCall))
        return native(OrvanEngine::String::New(alert));
    if (LaunchRemoteAlert() != alert)
        return false;
    LaunchRemoteAlert().reset();
    return true;
}

// ---- settings asset --------------------------------------------------------------

namespace
{
struct NotificationProfileData
{
    std::string Name, Sound, Text3, Text4, Text5, Text6;
    static void Describe(JsonFields<NotificationProfileData>& f)
    {
        f("Name", &NotificationProfileData::Name)("Sound", &NotificationProfileData::Sound)("Text3", &NotificationProfileData::Text3)(
            "Text4", &NotificationProfileData::Text4)("Text5", &NotificationProfileData::Text5)("Text6", &NotificationProfileData::Text6);
    }
};
// The settings as they stand in the JSON text; FromJson checks them and copies them into
// NotificationSettings. Token encoding 1 is hexadecimal and 0 is Base64, as EncodeToken reads
// them.
struct NotificationSettingsData
{
    bool PushNotificationsAllowed = false;
    int32_t PushTokenEncoding = 1;
    std::vector<NotificationProfileData> Profiles;
    static void Describe(JsonFields<NotificationSettingsData>& f)
    {
        f("PushNotificationsAllowed", &NotificationSettingsData::PushNotificationsAllowed)("PushTokenEncoding", &NotificationSettingsData::PushTokenEncoding)(
            "Profiles", &NotificationSettingsData::Profiles);
    }
};

// Empty until the first get_Instance and again after Reset, which makes the next get_Instance load
// the asset anew.
std::optional<NotificationSettings>& LoadedNotificationSettings()
{
    static std::optional<NotificationSettings> settings;
    return settings;
}
} // namespace

NotificationSettings NotificationSettings::FromJson(const std::string& text)
{
    const NotificationSettingsData data = JsonRead<NotificationSettingsData>(text, true);
    NotificationSettings settings;
    settings.PushNotificationsAllowed = data.PushNotificationsAllowed;
    settings.PushTokenEncoding = data.PushTokenEncoding;
    // EncodeToken throws on any other encoding, so the value is brought into range here, once, and
    // not when a token arrives.
    if (settings.PushTokenEncoding != 0 && settings.PushTokenEncoding != 1)
    {
        LogWarning("Notifications: token encoding " + std::to_string(data.PushTokenEncoding) + " is neither 0 nor 1; tokens are hexadecimal text");
        settings.PushTokenEncoding = 1;
    }
    // The braces fill NotificationProfile by position, so these six values must stay in the order
    // of its members.
    for (const NotificationProfileData& p : data.Profiles)
        settings.Profiles.push_back({p.Name, p.Sound, p.Text3, p.Text4, p.Text5, p.Text6});
    return settings;
}

NotificationSettings& NotificationSettings::get_Instance()
{
    std::optional<NotificationSettings>& loaded = LoadedNotificationSettings();
    if (loaded)
        return *loaded;
    // Defaults are put in place before the load. A missing asset therefore leaves usable settings,
    // and later calls return them without looking for the asset again.
    loaded.emplace();
    const Ref<OrvanEngine::TextAsset> asset = SoftCast<OrvanEngine::TextAsset>(ResourceUtil::LoadAny(kResourcePath));
    if (!asset)
        return *loaded;
    const Ref<OrvanEngine::Array<uint8_t>> bytes = asset->get_bytes();
    const std::string text =
        bytes.IsNullReference() ? std::string() : std::string(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length()));
    // FromJson throws before the assignment takes place, so a text that cannot be read leaves the
    // defaults whole.
    try
    {
        *loaded = FromJson(text);
    }
    catch (const std::exception& e)
    {
        LogError(std::string("Notifications: the settings could not be read: ") + ErrorMessage(e));
    }
    return *loaded;
}

void NotificationSettings::Reset() { LoadedNotificationSettings().reset(); }

const std::vector<NotificationProfile>& NotificationSettings::get_Profiles()
{
    // The default profile is kept first in the list. The insertion happens at most once for a
    // given list, because the next call finds the name at the front; it changes the settings
    // object itself, not a copy.
    if (Profiles.empty() || Profiles.front().Name != kDefaultProfile)
        Profiles.insert(Profiles.begin(), NotificationProfile{kDefaultProfile, {}, {}, {}, {}, {}});
    return Profiles;
}

// ---- the manager: shared parts ---------------------------------------------------

namespace
{
Ref<NotificationManager>& ManagerInstance()
{
    static Ref<NotificationManager> instance;
    return instance;
}

Ref<OrvanEngine::ScriptObject> NotifyText(const std::string& text) { return OrvanEngine::String::New(text); }

// Gives none for null as well as for a value of another type, since dynamic_cast of a null pointer
// is null. Callers can pass a missing table entry straight in.
std::optional<std::string> NotifyTextOf(const Ref<OrvanEngine::ScriptObject>& value)
{
    if (const auto* s = dynamic_cast<const OrvanEngine::String*>(value.Get()))
        return s->ToUTF8();
    return std::nullopt;
}

std::string NotifyOrEmpty(const Ref<OrvanEngine::String>& s) { return s.IsNullReference() ? std::string() : s->ToUTF8(); }

// The entries whose key and value are both texts.
NotificationUserData NotifyTextEntries(const Ref<OrvanEngine::Hashtable>& info)
{
    NotificationUserData out;
    if (info.IsNullReference())
        return out;
    for (const auto& [k, v] : info->Entries())
    {
        const std::optional<std::string> key = NotifyTextOf(k);
        const std::optional<std::string> value = NotifyTextOf(v);
        if (key && value)
            out.emplace_back(*key, *value);
    }
    return out;
}

std::optional<std::string> NotifyIdText(const Ref<OrvanEngine::Hashtable>& info)
{
    if (info.IsNullReference())
        return std::nullopt;
    return NotifyTextOf(info->get_Item(NotifyText(NotificationManager::kIdKey)));
}

// The platform's dates count from 2001; ours are Unix seconds.
constexpr double kNotifyUnixAt2001 = 978307200.0;
// Example: Unix time 978307260 is 60 seconds after the start of 2001, so the platform's date is
// built from 60.
OrvanEngine::DateTime NotifyDate(int64_t unix) { return OrvanEngine::DateTime::FromSecondsSince2001(static_cast<double>(unix) - kNotifyUnixAt2001); }
// The cast drops fractions of a second: 60.9 seconds since 2001 gives 978307260.
int64_t NotifyUnix(OrvanEngine::DateTime date) { return static_cast<int64_t>(date.SecondsSince2001() + kNotifyUnixAt2001); }

// Copies the delivered notifications into a list of their own. Callers cancel entries while they
// walk it, which would shift the indices of the platform's list under them.
std::vector<Ref<ios::LocalNotification>> NotifyDelivered()
{
    std::vector<Ref<ios::LocalNotification>> out;
    const int32_t count = ios::NotificationServices::get_localNotificationCount();
    for (int32_t i = 0; i < count; ++i)
        out.push_back(ios::NotificationServices::GetLocalNotification(i));
    return out;
}

// A null array from the platform counts as nothing scheduled.
std::vector<Ref<ios::LocalNotification>> NotifyScheduled()
{
    std::vector<Ref<ios::LocalNotification>> out;
    const auto scheduled = ios::NotificationServices::get_scheduledLocalNotifications();
    if (!scheduled.IsNullReference())
        for (int32_t i = 0; i < scheduled->Length(); ++i)
            out.push_back((*scheduled)[i]);
    return out;
}

// A notification without an id text never matches, because an empty optional is unequal to every
// string.
bool NotifyHasId(const Ref<ios::LocalNotification>& n, const std::string& id) { return n && NotifyIdText(n->get_userInfo()) == id; }

// Title and text: split at the first line feed; no line feed: all text.
std::pair<std::string, std::string> NotifySplitBody(const std::string& body)
{
    // Undoes the joining of title and text done when scheduling. Only the first feed splits:
    // "A\nB\nC" gives the title "A" and the text "B\nC".
    const size_t feed = body.find('\n');
    if (feed == std::string::npos)
        return {std::string(), body};
    return {body.substr(0, feed), body.substr(feed + 1)};
}

// A decimal integer, or none for text that is not one.
std::optional<int32_t> NotifyParseId(const std::string& text)
{
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end must be compared too:
    // "12a" would otherwise pass as 12. A number beyond 32 bits comes back as an error, and a
    // leading space or plus sign is not accepted.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Packs three bytes at a time into 24 bits and writes them as four characters of six bits. The
// single byte 0x4D gives the indices 19 and 16 and then two fillers: "TQ==".
std::string NotifyBase64(const std::vector<uint8_t>& bytes)
{
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        // Bytes past the end count as zero here; the tests on i below then write '=' in place of
        // the characters that hold none of the input.
        const uint32_t b0 = bytes[i], b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0, b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}
} // namespace

// Builds the game's view of a delivered notification, local or remote, from its plain parts. The
// id is taken out of the user data, the body is split into title and message, and the sound name
// is turned back into a profile. The flag behind numbered, if given, turns false when an id text
// that was looked at is not a number; a missing id leaves it true.
ReceivedNotification NotificationManager::ReadReceived(const std::string& body, const NotificationUserData& info, const std::string& sound,
                                                       const std::string& defaultSound, int32_t badge, bool* numbered)
{
    ReceivedNotification r;
    if (numbered)
        *numbered = true;
    for (const auto& [k, v] : info)
    {
        if (k != kIdKey)
        {
            r.UserData.emplace_back(k, v);
            continue;
        }
        // The first usable id wins. Later entries under the id key are dropped and do not reach
        // UserData either.
        if (r.Id != -1)
            continue;
        const std::optional<int32_t> id = NotifyParseId(v);
        if (!id && numbered)
            *numbered = false;
        // -1 stands for no id. Update replaces it with a number of its own for remote
        // notifications.
        r.Id = id.value_or(-1);
    }
    std::tie(r.Title, r.Message) = NotifySplitBody(body);
    // An empty sound or the platform's default one means that no profile was chosen, so Profile is
    // left as it is.
    if (!sound.empty() && sound != defaultSound)
    {
        const std::string prefix = kSoundPrefix;
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix. A sound without the prefix is kept whole as the profile's name.
        r.Profile = sound.rfind(prefix, 0) == 0 ? sound.substr(prefix.size()) : sound;
    }
    r.BadgeNumber = badge;
    return r;
}

std::function<int64_t()>& NotificationManager::NowSeconds()
{
    // Allocated once and never deleted, so the function can still be used while other static
    // objects are being destroyed at exit.
    static auto* now = new std::function<int64_t()>();
    return *now;
}

// A function set through NowSeconds replaces the device's clock for all the date arithmetic here;
// an empty one means the device's time.
int64_t NotificationManager::Now() { return NowSeconds() ? NowSeconds()() : Core::TamperProofClock::DeviceUnixTime(); }

NotificationManager* NotificationManager::get_Instance()
{
    EnsureInstance();
    return ManagerInstance().Get();
}

bool NotificationManager::Exists() { return ManagerInstance() != nullptr; }

// Creates the manager on its own game object the first time and does nothing after that. The
// object is marked to survive scene loads, since parked reminders and the waits for a token live
// in its fields.
void NotificationManager::EnsureInstance()
{
    if (ManagerInstance() != nullptr)
        return;
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(kObjectName);
    ManagerInstance() = go->AddComponent<IosNotificationManager>();
    OrvanEngine::Object::DontDestroyOnLoad(go);
}

void NotificationManager::OnDestroy()
{
    // Only the registered manager clears the reference; the end of any other instance leaves the
    // registered one in place.
    if (ManagerInstance().Get() == this)
        ManagerInstance() = nullptr;
}

// Negative for a time that has already passed.
int64_t NotificationManager::DelaySecondsUntil(int64_t unixTime) { return unixTime - Now(); }

void NotificationManager::Warn(const std::optional<std::string>& text)
{
    LogWarning(text ? "Notifications: " + *text + "." : std::string("Notifications: a warning without a text"));
}

// Picks the calendar unit for an interval in seconds, since the platform repeats by unit and not
// by an exact length. The limits up to the week lie at three of the unit: 180 is three minutes and
// 259200 three days. So 7200 falls below 10800 and repeats hourly, while 18000, five hours,
// already repeats daily. Zero and negative intervals end up as kSecond.
int32_t NotificationManager::RepeatUnitFor(int64_t s)
{
    if (s < 3)
        return kSecond;
    if (s < 180)
        return kMinute;
    if (s < 10800)
        return kHour;
    if (s < 259200)
        return kDay;
    if (s < 1814400)
        return kWeek;
    if (s < 5356800)
        return kMonth;
    if (s < 15811200)
        return kQuarter;
    if (s < 94608000)
        return kYear;
    LogWarning("Notifications: an interval of " + std::to_string(s) + " s repeats by era");
    return kEra;
}

// Finds when a repeating reminder is next due, counted from now. Units of a day and longer are
// stepped in local calendar fields, which keeps the time of day; shorter ones just add seconds.
int64_t NotificationManager::NextOccurrence(int32_t unit, int64_t now)
{
    const time_t t = static_cast<time_t>(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Lets mktime work out daylight saving for the new date. With today's flag kept, a step across
    // a clock change would come out an hour off.
    local.tm_isdst = -1;
    switch (unit)
    {
    case kYear: local.tm_year += 1; break;
    case kMonth: local.tm_mon += 1; break;
    case kQuarter: local.tm_mon += 3; break;
    case kDay: local.tm_mday += 1; break;
    case kWeek: local.tm_mday += 7; break;
    case kHour: return now + 3600;
    case kMinute: return now + 60;
    case kSecond: return now + 1;
    default:
        LogWarning("Notifications: no next occurrence for unit " + std::to_string(unit));
        // Eras and unknown units have no next date to compute, so they get the largest one.
        return kLargestDate;
    }
    // mktime brings fields that ran over back into range: the 12th month index, one past December,
    // becomes January of the next year.
    return static_cast<int64_t>(std::mktime(&local));
}

// The guard of the public calls. It logs an error at each refused call, so code that runs too
// early shows up in the log.
bool NotificationManager::CheckInitialized() const
{
    if (isInitialized)
        return true;
    LogError("Notifications: the manager is not initialised");
    return false;
}

void NotificationManager::LoadStoredNotifications()
{
    if (ParkedPath.empty())
        ParkedPath = StoredNotificationFile::DefaultPath();
    std::vector<StoredNotification> records = StoredNotificationFile::Load(ParkedPath);
    // An empty list is held as no list at all, which is what the checks on parkedNotifications
    // take for nothing parked.
    if (records.empty())
        parkedNotifications.reset();
    else
        parkedNotifications = std::move(records);
}

void NotificationManager::SaveStoredNotifications()
{
    if (ParkedPath.empty())
        ParkedPath = StoredNotificationFile::DefaultPath();
    // With nothing parked an empty list is handed to Save, not skipped, so that records saved
    // earlier do not remain as the stored state.
    StoredNotificationFile::Save(ParkedPath, parkedNotifications ? *parkedNotifications : std::vector<StoredNotification>());
}

// ---- the platform's manager ------------------------------------------------------

bool IosNotificationManager::Initialize(bool report, int32_t firstRemoteId, bool increment)
{
    // Set before the rest because SetNotificationsEnabled, called below, would otherwise only
    // store the switch and return. The parked list and pushEnabled must also be in place by then:
    // switching on schedules the parked reminders and calls Register, which reads pushEnabled.
    isInitialized = true;
    LoadStoredNotifications();
    pushEnabled = OrvanEngine::PlayerPrefs::GetInt(kPushKey, 1) != 0;
    SetNotificationsEnabled(OrvanEngine::PlayerPrefs::GetInt(kEnabledKey, 1) != 0);
    reportReceived = report;
    nextRemoteId = firstRemoteId;
    incrementRemoteId = increment;
    return true;
}

// Asks the platform for permission, and for a push token only if both the settings and the
// player's switch allow it. The pending flag makes Update look for the answer, and an old wait for
// a late token ends here.
void IosNotificationManager::Register()
{
    const bool remote = NotificationSettings::get_Instance().PushNotificationsAllowed && pushEnabled;
    remoteRegistrationPending = remote;
    m_AwaitingLateToken = false;
    constexpr int32_t kAllTypes = 7;
    if (!NativeNotifications::RegisterUserNotificationTypes(kAllTypes, remote))
        ios::NotificationServices::RegisterForNotifications(static_cast<ios::NotificationType>(kAllTypes), remote);
}

// The common path of single and repeating reminders; both callers check for initialisation first.
// It builds the user data, body and sound once, then either parks the reminder or gives it to the
// platform. A repeatUnit of 0 means no repeat, and a negative badgeNumber leaves the badge unset.
void IosNotificationManager::Schedule(int64_t seconds, int32_t repeatUnit, const std::string& title, const std::string& text, int32_t id,
                                      const NotificationUserData* userData, const std::string& profile, int32_t badgeNumber)
{
    // One identifier is never scheduled twice.
    CancelNotification(id);
    const std::string idText = std::to_string(id);
    NotificationUserData info = userData ? *userData : NotificationUserData();
    // The id key belongs to the manager. A second entry under it would make the lookup by id
    // ambiguous, so the caller's data may not use it.
    for (const auto& [k, v] : info)
        if (k == kIdKey)
            ThrowArgument("An item with the same key has already been added. Key: id");
    info.emplace_back(kIdKey, idText);
    // The title becomes the first line of the body, from where ReadReceived takes it back. Without
    // a title no line feed is added.
    const std::string body = title.empty() ? text : title + "\n" + text;
    const std::string sound = profile.empty() ? NotifyOrEmpty(ios::LocalNotification::get_defaultSoundName()) : kSoundPrefix + profile;
    const int64_t fireAt = Now() + seconds;
    if (!notificationsEnabled)
    {
        if (!parkedNotifications)
            parkedNotifications.emplace();
        StoredNotification record;
        record.AlertAction = title;
        record.AlertBody = body;
        // A time that is not in the future is left out of the record; when notifications come back
        // on, the date is then taken from the repeat unit.
        if (fireAt > Now())
            record.FireUnixTime = fireAt;
        record.RepeatInterval = repeatUnit;
        record.SoundName = sound;
        record.UserInfo = std::move(info);
        record.BadgeNumber = badgeNumber;
        parkedNotifications->push_back(std::move(record));
        SaveStoredNotifications();
        Log("Local notifications: parked " + title + " (" + idText + ")");
        return;
    }
    const Ref<ios::LocalNotification> n = OrvanEngine::New<ios::LocalNotification>();
    if (badgeNumber >= 0)
        n->set_applicationIconBadgeNumber(badgeNumber);
    n->set_alertAction(OrvanEngine::String::New(title));
    n->set_alertBody(OrvanEngine::String::New(body));
    n->set_hasAction(true);
    n->set_soundName(OrvanEngine::String::New(sound));
    const Ref<OrvanEngine::Hashtable> table = OrvanEngine::New<OrvanEngine::Hashtable>();
    for (const auto& [k, v] : info)
        table->Add(NotifyText(k), NotifyText(v));
    n->set_userInfo(table);
    n->set_fireDate(NotifyDate(fireAt));
    if (repeatUnit != 0)
        n->set_repeatInterval(static_cast<ios::CalendarUnit>(repeatUnit));
    ios::NotificationServices::ScheduleLocalNotification(n);
}

// Shows a notification at once. Unlike a scheduled one it is dropped while notifications are off,
// not parked, since it has no later time to wait for.
void IosNotificationManager::PostLocalNotification(const std::string& title, const std::string& text, int32_t id, const NotificationUserData* userData,
                                                   const std::string& profile, int32_t badgeNumber)
{
    if (!CheckInitialized() || !notificationsEnabled)
        return;
    CancelNotification(id);
    NotificationUserData info = userData ? *userData : NotificationUserData();
    info.emplace_back(kIdKey, std::to_string(id));
    const Ref<ios::LocalNotification> n = OrvanEngine::New<ios::LocalNotification>();
    if (badgeNumber >= 0)
        n->set_applicationIconBadgeNumber(badgeNumber);
    n->set_alertAction(OrvanEngine::String::New(title));
    n->set_alertBody(OrvanEngine::String::New(title.empty() ? text : title + "\n" + text));
    n->set_hasAction(true);
    n->set_soundName(profile.empty() ? ios::LocalNotification::get_defaultSoundName() : OrvanEngine::String::New(kSoundPrefix + profile));
    const Ref<OrvanEngine::Hashtable> table = OrvanEngine::New<OrvanEngine::Hashtable>();
    for (const auto& [k, v] : info)
        table->Add(NotifyText(k), NotifyText(v));
    n->set_userInfo(table);
    ios::NotificationServices::PresentLocalNotificationNow(n);
}

void IosNotificationManager::ScheduleNotification(int64_t seconds, const std::string& title, const std::string& text, int32_t id,
                                                  const NotificationUserData* userData, const std::string& profile, int32_t badgeNumber)
{
    if (CheckInitialized())
        Schedule(seconds, 0, title, text, id, userData, profile, badgeNumber);
}

void IosNotificationManager::ScheduleNotificationRepeating(int64_t firstSeconds, int64_t intervalSeconds, const std::string& title, const std::string& text,
                                                           int32_t id, const NotificationUserData* userData, const std::string& profile, int32_t badgeNumber)
{
    if (CheckInitialized())
        Schedule(firstSeconds, RepeatUnitFor(intervalSeconds), title, text, id, userData, profile, badgeNumber);
}

bool IosNotificationManager::get_NotificationsEnabled()
{
    // Before Initialize the field does not yet hold the stored switch, so the preference is read
    // directly; without a stored value it counts as on.
    return isInitialized ? notificationsEnabled : OrvanEngine::PlayerPrefs::GetInt(kEnabledKey, 1) != 0;
}

// Stores the switch and, once the manager is initialised, moves the reminders with it: on
// schedules what was parked, off takes what is scheduled and parks it.
void IosNotificationManager::SetNotificationsEnabled(bool enabled)
{
    OrvanEngine::PlayerPrefs::SetInt(kEnabledKey, enabled ? 1 : 0);
    OrvanEngine::PlayerPrefs::Save();
    // Before Initialize the stored value is enough, because Initialize reads it and calls this
    // again. Only the end of push registration cannot wait for that.
    if (!isInitialized)
    {
        if (!enabled)
            ios::NotificationServices::UnregisterForRemoteNotifications();
        return;
    }
    // Done before the comparison below, so a repeated "off" also stops Update from raising a
    // token.
    if (!enabled)
        remoteRegistrationPending = m_AwaitingLateToken = false;
    // Without a change there is nothing to move; going on would register again or park for
    // nothing.
    if (enabled == notificationsEnabled)
        return;
    notificationsEnabled = enabled;
    if (enabled)
    {
        Register();
        if (parkedNotifications)
        {
            const int64_t now = Now();
            for (const StoredNotification& r : *parkedNotifications)
            {
                const Ref<ios::LocalNotification> n = OrvanEngine::New<ios::LocalNotification>();
                if (r.BadgeNumber >= 0)
                    n->set_applicationIconBadgeNumber(r.BadgeNumber);
                n->set_alertAction(OrvanEngine::String::New(r.AlertAction));
                n->set_alertBody(OrvanEngine::String::New(r.AlertBody));
                n->set_hasAction(true);
                n->set_soundName(OrvanEngine::String::New(r.SoundName));
                const Ref<OrvanEngine::Hashtable> table = OrvanEngine::New<OrvanEngine::Hashtable>();
                // Add is tried only for new keys, so if a record read from the file holds a key
                // twice, the first value stays.
                for (const auto& [k, v] : r.UserInfo)
                    if (!table->ContainsKey(NotifyText(k)))
                        table->Add(NotifyText(k), NotifyText(v));
                n->set_userInfo(table);
                // A date that passed while notifications were off is moved to two seconds from
                // now: with now at 1000, a stored 900 becomes 1002 and a stored 5000 stays. A
                // record without a date takes the next occurrence of its unit.
                const int64_t at = r.FireUnixTime ? std::max(*r.FireUnixTime, now + 2) : NextOccurrence(r.RepeatInterval, now);
                n->set_fireDate(NotifyDate(at));
                if (r.RepeatInterval != 0)
                    n->set_repeatInterval(static_cast<ios::CalendarUnit>(r.RepeatInterval));
                ios::NotificationServices::ScheduleLocalNotification(n);
                Log("Local notifications: scheduled again " + r.AlertAction + " in " + std::to_string(at - now) + " s");
            }
            // The platform holds these reminders now. Were the list kept in memory or in the file,
            // the next switching on would schedule them a second time.
            parkedNotifications.reset();
            SaveStoredNotifications();
        }
        // Puts the remembered badge back on the icon, which switching off had set to 0.
        SetBadge(GetBadge());
        return;
    }
    std::vector<StoredNotification> taken;
    const int64_t now = Now();
    // The list is read in full before CancelAllNotifications below, which empties the platform's
    // schedule and the parked list alike.
    for (const Ref<ios::LocalNotification>& n : NotifyScheduled())
    {
        StoredNotification r;
        r.BadgeNumber = n->get_applicationIconBadgeNumber();
        r.AlertAction = NotifyOrEmpty(n->get_alertAction());
        r.AlertBody = NotifyOrEmpty(n->get_alertBody());
        const int64_t fire = NotifyUnix(n->get_fireDate());
        if (fire > now)
            r.FireUnixTime = fire;
        r.RepeatInterval = static_cast<int32_t>(n->get_repeatInterval());
        // Only entries with a text as key and as value are carried over; others do not survive
        // parking.
        r.UserInfo = NotifyTextEntries(n->get_userInfo());
        r.SoundName = NotifyOrEmpty(n->get_soundName());
        Log("Local notifications: parked " + r.AlertAction + " (" + NotifyIdText(n->get_userInfo()).value_or("-") + ")");
        taken.push_back(std::move(r));
    }
    CancelAllNotifications();
    ios::NotificationServices::UnregisterForRemoteNotifications();
    if (!taken.empty())
    {
        // Must follow CancelAllNotifications, which resets the parked list and saves it empty.
        parkedNotifications = std::move(taken);
        SaveStoredNotifications();
    }
    // Clears the icon directly and not through SetBadge, which would also overwrite the stored
    // number needed when notifications come back on.
    NativeNotifications::SetIconBadgeNumber(0);
}

// True only if the push switch, the settings and the general switch all agree.
bool IosNotificationManager::get_PushNotificationsEnabled()
{
    const bool push = isInitialized ? pushEnabled : OrvanEngine::PlayerPrefs::GetInt(kPushKey, 1) != 0;
    if (!push || !NotificationSettings::get_Instance().PushNotificationsAllowed)
        return false;
    return get_NotificationsEnabled();
}

bool IosNotificationManager::SetPushNotificationsEnabled(bool enabled)
{
    OrvanEngine::PlayerPrefs::SetInt(kPushKey, enabled ? 1 : 0);
    const bool allowed = NotificationSettings::get_Instance().PushNotificationsAllowed;
    if (enabled && !allowed)
        LogWarning("Notifications: push notifications are not allowed by the settings");
    // The field follows the switch even while notifications are off or push is not allowed.
    // Register reads it when notifications are next switched on, so nothing has to be registered
    // until then.
    if (isInitialized && enabled != pushEnabled)
    {
        pushEnabled = enabled;
        if (notificationsEnabled && allowed)
        {
            if (enabled)
                Register();
            else
            {
                remoteRegistrationPending = m_AwaitingLateToken = false;
                ios::NotificationServices::UnregisterForRemoteNotifications();
            }
        }
    }
    // Answers with the state in effect, which can be false after a request for true, for instance
    // while notifications are off.
    return get_PushNotificationsEnabled();
}

// Looks among the delivered, then the scheduled, then the parked notifications. The first match on
// the platform ends the search, which relies on an id being in use there once; Schedule keeps to
// that by calling this first.
void IosNotificationManager::CancelNotification(int32_t id)
{
    if (!CheckInitialized())
        return;
    const std::string idText = std::to_string(id);
    for (const Ref<ios::LocalNotification>& n : NotifyDelivered())
        if (NotifyHasId(n, idText))
        {
            ios::NotificationServices::CancelLocalNotification(n);
            return;
        }
    for (const Ref<ios::LocalNotification>& n : NotifyScheduled())
        if (NotifyHasId(n, idText))
        {
            ios::NotificationServices::CancelLocalNotification(n);
            return;
        }
    if (!parkedNotifications)
        return;
    const size_t before = parkedNotifications->size();
    std::erase_if(*parkedNotifications, [&](const StoredNotification& r) { return r.GetId() == id; });
    // The file is written only if a record was really removed, as each scheduling call passes
    // through here.
    if (parkedNotifications->size() != before)
        SaveStoredNotifications();
}

namespace
{
// A delivered repeating reminder comes back at its unit's next occurrence; the delivered one goes.
void NotifyCleanUp(const Ref<ios::LocalNotification>& n, int64_t now)
{
    const int32_t unit = static_cast<int32_t>(n->get_repeatInterval());
    // Units of 2 and below get no copy, so a notification that does not repeat simply goes.
    if (unit > 2)
    {
        const Ref<ios::LocalNotification> copy = OrvanEngine::New<ios::LocalNotification>();
        copy->set_applicationIconBadgeNumber(n->get_applicationIconBadgeNumber());
        copy->set_alertAction(n->get_alertAction());
        copy->set_alertBody(n->get_alertBody());
        copy->set_repeatInterval(n->get_repeatInterval());
        copy->set_hasAction(n->get_hasAction());
        copy->set_soundName(n->get_soundName());
        // The user data holds the id, so the copy can still be found by CancelNotification and
        // HideNotification.
        copy->set_userInfo(n->get_userInfo());
        copy->set_fireDate(NotifyDate(NotificationManager::NextOccurrence(unit, now)));
        ios::NotificationServices::ScheduleLocalNotification(copy);
    }
    ios::NotificationServices::CancelLocalNotification(n);
}
} // namespace

// Touches delivered notifications only. A scheduled or parked reminder with this id stays, and a
// repeating one returns at its next occurrence, which is the difference from CancelNotification.
void IosNotificationManager::HideNotification(int32_t id)
{
    if (!CheckInitialized())
        return;
    const std::string idText = std::to_string(id);
    for (const Ref<ios::LocalNotification>& n : NotifyDelivered())
        if (NotifyHasId(n, idText))
        {
            NotifyCleanUp(n, Now());
            return;
        }
}

void IosNotificationManager::HideAllNotifications()
{
    if (!CheckInitialized())
        return;
    // This walks a copied list, as cleaning up cancels each entry and may schedule a new one.
    for (const Ref<ios::LocalNotification>& n : NotifyDelivered())
        NotifyCleanUp(n, Now());
    ios::NotificationServices::ClearLocalNotifications();
    if (ios::NotificationServices::get_remoteNotificationCount() > 0)
    {
        NativeNotifications::RefreshIconBadge();
        ios::NotificationServices::ClearRemoteNotifications();
    }
}

void IosNotificationManager::CancelAllNotifications()
{
    if (!CheckInitialized())
        return;
    // Hiding comes first because it schedules fresh copies of delivered repeating reminders; the
    // call after it removes those together with the rest. In the other order the copies would
    // survive.
    HideAllNotifications();
    ios::NotificationServices::CancelAllLocalNotifications();
    parkedNotifications.reset();
    SaveStoredNotifications();
}

int32_t IosNotificationManager::GetBadge()
{
    if (!CheckInitialized())
        return 0;
    // The stored number and the icon can differ, as a push may change the icon by itself. The
    // larger one counts: 3 stored and 5 on the icon give 5.
    return std::max(OrvanEngine::PlayerPrefs::GetInt(kBadgeKey, 0), NativeNotifications::GetIconBadgeNumber());
}

void IosNotificationManager::SetBadge(int32_t badge)
{
    if (!CheckInitialized())
        return;
    // While notifications are off the icon is left alone, but the number is still stored below and
    // shown once they are on again.
    if (notificationsEnabled)
        NativeNotifications::SetIconBadgeNumber(badge);
    OrvanEngine::PlayerPrefs::SetInt(kBadgeKey, badge);
}

// Writes a push token as text, Base64 for 0 and lower-case hexadecimal for 1. The bytes 0x0A 0xFF
// give "Cv8=" or "0aff".
std::string IosNotificationManager::EncodeToken(const std::vector<uint8_t>& bytes, int32_t encoding)
{
    if (encoding == 0)
        return NotifyBase64(bytes);
    if (encoding != 1)
        ThrowInvalidOperation("Notifications: no token encoding " + std::to_string(encoding));
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes)
    {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Polls the platform in two parts: first the answer to a push registration, then the notifications
// that have arrived. The second part needs a listener: clicks are raised one by one as they are
// found, and received notifications are gathered and raised together at the end.
void IosNotificationManager::Update()
{
    if (remoteRegistrationPending || m_AwaitingLateToken)
    {
        // Once a failure has been logged, the error is no longer read while a late token is
        // awaited; otherwise the same error would be logged at every Update and hide the token.
        const std::string error = m_AwaitingLateToken ? std::string() : NotifyOrEmpty(ios::NotificationServices::get_registrationError());
        const auto token = ios::NotificationServices::get_deviceToken();
        if (!error.empty())
        {
            remoteRegistrationPending = false;
            // The platform may still answer with a token later: that one is raised too.
            m_AwaitingLateToken = true;
            LogError("Notifications: the push registration failed: " + error.substr(0, 200));
        }
        else if (!token.IsNullReference() && token->Length() > 0 && PushTokenReceived.Count() > 0)
        {
            // Cleared before the event, so that a handler which registers again does not lose its
            // new pending flag.
            remoteRegistrationPending = m_AwaitingLateToken = false;
            const std::vector<uint8_t> bytes(token->begin(), token->end());
            PushTokenReceived.Raise(kProviderName, EncodeToken(bytes, NotificationSettings::get_Instance().PushTokenEncoding));
        }
    }
    const int32_t localCount = ios::NotificationServices::get_localNotificationCount();
    const int32_t remoteCount = ios::NotificationServices::get_remoteNotificationCount();
    std::optional<std::vector<ReceivedNotification>> received;
    // The list exists only if there is something to report and someone to report it to. Below, its
    // absence means that only a click is being looked for.
    if (localCount + remoteCount > 0 && reportReceived && NotificationsReceived.Count() > 0)
    {
        received.emplace();
        received->reserve(static_cast<size_t>(localCount) + static_cast<size_t>(remoteCount));
    }
    if (!received && NotificationClicked.Count() == 0)
        return;
    const std::string defaultSound = NotifyOrEmpty(ios::LocalNotification::get_defaultSoundName());
    // The counts are asked again each time round: a click's handlers may hide or cancel notifications.
    for (int32_t i = 0; i < ios::NotificationServices::get_localNotificationCount(); ++i)
    {
        const Ref<ios::LocalNotification> n = ios::NotificationServices::GetLocalNotification(i);
        if (n.IsNullReference())
            continue;
        bool numbered = true;
        ReceivedNotification r = ReadReceived(NotifyOrEmpty(n->get_alertBody()), NotifyTextEntries(n->get_userInfo()), NotifyOrEmpty(n->get_soundName()),
                                              defaultSound, n->get_applicationIconBadgeNumber(), &numbered);
        // The listener is checked first because the second call uses up the launch mark. Without a
        // listener the mark stays for a later Update.
        if (NotificationClicked.Count() > 0 && NativeNotifications::ConsumeLaunchLocalNotificationId(r.Id))
        {
            NotificationClicked.Raise(r);
            // With no list to fill, the remaining local notifications need not be read once the
            // launching one is found. Otherwise the clicked notification also joins the list.
            if (!received)
                break;
        }
        if (received)
            received->push_back(std::move(r));
    }
    for (int32_t i = 0; i < ios::NotificationServices::get_remoteNotificationCount(); ++i)
    {
        const Ref<ios::RemoteNotification> n = ios::NotificationServices::GetRemoteNotification(i);
        if (n.IsNullReference())
            continue;
        bool numbered = true;
        ReceivedNotification r = ReadReceived(NotifyOrEmpty(n->get_alertBody()), NotifyTextEntries(n->get_userInfo()), NotifyOrEmpty(n->get_soundName()),
                                              defaultSound, n->get_applicationIconBadgeNumber(), &numbered);
        if (!numbered)
            LogWarning("Notifications: a remote notification's id is not a number; it takes " + std::to_string(nextRemoteId));
        // A remote notification without a usable id takes the number set in Initialize. With
        // counting on, a start of 1000 gives 1000, 1001 and so on; with it off, they share the one
        // number.
        if (r.Id == -1)
        {
            r.Id = nextRemoteId;
            if (incrementRemoteId)
                ++nextRemoteId;
        }
        if (NotificationClicked.Count() > 0 && NativeNotifications::ConsumeLaunchRemoteNotificationAlert(NotifyOrEmpty(n->get_alertBody())))
        {
            NotificationClicked.Raise(r);
            if (!received)
                return;
        }
        if (received)
            received->push_back(std::move(r));
    }
    if (received && !received->empty())
    {
        // Hidden before the event is raised, so the next Update does not report the same ones
        // again and notifications posted by a handler are not swept away with them.
        HideAllNotifications();
        NotificationsReceived.Raise(*received);
    }
}
} // namespace Game::Online
