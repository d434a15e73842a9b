#pragma once
// The rectangular clippers of the user interface, run once per canvas update
// after layout and before the graphics are rebuilt.
#include <cstddef>
#include <functional>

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
    // Every registered clipper in set order; the count is read again at each step.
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
};
} // namespace OrvanEngine::UI
