// The engine side of OrvanEngine.LODGroup (a component: a dead group raises the
// null-reference error) and of the culling-group handle, whose events reach the
// script side's SendEvents.
#include "Runtime/Scripting/Bindings/LODGroupBindings.h"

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

void LODGroup_SetLODs(const ScriptObject* self, const Array<Ref<OrvanEngine::LOD>>* lods)
{
    ::LODGroup& group = binding::NativeOf<::LODGroup>(self);
    size_t count = lods ? static_cast<size_t>(lods->Length()) : 0;
    if (count > kMaximumLODLevels)
    {
        WarningStringObject(FormatString("SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping", int(kMaximumLODLevels)).c_str(),
                            group.GetInstanceID());
        count = kMaximumLODLevels;
    }
    std::vector<LODEntry> entries(count);
    for (size_t i = 0; i < count; ++i)
    {
        const OrvanEngine::LOD* record = (*lods)[static_cast<int32_t>(i)].Get();
        const float height = record ? record->screenRelativeTransitionHeight : 0.0f;
        LODEntry& e = entries[i];
        e.screenRelativeHeight = height < 0.0f ? 0.0f : (height > 1.0f ? 1.0f : height);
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
    if (index < static_cast<int32_t>(group.GetLODCount()) && group.GetManagerIndex() >= 0)
        group.SetForcedLODMask(index >= 0 ? 1u << index : 0u);
    else
        WarningStringObject("SetLODs: Attempting to force a LOD outside the number available LODs", group.GetInstanceID());
}

void CullingGroup_Dispose(OrvanEngine::CullingGroup* self)
{
    if (!self)
        return;
    ::CullingGroup* group = reinterpret_cast<::CullingGroup*>(self->m_Ptr);
    self->m_Ptr = 0;
    DestroyCullingGroup(group);
}

// A group's events go to its script object's CullingGroup.SendEvents; what a handler raises is logged.
void SendCullingGroupEventsToScript(void* scriptObject, const ::CullingGroupEvent* events, int count)
{
    const OrvanEngine::ScriptMethod* method = GetCoreScriptingClasses().cullingGroupSendEvents;
    if (!method || !scriptObject)
        return;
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
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash.");
    CullingGroup_Dispose(self);
}
} // namespace

void RegisterCullingGroupBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::Dispose", &CullingGroup_Dispose);
    OrvanEngine::RegisterInternalCall("OrvanEngine.CullingGroup::FinalizerFailure", &CullingGroup_FinalizerFailure);
    SetCullingGroupEventSink(&SendCullingGroupEventsToScript);
}

void RegisterLODGroupBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.LODGroup::RecalculateBounds", &LODGroup_RecalculateBounds);
    OrvanEngine::RegisterInternalCall("OrvanEngine.LODGroup::SetLODs", &LODGroup_SetLODs);
    OrvanEngine::RegisterInternalCall("OrvanEngine.LODGroup::ForceLOD", &LODGroup_ForceLOD);
}
