/*
 * Lets scripts ask a GUI layer which element lies under a point, passing the position to
 * GUILayer::HitTest and returning the hit element's script object.
 */
#include "Runtime/Camera/GUILayerBindings.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Vector3.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;

// Only x and y of the position count.
Ref<ScriptObject> GUILayer_HitTest(const ScriptObject* self, const OrvanEngine::Vector3* position)
{
    ::GUILayer& layer = binding::NativeOf<::GUILayer>(self);
    GUILayerElement* element = layer.HitTest(Vector2f(position->x, position->y));
    // The script object belongs to the element's component, not to the GUILayerElement interface;
    // a miss gives an empty reference.
    return element ? GetScriptingObjectFor(&element->GetElementComponent()) : Ref<ScriptObject>();
}
} // namespace

void RegisterGUILayerBindings() { OrvanEngine::RegisterInternalCall("OrvanEngine.GUILayer::INTERNAL_CALL_HitTest", &GUILayer_HitTest); }
