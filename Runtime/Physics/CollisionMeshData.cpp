/*
 * Reduces a render mesh to what collision baking needs: welded vertices, one 16-bit triangle list
 * over all sub-meshes, and a table from the old vertices to the welded ones.
 * ExtractCollisionMeshData checks the vertices first, then gathers triangles, welds, and narrows
 * the table to 16 bits, in that order. Any failure returns false and may leave the output arrays
 * partly filled, so callers must use them only on true. Apart from an empty mesh, each failure is
 * logged with a description of the mesh and its owner.
 */
#include "Runtime/Physics/CollisionMeshData.h"

#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/WeldVertices.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/TriangleStrips.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"

namespace
{
const char* TopologyName(int32_t topology)
{
    switch (topology)
    {
        case kPrimitiveTriangles: return "Triangles";
        case kPrimitiveTriangleStrip: return "TriangleStrip";
        case kPrimitiveQuads: return "Quads";
        case kPrimitiveLines: return "Lines";
        case kPrimitiveLineStrip: return "LineStrip";
        case kPrimitivePoints: return "Points";
        default: return "Unknown type";
    }
}

void ReportMeshError(const Mesh& mesh, const core::string& text)
{
    const core::string message = text + " " + DescribeMeshForMessage(mesh);
    // The instance ID goes along with the text, tying the log entry to the mesh object.
    ErrorStringObject(message.c_str(), mesh.GetInstanceID());
}
} // namespace

core::string DescribeMeshForMessage(const Mesh& mesh)
{
    core::string text;
    // A mesh with no owner, or whose owner no longer resolves, is described by its name part
    // alone.
    if (mesh.GetOwnerInstanceID() != 0)
        if (Object* owner = ResolveInstanceID(mesh.GetOwnerInstanceID()))
            text = DescribeSceneHierarchyPath(owner);
    text += ", Mesh asset path \"\" Mesh name \"";
    text += mesh.GetName();
    text += "\"";
    return text;
}

bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    // An empty mesh is refused without a message, unlike the failures below.
    if (vertexCount == 0)
        return false;
    if (!mesh.GetVertexData().GetData())
    {
        ReportMeshError(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.");
        return false;
    }
    // The elements may start uninitialized because the next call fills them all from the mesh.
    vertices.resize_uninitialized(vertexCount);
    mesh.GetVerticesAsFloat3(vertices.data());
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& v = vertices[i];
        // This test has to come before the magnitude test: a NaN compares false with everything
        // and would pass that one.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        {
            ReportMeshError(mesh, FormatString("Failed extracting collision mesh because vertex at index %i contains a non-finite value (%f, %f, %f).", int(i),
                                               double(v.x), double(v.y), double(v.z)));
            return false;
        }
        // Finite but past what the kit's bounds can hold: its broad phase overflows on them.
        if (std::fabs(v.x) > physkit::kLargestMagnitude || std::fabs(v.y) > physkit::kLargestMagnitude || std::fabs(v.z) > physkit::kLargestMagnitude)
        {
            ReportMeshError(mesh, FormatString("Failed extracting collision mesh because vertex at index %i lies too far from the origin (%g, %g, %g); "
                                               "coordinates beyond %g are not supported.",
                                               int(i), double(v.x), double(v.y), double(v.z), double(physkit::kLargestMagnitude)));
            return false;
        }
    }
    // Each sub-mesh appends to indices, so the caller's old contents must go first.
    indices.clear_dealloc();
    std::vector<uint16_t> strip;
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMesh(s);
        const uint16_t* data = mesh.GetSubMeshIndexData(s);
        if (!data)
        {
            ReportMeshError(mesh, FormatString("Failed getting triangles. Submesh %u has no indices.", unsigned(s)));
            return false;
        }
        // Never past the index data, whatever the sub-mesh claims.
        const size_t available = (mesh.GetSharedMeshData()->m_IndexBuffer.size() - sub.firstByte) / 2;
        const uint32_t count = uint32_t(std::min<size_t>(sub.indexCount, available));
        // Integer division drops an unfinished triangle at the end: 8 indices give 8 / 3 * 3 = 6.
        if (sub.topology == kPrimitiveTriangles)
            indices.insert(indices.end(), data, data + count / 3 * 3);
        else if (sub.topology == kPrimitiveTriangleStrip)
        {
            // One scratch buffer serves every strip; it is emptied so that only this sub-mesh's
            // triangles are inserted below.
            strip.clear();
            ConvertStripToTriangles(data, count, strip);
            indices.insert(indices.end(), strip.begin(), strip.end());
        }
        else
        {
            core::string text = FormatString("Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please use either \"%s\" or \"%s\".",
                                             unsigned(s), TopologyName(sub.topology), "TriangleStrip", "Triangles");
            if (sub.topology == kPrimitiveQuads)
                text += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
            ReportMeshError(mesh, text);
            // One unsupported sub-mesh fails the whole mesh, even if earlier ones were gathered.
            return false;
        }
    }
    dynamic_array<int> welded(kMemTempAlloc);
    // Merges equal vertices and points the indices at the survivors; welded receives the new index
    // of each old vertex.
    WeldVertices(vertices, nullptr, welded, indices);
    // Counted after welding, so a mesh with 70000 vertices passes if 60000 remain. At exactly
    // 65536 the highest index is 65535, the largest a uint16_t holds.
    if (vertices.size() > 65536)
    {
        ReportMeshError(mesh, FormatString("Failed extracting collision mesh because it has %u distinct vertices; 16-bit triangles reach 65536 at most.",
                                           unsigned(vertices.size())));
        return false;
    }
    remap.resize_uninitialized(welded.size());
    // Nothing is cut off by the cast, because the check above has bounded the welded indices.
    for (size_t i = 0; i < welded.size(); ++i)
        remap[i] = uint16_t(welded[i]);
    return true;
}
