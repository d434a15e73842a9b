#pragma once
// The class registry: descriptors by identifier and by name, factories, the
// constant-time derives-from test and the four start-up and shut-down passes.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/BaseObject.h"

typedef Object* (*ObjectFactory)(MemoryLabel label, ObjectCreationMode mode);
typedef void (*ClassCallback)();

struct ClassInfo
{
    ClassInfo* base;
    ObjectFactory factory;
    const char* name;
    int32_t classID;
    int32_t size;
    int32_t hierarchyFirst;   // first index in the depth-first order of the class tree
    int32_t hierarchyCount;   // descendants, the class itself included
    bool isAbstract;
};

struct ClassHierarchyRange
{
    int32_t first;
    int32_t count;
};

// {INT32_MIN, 0} for identifiers no class uses; filled by InitializeAllClasses.
extern ClassHierarchyRange g_ClassHierarchyRanges[kClassIDCount];

// D derives from B when (first(D) - first(B)) < count(B), unsigned. Every class
// derives from itself and from Object; an unknown identifier derives from nothing.
inline bool IsDerivedFrom(int32_t classID, int32_t baseClassID)
{
    if (static_cast<uint32_t>(classID) >= kClassIDCount || static_cast<uint32_t>(baseClassID) >= kClassIDCount)
        return false;
    const ClassHierarchyRange& d = g_ClassHierarchyRanges[classID];
    const ClassHierarchyRange& b = g_ClassHierarchyRanges[baseClassID];
    return static_cast<uint32_t>(d.first) - static_cast<uint32_t>(b.first) < static_cast<uint32_t>(b.count);
}

// Registration.
void RegisterClassCallbacks(int32_t classID, ClassCallback registerDescriptor, ClassCallback initialize,
                            ClassCallback postInitialize, ClassCallback cleanup);
void RegisterClassInfo(int32_t classID, ClassInfo* info, ClassInfo* base, const char* name, int32_t size,
                       ObjectFactory factory, bool isAbstract);

// Lookups.
ClassInfo* FindClassInfo(int32_t classID);
const char* ClassIDToName(int32_t classID);
int32_t ClassNameToID(const core::string& name);
int32_t ClassNameToIDFromChars(const char* name);
int32_t GetSuperClassID(int32_t classID);
void FindAllDerivedClasses(int32_t classID, dynamic_array<int32_t>& result, bool onlyNonAbstract);
void GetAllRegisteredClassIDs(dynamic_array<int32_t>& result);

// The passes, each in ascending identifier order.
void InitializeAllClasses();
void CallClassInitializeCallbacks();
void PostInitializeAllClasses();
void CleanupAllClasses();
// Between the classes' initialise callbacks and their clean-up: a start after a clean-up runs them again.
bool ClassesStarted();

// What the class list says about an identifier (independent of registration).
bool IsClassInClassList(int32_t classID);
const char* GetClassListName(int32_t classID);
int32_t GetClassListBaseID(int32_t classID);
bool IsClassListAbstract(int32_t classID);

// Descriptor storage: one static record per identifier.
ClassInfo* GetClassInfoStorage(int32_t classID);
// Registers the descriptor of the identifier through its record's callback,
// or from the class list when it has none (then without a factory).
void RegisterClassDescriptorOf(int32_t classID);

// A module's implemented classes: their callbacks replace the descriptor-only
// defaults of the class list. Add them before RegisterAllClasses.
struct ClassImplementation
{
    int32_t classID;
    ClassCallback registerDescriptor;
    ClassCallback initialize;
    ClassCallback postInitialize;
    ClassCallback cleanup;
};
void AddClassImplementations(const ClassImplementation* implementations, size_t count);
// The build's class list: RegisterClassCallbacks for every class of ClassList.inc.
void RegisterAllClasses();

// The register-descriptor callback of an implemented class T (declared with
// ORVAN_DECLARE_OBJECT): registers its base first when needed. The base, name
// and abstract flag are the class list's, which stored data relies on.
template <class T>
void RegisterClassDescriptor()
{
    constexpr int32_t id = T::kClassID;
    const int32_t baseID = GetClassListBaseID(id);
    ClassInfo* base = nullptr;
    if (baseID >= 0)
    {
        base = FindClassInfo(baseID);
        if (!base)
        {
            RegisterClassDescriptorOf(baseID);
            base = FindClassInfo(baseID);
        }
    }
    const bool isAbstract = IsClassListAbstract(id);
    ObjectFactory factory = nullptr;
    if constexpr (!std::is_abstract_v<T>)
        factory = isAbstract ? nullptr : &ProduceHelper<T>;
    RegisterClassInfo(id, GetClassInfoStorage(id), base, T::GetClassStringStatic(), static_cast<int32_t>(sizeof(T)), factory, isAbstract);
}
