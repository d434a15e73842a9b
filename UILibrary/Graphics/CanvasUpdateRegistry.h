#pragma once
// The once-a-frame rebuild of the user interface: elements whose layout or
// geometry changed register here and are rebuilt together, just before the
// canvases are drawn, layout phases first, then clipping, then the render phases.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "UILibrary/Core/GraphicSeams.h"
#include "UILibrary/Graphics/IndexedSet.h"

namespace OrvanEngine::UI
{
// Sameness in the rebuild queues is identity, unless an element also implements
// this (rebuilders of one layout root count as one element).
class ICanvasElementIdentity
{
public:
    virtual ~ICanvasElementIdentity() = default;
    virtual size_t ElementHash() const = 0;
    virtual bool ElementEquals(const ICanvasElement& other) const = 0;
};

// A queued element: the script object that keeps it alive and its interface.
struct CanvasElementRef
{
    Ref<ScriptObject> owner;
    ICanvasElement* element = nullptr;
    const ICanvasElementIdentity* identity = nullptr;
    size_t hash = 0;

    CanvasElementRef() = default;
    explicit CanvasElementRef(ICanvasElement* e);
    bool IsNull() const noexcept { return element == nullptr; }
    friend bool operator==(const CanvasElementRef& a, const CanvasElementRef& b) noexcept
    {
        if (!a.element || !b.element)
            return a.element == b.element;
        if (a.identity)
            return a.identity->ElementEquals(*b.element);
        return a.element == b.element;
    }
};

struct CanvasElementHash
{
    size_t operator()(const CanvasElementRef& e) const noexcept { return e.hash; }
};

class CanvasUpdateRegistry
{
public:
    static CanvasUpdateRegistry& instance();

    static void RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static bool TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static void RegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static bool TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    // The per-frame update, run from the canvases' pre-render callback.
    void PerformUpdate();

    int32_t LayoutQueueCount() const { return m_LayoutRebuildQueue.Count(); }
    int32_t GraphicQueueCount() const { return m_GraphicRebuildQueue.Count(); }

    // The registry behind the controls' seam; installed by InstallUIGraphics.
    static ICanvasUpdateRegistry& Seam();

private:
    CanvasUpdateRegistry();
    using Queue = IndexedSet<CanvasElementRef, CanvasElementHash>;

    bool InternalRegisterCanvasElementForLayoutRebuild(const CanvasElementRef& element);
    bool InternalRegisterCanvasElementForGraphicRebuild(const CanvasElementRef& element);
    void InternalUnRegisterCanvasElementForLayoutRebuild(const CanvasElementRef& element);
    void InternalUnRegisterCanvasElementForGraphicRebuild(const CanvasElementRef& element);
    void CleanInvalidItems();
    void RunPhase(Queue& queue, CanvasUpdate phase);
    static bool ObjectValidForUpdate(const CanvasElementRef& element);
    static int32_t ParentCount(const Ref<Transform>& child);
    static int32_t SortLayoutList(const CanvasElementRef& x, const CanvasElementRef& y);
    static std::string TextOf(const CanvasElementRef& element);

    bool m_PerformingLayoutUpdate = false;
    bool m_PerformingGraphicUpdate = false;
    Queue m_LayoutRebuildQueue;
    Queue m_GraphicRebuildQueue;
};
} // namespace OrvanEngine::UI
