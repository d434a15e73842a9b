#pragma once
// Meshes described in the assets: a JSON file "<Name>.mesh" under Assets/Resources
// becomes a Mesh asset named after the file:
//   {"vertices": [[x, y, z], ...], "normals": [[x, y, z], ...], "uv": [[u, v], ...],
//    "colors": [[r, g, b, a], ...] (each from 0 to 1),
//    "triangles": [0, 1, 2, ...] or "submeshes": [[0, 1, 2, ...], ...],
//    "boneWeights": [{"bones": [b0, b1, b2, b3], "weights": [w0, w1, w2, w3]}, ...],
//    "bindposes": [[16 numbers, column by column], ...]}
// Only "vertices" is required. Every per-vertex list holds one entry per vertex,
// every index names a vertex and every bone index names a bind pose.
#include <cstdint>
#include <string>

class Mesh;
class SerializedFileBuilder;

bool IsMeshDescription(const std::string& relativePath);
// Null with the reason in `error` when the description is not a mesh.
Mesh* BuildMeshFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                               std::string& error);
