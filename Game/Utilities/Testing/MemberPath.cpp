/*
 * Turns a dotted path into a value read from a game object. The first segment selects a component
 * by name, or stays a member of the object itself when no component matches. The remaining
 * segments are looked up in the class table as public fields or read accessors, and the resulting
 * handles are then read one after another. Resolve ties these steps together and keeps the tail of
 * the walk, so that later reads can skip the look-ups. Malformed paths and unknown members raise
 * the path error, which the TryGet methods turn into false.
 */
#include "Game/Utilities/Testing/MemberPath.h"

#include <deque>
#include <regex>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Object.h"

namespace Game
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptClass;
using OrvanEngine::ScriptObject;

namespace
{
// Empty segments ("a..b") and white space inside the path are malformed.
constexpr const char* kForbiddenSubstring = "..";
const std::regex& ForbiddenPattern()
{
    // Compiled on the first call only and shared by later validations.
    static const std::regex pattern(R"(\s)");
    return pattern;
}

// A value stored at p, as the member's type holds it: boxed when it is a value.
Ref<ScriptObject> BoxStored(OrvanEngine::ScriptType type, const void* p)
{
    // A value type's bytes lie at p itself and must be boxed. For a reference type p holds a
    // pointer to the object, hence the extra indirection below.
    if (type->IsValueType())
        return OrvanEngine::Box(type->GetClass(), p);
    return Ref<ScriptObject>(*static_cast<ScriptObject* const*>(p));
}

// The access level is a group of bits, so it is masked out before comparing; other flags, such as
// static, do not matter here.
bool IsPublic(const OrvanEngine::ScriptField& f) { return (f.flags & OrvanEngine::kScriptFieldAccessMask) == OrvanEngine::kScriptFieldPublic; }

const ScriptClass* RuntimeClass(const Ref<ScriptObject>& value) { return value.IsNullReference() ? nullptr : value->GetScriptClass(); }
} // namespace

void MemberPathException::Raise(std::string_view text)
{
    OrvanEngine::ThrowScriptException(OrvanEngine::NewExceptionObject(OrvanEngine::ScriptClassOf<MemberPathException>(), std::string(kPrefix) + std::string(text)));
}

// White space around the path is dropped before validation, so " Health.current " is stored as
// "Health.current". Nothing is stored if validation raises.
MemberPath::MemberPath(Ref<OrvanEngine::GameObject> target, const std::string& path)
{
    std::string trimmed(Trim(path));
    Validate(trimmed);
    m_Target = std::move(target);
    m_Path = std::move(trimmed);
}

// The empty path is valid and stands for the game object itself. Called directly, this does not
// trim, so a leading space is rejected like an inner one.
void MemberPath::Validate(const std::string& path)
{
    if (path.empty())
        return;
    const std::string_view sep(kSeparator);
    if (std::string_view(path).starts_with(sep) || std::string_view(path).ends_with(sep) || Contains(path, kForbiddenSubstring) ||
        std::regex_search(path, ForbiddenPattern()))
        MemberPathException::Raise(path);
}

// Picks the object that the walk starts from; GetMembers relies on the choice to decide whether
// the first segment is already used up.
MemberPath::Boxed MemberPath::GetRoot() const
{
    if (m_Path.empty())
        return Boxed(m_Target.Get());
    // Without a full stop find gives npos, and substr then takes the whole path.
    const std::string first = m_Path.substr(0, m_Path.find('.'));
    // The object's own components first, by class name or full name: the
    // engine's look-up by name may settle on another class of that name.
    const OrvanEngine::ObjectArray<OrvanEngine::Component> all = Deref(m_Target).GetComponents<OrvanEngine::Component>();
    for (int32_t i = 0; i < all.Length(); ++i)
    {
        const ScriptClass* k = all[i] ? all[i]->GetScriptClass() : nullptr;
        if (k && (k->name == first || OrvanEngine::ScriptClassFullName(k) == first))
            return Boxed(all[i].Get());
    }
    Ref<OrvanEngine::Component> component = m_Target->GetComponent(std::string_view(first));
    if (component)
        return Boxed(component.Get());
    // No component has that name, so the segment is left to be read as a member of the game
    // object.
    return Boxed(m_Target.Get());
}

// The nearest declaration wins: a non-public field ends the search with null, even if a base class
// has a public field of that name.
const OrvanEngine::ScriptField* MemberPath::FindField(const ScriptClass* type, std::string_view name)
{
    for (const ScriptClass* k = type; k; k = k->parent)
        for (const OrvanEngine::ScriptField& f : k->fields)
            if (f.name == name)
                return IsPublic(f) ? &f : nullptr;
    return nullptr;
}

const OrvanEngine::ScriptMethod* MemberPath::FindProperty(const ScriptClass* type, std::string_view name)
{
    if (!type)
        return nullptr;
    return OrvanEngine::FindScriptMethod(type, "get_" + std::string(name), 0, 0).method;
}

