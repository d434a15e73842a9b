/*
 * Holds the class table: callbacks per identifier, the ClassInfo descriptors and the ranges behind
 * IsDerivedFrom. RegisterAllClasses fills the records from the class list, preferring callbacks
 * given to AddClassImplementations; InitializeAllClasses then runs the descriptor callbacks and
 * numbers the class tree, and the initialize, post-initialize and cleanup passes follow. List
 * descriptor callbacks register a missing base first, so identifiers need not be ordered base
 * before derived. Cleanup drops the records but keeps descriptors, names and implementations, so a
 * later start registers callbacks again and reuses the rest.
 */
#include "Runtime/Objects/ClassRegistry.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>

#include "Runtime/Core/Log/Log.h"

// All zero until InitializeAllClasses fills it; a count of 0 makes every IsDerivedFrom test false
// until then.
ClassHierarchyRange g_ClassHierarchyRanges[kClassIDCount] = {};

namespace
{
struct ClassListEntry
{
    int32_t id;
    const char* name;
    int32_t base;
    bool isAbstract;
};

constexpr ClassListEntry kClassList[] = {
#define ORVAN_CLASS(id, name, base, abstract) {id, #name, base, abstract != 0},
#include "Runtime/Objects/ClassList.inc"
#undef ORVAN_CLASS
};

const ClassListEntry* FindListEntry(int32_t classID)
{
    for (const ClassListEntry& e : kClassList)
        if (e.id == classID)
            return &e;
    return nullptr;
}

struct ClassRecord
{
    ClassCallback registerDescriptor = nullptr;
    ClassCallback initialize = nullptr;
    ClassCallback postInitialize = nullptr;
    ClassCallback cleanup = nullptr;
    bool Empty() const { return !registerDescriptor && !initialize && !postInitialize && !cleanup; }
};

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// The registry state. The identifier map is the descriptor array itself: its
// iteration is ascending by identifier, as the passes need.
struct Registry
{
    dynamic_array<ClassRecord> records = dynamic_array<ClassRecord>(kMemBaseObject);
    ClassInfo* byID[kClassIDCount] = {};
    // Keys are the callers' pointers, not copies, so a registered name must stay alive as long as
    // the registry.
    std::map<const char*, int32_t, CStringLess> byName;
};

Registry& GetRegistry()
{
    // Built on the first call, so registration also works from code that runs during static
    // initialisation.
    static Registry registry;
    return registry;
}

ClassInfo g_ClassInfoStorage[kClassIDCount] = {};
ClassImplementation g_Implementations[kClassIDCount] = {};

// Descriptor-only callbacks of the class list, one function per class.
template <int32_t kID>
void RegisterListDescriptor()
{
    const ClassListEntry* e = FindListEntry(kID);
    ClassInfo* base = nullptr;
    if (e->base >= 0)
    {
        base = FindClassInfo(e->base);
        if (!base)
        {
            // This recurses up the list's base chain until it meets a registered class or one
            // whose base is negative.
            RegisterClassDescriptorOf(e->base);
            base = FindClassInfo(e->base);
        }
    }
    RegisterClassInfo(kID, GetClassInfoStorage(kID), base, e->name, 0, nullptr, e->isAbstract);
}

// Turns a run-time identifier into its template instance; the switch is needed because a template
// argument must be a constant.
ClassCallback ListDescriptorCallback(int32_t classID)
{
    switch (classID)
    {
#define ORVAN_CLASS(id, name, base, abstract) \
    case id:                                  \
        return &RegisterListDescriptor<id>;
#include "Runtime/Objects/ClassList.inc"
#undef ORVAN_CLASS
    default:
        return nullptr;
    }
}

void RunPass(ClassCallback ClassRecord::*which)
{
    Registry& r = GetRegistry();
    // The size is read again on every turn and the callback is copied out, so a callback that
    // grows the array does not break the loop. Gaps between identifiers are empty records and are
    // skipped.
    for (size_t i = 0; i < r.records.size(); ++i)
    {
        ClassCallback cb = r.records[i].*which;
        if (cb)
            cb();
    }
}

// Class tree for the hierarchy ranges: children at the front of their parent's list.
struct ClassTree
{
    int32_t firstChild[kClassIDCount];
    int32_t nextSibling[kClassIDCount];
    bool hasNode[kClassIDCount];
};

void AttachNode(ClassTree& tree, int32_t id)
{
    if (tree.hasNode[id])
        return;
    ClassInfo* info = GetRegistry().byID[id];
    // A class with no base hangs directly under identifier 0. Attaching 1 and then 2 there gives
    // the child order 2, 1.
    int32_t parent = (info && info->base) ? info->base->classID : 0;
    if (!tree.hasNode[parent])
        AttachNode(tree, parent);
    tree.hasNode[id] = true;
    tree.nextSibling[id] = tree.firstChild[parent];
    tree.firstChild[parent] = id;
}

// Numbers the subtree depth first, so each class and its descendants fill one unbroken range. If 0
// has child 5 and 5 has child 7, the ranges are {0, 3}, {1, 2} and {2, 1}: 7 derives from 5
// because 2 - 1 < 2, while for 0 against 5 the unsigned 0 - 1 wraps to a huge value and fails.
int32_t NumberNode(ClassTree& tree, int32_t id, int32_t& next)
{
    const int32_t first = next++;
    int32_t count = 1;
    for (int32_t c = tree.firstChild[id]; c >= 0; c = tree.nextSibling[c])
        count += NumberNode(tree, c, next);
    g_ClassHierarchyRanges[id] = {first, count};
    return count;
}

void BuildHierarchyRanges()
{
    Registry& r = GetRegistry();
    ClassTree tree;
    for (int32_t i = 0; i < kClassIDCount; ++i)
    {
        tree.firstChild[i] = -1;
        tree.nextSibling[i] = -1;
        tree.hasNode[i] = false;
    }
    // Marks the root in advance, so AttachNode's climb to missing parents ends here.
    tree.hasNode[0] = true;
    for (int32_t id = 1; id < kClassIDCount; ++id)
        if (r.byID[id])
            AttachNode(tree, id);
    // Clears numbers left by an earlier start. Seen as unsigned, INT32_MIN lies so far above any
    // real index that the difference exceeds every count, and the count of 0 rejects the
    // identifier as a base.
    for (ClassHierarchyRange& range : g_ClassHierarchyRanges)
        range = {INT32_MIN, 0};
    int32_t next = 0;
    NumberNode(tree, 0, next);
    for (int32_t id = 0; id < kClassIDCount; ++id)
    {
        if (ClassInfo* info = r.byID[id])
        {
            info->hierarchyFirst = g_ClassHierarchyRanges[id].first;
            info->hierarchyCount = g_ClassHierarchyRanges[id].count;
        }
        else
            g_ClassHierarchyRanges[id] = {INT32_MIN, 0};
    }
}
} // namespace

