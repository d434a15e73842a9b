// The engine side of OrvanEngine.LODGroup (a component: a dead group raises the
// null-reference error) and of the culling-group handle, whose events reach the
// script side's SendEvents.
#include "Runtime/Scripting/Bindings/LODGroupBindings.h"

#include <algorithm>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/LOD/CullingGroup.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptApi/CullingGroup.h"
#include "ScriptApi/LODGroup.h"

namespace
{
using OrvanEngine::Array;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;

void LODGroup_RecalculateBounds(const ScriptObject* self)
{
    binding::NativeOf<::LODGroup>(self).RecalculateBounds();
}

// Reads and checks all levels into a local vector and hands them to the group only at the end, so
// a refused list leaves the group's present levels as they were.
void LODGroup_SetLODs(const ScriptObject* self, const Array<Ref<OrvanEngine::LOD>>* lods)
{
    ::LODGroup& group = binding::NativeOf<::LODGroup>(self);
    // A null array counts as zero levels, so the group is then given an empty list.
    size_t count = lods ? static_cast<size_t>(lods->Length()) : 0;
    if (count > kMaximumLODLevels)
    {
        WarningStringObject(FormatString("SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping", int(kMaximumLODLevels)).c_str(),
                            group.GetInstanceID());
        // The first levels are kept and the surplus at the end is dropped, with a warning and not
        // a failure.
        count = kMaximumLODLevels;
    }
    std::vector<LODEntry> entries(count);
    for (size_t i = 0; i < count; ++i)
    {
        const OrvanEngine::LOD* record = (*lods)[static_cast<int32_t>(i)].Get();
        // A null record stands for height 0, fade 0 and no renderers. It can therefore only come
        // last: anything after it would be at least 0 and be refused by the order check.
        const float height = record ? record->screenRelativeTransitionHeight : 0.0f;
        LODEntry& e = entries[i];
        // Clamped before the order check, so heights of 1.5 and 1.2 both become 1 and the second
        // is refused as equal.
        e.screenRelativeHeight = height < 0.0f ? 0.0f : (height > 1.0f ? 1.0f : height);
        // Heights must fall strictly from one level to the next: 0.6, 0.3, 0.1 is accepted, while
        // 0.6, 0.6 is refused.
        if (i > 0 && e.screenRelativeHeight >= entries[i - 1].screenRelativeHeight)
        {
            ErrorStringObject("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher detail LOD level.",
                              group.GetInstanceID());
            return;
        }
        const float fade = record ? record->fadeTransitionWidth : 0.0f;
        e.fadeTransitionWidth = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
        if (record && record->renderers)
            for (int32_t r = 0; r < record->renderers->Length(); ++r)
            {
                // A null or destroyed renderer stays in its place as 0.
                ::Object* native = binding::NativeOrNull((*record->renderers)[r].Get());
                e.renderers.push_back(PPtr<Object>(native));
            }
    }
    group.SetLODArray(entries);
}

void LODGroup_ForceLOD(const ScriptObject* self, int32_t index)
{
    ::LODGroup& group = binding::NativeOf<::LODGroup>(self);
    // The count is cast to signed so that a negative index compares as smaller instead of turning
    // into a huge unsigned number. A group without a manager index gets the warning whatever the
    // index is.
    if (index < static_cast<int32_t>(group.GetLODCount()) && group.GetManagerIndex() >= 0)
        group.SetForcedLODMask(index >= 0 ? 1u << index : 0u);
    else
        WarningStringObject("SetLODs: Attempting to force a LOD outside the number available LODs", group.GetInstanceID());
}

::CullingGroup* NativeCullingGroup(const OrvanEngine::CullingGroup* self)
{
    // m_Ptr holds the native address as an integer. After Dispose it is 0, which becomes null
    // here, so the setters below do nothing on a disposed group.
    return self ? reinterpret_cast<::CullingGroup*>(self->m_Ptr) : nullptr;
}

void CullingGroup_Init(OrvanEngine::CullingGroup* self)
{
    ::CullingGroup* group = CreateCullingGroup();
    // The script object is not held: its destruction frees the group first.
    SetCullingGroupScriptObject(*group, self);
    // From here on the other calls can find the native group through this handle, which stays set
    // until Dispose.
    self->m_Ptr = reinterpret_cast<intptr_t>(group);
}

void CullingGroup_SetBoundingSpheres(OrvanEngine::CullingGroup* self, const Array<OrvanEngine::BoundingSphere>* spheres)
{
    if (::CullingGroup* group = NativeCullingGroup(self))
        SetCullingGroupSphereArray(*group, spheres && spheres->Length() > 0 ? &spheres->begin()->position.x : nullptr, spheres ? spheres->Length() : 0);
}

void CullingGroup_SetBoundingSphereCount(OrvanEngine::CullingGroup* self, int32_t count)
{
    if (::CullingGroup* group = NativeCullingGroup(self))
        SetCullingGroupSphereCount(*group, count);
}

void CullingGroup_SetBoundingDistances(OrvanEngine::CullingGroup* self, const Array<float>* distances)
{
    if (::CullingGroup* group = NativeCullingGroup(self))
        SetCullingGroupDistances(*group, distances ? distances->begin() : nullptr, distances ? distances->Length() : 0, false);
}

void CullingGroup_SetDistanceReferencePointVector(OrvanEngine::CullingGroup* self, const OrvanEngine::Vector3* point)
{
    if (::CullingGroup* group = NativeCullingGroup(self))
    {
        // Dropping the transform first leaves the fixed point as the only reference. Otherwise an
        // earlier transform would still be set beside it.
        SetCullingGroupReferenceTransform(*group, 0);
        SetCullingGroupReferencePoint(*group, point->x, point->y, point->z);
    }
}

void CullingGroup_SetDistanceReferencePointTransform(OrvanEngine::CullingGroup* self, const ScriptObject* transform)
{
    if (::CullingGroup* group = NativeCullingGroup(self))
    {
        ::Object* native = binding::NativeOrNull(transform);
        // The group stores an instance ID, not a pointer. A null or destroyed transform gives 0,
        // the same value the fixed-point call uses to clear it.
        SetCullingGroupReferenceTransform(*group, native ? native->GetInstanceID() : 0);
    }
}

void CullingGroup_SetTargetCamera(OrvanEngine::CullingGroup* self, const ScriptObject* camera)
{
    if (::CullingGroup* group = NativeCullingGroup(self))
    {
        ::Object* native = binding::NativeOrNull(camera);
        // A null or destroyed camera is passed as ID 0, so the group is left without a target
        // camera.
        SetCullingGroupTargetCamera(*group, native ? native->GetInstanceID() : 0);
    }
}

// The state of a sphere the group has; a disposed group answers 0.
uint8_t CullingGroupStateAt(const OrvanEngine::CullingGroup* self, int32_t index)
{
    const ::CullingGroup* group = NativeCullingGroup(self);
    if (!group)
        return 0;
    // Valid indices run from 0 to the count less one: with 3 spheres, index 3 raises. The group
    // test comes first because the count is read from the group.
    if (index < 0 || index >= GetCullingGroupSphereCount(*group))
        OrvanEngine::RaiseOutOfRangeException("Bounding sphere index %d is outside the %d spheres of the culling group.", index,
                                              GetCullingGroupSphereCount(*group));
    return GetCullingGroupState(*group, index);
}

bool CullingGroup_IsVisible(const OrvanEngine::CullingGroup* self, int32_t index)
{
    // One state byte holds both answers: a visibility flag and, in the low seven bits, the
    // distance index. A disposed group's state of 0 therefore reads as not visible.
    return (CullingGroupStateAt(self, index) & kCullingGroupVisible) != 0;
}

int32_t CullingGroup_GetDistance(const OrvanEngine::CullingGroup* self, int32_t index)
{
    // The mask keeps only the distance index: a state of 0x85 gives 5.
    return CullingGroupStateAt(self, index) & 0x7F;
}

// Writes the indices of matching spheres in ascending order and returns how many were written. Bit
// 1 of options turns on the visibility test and bit 2 the distance test, so 3 requires both and 0
// accepts every sphere. With 10 spheres, options 0, firstIndex 4 and room for 2, it writes 4 and 5
// and returns 2, and the caller can go on from 6.
int32_t CullingGroup_QueryIndices(const OrvanEngine::CullingGroup* self, bool visible, int32_t distanceIndex, int32_t options,
                                  Array<int32_t>* result, int32_t firstIndex)
{
    const ::CullingGroup* group = NativeCullingGroup(self);
    if (!group || !result)
        return 0;
    const int32_t count = GetCullingGroupSphereCount(*group);
    int32_t written = 0;
    // A negative start is treated as 0, and a start at or past the count writes nothing. The
    // second condition ends the walk once the result array is full.
    for (int32_t i = std::max(0, firstIndex); i < count && written < result->Length(); ++i)
    {
        const uint8_t state = GetCullingGroupState(*group, i);
        // Compares two bools, so passing visible as false selects the hidden spheres; it does not
        // turn the test off.
        if ((options & 1) && ((state & kCullingGroupVisible) != 0) != visible)
            continue;
        if ((options & 2) && (state & 0x7F) != distanceIndex)
            continue;
        (*result)[written++] = i;
    }
    // Result entries from this position on keep their old content, so the caller must use the
    // returned count and not the array length.
    return written;
}

void CullingGroup_Dispose(OrvanEngine::CullingGroup* self)
{
    if (!self)
        return;
    ::CullingGroup* group = reinterpret_cast<::CullingGroup*>(self->m_Ptr);
    // The handle is cleared before the group is destroyed, so no later call through this object
    // can reach freed memory.
    self->m_Ptr = 0;
    DestroyCullingGroup(group);
}

// A group's events go to its script object's CullingGroup.SendEvents; what a handler raises is logged.
void SendCullingGroupEventsToScript(void* scriptObject, const ::CullingGroupEvent* events, int count)
{
    // Events are dropped when script has no SendEvents method or the group has no script object.
    const OrvanEngine::ScriptMethod* method = GetCoreScriptingClasses().cullingGroupSendEvents;
    if (!method || !scriptObject)
        return;
    // The events are passed as a bare address beside their count, and the array stays the
    // caller's. Plain values go into the argument list by address, while the script object goes in
    // directly.
    intptr_t at = reinterpret_cast<intptr_t>(events);
    int32_t n = count;
    void* args[] = {scriptObject, &at, &n};
    Ref<OrvanEngine::ExceptionObject> exception;
    OrvanEngine::InvokeScriptMethod(method, nullptr, args, &exception);
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), 0);
}

