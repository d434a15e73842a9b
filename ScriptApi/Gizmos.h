#pragma once
// Gizmo drawing: editor aids that draw nothing in the player. The colour always
// reads white.
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class Gizmos
{
public:
    Gizmos() = delete;

    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawWireSphere(Vector3 center, float radius);
    static void DrawSphere(Vector3 center, float radius);
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void DrawCube(Vector3 center, Vector3 size);
    static Color get_color();
    static void set_color(Color color);
    static void set_matrix(Matrix4x4 matrix);
};
} // namespace OrvanEngine
