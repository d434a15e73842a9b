#pragma once
// The script components of the objects layout rebuilds look at, each with the layout
// interfaces it implements, kept across rebuilds: an object's list is listed and cast
// again only when the engine's signature of its component list changes (a component
// added, removed or moved, by any code), and that signature is asked once per object and
// rebuild. Whether a component is active and enabled, and whether it is still alive, is
// asked at each use; a component added by a layout component's own work during a rebuild
// is seen from the next rebuild on.
#include <memory>
#include <vector>

#include "ScriptApi/Component.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/GraphicInterfaces.h"
#include "UILibrary/Layout/LayoutInterfaces.h"

namespace OrvanEngine::UI
{
struct LayoutComponent
{
    Ref<MonoBehaviour> component;
    ILayoutElement* element = nullptr;
    ILayoutController* controller = nullptr;
    ILayoutSelfController* selfController = nullptr;
    ILayoutGroup* group = nullptr;
    ILayoutIgnorer* ignorer = nullptr;
    // Not a layout interface: the graphics' mesh rebuild reads the same lists.
    IMeshModifier* meshModifier = nullptr;
};
using LayoutComponents = std::shared_ptr<const std::vector<LayoutComponent>>;

class LayoutComponentCache
{
public:
    // One rebuild (scopes nest): within it an object's signature is asked once.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // The object's script components in component order (its signature asked at every call
    // outside a scope). A missing object has none.
    static LayoutComponents Of(const Ref<Component>& owner);
};
} // namespace OrvanEngine::UI
