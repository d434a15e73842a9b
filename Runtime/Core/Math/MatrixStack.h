#pragma once
// Save-and-restore stacks of 4 × 4 matrices behind the immediate-mode matrix
// push and pop: a push saves the current matrix, a pop makes the saved one the
// top again. Sixteen slots; slot 0 always holds something after a reset.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class MatrixStack
{
public:
    enum { kStackDepth = 16 };

    MatrixStack() { Reset(); }

    void Reset();
    // Refused with an error at full depth; the pushed matrix becomes the slot
    // below the new top, so a pop returns to it.
    void Push(const Matrix4x4f& matrix);
    // Refused with an error when only the base slot is left.
    void Pop();
    const Matrix4x4f& GetTop() const { return m_Matrices[m_Depth - 1]; }
    Matrix4x4f& GetTop() { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kStackDepth];
    int32_t m_Depth;
};

// Weights of P against the triangle (v0, v1, v2), worked out in the two axes
// that keep the triangle largest; a point off the plane gets the weights of its
// projection along the dropped axis. A degenerate triangle gives non-finite weights.
Vector3f TriangleBarycentric(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, const Vector3f& p);
