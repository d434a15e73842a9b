// Cooking into the kit's own format, mesh objects made from cooked bytes, and
// the mass properties of solid geometry.
//
// Cooked triangle mesh: "OTRI", version 1, vertex count, triangle count (each a
// 32-bit little-endian word), then the vertices (three floats each), the indices
// (three 32-bit words per triangle) and the source triangle of each triangle.
// Cooked convex mesh: "OCVX", version 1, vertex count, then the hull's vertices.
// Reading checks every count against the bytes left before it allocates, every
// index against the vertex count, and every coordinate for being finite and in range.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <LinearMath/btConvexHullComputer.h>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace physkit
{
namespace
{
constexpr char kKitTriangleMagic[4] = {'O', 'T', 'R', 'I'};
constexpr char kKitConvexMagic[4] = {'O', 'C', 'V', 'X'};
constexpr uint32_t kKitCookedVersion = 1;

bool KitWriteWord(OutputStream& out, uint32_t v) { return out.Write(&v, 4) == 4; }
bool KitReadWord(InputStream& in, uint32_t& v) { return in.Read(&v, 4) == 4; }
bool KitUsablePoint(const Vec3& v)
{
    // Also false for NaN: every comparison with it fails.
    return std::fabs(v.x) <= kLargestMagnitude && std::fabs(v.y) <= kLargestMagnitude && std::fabs(v.z) <= kLargestMagnitude;
}
// Returns false in every case, so a caller can give its reason and fail in one statement. A null
// why is allowed.
bool KitRefuse(const char** why, const char* reason)
{
    if (why)
        *why = reason;
    return false;
}

// Consumes the magic, the version and the first count in that order, leaving the stream just past
// the vertex count. The first mismatch or short read ends it, with part of the header already
// consumed.
bool KitReadHeader(InputStream& in, const char magic[4], uint32_t& first)
{
    char m[4];
    uint32_t version = 0;
    if (in.Read(m, 4) != 4 || std::memcmp(m, magic, 4) != 0)
        return false;
    if (!KitReadWord(in, version) || version != kKitCookedVersion)
        return false;
    return KitReadWord(in, first);
}

// The hull's vertices, at most limit of them: past the limit, the points that lie
// farthest from those already kept, and the hull of those.
std::vector<Vec3> KitHullVertices(const Vec3* points, uint32_t count, uint32_t limit)
{
    // Taking the address of points[0] needs at least one point; the cooking code below passes four
    // or more.
    btConvexHullComputer hull;
    hull.compute(&points[0].x, sizeof(Vec3), int(count), 0, 0);
    std::vector<Vec3> v;
    for (int i = 0; i < hull.vertices.size(); ++i)
        v.push_back(FromBt(hull.vertices[i]));
    // Returning here when the hull fits the limit is also what ends the recursion at the bottom.
    if (v.size() <= limit || limit < 4)
        return v;
    std::vector<Vec3> kept;
    // For each hull vertex, the squared distance to the closest vertex kept so far. Starting near
    // the largest float lets the first kept vertex replace every entry.
    std::vector<float> nearest(v.size(), 3.4e38f);
    size_t pick = 0;
    for (uint32_t k = 0; k < limit; ++k)
    {
        kept.push_back(v[pick]);
        size_t next = 0;
        // Starts below zero so that a vertex at distance 0 can still be chosen when nothing
        // farther is left.
        float far = -1;
        for (size_t i = 0; i < v.size(); ++i)
        {
            const float dx = v[i].x - v[pick].x, dy = v[i].y - v[pick].y, dz = v[i].z - v[pick].z;
            // Only the newest pick can shorten a distance, so one pass per pick is enough. For
            // vertices at 0, 1 and 10 on a line, keeping 0 gives 0, 1, 100 and picks 10; keeping
            // 10 then leaves 0, 1, 0 and picks 1.
            nearest[i] = std::min(nearest[i], dx * dx + dy * dy + dz * dz);
            if (nearest[i] > far)
            {
                far = nearest[i];
                next = i;
            }
        }
        pick = next;
    }
    // The kept points number exactly limit, so their hull cannot exceed it and the nested call
    // returns at its first check.
    return KitHullVertices(kept.data(), uint32_t(kept.size()), limit);
}
} // namespace

bool CookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& out, const char** why)
{
    // All checks come before the first write, so a refused mesh leaves the stream untouched. A
    // failed write also returns false, but sets no reason.
    if (!desc.points || !desc.indices || desc.pointCount == 0 || desc.triangleCount == 0)
        return KitRefuse(why, "the mesh has no triangles");
    std::vector<uint32_t> indices, remap;
    for (uint32_t t = 0; t < desc.triangleCount; ++t)
    {
        uint32_t a = desc.indices[t * 3], b = desc.indices[t * 3 + 1], c = desc.indices[t * 3 + 2];
        if (a >= desc.pointCount || b >= desc.pointCount || c >= desc.pointCount)
            return KitRefuse(why, "a triangle refers to a vertex past the vertex count");
        // Triangles that repeat a corner are dropped, not refused. Their bounds were checked
        // first, so a bad index still fails the whole mesh.
        if (a == b || b == c || a == c)
            continue;
        // Exchanging two corners reverses the winding and with it the side the normal points to.
        if (desc.flipNormals)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
        // Keeps the link to the source numbering once triangles are dropped. If triangle 1 of 0,
        // 1, 2 repeats a corner, remap holds 0, 2.
        remap.push_back(t);
    }
    for (uint32_t i = 0; i < desc.pointCount; ++i)
        if (!KitUsablePoint(desc.points[i]))
            return KitRefuse(why, "a vertex is not finite or lies too far from the origin");
    if (remap.empty())
        return KitRefuse(why, "no triangle has three different corners");
    bool ok = out.Write(kKitTriangleMagic, 4) == 4 && KitWriteWord(out, kKitCookedVersion) && KitWriteWord(out, desc.pointCount) &&
              KitWriteWord(out, uint32_t(remap.size()));
    // Every point is written, even one no triangle uses, because the indices still count in the
    // source's numbering.
    ok = ok && out.Write(desc.points, desc.pointCount * 12) == desc.pointCount * 12;
    ok = ok && out.Write(indices.data(), uint32_t(indices.size() * 4)) == indices.size() * 4;
    ok = ok && out.Write(remap.data(), uint32_t(remap.size() * 4)) == remap.size() * 4;
    return ok;
}

