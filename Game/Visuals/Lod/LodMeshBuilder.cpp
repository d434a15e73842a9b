/*
 * Reduces a mesh by reading its arrays out, passing them with a set of cost weights to
 * SimplifyArrays, and writing the result back or into a new mesh. BuildLodMesh and SimplifyMesh do
 * this on a Mesh directly, while BuildFromTable runs the same reduction on arrays held in a
 * LodBuildTable and touches no Mesh. The sub-mesh starts run through both paths beside one joined
 * triangle list; ReadMesh fills them and FillMesh cuts the list by them. In the table path the
 * results replace the inputs under the same keys, and the done mark comes last.
 */
#include "Game/Visuals/Lod/LodMeshBuilder.h"

#include <algorithm>
#include <ctime>

#include "Game/Visuals/Lod/FloatUtil.h"
#include "Game/Visuals/Lod/MeshUtil.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Debug.h"

namespace Game
{
using OrvanEngine::Mesh;
using OrvanEngine::Ref;

// Adds the key or replaces its value, even by one of another type. A reference taken earlier with
// Get for the same key should not be used after that.
void LodBuildTable::Set(const std::string& key, Value value)
{
    m_Values[key] = std::move(value);
}

// Tells only that the key exists, not which type it holds, so a Get after it can still raise.
bool LodBuildTable::Has(const std::string& key) const
{
    return m_Values.count(key) != 0;
}

// Gives a reference into the table, so writing through it changes the stored value. A missing key
// and a wrong type raise different exceptions, and nothing is converted: the type asked for must
// be the one stored.
template <class T>
T& LodBuildTable::Get(const std::string& key)
{
    auto it = m_Values.find(key);
    if (it == m_Values.end())
        OrvanEngine::RaiseNullException("The build table has no \"%s\".", key.c_str());
    T* value = std::get_if<T>(&it->second);
    if (!value)
        OrvanEngine::RaiseInvalidCastException("Specified cast is not valid.");
    return *value;
}

// The fallback stands in for a missing key only; a key holding another type still raises. The
// result is a copy, unlike that of Get.
template <class T>
T LodBuildTable::GetOr(const std::string& key, T fallback)
{
    return Has(key) ? Get<T>(key) : fallback;
}

// The template bodies live in this source file, so other files can link only against the types
// listed here. A new value type needs its own line.
template float& LodBuildTable::Get<float>(const std::string&);
template bool& LodBuildTable::Get<bool>(const std::string&);
template OrvanEngine::Bounds& LodBuildTable::Get<OrvanEngine::Bounds>(const std::string&);
template std::vector<OrvanEngine::Vector3>& LodBuildTable::Get<std::vector<OrvanEngine::Vector3>>(const std::string&);
template std::vector<OrvanEngine::Vector2>& LodBuildTable::Get<std::vector<OrvanEngine::Vector2>>(const std::string&);
template std::vector<OrvanEngine::Color32>& LodBuildTable::Get<std::vector<OrvanEngine::Color32>>(const std::string&);
template std::vector<int32_t>& LodBuildTable::Get<std::vector<int32_t>>(const std::string&);
template std::vector<OrvanEngine::BoneWeight>& LodBuildTable::Get<std::vector<OrvanEngine::BoneWeight>>(const std::string&);
template std::vector<OrvanEngine::Matrix4x4>& LodBuildTable::Get<std::vector<OrvanEngine::Matrix4x4>>(const std::string&);
template float LodBuildTable::GetOr<float>(const std::string&, float);

// The text is written before the state is stored with release order, so a thread that reads the 2
// with acquire order also sees the whole text.
void LodBuildTable::MarkFailed(std::string why)
{
    m_Failure = std::move(why);
    m_State.store(2, std::memory_order_release);
}

// Turns the quality into the weights of the reduction. The four factors of the caller scale area
// and flatness, texture, normal angle and seam cost; the angle change, area ratio and centroid
// weights follow the quality alone.
LodCostWeights LodMeshBuilder::ComputeCostWeights(float quality, float normalWeight, float uvWeight, float shapeWeight, float seamWeight)
{
    // Falls as the quality rises: 0.24 at quality 0, 0.12 at 0.5 and 0.08 at 1. At 0.5 with
    // shapeWeight 1 the area weight is 0.12 * 3 = 0.36. The quality must stay above -0.5, where
    // the divisor reaches zero.
    const float l = 0.12f / (quality + 0.5f);
    LodCostWeights w;
    w.area = l * 3.0f * shapeWeight;
    w.flatness = l * 0.1f * shapeWeight;
    w.angleChange = l * 0.4f;
    w.texture = l * 800.0f * uvWeight;
    w.areaRatio = l * 10.0f;
    w.normalAngle = l * 50.0f * normalWeight;
    w.seamCost = l * 200.0f * seamWeight;
    w.centroid = l * 5000.0f;
    return w;
}

std::string LodMeshBuilder::TimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // This text stays when the local time can't be had. localtime_r fills the caller's own struct,
    // so threads asking for the time at once do not share a buffer.
    char text[32] = "--:--:--";
    if (localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

void LodMeshBuilder::LogWithTime(const std::string& message)
{
    OrvanEngine::Debug::Log(message + " at " + TimeText());
}

namespace
{
// Takes index counts and divides them by 3 for the triangles, so 3000 indices read as 1000. The
// end time is taken while the text is put together, so it has to be called after the reduction.
std::string LodSummary(float quality, size_t verticesBefore, size_t verticesAfter, size_t indicesBefore, size_t indicesAfter,
                       const std::string& start)
{
    return "LOD mesh: quality " + FloatUtil::ToText(quality) + ", vertices " + std::to_string(verticesBefore) + " to " +
           std::to_string(verticesAfter) + ", triangles " + std::to_string(indicesBefore / 3) + " to " + std::to_string(indicesAfter / 3) +
           " | started " + start + ", ended " + LodMeshBuilder::TimeText();
}

void LodRequireMesh(const Ref<Mesh>& mesh)
{
    if (mesh.IsNullReference())
        OrvanEngine::RaiseNullException("Object reference not set to an instance of an object");
}

// A null array becomes an empty vector, so a channel the mesh lacks and one of length zero look
// the same from here on.
template <class T>
std::vector<T> LodToVector(const Ref<OrvanEngine::Array<T>>& array)
{
    if (array.IsNullReference())
        return {};
    return std::vector<T>(array->begin(), array->end());
}

template <class T>
Ref<OrvanEngine::Array<T>> LodToArray(const std::vector<T>& values)
{
    Ref<OrvanEngine::Array<T>> array = OrvanEngine::New<OrvanEngine::Array<T>>(int32_t(values.size()));
    std::copy(values.begin(), values.end(), array->begin());
    return array;
}
} // namespace

// Copies the mesh's channels and gives the start of each sub-mesh in the joined triangle list. The
// starts have at least one entry, even for a mesh that reports no sub-meshes.
LodMeshArrays LodMeshBuilder::ReadMesh(const Ref<Mesh>& mesh, std::vector<int32_t>& submeshStarts)
{
    LodMeshArrays a;
    a.vertices = LodToVector(mesh->get_vertices());
    a.normals = LodToVector(mesh->get_normals());
    if (a.normals.empty() && !a.vertices.empty())
    {
        // Writes the normals into the source mesh too, even when the reduced mesh is to be a new
        // one.
        mesh->RecalculateNormals();
        a.normals = LodToVector(mesh->get_normals());
    }
    a.uv = LodToVector(mesh->get_uv());
    a.uv2 = LodToVector(mesh->get_uv2());
    a.uv3 = LodToVector(mesh->get_uv3());
    a.uv4 = LodToVector(mesh->get_uv4());
    a.colors32 = LodToVector(mesh->get_colors32());
    a.triangles = LodToVector(mesh->get_triangles());
    a.bindposes = LodToVector(mesh->get_bindposes());
    a.boneWeights = LodToVector(mesh->get_boneWeights());
    const int32_t submeshes = std::max(mesh->get_subMeshCount(), 1);
    submeshStarts.assign(size_t(submeshes), 0);
    if (submeshes > 1)
    {
        // Joined again part by part, so that the starts match the list exactly. Parts of 6, 0 and
        // 9 indices give the starts 0, 6 and 6, and the last part runs to the end at 15.
        a.triangles.clear();
        for (int32_t i = 0; i < submeshes; ++i)
        {
            const std::vector<int32_t> part = LodToVector(mesh->GetTriangles(i));
            a.triangles.insert(a.triangles.end(), part.begin(), part.end());
            if (i + 1 < submeshes)
                submeshStarts[size_t(i + 1)] = submeshStarts[size_t(i)] + int32_t(part.size());
        }
    }
    return a;
}

// An unreadable mesh comes back as the same object, even with inPlace off, so the caller can't
// take the result for a new mesh without comparing.
Ref<Mesh> LodMeshBuilder::BuildLodMesh(const Ref<Mesh>& mesh, bool recalculateNormals, bool inPlace, float quality, float pieceRemoval,
                                       float normalWeight, float uvWeight, float shapeWeight, float seamWeight)
{
    LodRequireMesh(mesh);
    if (!mesh->get_isReadable())
    {
        OrvanEngine::Debug::LogError("LOD mesh: " + OrvanEngine::ToUTF8(mesh->get_name()) + " is not readable, so it is kept as it is");
        return mesh;
    }
    return SimplifyMesh(mesh, recalculateNormals, inPlace, quality, pieceRemoval,
                        ComputeCostWeights(quality, normalWeight, uvWeight, shapeWeight, seamWeight));
}

Ref<Mesh> LodMeshBuilder::SimplifyMesh(const Ref<Mesh>& mesh, bool recalculateNormals, bool inPlace, float quality, float pieceRemoval,
                                       const LodCostWeights& weights)
{
    LodRequireMesh(mesh);
    const std::string start = TimeText();
    // Here too the caller gets its own mesh back, whatever inPlace says.
    if (mesh->get_vertexCount() == 0)
    {
        LogWithTime("LOD mesh: " + OrvanEngine::ToUTF8(mesh->get_name()) + " has no vertices");
        return mesh;
    }
    std::vector<int32_t> starts;
    LodMeshArrays source = ReadMesh(mesh, starts);
    const size_t verticesBefore = source.vertices.size(), indicesBefore = source.triangles.size();
    const OrvanEngine::Bounds bounds = mesh->get_bounds();
    LodMeshArrays reduced = SimplifyArrays(source, quality, pieceRemoval, weights, starts, bounds);
    OrvanEngine::Debug::Log(LodSummary(quality, verticesBefore, reduced.vertices.size(), indicesBefore, reduced.triangles.size(), start));
    if (inPlace)
    {
        // Cleared only after the reduction has returned, so an exception from SimplifyArrays
        // leaves the old geometry in place. Clearing is needed because FillMesh skips empty
        // channels and would otherwise leave old ones beside the new vertices.
        mesh->Clear(false);
        mesh->set_subMeshCount(0);
        FillMesh(mesh, reduced, starts, recalculateNormals);
        return mesh;
    }
    return CreateMesh(reduced, starts, recalculateNormals);
}

Ref<Mesh> LodMeshBuilder::CreateMesh(const LodMeshArrays& arrays, std::vector<int32_t>& submeshStarts, bool recalculateNormals)
{
    Ref<Mesh> mesh = OrvanEngine::New<Mesh>();
    FillMesh(mesh, arrays, submeshStarts, recalculateNormals);
    return mesh;
}

// Vertices go in first, as the other channels and the triangle indices refer to them. Empty
// channels are skipped, so a mesh that is filled again has to be cleared by the caller.
void LodMeshBuilder::FillMesh(const Ref<Mesh>& mesh, const LodMeshArrays& a, std::vector<int32_t>& submeshStarts, bool recalculateNormals)
{
    LodRequireMesh(mesh);
    mesh->set_vertices(LodToArray(a.vertices));
    if (!a.normals.empty())
        mesh->set_normals(LodToArray(a.normals));
    if (!a.uv.empty())
        mesh->set_uv(LodToArray(a.uv));
    if (!a.uv2.empty())
        mesh->set_uv2(LodToArray(a.uv2));
    if (!a.uv3.empty())
        mesh->set_uv3(LodToArray(a.uv3));
    if (!a.uv4.empty())
        mesh->set_uv4(LodToArray(a.uv4));
    if (!a.colors32.empty())
        mesh->set_colors32(LodToArray(a.colors32));
    if (!a.boneWeights.empty())
        mesh->set_boneWeights(LodToArray(a.boneWeights));
    if (!a.bindposes.empty())
        mesh->set_bindposes(LodToArray(a.bindposes));
    const int32_t count = int32_t(a.triangles.size());
    if (submeshStarts.size() <= 1)
        mesh->set_triangles(LodToArray(a.triangles));
    else
    {
        // The count has to be set before the loop, since SetTriangles addresses sub-meshes by
        // number.
        mesh->set_subMeshCount(int32_t(submeshStarts.size()));
        for (size_t i = 0; i < submeshStarts.size(); ++i)
        {
            // A negative start is corrected in the caller's list as well, while the limit to the
            // index count applies only to the local range. With 12 indices and the starts 0, 6 and
            // 20, the parts are 0 to 6, 6 to 12 and an empty one.
            submeshStarts[i] = std::max(submeshStarts[i], 0);
            const int32_t begin = std::min(submeshStarts[i], count);
            const int32_t end = i + 1 < submeshStarts.size() ? std::min(submeshStarts[i + 1], count) : count;
            std::vector<int32_t> part;
            if (end > begin)
                part.assign(a.triangles.begin() + begin, a.triangles.begin() + end);
            // Empty parts are set too, so the later sub-meshes keep their numbers.
            mesh->SetTriangles(LodToArray(part), int32_t(i));
        }
    }
    // Waits until the triangles are set, because normals are calculated from the faces. The
    // tangents follow once normals and UVs are in place.
    if (recalculateNormals || mesh->get_normals()->Length() == 0)
        mesh->RecalculateNormals();
    MeshUtil::CalculateTangents(mesh);
}

// Quality, vertices, the four UV sets, colours, triangles, starts and bounds must be in the table,
// or Get raises. Exceptions are not caught here, so after one the done mark is not reached and the
// caller has to record the failure.
void LodMeshBuilder::BuildFromTable(LodBuildTable& table)
{
    using Vec3s = std::vector<OrvanEngine::Vector3>;
    using Vec2s = std::vector<OrvanEngine::Vector2>;
    const std::string start = TimeText();
    const float quality = table.Get<float>(LodBuildTable::kQuality);
    const float pieceRemoval = table.GetOr<float>(LodBuildTable::kPieceRemoval, 1.0f);
    const LodCostWeights weights = ComputeCostWeights(quality, table.GetOr<float>(LodBuildTable::kNormalWeight, 1.0f),
                                                      table.GetOr<float>(LodBuildTable::kUvWeight, 1.0f), table.GetOr<float>(LodBuildTable::kShapeWeight, 1.0f),
                                                      table.GetOr<float>(LodBuildTable::kSeamWeight, 1.0f));
    LodMeshArrays a;
    a.vertices = table.Get<Vec3s>(LodBuildTable::kVertices);
    if (table.Has(LodBuildTable::kNormals))
        a.normals = table.Get<Vec3s>(LodBuildTable::kNormals);
    a.uv = table.Get<Vec2s>(LodBuildTable::kUv);
    a.uv2 = table.Get<Vec2s>(LodBuildTable::kUv2);
    a.uv3 = table.Get<Vec2s>(LodBuildTable::kUv3);
    a.uv4 = table.Get<Vec2s>(LodBuildTable::kUv4);
    a.colors32 = table.Get<std::vector<OrvanEngine::Color32>>(LodBuildTable::kColors32);
    a.triangles = table.Get<std::vector<int32_t>>(LodBuildTable::kTriangles);
    if (table.Has(LodBuildTable::kBoneWeights))
        a.boneWeights = table.Get<std::vector<OrvanEngine::BoneWeight>>(LodBuildTable::kBoneWeights);
    if (table.Has(LodBuildTable::kBindposes))
        a.bindposes = table.Get<std::vector<OrvanEngine::Matrix4x4>>(LodBuildTable::kBindposes);
    // A reference, not a copy: changes to the starts land in the table directly, which is why this
    // key is not set again below.
    std::vector<int32_t>& starts = table.Get<std::vector<int32_t>>(LodBuildTable::kSubmeshStarts);
    const OrvanEngine::Bounds bounds = table.Get<OrvanEngine::Bounds>(LodBuildTable::kBounds);
    const size_t verticesBefore = a.vertices.size(), indicesBefore = a.triangles.size();
    LodMeshArrays r = SimplifyArrays(a, quality, pieceRemoval, weights, starts, bounds, table.CancelFlag());
    // The snapped source goes back too, as the table's own array would be changed in place.
    table.Set(LodBuildTable::kVertices, std::move(r.vertices));
    table.Set(LodBuildTable::kNormals, std::move(r.normals));
    table.Set(LodBuildTable::kUv, std::move(r.uv));
    table.Set(LodBuildTable::kUv2, std::move(r.uv2));
    table.Set(LodBuildTable::kUv3, std::move(r.uv3));
    table.Set(LodBuildTable::kUv4, std::move(r.uv4));
    table.Set(LodBuildTable::kColors32, std::move(r.colors32));
    // The vertices have already been moved out of r, so their count is read from the table. The
    // triangle count must be taken here, before the next line moves that list too.
    const size_t verticesAfter = table.Get<Vec3s>(LodBuildTable::kVertices).size(), indicesAfter = r.triangles.size();
    table.Set(LodBuildTable::kTriangles, std::move(r.triangles));
    // Set even when the input had no such key, so afterwards Has is true for bind poses and bone
    // weights and only an empty list shows that there are none.
    table.Set(LodBuildTable::kBindposes, std::move(r.bindposes));
    table.Set(LodBuildTable::kBoneWeights, std::move(r.boneWeights));
    table.SetSummary(LodSummary(quality, verticesBefore, verticesAfter, indicesBefore, indicesAfter, start));
    // Comes after the arrays and the summary are stored, so whoever waits for this mark finds them
    // in place.
    table.MarkDone();
}
} // namespace Game
