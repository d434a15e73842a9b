#pragma once
// SIMD kernels on column-major 4 × 4 float matrices (16 floats, 64 bytes each).

// out = a × b; both inputs are read completely before out is written, so out may alias either.
void MultiplyMatrices4x4(const float* a, const float* b, float* out);
// out[i] = base × a[i] × b[i] for i in [0, count), count ≥ 1; out may be the a array.
void MultiplyMatrixArrayWithBase4x4(const float* base, const float* a, const float* b, float* out, int count);
// The baseline SSE2 form, whatever the CPU offers; gives the same bits as MultiplyMatrices4x4.
void MultiplyMatrices4x4Baseline(const float* a, const float* b, float* out);
void TransposeMatrix4x4(const float* in, float* out);
void CopyMatrix4x4f(const float* in, float* out);

class Matrix4x4f;
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
void TransposeMatrix4x4(const Matrix4x4f* in, Matrix4x4f* out);
void CopyMatrix4x4f(const Matrix4x4f* in, Matrix4x4f* out);