void RegisterClassCallbacks(int32_t classID, ClassCallback registerDescriptor, ClassCallback initialize,
                            ClassCallback postInitialize, ClassCallback cleanup)
{
    if (classID < 0 || classID >= kClassIDCount)
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "ClassID: %d is out of range", classID);
        ErrorString(buffer);
        return;
    }
    Registry& r = GetRegistry();
    // Grows to the highest identifier seen; 5 on an empty array gives six records, of which 0 to 4
    // stay empty.
    if (r.records.size() < static_cast<size_t>(classID) + 1)
        r.records.resize(static_cast<size_t>(classID) + 1);
    ClassRecord& record = r.records[classID];
    if (!record.Empty())
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        ORVAN_LOG_MODE(buffer, 0x8011, 0);
    }
    record.registerDescriptor = registerDescriptor;
    record.initialize = initialize;
    record.postInitialize = postInitialize;
    record.cleanup = cleanup;
}

void RegisterClassInfo(int32_t classID, ClassInfo* info, ClassInfo* base, const char* name, int32_t size,
                       ObjectFactory factory, bool isAbstract)
{
    if (classID < 0 || classID >= kClassIDCount || !info)
        return;
    Registry& r = GetRegistry();
    // A class known only from the class list gets its implementation when a later start has it
    // (its module's classes were added after an earlier start in this process).
    const bool implements = r.byID[classID] == info && !info->factory && factory;
    // The first registration stands, except where the same storage had no factory and one is
    // supplied now.
    if (r.byID[classID] && !implements)
        return;
    info->base = base;
    info->factory = factory;
    info->name = name;
    info->classID = classID;
    info->size = size;
    info->hierarchyFirst = INT32_MIN;
    info->hierarchyCount = 0;
    info->isAbstract = isAbstract;
    r.byID[classID] = info;
    // emplace leaves an existing name alone, so the first identifier registered under a name keeps
    // it.
    r.byName.emplace(name, classID);
}

ClassInfo* FindClassInfo(int32_t classID)
{
    if (classID < 0 || classID >= kClassIDCount)
        return nullptr;
    return GetRegistry().byID[classID];
}

const char* ClassIDToName(int32_t classID)
{
    ClassInfo* info = FindClassInfo(classID);
    return info ? info->name : "";
}

