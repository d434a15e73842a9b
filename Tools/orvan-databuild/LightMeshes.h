#pragma once
// The meshes the deferred paths draw a light's volume with, made for the built-in
// resource file under the names the table gives them: "icosahedron.fbx" (a coarse
// sphere), "icosphere.fbx" (a finer one) and "pyramid.fbx" (a spot light's cone).
// The spheres enclose the unit sphere; the pyramid's apex is the origin and its
// base the square (±1, ±1) at z = 1, so a cone of cotangent c and range r fits the
// pyramid scaled by (r / c, r / c, r).
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

class SerializedFileBuilder;

struct LightMeshGeometry
{
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<uint32_t> triangles;
};
// subdivisions 0: the icosahedron (20 faces); each step splits every face in four.
LightMeshGeometry MakeLightSphere(int subdivisions);
LightMeshGeometry MakeLightPyramid();

bool AddBuiltinLightMeshesToResources(SerializedFileBuilder& builder, std::string& error);
