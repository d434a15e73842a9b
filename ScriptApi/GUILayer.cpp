/*
 * Forwards a layer's hit test to the engine and registers both classes under Behaviour.
 */
#include "ScriptApi/GUILayer.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Object.h"

namespace OrvanEngine
{
Ref<GUIElement> GUILayer::HitTest(Vector3 screenPosition) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const Vector3*)> ic{"OrvanEngine.GUILayer::INTERNAL_CALL_HitTest(OrvanEngine.GUILayer,OrvanEngine.Vector3&)"};
    // The engine hands back a general ScriptObject, which is narrowed here to the element type the
    // caller expects.
    return detail::WrapperAs<GUIElement>(ic(this, &screenPosition));
}

void RegisterGUILayerClasses(ScriptImageBuilder& img)
{
    img.Class<GUIElement>("OrvanEngine", "GUIElement").Base<Behaviour>();
    img.Class<GUILayer>("OrvanEngine", "GUILayer").Base<Behaviour>();
}
} // namespace OrvanEngine
