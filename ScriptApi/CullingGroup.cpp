/*
 * Passes a culling group's spheres, distance bands, reference point and camera to the engine, and
 * brings back its answers. Results are either asked for, through IsVisible, GetDistance and
 * QueryIndices, or delivered in batches to SendEvents, which calls onStateChanged once per event.
 * The sphere array must be set before its count, because the count is checked against the array
 * held here.
 */
#include "ScriptApi/CullingGroup.h"

#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine
{
// Joins adjacent string literals at compile time, so the argument must itself be a literal.
#define CULLING_GROUP_CALL(name) "OrvanEngine.CullingGroup::" name

CullingGroup::CullingGroup()
{
    static InternalCall<void(CullingGroup*)> ic{CULLING_GROUP_CALL("Init(System.Object)")};
    ic(this);
}

CullingGroup::~CullingGroup()
{
    // With m_Ptr at zero there is no native group left to report or free.
    if (!m_Ptr)
        return;
    static InternalCall<void(CullingGroup*)> ic{"OrvanEngine.CullingGroup::FinalizerFailure()"};
    try
    {
        ic(this);
    }
    catch (...)
    {
        // A finaliser never raises.
    }
    m_Ptr = 0;
}

void CullingGroup::Dispose()
{
    static InternalCall<void(CullingGroup*)> ic{"OrvanEngine.CullingGroup::Dispose()"};
    ic(this);
}

void CullingGroup::SetBoundingSpheres(const Ref<Array<BoundingSphere>>& spheres)
{
    static InternalCall<void(CullingGroup*, const Array<BoundingSphere>*)> ic{CULLING_GROUP_CALL("SetBoundingSpheres(OrvanEngine.BoundingSphere[])")};
    ic(this, spheres.Get());
    // Replaced only after the engine has accepted the new array. The old one is thus held until
    // the engine has been told of its successor, and stays held if the call raises.
    m_BoundingSpheres = spheres;
}

void CullingGroup::SetBoundingSphereCount(int32_t count)
{
    // Without an array the length is 0, so only a count of 0 passes. With 10 spheres, 0 to 10
    // pass, while -1 and 11 raise.
    const int32_t length = m_BoundingSpheres ? m_BoundingSpheres->Length() : 0;
    if (count < 0 || count > length)
        RaiseArgumentException("Bounding sphere count %d is outside 0 to %d, the length of the bounding sphere array.", count, length);
    static InternalCall<void(CullingGroup*, int32_t)> ic{CULLING_GROUP_CALL("SetBoundingSphereCount(System.Int32)")};
    ic(this, count);
}

void CullingGroup::SetBoundingDistances(const Ref<Array<float>>& distances)
{
    if (distances)
        for (int32_t i = 1; i < distances->Length(); ++i)
            if (!((*distances)[i - 1] < (*distances)[i]))
                RaiseArgumentException("Bounding distances must be in ascending order.");
    static InternalCall<void(CullingGroup*, const Array<float>*)> ic{CULLING_GROUP_CALL("SetBoundingDistances(System.Single[])")};
    ic(this, distances.Get());
}

void CullingGroup::SetDistanceReferencePoint(Vector3 point)
{
    static InternalCall<void(CullingGroup*, const Vector3*)> ic{CULLING_GROUP_CALL("INTERNAL_CALL_SetDistanceReferencePoint(OrvanEngine.CullingGroup,OrvanEngine.Vector3&)")};
    // The address is that of the by-value parameter, valid only until this call returns.
    ic(this, &point);
}

void CullingGroup::SetDistanceReferencePoint(const Ref<Transform>& transform)
{
    static InternalCall<void(CullingGroup*, const ScriptObject*)> ic{CULLING_GROUP_CALL("SetDistanceReferencePoint(OrvanEngine.Transform)")};
    ic(this, transform.Get());
}

Ref<Camera> CullingGroup::get_targetCamera() const { return m_TargetCamera; }

void CullingGroup::set_targetCamera(const Ref<Camera>& camera)
{
    static InternalCall<void(CullingGroup*, const ScriptObject*)> ic{CULLING_GROUP_CALL("set_targetCamera(OrvanEngine.Camera)")};
    ic(this, camera.Get());
    // Kept so that the getter can answer from here. It is stored after the engine call, so a call
    // that raises leaves the previous camera in place.
    m_TargetCamera = camera;
}

bool CullingGroup::IsVisible(int32_t index) const
{
    static InternalCall<bool(const CullingGroup*, int32_t)> ic{CULLING_GROUP_CALL("IsVisible(System.Int32)")};
    return ic(this, index);
}

int32_t CullingGroup::GetDistance(int32_t index) const
{
    static InternalCall<int32_t(const CullingGroup*, int32_t)> ic{CULLING_GROUP_CALL("GetDistance(System.Int32)")};
    return ic(this, index);
}

namespace
{
// Bit flags saying which of the two criteria a query applies; both together give 3.
enum : int32_t
{
    kQueryByVisibility = 1,
    kQueryByDistance = 2,
};

int32_t QueryCullingGroup(const CullingGroup* group, bool visible, int32_t distanceIndex, int32_t options, const Ref<Array<int32_t>>& result, int32_t firstIndex)
{
    // Shared by the three QueryIndices overloads, so a null result array raises the same error
    // from each of them.
    if (!result)
        RaiseArgumentNullException("result");
    static InternalCall<int32_t(const CullingGroup*, bool, int32_t, int32_t, Array<int32_t>*, int32_t)> ic{
        CULLING_GROUP_CALL("QueryIndices(System.Boolean,System.Int32,System.Int32,System.Int32[],System.Int32)")};
    return ic(group, visible, distanceIndex, options, result.Get(), firstIndex);
}
} // namespace

int32_t CullingGroup::QueryIndices(bool visible, const Ref<Array<int32_t>>& result, int32_t firstIndex) const
{
    // The 0 only fills the distance parameter; kQueryByDistance is not set.
    return QueryCullingGroup(this, visible, 0, kQueryByVisibility, result, firstIndex);
}

// The type of the first argument picks the overload: true asks by visibility, while 1 asks for
// distance band 1.
int32_t CullingGroup::QueryIndices(int32_t distanceIndex, const Ref<Array<int32_t>>& result, int32_t firstIndex) const
{
    return QueryCullingGroup(this, false, distanceIndex, kQueryByDistance, result, firstIndex);
}

int32_t CullingGroup::QueryIndices(bool visible, int32_t distanceIndex, const Ref<Array<int32_t>>& result, int32_t firstIndex) const
{
    return QueryCullingGroup(this, visible, distanceIndex, kQueryByVisibility | kQueryByDistance, result, firstIndex);
}

// Taking the group by value holds a reference for the whole batch, so a callback that drops the
// last outside reference does not destroy the group in mid-loop.
void CullingGroup::SendEvents(Ref<CullingGroup> group, intptr_t events, int32_t count)
{
    // Without a callback the whole batch is dropped, not kept for later.
    if (!group->onStateChanged || count <= 0 || !events)
        return;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(events);
    for (int32_t i = 0; i < count; ++i)
    {
        CullingGroupEvent e;
        // Copied byte by byte because the address comes as a plain integer and memcpy needs no
        // alignment. Events are 8 bytes apart, so event 3 starts at byte 24. A copied m_ThisState
        // of 0x82 then reads as visible in band 2.
        std::memcpy(&e, at + static_cast<size_t>(i) * sizeof(CullingGroupEvent), sizeof e);
        // Read again for every event: a callback may clear it, and the next event then raises.
        const StateChanged callback = group->onStateChanged;
        // Invoked through a local copy, so a callback that reassigns onStateChanged does not
        // destroy the action being run.
        callback.Invoke(e);
    }
}

void RegisterCullingGroupClasses(ScriptImageBuilder& img)
{
    img.ValueType<BoundingSphere>("OrvanEngine", "BoundingSphere")
        .Field("position", &BoundingSphere::position)
        .Field("radius", &BoundingSphere::radius);
    img.ValueType<CullingGroupEvent>("OrvanEngine", "CullingGroupEvent")
        .Field("m_Index", &CullingGroupEvent::m_Index, kScriptFieldPrivate)
        .Field("m_PrevState", &CullingGroupEvent::m_PrevState, kScriptFieldPrivate)
        .Field("m_ThisState", &CullingGroupEvent::m_ThisState, kScriptFieldPrivate);
    // The engine finds SendEvents by the name given here, so renaming it would stop the events
    // from arriving.
    img.Class<CullingGroup>("OrvanEngine", "CullingGroup")
        .Field("m_Ptr", &CullingGroup::m_Ptr, kScriptFieldPrivate)
        .Method("Dispose", &CullingGroup::Dispose)
        .StaticMethod("SendEvents", &CullingGroup::SendEvents);
}
} // namespace OrvanEngine
