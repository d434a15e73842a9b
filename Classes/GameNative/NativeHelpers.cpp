/*
 * Gives game scripts a set of small phone services and remembers which notification opened the
 * app. The shell's hooks pass a notification to a recorder, which stores an id or an alert text in
 * the file's static state; a script then asks about it, and a match uses the record up. Texts for
 * scripts travel as heap copies that a wrapper turns into script strings and frees.
 * RegisterNativeHelpers connects both sides, so it has to run before a script calls in or a
 * notification is to be recorded.
 */
#include "Classes/GameNative/NativeHelpers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "Classes/OrvanAppController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Notifications/InfoValue.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/HomeScreen.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
constexpr int32_t kAllNotificationTypes = 7; // badge, sound, alert
constexpr int32_t kDefaultGcFreeSpaceDivisor = 3;

int32_t s_LocalNotificationId = kNoLocalNotificationId;
// Being optional, it tells no recorded alert apart from an alert whose text is empty; an empty one
// can still be matched.
std::optional<std::string> s_RemoteAlertBody;
int32_t s_GcFreeSpaceDivisor = kDefaultGcFreeSpaceDivisor;

// Without any listed language the result is an empty string, so the locale functions hand out an
// empty text in that case, not null.
std::string FirstLanguage()
{
    const pal::DeviceProfile& device = pal::CurrentDevice();
    return device.languages.empty() ? std::string() : device.languages.front();
}

// The "id" entry as a 32-bit id: a number, or a text starting with one. One no
// 32-bit id can equal (out of range, not finite) records nothing.
std::optional<int32_t> IdEntry(const pal::InfoValue& userInfo)
{
    const pal::InfoValue* id = userInfo.Find("id");
    // A missing entry counts as id 0, so a later query for 0 matches.
    if (!id)
        return 0;
    // Stays 0 for an entry that is neither a number nor a text, which is therefore recorded as id
    // 0.
    double value = 0;
    // Reals lose their fraction toward zero before the range test: 7.9 gives 7 and -7.9 gives -7.
    if (id->GetKind() == pal::InfoValue::kNumber)
        value = (id->TypeCode() == 'f' || id->TypeCode() == 'd') ? std::trunc(id->AsReal()) : static_cast<double>(id->AsInteger());
    else if (id->GetKind() == pal::InfoValue::kString)
    {
        // strtoll sets errno on overflow but does not clear it on success, so a value left by an
        // earlier call would look like a range error. Text after the digits is ignored: "12abc"
        // gives 12, and a text without leading digits gives 0.
        errno = 0;
        const long long parsed = std::strtoll(id->AsString().c_str(), nullptr, 10);
        if (errno == ERANGE)
            return std::nullopt;
        value = static_cast<double>(parsed);
    }
    // Written as a negated range test so that NaN, for which both comparisons are false, is turned
    // away as well. Both limits are exact as doubles, and a 64-bit value that was rounded in the
    // conversion lies far outside them.
    if (!(value >= INT32_MIN && value <= INT32_MAX))
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// Takes ownership of a malloc'd text, which must not be used after the call. A null text becomes a
// null script reference.
OrvanEngine::Ref<OrvanEngine::String> TakeText(char* text)
{
    if (!text)
        return nullptr;
    OrvanEngine::Ref<OrvanEngine::String> result = ScriptingStringNew(text);
    std::free(text);
    return result;
}

OrvanEngine::Ref<OrvanEngine::String> Native_PreferredLanguage() { return TakeText(getPreferredLanguage()); }
OrvanEngine::Ref<OrvanEngine::String> Native_LocaleIdentifier() { return TakeText(getCurrentLocaleIdentifier()); }
bool Native_WasLaunchedByRemoteNotification(OrvanEngine::Ref<OrvanEngine::String> alert)
{
    // A null script string has to be caught before the conversion below dereferences it; passing
    // null on gives false and leaves the record in place.
    if (alert.IsNullReference())
        return wasLaunchedByRemoteNotification(nullptr);
    // The local string keeps the bytes alive while the callee compares them.
    const std::string text = alert->ToUTF8();
    return wasLaunchedByRemoteNotification(text.c_str());
}
} // namespace