bool CookConvexMesh(const ConvexMeshDesc& desc, OutputStream& out, const char** why)
{
    if (!desc.points || desc.pointCount < 4)
        return KitRefuse(why, "a hull needs at least 4 points");
    for (uint32_t i = 0; i < desc.pointCount; ++i)
        if (!KitUsablePoint(desc.points[i]))
            return KitRefuse(why, "a point is not finite or lies too far from the origin");
    // A vertex limit below 4 is raised to 4, the fewest corners a solid can have.
    std::vector<Vec3> hull = KitHullVertices(desc.points, desc.pointCount, std::max<uint32_t>(desc.vertexLimit, 4));
    if (hull.size() < 4)
        return KitRefuse(why, "the points span no volume");
    return out.Write(kKitConvexMagic, 4) == 4 && KitWriteWord(out, kKitCookedVersion) && KitWriteWord(out, uint32_t(hull.size())) &&
           out.Write(hull.data(), uint32_t(hull.size() * 12)) == hull.size() * 12;
}

TriangleMesh* CreateTriangleMesh(InputStream& in)
{
    uint32_t vertexCount = 0, triangleCount = 0;
    if (!KitReadHeader(in, kKitTriangleMagic, vertexCount) || !KitReadWord(in, triangleCount))
        return nullptr;
    // Sizes against what is left, before anything is allocated.
    const uint64_t need = uint64_t(vertexCount) * 12 + uint64_t(triangleCount) * 16;
    // A vertex takes 12 bytes; a triangle takes 12 for its indices and 4 for its source number.
    // Four vertices and two triangles need 48 + 32 = 80 bytes. The sum is 64-bit because a 32-bit
    // count times 12 or 16 could wrap and pass the check.
    if (vertexCount < 3 || triangleCount == 0 || need > in.Remaining())
        return nullptr;
    std::vector<Vec3> vertices(vertexCount);
    std::vector<uint32_t> indices(size_t(triangleCount) * 3), remap(triangleCount);
    if (in.Read(vertices.data(), vertexCount * 12) != vertexCount * 12 || in.Read(indices.data(), triangleCount * 12) != triangleCount * 12 ||
        in.Read(remap.data(), triangleCount * 4) != triangleCount * 4)
        return nullptr;
    for (const Vec3& v : vertices)
        if (!KitUsablePoint(v))
            return nullptr;
    for (uint32_t i : indices)
        if (i >= vertexCount)
            return nullptr;
    TriangleMesh* mesh = new TriangleMesh();
    // The vectors move into the mesh before Bullet sees them: the index array below stores raw
    // pointers into them, so they must neither be resized nor die before it.
    mesh->m_Vertices = std::move(vertices);
    mesh->m_Indices = std::move(indices);
    mesh->m_Remap = std::move(remap);
    btTriangleIndexVertexArray* arrays = new btTriangleIndexVertexArray(int(triangleCount), reinterpret_cast<int*>(mesh->m_Indices.data()), 12,
                                                                         int(vertexCount), &mesh->m_Vertices[0].x, 12);
    mesh->m_Arrays = arrays;
    // The shape refers to the arrays object rather than copying the triangles, and builds its
    // bounding tree here, so the data must be complete by now.
    mesh->m_Shape = new btBvhTriangleMeshShape(arrays, true);
    return mesh;
}

