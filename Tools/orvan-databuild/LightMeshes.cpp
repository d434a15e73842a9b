/*
 * Builds a sphere and a pyramid by arithmetic and stores them as built-in meshes, under the
 * identifiers that the built-in resource table gives for their names. The two Make functions
 * return plain vertices, normals and indices; LMProduce turns these into a Mesh owned by the file
 * being built. Triangles go through one helper that settles the winding from the geometry, so the
 * face tables need not be wound consistently.
 */
#include "Tools/orvan-databuild/LightMeshes.h"

#include <cmath>
#include <map>
#include <utility>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

namespace
{
    float LMDot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    Vector3f LMCross(const Vector3f& a, const Vector3f& b) { return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
    Vector3f LMNormalize(const Vector3f& v)
    {
        const float l = std::sqrt(LMDot(v, v));
        // A vector of length zero is returned unchanged instead of being divided by zero.
        return l > 0.0f ? v * (1.0f / l) : v;
    }

    // Faces wound as the engine's meshes are: (b − a) × (c − a) points out of the volume.
    void LMAddTriangle(std::vector<uint32_t>& t, uint32_t a, uint32_t b, uint32_t c, const std::vector<Vector3f>& v)
    {
        const Vector3f n = LMCross(v[b] - v[a], v[c] - v[a]);
        // The sum of the corners points from the origin towards the face, so a negative product
        // means the normal looks inwards and two corners are swapped. This holds only if the
        // origin of `v` lies inside the volume.
        if (LMDot(n, v[a] + v[b] + v[c]) < 0.0f)
            std::swap(b, c);
        t.push_back(a);
        t.push_back(b);
        t.push_back(c);
    }

    bool LMProduce(SerializedFileBuilder& builder, const char* name, const LightMeshGeometry& g, std::string& error)
    {
        int64_t local = 0;
        for (const BuiltinResourceManager::TableEntry& e : BuiltinResourceManager::GetTable())
            if (e.classID == ClassID(Mesh) && std::string(e.name) == name)
                local = e.localIdentifier;
        // 0 stands for "not found", so a table entry with that identifier would be refused as
        // well.
        if (local == 0)
        {
            error = std::string("no built-in table entry for ") + name;
            return false;
        }
        auto* mesh = static_cast<Mesh*>(builder.Produce(ClassID(Mesh), local));
        if (!mesh)
        {
            error = std::string("could not make ") + name;
            return false;
        }
        mesh->SetName(name);
        mesh->SetVertices(g.vertices.data(), g.vertices.size());
        mesh->SetNormals(g.normals.data(), g.normals.size());
        mesh->SetSubMeshCount(1, false);
        if (!mesh->SetIndices(g.triangles.data(), static_cast<uint32_t>(g.triangles.size()), 0, kPrimitiveTriangles, 0))
        {
            error = std::string("bad indices in ") + name;
            return false;
        }
        mesh->RecalculateBounds();
        return true;
    }
}

// Starts from an icosahedron and splits each face into four per round: 0 rounds give 12 vertices
// and 20 faces, 2 rounds give 162 and 320.
LightMeshGeometry MakeLightSphere(int subdivisions)
{
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3f> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3f& p : v)
        p = LMNormalize(p);
    static const uint32_t kFaces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                           {11, 10, 2}, {10, 7, 6}, {7, 1, 8},   {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                           {3, 8, 9},   {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    std::vector<uint32_t> faces(&kFaces[0][0], &kFaces[0][0] + 60);
    for (int s = 0; s < subdivisions; ++s)
    {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
        auto middle = [&](uint32_t a, uint32_t b) {
            // The smaller index comes first, so the two faces that share an edge find the same key
            // and use one middle vertex instead of two copies.
            const std::pair<uint32_t, uint32_t> key(std::min(a, b), std::max(a, b));
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            v.push_back(LMNormalize(v[a] + v[b]));
            const uint32_t index = static_cast<uint32_t>(v.size() - 1);
            mid.emplace(key, index);
            return index;
        };
        std::vector<uint32_t> next;
        for (size_t i = 0; i < faces.size(); i += 3)
        {
            const uint32_t a = faces[i], b = faces[i + 1], c = faces[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the one in the middle, all keeping the turning direction
            // of the face they came from.
            const uint32_t split[4][3] = {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}};
            for (const auto& f : split)
                next.insert(next.end(), f, f + 3);
        }
        faces.swap(next);
    }
    // Scaled out until every face lies outside the unit sphere, so the volume holds the whole light.
    float inner = 1.0f;
    for (size_t i = 0; i < faces.size(); i += 3)
    {
        const Vector3f& a = v[faces[i]];
        const Vector3f n = LMNormalize(LMCross(v[faces[i + 1]] - a, v[faces[i + 2]] - a));
        // The distance of the face's plane from the centre. The absolute value makes it
        // independent of the winding, which is settled only later. For the plain icosahedron the
        // smallest distance is about 0.795, so its vertices move out to about 1.258.
        inner = std::min(inner, std::fabs(LMDot(n, a)));
    }
    LightMeshGeometry g;
    for (const Vector3f& p : v)
    {
        g.vertices.push_back(p * (1.0f / inner));
        // The normal is the unscaled point, which is still of unit length.
        g.normals.push_back(p);
    }
    for (size_t i = 0; i < faces.size(); i += 3)
        LMAddTriangle(g.triangles, faces[i], faces[i + 1], faces[i + 2], g.vertices);
    return g;
}

LightMeshGeometry MakeLightPyramid()
{
    LightMeshGeometry g;
    // The tip is at the origin and the square base at z = 1, reaching from -1 to 1 in x and y.
    g.vertices = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (const Vector3f& p : g.vertices)
        g.normals.push_back(LMNormalize(p - Vector3f(0, 0, 0.75f)));
    // The pyramid is convex around its centre (0, 0, 0.75): each face is wound from there.
    const uint32_t faces[6][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 3, 2}, {1, 4, 3}};
    // The shifted copy serves the winding test only. In the real coordinates the side faces pass
    // through the origin, so their test would give 0 and never swap. Shifted, face {0, 1, 2} gives
    // -4.5 and becomes {0, 2, 1}; the indices fit the real vertices just as well.
    std::vector<Vector3f> centred;
    for (const Vector3f& p : g.vertices)
        centred.push_back(p - Vector3f(0, 0, 0.75f));
    for (const auto& f : faces)
        LMAddTriangle(g.triangles, f[0], f[1], f[2], centred);
    return g;
}

bool AddBuiltinLightMeshesToResources(SerializedFileBuilder& builder, std::string& error)
{
    // Stops at the first mesh that fails, with `error` set by it; meshes made before it stay in
    // the builder.
    return LMProduce(builder, "icosahedron.fbx", MakeLightSphere(0), error) && LMProduce(builder, "icosphere.fbx", MakeLightSphere(2), error) &&
           LMProduce(builder, "pyramid.fbx", MakeLightPyramid(), error);
}
