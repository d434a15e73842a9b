// The script side of network views: remote calls into the methods scripts mark
// with the RPC attribute (arguments read by the method's parameter types), a
// script's OnSerializeNetworkView as an observed component's state, and the
// calls scripts make (send a call, a view's ID, the peer's role).
#include "Runtime/Scripting/Bindings/NetworkBindings.h"

#include <cstring>
#include <deque>
#include <set>
#include <string>

#include "Platform/NetKit/BitStream.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ScriptingObjectOperations.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptApi/Network.h"

namespace oe = OrvanEngine;

namespace netviewbinding
{
// Converts between the native view ID and the script struct, whose fields a, b and c hold level
// prefix, id and type in that order. The casts only reinterpret the 32 bits, so an ID passed
// through ScriptID and then NativeID comes back unchanged, even when a value above 2147483647
// shows up as negative on the script side.
oe::NetworkViewID ScriptID(const ::NetworkViewID& v) { return oe::NetworkViewID{int32_t(v.levelPrefix), int32_t(v.id), int32_t(v.type)}; }
::NetworkViewID NativeID(const oe::NetworkViewID& v) { return ::NetworkViewID{uint32_t(v.a), uint32_t(v.b), uint32_t(v.c)}; }

// Builds the script copy of the message information field by field. The native sender is a bare
// player index, which FromIndex wraps as a script NetworkPlayer. The RPC, serialize and
// instantiate paths below all use it.
oe::NetworkMessageInfo ScriptInfo(const ::NetworkMessageInfo& info)
{
    oe::NetworkMessageInfo s;
    s.m_TimeStamp = info.timestamp;
    s.m_Sender = oe::NetworkPlayer::FromIndex(info.sender);
    s.m_ViewID = ScriptID(info.viewID);
    return s;
}

// Logs with the instance ID of the given object, so that the message is tied to that object and
// not only to the text.
void ErrorFor(const ::Object& context, const std::string& text) { ErrorStringObject(text.c_str(), context.GetInstanceID()); }

// Decides whether a method may be called remotely. A static method is refused even when it carries
// the attribute, since a call runs on a component's instance.
bool IsMarkedRPC(const oe::ScriptMethod& m)
{
    if (m.isStatic)
        return false;
    // An attribute's klass is a function giving its class and may be null, so it is tested before
    // it is called. The classes are compared by address, so the match is for the RPC class itself.
    for (const oe::ScriptAttribute& a : m.attributes)
        if (a.klass && a.klass() == oe::ScriptClassOf<oe::RPC>())
            return true;
    return false;
}

// 1 with the method, 0 when the script has none of the name, -1 after an error.
int FindRPCMethod(MonoBehaviour& behaviour, const std::string& name, const NetworkView& view, const oe::ScriptMethod*& method)
{
    // Class and instance are fetched separately because they fail differently: without a class
    // there is nothing to search, while a missing instance only matters below, when the name isn't
    // found.
    const oe::ScriptClass* klass = GetBehaviourScriptClass(behaviour);
    oe::ScriptObject* instance = GetBehaviourInstance(behaviour);
    if (!klass)
    {
        ErrorFor(view, "RPC call failed because the script couldn't be loaded. The function was '" + name + "'.");
        return -1;
    }
    // The parameter count of -1 leaves the count open: the name alone selects the method, and the
    // arguments are later read by whatever parameters it declares.
    const oe::ScriptMethodEntry entry = oe::FindScriptMethod(klass, name, -1, oe::kMethodInstanceOnly);
    if (!entry)
    {
        // With a live instance, a missing method is normal, as another script on the same object
        // may have it; 0 tells the caller to go on. Without an instance the script counts as not
        // loaded, which is an error.
        if (instance)
            return 0;
        ErrorFor(view, "RPC call failed because the script couldn't be loaded. The function was '" + name + "'.");
        return -1;
    }
    // A method of the right name without the attribute ends the whole search: the caller stops on
    // -1 and doesn't look at later components, even if one of them has a marked method of that
    // name.
    if (!IsMarkedRPC(*entry.method))
    {
        ErrorFor(view, "RPC call failed because the function '" + name + "' in '" + klass->name +
                           "' does not have the RPC attribute. You need to add the RPC attribute in front of the function declaration");
        return -1;
    }
    // The output is written only on the path that returns 1, so callers must not use it after 0 or
    // -1.
    method = entry.method;
    return 1;
}

// The element size of an array a call carries (bool, byte, int, float, NetworkPlayer,
// NetworkViewID, Vector3, Quaternion: raw bytes in memory order); 0 for any other element.
size_t CarriedElementSize(const oe::ScriptClass* element)
{
    // Both EncodeArgument and InvokeRPCMethod ask here, which keeps the sending and receiving ends
    // agreed on which arrays travel and how many bytes an element takes. A new element type has to
    // be added here to work in either direction.
    if (!element)
        return 0;
    if (element == oe::GetCoreScriptClass(oe::kCoreBoolean) || element == oe::GetCoreScriptClass(oe::kCoreByte))
        return 1;
    if (element == oe::GetCoreScriptClass(oe::kCoreInt32) || element == oe::GetCoreScriptClass(oe::kCoreSingle) ||
        element == oe::ScriptClassOf<oe::NetworkPlayer>())
        return 4;
    // Both structs are three 4-byte fields, hence 12 bytes; the quaternion below has four and
    // takes 16.
    if (element == oe::ScriptClassOf<oe::NetworkViewID>() || element == oe::ScriptClassOf<oe::Vector3>())
        return 12;
    if (element == oe::ScriptClassOf<oe::Quaternion>())
        return 16;
    return 0;
}

// Reads the arguments by the parameter types and runs the method; false when they
// did not match (logged) or the method raised.
bool InvokeRPCMethod(MonoBehaviour& behaviour, const oe::ScriptMethod& method, netkit::BitStream& stream, const ::NetworkMessageInfo& info,
                     const NetworkView& view)
{
    // A script without an instance has nothing to run on. The result is false without a log line,
    // and the caller goes on to the next component.
    oe::ScriptObject* instance = GetBehaviourInstance(behaviour);
    if (!instance)
        return false;
    ScriptingInvocation call(instance, ScriptingMethodEntry{&method, 0});
    // Gives the invocation the behaviour's ID as its log context, while the mismatch error below
    // is logged against the view.
    call.logContext = behaviour.GetInstanceID();
    // Values live here until the call returns (a deque keeps their addresses).
    std::deque<oe::NetworkMessageInfo> infos;
    // The call is given addresses of elements in these containers. A vector could move its
    // elements on growth and leave earlier arguments pointing at freed memory; a deque doesn't
    // move them when appending.
    std::deque<oe::NetworkViewID> ids;
    std::deque<oe::NetworkPlayer> players;
    std::deque<oe::Vector3> vectors;
    std::deque<oe::Quaternion> rotations;
    std::deque<oe::Ref<oe::ArrayBase>> arrays;
    // A method with more parameters than an invocation can hold is a mismatch from the start: the
    // loop stops at once and nothing is read.
    bool matches = method.params.size() <= size_t(ScriptingArguments::kMaxArguments);
    // True makes the packer read; EncodeArgument passes false to write. The same Serialize calls
    // serve both ways, so each case below must use the call that EncodeArgument uses for that
    // type.
    StatePacker packer(stream, true);
    for (const oe::ScriptType type : method.params)
    {
        if (!matches)
            break;
        const oe::ScriptClass* k = type->GetClass();
        // By-reference parameters are sent to the default case through -1, since only plain values
        // can be carried.
        switch (type->byRef ? -1 : type->code)
        {
            case oe::kScriptTypeBoolean:
            {
                // A read that fails is not checked here. The argument is added anyway, and the
                // packer's state is tested once after the loop, before anything is invoked.
                bool b = false;
                packer.SerializeBool(b);
                call.AddBoolean(b);
                break;
            }
            case oe::kScriptTypeI4:
            {
                int32_t v = 0;
                packer.SerializeInt(v);
                call.AddInt(v);
                break;
            }
            case oe::kScriptTypeR4:
            {
                float v = 0;
                packer.SerializeFloat(v);
                call.AddFloat(v);
                break;
            }
            case oe::kScriptTypeString:
            {
                std::string text;
                // Strings go straight through the compressor and not through the packer, with the
                // same maximum length as on the sending side. Text that can't be decoded arrives
                // as null and doesn't by itself mark the arguments as mismatched.
                if (netkit::StringCompressor::DecodeString(text, netkit::StringCompressor::kDefaultMaxLength, stream))
                    call.AddString(text.c_str());
                else
                    call.AddObject(nullptr);
                break;
            }
            case oe::kScriptTypeValueType:
                // Message information takes nothing from the stream: it is filled in from the
                // local info. A method can therefore declare it at any position without shifting
                // the arguments around it, and EncodeArgument refuses it as an argument.
                if (k == oe::ScriptClassOf<oe::NetworkMessageInfo>())
                {
                    infos.push_back(ScriptInfo(info));
                    call.AddStruct(&infos.back());
                }
                else if (k == oe::ScriptClassOf<oe::NetworkPlayer>())
                {
                    // A player travels as its index alone, read as an ordinary int and wrapped
                    // again for the script.
                    int32_t index = 0;
                    packer.SerializeInt(index);
                    players.push_back(oe::NetworkPlayer::FromIndex(index));
                    call.AddStruct(&players.back());
                }
                else if (k == oe::ScriptClassOf<oe::NetworkViewID>())
                {
                    ::NetworkViewID id;
                    // The packer works on the native ID, so the value is read in that form first
                    // and then converted for the script.
                    packer.SerializeViewID(id);
                    ids.push_back(ScriptID(id));
                    call.AddStruct(&ids.back());
                }
                else if (k == oe::ScriptClassOf<oe::Vector3>())
                {
                    // The packer reads into the engine's own vector type; the components are then
                    // copied into the script's type, whose address the call receives.
                    Vector3f v;
                    packer.SerializeVector3(v);
                    vectors.push_back(oe::Vector3(v.x, v.y, v.z));
                    call.AddStruct(&vectors.back());
                }
                else if (k == oe::ScriptClassOf<oe::Quaternion>())
                {
                    Quaternionf q;
                    packer.SerializeQuaternion(q);
                    rotations.push_back(oe::Quaternion(q.x, q.y, q.z, q.w));
                    call.AddStruct(&rotations.back());
                }
                else
                    matches = false;
                break;
            case oe::kScriptTypeSZArray:
            {
                // An array type may have no element information; a null class gives size 0, which
                // is handled as a mismatch like any element that can't be carried.
                const oe::ScriptTypeInfo* element = type->GetElement();
                const size_t size = CarriedElementSize(element ? element->GetClass() : nullptr);
                int32_t count = 0;
                if (size == 0)
                {
                    matches = false;
                    break;
                }
                // For example, a count of 3 for a Vector3 array needs 3 * 12 * 8 = 288 unread
                // bits. The product is taken in 64 bits because the largest count, 2147483647,
                // with 16-byte elements comes to 274877906816 bits, which would wrap in 32 and
                // pass the test. The negative test comes before the cast to unsigned.
                packer.SerializeInt(count);
                // The count is the sender's word: bounded by the bits that follow before the array is made.
                if (!packer.IsOK() || count < 0 || uint64_t(count) * size * 8 > stream.GetNumberOfUnreadBits())
                {
                    matches = false;
                    break;
                }
                // The type's own factory is used when it has one; otherwise the array is made from
                // the element class.
                oe::Ref<oe::ArrayBase> array = type->newArray ? oe::Ref<oe::ArrayBase>(type->newArray(count)) : oe::NewArray(element->GetClass(), count);
                // The bytes are copied as one block, so the array's real element size must equal
                // the carried one; otherwise the read below would not fit its storage.
                if (!array || array->ElementSize() != size)
                {
                    matches = false;
                    break;
                }
                // Fills the array in one read, the counterpart of the count and raw bytes
                // EncodeArgument writes.
                packer.SerializeData(array->Data(), size_t(count) * size);
                // A bool is one byte of 0 or 1, whatever the sender put there.
                if (element->GetClass() == oe::GetCoreScriptClass(oe::kCoreBoolean))
                    for (int32_t i = 0; i < count; ++i)
                        *static_cast<uint8_t*>(array->ElementAddress(i)) = *static_cast<uint8_t*>(array->ElementAddress(i)) != 0;
                // The call gets a bare pointer, so this reference is what keeps the array alive
                // after the local one goes out of scope at the end of the case.
                arrays.push_back(array);
                call.AddObject(array.Get());
                break;
            }
            default:
                // Every other type (arrays of more ranks among them): not something a call carries.
                matches = false;
                break;
        }
    }
    // One test covers both kinds of failure: a parameter type that can't be carried, and a stream
    // that ran out or failed during a read. The method has not been started at this point, so a
    // mismatch leaves the script untouched.
    if (!matches || !packer.IsOK())
    {
        const oe::ScriptClass* klass = GetBehaviourScriptClass(behaviour);
        ErrorFor(view, "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '" + method.name + "' of '" +
                           (klass ? klass->name : std::string()) + "'.");
        return false;
    }
    // An exception raised by the script is stored here, and an empty reference after the call
    // means success. A raised exception thus gives false, as a mismatch does.
    oe::Ref<oe::ExceptionObject> exception;
    call.Invoke(&exception);
    return !exception;
}

// Runs an arriving call on the first script that accepts it. Components are tried in order, and
// the first method that finishes without raising ends the search, so a second script with the same
// method runs only when the first one failed.
bool InvokeRPCOnGameObject(GameObject& target, const std::string& name, netkit::BitStream& arguments, const ::NetworkMessageInfo& info,
                           NetworkView& view)
{
    // The arguments need not begin at offset 0, so their position is remembered and not assumed.
    const size_t start = arguments.GetReadOffset();
    // A method that raised may have destroyed the object or the view first: both are found
    // again by ID before the next component is tried.
    const InstanceID targetID = target.GetInstanceID();
    const InstanceID viewID = view.GetInstanceID();
    bool found = false;
    for (int i = 0; i < target.GetComponentCount(); ++i)
    {
        // The component count is read again on each pass, since a method that raised may have
        // changed the list.
        Orvan::Component& c = target.GetComponentAtIndex(i);
        if (!c.IsScriptComponent())
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(c);
        const oe::ScriptMethod* method = nullptr;
        const int r = FindRPCMethod(behaviour, name, view, method);
        if (r == 0)
            continue;
        if (r < 0)
            return false;
        found = true;
        // Each attempt must start at the first argument. If they begin at offset 40 and a failed
        // attempt has read past that, the next script would otherwise read from the middle of the
        // data.
        arguments.SetReadOffset(start);
        if (InvokeRPCMethod(behaviour, *method, arguments, info, view))
            return true;
        // The addresses are only compared here, not followed, so the test works even when the
        // objects are gone. After either has been destroyed, neither the loop condition nor the
        // error below could be reached with valid references.
        if (FindObjectByInstanceID(targetID) != &target || FindObjectByInstanceID(viewID) != &view)
            return false;
    }
    // This is logged only when every script component lacked the name. If a method was found but
    // failed, the flag is set and this message is skipped.
    if (!found)
        ErrorFor(view, "RPC call failed because the function '" + name + "' does not exist in any script attached to'" + target.GetName() + "'");
    return false;
}

// The names of every script method marked RPC, gathered again only when classes were added.
bool IsRPCName(const std::string& name)
{
    // Both statics last between calls. The count starts at the largest size_t, a value no real
    // total reaches, so the first call gathers the names.
    static std::set<std::string> s_Names;
    static size_t s_Classes = size_t(-1);
    // Adds up the classes of all images. With images of 120 and 30 classes the total is 150;
    // loading one more class makes it 151 and causes a new gathering.
    size_t classes = 0;
    for (const oe::ScriptImage& image : oe::GetScriptImages())
        classes += image.classes.size();
    if (classes != s_Classes)
    {
        // The old names are dropped before the new pass. A name marked in several classes is
        // stored once, so a positive answer says that some class has it, not which one.
        s_Names.clear();
        s_Classes = classes;
        for (const oe::ScriptImage& image : oe::GetScriptImages())
            for (const oe::ScriptClass& klass : image.classes)
                for (const oe::ScriptMethod& m : klass.methods)
                    if (IsMarkedRPC(m))
                        s_Names.insert(m.name);
    }
    return s_Names.count(name) != 0;
}

// Lets a script's OnSerializeNetworkView act as the component's state. The packer comes from the
// caller, which also decides whether it reads or writes; the script sees it through a temporary
// BitStream object. The result is false when the script has no such method, otherwise whether the
// packer has changed.
bool SerializeScript(MonoBehaviour& behaviour, StatePacker& packer, const ::NetworkMessageInfo& info)
{
    oe::ScriptObject* instance = GetBehaviourInstance(behaviour);
    const oe::ScriptClass* klass = GetBehaviourScriptClass(behaviour);
    if (!instance || !klass)
        return false;
    // Exactly two parameters are asked for, matching the stream and the message information added
    // below.
    const oe::ScriptMethodEntry entry = oe::FindScriptMethod(klass, "OnSerializeNetworkView", 2, oe::kMethodInstanceOnly);
    if (!entry)
        return false;
    oe::Ref<oe::BitStream> stream = oe::New<oe::BitStream>();
    // The script object holds only the packer's address, not a copy, so what the script serializes
    // acts directly on the caller's packer.
    stream->m_Ptr = reinterpret_cast<intptr_t>(&packer);
    oe::NetworkMessageInfo scriptInfo = ScriptInfo(info);
    ScriptingInvocation call(instance, entry);
    call.logContext = behaviour.GetInstanceID();
    call.AddObject(stream.Get());
    call.AddStruct(&scriptInfo);
    // Storing the exception brings control back here after a script error too, so the stream is
    // still detached below. The exception has no effect on the result.
    oe::Ref<oe::ExceptionObject> exception;
    call.Invoke(&exception);
    // A script that kept the stream cannot reach the packer after this call.
    stream->m_Ptr = 0;
    return packer.HasChanged();
}

// Arguments of a call from script code, by the class of each boxed value.
bool EncodeArgument(oe::ScriptObject* value, netkit::BitStream& out)
{
    // The type to send is taken from the value itself, and null has none. A null argument is
    // therefore refused, a null string included.
    if (!value)
        return false;
    const oe::ScriptClass* k = value->GetScriptClass();
    StatePacker packer(out, false);
    // Arrays are handled before any unboxing, as they are objects of their own and not boxed
    // values.
    if (auto* array = dynamic_cast<oe::ArrayBase*>(value))
    {
        const size_t size = CarriedElementSize(array->ElementClass());
        // These are the conditions the receiving side relies on: one dimension, an element type
        // that can be carried, and storage of exactly that size.
        if (array->Rank() != 1 || size == 0 || array->ElementSize() != size)
            return false;
        // The count goes first so that the receiver can size its array. An int array of three
        // elements is written as the count 3 followed by 12 bytes.
        int32_t count = array->Length();
        packer.SerializeInt(count);
        packer.SerializeData(array->Data(), size_t(count) * size);
        return true;
    }
    void* data = oe::Unbox(value);
    // Strings are dealt with before the test for missing boxed data, because a string is an object
    // and not a boxed value.
    if (k == oe::GetCoreScriptClass(oe::kCoreString))
    {
        netkit::StringCompressor::EncodeString(static_cast<oe::String*>(value)->ToUTF8(), netkit::StringCompressor::kDefaultMaxLength, out);
        return true;
    }
    if (!data)
        return false;
    // From here on the data points into the boxed value, and the class decides how it is read. The
    // classes must match exactly: an enum or a long, for instance, falls through to the final
    // refusal.
    if (k == oe::GetCoreScriptClass(oe::kCoreBoolean))
    {
        bool b = *static_cast<bool*>(data);
        packer.SerializeBool(b);
    }
    else if (k == oe::GetCoreScriptClass(oe::kCoreInt32))
        packer.SerializeInt(*static_cast<int32_t*>(data));
    else if (k == oe::GetCoreScriptClass(oe::kCoreSingle))
        packer.SerializeFloat(*static_cast<float*>(data));
    else if (k == oe::ScriptClassOf<oe::NetworkPlayer>())
        packer.SerializeInt(static_cast<oe::NetworkPlayer*>(data)->index);
    else if (k == oe::ScriptClassOf<oe::NetworkViewID>())
    {
        ::NetworkViewID id = NativeID(*static_cast<oe::NetworkViewID*>(data));
        // Converted to the native ID first, as the receiver also reads it through SerializeViewID.
        packer.SerializeViewID(id);
    }
    else if (k == oe::ScriptClassOf<oe::Vector3>())
    {
        const oe::Vector3& v = *static_cast<oe::Vector3*>(data);
        Vector3f n(v.x, v.y, v.z);
        packer.SerializeVector3(n);
    }
    else if (k == oe::ScriptClassOf<oe::Quaternion>())
    {
        const oe::Quaternion& q = *static_cast<oe::Quaternion*>(data);
        Quaternionf n(q.x, q.y, q.z, q.w);
        packer.SerializeQuaternion(n);
    }
    else
        return false;
    return true;
}

// Sends a call made by a script. All arguments are encoded one after another into a single stream,
// without type marks: the receiver splits them up by its method's parameter types, so order and
// types must agree with the declaration.
void View_RPC(oe::ScriptObject* self, const oe::String* name, int32_t mode, int32_t target, oe::Array<oe::Ref<oe::ScriptObject>>* args)
{
    NetworkView& view = binding::NativeOf<NetworkView>(self);
    netkit::BitStream encoded;
    // A missing argument array counts as a call without arguments.
    const int32_t count = args ? args->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (!EncodeArgument((*args)[i].Get(), encoded))
        {
            // One bad argument cancels the call. Those already encoded are only in the local
            // stream, so nothing of it is sent. The number in the message counts from 0: a bad
            // third argument is reported as 2.
            ErrorFor(view, "Can't send RPC function '" + binding::UTF8(name) + "': argument " + std::to_string(i) + " is of a type a call cannot carry");
            return;
        }
    view.GetManager().SendRPC(view, binding::UTF8(name), mode, target, encoded);
}

// The ID is a struct and is returned through the out pointer.
void View_GetViewID(const oe::ScriptObject* self, oe::NetworkViewID* out) { *out = ScriptID(binding::NativeOf<NetworkView>(self).GetViewID()); }
// This and the client test compare with one role each, so both are false while the peer has any
// other role.
bool Network_GetIsServer() { return NetworkManager::Get().GetPeerType() == NetworkManager::kServer; }
bool Network_GetIsClient() { return NetworkManager::Get().GetPeerType() == NetworkManager::kClient; }
int32_t Network_GetConnectionCount() { return int32_t(NetworkManager::Get().GetPlayers().size()); }
// A null ID gives false before the manager is asked.
bool Network_Destroy(oe::NetworkViewID* id) { return id && NetworkManager::Get().DestroyNetworked(NativeID(*id)); }
// Creates a networked copy of a prefab and returns its script object. The pointers are tested
// before use, and a prefab whose script object has no native object behind it counts as null. The
// script then gets null together with the logged error.
oe::Ref<oe::ScriptObject> Network_Instantiate(const oe::ScriptObject* prefab, const oe::Vector3* position, const oe::Quaternion* rotation,
                                              int32_t group)
{
    ::Object* source = prefab ? binding::NativeOrNull(prefab) : nullptr;
    if (!source || !position || !rotation)
    {
        ErrorString("The prefab you want to instantiate is null.");
        return {};
    }
    const Vector3f p(position->x, position->y, position->z);
    const Quaternionf r(rotation->x, rotation->y, rotation->z, rotation->w);
    return GetScriptingObjectFor(NetworkManager::Get().NetworkInstantiate(*source, p, r, group));
}

// Both tests share one manager function; its second argument selects the NAT variant.
int32_t Network_TestConnection(bool force) { return NetworkManager::Get().TestConnection(force, false); }
int32_t Network_TestConnectionNAT(bool force) { return NetworkManager::Get().TestConnection(force, true); }

oe::Ref<oe::String> Network_GetConnectionTesterIP()
{
    const std::string text = NetworkManager::Get().GetConnectionTesterAddress().ToString();
    return oe::String::New(text.substr(0, text.rfind(':')));
}

void Network_SetConnectionTesterIP(const oe::String* address)
{
    const std::string text = address ? address->ToUTF8() : std::string();
    netkit::SystemAddress parsed;
    if (!NetworkManager::ParseAddressAndPort(text + ":1", parsed))
    {
        ErrorString(("Network.connectionTesterIP takes a dotted IPv4 address, not \"" + text + "\"").c_str());
        return;
    }
    // Keeps the port now in use, so that setting the address and setting the port don't depend on
    // their order.
    parsed.port = NetworkManager::Get().GetConnectionTesterAddress().port;
    NetworkManager::Get().SetConnectionTesterAddress(parsed);
}

bool Network_GetUseNat() { return NetworkManager::Get().GetUseNat(); }
void Network_SetUseNat(bool use) { NetworkManager::Get().SetUseNat(use); }

oe::Ref<oe::String> Network_GetFacilitatorIP()
{
    const std::string text = NetworkManager::Get().GetFacilitatorAddress().ToString();
    return oe::String::New(text.substr(0, text.rfind(':')));
}

// Follows the tester's address setter: parse with a temporary port, put back the current
// facilitator port, then store. On a bad address the old setting stays as it was.
void Network_SetFacilitatorIP(const oe::String* address)
{
    const std::string text = address ? address->ToUTF8() : std::string();
    netkit::SystemAddress parsed;
    if (!NetworkManager::ParseAddressAndPort(text + ":1", parsed))
    {
        ErrorString(("Network.natFacilitatorIP takes a dotted IPv4 address, not \"" + text + "\"").c_str());
        return;
    }
    parsed.port = NetworkManager::Get().GetFacilitatorAddress().port;
    NetworkManager::Get().SetFacilitatorAddress(parsed);
}

int32_t Network_GetFacilitatorPort() { return NetworkManager::Get().GetFacilitatorAddress().port; }

void Network_SetFacilitatorPort(int32_t port)
{
    // The range is checked before the cast to 16 bits, which would turn 65536 into 0 and 65537
    // into 1.
    if (port < 1 || port > 65535)
    {
        ErrorString(("Network.natFacilitatorPort takes a port from 1 to 65535, not " + std::to_string(port)).c_str());
        return;
    }
    // Changes the port on a copy of the whole address and stores that, so the IP part is kept.
    netkit::SystemAddress a = NetworkManager::Get().GetFacilitatorAddress();
    a.port = uint16_t(port);
    NetworkManager::Get().SetFacilitatorAddress(a);
}

bool Network_GetUseProxy() { return NetworkManager::Get().GetUseProxy(); }
void Network_SetUseProxy(bool use) { NetworkManager::Get().SetUseProxy(use); }

oe::Ref<oe::String> Network_GetProxyIP()
{
    const std::string text = NetworkManager::Get().GetProxyAddress().ToString();
    return oe::String::New(text.substr(0, text.rfind(':')));
}

// A refused address leaves the proxy setting untouched, and an accepted one takes over the current
// proxy port.
void Network_SetProxyIP(const oe::String* address)
{
    const std::string text = address ? address->ToUTF8() : std::string();
    netkit::SystemAddress parsed;
    if (!NetworkManager::ParseAddressAndPort(text + ":1", parsed))
    {
        ErrorString(("Network.proxyIP takes a dotted IPv4 address, not \"" + text + "\"").c_str());
        return;
    }
    parsed.port = NetworkManager::Get().GetProxyAddress().port;
    NetworkManager::Get().SetProxyAddress(parsed);
}

int32_t Network_GetProxyPort() { return NetworkManager::Get().GetProxyAddress().port; }

void Network_SetProxyPort(int32_t port)
{
    // Ports outside the range are reported and dropped, not clamped, so the previous port remains.
    if (port < 1 || port > 65535)
    {
        ErrorString(("Network.proxyPort takes a port from 1 to 65535, not " + std::to_string(port)).c_str());
        return;
    }
    netkit::SystemAddress a = NetworkManager::Get().GetProxyAddress();
    a.port = uint16_t(port);
    NetworkManager::Get().SetProxyAddress(a);
}

// A null password is passed on as empty text.
void Network_SetProxyPassword(const oe::String* password) { NetworkManager::Get().SetProxyPassword(password ? password->ToUTF8() : std::string()); }

int32_t Network_GetConnectionTesterPort() { return NetworkManager::Get().GetConnectionTesterAddress().port; }

void Network_SetConnectionTesterPort(int32_t port)
{
    if (port < 1 || port > 65535)
    {
        ErrorString(("Network.connectionTesterPort takes a port from 1 to 65535, not " + std::to_string(port)).c_str());
        return;
    }
    // As with the other ports, only the port of the stored address is replaced.
    netkit::SystemAddress a = NetworkManager::Get().GetConnectionTesterAddress();
    a.port = uint16_t(port);
    NetworkManager::Get().SetConnectionTesterAddress(a);
}

// The master server's manager of slot 14; null, with an error, when the data has none.
MasterServerInterface* Master()
{
    // The error is logged here once for all callers. They only need to test for null and then do
    // nothing or return a neutral value.
    MasterServerInterface* m = MasterServerInterface::GetIfExists();
    if (!m)
        ErrorString("The master server is not available: the global managers have no MasterServerInterface");
    return m;
}

// Lets the calls below take null strings from scripts as empty ones.
std::string TextOf(const oe::String* s) { return s ? s->ToUTF8() : std::string(); }

oe::Ref<oe::String> Master_GetIPAddress()
{
    MasterServerInterface* m = Master();
    // Without a manager the script receives an empty string and not null, so it can use the result
    // without a test.
    if (!m)
        return oe::String::New("");
    const std::string text = m->GetMasterServerAddress().ToString();
    return oe::String::New(text.substr(0, text.rfind(':')));
}

void Master_SetIPAddress(const oe::String* address)
{
    MasterServerInterface* m = Master();
    netkit::SystemAddress parsed;
    if (!m)
        return;
    // The manager is tested first, so a missing one is the only error reported and the address
    // isn't parsed at all.
    if (!NetworkManager::ParseAddressAndPort(TextOf(address) + ":1", parsed))
    {
        ErrorString(("MasterServer.ipAddress takes a dotted IPv4 address, not \"" + TextOf(address) + "\"").c_str());
        return;
    }
    parsed.port = m->GetMasterServerAddress().port;
    m->SetMasterServerAddress(parsed);
}

int32_t Master_GetPort()
{
    MasterServerInterface* m = Master();
    // 0 lies outside the range the setter accepts, so a script can tell it from a port set there.
    return m ? int32_t(m->GetMasterServerAddress().port) : 0;
}

void Master_SetPort(int32_t port)
{
    MasterServerInterface* m = Master();
    if (!m)
        return;
    // Same order as in the address setter: first the manager, then the value, so that one call
    // logs at most one of these errors.
    if (port < 1 || port > 65535)
    {
        ErrorString(("MasterServer.port takes a port from 1 to 65535, not " + std::to_string(port)).c_str());
        return;
    }
    netkit::SystemAddress a = m->GetMasterServerAddress();
    a.port = uint16_t(port);
    m->SetMasterServerAddress(a);
}

int32_t Master_GetUpdateRate()
{
    MasterServerInterface* m = Master();
    return m ? m->GetUpdateRate() : 0;
}

void Master_SetUpdateRate(int32_t seconds)
{
    // The number is handed over as it comes; no range is checked on this side.
    if (MasterServerInterface* m = Master())
        m->SetUpdateRate(seconds);
}

bool Master_GetDedicatedServer()
{
    MasterServerInterface* m = Master();
    // A missing manager reads as false, because the call on the right is then not made.
    return m && m->GetDedicatedServer();
}

void Master_SetDedicatedServer(bool dedicated)
{
    if (MasterServerInterface* m = Master())
        m->SetDedicatedServer(dedicated);
}

void Master_RegisterHost(const oe::String* type, const oe::String* name, const oe::String* comment)
{
    // Each of the three texts may be null and is then registered as empty.
    if (MasterServerInterface* m = Master())
        m->RegisterHost(TextOf(type), TextOf(name), TextOf(comment));
}

void Master_UnregisterHost()
{
    if (MasterServerInterface* m = Master())
        m->UnregisterHost();
}

void Master_RequestHostList(const oe::String* type)
{
    // Passes the query on and returns nothing to the script; the hosts are read separately through
    // Master_PollHostList.
    if (MasterServerInterface* m = Master())
        m->QueryHostList(TextOf(type));
}

// Copies the list the interface holds at this moment into new script objects and starts no query
// itself. Each poll makes a new array, so changes a script makes to the result don't reach the
// native list. Without a manager the array is empty and not null.
oe::Ref<oe::Array<oe::Ref<oe::HostData>>> Master_PollHostList()
{
    MasterServerInterface* m = Master();
    // A named local, so that the reference below has a list to refer to for the whole function
    // when there is no manager.
    const std::vector<HostData> none;
    const std::vector<HostData>& hosts = m ? m->GetHostList() : none;
    auto out = oe::New<oe::Array<oe::Ref<oe::HostData>>>(int32_t(hosts.size()));
    for (size_t i = 0; i < hosts.size(); ++i)
    {
        const HostData& h = hosts[i];
        oe::Ref<oe::HostData> d = oe::New<oe::HostData>();
        d->m_Nat = h.useNat;
        d->m_GameType = oe::String::New(h.gameType);
        d->m_GameName = oe::String::New(h.gameName);
        d->m_ConnectedPlayers = h.connectedPlayers;
        d->m_PlayerLimit = h.playerLimit;
        // A host may list several addresses, so they become an array of their own, in the same
        // order.
        auto ip = oe::New<oe::Array<oe::Ref<oe::String>>>(int32_t(h.ip.size()));
        for (size_t k = 0; k < h.ip.size(); ++k)
            (*ip)[int32_t(k)] = oe::String::New(h.ip[k]);
        d->m_IP = ip;
        d->m_Port = h.port;
        // The script field is a number and not a bool, hence 1 or 0.
        d->m_PasswordProtected = h.passwordProtected ? 1 : 0;
        d->m_Comment = oe::String::New(h.comment);
        d->m_GUID = oe::String::New(h.guid);
        (*out)[int32_t(i)] = d;
    }
    return out;
}

void Master_ClearHostList()
{
    if (MasterServerInterface* m = Master())
        m->ClearHostList();
}

// "OnNetworkInstantiate" (with the message information, or with nothing) on every script of a
// network-instantiated hierarchy. The scripts are found first and each again by ID before its
// call: an earlier one may destroy the others.
void NotifyInstantiated(GameObject& root, const ::NetworkMessageInfo& info)
{
    // The first pass only collects IDs and runs no script code, so the hierarchy can't change
    // while it is being walked.
    std::vector<InstanceID> behaviours;
    std::vector<std::string> missing;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty())
    {
        GameObject* go = stack.back();
        stack.pop_back();
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Orvan::Component& c = go->GetComponentAtIndex(i);
            if (!c.IsScriptComponent())
                continue;
            // A component without an instance is reported and left out; the rest of the hierarchy
            // is still notified.
            if (!GetBehaviourInstance(static_cast<MonoBehaviour&>(c)))
                ErrorFor(c, std::string("Network instantiated object, ") + go->GetName() + ", has a missing script component attached");
            else
                behaviours.push_back(c.GetInstanceID());
        }
        // Children are pushed last to first because the stack gives back the newest entry. For
        // children A, B, C the pushes are C, B, A, so A and everything below it is visited before
        // B, and a parent comes before its children.
        if (Transform* t = go->GetTransform())
            for (int i = int(t->GetChildCount()) - 1; i >= 0; --i)
                if (GameObject* child = t->GetChild(i)->GetGameObjectPtr())
                    stack.push_back(child);
    }
    for (const InstanceID id : behaviours)
    {
        // A behaviour destroyed by an earlier call is no longer found; the cast then gives null,
        // as it does for null input, and the ID is skipped below.
        auto* behaviour = dynamic_cast<MonoBehaviour*>(FindObjectByInstanceID(id));
        oe::ScriptObject* instance = behaviour ? GetBehaviourInstance(*behaviour) : nullptr;
        const oe::ScriptClass* klass = behaviour ? GetBehaviourScriptClass(*behaviour) : nullptr;
        if (!instance || !klass)
            continue;
        // The count is left open because two signatures are accepted; which one was found is
        // settled just below.
        const oe::ScriptMethodEntry entry = oe::FindScriptMethod(klass, "OnNetworkInstantiate", -1, oe::kMethodInstanceOnly);
        if (!entry)
            continue;
        const auto& params = entry.method->params;
        // The size is tested first, so the first parameter is read only when there is exactly one.
        const bool withInfo = params.size() == 1 && params[0]->GetClass() == oe::ScriptClassOf<oe::NetworkMessageInfo>();
        if (!params.empty() && !withInfo)
        {
            ErrorFor(*behaviour, "OnNetworkInstantiate takes a NetworkMessageInfo or nothing");
            continue;
        }
        // Must outlive the call, which is given its address and not a copy made here.
        oe::NetworkMessageInfo scriptInfo = ScriptInfo(info);
        ScriptingInvocation call(instance, entry);
        call.logContext = behaviour->GetInstanceID();
        if (withInfo)
            call.AddStruct(&scriptInfo);
        // The exception is taken but not acted on, so one failing script doesn't keep the others
        // from being notified.
        oe::Ref<oe::ExceptionObject> exception;
        call.Invoke(&exception);
    }
}

