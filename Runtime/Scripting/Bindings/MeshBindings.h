#pragma once
// The internal calls of OrvanEngine.Mesh, and the moves of vertex channels and index
// lists between script arrays and a mesh that they are built on.
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"

class Mesh;

void RegisterMeshBindings();

// Channel numbers are the script API's: 0 positions, 1 normals, 2 colours, 3 to 6
// texture-coordinate sets, 7 tangents. Format 0 is float; any other value, for
// colours, 8-bit components. The array's first `count` elements go to the mesh;
// a count beyond the array, or elements of another size, raise an argument error.
void SetMeshArrayForChannel(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension, const OrvanEngine::ArrayBase* array, int32_t count);
// A new array of the mesh's vertex count; null for a dimension outside 2 to 4 (not colours).
OrvanEngine::Ref<OrvanEngine::ArrayBase> GetMeshArrayFromChannel(const Mesh& mesh, int32_t channel, int32_t format, int32_t dimension);
OrvanEngine::Ref<OrvanEngine::Array<int32_t>> GetMeshTriangles(const Mesh& mesh, int32_t submesh);
OrvanEngine::Ref<OrvanEngine::Array<int32_t>> GetMeshIndices(const Mesh& mesh, int32_t submesh);
bool SetMeshTriangles(Mesh& mesh, int32_t submesh, const OrvanEngine::Array<int32_t>* array, int32_t count, bool calculateBounds);
OrvanEngine::Ref<OrvanEngine::Array<int32_t>> CopyToScriptIntArray(const std::vector<uint32_t>& values);