// The look-up follows declared types, not the objects found at run time. A member that exists only
// on a class derived from a field's declared type is therefore unknown here and raises the path
// error.
std::vector<MemberHandle> MemberPath::GetMembers() const
{
    std::vector<MemberHandle> members;
    if (m_Path.empty())
        return members;
    std::deque<std::string> queue;
    for (std::string& s : Split(m_Path, '.'))
        queue.push_back(std::move(s));
    const Boxed root = GetRoot();
    const ScriptClass* current = RuntimeClass(root);
    // A component root has consumed the first segment: "Health.current" leaves "current". With the
    // game object as root each segment is still a member name, so "activeSelf" stays queued.
    if (current != OrvanEngine::ScriptClassOf<OrvanEngine::GameObject>())
        queue.pop_front();
    while (!queue.empty())
    {
        const std::string segment = std::move(queue.front());
        queue.pop_front();
        MemberHandle h;
        h.name = segment;
        if (const OrvanEngine::ScriptField* f = FindField(current, segment))
        {
            h.kind = MemberHandle::Kind::Field;
            h.field = f;
            current = f->type->GetClass();
        }
        else if (const OrvanEngine::ScriptMethod* m = FindProperty(current, segment))
        {
            h.kind = MemberHandle::Kind::Accessor;
            h.accessor = m;
            current = m->returnType->GetClass();
        }
        else
            MemberPathException::Raise(segment);
        members.push_back(std::move(h));
    }
    return members;
}

MemberPath::Boxed MemberPath::GetValue(const Boxed& object, const MemberHandle& member)
{
    switch (member.kind)
    {
    case MemberHandle::Kind::Field:
    {
        const OrvanEngine::ScriptField& f = *member.field;
        // A static field has its own address, so it is read before the null check and needs no
        // object.
        if (f.flags & OrvanEngine::kScriptFieldStatic)
            return BoxStored(f.type, f.staticAddress);
        if (object.IsNullReference())
            ThrowNullReference();
        const unsigned char* base = nullptr;
        // For a boxed value the field offset counts from the unboxed data; otherwise it counts
        // from the start of the object.
        if (void* data = OrvanEngine::Unbox(object.Get()))
            base = static_cast<const unsigned char*>(data);
        else
            base = reinterpret_cast<const unsigned char*>(object.Get());
        return BoxStored(f.type, base + f.offset);
    }
    case MemberHandle::Kind::Accessor:
    {
        const OrvanEngine::ScriptMethod& m = *member.accessor;
        if (!m.isStatic && object.IsNullReference())
            ThrowNullReference();
        return m.thunk(m, m.isStatic ? nullptr : object.Get(), nullptr);
    }
    case MemberHandle::Kind::Empty:
        ThrowNullReference();
    }
    MemberPathException::Raise(member.name);
}

// With the cache, only the handles after the last reference object are read again. If an earlier
// member is later given another object, cached reads stay with the old one until a call with
// useCache false.
MemberPath::Boxed MemberPath::Resolve(bool useCache)
{
    // A full resolve that stopped at a missing value left no chain: resolve again.
    if (useCache && m_HasChain)
    {
        Boxed value = m_CachedRoot;
        for (const MemberHandle& m : m_CachedChain)
            value = GetValue(value, m);
        return value;
    }
    Boxed root = GetRoot();
    // Both look-ups finish before the cache is touched, so a path error here leaves an earlier
    // chain usable.
    std::vector<MemberHandle> members = GetMembers();
    m_CachedRoot = root;
    // Cleared before the reads, so an error or a missing value part way cannot leave a half-built
    // chain in use.
    m_HasChain = false;
    std::vector<MemberHandle> chain;
    Boxed value = root;
    for (const MemberHandle& m : members)
    {
        value = GetValue(value, m);
        chain.push_back(m);
        if (value.IsNullReference())
            return value;
        const ScriptClass* type = value->GetScriptClass();
        if (type && type->IsValueType())
            continue;
        // Value types and texts stay in the chain because they must be fetched again to see a
        // change. For "Health.stats.current", with stats an object and current an integer, the
        // chain ends as just "current", read from the stats object.
        if (type != OrvanEngine::GetCoreScriptClass(OrvanEngine::kCoreString))
        {
            // The last reference object met is where later cached reads start.
            chain.clear();
            m_CachedRoot = value;
        }
    }
    m_CachedChain = std::move(chain);
    m_HasChain = true;
    return value;
}

// A path with members gives the declared type of the last one, without reading any value. With no
// members left, as for "Health" alone, it gives the run-time class of the root.
const ScriptClass* MemberPath::GetValueType() const
{
    const std::vector<MemberHandle> members = GetMembers();
    if (members.empty())
        return RuntimeClass(GetRoot());
    const MemberHandle& last = members.back();
    switch (last.kind)
    {
    case MemberHandle::Kind::Field: return last.field->type->GetClass();
    case MemberHandle::Kind::Accessor: return last.accessor->returnType->GetClass();
    default: return nullptr;
    }
}

bool MemberPath::TryGetValueType(const Ref<OrvanEngine::GameObject>& target, const std::string& path, const ScriptClass*& type)
{
    // The constructor is inside the try, so a malformed path gives false as well. Other errors,
    // such as a null reference, pass through to the caller.
    try
    {
        type = MemberPath(target, path).GetValueType();
        return true;
    }
    catch (const MemberPathError&)
    {
        type = nullptr;
        return false;
    }
}

bool MemberPath::TryGetValue(const Ref<OrvanEngine::GameObject>& target, const std::string& path, Boxed& value)
{
    try
    {
        value = MemberPath(target, path).Resolve(false);
        return true;
    }
    catch (const MemberPathError&)
    {
        value = nullptr;
        return false;
    }
}

void RegisterMemberPathClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // The hook throws the native MemberPathError for this exception class, which is the type that
    // the TryGet methods catch.
    img.Class<MemberPathException>("Game", "MemberPathException").Base<OrvanEngine::ExceptionObject>().Get().throwNative =
        [](const Ref<OrvanEngine::ExceptionObject>& o) { throw MemberPathError(o); };
}
} // namespace Game
