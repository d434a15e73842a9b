#pragma once
// The rectangular clippers of the user interface, run once per canvas update
// after layout and before the graphics are rebuilt.
#include <cstddef>
#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "UILibrary/Graphics/IndexedSet.h"

namespace OrvanEngine::UI
{
class IClipper
{
public:
    virtual ~IClipper() = default;
    virtual void PerformClipping() = 0;
};

class ClipperRegistry
{
public:
    static ClipperRegistry& instance();
    // A missing clipper is ignored; the owner keeps the clipper alive.
    static void Register(const Ref<ScriptObject>& owner, IClipper* clipper);
    static void Unregister(IClipper* clipper);
    // Every clipper registered when the pass starts, in set order; one unregistered
    // during the pass is skipped, one registered during it waits for the next.
    void Cull();
    int32_t Count() const { return m_Clippers.Count(); }

private:
    struct Entry
    {
        Ref<ScriptObject> owner;
        IClipper* clipper = nullptr;
        friend bool operator==(const Entry& a, const Entry& b) noexcept { return a.clipper == b.clipper; }
    };
    struct EntryHash
    {
        size_t operator()(const Entry& e) const noexcept { return std::hash<const void*>()(e.clipper); }
    };
    IndexedSet<Entry, EntryHash> m_Clippers;
    std::vector<Entry> m_CullOrder;
};
} // namespace OrvanEngine::UI
