#pragma once
// Pointer messages to scene objects. Once a frame the engine calls
// DoSendMouseEvents by name: it finds, through every camera under the pointer,
// what the legacy GUI layer, a 3D and a 2D physics ray hit, and sends each kind's
// hit its messages (OnMouseDown, OnMouseDrag, OnMouseUp, OnMouseUpAsButton,
// OnMouseEnter, OnMouseOver, OnMouseExit). SetMouseMoved marks a frame whose
// pointer the immediate-mode GUI used: it hits nothing.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"

namespace OrvanEngine
{
class SendMouseEvents final : public ScriptObject
{
public:
    static constexpr int32_t kHitKinds = 3;   // GUI layer, 3D ray, 2D ray

    struct HitInfo
    {
        Ref<GameObject> target;
        Ref<Camera> camera;

        // Both the object and its camera alive.
        explicit operator bool() const { return target != nullptr && camera != nullptr; }
        // By engine-object equality: a hit whose objects are gone equals an empty one.
        static bool Compare(const HitInfo& a, const HitInfo& b) { return a.target == b.target && a.camera == b.camera; }
        void SendMessage(std::string_view name) const;
    };

    static void SetMouseMoved();
    // skipRTCameras: nonzero leaves out cameras that render into a texture.
    static void DoSendMouseEvents(int32_t skipRTCameras);
    // One kind's messages for this frame's hit, with the button state of the frame.
    static void SendEvents(int32_t i, const HitInfo& hit);
};

void RegisterSendMouseEventsClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
