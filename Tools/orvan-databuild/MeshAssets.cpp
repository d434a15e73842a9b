/*
 * Turns a JSON description into a Mesh in the serialized file being built. The geometry comes from
 * one of three sources: boxes carried by bones, a generated sphere or grid, or lists written out
 * in the description. Each source fills the same local vectors, which are then checked for counts,
 * ranges and indices before the mesh object is produced and filled from them. Helpers return false
 * with the reason in `error`, and the builder passes that on as a null result, so the first
 * failure ends the work.
 */
#include "Tools/orvan-databuild/MeshAssets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <rapidjson/document.h>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

namespace
{
// Requires exactly `count` numbers and writes them to `out` as floats. On failure the leading ones
// may already be written, so `out` is not to be used then.
bool Numbers(const rapidjson::Value& v, size_t count, float* out)
{
    if (!v.IsArray() || v.Size() != count)
        return false;
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
    {
        if (!v[i].IsNumber())
            return false;
        out[i] = v[i].GetFloat();
    }
    return true;
}

// A list of fixed-size number tuples, one per element.
template <class T>
bool Tuples(const rapidjson::Value& doc, const char* key, size_t width, std::vector<T>& out, std::string& error)
{
    // `width` must be the number of floats in T, as Numbers writes that many straight over each
    // element. This assertion only rules out types that are not made of whole floats; the caller
    // has to pass the matching width.
    static_assert(sizeof(T) % sizeof(float) == 0);
    auto it = doc.FindMember(key);
    // A missing key succeeds and leaves `out` as it was, which is how optional lists stay empty.
    // Required ones are checked by the callers.
    if (it == doc.MemberEnd())
        return true;
    if (!it->value.IsArray())
    {
        error = std::string("\"") + key + "\" is not a list";
        return false;
    }
    // Sized first, so the elements exist before they are written through the float pointer.
    out.resize(it->value.Size());
    for (rapidjson::SizeType i = 0; i < it->value.Size(); ++i)
        if (!Numbers(it->value[i], width, reinterpret_cast<float*>(&out[i])))
        {
            error = std::string("\"") + key + "\" entry " + std::to_string(i) + " is not " + std::to_string(width) + " numbers";
            return false;
        }
    return true;
}

// Generated shapes: the sphere faces outwards with its texture seam doubled, the grid
// lies over x and z in [-size / 2, size / 2] facing +y.
constexpr int kGeneratedMinimumCount = 3;
constexpr int kGeneratedMaximumCount = 255; // keeps the vertices below 65536

// Takes the fallback only when the key is absent; a value that is present but fractional, not a
// number or out of range is an error and is not clamped.
bool GeneratedCount(const rapidjson::Value& doc, const char* key, int fallback, int& out, std::string& error)
{
    auto it = doc.FindMember(key);
    if (it == doc.MemberEnd())
    {
        out = fallback;
        return true;
    }
    if (!it->value.IsInt() || it->value.GetInt() < kGeneratedMinimumCount || it->value.GetInt() > kGeneratedMaximumCount)
    {
        error = std::string("\"") + key + "\" is not a whole number from " + std::to_string(kGeneratedMinimumCount) + " to " +
                std::to_string(kGeneratedMaximumCount);
        return false;
    }
    out = it->value.GetInt();
    return true;
}

// Without the key `out` keeps the default its caller put there, unlike GeneratedCount, which is
// given the fallback.
bool GeneratedSize(const rapidjson::Value& doc, const char* key, float& out, std::string& error)
{
    auto it = doc.FindMember(key);
    if (it == doc.MemberEnd())
        return true;
    if (!it->value.IsNumber() || !(it->value.GetDouble() > 0.0) || it->value.GetDouble() > 1.0e6)
    {
        error = std::string("\"") + key + "\" is not a size above 0";
        return false;
    }
    out = it->value.GetFloat();
    return true;
}

// Appends to the lists, and numbers its triangles from 0, so they must come in empty. The counts
// and sizes are read and checked before the first vertex is pushed.
bool GenerateShape(const rapidjson::Value& doc, std::vector<Vector3f>& vertices, std::vector<Vector3f>& normals, std::vector<Vector2f>& uv,
                   std::vector<uint32_t>& triangles, std::string& error)
{
    const rapidjson::Value& kind = doc["generate"];
    const double pi = 3.14159265358979323846;
    if (kind.IsString() && std::string(kind.GetString()) == "sphere")
    {
        int segments = 0, rings = 0;
        float radius = 1.0f;
        if (!GeneratedCount(doc, "segments", 32, segments, error) || !GeneratedCount(doc, "rings", 16, rings, error) ||
            !GeneratedSize(doc, "radius", radius, error))
            return false;
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s)
            {
                // theta runs from the +y pole down to the -y pole and phi once around y. With 32
                // segments and 16 rings, r = 8 and s = 8 give both angles as pi / 2: the normal is
                // about (0, 0, 1) and the uv (0.25, 0.5). Both loops include their last value, so
                // the column at s = segments repeats the places of s = 0 with u = 1 instead of 0.
                const double theta = pi * r / rings, phi = 2.0 * pi * s / segments;
                const Vector3f n(float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)), float(std::sin(theta) * std::sin(phi)));
                vertices.push_back(n * radius);
                normals.push_back(n);
                uv.push_back(Vector2f(float(s) / float(segments), 1.0f - float(r) / float(rings)));
            }
        const uint32_t row = uint32_t(segments + 1);
        for (uint32_t r = 0; r < uint32_t(rings); ++r)
            for (uint32_t s = 0; s < uint32_t(segments); ++s)
            {
                // a and b lie next to each other on one ring, c and d below them on the next. With
                // 32 segments a row is 33 vertices, so r = 1, s = 0 gives 33, 34, 66 and 67.
                const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
                // In the first ring a and b are both at the pole, so this triangle would have no
                // area. The last ring leaves out the other triangle for the same reason, as c and
                // d meet there.
                if (r != 0)
                    triangles.insert(triangles.end(), {a, b, c});
                if (r + 1 != uint32_t(rings))
                    triangles.insert(triangles.end(), {b, d, c});
            }
        return true;
    }
    if (kind.IsString() && std::string(kind.GetString()) == "grid")
    {
        int columns = 0, rows = 0;
        float size = 1.0f;
        if (!GeneratedCount(doc, "columns", 16, columns, error) || !GeneratedCount(doc, "rows", 16, rows, error) ||
            !GeneratedSize(doc, "size", size, error))
            return false;
        for (int z = 0; z <= rows; ++z)
            for (int x = 0; x <= columns; ++x)
            {
                // Centred on the origin: size 2 with 4 columns puts x = 0, 1 and 4 at -1, -0.5 and
                // 1.
                vertices.push_back(Vector3f(size * (float(x) / float(columns) - 0.5f), 0.0f, size * (float(z) / float(rows) - 0.5f)));
                normals.push_back(Vector3f(0, 1, 0));
                uv.push_back(Vector2f(float(x) / float(columns), float(z) / float(rows)));
            }
        const uint32_t row = uint32_t(columns + 1);
        for (uint32_t z = 0; z < uint32_t(rows); ++z)
            for (uint32_t x = 0; x < uint32_t(columns); ++x)
            {
                // From a, c lies along +z and b along +x, and the cross product of those edges is
                // +y, so the winding agrees with the normal. Swapping two indices would turn the
                // face over.
                const uint32_t a = z * row + x, b = a + 1, c = a + row, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        return true;
    }
    error = "\"generate\" is neither \"sphere\" nor \"grid\"";
    return false;
}