void CullingGroup_FinalizerFailure(OrvanEngine::CullingGroup* self)
{
    // Logged ahead of the disposal, so the message is already out if destroying the group at this
    // point does crash.
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash.");
    CullingGroup_Dispose(self);
}
} // namespace

void RegisterCullingGroupBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::Init", &CullingGroup_Init);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::SetBoundingSpheres", &CullingGroup_SetBoundingSpheres);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::SetBoundingSphereCount", &CullingGroup_SetBoundingSphereCount);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::SetBoundingDistances", &CullingGroup_SetBoundingDistances);
    // The two ways to set a reference point have separate script names: this one takes a vector by
    // pointer, the next a transform object.
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::INTERNAL_CALL_SetDistanceReferencePoint", &CullingGroup_SetDistanceReferencePointVector);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::SetDistanceReferencePoint", &CullingGroup_SetDistanceReferencePointTransform);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::set_targetCamera", &CullingGroup_SetTargetCamera);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::IsVisible", &CullingGroup_IsVisible);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::GetDistance", &CullingGroup_GetDistance);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::QueryIndices", &CullingGroup_QueryIndices);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::Dispose", &CullingGroup_Dispose);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::FinalizerFailure", &CullingGroup_FinalizerFailure);
    // One sink serves all groups, and the script object passed with each batch tells them apart.
    // Without this line the bindings would still work, but no events would reach script.
    SetCullingGroupEventSink(&SendCullingGroupEventsToScript);
}

void RegisterLODGroupBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.LODGroup::RecalculateBounds", &LODGroup_RecalculateBounds);
    OrvanEngine::RegisterInternalCall("OrvanEngine.LODGroup::SetLODs", &LODGroup_SetLODs);
    OrvanEngine::RegisterInternalCall("OrvanEngine.LODGroup::ForceLOD", &LODGroup_ForceLOD);
}
