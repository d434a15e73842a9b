// The engine side of OrvanEngine.Gizmos: the player draws no gizmos, and the
// colour reads white whatever was set.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Vector3.h"

namespace
{
using OrvanEngine::Vector3;

// The parameters stay although they are not read, because script calls pass them in this shape.
void Gizmos_DrawLine(const Vector3*, const Vector3*) {}
// This function and Gizmos_DrawCube are each registered under both a wire and a solid name, so
// giving either one a body would change both shapes.
void Gizmos_DrawSphere(const Vector3*, float) {}
void Gizmos_DrawCube(const Vector3*, const Vector3*) {}
// The result goes through a pointer and must be written, or the caller would read whatever its
// storage held before. Alpha is 1, so the white is opaque.
void Gizmos_GetColor(OrvanEngine::Color* out) { *out = OrvanEngine::Color(1, 1, 1, 1); }
void Gizmos_SetColor(const OrvanEngine::Color*) {}
void Gizmos_SetMatrix(const OrvanEngine::Matrix4x4*) {}
} // namespace

// The calls that do nothing are bound as well, so that scripts using gizmos still find an engine
// function behind each of these names.
void RegisterGizmoBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Gizmos::INTERNAL_CALL_DrawLine", &Gizmos_DrawLine);
    RegisterInternalCall("OrvanEngine.Gizmos::INTERNAL_CALL_DrawWireSphere", &Gizmos_DrawSphere);
    RegisterInternalCall("OrvanEngine.Gizmos::INTERNAL_CALL_DrawSphere", &Gizmos_DrawSphere);
    RegisterInternalCall("OrvanEngine.Gizmos::INTERNAL_CALL_DrawWireCube", &Gizmos_DrawCube);
    RegisterInternalCall("OrvanEngine.Gizmos::INTERNAL_CALL_DrawCube", &Gizmos_DrawCube);
    RegisterInternalCall("OrvanEngine.Gizmos::INTERNAL_get_color", &Gizmos_GetColor);
    RegisterInternalCall("OrvanEngine.Gizmos::INTERNAL_set_color", &Gizmos_SetColor);
    RegisterInternalCall("OrvanEngine.Gizmos::INTERNAL_set_matrix", &Gizmos_SetMatrix);
}
