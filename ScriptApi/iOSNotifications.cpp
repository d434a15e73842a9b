/*
 * Gives C++ code the engine's local and remote notifications by forwarding property reads, writes
 * and service requests to internal calls. A notification object is a wrapper around an engine
 * record: its properties are not cached here, so each read asks the engine. A local notification
 * is created, filled through its setters and then handed to NotificationServices to be scheduled
 * or presented. Received and scheduled ones come back as wrappers, singly or gathered into typed
 * arrays. RegisterNotificationClasses tells the script runtime about the types and how to
 * construct an engine-made local notification.
 */
#include "ScriptApi/iOSNotifications.h"

#include <cstdio>

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine::iOS
{
namespace
{
// Uses the EngineMade constructor, which skips InitWrapper, so the handle stays 0 until the engine
// stores its own record. The default constructor would first set up a new record for an object
// that is about to receive another.
ScriptObject* CreateEngineLocalNotification() { return new LocalNotification(LocalNotification::EngineMade{}); }
} // namespace

// Declares a static named ic inside the calling function, built once on the first pass and reused
// afterwards. The name is pasted onto the class prefix as a literal, and sig must agree with the
// parameter types that the name spells out. Use it once per scope, since a second use would
// declare ic again.
#define ORVAN_LOCAL_IC(sig, name) static InternalCall<sig> ic{"OrvanEngine.iOS.LocalNotification::" name}

LocalNotification::LocalNotification()
{
    ORVAN_LOCAL_IC(void(LocalNotification*), "InitWrapper()");
    // Passes the object itself, not the handle, because the handle is still 0 here and the engine
    // is to fill it in.
    ic(this);
}

// The finaliser: a destructor cannot raise, so a failed release is reported and dropped.
LocalNotification::~LocalNotification()
{
    ORVAN_LOCAL_IC(void(LocalNotification*), "Destroy()");
    // Destructors are noexcept by default, so an exception leaving this one would end the process
    // through std::terminate. The catch-all also takes types that do not derive from
    // std::exception.
    try
    {
        ic(this);
    }
    catch (...)
    {
        std::fputs("LocalNotification: the record could not be released\n", stderr);
    }
}

DateTime LocalNotification::get_fireDate() const
{
    ORVAN_LOCAL_IC(double(const LocalNotification*), "GetFireDate()");
    // The date is rebuilt from the engine's count of seconds, so it is not the DateTime object
    // once given to set_fireDate. A count of 90.0 means ninety seconds after the start of that
    // scale.
    return DateTime::FromSecondsSince2001(ic(this));
}

void LocalNotification::set_fireDate(DateTime date)
{
    ORVAN_LOCAL_IC(void(LocalNotification*, double), "SetFireDate(System.Double)");
    // A local date is sent as the instant it names.
    ic(this, date.ToUniversalTime().SecondsSince2001());
}

Ref<String> LocalNotification::get_timeZone() const
{
    ORVAN_LOCAL_IC(Ref<String>(const LocalNotification*), "get_timeZone()");
    return ic(this);
}
void LocalNotification::set_timeZone(const Ref<String>& name)
{
    ORVAN_LOCAL_IC(void(LocalNotification*, const String*), "set_timeZone(System.String)");
    // Null is passed on without a test, because it is a meaningful value here: floating time.
    ic(this, name.Get());
}

CalendarUnit LocalNotification::get_repeatInterval() const
{
    ORVAN_LOCAL_IC(int32_t(const LocalNotification*), "get_repeatInterval()");
    // The cast checks nothing: a number that matches no CalendarUnit name is returned as it is, so
    // a switch over the result needs a default.
    return static_cast<CalendarUnit>(ic(this));
}
void LocalNotification::set_repeatInterval(CalendarUnit unit)
{
    ORVAN_LOCAL_IC(void(LocalNotification*, int32_t), "set_repeatInterval(OrvanEngine.iOS.CalendarUnit)");
    ic(this, static_cast<int32_t>(unit));
}

CalendarIdentifier LocalNotification::get_repeatCalendar() const
{
    ORVAN_LOCAL_IC(int32_t(const LocalNotification*), "get_repeatCalendar()");
    return static_cast<CalendarIdentifier>(ic(this));
}
void LocalNotification::set_repeatCalendar(CalendarIdentifier calendar)
{
    ORVAN_LOCAL_IC(void(LocalNotification*, int32_t), "set_repeatCalendar(OrvanEngine.iOS.CalendarIdentifier)");
    ic(this, static_cast<int32_t>(calendar));
}

// Writes a getter and a setter for one text property. The # operator turns the argument into part
// of the call name, so alertBody yields get_alertBody() and set_alertBody(System.String). The
// argument must therefore match the engine's spelling exactly, including case, and the pair must
// also be declared in the class.
#define ORVAN_LOCAL_TEXT(prop)                                                                   \
    Ref<String> LocalNotification::get_##prop() const                                            \
    {                                                                                            \
        ORVAN_LOCAL_IC(Ref<String>(const LocalNotification*), "get_" #prop "()");                \
        return ic(this);                                                                         \
    }                                                                                            \
    void LocalNotification::set_##prop(const Ref<String>& text)                                  \
    {                                                                                            \
        ORVAN_LOCAL_IC(void(LocalNotification*, const String*), "set_" #prop "(System.String)"); \
        ic(this, text.Get());                                                                    \
    }
ORVAN_LOCAL_TEXT(alertBody)
ORVAN_LOCAL_TEXT(alertAction)
ORVAN_LOCAL_TEXT(alertLaunchImage)
ORVAN_LOCAL_TEXT(soundName)
#undef ORVAN_LOCAL_TEXT

bool LocalNotification::get_hasAction() const
{
    ORVAN_LOCAL_IC(bool(const LocalNotification*), "get_hasAction()");
    return ic(this);
}
void LocalNotification::set_hasAction(bool value)
{
    ORVAN_LOCAL_IC(void(LocalNotification*, bool), "set_hasAction(System.Boolean)");
    ic(this, value);
}

int32_t LocalNotification::get_applicationIconBadgeNumber() const
{
    ORVAN_LOCAL_IC(int32_t(const LocalNotification*), "get_applicationIconBadgeNumber()");
    return ic(this);
}
void LocalNotification::set_applicationIconBadgeNumber(int32_t value)
{
    ORVAN_LOCAL_IC(void(LocalNotification*, int32_t), "set_applicationIconBadgeNumber(System.Int32)");
    ic(this, value);
}

Ref<Hashtable> LocalNotification::get_userInfo() const
{
    ORVAN_LOCAL_IC(Ref<Hashtable>(const LocalNotification*), "get_userInfo()");
    return ic(this);
}
void LocalNotification::set_userInfo(const Ref<Hashtable>& info)
{
    ORVAN_LOCAL_IC(void(LocalNotification*, const Hashtable*), "set_userInfo(System.Collections.IDictionary)");
    // The signature names the IDictionary interface although the C++ side passes a Hashtable; the
    // string identifies the engine's call, so it does not follow the C++ type.
    ic(this, info.Get());
}

Ref<String> LocalNotification::get_defaultSoundName()
{
    ORVAN_LOCAL_IC(Ref<String>(), "get_defaultSoundName()");
    return ic();
}
#undef ORVAN_LOCAL_IC

// Same pattern as the local macro with another class prefix. Both expand to a variable called ic,
// so each function uses just one of them.
#define ORVAN_REMOTE_IC(sig, name) static InternalCall<sig> ic{"OrvanEngine.iOS.RemoteNotification::" name}

RemoteNotification::~RemoteNotification()
{
    ORVAN_REMOTE_IC(void(RemoteNotification*), "Destroy()");
    // Guards the release in the same way as the local notification's destructor: the failure is
    // written to stderr and destruction carries on.
    try
    {
        ic(this);
    }
    catch (...)
    {
        std::fputs("RemoteNotification: the record could not be released\n", stderr);
    }
}

Ref<String> RemoteNotification::get_alertBody() const
{
    ORVAN_REMOTE_IC(Ref<String>(const RemoteNotification*), "get_alertBody()");
    return ic(this);
}
bool RemoteNotification::get_hasAction() const
{
    ORVAN_REMOTE_IC(bool(const RemoteNotification*), "get_hasAction()");
    return ic(this);
}
int32_t RemoteNotification::get_applicationIconBadgeNumber() const
{
    ORVAN_REMOTE_IC(int32_t(const RemoteNotification*), "get_applicationIconBadgeNumber()");
    return ic(this);
}
Ref<String> RemoteNotification::get_soundName() const
{
    ORVAN_REMOTE_IC(Ref<String>(const RemoteNotification*), "get_soundName()");
    return ic(this);
}
Ref<Hashtable> RemoteNotification::get_userInfo() const
{
    ORVAN_REMOTE_IC(Ref<Hashtable>(const RemoteNotification*), "get_userInfo()");
    return ic(this);
}
#undef ORVAN_REMOTE_IC

#define ORVAN_SERVICES_IC(sig, name) static InternalCall<sig> ic{"OrvanEngine.iOS.NotificationServices::" name}

int32_t NotificationServices::get_localNotificationCount()
{
    ORVAN_SERVICES_IC(int32_t(), "get_localNotificationCount()");
    return ic();
}
Ref<LocalNotification> NotificationServices::GetLocalNotification(int32_t index)
{
    ORVAN_SERVICES_IC(Ref<LocalNotification>(int32_t), "GetLocalNotification(System.Int32)");
    // The index goes on unchecked; the out-of-bounds error comes from the call itself.
    return ic(index);
}
Ref<Array<Ref<LocalNotification>>> NotificationServices::get_localNotifications()
{
    // The count is read once and both sizes the array and bounds the loop, so the two cannot
    // disagree. A count of 3 fetches indices 0, 1 and 2 with one engine call each; a count of 0
    // returns an empty array, not null.
    const int32_t count = get_localNotificationCount();
    Ref<Array<Ref<LocalNotification>>> all = New<Array<Ref<LocalNotification>>>(count);
    for (int32_t i = 0; i < count; ++i)
        (*all)[i] = GetLocalNotification(i);
    return all;
}
Ref<Array<Ref<RemoteNotification>>> NotificationServices::get_remoteNotifications()
{
    // Must pair the remote count with the remote getter: the local and remote lists are separate,
    // and an index valid in one may be out of range in the other.
    const int32_t count = get_remoteNotificationCount();
    Ref<Array<Ref<RemoteNotification>>> all = New<Array<Ref<RemoteNotification>>>(count);
    for (int32_t i = 0; i < count; ++i)
        (*all)[i] = GetRemoteNotification(i);
    return all;
}
void NotificationServices::ScheduleLocalNotification(const Ref<LocalNotification>& notification)
{
    ORVAN_SERVICES_IC(void(const LocalNotification*), "ScheduleLocalNotification(OrvanEngine.iOS.LocalNotification)");
    // Only a raw pointer crosses; the caller's reference keeps the wrapper alive while the call
    // runs.
    ic(notification.Get());
}
void NotificationServices::PresentLocalNotificationNow(const Ref<LocalNotification>& notification)
{
    ORVAN_SERVICES_IC(void(const LocalNotification*), "PresentLocalNotificationNow(OrvanEngine.iOS.LocalNotification)");
    ic(notification.Get());
}
void NotificationServices::CancelLocalNotification(const Ref<LocalNotification>& notification)
{
    ORVAN_SERVICES_IC(void(const LocalNotification*), "CancelLocalNotification(OrvanEngine.iOS.LocalNotification)");
    ic(notification.Get());
}
void NotificationServices::CancelAllLocalNotifications()
{
    ORVAN_SERVICES_IC(void(), "CancelAllLocalNotifications()");
    ic();
}
Ref<Array<Ref<LocalNotification>>> NotificationServices::get_scheduledLocalNotifications()
{
    ORVAN_SERVICES_IC(Ref<ArrayBase>(), "get_scheduledLocalNotifications()");
    // May be null, which the length test below turns into an empty typed array, so callers can
    // loop over the result without a null test.
    Ref<ArrayBase> made = ic();
    // The engine's array is of the core class; hand it out typed, element by element.
    const int32_t n = made ? made->Length() : 0;
    Ref<Array<Ref<LocalNotification>>> typed = New<Array<Ref<LocalNotification>>>(n);
    // The downcast is not checked at run time, so it relies on the engine putting nothing but
    // LocalNotification objects in this array. The wrappers are shared with the engine's array;
    // only the array around them is new.
    for (int32_t i = 0; i < n; ++i)
        (*typed)[i] = Ref<LocalNotification>(static_cast<LocalNotification*>(made->GetObject(i)));
    return typed;
}
int32_t NotificationServices::get_remoteNotificationCount()
{
    ORVAN_SERVICES_IC(int32_t(), "get_remoteNotificationCount()");
    return ic();
}
Ref<RemoteNotification> NotificationServices::GetRemoteNotification(int32_t index)
{
    ORVAN_SERVICES_IC(Ref<RemoteNotification>(int32_t), "GetRemoteNotification(System.Int32)");
    return ic(index);
}
void NotificationServices::ClearLocalNotifications()
{
    ORVAN_SERVICES_IC(void(), "ClearLocalNotifications()");
    ic();
}
void NotificationServices::ClearRemoteNotifications()
{
    ORVAN_SERVICES_IC(void(), "ClearRemoteNotifications()");
    ic();
}
void NotificationServices::RegisterForNotifications(NotificationType types, bool registerForRemote)
{
    ORVAN_SERVICES_IC(void(int32_t, bool), "RegisterForNotifications(OrvanEngine.iOS.NotificationType,System.Boolean)");
    // The types are bit flags sent as one integer: Badge with Alert is 1 | 4 = 5, and None is 0.
    ic(static_cast<int32_t>(types), registerForRemote);
}
void NotificationServices::UnregisterForRemoteNotifications()
{
    ORVAN_SERVICES_IC(void(), "UnregisterForRemoteNotifications()");
    ic();
}
Ref<Array<uint8_t>> NotificationServices::get_deviceToken()
{
    ORVAN_SERVICES_IC(Ref<Array<uint8_t>>(), "get_deviceToken()");
    return ic();
}
Ref<String> NotificationServices::get_registrationError()
{
    ORVAN_SERVICES_IC(Ref<String>(), "get_registrationError()");
    return ic();
}
#undef ORVAN_SERVICES_IC

// Describes the enums and the two wrapper classes to the script runtime. The handle is registered
// as a private field under the name notificationWrapper, which is how the engine can reach it to
// store or read its record, so the string must stay in step with the engine.
void RegisterNotificationClasses(ScriptImageBuilder& img)
{
    img.ValueType<CalendarIdentifier>("OrvanEngine.iOS", "CalendarIdentifier");
    img.ValueType<CalendarUnit>("OrvanEngine.iOS", "CalendarUnit");
    img.ValueType<NotificationType>("OrvanEngine.iOS", "NotificationType");
    // Get() leaves the builder chain to reach the class description, where create is set to the
    // factory above. Without it, engine-made wrappers would not be sure to go through the
    // EngineMade constructor.
    img.Class<LocalNotification>("OrvanEngine.iOS", "LocalNotification", kScriptClassSealed)
        .Field("notificationWrapper", &LocalNotification::notificationWrapper, kScriptFieldPrivate)
        .Get()
        .create = &CreateEngineLocalNotification;
    img.Class<RemoteNotification>("OrvanEngine.iOS", "RemoteNotification", kScriptClassSealed)
        .Field("notificationWrapper", &RemoteNotification::notificationWrapper, kScriptFieldPrivate);
}
} // namespace OrvanEngine::iOS