ConvexMesh* CreateConvexMesh(InputStream& in)
{
    uint32_t vertexCount = 0;
    if (!KitReadHeader(in, kKitConvexMagic, vertexCount))
        return nullptr;
    if (vertexCount < 4 || vertexCount > 256 || uint64_t(vertexCount) * 12 > in.Remaining())
        return nullptr;
    std::vector<Vec3> vertices(vertexCount);
    if (in.Read(vertices.data(), vertexCount * 12) != vertexCount * 12)
        return nullptr;
    for (const Vec3& v : vertices)
        if (!KitUsablePoint(v))
            return nullptr;
    ConvexMesh* mesh = new ConvexMesh();
    mesh->m_Vertices = std::move(vertices);
    return mesh;
}

TriangleMesh::~TriangleMesh()
{
    // The shape goes first because it refers to the arrays, which in turn point into the vectors;
    // those are destroyed last, after this body.
    delete static_cast<btBvhTriangleMeshShape*>(m_Shape);
    delete static_cast<btTriangleIndexVertexArray*>(m_Arrays);
}
void TriangleMesh::Release() { delete this; }
void ConvexMesh::Release() { delete this; }

// ---------------------------------------------------------------- mass

MassProperties ComputeMassProperties(const Geometry& g)
{
    // Results are for unit density: volume doubles as mass, and the inertia scales linearly with
    // the real density. The tensor is 3 by 3, with its diagonal at 0, 4 and 8, taken about the
    // centre of mass. An unhandled type, a null convex mesh or a hull without positive volume
    // returns m as constructed.
    MassProperties m;
    constexpr float kPi = 3.14159265f;
    switch (g.type)
    {
        case kGeometryBox:
        {
            const float x = g.halfExtents.x, y = g.halfExtents.y, z = g.halfExtents.z;
            m.volume = 8 * x * y * z;
            // Half extents turn the usual 1/12 into 1/3. For 1, 2, 3 the volume is 48 and this
            // entry is 16 * (4 + 9) = 208.
            m.inertia[0] = m.volume / 3 * (y * y + z * z);
            m.inertia[4] = m.volume / 3 * (x * x + z * z);
            m.inertia[8] = m.volume / 3 * (x * x + y * y);
            break;
        }
        case kGeometrySphere:
        {
            const float r = g.radius;
            m.volume = 4.0f / 3.0f * kPi * r * r * r;
            m.inertia[0] = m.inertia[4] = m.inertia[8] = 0.4f * m.volume * r * r;
            break;
        }
        case kGeometryCapsule:
        {
            // The capsule lies along x, so entry 0 is the moment about its own axis. l is the full
            // length of the cylinder between the caps, and the two caps together weigh as one
            // sphere, vs.
            const float r = g.radius, l = 2 * g.halfHeight;
            const float vc = kPi * r * r * l, vs = 4.0f / 3.0f * kPi * r * r * r;
            m.volume = vc + vs;
            m.inertia[0] = vc * r * r * 0.5f + 0.4f * vs * r * r;
            // Each cap's centre of mass lies 3r/8 beyond the cylinder's end; shifting the caps
            // there gives the l * l / 4 and 3 * l * r / 8 terms. With l = 0 this falls back to the
            // sphere's formula.
            m.inertia[4] = m.inertia[8] = vc * (r * r / 4 + l * l / 12) + vs * (0.4f * r * r + l * l / 4 + 3 * l * r / 8);
            break;
        }
        case kGeometryConvexMesh:
        {
            if (!g.convexMesh)
                break;
            std::vector<Vec3> pts;
            // Scaling happens before the hull is built, so the volume and moments are those of the
            // scaled solid, and the face winding stays right even for a mirroring scale.
            for (const Vec3& v : g.convexMesh->GetVertices())
                pts.push_back(Vec3(v.x * g.meshScale.x, v.y * g.meshScale.y, v.z * g.meshScale.z));
            btConvexHullComputer hull;
            hull.compute(&pts[0].x, sizeof(Vec3), int(pts.size()), 0, 0);
            // Tetrahedra from the origin over every face fan: volume, first and second moments.
            double vol = 0, c[3] = {0, 0, 0}, cov[9] = {};
            for (int f = 0; f < hull.faces.size(); ++f)
            {
                const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
                const btVector3 a = hull.vertices[first->getSourceVertex()];
                const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
                // The fan's apex is a, and each edge not touching it gives one triangle. A face a,
                // b, c, d yields the edges b-c and c-d, then stops at d-a.
                while (e->getTargetVertex() != first->getSourceVertex())
                {
                    const btVector3 b = hull.vertices[e->getSourceVertex()], d = hull.vertices[e->getTargetVertex()];
                    // Six times the tetrahedron's signed volume. Faces turned towards the origin
                    // count negative, so the sum holds even when the origin lies outside the hull.
                    const double v6 = a.dot(b.cross(d));
                    vol += v6 / 6.0;
                    const double p[3][3] = {{a.x(), a.y(), a.z()}, {b.x(), b.y(), b.z()}, {d.x(), d.y(), d.z()}};
                    // A tetrahedron's centroid is the mean of its four corners, one of them the
                    // origin: v6 / 6 for the volume times 1 / 4 gives v6 / 24.
                    for (int i = 0; i < 3; ++i)
                        c[i] += v6 / 24.0 * (p[0][i] + p[1][i] + p[2][i]);
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                        {
                            double s = 0;
                            for (int k = 0; k < 3; ++k)
                                for (int l = 0; l < 3; ++l)
                                    s += p[k][i] * p[l][j] * (k == l ? 2.0 : 1.0);
                            cov[i * 3 + j] += v6 / 120.0 * s;
                        }
                    e = e->getNextEdgeOfFace();
                }
            }
            // Guards the division below.
            if (vol <= 0)
                break;
            for (double& x : c)
                x /= vol;
            m.volume = float(vol);
            m.centerOfMass = Vec3(float(c[0]), float(c[1]), float(c[2]));
            // Covariance about the centre, then the inertia tensor.
            double cc[9];
            // The moments so far are about the origin; subtracting volume times the centroid's
            // products moves them to the centre of mass.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    cc[i * 3 + j] = cov[i * 3 + j] - vol * c[i] * c[j];
            const double tr = cc[0] + cc[4] + cc[8];
            // Each diagonal entry becomes the sum of the other two variances and the rest change
            // sign: a diagonal of 1, 2, 3 has trace 6 and gives 5, 4, 3.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    m.inertia[i * 3 + j] = float((i == j ? tr : 0.0) - cc[i * 3 + j]);
            break;
        }
        default:
            break;
    }
    return m;
}