// A figure of boxes, each carried rigidly by one bone: "bonePositions" are the bones' rest
// places in the mesh's space (their bind poses are the inverse translations), each box's
// "centre" is from its bone and "size" its edges. The faces follow the unit cube's layout.
// Places and lengths past this are taken as broken data, not as a figure.
constexpr float kBoxExtent = 1.0e6f;
// The skeleton indices a skinned renderer keeps are 16-bit, 0xFFFF meaning none.
constexpr size_t kMaximumBoxBones = 0xFFFF;

// The comparison is negated so that a NaN, which compares false with everything, is refused along
// with infinities and values at or past the bound.
bool Within(const float* v, size_t n, float bound)
{
    for (size_t i = 0; i < n; ++i)
        if (!(std::fabs(v[i]) < bound))
            return false;
    return true;
}

// Fills the geometry together with its skinning data. Bone i is entry i of "bonePositions", and
// its bind pose, name hash and the boxes' "bone" all use that index, so the order must stay the
// same in each list.
bool ExpandBoxes(const rapidjson::Value& doc, std::vector<Vector3f>& vertices, std::vector<Vector3f>& normals, std::vector<Vector2f>& uv,
                 std::vector<uint32_t>& triangles, std::vector<Matrix4x4f>& bindposes, std::vector<BoneInfluence>& weights,
                 std::vector<uint32_t>& boneNameHashes, std::string& error)
{
    // Four corners for each of six faces, in the order of kNormal. Every cube corner appears three
    // times because the faces meeting there need different normals and uvs.
    static const float kCorner[24][3] = {{.5f, -.5f, .5f},  {.5f, -.5f, -.5f}, {.5f, .5f, -.5f},  {.5f, .5f, .5f},   {-.5f, -.5f, -.5f}, {-.5f, -.5f, .5f},
                                         {-.5f, .5f, .5f},  {-.5f, .5f, -.5f}, {-.5f, .5f, .5f},  {.5f, .5f, .5f},   {.5f, .5f, -.5f},   {-.5f, .5f, -.5f},
                                         {-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, -.5f, .5f},  {-.5f, -.5f, .5f},  {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},
                                         {.5f, .5f, .5f},   {-.5f, .5f, .5f},  {.5f, -.5f, -.5f}, {-.5f, -.5f, -.5f}, {-.5f, .5f, -.5f},  {.5f, .5f, -.5f}};
    static const float kNormal[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Vector3f> rest;
    if (!Tuples(doc, "bonePositions", 3, rest, error))
        return false;
    if (rest.empty())
    {
        error = "\"boxes\" come without \"bonePositions\"";
        return false;
    }
    if (rest.size() > kMaximumBoxBones)
    {
        error = "\"bonePositions\" holds more than " + std::to_string(kMaximumBoxBones) + " bones";
        return false;
    }
    for (size_t b = 0; b < rest.size(); ++b)
    {
        if (!Within(&rest[b].x, 3, kBoxExtent))
        {
            error = "\"bonePositions\" entry " + std::to_string(b) + " is not a finite place within 1e6";
            return false;
        }
        // The vertices are built in the mesh's space, so the bind pose takes them back to the
        // bone's: a bone at (0, 1, 0) gets a translation of (0, -1, 0).
        Matrix4x4f bind = Matrix4x4f::identity;
        bind.SetTranslate(-rest[b]);
        bindposes.push_back(bind);
    }
    // The bones' paths below the animator, for a renderer that takes its bones from an animator's skeleton.
    if (auto names = doc.FindMember("boneNames"); names != doc.MemberEnd())
    {
        // Names are optional, but when given there must be one per bone, or a hash would stand for
        // the wrong bone.
        if (!names->value.IsArray() || names->value.Size() != rest.size())
        {
            error = "\"boneNames\" does not name each of the " + std::to_string(rest.size()) + " bones";
            return false;
        }
        for (rapidjson::SizeType b = 0; b < names->value.Size(); ++b)
        {
            const rapidjson::Value& name = names->value[b];
            if (!name.IsString() || name.GetStringLength() == 0)
            {
                error = "\"boneNames\" entry " + std::to_string(b) + " is not a path";
                return false;
            }
            // The whole path is hashed as written, with its length passed along, so spelling and
            // case matter.
            boneNameHashes.push_back(ComputeCRC32(name.GetString(), name.GetStringLength()));
        }
    }
    const rapidjson::Value& boxes = doc["boxes"];
    if (!boxes.IsArray() || boxes.Empty())
    {
        error = "\"boxes\" is not a list of boxes";
        return false;
    }
    // 24 vertices a box, below 65536 in all.
    if (boxes.Size() > 2730)
    {
        // 2730 boxes make 65520 vertices; one more would make 65544, past what the builder
        // accepts.
        error = "more than 2730 boxes";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < boxes.Size(); ++i)
    {
        const rapidjson::Value& box = boxes[i];
        const std::string entry = "\"boxes\" entry " + std::to_string(i);
        float centre[3], size[3];
        // The tests run left to right, so a missing or wrongly typed member is caught before it is
        // read, and the index is known to be in `rest` before it is used.
        if (!box.IsObject() || !box.HasMember("bone") || !box["bone"].IsUint() || box["bone"].GetUint() >= rest.size())
        {
            error = entry + " names no bone";
            return false;
        }
        if (!box.HasMember("centre") || !Numbers(box["centre"], 3, centre) || !Within(centre, 3, kBoxExtent))
        {
            error = entry + " has no centre of 3 numbers within 1e6";
            return false;
        }
        // All three edges must be positive: a zero edge would flatten the box and a negative one
        // would turn its faces inside out.
        if (!box.HasMember("size") || !Numbers(box["size"], 3, size) || !(size[0] > 0 && size[1] > 0 && size[2] > 0) ||
            !(size[0] < 1e6f && size[1] < 1e6f && size[2] < 1e6f))
        {
            error = entry + " has no size of 3 lengths above 0";
            return false;
        }
        const uint32_t bone = box["bone"].GetUint();
        // Indices of this box start after the vertices of the boxes before it, so it has to be
        // taken before the loop adds more.
        const uint32_t first = uint32_t(vertices.size());
        for (int v = 0; v < 24; ++v)
        {
            // Corners are half a unit from the centre, so `size` is the full edge. A bone at y = 1
            // with a centre of 0.5 and a size of 1 puts the top at 1 + 0.5 + 0.5 = 2.
            vertices.push_back(Vector3f(rest[bone].x + centre[0] + size[0] * kCorner[v][0], rest[bone].y + centre[1] + size[1] * kCorner[v][1],
                                        rest[bone].z + centre[2] + size[2] * kCorner[v][2]));
            // v / 4 is the face and v % 4 the corner within it: vertex 9 is corner 1 of face 2,
            // whose normal is +y.
            normals.push_back(Vector3f(kNormal[v / 4][0], kNormal[v / 4][1], kNormal[v / 4][2]));
            uv.push_back(Vector2f(kUV[v % 4][0], kUV[v % 4][1]));
            BoneInfluence w{};
            // One bone at full weight keeps the box rigid; the other three influences stay zero.
            w.weight[0] = 1.0f;
            w.boneIndex[0] = int32_t(bone);
            weights.push_back(w);
        }
        for (uint32_t f = 0; f < 6; ++f)
        {
            // Splits the face's quad a, a + 1, a + 2, a + 3 along the diagonal from a to a + 2,
            // with both halves wound the same way.
            const uint32_t a = first + 4 * f;
            triangles.insert(triangles.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
        }
    }
    return true;
}

// Appends one sub-mesh's indices after checking each against the vertex count. An empty list
// passes and gives a sub-mesh without triangles.
bool Indices(const rapidjson::Value& v, uint32_t vertexCount, std::vector<uint32_t>& out, std::string& error)
{
    if (!v.IsArray() || v.Size() % 3 != 0)
    {
        error = "a triangle list is not a list of indices in threes";
        return false;
    }
    for (const rapidjson::Value& i : v.GetArray())
    {
        // IsUint also turns away negative and fractional numbers, so the comparison sees only
        // whole indices.
        if (!i.IsUint() || i.GetUint() >= vertexCount)
        {
            error = "a triangle index names no vertex";
            return false;
        }
        out.push_back(i.GetUint());
    }
    return true;
}
} // namespace

// Compares the ending exactly, case included. The length must be above 5, so a path that is
// nothing but ".mesh" is not taken.
bool IsMeshDescription(const std::string& relativePath)
{
    return relativePath.size() > 5 && relativePath.compare(relativePath.size() - 5, 5, ".mesh") == 0;
}

Mesh* BuildMeshFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                               std::string& error)
{
    rapidjson::Document doc;
    // Iterative parsing keeps deeply nested input from using up the call stack, which the
    // recursive parser would do.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = "not a JSON object";
        return nullptr;
    }
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uv, uv2;
    std::vector<ColorRGBAf> colors;
    std::vector<Matrix4x4f> bindposes;
    std::vector<std::vector<uint32_t>> submeshes;
    std::vector<BoneInfluence> weights;
    std::vector<uint32_t> boneNameHashes;
    const bool boxes = doc.HasMember("boxes");
    if (boxes)
    {
        // The boxes make these lists themselves, or leave them out, so one given as well would
        // conflict with the result. "bonePositions" and "boneNames" are missing here because
        // ExpandBoxes reads them.
        for (const char* own : {"generate", "vertices", "normals", "uv", "uv2", "colors", "triangles", "submeshes", "bindposes", "boneWeights"})
            if (doc.HasMember(own))
            {
                error = std::string("\"boxes\" come with \"") + own + "\"";
                return nullptr;
            }
        submeshes.emplace_back();
        if (!ExpandBoxes(doc, vertices, normals, uv, submeshes[0], bindposes, weights, boneNameHashes, error))
            return nullptr;
    }
    else if (doc.HasMember("generate"))
    {
        if (doc.HasMember("vertices") || doc.HasMember("triangles") || doc.HasMember("submeshes"))
        {
            error = "\"generate\" comes with vertices or triangles of its own";
            return nullptr;
        }
        // The shape goes into a single sub-mesh. The checks above leave no "triangles" or
        // "submeshes" key that could add another further down.
        submeshes.emplace_back();
        if (!GenerateShape(doc, vertices, normals, uv, submeshes[0], error))
            return nullptr;
    }
    else if (!doc.HasMember("vertices"))
    {
        error = "no \"vertices\"";
        return nullptr;
    }
    else if (!Tuples(doc, "vertices", 3, vertices, error) || !Tuples(doc, "normals", 3, normals, error) || !Tuples(doc, "uv", 2, uv, error) ||
             !Tuples(doc, "uv2", 2, uv2, error) || !Tuples(doc, "bindposes", 16, bindposes, error) || !Tuples(doc, "colors", 4, colors, error))
        return nullptr;
    for (size_t i = 0; i < colors.size(); ++i)
    {
        const ColorRGBAf& c = colors[i];
        // Written as a negated range test, so a channel that is not a number would fail as well.
        if (!(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a >= 0 && c.a <= 1))
        {
            error = "\"colors\" entry " + std::to_string(i) + " has a channel outside 0 to 1";
            return nullptr;
        }
    }
    // Applies to all three sources, and comes before the narrowing to 32 bits and the index checks
    // that rely on n.
    if (vertices.size() >= 65536)
    {
        error = "more than 65535 vertices";
        return nullptr;
    }
    const uint32_t n = uint32_t(vertices.size());
    // An empty list counts as not given. Any other must match n exactly, since the setters below
    // are told to read n entries from each.
    if ((!normals.empty() && normals.size() != n) || (!uv.empty() && uv.size() != n) || (!uv2.empty() && uv2.size() != n) ||
        (!colors.empty() && colors.size() != n))
    {
        error = "a per-vertex list does not hold one entry per vertex";
        return nullptr;
    }

    // Done before "submeshes" is looked at: the entry added here makes the emptiness test there
    // refuse a description that has both keys.
    if (auto it = doc.FindMember("triangles"); it != doc.MemberEnd())
        submeshes.emplace_back();
    if (auto it = doc.FindMember("submeshes"); it != doc.MemberEnd())
    {
        if (!submeshes.empty() || !it->value.IsArray())
        {
            error = "\"submeshes\" is not a list, or comes with \"triangles\"";
            return nullptr;
        }
        submeshes.resize(it->value.Size());
        for (rapidjson::SizeType i = 0; i < it->value.Size(); ++i)
            if (!Indices(it->value[i], n, submeshes[i], error))
                return nullptr;
    }
    else if (doc.HasMember("triangles") && !Indices(doc["triangles"], n, submeshes[0], error))
        return nullptr;

    if (auto it = doc.FindMember("boneWeights"); it != doc.MemberEnd())
    {
        // Only written-out or generated geometry gets this far with the key, as boxes refuse it,
        // so `weights` is still empty here.
        if (!it->value.IsArray() || it->value.Size() != n)
        {
            error = "\"boneWeights\" does not hold one entry per vertex";
            return nullptr;
        }
        for (const rapidjson::Value& w : it->value.GetArray())
        {
            BoneInfluence b{};
            float bones[4];
            if (!w.IsObject() || !w.HasMember("bones") || !w.HasMember("weights") || !Numbers(w["bones"], 4, bones) ||
                !Numbers(w["weights"], 4, b.weight))
            {
                error = "a bone weight is not four bones and four weights";
                return nullptr;
            }
            // All four slots are checked, even those of weight 0, so an unused one still has to
            // name a bind pose, such as 0. With two bind poses 0 and 1 pass, while -1, 0.5 and 2
            // are refused. The range tests come before the conversion to int32_t, which is
            // undefined for a float that does not fit.
            for (int k = 0; k < 4; ++k)
            {
                // The skinning kernels index the bind poses with these unchecked.
                if (!(bones[k] >= 0) || bones[k] >= float(bindposes.size()) || bones[k] != float(int32_t(bones[k])))
                {
                    error = "a bone index names no bind pose";
                    return nullptr;
                }
                b.boneIndex[k] = int32_t(bones[k]);
            }
            weights.push_back(b);
        }
    }

    // Produced only after the description has passed every check above, so input refused by them
    // adds no object to the file.
    auto* mesh = static_cast<Mesh*>(file.Produce(ClassID(Mesh), localIdentifier));
    if (!mesh)
    {
        error = "the mesh cannot be made";
        return nullptr;
    }
    mesh->SetName(name.c_str());
    mesh->SetVertices(vertices.data(), n);
    if (!normals.empty())
        mesh->SetNormals(normals.data(), n);
    // The guards also matter for the address taken: uv[0] does not exist in an empty vector. The 2
    // is the number of floats per vertex in the set.
    if (!uv.empty())
        mesh->SetUVs(0, &uv[0].x, 2, n);
    if (!colors.empty())
        mesh->SetColors(colors.data(), n);
    // The second set lays the mesh out in its real-time lightmap.
    if (!uv2.empty())
        mesh->SetUVs(1, &uv2[0].x, 2, n);
    // Keeps at least one sub-mesh, so a description of vertices alone gets one that no indices are
    // set for. The count is set before the loop, which fills the sub-meshes by number.
    mesh->SetSubMeshCount(int(std::max<size_t>(submeshes.size(), 1)), false);
    for (size_t i = 0; i < submeshes.size(); ++i)
        if (!mesh->SetIndices(submeshes[i].data(), uint32_t(submeshes[i].size()), int(i), kPrimitiveTriangles, 0))
        {
            error = "sub-mesh " + std::to_string(i) + " is refused";
            return nullptr;
        }
    if (!bindposes.empty())
        mesh->SetBindposes(bindposes.data(), bindposes.size());
    // Empty unless the boxes came with "boneNames"; otherwise one hash per bind pose, in the same
    // order.
    mesh->GetBoneNameHashes() = boneNameHashes;
    if (!weights.empty() && !mesh->SetBoneWeights(weights.data(), weights.size()))
    {
        error = "the bone weights are refused";
        return nullptr;
    }
    // Left until the vertices and indices are in place, as the bounds are worked out from the
    // geometry the mesh holds at this point.
    mesh->RecalculateBounds();
    return mesh;
}
