/*
 * Forwards gizmo drawing and its colour and matrix settings to the engine, one bound entry point
 * per method. Vectors, colours and matrices cross by address, matching the & in the signatures,
 * while a radius crosses by value. The addresses are those of by-value parameters, so they hold
 * only until the method returns.
 */
#include "ScriptApi/Gizmos.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
void Gizmos::DrawLine(Vector3 from, Vector3 to)
{
    static InternalCall<void(const Vector3*, const Vector3*)> ic{"OrvanEngine.Gizmos::INTERNAL_CALL_DrawLine(OrvanEngine.Vector3&,OrvanEngine.Vector3&)"};
    ic(&from, &to);
}

void Gizmos::DrawWireSphere(Vector3 center, float radius)
{
    static InternalCall<void(const Vector3*, float)> ic{"OrvanEngine.Gizmos::INTERNAL_CALL_DrawWireSphere(OrvanEngine.Vector3&,System.Single)"};
    ic(&center, radius);
}

void Gizmos::DrawSphere(Vector3 center, float radius)
{
    static InternalCall<void(const Vector3*, float)> ic{"OrvanEngine.Gizmos::INTERNAL_CALL_DrawSphere(OrvanEngine.Vector3&,System.Single)"};
    ic(&center, radius);
}

void Gizmos::DrawWireCube(Vector3 center, Vector3 size)
{
    static InternalCall<void(const Vector3*, const Vector3*)> ic{
        "OrvanEngine.Gizmos::INTERNAL_CALL_DrawWireCube(OrvanEngine.Vector3&,OrvanEngine.Vector3&)"};
    ic(&center, &size);
}

void Gizmos::DrawCube(Vector3 center, Vector3 size)
{
    static InternalCall<void(const Vector3*, const Vector3*)> ic{"OrvanEngine.Gizmos::INTERNAL_CALL_DrawCube(OrvanEngine.Vector3&,OrvanEngine.Vector3&)"};
    ic(&center, &size);
}

// The engine answers through an out pointer, not a return value.
Color Gizmos::get_color()
{
    static InternalCall<void(Color*)> ic{"OrvanEngine.Gizmos::INTERNAL_get_color(OrvanEngine.Color&)"};
    // Initialised first, so the returned colour is defined even if the call writes nothing to it.
    Color c{};
    ic(&c);
    return c;
}

void Gizmos::set_color(Color color)
{
    static InternalCall<void(const Color*)> ic{"OrvanEngine.Gizmos::INTERNAL_set_color(OrvanEngine.Color&)"};
    ic(&color);
}

// Hands over the address of its own copy, so the caller's matrix cannot change through this call.
void Gizmos::set_matrix(Matrix4x4 matrix)
{
    static InternalCall<void(const Matrix4x4*)> ic{"OrvanEngine.Gizmos::INTERNAL_set_matrix(OrvanEngine.Matrix4x4&)"};
    ic(&matrix);
}
} // namespace OrvanEngine