int32_t ClassNameToIDFromChars(const char* name)
{
    if (!name)
        return -1;
    Registry& r = GetRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? -1 : it->second;
}

int32_t ClassNameToID(const core::string& name)
{
    return ClassNameToIDFromChars(name.c_str());
}

// Returns 0 both for a class without a base and for an unknown identifier.
int32_t GetSuperClassID(int32_t classID)
{
    ClassInfo* info = FindClassInfo(classID);
    return (info && info->base) ? info->base->classID : 0;
}

// Appends to result without clearing it, in ascending order, and classID itself can be among the
// matches. It reads the hierarchy ranges, so it finds nothing before InitializeAllClasses has
// built them.
void FindAllDerivedClasses(int32_t classID, dynamic_array<int32_t>& result, bool onlyNonAbstract)
{
    Registry& r = GetRegistry();
    for (int32_t id = 0; id < kClassIDCount; ++id)
    {
        ClassInfo* info = r.byID[id];
        if (!info || !IsDerivedFrom(id, classID))
            continue;
        if (onlyNonAbstract && info->isAbstract)
            continue;
        result.push_back(id);
    }
}

void GetAllRegisteredClassIDs(dynamic_array<int32_t>& result)
{
    Registry& r = GetRegistry();
    for (int32_t id = 0; id < kClassIDCount; ++id)
        if (r.byID[id])
            result.push_back(id);
}

void InitializeAllClasses()
{
    Registry& r = GetRegistry();
    bool any = false;
    for (const ClassRecord& record : r.records)
        any |= !record.Empty();
    if (!any)
        return;
    // Descriptors come first because the tree is built from their base pointers.
    RunPass(&ClassRecord::registerDescriptor);
    BuildHierarchyRanges();
}

namespace
{
bool s_ClassesStarted = false;
}

bool ClassesStarted() { return s_ClassesStarted; }

void CallClassInitializeCallbacks()
{
    // Set before the pass, so callbacks already see ClassesStarted as true; CleanupAllClasses
    // likewise clears it after its pass.
    s_ClassesStarted = true;
    RunPass(&ClassRecord::initialize);
}

void PostInitializeAllClasses()
{
    RunPass(&ClassRecord::postInitialize);
}

void CleanupAllClasses()
{
    RunPass(&ClassRecord::cleanup);
    s_ClassesStarted = false;
    // Emptied records let the next RegisterAllClasses run without duplicate reports.
    GetRegistry().records.clear();
    GetRegistry().records.shrink_to_fit();
}

bool IsClassInClassList(int32_t classID)
{
    return FindListEntry(classID) != nullptr;
}

const char* GetClassListName(int32_t classID)
{
    const ClassListEntry* e = FindListEntry(classID);
    return e ? e->name : "";
}

int32_t GetClassListBaseID(int32_t classID)
{
    const ClassListEntry* e = FindListEntry(classID);
    return e ? e->base : -1;
}

bool IsClassListAbstract(int32_t classID)
{
    const ClassListEntry* e = FindListEntry(classID);
    return e && e->isAbstract;
}

ClassInfo* GetClassInfoStorage(int32_t classID)
{
    if (classID < 0 || classID >= kClassIDCount)
        return nullptr;
    return &g_ClassInfoStorage[classID];
}

void RegisterClassDescriptorOf(int32_t classID)
{
    if (FindClassInfo(classID))
        return;
    Registry& r = GetRegistry();
    ClassCallback cb = nullptr;
    if (classID >= 0 && static_cast<size_t>(classID) < r.records.size())
        cb = r.records[classID].registerDescriptor;
    // The class may have no record yet, for instance when implementations were added but
    // RegisterAllClasses has not run; the class list is the last resort and yields no factory.
    if (!cb && classID >= 0 && classID < kClassIDCount)
        cb = g_Implementations[classID].registerDescriptor;
    if (!cb)
        cb = ListDescriptorCallback(classID);
    if (cb)
        cb();
}

void AddClassImplementations(const ClassImplementation* implementations, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const ClassImplementation& impl = implementations[i];
        // A later entry for the same identifier replaces the earlier one.
        if (impl.classID >= 0 && impl.classID < kClassIDCount)
            g_Implementations[impl.classID] = impl;
    }
}

void RegisterAllClasses()
{
    for (const ClassListEntry& e : kClassList)
    {
        const ClassImplementation& impl = g_Implementations[e.id];
        if (impl.registerDescriptor)
            RegisterClassCallbacks(e.id, impl.registerDescriptor, impl.initialize, impl.postInitialize, impl.cleanup);
        else
            RegisterClassCallbacks(e.id, ListDescriptorCallback(e.id), nullptr, nullptr, nullptr);
    }
}