void DiagonalizeInertia(const float tensor[9], Vec3& moments, Quat& rotation)
{
    // Jacobi iteration: plane rotations cancel one off-diagonal pair at a time until a is
    // diagonal, while v collects their product. The tensor must be symmetric, as only the entries
    // above the diagonal steer it.
    double a[3][3], v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = tensor[i * 3 + j];
    for (int sweep = 0; sweep < 32; ++sweep)
    {
        const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        // The tolerance is relative to the diagonal, so the size of the body does not matter. The
        // tiny addend lets an all-zero tensor pass the strict comparison and stop at once.
        if (off < 1e-12 * (std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]) + 1e-30))
            break;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q)
            {
                // Avoids dividing by a vanishing entry just below.
                if (std::fabs(a[p][q]) < 1e-30)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                // The smaller root of t * t + 2 * theta * t - 1 = 0, which keeps the turn within
                // 45 degrees. Equal diagonals of 2 with an off-diagonal 1 give theta 0 and t 1,
                // and the diagonal becomes 1 and 3.
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < 3; ++k)
                {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                // Rows are turned after the columns and from their updated values; both halves
                // together keep a symmetric and its eigenvalues unchanged.
                for (int k = 0; k < 3; ++k)
                {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k)
                {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
    // A right-handed frame.
    const double det = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) - v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                       v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
    // A quaternion cannot express a mirrored frame. Reversing one axis restores the handedness and
    // leaves its moment the same.
    if (det < 0)
        for (int k = 0; k < 3; ++k)
            v[k][2] = -v[k][2];
    // Moments come out unsorted: each belongs to the column of v with the same index, so neither
    // may be reordered alone.
    moments = Vec3(float(a[0][0]), float(a[1][1]), float(a[2][2]));
    btMatrix3x3 m{btScalar(v[0][0]), btScalar(v[0][1]), btScalar(v[0][2]), btScalar(v[1][0]), btScalar(v[1][1]),
                  btScalar(v[1][2]), btScalar(v[2][0]), btScalar(v[2][1]), btScalar(v[2][2])};
    btQuaternion q;
    m.getRotation(q);
    rotation = FromBt(q.normalized());
}
} // namespace physkit
