#include "Platform/ScriptRuntime/InternalCall.h"

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
namespace
{
struct Registry
{
    // Ordered by unsigned bytewise comparison; a proper prefix orders first. An entry is
    // published whole and never written again; every one made stays in kept, so a pointer
    // handed out before a replacement or an unregistration still reads what it did.
    std::map<std::string, const InternalCallEntry*, std::less<>> entries;
    std::vector<std::unique_ptr<const InternalCallEntry>> kept;
    mutable std::shared_mutex lock;
    std::atomic<uint64_t> lookups{0};
    std::atomic<InternalCallMismatchReporter> reporter{nullptr};
};

Registry& GetRegistry()
{
    static Registry* r = new Registry();
    return *r;
}

const InternalCallEntry* Find(const Registry& r, std::string_view name)
{
    auto it = r.entries.find(name);
    return it == r.entries.end() ? nullptr : it->second;
}
} // namespace

std::atomic<uint32_t> g_InternalCallGeneration{0};

void RegisterInternalCallRaw(std::string_view name, InternalCallFunction fn, InternalCallTypeTag type, const char* typeName)
{
    Registry& r = GetRegistry();
    std::unique_lock<std::shared_mutex> guard(r.lock);
    auto [it, added] = r.entries.try_emplace(std::string(name), nullptr);
    const InternalCallEntry* old = it->second;
    if (old && old->function == fn && old->type == type)
        return;
    // A replaced function, or a full signature that now comes before a site's cut-name match,
    // changes what kept call sites should call.
    const bool changes = !added || name.find('(') != std::string_view::npos;
    r.kept.push_back(std::make_unique<const InternalCallEntry>(InternalCallEntry{fn, type, typeName}));
    it->second = r.kept.back().get();
    if (changes)
        g_InternalCallGeneration.fetch_add(1, std::memory_order_release);
}

bool UnregisterInternalCall(std::string_view name)
{
    Registry& r = GetRegistry();
    std::unique_lock<std::shared_mutex> guard(r.lock);
    const auto it = r.entries.find(name);
    if (it == r.entries.end())
        return false;
    r.entries.erase(it);
    // Kept call sites must not go on calling what was taken out.
    g_InternalCallGeneration.fetch_add(1, std::memory_order_release);
    return true;
}

const InternalCallEntry* ResolveInternalCall(std::string_view name)
{
    Registry& r = GetRegistry();
    r.lookups.fetch_add(1, std::memory_order_relaxed);
    std::shared_lock<std::shared_mutex> guard(r.lock);
    if (const InternalCallEntry* e = Find(r, name))
        return e;
    const size_t paren = name.find('(');
    if (paren == std::string_view::npos)
        return nullptr;
    return Find(r, name.substr(0, paren));
}

InternalCallFunction ResolveInternalCallOrRaise(std::string_view signature, InternalCallTypeTag expected, const char* expectedName)
{
    const InternalCallEntry* e = ResolveInternalCall(signature);
    if (!e)
        RaiseMissingMethodException(signature);
    if (e->type != expected)
    {
        if (InternalCallMismatchReporter report = GetRegistry().reporter.load())
            report(signature, e->typeName, expectedName);
        RaiseMissingMethodException(signature);
    }
    return e->function;
}

size_t GetInternalCallCount()
{
    Registry& r = GetRegistry();
    std::shared_lock<std::shared_mutex> guard(r.lock);
    return r.entries.size();
}

uint64_t GetInternalCallLookupCount()
{
    return GetRegistry().lookups.load(std::memory_order_relaxed);
}

void ForEachInternalCallNameRaw(void (*visit)(std::string_view name, void* user), void* user)
{
    Registry& r = GetRegistry();
    std::shared_lock<std::shared_mutex> guard(r.lock);
    for (const auto& [name, entry] : r.entries)
        visit(name, user);
}

void SetInternalCallMismatchReporter(InternalCallMismatchReporter reporter)
{
    GetRegistry().reporter.store(reporter);
}
} // namespace OrvanEngine
