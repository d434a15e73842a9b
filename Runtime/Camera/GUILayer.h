#pragma once
// The legacy screen-space GUI of a camera. Elements register by instance ID
// with one engine-wide registry; a camera's GUILayer draws the registered
// elements whose layer the camera sees, back to front by transform z, and
// answers which element lies under a screen point.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"

// What the registry expects of an element: an engine component (for its game
// object's layer and transform) that draws itself and answers its rectangle,
// both given the camera's screen viewport rectangle.
class GUILayerElement
{
public:
    virtual ~GUILayerElement() = default;
    virtual Orvan::Component& GetElementComponent() = 0;
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    virtual Rectf GetGUIElementScreenRect(const Rectf& cameraRect) = 0;
};

// Changes are queued and applied, in order, before the next render or hit test.
void AddGUIElement(InstanceID element);
void RemoveGUIElement(InstanceID element);
// The registered IDs in ID order, after applying the pending changes.
std::vector<InstanceID> GetRegisteredGUIElements();
void ClearGUIElementsForTesting();
// How a registered ID becomes its element: by default the live object of that
// ID when it is an element. Null restores the default.
typedef GUILayerElement* (*GUIElementResolver)(InstanceID id);
void SetGUIElementResolverForTesting(GUIElementResolver resolver);

class GUILayer : public Behaviour
{
    ORVAN_DECLARE_OBJECT(GUILayer, Behaviour)
    ORVAN_DECLARE_SERIALIZE(GUILayer)
public:
    GUILayer(MemoryLabel label, ObjectCreationMode mode);

    // The layer belongs to no manager: its camera asks for it while rendering.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    void Render();
    // The element under a screen position (x, y in pixels), or none.
    GUILayerElement* HitTest(const Vector2f& screenPosition);

protected:
    ~GUILayer() override = default;

private:
    Camera* GetLayerCamera() const;
};

// A camera's render step: its game object's enabled GUI layer draws.
void RenderGUILayer(Camera& camera);
