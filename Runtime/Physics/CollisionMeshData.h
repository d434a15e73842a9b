#pragma once
// The plain data a collision mesh is cooked from: welded positions, 16-bit
// triangles and the map from the mesh's vertices to the welded ones. Every
// refusal is logged with the mesh's identity.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Strings/String.h"

class Mesh;

bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
// The text that follows every collision-mesh message: the owner's hierarchy path, the asset path and the name.
core::string DescribeMeshForMessage(const Mesh& mesh);
