/*
 * Collects UI elements that asked for a rebuild in a layout queue and a graphic queue, and works
 * through both in one callback from the canvases. The static entry points wrap the element in a
 * CanvasElementRef and hand it to the one instance. PerformUpdate drops dead entries, walks the
 * layout queue phase by phase, runs the clippers, walks the graphic queue, and empties each queue
 * after telling its elements they are done. A flag per queue marks the walk in progress: removals
 * from that queue are refused meanwhile, and so are additions to the graphic queue, while the
 * layout queue may still grow.
 */
#include "UILibrary/Graphics/CanvasUpdateRegistry.h"

#include <exception>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/ClipperRegistry.h"

namespace OrvanEngine::UI
{
CanvasElementRef::CanvasElementRef(ICanvasElement* e) : element(e)
{
    // A null element leaves every field at its default, which the queue code recognises through
    // IsNull.
    if (!e)
        return;
    owner = Ref<ScriptObject>(e->ElementObject());
    identity = e->ElementIdentity();
    // Must agree with operator==: elements that an identity calls equal need the same ElementHash,
    // or the set would look for a duplicate under the wrong hash. Without an identity the address
    // serves for both.
    hash = identity ? identity->ElementHash() : std::hash<const void*>()(e);
}

CanvasUpdateRegistry& CanvasUpdateRegistry::instance()
{
    // Created on first use and never destroyed: it stays subscribed for the run.
    static CanvasUpdateRegistry* const s_Instance = new CanvasUpdateRegistry();
    return *s_Instance;
}

CanvasUpdateRegistry::CanvasUpdateRegistry()
{
    // Subscribing here means the first use of the registry, even a mere query of a flag, is what
    // starts the updates.
    Canvas::add_willRenderCanvases(Canvas::WillRenderCanvases([] { CanvasUpdateRegistry::instance().PerformUpdate(); }));
}

bool CanvasUpdateRegistry::ObjectValidForUpdate(const CanvasElementRef& element)
{
    // The reference is tested before it is followed: owner can be empty, and IsAliveForScript
    // needs an object to ask.
    if (element.IsNull() || element.owner.IsNullReference())
        return false;
    // Plain script objects stay valid; engine objects only while their native object lives.
    return element.owner->IsAliveForScript();
}

void CanvasUpdateRegistry::CleanInvalidItems()
{
    // From the end: a removal moves the last entry into the freed place.
    for (int32_t i = m_LayoutRebuildQueue.Count() - 1; i >= 0; --i)
    {
        // A copy, not a reference: RemoveAt drops the queue's own hold on the owner, and
        // LayoutComplete is still called on the element afterwards.
        const CanvasElementRef item = m_LayoutRebuildQueue[i];
        if (item.IsNull())
        {
            m_LayoutRebuildQueue.RemoveAt(i);
            continue;
        }
        if (item.element->IsDestroyed())
        {
            m_LayoutRebuildQueue.RemoveAt(i);
            item.element->LayoutComplete();
        }
    }
    for (int32_t i = m_GraphicRebuildQueue.Count() - 1; i >= 0; --i)
    {
        const CanvasElementRef item = m_GraphicRebuildQueue[i];
        if (item.IsNull())
        {
            m_GraphicRebuildQueue.RemoveAt(i);
            continue;
        }
        if (item.element->IsDestroyed())
        {
            // Removed before the notification, so the element is already out of the queue when
            // GraphicUpdateComplete runs.
            m_GraphicRebuildQueue.RemoveAt(i);
            item.element->GraphicUpdateComplete();
        }
    }
}

void CanvasUpdateRegistry::RunPhase(Queue& queue, CanvasUpdate phase)
{
    // The count is read before every element: elements added by a rebuild join this walk.
    for (int32_t k = 0; k < queue.Count(); ++k)
    {
        // Copied because a rebuild can add to the queue while this element is in use; the copy
        // also keeps its owner alive for the call.
        const CanvasElementRef element = queue[k];
        try
        {
            // Tested again in each phase, since an earlier element's rebuild may have destroyed
            // this one. An invalid entry is skipped but stays queued.
            if (ObjectValidForUpdate(element))
                element.element->Rebuild(phase);
        }
        catch (const ScriptException& e)
        {
            // Catching inside the loop confines a failure to one element: the rest of the phase
            // still runs, and the failed element is tried again in the next phase.
            Debug::LogException(e.Object(), element.element->get_transform());
        }
        catch (const std::exception& e)
        {
            Debug::LogException(e, element.element->get_transform());
        }
    }
}

void CanvasUpdateRegistry::PerformUpdate()
{
    // Has to come before the sort, because SortLayoutList follows the element pointer without a
    // null test.
    CleanInvalidItems();

    m_PerformingLayoutUpdate = true;
    // Sorted once, by number of ancestors; elements that join during the phases are not sorted
    // again.
    m_LayoutRebuildQueue.Sort(&SortLayoutList);
    for (int32_t i = 0; i <= static_cast<int32_t>(CanvasUpdate::PostLayout); ++i)
        RunPhase(m_LayoutRebuildQueue, static_cast<CanvasUpdate>(i));
    for (int32_t i = 0; i < m_LayoutRebuildQueue.Count(); ++i)
    {
        const CanvasElementRef element = m_LayoutRebuildQueue[i];
        // The layout flag is still set here, so an element that tries to unregister from inside
        // LayoutComplete is refused and the walk keeps its indices.
        element.element->LayoutComplete();
    }
    m_LayoutRebuildQueue.Clear();
    m_PerformingLayoutUpdate = false;

    // Neither flag is set at this point, so graphics that a clipper marks for rebuild are accepted
    // and handled in the walk below, in the same frame.
    ClipperRegistry::instance().Cull();

    m_PerformingGraphicUpdate = true;
    for (int32_t i = static_cast<int32_t>(CanvasUpdate::PreRender); i < static_cast<int32_t>(CanvasUpdate::MaxUpdateValue); ++i)
        RunPhase(m_GraphicRebuildQueue, static_cast<CanvasUpdate>(i));
    for (int32_t i = 0; i < m_GraphicRebuildQueue.Count(); ++i)
    {
        const CanvasElementRef element = m_GraphicRebuildQueue[i];
        element.element->GraphicUpdateComplete();
    }
    m_GraphicRebuildQueue.Clear();
    m_PerformingGraphicUpdate = false;
}

int32_t CanvasUpdateRegistry::ParentCount(const Ref<Transform>& child)
{
    if (!child)
        return 0;
    int32_t count = 0;
    // Counts ancestors only: a root gives 0, its grandchild 2.
    for (Ref<Transform> parent = child->get_parent(); parent; parent = parent->get_parent())
        ++count;
    return count;
}

int32_t CanvasUpdateRegistry::SortLayoutList(const CanvasElementRef& x, const CanvasElementRef& y)
{
    // Negative when x is nearer the root. With x at 0 ancestors and y at 2 the result is -2, which
    // puts parents ahead of their children.
    return ParentCount(x.element->get_transform()) - ParentCount(y.element->get_transform());
}

std::string CanvasUpdateRegistry::TextOf(const CanvasElementRef& element)
{
    return LogMessageText(element.owner).str();
}

void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* e)
{
    const CanvasElementRef element(e);
    instance().InternalRegisterCanvasElementForLayoutRebuild(element);
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* e)
{
    const CanvasElementRef element(e);
    return instance().InternalRegisterCanvasElementForLayoutRebuild(element);
}

