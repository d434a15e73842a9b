#pragma once
// The legacy GUI layer of a camera and the elements it draws; the pointer-event
// dispatch asks the layer which element lies under the pointer.
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class GUIElement : public Behaviour
{
};

class GUILayer : public Behaviour
{
public:
    // The element under the screen position, or null.
    Ref<GUIElement> HitTest(Vector3 screenPosition) const;
};

void RegisterGUILayerClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
