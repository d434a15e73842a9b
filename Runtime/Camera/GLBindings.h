#pragma once
// The engine side of OrvanEngine.GL (immediate mode, the three matrix stacks,
// clears) and OrvanEngine.GeometryUtility (frustum planes, the box test).
#include "Runtime/Core/Math/Matrix4x4.h"

void RegisterGLBindings();

// The stacks GL.PushMatrix and GL.PopMatrix keep: 16 places each, the first
// holding the identity, so at most 15 pushes are outstanding.
struct GLMatrixStack
{
    static constexpr int kPlaces = 16;
    Matrix4x4f places[kPlaces];
    int depth = 1;

    GLMatrixStack() { places[0] = Matrix4x4f::identity; }
    // False (and the error logged) when full.
    bool Push(const Matrix4x4f& m);
    // False (and the error logged) when nothing is pushed.
    bool Pop();
    const Matrix4x4f& Top() const { return places[depth - 1]; }
};
