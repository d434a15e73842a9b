#pragma once
// Static batching: the vertices of many meshes, in world space, into one mesh; then the chosen
// sub-meshes' triangles with their vertex offsets, rewound for mirrored instances.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    Mesh* extraStreamsMesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    Vector4f lightmapScaleOffset = Vector4f(1, 1, 0, 0);
    Vector4f realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0);
    uint32_t vertexOffset = 0;
};

void CombineVertices(const std::vector<CombineInstance>& records, Mesh& target, const char* name, bool useTransforms);
// False (and the target left without indices) when the combined indices would not fit 16 bits.
bool CombineIndices(const std::vector<CombineInstance>& records, Mesh& target, bool mergeSubMeshes, bool useRecordVertexOffsets);
