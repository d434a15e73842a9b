/*
 * Each frame's pointer position is turned into one hit per kind, and the hits are then compared
 * with remembered ones to decide which messages go out. DoSendMouseEvents fills the current hits
 * and passes them to SendEvents, which keeps the pressed and last hovered hit of each kind between
 * frames. All of this lives in one process-wide state, so the two functions depend on running in
 * that order once a frame. SetMouseMoved only leaves a flag there, which the next
 * DoSendMouseEvents reads and resets.
 */
#include "ScriptApi/SendMouseEvents.h"

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/GUILayer.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/TypeOf.h"

namespace OrvanEngine
{
namespace
{
// The three hit arrays share one index, the hit kind. currentHit is rebuilt on every run, while
// lastHit and mouseDownHit carry over to later frames.
struct MouseState
{
    bool mouseUsed = false;
    SendMouseEvents::HitInfo lastHit[SendMouseEvents::kHitKinds];
    SendMouseEvents::HitInfo mouseDownHit[SendMouseEvents::kHitKinds];
    SendMouseEvents::HitInfo currentHit[SendMouseEvents::kHitKinds];
    Ref<Array<Ref<Camera>>> cameras;
};
// Kept to the end of the process: the hits hold wrappers that may outlive the runtime's statics.
MouseState& State()
{
    static MouseState* s_State = new MouseState();
    return *s_State;
}

// Half-open on both axes, so side-by-side viewports never share a pixel: with x 0 and width 100, a
// pointer at 0 is inside and one at 100 is outside.
bool Contains(const Rect& r, const Vector3& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}
} // namespace

void SendMouseEvents::HitInfo::SendMessage(std::string_view name) const
{
    // A null target raises, as a call on it would.
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

void SendMouseEvents::SetMouseMoved() { State().mouseUsed = true; }

void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
{
    MouseState& s = State();
    const Vector3 mouse = Input::get_mousePosition();
    const int32_t count = Camera::get_allCamerasCount();
    // The array is allocated again only when the camera count changes; otherwise the one from the
    // previous frame is refilled.
    if (!s.cameras || s.cameras->Length() != count)
        s.cameras = New<Array<Ref<Camera>>>(count);
    Camera::GetAllCameras(s.cameras);
    // Must precede the flag test: on a frame the GUI used, the hits stay empty and SendEvents
    // still runs, so hovered objects get their exit and a held press goes on.
    for (HitInfo& h : s.currentHit)
        h = HitInfo{};

    if (!s.mouseUsed)
    {
        // Later cameras override the hits of earlier ones.
        const Ref<Array<Ref<Camera>>> cameras = s.cameras;
        for (const Ref<Camera>& camera : *cameras)
        {
            if (camera == nullptr || (skipRTCameras != 0 && camera->get_targetTexture() != nullptr))
                continue;
            if (!Contains(camera->get_pixelRect(), mouse))
                continue;
            if (Ref<GUILayer> layer = camera->GetComponent(TypeOf<GUILayer>()).As<GUILayer>())
            {
                Ref<GUIElement> element = layer->HitTest(mouse);
                // A camera with a GUI layer always overwrites the slot, so a miss here erases an
                // earlier camera's element. A camera without the layer leaves it as it was.
                s.currentHit[0] = element ? HitInfo{element->get_gameObject(), camera} : HitInfo{};
            }
            // Tested after the GUI layer, so an event mask of 0 turns off only the two physics
            // rays.
            if (camera->get_eventMask() == 0)
                continue;
            const Ray ray = camera->ScreenPointToRay(mouse);
            const float dz = ray.direction.z;
            // The depth between the clip planes is converted to a length along the ray: near 1,
            // far 100 and dz 0.5 give 99 / 0.5 = 198. A dz near zero would blow up the division,
            // so the ray is unlimited then.
            const float distance = Mathf::Approximately(0.0f, dz) ? std::numeric_limits<float>::infinity()
                                                                  : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / dz);
            // An object must be on a layer that the camera both draws and takes events for: masks
            // 0111 and 0101 leave 0101.
            const int32_t mask = camera->get_cullingMask() & camera->get_eventMask();
            const CameraClearFlags clear = camera->get_clearFlags();
            // A camera that clears to a skybox or colour paints over what earlier cameras drew, so
            // its miss drops their hit. With other clear flags the earlier hit stays reachable.
            const bool clears = clear == CameraClearFlags::Skybox || clear == CameraClearFlags::SolidColor;
            if (Ref<GameObject> hit = camera->RaycastTry(ray, distance, mask))
                s.currentHit[1] = HitInfo{hit, camera};
            else if (clears)
                s.currentHit[1] = HitInfo{};
            if (Ref<GameObject> hit = camera->RaycastTry2D(ray, distance, mask))
                s.currentHit[2] = HitInfo{hit, camera};
            else if (clears)
                s.currentHit[2] = HitInfo{};
        }
    }
    for (int32_t i = 0; i < kHitKinds; ++i)
    {
        // A copy, because the messages run script code and SendEvents holds its argument by
        // reference throughout.
        const HitInfo hit = s.currentHit[i];
        SendEvents(i, hit);
    }
    s.mouseUsed = false;
}

// The button messages go out before the hover messages, so an object pressed on the frame the
// pointer reaches it gets OnMouseDown before OnMouseEnter.
void SendMouseEvents::SendEvents(int32_t i, const HitInfo& hit)
{
    if (i < 0 || i >= kHitKinds)
        RaiseOutOfRangeException("%s", "Index was outside the bounds of the array.");
    MouseState& s = State();
    if (Input::GetMouseButtonDown(0))
    {
        if (hit)
        {
            // Remembered before the message is sent; later drag and release messages go to this
            // hit wherever the pointer has moved.
            s.mouseDownHit[i] = hit;
            s.mouseDownHit[i].SendMessage("OnMouseDown");
        }
    }
    else if (Input::GetMouseButton(0))
    {
        if (s.mouseDownHit[i])
            s.mouseDownHit[i].SendMessage("OnMouseDrag");
    }
    else if (s.mouseDownHit[i])
    {
        const HitInfo pressed = s.mouseDownHit[i];
        // Only a release over the same object through the same camera counts as a click, and that
        // message precedes OnMouseUp.
        if (HitInfo::Compare(hit, pressed))
            pressed.SendMessage("OnMouseUpAsButton");
        pressed.SendMessage("OnMouseUp");
        s.mouseDownHit[i] = HitInfo{};
    }

    // Two empty hits also compare equal, so a pointer resting over nothing ends up here and sends
    // nothing.
    if (HitInfo::Compare(hit, s.lastHit[i]))
    {
        if (hit)
            hit.SendMessage("OnMouseOver");
    }
    else
    {
        const HitInfo last = s.lastHit[i];
        if (last)
            last.SendMessage("OnMouseExit");
        // Evaluated after the exit message, whose handler may have destroyed the new target.
        if (hit)
        {
            hit.SendMessage("OnMouseEnter");
            hit.SendMessage("OnMouseOver");
        }
    }
    // Stored last, since the comparison and the exit message above need the previous frame's hit.
    s.lastHit[i] = hit;
}

void RegisterSendMouseEventsClasses(ScriptImageBuilder& img)
{
    img.Class<SendMouseEvents>("OrvanEngine", "SendMouseEvents", kScriptClassAbstract | kScriptClassSealed)
        .StaticMethod("SetMouseMoved", &SendMouseEvents::SetMouseMoved)
        .StaticMethod("DoSendMouseEvents", &SendMouseEvents::DoSendMouseEvents);
}
} // namespace OrvanEngine