extern "C" {
char* copyCString(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    // The extra byte holds the terminator: "en" has length 2 and takes 3 bytes. The memory comes
    // from malloc, so it is released with free; a failed allocation returns null.
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// True means that the requests were made, not that the user agreed to them. The user-facing types
// are registered in either case, and remote only adds the second request.
bool registerNotificationTypes(bool remote)
{
    if (SystemVersionNumber() < 8.0)
        return false;
    pal::Application& app = pal::Application::Shared();
    app.RegisterUserNotificationSettings(kAllNotificationTypes);
    if (remote)
        app.RegisterForRemoteNotifications();
    return true;
}

int32_t getIconBadgeNumber() { return pal::HomeScreen::IconBadgeNumber(); }
void setIconBadgeNumber(int32_t number) { pal::HomeScreen::SetIconBadgeNumber(number); }
void refreshIconBadge()
{
    // Read before the zero is written, or a badge of 5 would come back as 0.
    const int32_t badge = pal::HomeScreen::IconBadgeNumber();
    pal::HomeScreen::SetIconBadgeNumber(0);
    pal::HomeScreen::SetIconBadgeNumber(badge);
}
void setApplicationBadgeNumber(int32_t number) { pal::HomeScreen::SetIconBadgeNumber(number); }

// A wrong guess leaves the record alone, so a script can try several ids in turn. With 42
// recorded, asking for 7 gives false, 42 gives true, and 42 again gives false.
bool wasLaunchedByLocalNotification(int32_t id)
{
    // The no-id marker never matches: nothing is recorded then.
    if (s_LocalNotificationId == kNoLocalNotificationId || id != s_LocalNotificationId)
        return false;
    s_LocalNotificationId = kNoLocalNotificationId;
    return true;
}

bool wasLaunchedByRemoteNotification(const char* alert)
{
    // The text must match byte for byte, and a mismatch keeps the record for a later query.
    if (!alert || !s_RemoteAlertBody || *s_RemoteAlertBody != alert)
        return false;
    s_RemoteAlertBody.reset();
    return true;
}

char* getCurrentLocaleIdentifier()
{
    // "en-GB" as a locale identifier: "en_GB".
    std::string locale = FirstLanguage();
    // Replaces every hyphen, not just the first: "zh-Hans-CN" becomes "zh_Hans_CN".
    for (char& c : locale)
        if (c == '-')
            c = '_';
    return copyCString(locale.c_str());
}

char* getPreferredLanguage() { return copyCString(FirstLanguage().c_str()); }

// Kept as given; GcFreeSpaceDivisor returns it until ResetNativeHelpers puts the default of 3
// back.
void setGcFreeSpaceDivisor(int32_t divisor) { s_GcFreeSpaceDivisor = divisor; }

int32_t bundleLiveState()
{
    bool live = false;
    // The return value says whether the entry was found and live holds its value, which is how a
    // missing entry stays distinct from a false one.
    if (!pal::MainBundle().InfoBool("IsLive", live))
        return -1;
    return live ? 1 : 0;
}

// The version is a float widened to double. For "10.3" that is about 10.3000002, just above the
// literal, so 10.3 itself passes.
bool isStoreReviewAvailable() { return SystemVersionNumber() >= 10.3; }

void requestStoreReview()
{
    if (isStoreReviewAvailable())
        pal::HomeScreen::RequestStoreReview();
}
}

void recordLocalNotificationLaunch(const pal::InfoValue* userInfo)
{
    // Cleared first, so null leaves no record of an earlier launch. An id that IdEntry rejects
    // ends at the same marker.
    s_LocalNotificationId = kNoLocalNotificationId;
    if (userInfo)
        s_LocalNotificationId = IdEntry(*userInfo).value_or(kNoLocalNotificationId);
}

void recordRemoteNotificationLaunch(const pal::InfoValue* payload)
{
    // Dropped before the payload is looked at, so one without a usable alert cannot leave the
    // previous text to be matched.
    s_RemoteAlertBody.reset();
    const pal::InfoValue* aps = payload ? payload->Find("aps") : nullptr;
    // Find is called only on an aps entry that is a dictionary; a missing or differently typed one
    // ends as a null alert.
    const pal::InfoValue* alert = aps && aps->GetKind() == pal::InfoValue::kDictionary ? aps->Find("alert") : nullptr;
    if (!alert)
        return;
    // An alert given as the text "Hi" and one given as a dictionary whose body is "Hi" record the
    // same text. Other kinds, or a dictionary without a text body, record nothing.
    if (alert->GetKind() == pal::InfoValue::kString)
        s_RemoteAlertBody = alert->AsString();
    else if (const pal::InfoValue* body = alert->GetKind() == pal::InfoValue::kDictionary ? alert->Find("body") : nullptr;
             body && body->GetKind() == pal::InfoValue::kString)
        s_RemoteAlertBody = body->AsString();
}

int32_t GcFreeSpaceDivisor() { return s_GcFreeSpaceDivisor; }

double SystemVersionNumber()
{
    // The float the text starts with, compared as a double (as the system reads it).
    return static_cast<double>(std::strtof(pal::CurrentDevice().systemVersion.c_str(), nullptr));
}

// Resets the recorded values only; registered calls and hooks stay in place.
void ResetNativeHelpers()
{
    s_LocalNotificationId = kNoLocalNotificationId;
    s_RemoteAlertBody.reset();
    s_GcFreeSpaceDivisor = kDefaultGcFreeSpaceDivisor;
}

void RegisterNativeHelpers()
{
    using OrvanEngine::RegisterInternalCall;
    // The names are looked up as text, so they must change together with the script declarations.
    // Functions that take or return script strings are bound through their Native_ wrappers, the
    // rest directly.
    RegisterInternalCall("Game.TextLocalizer::NativeGetPreferredLanguage", &Native_PreferredLanguage);
    RegisterInternalCall("Game.TextLocalizer::NativeGetLocaleIdentifier", &Native_LocaleIdentifier);
    RegisterInternalCall("Game.AppIconBadge::NativeSetIconBadgeNumber", &setApplicationBadgeNumber);
    RegisterInternalCall("Game.StoreReview::NativeRequestStoreReview", &requestStoreReview);
    RegisterInternalCall("Game.StoreReview::NativeIsStoreReviewAvailable", &isStoreReviewAvailable);
    RegisterInternalCall("Game.NativeNotifications::NativeRegisterNotificationTypes", &registerNotificationTypes);
    RegisterInternalCall("Game.NativeNotifications::NativeGetIconBadgeNumber", &getIconBadgeNumber);
    RegisterInternalCall("Game.NativeNotifications::NativeSetIconBadgeNumber", &setIconBadgeNumber);
    RegisterInternalCall("Game.NativeNotifications::NativeRefreshIconBadge", &refreshIconBadge);
    RegisterInternalCall("Game.NativeNotifications::NativeWasLaunchedByLocalNotification", &wasLaunchedByLocalNotification);
    RegisterInternalCall("Game.NativeNotifications::NativeWasLaunchedByRemoteNotification", &Native_WasLaunchedByRemoteNotification);
    RegisterInternalCall("Game.NativeRuntime::NativeSetGcFreeSpaceDivisor", &setGcFreeSpaceDivisor);
    RegisterInternalCall("Game.NativeRuntime::NativeGetGcFreeSpaceDivisor", &GcFreeSpaceDivisor);
    RegisterInternalCall("Game.NativeRuntime::NativeBundleLiveState", &bundleLiveState);
    GameNativeHooks& hooks = GetGameNativeHooks();
    // The hooks receive references while the recorders take pointers, where null means clear. The
    // address is used only during the call, since the recorders keep a copied id or text.
    hooks.notifyGameOfLocalNotification = [](const pal::InfoValue& userInfo) { recordLocalNotificationLaunch(&userInfo); };
    hooks.notifyGameOfRemoteNotification = [](const pal::InfoValue& payload) { recordRemoteNotificationLaunch(&payload); };
}
