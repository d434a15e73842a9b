// The engine side of OrvanEngine.iOS.LocalNotification, RemoteNotification and
// NotificationServices: the wrappers' records hold a copy of the platform's
// notification or of a received record; the services read and clear the
// application's notification store and ask the platform to schedule.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Platform/Foundation/Device.h"
#include "Platform/Notifications/LocalNotification.h"
#include "Platform/Notifications/NotificationStore.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/Shell/Application.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "ScriptApi/iOSNotifications.h"

namespace
{
using OrvanEngine::ArrayBase;
using OrvanEngine::ArrayList;
using OrvanEngine::DateTime;
using OrvanEngine::Hashtable;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using OrvanEngine::String;
using ScriptLocal = OrvanEngine::iOS::LocalNotification;
using ScriptRemote = OrvanEngine::iOS::RemoteNotification;

// The native records behind the wrappers.
struct LocalRecord
{
    // Owned by the record, so deleting the record in Local_Destroy frees the platform copy with
    // it. An empty pointer reads the same as a missing record: NotificationOf returns null for
    // both.
    std::unique_ptr<pal::LocalNotification> notification;   // none: the platform has no such class
};
using RemoteRecord = pal::RemoteNotificationRecord;

// Marked noreturn because ToScript and FromScript end in it with no return statement after the
// call.
[[noreturn]] void RaiseInvalidType() { OrvanEngine::RaiseOrvanException("Invalid key/value type."); }

// Compares the exact class, so only a box of T itself passes. It dereferences o, so null has to be
// ruled out first, as isByte and the top of FromScript do.
template <class T>
bool IsBoxed(const ScriptObject* o) { return o->GetScriptClass() == OrvanEngine::ScriptTypeOf<T>()->GetClass(); }

// Platform value -> script value; null: the value converts to nothing.
Ref<ScriptObject> ToScript(const pal::InfoValue& v)
{
    using pal::InfoValue;
    // Each case returns, except kOther, which breaks out to the raise below the switch. Null is an
    // ordinary result here, and each container case decides for itself what to do with a null
    // item.
    switch (v.GetKind())
    {
        case InfoValue::kNone: return Ref<ScriptObject>();
        case InfoValue::kString: return ScriptingStringNewLength(v.AsString().data(), v.AsString().size());
        case InfoValue::kData:
        {
            // Each byte becomes a boxed uint8_t of its own, so a block of three bytes gives a list
            // of three boxes. FromScript recognises such a list by its first element and packs it
            // into a data block again.
            Ref<ArrayList> bytes = OrvanEngine::New<ArrayList>();
            for (unsigned char c : v.AsString())
                bytes->Add(OrvanEngine::BoxValue<uint8_t>(c));
            return bytes;
        }
        case InfoValue::kDate: return OrvanEngine::BoxValue(DateTime::FromSecondsSince2001(v.AsReal()));
        case InfoValue::kNumber:
            switch (v.TypeCode())
            {
                // This type code is read as a truth value, so any number other than zero becomes
                // true and the number itself is not kept.
                case 'c': return OrvanEngine::BoxValue<bool>(v.AsInteger() != 0);
                case 'd': return OrvanEngine::BoxValue<double>(v.AsReal());
                case 'f': return OrvanEngine::BoxValue<float>(static_cast<float>(v.AsReal()));
                case 'i': return OrvanEngine::BoxValue<int32_t>(static_cast<int32_t>(v.AsInteger()));
                case 'q': return OrvanEngine::BoxValue<int64_t>(v.AsInteger());
                default: return Ref<ScriptObject>();   // shorts, unsigned numbers: dropped
            }
        case InfoValue::kArray:
        {
            // A null item is added as null, so the other items keep their index: three numbers
            // with the codes 'i', 's', 'i' give a list of a number, null and a number.
            Ref<ArrayList> list = OrvanEngine::New<ArrayList>();
            for (const InfoValue& item : v.Items())
                list->Add(ToScript(item));
            return list;
        }
        case InfoValue::kDictionary:
        {
            Ref<Hashtable> table = OrvanEngine::New<Hashtable>();
            for (const auto& e : v.Entries())
            {
                // One key that is not a string refuses the whole dictionary, also when it sits in
                // a nested one, since the raise leaves all the levels.
                if (e.first.GetKind() != InfoValue::kString)
                    RaiseInvalidType();
                Ref<ScriptObject> value = ToScript(e.second);
                // An entry whose value converts to nothing is left out together with its key,
                // unlike an array item, which stays as null. The script therefore finds no key
                // rather than a key with a null value.
                if (value.IsNullReference())
                    continue;
                table->set_Item(ScriptingStringNewLength(e.first.AsString().data(), e.first.AsString().size()), value);
            }
            return table;
        }
        case InfoValue::kOther: break;
    }
    // Reached by kOther, and by a kind that none of the cases names.
    RaiseInvalidType();
}

// The containers being converted, outermost first: a dictionary or list that holds
// itself, or one nested past any real user information, would recurse until the
// stack runs out; both are refused like any other value without a platform form.
constexpr size_t kMaxUserInfoNesting = 64;
// A scope guard: the constructor adds a container to the path and the destructor takes it off, so
// the path lists just the containers that are open at that moment. FromScript makes one before it
// reads a container's items.
class UserInfoPath
{
public:
    UserInfoPath(std::vector<const ScriptObject*>& path, const ScriptObject* container) : m_Path(path)
    {
        // The outermost container arrives with a path size of 0, so 64 levels are accepted and the
        // 65th is refused. Containers are compared by address, and the check comes before the
        // push, so a refused container is never added.
        if (path.size() >= kMaxUserInfoNesting || std::find(path.begin(), path.end(), container) != path.end())
            RaiseInvalidType();
        path.push_back(container);
    }
    // Taking the container off again is what allows the same list under two keys of one
    // dictionary: the first visit has ended when the second begins. Only a container inside itself
    // is refused.
    ~UserInfoPath() { m_Path.pop_back(); }
    // A copy would pop the path a second time and drop a container that is still open.
    UserInfoPath(const UserInfoPath&) = delete;
    UserInfoPath& operator=(const UserInfoPath&) = delete;

private:
    // The caller's vector, shared by all levels of one conversion; it has to outlive the guard.
    std::vector<const ScriptObject*>& m_Path;
};

// Script value -> platform value; none: the pair is left out.
pal::InfoValue FromScript(const ScriptObject* o, std::vector<const ScriptObject*>& path)
{
    using pal::InfoValue;
    // An empty value is how null is passed upwards; the dictionary and list branches test for it
    // with IsNone and leave the item out.
    if (!o)
        return InfoValue();
    if (const String* s = dynamic_cast<const String*>(o))
        return InfoValue::String(s->ToUTF8());
    if (const Hashtable* h = dynamic_cast<const Hashtable*>(o))
    {
        // The guard needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, and the path would not hold the container while its entries are converted.
        const UserInfoPath inside(path, o);
        InfoValue d = InfoValue::Dictionary();
        for (const Hashtable::Entry& e : h->Entries())
        {
            // The cast gives null for a key of another class, so a boxed number as a key raises
            // rather than being turned into text.
            const String* key = dynamic_cast<const String*>(e.first.Get());
            if (!key)
                RaiseInvalidType();
            InfoValue value = FromScript(e.second.Get(), path);
            if (!value.IsNone())
                d.Set(key->ToUTF8(), std::move(value));
        }
        return d;
    }
    // Lists and arrays: bytes when the first element is one, else an array.
    // A list of bytes read from a data block (an ArrayList) goes back as one.
    const ArrayList* untyped = dynamic_cast<const ArrayList*>(o);
    // Stays null for an ArrayList, which is read through untyped, and for a typed list that has no
    // backing array yet. In that second case count is 0, so the element lambda is not called on
    // it.
    const ArrayBase* items = nullptr;
    int32_t count = 0;
    // Kept apart from count so that an empty list still becomes an empty array; judged by count
    // alone it would fall through to the raise at the end.
    bool isList = untyped != nullptr;
    if (untyped)
        count = untyped->get_Count();
    else if (const OrvanEngine::ListBase* list = dynamic_cast<const OrvanEngine::ListBase*>(o))
    {
        isList = true;
        items = list->_items.Get();
        // The backing array can be longer than the list, and slots from _size onwards are not
        // items. Taking the smaller number also keeps the loop inside the array.
        count = items ? std::min(list->_size, items->Length()) : 0;
    }
    else if (const ArrayBase* array = dynamic_cast<const ArrayBase*>(o); array && array->Rank() == 1)
    {
        // Only arrays of one dimension come here. One of higher rank fails the condition, matches
        // nothing further down and raises.
        isList = true;
        items = array;
        count = array->Length();
    }
    if (isList)
    {
        // Lists and arrays count as levels just as dictionaries do, so a loop that runs through
        // both kinds is found as well.
        const UserInfoPath inside(path, o);
        // Value elements (a list of numbers) convert as their boxed values do.
        auto element = [untyped, items](int32_t i) {
            if (untyped)
                return untyped->Items()[static_cast<size_t>(i)];
            // Reference elements are handed out as they are, while a value element is boxed into a
            // new object. The returned Ref may therefore be the only thing holding that box, and a
            // caller has to keep it while using the raw pointer.
            return items->HasReferenceElements() ? Ref<ScriptObject>(items->GetObject(i))
                                                 : OrvanEngine::Box(items->ElementClass(), const_cast<ArrayBase*>(items)->ElementAddress(i));
        };
        // A null element is not a byte, and it is tested first because IsBoxed dereferences its
        // argument.
        auto isByte = [](const ScriptObject* e) { return e && IsBoxed<uint8_t>(e); };
        // The first element decides for the whole list. Bytes 1, 2, 3 give a data block of three
        // bytes; a byte followed by an int raises at the int. An int followed by a byte takes the
        // array path and raises there, since a lone byte has no conversion. An empty list has no
        // first element and becomes an empty array.
        if (count > 0 && isByte(element(0).Get()))
        {
            std::string bytes;
            bytes.reserve(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
            {
                // Held in a local because the box may have been made just for this call, and the
                // byte is read through a pointer into it a few lines down.
                const Ref<ScriptObject> e = element(i);
                if (!isByte(e.Get()))
                    RaiseInvalidType();
                bytes.push_back(static_cast<char>(*static_cast<const uint8_t*>(OrvanEngine::Unbox(const_cast<ScriptObject*>(e.Get())))));
            }
            return InfoValue::Data(std::move(bytes));
        }
        InfoValue a = InfoValue::Array();
        for (int32_t i = 0; i < count; ++i)
        {
            // The temporary from element(i) lives until the whole statement ends, so the raw
            // pointer stays valid during the recursive call. Null elements are skipped: a list of
            // 1, null, 3 becomes an array of 1 and 3.
            InfoValue value = FromScript(element(i).Get(), path);
            if (!value.IsNone())
                a.Items().push_back(std::move(value));
        }
        return a;
    }
    // Six value types have a platform form. A box of any other class, such as a short or a single
    // byte, passes all the tests and reaches the raise below.
    if (const OrvanEngine::BoxedValue* b = dynamic_cast<const OrvanEngine::BoxedValue*>(o))
    {
        const void* data = const_cast<OrvanEngine::BoxedValue*>(b)->Data();
        if (IsBoxed<bool>(o)) return InfoValue::Bool(*static_cast<const bool*>(data));
        if (IsBoxed<int32_t>(o)) return InfoValue::Int32(*static_cast<const int32_t*>(data));
        if (IsBoxed<int64_t>(o)) return InfoValue::Int64(*static_cast<const int64_t*>(data));
        if (IsBoxed<float>(o)) return InfoValue::Float(*static_cast<const float*>(data));
        if (IsBoxed<double>(o)) return InfoValue::Double(*static_cast<const double*>(data));
        // The time is converted to universal time before the seconds are taken, so that a local
        // time and the same instant in universal time give the same number.
        if (IsBoxed<DateTime>(o))
            return InfoValue::Date(static_cast<const DateTime*>(data)->ToUniversalTime().SecondsSince2001());
    }
    RaiseInvalidType();
}

// ---------------------------------------------------------------- LocalNotification

LocalRecord* RecordOf(const ScriptLocal* self) { return self ? reinterpret_cast<LocalRecord*>(self->notificationWrapper) : nullptr; }
// Null for a null wrapper, for one without a record (before Local_InitWrapper or after
// Local_Destroy) and for a record without a notification. The property getters then answer with a
// default and the setters do nothing; RequireNotification raises instead.
pal::LocalNotification* NotificationOf(const ScriptLocal* self)
{
    LocalRecord* r = RecordOf(self);
    return r ? r->notification.get() : nullptr;
}

// Copies n into a record of its own, so a wrapper does not share its notification with the source
// it was made from. The caller stores the pointer in notificationWrapper, and Local_Destroy frees
// it; both sides have to use the same memory label.
LocalRecord* NewLocalRecord(const pal::LocalNotification& n)
{
    LocalRecord* r = ORVAN_NEW(LocalRecord, kMemDefault)();
    r->notification = std::make_unique<pal::LocalNotification>(n);
    return r;
}

// Does nothing when a record is already there. Replacing it would leak the old record and lose the
// values set on it.
void Local_InitWrapper(ScriptLocal* self)
{
    if (self && !self->notificationWrapper)
        self->notificationWrapper = reinterpret_cast<intptr_t>(NewLocalRecord(pal::LocalNotification::Make()));
}

// Zeroing the field makes a second call harmless and turns later property calls into the defaults
// instead of reads of freed memory.
void Local_Destroy(ScriptLocal* self)
{
    if (LocalRecord* r = RecordOf(self))
    {
        ORVAN_DELETE(r, kMemDefault);
        self->notificationWrapper = 0;
    }
}

// Keeps an unset text apart from an empty one: unset becomes a null reference, while a text of
// length zero becomes an empty script string. FromText does the same in the other direction.
Ref<String> Text(const std::optional<std::string>& s) { return s ? ScriptingStringNewLength(s->data(), s->size()) : Ref<String>(); }
std::optional<std::string> FromText(const String* s) { return s ? std::optional<std::string>(s->ToUTF8()) : std::nullopt; }

// An unset date reads as 0.0, the same as a stored 0.0, so the script cannot tell the two apart by
// this value. The setter always stores a date, also for 0.0.
double Local_GetFireDate(const ScriptLocal* self)
{
    const pal::LocalNotification* n = NotificationOf(self);
    return n && n->fireDate ? *n->fireDate : 0.0;
}
void Local_SetFireDate(ScriptLocal* self, double date)
{
    if (pal::LocalNotification* n = NotificationOf(self))
        n->fireDate = date;
}

Ref<String> Local_GetTimeZone(const ScriptLocal* self)
{
    const pal::LocalNotification* n = NotificationOf(self);
    return n ? Text(n->timeZone) : Ref<String>();
}
// A name that is refused also clears the zone set before, whereas Local_SetRepeatCalendar keeps
// the old value for a number it does not know.
void Local_SetTimeZone(ScriptLocal* self, const String* name)
{
    // An unknown name leaves the date floating, as no name does.
    if (pal::LocalNotification* n = NotificationOf(self))
        n->timeZone = name && pal::KnownTimeZoneName(name->ToUTF8()) ? FromText(name) : std::nullopt;
}

int32_t Local_GetRepeatInterval(const ScriptLocal* self)
{
    const pal::LocalNotification* n = NotificationOf(self);
    return n ? static_cast<int32_t>(n->repeatInterval) : 0;
}
void Local_SetRepeatInterval(ScriptLocal* self, int32_t unit)
{
    if (pal::LocalNotification* n = NotificationOf(self))
        n->repeatInterval = unit;
}

int32_t Local_GetRepeatCalendar(const ScriptLocal* self)
{
    const pal::LocalNotification* n = NotificationOf(self);
    if (!n)
        return 0;
    // With no calendar set, the number of the current calendar is reported, so the answer can
    // change with the device's settings while the notification stays the same. A negative number,
    // meaning an identifier without a value, is reported as 0.
    const int value = pal::CalendarIdentifierValue(n->repeatCalendar.value_or(pal::CurrentCalendarIdentifier()));
    return value < 0 ? 0 : value;
}
void Local_SetRepeatCalendar(ScriptLocal* self, int32_t calendar)
{
    pal::LocalNotification* n = NotificationOf(self);
    // A number without an identifier name leaves the previous calendar in place. The name is
    // looked up before n is tested, so both are checked in the condition.
    if (const char* name = pal::SystemCalendarIdentifierName(calendar); n && name)
        n->repeatCalendar = std::string(name);
}

// Makes a getter and a setter for one optional text. The argument serves both as the member of the
// platform notification and as the end of the function names: alertBody gives Local_Get_alertBody
// and Local_Set_alertBody, which the registration below refers to. Setting null makes the text
// unset.
#define ORVAN_LOCAL_TEXT(prop)                                                            \
    Ref<String> Local_Get_##prop(const ScriptLocal* self)                                \
    {                                                                                     \
        const pal::LocalNotification* n = NotificationOf(self);                           \
        return n ? Text(n->prop) : Ref<String>();                                         \
    }                                                                                     \
    void Local_Set_##prop(ScriptLocal* self, const String* text)                         \
    {                                                                                     \
        if (pal::LocalNotification* n = NotificationOf(self))                             \
            n->prop = FromText(text);                                                     \
    }
ORVAN_LOCAL_TEXT(alertBody)
ORVAN_LOCAL_TEXT(alertAction)
ORVAN_LOCAL_TEXT(alertLaunchImage)
ORVAN_LOCAL_TEXT(soundName)
#undef ORVAN_LOCAL_TEXT

bool Local_GetHasAction(const ScriptLocal* self)
{
    const pal::LocalNotification* n = NotificationOf(self);
    return n && n->hasAction;
}
void Local_SetHasAction(ScriptLocal* self, bool v)
{
    if (pal::LocalNotification* n = NotificationOf(self))
        n->hasAction = v;
}

int32_t Local_GetBadge(const ScriptLocal* self)
{
    const pal::LocalNotification* n = NotificationOf(self);
    return n ? n->applicationIconBadgeNumber : 0;
}
void Local_SetBadge(ScriptLocal* self, int32_t v)
{
    if (pal::LocalNotification* n = NotificationOf(self))
        n->applicationIconBadgeNumber = v;
}

// The user information as a new script dictionary (empty when there is none).
Ref<Hashtable> UserInfoToScript(const pal::InfoValue& info)
{
    // Only a dictionary goes on to ToScript, and that branch returns either a Hashtable or raises.
    // The static_cast below depends on this test.
    if (info.GetKind() != pal::InfoValue::kDictionary)
        return OrvanEngine::New<Hashtable>();
    Ref<ScriptObject> table = ToScript(info);
    return Ref<Hashtable>(static_cast<Hashtable*>(table.Get()));
}

// Null means there is no notification; a notification without user information gives an empty
// table. The table is built anew on each call, so changes to it take effect only when it is
// assigned back through Local_SetUserInfo.
Ref<Hashtable> Local_GetUserInfo(const ScriptLocal* self)
{
    const pal::LocalNotification* n = NotificationOf(self);
    return n ? UserInfoToScript(n->userInfo) : Ref<Hashtable>();
}
void Local_SetUserInfo(ScriptLocal* self, const Hashtable* info)
{
    pal::LocalNotification* n = NotificationOf(self);
    if (!n)
        return;
    // Converted whole before it replaces the old one: a bad key changes nothing.
    std::vector<const ScriptObject*> path;
    // Null clears the stored information. The path starts out empty for each assignment and is
    // shared by all the levels of that one conversion.
    n->userInfo = info ? FromScript(info, path) : pal::InfoValue();
}

Ref<String> Local_DefaultSoundName() { return ScriptingStringNew(pal::DefaultLocalNotificationSoundName()); }

// ---------------------------------------------------------------- RemoteNotification

const RemoteRecord* RemoteOf(const ScriptRemote* self) { return self ? reinterpret_cast<const RemoteRecord*>(self->notificationWrapper) : nullptr; }

// A missing record gives an empty string, not null, unlike the texts of a local notification.
Ref<String> Remote_AlertBody(const ScriptRemote* self)
{
    const RemoteRecord* r = RemoteOf(self);
    return ScriptingStringNewLength(r ? r->alertBody.data() : "", r ? r->alertBody.size() : 0);
}
bool Remote_HasAction(const ScriptRemote* self)
{
    const RemoteRecord* r = RemoteOf(self);
    return r && r->hasAction;
}
int32_t Remote_Badge(const ScriptRemote* self)
{
    const RemoteRecord* r = RemoteOf(self);
    return r ? r->applicationIconBadgeNumber : 0;
}
Ref<String> Remote_SoundName(const ScriptRemote* self)
{
    const RemoteRecord* r = RemoteOf(self);
    return ScriptingStringNewLength(r ? r->soundName.data() : "", r ? r->soundName.size() : 0);
}
// As with local notifications, the table is new on each call, and null is returned only when there
// is no record.
Ref<Hashtable> Remote_UserInfo(const ScriptRemote* self)
{
    const RemoteRecord* r = RemoteOf(self);
    return r ? UserInfoToScript(r->userInfo) : Ref<Hashtable>();
}
// Has to free the same record type with the same memory label that Services_GetRemote allocated
// with. Zeroing the field makes a second call do nothing.
void Remote_Destroy(ScriptRemote* self)
{
    if (!self || !self->notificationWrapper)
        return;
    ORVAN_DELETE(reinterpret_cast<RemoteRecord*>(self->notificationWrapper), kMemDefault);
    self->notificationWrapper = 0;
}

// ---------------------------------------------------------------- NotificationServices

pal::NotificationStore& Store() { return pal::NotificationStore::Shared(); }

// A new object of the core class (the script side's own class, checked by its class).
template <class T>
Ref<T> NewWrapperOf(const OrvanEngine::ScriptClass* klass)
{
    // An unregistered class gives a null object and raises. The class is compared exactly before
    // the cast, because the callers write notificationWrapper next, and in an object of another
    // class that would hit a different field.
    Ref<ScriptObject> made(klass ? ScriptingObjectNew(klass) : nullptr);
    if (made.IsNullReference() || made->GetScriptClass() != OrvanEngine::ScriptClassOf<T>())
        OrvanEngine::RaiseInvalidOperationException("the notification classes are not registered");
    return Ref<T>(static_cast<T*>(made.Get()));
}

// Gives the script a wrapper with a record of its own; changing or destroying it touches neither
// the store nor the scheduled notification it came from.
Ref<ScriptLocal> NewLocalWrapper(const pal::LocalNotification& n)
{
    Ref<ScriptLocal> local = NewWrapperOf<ScriptLocal>(GetCoreScriptingClasses().localNotification);
    local->notificationWrapper = reinterpret_cast<intptr_t>(NewLocalRecord(n));
    return local;
}

// Valid indexes run from 0 to count - 1, so with an empty store every index raises, 0 included.
void CheckIndex(int32_t index, size_t count)
{
    if (index < 0 || static_cast<size_t>(index) >= count)
        OrvanEngine::RaiseOrvanException("Index out of bounds.");
}

// Used where there is no sensible default: scheduling, presenting and cancelling raise for a null
// wrapper and for one whose record is gone. The reference points into the wrapper's record and is
// valid only while that record exists.
const pal::LocalNotification& RequireNotification(const ScriptLocal* n)
{
    const pal::LocalNotification* platform = NotificationOf(n);
    if (!platform)
        OrvanEngine::RaiseNullException("(null)");
    return *platform;
}

int32_t Services_LocalCount() { return static_cast<int32_t>(Store().localNotifications.size()); }
Ref<ScriptLocal> Services_GetLocal(int32_t index)
{
    CheckIndex(index, Store().localNotifications.size());
    return NewLocalWrapper(Store().localNotifications[static_cast<size_t>(index)]);
}
void Services_Schedule(const ScriptLocal* n) { pal::LocalNotificationService::Shared().Schedule(RequireNotification(n)); }
void Services_PresentNow(const ScriptLocal* n) { pal::LocalNotificationService::Shared().PresentNow(RequireNotification(n)); }
void Services_Cancel(const ScriptLocal* n) { pal::LocalNotificationService::Shared().Cancel(RequireNotification(n)); }
void Services_CancelAll() { pal::LocalNotificationService::Shared().CancelAll(); }
Ref<ArrayBase> Services_Scheduled()
{
    // One snapshot is taken by value, so the array length and the loop agree even if the
    // platform's list changes in the meantime.
    const std::vector<pal::LocalNotification> scheduled = pal::LocalNotificationService::Shared().Scheduled();
    Ref<ArrayBase> array = OrvanEngine::NewArray(GetCoreScriptingClasses().localNotification, static_cast<int32_t>(scheduled.size()));
    for (size_t i = 0; i < scheduled.size(); ++i)
        array->SetObject(static_cast<int32_t>(i), NewLocalWrapper(scheduled[i]).Get());
    return array;
}
int32_t Services_RemoteCount() { return static_cast<int32_t>(Store().remoteNotifications.size()); }
Ref<ScriptRemote> Services_GetRemote(int32_t index)
{
    CheckIndex(index, Store().remoteNotifications.size());
    Ref<ScriptRemote> remote = NewWrapperOf<ScriptRemote>(GetCoreScriptingClasses().remoteNotification);
    // The received record is copied out of the store, so a wrapper already handed out stays usable
    // after Services_ClearRemote.
    remote->notificationWrapper = reinterpret_cast<intptr_t>(ORVAN_NEW(RemoteRecord, kMemDefault)(Store().remoteNotifications[static_cast<size_t>(index)]));
    return remote;
}
void Services_ClearLocal() { Store().localNotifications.clear(); }
void Services_ClearRemote() { Store().remoteNotifications.clear(); }
// Two steps: the notification types first, then the push request. Without registerForRemote the
// stored token and error stay as they were, and before system 8.0 nothing is registered at all.
void Services_Register(int32_t types, bool registerForRemote)
{
    pal::Application& app = pal::Application::Shared();
    // Per-type settings came with system 8.0; before it only the push request registers types.
    const bool settings = pal::SystemVersionAtLeast(8, 0);
    if (settings)
        app.RegisterUserNotificationSettings(types);
    if (!registerForRemote)
        return;
    // The results of an earlier request are dropped before the new one starts, so a token or error
    // that the script reads afterwards cannot be left over from before. Clearing after the request
    // could wipe its answer.
    Store().registrationError.clear();
    Store().deviceToken.reset();
    // Here the request carries no types, since the settings registered above have already named
    // them; the older call has to pass them itself.
    if (settings)
        app.RegisterForRemoteNotifications();
    else
        app.RegisterForRemoteNotificationTypes(types);
}
// Forgets the token and the error too, so the script's properties read as null after
// unregistering.
void Services_Unregister()
{
    Store().registrationError.clear();
    Store().deviceToken.reset();
    pal::Application::Shared().UnregisterForRemoteNotifications();
}
Ref<OrvanEngine::Array<uint8_t>> Services_DeviceToken()
{
    // Null means that no token has arrived, or that it was dropped by a new registration or by
    // unregistering.
    if (!Store().deviceToken)
        return Ref<OrvanEngine::Array<uint8_t>>();
    // The string serves as a plain byte buffer: the length comes from size(), so zero bytes inside
    // the token are copied like any others.
    const std::string& token = *Store().deviceToken;
    Ref<OrvanEngine::Array<uint8_t>> bytes = OrvanEngine::New<OrvanEngine::Array<uint8_t>>(static_cast<int32_t>(token.size()));
    for (size_t i = 0; i < token.size(); ++i)
        (*bytes)[static_cast<int32_t>(i)] = static_cast<uint8_t>(token[i]);
    return bytes;
}
// An empty text stands for no error and is returned as null, so the script can test for null.
Ref<String> Services_RegistrationError()
{
    const std::string& e = Store().registrationError;
    return e.empty() ? Ref<String>() : ScriptingStringNewLength(e.data(), e.size());
}
} // namespace

// Ties each script method to its function by a full name of class, two colons and method, such as
// OrvanEngine.iOS.LocalNotification::InitWrapper. A renamed method on the script side needs the
// same change here.
void RegisterNotificationBindings()
{
    using OrvanEngine::RegisterInternalCall;
    const char* const L = "OrvanEngine.iOS.LocalNotification::";
    // Appended to a named string: gcc 12 misreads the bounds of a temporary's move in operator+.
    auto local = [L](const char* name, auto fn) {
        // The text exists only until the lambda returns, so the pointer passed to the registration
        // is good for that call alone.
        std::string full(L);
        RegisterInternalCall(full.append(name).c_str(), fn);
    };
    local("InitWrapper", &Local_InitWrapper);
    local("Destroy", &Local_Destroy);
    local("GetFireDate", &Local_GetFireDate);
    local("SetFireDate", &Local_SetFireDate);
    local("get_timeZone", &Local_GetTimeZone);
    local("set_timeZone", &Local_SetTimeZone);
    local("get_repeatInterval", &Local_GetRepeatInterval);
    local("set_repeatInterval", &Local_SetRepeatInterval);
    local("get_repeatCalendar", &Local_GetRepeatCalendar);
    local("set_repeatCalendar", &Local_SetRepeatCalendar);
    local("get_alertBody", &Local_Get_alertBody);
    local("set_alertBody", &Local_Set_alertBody);
    local("get_alertAction", &Local_Get_alertAction);
    local("set_alertAction", &Local_Set_alertAction);
    local("get_alertLaunchImage", &Local_Get_alertLaunchImage);
    local("set_alertLaunchImage", &Local_Set_alertLaunchImage);
    local("get_soundName", &Local_Get_soundName);
    local("set_soundName", &Local_Set_soundName);
    local("get_hasAction", &Local_GetHasAction);
    local("set_hasAction", &Local_SetHasAction);
    local("get_applicationIconBadgeNumber", &Local_GetBadge);
    local("set_applicationIconBadgeNumber", &Local_SetBadge);
    local("get_defaultSoundName", &Local_DefaultSoundName);
    local("get_userInfo", &Local_GetUserInfo);
    local("set_userInfo", &Local_SetUserInfo);

    RegisterInternalCall("OrvanEngine.iOS.RemoteNotification::get_alertBody", &Remote_AlertBody);
    RegisterInternalCall("OrvanEngine.iOS.RemoteNotification::get_hasAction", &Remote_HasAction);
    RegisterInternalCall("OrvanEngine.iOS.RemoteNotification::get_applicationIconBadgeNumber", &Remote_Badge);
    RegisterInternalCall("OrvanEngine.iOS.RemoteNotification::get_soundName", &Remote_SoundName);
    RegisterInternalCall("OrvanEngine.iOS.RemoteNotification::get_userInfo", &Remote_UserInfo);
    RegisterInternalCall("OrvanEngine.iOS.RemoteNotification::Destroy", &Remote_Destroy);

    const char* const S = "OrvanEngine.iOS.NotificationServices::";
    auto services = [S](const char* name, auto fn) {
        std::string full(S);
        RegisterInternalCall(full.append(name).c_str(), fn);
    };
    services("get_localNotificationCount", &Services_LocalCount);
    services("GetLocalNotification", &Services_GetLocal);
    services("ScheduleLocalNotification", &Services_Schedule);
    services("PresentLocalNotificationNow", &Services_PresentNow);
    services("CancelLocalNotification", &Services_Cancel);
    services("CancelAllLocalNotifications", &Services_CancelAll);
    services("get_scheduledLocalNotifications", &Services_Scheduled);
    services("get_remoteNotificationCount", &Services_RemoteCount);
    services("GetRemoteNotification", &Services_GetRemote);
    services("ClearLocalNotifications", &Services_ClearLocal);
    services("ClearRemoteNotifications", &Services_ClearRemote);
    services("RegisterForNotifications", &Services_Register);
    services("UnregisterForRemoteNotifications", &Services_Unregister);
    services("get_deviceToken", &Services_DeviceToken);
    services("get_registrationError", &Services_RegistrationError);
}