bool CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(const CanvasElementRef& element)
{
    // Gives false for null and for an element already queued. The layout flag is not consulted, so
    // a rebuild may queue further layout work for the running pass.
    if (element.IsNull() || m_LayoutRebuildQueue.Contains(element))
        return false;
    return m_LayoutRebuildQueue.AddUnique(element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement* e)
{
    const CanvasElementRef element(e);
    instance().InternalRegisterCanvasElementForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* e)
{
    const CanvasElementRef element(e);
    return instance().InternalRegisterCanvasElementForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(const CanvasElementRef& element)
{
    // Unlike the layout queue, this one is closed during its own walk; the caller gets false and
    // an error is logged.
    if (m_PerformingGraphicUpdate)
    {
        Debug::LogError(EngineString::Format("Trying to add {0} for graphic rebuild while we are already inside a graphic rebuild loop. This is not supported.",
                                             {FormatArg(TextOf(element))}));
        return false;
    }
    if (element.IsNull())
        return false;
    return m_GraphicRebuildQueue.AddUnique(element);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* e)
{
    const CanvasElementRef element(e);
    // The two halves check their own flags. During the graphic walk, for example, the layout
    // removal goes through while the graphic one logs an error and leaves its entry in place.
    instance().InternalUnRegisterCanvasElementForLayoutRebuild(element);
    instance().InternalUnRegisterCanvasElementForGraphicRebuild(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(const CanvasElementRef& element)
{
    if (m_PerformingLayoutUpdate)
    {
        Debug::LogError(EngineString::Format("Trying to remove {0} from rebuild list while we are already inside a rebuild loop. This is not supported.",
                                             {FormatArg(TextOf(element))}));
        return;
    }
    if (element.IsNull())
        return;
    // Called whether or not the element was queued, so LayoutComplete must tolerate a call with no
    // rebuild before it.
    element.element->LayoutComplete();
    m_LayoutRebuildQueue.Remove(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(const CanvasElementRef& element)
{
    if (m_PerformingGraphicUpdate)
    {
        Debug::LogError(EngineString::Format("Trying to remove {0} from rebuild list while we are already inside a rebuild loop. This is not supported.",
                                             {FormatArg(TextOf(element))}));
        return;
    }
    if (element.IsNull())
        return;
    // As with layout, the notification does not depend on the element being in the queue.
    element.element->GraphicUpdateComplete();
    m_GraphicRebuildQueue.Remove(element);
}

namespace
{
// Adapts the static functions to the virtual interface. It has no state of its own, so calls
// through it and direct calls work on the same queues.
class RegistrySeam final : public ICanvasUpdateRegistry
{
public:
    void RegisterCanvasElementForLayoutRebuild(ICanvasElement* e) override { CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(e); }
    bool TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* e) override { return CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(e); }
    void RegisterCanvasElementForGraphicRebuild(ICanvasElement* e) override { CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(e); }
    bool TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* e) override { return CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(e); }
    void UnRegisterCanvasElementForRebuild(ICanvasElement* e) override { CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(e); }
    bool IsRebuildingLayout() const override { return CanvasUpdateRegistry::IsRebuildingLayout(); }
    bool IsRebuildingGraphics() const override { return CanvasUpdateRegistry::IsRebuildingGraphics(); }
};
} // namespace

ICanvasUpdateRegistry& CanvasUpdateRegistry::Seam()
{
    static RegistrySeam seam;
    return seam;
}

bool CanvasUpdateRegistry::IsRebuildingLayout() { return instance().m_PerformingLayoutUpdate; }
bool CanvasUpdateRegistry::IsRebuildingGraphics() { return instance().m_PerformingGraphicUpdate; }
} // namespace OrvanEngine::UI
