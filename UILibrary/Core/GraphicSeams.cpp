/*
 * Keeps the three installed pointers through which the controls reach the drawing code, and hands
 * out a do-nothing object in place of each one that is not installed. The install calls write to
 * one shared record and the accessors read it on each call, so a new installation takes effect at
 * the next access. The As functions turn a component into one of its drawing interfaces.
 */
#include "UILibrary/Core/GraphicSeams.h"

namespace OrvanEngine::UI
{
namespace
{
class NoCanvasUpdates final : public ICanvasUpdateRegistry
{
public:
    void RegisterCanvasElementForLayoutRebuild(ICanvasElement*) override {}
    // False tells the caller that nothing was queued.
    bool TryRegisterCanvasElementForLayoutRebuild(ICanvasElement*) override { return false; }
    void RegisterCanvasElementForGraphicRebuild(ICanvasElement*) override {}
    bool TryRegisterCanvasElementForGraphicRebuild(ICanvasElement*) override { return false; }
    void UnRegisterCanvasElementForRebuild(ICanvasElement*) override {}
    bool IsRebuildingLayout() const override { return false; }
    bool IsRebuildingGraphics() const override { return false; }
};

class NoLayoutRebuilds final : public ILayoutRebuilder
{
public:
    void MarkLayoutForRebuild(const Ref<RectTransform>&) override {}
    void ForceRebuildLayoutImmediate(const Ref<RectTransform>&) override {}
};

class NoGraphics final : public IGraphicFactory
{
public:
    Ref<Component> AddImage(const Ref<GameObject>&) override { return nullptr; }
    Ref<Component> AddText(const Ref<GameObject>&) override { return nullptr; }
    Ref<Component> AddRawImage(const Ref<GameObject>&) override { return nullptr; }
    Ref<Component> AddMask(const Ref<GameObject>&, bool) override { return nullptr; }
};

// The pointers are not owned: whoever installs an object keeps it alive until it is replaced or
// uninstalled.
struct Installed
{
    ICanvasUpdateRegistry* registry = nullptr;
    ILayoutRebuilder* rebuilder = nullptr;
    IGraphicFactory* factory = nullptr;
};

// Built on first use, so an install call made while other statics are still being initialised
// finds the record ready.
Installed& Seams()
{
    static Installed installed;
    return installed;
}

template <class I>
I* As(const Ref<Component>& component)
{
    if (!component)
        return nullptr;
    // The interfaces are not bases of Component, so it takes a dynamic cast to cross to them. The
    // result holds no reference: the caller must keep the component alive.
    return dynamic_cast<I*>(component.Get());
}
} // namespace

IGraphic* AsGraphic(const Ref<Component>& component) { return As<IGraphic>(component); }
IImage* AsImage(const Ref<Component>& component) { return As<IImage>(component); }
IText* AsText(const Ref<Component>& component) { return As<IText>(component); }
IRawImage* AsRawImage(const Ref<Component>& component) { return As<IRawImage>(component); }

void InstallCanvasUpdateRegistry(ICanvasUpdateRegistry* registry) { Seams().registry = registry; }
void InstallLayoutRebuilder(ILayoutRebuilder* rebuilder) { Seams().rebuilder = rebuilder; }
void InstallGraphicFactory(IGraphicFactory* factory) { Seams().factory = factory; }

ICanvasUpdateRegistry& CanvasUpdates()
{
    static NoCanvasUpdates none;
    return Seams().registry ? *Seams().registry : none;
}

ILayoutRebuilder& LayoutRebuilds()
{
    static NoLayoutRebuilds none;
    return Seams().rebuilder ? *Seams().rebuilder : none;
}

IGraphicFactory& GraphicFactory()
{
    static NoGraphics none;
    return Seams().factory ? *Seams().factory : none;
}
} // namespace OrvanEngine::UI
