#pragma once
// The script components of the objects one layout rebuild looks at, each with the layout
// interfaces it implements: the rebuild's passes ask the engine for an object's
// components once instead of at every size query. Whether a component is active and
// enabled, and whether it is still alive, is asked at each use; a component added by a
// layout component's own work during a rebuild is seen from the next rebuild on.
#include <memory>
#include <vector>

#include "ScriptApi/Component.h"
#include "ScriptApi/MonoBehaviour.h"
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
};
using LayoutComponents = std::shared_ptr<const std::vector<LayoutComponent>>;

class LayoutComponentCache
{
public:
    // Kept while one lives (scopes nest); the last one to end forgets every object.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // The object's script components in component order; looked up afresh outside a scope.
    // A missing object has none.
    static LayoutComponents Of(const Ref<Component>& owner);
};
} // namespace OrvanEngine::UI
