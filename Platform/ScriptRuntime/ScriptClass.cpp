/*
 * Keeps one process-wide table of images and classes, answers look-ups by name, base class and
 * member, and makes array and generic classes on demand. Most entry points that need the core
 * library first run its registration through a call_once, while the functions that fill the table
 * reach the domain directly, so they can work during that registration. Classes are handed out as
 * plain pointers and live in deques that are only appended to, so the pointers stay valid.
 * Creation happens under one recursive lock; walks over parents and members take none.
 */
#include "Platform/ScriptRuntime/ScriptClass.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace OrvanEngine
{
namespace
{
struct Domain
{
    // Recursive because GetInflatedClass holds it while calling GetArrayClass, which locks it
    // again.
    std::recursive_mutex lock;
    // Deques here and below, since appending to one does not move existing elements; a vector
    // would invalidate the pointers already stored in parents, fields and caches.
    std::deque<ScriptImage> images;
    // Classes made on demand (array classes, generic instances): not in any
    // image's list, so look-ups over images never race with their creation.
    std::deque<ScriptClass> derived;
    // Owns the type records that inflated fields point to through ScriptField::type.
    std::deque<ScriptTypeInfo> derivedTypes;
    // Indexed by CoreScriptClass; a slot is null until SetCoreScriptClass fills it.
    const ScriptClass* core[kCoreScriptClassCount] = {};
    std::once_flag coreOnce;
};

Domain& GetDomain()
{
    static Domain* d = new Domain(); // lives for the process: script objects may outlive main
    return *d;
}

void EnsureCoreLibrary()
{
    Domain& d = GetDomain();
    // Threads that arrive during the first call wait until registration has finished, so none of
    // them sees a half-filled core library.
    std::call_once(d.coreOnce, [] { RegisterCoreLibraryClasses(); });
}
} // namespace

ScriptImage& GetOrCreateScriptImage(std::string_view name)
{
    Domain& d = GetDomain();
    // The search and the creation share one lock, so two callers with the same new name get the
    // same image.
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    for (ScriptImage& image : d.images)
        if (image.name == name)
            return image;
    ScriptImage& image = d.images.emplace_back();
    image.name = name;
    return image;
}

ScriptImage* FindScriptImage(std::string_view name)
{
    EnsureCoreLibrary();
    Domain& d = GetDomain();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    for (ScriptImage& image : d.images)
        if (image.name == name)
            return &image;
    return nullptr;
}

const std::deque<ScriptImage>& GetScriptImages()
{
    EnsureCoreLibrary();
    return GetDomain().images;
}

ScriptImage& GetCoreLibraryImage()
{
    EnsureCoreLibrary();
    // Counts on the core library being the first image, which RegisterScriptImage arranges by
    // loading it before any other name is added.
    return GetDomain().images.front();
}

ScriptImageBuilder RegisterScriptImage(std::string_view name)
{
    // The core image must not wait for itself: its registration runs inside the call_once, and
    // entering that again on the same thread would hang.
    if (name != kCoreLibraryName)
        EnsureCoreLibrary();
    return ScriptImageBuilder(GetOrCreateScriptImage(name));
}

void SetCoreScriptClass(CoreScriptClass which, const ScriptClass* klass)
{
    // Does not trigger core registration, unlike the getter, so slots can be filled while that
    // registration is still running.
    GetDomain().core[which] = klass;
}

const ScriptClass* GetCoreScriptClass(CoreScriptClass which)
{
    EnsureCoreLibrary();
    return GetDomain().core[which];
}

const ScriptClass* FindClassInImage(const ScriptImage* image, std::string_view nameSpace, std::string_view name)
{
    if (!image)
        return nullptr;
    // Nested classes are passed over, because a nested class and a top-level one may share a name;
    // nested ones are reached through their declaring class.
    for (const ScriptClass& k : image->classes)
        if (!k.declaring && k.name == name && k.nameSpace == nameSpace)
            return &k;
    return nullptr;
}

// Follows base classes only, and a class counts as its own parent here. Interfaces are left to
// ScriptClassIsSubclassOf.
bool ScriptClassHasParent(const ScriptClass* klass, const ScriptClass* other)
{
    for (const ScriptClass* k = klass; k; k = k->parent)
        if (k == other)
            return true;
    return false;
}

bool ScriptClassIsSubclassOf(const ScriptClass* klass, const ScriptClass* other)
{
    if (!klass || !other)
        return false;
    for (const ScriptClass* k = klass; k; k = k->parent)
    {
        if (k == other)
            return true;
        // Interfaces are checked at every level of the base chain and recursively, so an interface
        // implemented by a base class, or extended by another interface, also counts.
        for (const ScriptClass* i : k->interfaces)
            if (ScriptClassIsSubclassOf(i, other))
                return true;
    }
    return false;
}

ScriptMethodEntry FindScriptMethod(const ScriptClass* klass, std::string_view name, int32_t paramCount, int32_t filter)
{
    // Starts at the most derived class, so an override or a hiding method is found before the one
    // in the base.
    for (const ScriptClass* k = klass; k; k = k->parent)
    {
        for (const ScriptMethod& m : k->methods)
        {
            // Generic definitions never match, even when the name does, and the search goes on to
            // later overloads.
            if (m.name != name || m.isGenericDefinition)
                continue;
            if (paramCount != -1 && m.GetArgumentCount() != paramCount)
                continue;
            // The filter bits combine: 9 means instance methods of this class alone, while asking
            // for both instance and static matches nothing.
            if ((filter & kMethodInstanceOnly) && m.isStatic)
                continue;
            if ((filter & kMethodStaticOnly) && !m.isStatic)
                continue;
            if ((filter & kMethodNoParameters) && !m.params.empty())
                continue;
            return ScriptMethodEntry{&m, 0};
        }
        if (filter & kMethodOwnClassOnly)
            break;
    }
    return ScriptMethodEntry{};
}

const ScriptField* FindScriptField(const ScriptClass* klass, std::string_view name)
{
    // A field in a derived class hides one of the same name in its base.
    for (const ScriptClass* k = klass; k; k = k->parent)
        for (const ScriptField& f : k->fields)
            if (f.name == name)
                return &f;
    return nullptr;
}

std::string ScriptClassFullName(const ScriptClass* klass)
{
    if (!klass)
        return std::string();
    // Only the outermost class contributes a namespace: Inner within A.Outer gives A.Outer/Inner.
    if (klass->declaring)
        return ScriptClassFullName(klass->declaring) + "/" + klass->name;
    // Built from the element class, so nesting works out by itself: an array of System.Int32
    // arrays gives System.Int32[][].
    if (klass->Is(kScriptClassArray))
        return ScriptClassFullName(klass->elementClass) + (klass->rank == 1 ? "[]" : "[,]");
    // Starts from the definition's name, because the inflated class's own name already includes
    // the argument and would show it twice.
    if (klass->Is(kScriptClassInflated))
        return ScriptClassFullName(klass->genericDefinition) + "[" + ScriptTypeName(klass->genericArgument) + "]";
    return klass->nameSpace.empty() ? klass->name : klass->nameSpace + "." + klass->name;
}

std::string ScriptTypeName(ScriptType type)
{
    if (!type)
        return std::string();
    std::string name;
    if (type->code == kScriptTypeSZArray)
        name = ScriptTypeName(type->GetElement()) + "[]";
    else
        name = ScriptClassFullName(type->GetClass());
    // Added last, so a by-reference array reads System.Single[]& with the mark after the brackets.
    if (type->byRef)
        name += "&";
    return name;
}

const ScriptClass* GetArrayClass(const ScriptClass* element, int32_t rank)
{
    // The rank limit matches the two cache slots in arrayClass, which rank - 1 indexes below.
    if (!element || rank < 1 || rank > 2)
        return nullptr;
    std::atomic<const ScriptClass*>& slot = element->arrayClass[rank - 1];
    // Fast path without the lock; the acquire pairs with the release store at the end, so a
    // non-null pointer leads to a fully filled class.
    if (const ScriptClass* k = slot.load(std::memory_order_acquire))
        return k;
    Domain& d = GetDomain();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    // Checked again under the lock, since another thread may have made the class between the first
    // load and here; without this, one element type could get two array classes.
    if (const ScriptClass* k = slot.load(std::memory_order_acquire))
        return k;
    ScriptClass& k = d.derived.emplace_back();
    k.name = element->name + (rank == 1 ? "[]" : "[,]");
    k.nameSpace = element->nameSpace;
    k.image = element->image;
    k.parent = GetCoreScriptClass(kCoreArray);
    k.flags = kScriptClassArray | kScriptClassSealed;
    k.elementClass = element;
    k.rank = rank;
    k.instanceSize = sizeof(ArrayBase);
    // An array that is itself an element is held as a reference, so it takes one machine word.
    k.valueSize = sizeof(void*);
    ScriptTypeInfo& self = d.derivedTypes.emplace_back();
    self.code = rank == 1 ? kScriptTypeSZArray : kScriptTypeArray;
    k.selfType = self;
    // Published only after every field is set, because readers on the fast path take no lock.
    slot.store(&k, std::memory_order_release);
    return &k;
}

const ScriptClass* GetInflatedClass(const ScriptClass* definition, ScriptType argument)
{
    if (!definition || !argument)
        return nullptr;
    Domain& d = GetDomain();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    // Both parts are matched by pointer, so one definition and argument always yield the same
    // class object. Array classes in the same list have a null definition and never match.
    for (const ScriptClass& k : d.derived)
        if (k.genericDefinition == definition && k.genericArgument == argument)
            return &k;
    ScriptClass& k = d.derived.emplace_back();
    k.name = definition->name + "[" + ScriptTypeName(argument) + "]";
    k.nameSpace = definition->nameSpace;
    k.image = definition->image;
    k.parent = definition->parent;
    // Drops the definition bit, so the result counts as a usable class, and keeps the definition's
    // other flags.
    k.flags = (definition->flags & ~kScriptClassGenericDefinition) | kScriptClassInflated;
    k.genericDefinition = definition;
    k.genericArgument = argument;
    // The size does not depend on the argument, as List<T> adds no data members to ListBase and
    // holds its elements behind a Ref.
    k.instanceSize = definition->instanceSize;
    k.valueSize = definition->valueSize;
    k.selfType = {kScriptTypeGenericInst, nullptr, nullptr, false};
    // The inflated fields: the definition's, with the item array typed by the argument.
    for (const ScriptField& f : definition->fields)
    {
        ScriptField& copy = k.fields.emplace_back(f);
        copy.parent = &k;
        if (f.name == "_items")
        {
            // The item array holds the argument type.
            ScriptTypeInfo& items = d.derivedTypes.emplace_back();
            items.code = kScriptTypeSZArray;
            // May append an array class to d.derived while k is still being filled; the reference
            // k survives because the container is a deque.
            items.directClass = GetArrayClass(argument->GetClass(), 1);
            items.directElement = argument;
            copy.type = &items;
        }
    }
    for (const ScriptMethod& m : definition->methods)
    {
        // The thunk, target and parameter types stay those of the definition; only the owning
        // class changes.
        ScriptMethod& copy = k.methods.emplace_back(m);
        copy.klass = &k;
    }
    return &k;
}

const ScriptClass* GetListClassFor(ScriptType argument)
{
    return GetInflatedClass(GetCoreScriptClass(kCoreListDefinition), argument);
}

namespace detail
{
ScriptClass& AddClass(ScriptImage& image, std::string_view nameSpace, std::string_view name, const ScriptClass* declaring)
{
    Domain& d = GetDomain();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    ScriptClass& k = image.classes.emplace_back();
    k.name = name;
    k.nameSpace = nameSpace;
    k.image = &image;
    k.declaring = declaring;
    // Outer classes are passed around as const, but the nested list must still grow during
    // registration.
    if (declaring)
        const_cast<ScriptClass*>(declaring)->nested.push_back(&k);
    return k;
}

void SetDefaultParent(ScriptClass& klass)
{
    // A parent that was set explicitly wins over the defaults.
    if (klass.parent)
        return;
    const Domain& d = GetDomain();
    // Enums are tested before value types, so a class carrying both flags gets the enum base. The
    // slots are read straight from the domain, because GetCoreScriptClass would enter the core
    // call_once again.
    if (klass.Is(kScriptClassEnum))
        klass.parent = d.core[kCoreEnum];
    else if (klass.IsValueType())
        klass.parent = d.core[kCoreValueType];
    else if (&klass != d.core[kCoreObject] && !klass.Is(kScriptClassInterface))
        klass.parent = d.core[kCoreObject];
}

void FailRegistration(const char* what, std::string_view name)
{
    // The view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "Script class registration: %s (%.*s)\n", what, static_cast<int>(name.size()), name.data());
    std::abort();
}

void RaiseNullTarget(const ScriptMethod& method)
{
    (void)method;
    RaiseNullException("%s", "");
}

void RaiseInvalidCastTarget(const ScriptMethod& method)
{
    RaiseInvalidCastException("Object does not implement %s", ScriptClassFullName(method.klass).c_str());
}
} // namespace detail
} // namespace OrvanEngine