// As the script Destroy: behaviours stop now, the object goes at the end of the frame.
void DestroyLikeScripts(GameObject& go) { DestroyObjectFromScripting(go.GetInstanceID(), 0.0f); }
} // namespace netviewbinding

// Connects both directions. The setters give the network runtime functions to call when it needs
// script code, and the registrations give scripts the native functions to call. The hooks must be
// in place before a remote call, a script's state or a networked instantiation is to reach
// scripts.
void RegisterNetworkViewBindings()
{
    using namespace netviewbinding;
    // The invoker and the name check belong together: both go by IsMarkedRPC, so a name passes the
    // check only if some class has a method the invoker could accept.
    NetworkManager::SetRPCInvoker(&InvokeRPCOnGameObject);
    NetworkManager::SetRPCNameCheck(&IsRPCName);
    NetworkView::SetScriptSerializer(&SerializeScript);
    NetworkManager::SetObjectDestroyer(&DestroyLikeScripts);
    NetworkManager::SetInstantiateNotifier(&NotifyInstantiated);
    // The text is the key by which a script method finds its function, so it must match the script
    // declaration's namespace, class and method exactly, and the function's parameters must match
    // in order and type.
    oe::RegisterInternalCall("OrvanEngine.NetworkView::Internal_RPC", &View_RPC);
    // The three names with the INTERNAL_CALL_ prefix lead to functions that take structs by
    // pointer: the view ID here, and the ID, position and rotation in Destroy and Instantiate.
    oe::RegisterInternalCall("OrvanEngine.NetworkView::INTERNAL_CALL_Internal_GetViewID", &View_GetViewID);
    oe::RegisterInternalCall("OrvanEngine.Network::get_isServer", &Network_GetIsServer);
    oe::RegisterInternalCall("OrvanEngine.Network::get_isClient", &Network_GetIsClient);
    oe::RegisterInternalCall("OrvanEngine.Network::get_connections", &Network_GetConnectionCount);
    oe::RegisterInternalCall("OrvanEngine.Network::INTERNAL_CALL_Destroy", &Network_Destroy);
    oe::RegisterInternalCall("OrvanEngine.Network::INTERNAL_CALL_Instantiate", &Network_Instantiate);
    oe::RegisterInternalCall("OrvanEngine.Network::TestConnection", &Network_TestConnection);
    oe::RegisterInternalCall("OrvanEngine.Network::TestConnectionNAT", &Network_TestConnectionNAT);
    oe::RegisterInternalCall("OrvanEngine.Network::get_useNat", &Network_GetUseNat);
    oe::RegisterInternalCall("OrvanEngine.Network::set_useNat", &Network_SetUseNat);
    oe::RegisterInternalCall("OrvanEngine.Network::get_natFacilitatorIP", &Network_GetFacilitatorIP);
    oe::RegisterInternalCall("OrvanEngine.Network::set_natFacilitatorIP", &Network_SetFacilitatorIP);
    oe::RegisterInternalCall("OrvanEngine.Network::get_natFacilitatorPort", &Network_GetFacilitatorPort);
    oe::RegisterInternalCall("OrvanEngine.Network::set_natFacilitatorPort", &Network_SetFacilitatorPort);
    oe::RegisterInternalCall("OrvanEngine.Network::get_useProxy", &Network_GetUseProxy);
    oe::RegisterInternalCall("OrvanEngine.Network::set_useProxy", &Network_SetUseProxy);
    oe::RegisterInternalCall("OrvanEngine.Network::get_proxyIP", &Network_GetProxyIP);
    oe::RegisterInternalCall("OrvanEngine.Network::set_proxyIP", &Network_SetProxyIP);
    oe::RegisterInternalCall("OrvanEngine.Network::get_proxyPort", &Network_GetProxyPort);
    oe::RegisterInternalCall("OrvanEngine.Network::set_proxyPort", &Network_SetProxyPort);
    oe::RegisterInternalCall("OrvanEngine.Network::set_proxyPassword", &Network_SetProxyPassword);
    oe::RegisterInternalCall("OrvanEngine.Network::get_connectionTesterIP", &Network_GetConnectionTesterIP);
    oe::RegisterInternalCall("OrvanEngine.Network::set_connectionTesterIP", &Network_SetConnectionTesterIP);
    oe::RegisterInternalCall("OrvanEngine.Network::get_connectionTesterPort", &Network_GetConnectionTesterPort);
    oe::RegisterInternalCall("OrvanEngine.Network::set_connectionTesterPort", &Network_SetConnectionTesterPort);
    // The functions from here on go through Master() and so can be called from scripts even when
    // no master server interface exists.
    oe::RegisterInternalCall("OrvanEngine.MasterServer::get_ipAddress", &Master_GetIPAddress);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::set_ipAddress", &Master_SetIPAddress);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::get_port", &Master_GetPort);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::set_port", &Master_SetPort);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::get_updateRate", &Master_GetUpdateRate);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::set_updateRate", &Master_SetUpdateRate);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::get_dedicatedServer", &Master_GetDedicatedServer);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::set_dedicatedServer", &Master_SetDedicatedServer);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::RegisterHost", &Master_RegisterHost);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::UnregisterHost", &Master_UnregisterHost);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::RequestHostList", &Master_RequestHostList);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::PollHostList", &Master_PollHostList);
    oe::RegisterInternalCall("OrvanEngine.MasterServer::ClearHostList", &Master_ClearHostList);
}
