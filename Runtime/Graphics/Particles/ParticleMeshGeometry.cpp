// Mesh particles: each particle drawn as a copy of one of up to four meshes, moved,
// turned and sized by it, in 16-bit sections of the dynamic buffer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Particles/ParticleSystemRenderer.h"

namespace particle_mesh_geometry_detail
{
// Planning and writing each work out a particle's mesh from its seed and this key. Both must use
// the same key, or the section totals would not match the data written.
constexpr uint32_t kMeshChoiceKey = 0xBC524E5Fu;

Vector3f ReadFloat3(const uint8_t* base, uint32_t stride, uint32_t v)
{
    // A missing channel reads as zero, so a mesh without normals can share a layout that has them.
    // The memcpy below puts no alignment demand on the vertex data.
    if (!base)
        return Vector3f(0, 0, 0);
    float f[3];
    std::memcpy(f, base + static_cast<size_t>(v) * stride, sizeof(f));
    return Vector3f(f[0], f[1], f[2]);
}

// The channels of one mesh as the writer reads them.
struct MeshStreams
{
    // These point into the mesh's vertex data and own nothing, so they hold only while that data
    // lives.
    const uint8_t* position = nullptr;
    const uint8_t* normal = nullptr;
    const uint8_t* tangent = nullptr;
    const uint8_t* color = nullptr;
    // Tells how to read color, and means something only when color is not null.
    bool byteColor = true;
    const uint8_t* uv[4] = {nullptr, nullptr, nullptr, nullptr};
    uint32_t positionStride = 0, normalStride = 0, tangentStride = 0, colorStride = 0, uvStride[4] = {0, 0, 0, 0};
    int uvDimension[4] = {0, 0, 0, 0};

    // Expects a fresh object: byteColor is cleared here but never set back to true. An absent
    // channel gets a null pointer and stride 0.
    void Read(const VertexData& vd)
    {
        position = vd.GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3);
        positionStride = position ? vd.GetChannelStride(kShaderChannelVertex) : 0;
        normal = vd.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
        normalStride = normal ? vd.GetChannelStride(kShaderChannelNormal) : 0;
        tangent = vd.GetChannelPointer(kShaderChannelTangent, kChannelFormatFloat, 4);
        tangentStride = tangent ? vd.GetChannelStride(kShaderChannelTangent) : 0;
        color = vd.GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
        if (!color)
        {
            color = vd.GetChannelPointer(kShaderChannelColor, kChannelFormatFloat, 4);
            byteColor = false;
        }
        colorStride = color ? vd.GetChannelStride(kShaderChannelColor) : 0;
        for (int c = 0; c < 4; ++c)
        {
            uv[c] = vd.GetChannelPointer(kShaderChannelTexCoord0 + c, kChannelFormatFloat, 1);
            uvStride[c] = uv[c] ? vd.GetChannelStride(kShaderChannelTexCoord0 + c) : 0;
            // Capped at 4, the size of the buffer the writer copies a texture coordinate into.
            uvDimension[c] = uv[c] ? std::min<int>(vd.GetChannel(kShaderChannelTexCoord0 + c).dimension, 4) : 0;
        }
    }
    ColorRGBA32 Color(uint32_t v) const
    {
        if (!color)
            return ColorRGBA32(255, 255, 255, 255);
        if (byteColor)
        {
            ColorRGBA32 c;
            std::memcpy(&c, color + static_cast<size_t>(v) * colorStride, 4);
            return c;
        }
        float f[4];
        std::memcpy(f, color + static_cast<size_t>(v) * colorStride, sizeof(f));
        // x == x fails for NaN, which becomes 0. The rest is clamped and rounded: 0.5 gives 127.5
        // + 0.5, stored as 128.
        const auto b = [](float x) { return static_cast<uint8_t>(std::min(std::max(x == x ? x : 0.0f, 0.0f), 1.0f) * 255.0f + 0.5f); };
        return ColorRGBA32(b(f[0]), b(f[1]), b(f[2]), b(f[3]));
    }
};
} // namespace particle_mesh_geometry_detail

// Works out one vertex layout that every mesh of the plan shares, since their copies lie side by
// side in the same buffer. With normals, tangents and one two-wide texture coordinate, the colour
// is at 24, the coordinate at 28, the tangent at 36, and the stride is 52.
void LayOutMeshParticleVertices(MeshParticlePlan& plan)
{
    int highest = -1;
    for (int c = 0; c < 4; ++c)
    {
        plan.layoutUVDimension[c] = 0;
        for (int m = 0; m < plan.meshCount; ++m)
            if (plan.meshes[m].uvDimension[c] > 0)
            {
                highest = std::max(highest, c);
                plan.layoutUVDimension[c] = std::max<uint8_t>(plan.layoutUVDimension[c], plan.meshes[m].uvDimension[c]);
            }
    }
    // Counts up to the highest channel in use, so gaps are included: meshes using only channels 0
    // and 2 give 3, and channel 1 is written as zeros.
    plan.uvChannelCount = static_cast<uint16_t>(highest + 1);
    // The first mesh alone decides: 2 means normals, 130 (2 + 128) normals and tangents. Tangents
    // without normals are left out, and a later mesh that lacks a chosen channel gets zeros.
    plan.normalTangentMask = 0;
    if (plan.meshCount > 0 && plan.meshes[0].data)
    {
        const VertexData& vd = plan.meshes[0].data->m_VertexData;
        if (vd.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3))
            plan.normalTangentMask = vd.GetChannelPointer(kShaderChannelTangent, kChannelFormatFloat, 4) ? 130 : 2;
    }
    uint16_t offset = 12;
    if (plan.normalTangentMask & 2)
        offset += 12;
    plan.colorOffset = offset;
    offset += 4;
    for (int c = 0; c < plan.uvChannelCount; ++c)
    {
        // Each channel at least two wide, more when a mesh's own channel is.
        plan.layoutUVDimension[c] = std::max<uint8_t>(plan.layoutUVDimension[c], 2);
        plan.uvOffset[c] = offset;
        offset = static_cast<uint16_t>(offset + 4 * plan.layoutUVDimension[c]);
    }
    plan.tangentOffset = offset;
    if (plan.normalTangentMask == 130)
        offset += 16;
    plan.stride = offset;
    // The last term sets one bit per texture coordinate, from 8 upwards: two channels give 32 - 8
    // = 24, which is 8 | 16, and none gives 0.
    plan.channelMask = 1u | 4u | static_cast<uint32_t>(plan.normalTangentMask) | ((8u << plan.uvChannelCount) - 8u);
}

// Splits 0..1 into equal bands, one per mesh. With four meshes 0.6 falls in 0.5..0.75 and picks
// mesh 2. Both ends of a band count, and the first match wins, so exactly 0.25 picks mesh 0. The
// result depends only on the seed and the mesh count, so it stays the same when particles move to
// other indices.
int MeshForParticle(const MeshParticlePlan& plan, uint32_t randomSeed)
{
    const int n = plan.meshCount;
    if (n <= 1)
        return 0;
    const float r = ParticleRandom01(randomSeed, particle_mesh_geometry_detail::kMeshChoiceKey);
    for (int j = 0; j < n; ++j)
        if (static_cast<float>(j) / static_cast<float>(n) <= r && r <= static_cast<float>(j + 1) / static_cast<float>(n))
            return j;
    // Keeps the index valid for a number that no band takes.
    return 0;
}

// Cuts the particles, in index order, into runs whose vertices 16-bit indices can address. The
// section arrays hold running totals, not sizes: each entry is the end of its section and, apart
// from index padding, the start of the next.
void PlanMeshParticleSections(MeshParticlePlan& plan, const ParticleArrays& ps, size_t count)
{
    plan.sectionCount = 0;
    plan.maxVertexCount = 0;
    for (int m = 0; m < plan.meshCount; ++m)
        plan.maxVertexCount = std::max(plan.maxVertexCount, static_cast<int32_t>(plan.meshes[m].vertexCount));
    if (plan.meshCount == 0)
        return;
    int64_t V = 0, I = 0, G = 0;
    const size_t n = std::min(count, ps.Count());
    for (size_t j = 0; j < n; ++j)
    {
        const MeshParticlePlan::Entry& e = plan.meshes[MeshForParticle(plan, ps.randomSeed[j])];
        // Closes the section before particle j if adding its mesh would reach the limit, so a
        // particle is never split between sections.
        if (V + e.vertexCount >= G + kMeshParticleSectionVertices)
        {
            const int k = plan.sectionCount++;
            plan.sectionParticle[k] = static_cast<int32_t>(j);
            plan.sectionVertices[k] = static_cast<int32_t>(V);
            plan.sectionIndices[k] = static_cast<int32_t>(I);
            // After a section ending at 9 indices the next starts at 10. The recorded end stays 9,
            // and GenerateMeshParticles writes the filler at the same place.
            I += I & 1;   // the next section starts at an even index
            G = V;
            if (plan.sectionCount == kMaxMeshParticleSections)
            {
                // An estimate for the message only, as if each particle used the first mesh. The
                // lower bound keeps the number above the limit it is compared with.
                const int64_t wanted = std::max<int64_t>(static_cast<int64_t>(n) * plan.meshes[0].vertexCount,
                                                         int64_t(kMaxMeshParticleSections) * kMeshParticleSectionVertices + 1);
                char text[160];
                std::snprintf(text, sizeof(text), "Mesh particle system has too many vertices - some particles will be ignored (%lld exceeds limit of %d)",
                              static_cast<long long>(wanted), kMaxMeshParticleSections * kMeshParticleSectionVertices);
                WarningString(text);
                // The sections already closed stay valid. Particle j and those after it belong to
                // none, so they are not written.
                return;
            }
        }
        V += e.vertexCount;
        I += e.indexCount;
    }
    // Closes the last open section. There is room for it, since the loop returns once the arrays
    // are full. With no particles it is an empty section.
    const int k = plan.sectionCount++;
    plan.sectionParticle[k] = static_cast<int32_t>(n);
    plan.sectionVertices[k] = static_cast<int32_t>(V);
    plan.sectionIndices[k] = static_cast<int32_t>(I);
}

// Writes the vertices and indices laid out by the plan, walking the particles in the same order.
// The seeds and particle order must not have changed since planning. The buffers must hold the
// last section's vertex total times the stride, and its index total rounded up to even.
void GenerateMeshParticles(const MeshParticlePlan& plan, const ParticleGeometryParams& p, const ParticleRenderSettings& s, bool moveWithTransform,
                           const ParticleArrays& ps, const ColorRGBA32* colors, float* const sizes[3], const float* sheetFrames, uint8_t* vertexOut,
                           uint16_t* indexOut)
{
    using particle_mesh_geometry_detail::MeshStreams;
    using particle_mesh_geometry_detail::ReadFloat3;
    if (plan.meshCount == 0 || plan.sectionCount == 0)
        return;
    MeshStreams streams[4];
    for (int m = 0; m < plan.meshCount; ++m)
        streams[m].Read(plan.meshes[m].data->m_VertexData);
    // Tile animation needs both per-particle frames and at least one of the four texture
    // coordinate channels selected.
    const bool animated = sheetFrames && (p.uvChannelMask & 0xFu) != 0;
    const float tileW = 1.0f / static_cast<float>(p.tilesX), tileH = 1.0f / static_cast<float>(p.tilesY);
    const float tileCount = static_cast<float>(p.tilesX * p.tilesY);
    const bool validMask = plan.normalTangentMask == 0 || plan.normalTangentMask == 2 || plan.normalTangentMask == 130;
    uint8_t* out = vertexOut;
    uint16_t* indices = indexOut;
    int32_t particle = 0;
    for (int section = 0; section < plan.sectionCount; ++section)
    {
        // Indices count from the section's first vertex, so this restarts at 0 for each section.
        uint32_t inSection = 0;
        // A section starts at an even index; the slot before it is padding, never drawn.
        if (((indices - indexOut) & 1) != 0)
            *indices++ = 0;
        for (; particle < plan.sectionParticle[section]; ++particle)
        {
            const size_t i = static_cast<size_t>(particle);
            const int which = MeshForParticle(plan, ps.randomSeed[i]);
            const MeshParticlePlan::Entry& e = plan.meshes[which];
            const MeshStreams& ms = streams[which];
            const float sx = sizes[0][i];
            const float sy = ps.has3DSize ? sizes[1][i] : sx;
            const float sz = ps.has3DSize ? sizes[2][i] : sx;
            // Turns the axes as well as scaling: y and z trade places and the old z is negated, so
            // a pivot of (0, 0, 1) at size 2 becomes (0, -2, 0).
            const Vector3f pivot(s.pivot.x * sx, -s.pivot.z * sy, s.pivot.y * sz);
            Quaternionf q;
            if (ps.has3DRotation)
                q = EulerToQuaternion(Vector3f(ps.rotation[0][i], ps.rotation[1][i], ps.rotation[2][i]), kOrderZXY);
            else
            {
                Vector3f a = ps.hasRotationAxis ? Vector3f(ps.rotationAxis[0][i], ps.rotationAxis[1][i], ps.rotationAxis[2][i]) : Vector3f(0, 1, 0);
                const float l = Magnitude(a);
                // An axis too short to normalise falls back to +Y, avoiding a division by nearly
                // zero.
                a = l > 1e-5f ? a / l : Vector3f(0, 1, 0);
                // The quaternion takes half the angle, in radians: a turn of pi about +Y gives (0,
                // 1, 0, 0).
                const float half = 0.5f * ps.rotation[2][i];
                q = Quaternionf(a.x * std::sin(half), a.y * std::sin(half), a.z * std::sin(half), std::cos(half));
            }
            Vector3f scale(sx, sy, sz);
            if (!moveWithTransform)
                scale = Scale(scale, p.shapeScale);
            const Vector3f t = ps.Position(i);
            const ColorRGBA32 pc = colors[i];
            // The whole part is the tile, the fraction the progress to the next one. On a 4 by 2
            // sheet 0.7 gives 5.6, so tile 5.
            const float f = animated ? sheetFrames[i] * tileCount : 0.0f;
            const uint32_t frame = animated ? static_cast<uint32_t>(f) : 0u;
            if (!validMask)
                ErrorString("Invalid normalTangentMask");
            // An invalid mask skips the vertex data, but the output positions below still advance,
            // so the indices stay where the plan put them.
            for (uint32_t v = 0; validMask && v < e.vertexCount; ++v)
            {
                uint8_t* o = out + static_cast<size_t>(v) * plan.stride;
                // Scaled before it is turned, so the sizes act along the mesh's own axes, and the
                // particle position is added last.
                const Vector3f position = RotateVectorByQuat(q, Scale(ReadFloat3(ms.position, ms.positionStride, v) + pivot, scale)) + t;
                std::memcpy(o, &position, 12);
                if (plan.normalTangentMask & 2)
                {
                    const Vector3f n = RotateVectorByQuat(q, ReadFloat3(ms.normal, ms.normalStride, v));
                    std::memcpy(o + 12, &n, 12);
                }
                const ColorRGBA32 mc = ms.Color(v);
                // Adding 1 lets a white mesh colour leave the particle's unchanged, as 200 * 256
                // >> 8 is 200. A mesh value of 127 halves it to 100, and 0 gives 0.
                const ColorRGBA32 c(static_cast<uint8_t>((pc.r * (mc.r + 1)) >> 8), static_cast<uint8_t>((pc.g * (mc.g + 1)) >> 8),
                                    static_cast<uint8_t>((pc.b * (mc.b + 1)) >> 8), static_cast<uint8_t>((pc.a * (mc.a + 1)) >> 8));
                std::memcpy(o + plan.colorOffset, &c, 4);
                for (int ch = 0; ch < plan.uvChannelCount; ++ch)
                {
                    float uv[4] = {0, 0, 0, 0};
                    // Copies only the components this mesh has. The others stay 0 where another
                    // mesh made the shared channel wider.
                    if (ms.uv[ch])
                        std::memcpy(uv, ms.uv[ch] + static_cast<size_t>(v) * ms.uvStride[ch], sizeof(float) * static_cast<size_t>(ms.uvDimension[ch]));
                    if (animated && (p.uvChannelMask & (1u << ch)))
                    {
                        // Tile 5 of a 4 by 2 sheet is column 1, row 1: u becomes 0.25 * (u + 1)
                        // and v becomes 0.5 * v + 0. Row 0 gets the offset 0.5, so rows count down
                        // from the top of v.
                        uv[0] = tileW * (uv[0] + static_cast<float>(frame % p.tilesX));
                        uv[1] = tileH * uv[1] + (1.0f - tileH - tileH * static_cast<float>(frame / p.tilesX));
                        // A mesh with a third component receives the fraction there, 0.6 for 5.6.
                        // A narrower one keeps the 0.
                        if (ms.uvDimension[ch] >= 3)
                            uv[2] = f - static_cast<float>(frame);
                    }
                    std::memcpy(o + plan.uvOffset[ch], uv, sizeof(float) * plan.layoutUVDimension[ch]);
                }
                if (plan.normalTangentMask == 130)
                {
                    float tangent[4] = {0, 0, 0, 0};
                    if (ms.tangent)
                        std::memcpy(tangent, ms.tangent + static_cast<size_t>(v) * ms.tangentStride, sizeof(tangent));
                    const Vector3f r = RotateVectorByQuat(q, Vector3f(tangent[0], tangent[1], tangent[2]));
                    // The fourth component is a sign for the bitangent, not a direction, so it is
                    // passed on without being turned.
                    const float w[4] = {r.x, r.y, r.z, tangent[3]};
                    std::memcpy(o + plan.tangentOffset, w, sizeof(w));
                }
            }
            out += static_cast<size_t>(e.vertexCount) * plan.stride;
            // A mesh index of 2 in a section that already holds 24 vertices is written as 26.
            for (uint32_t k = 0; k < e.indexCount && e.vertexCount > 0; ++k)
                *indices++ = static_cast<uint16_t>(inSection + e.indices[k]);
            inSection += e.vertexCount;
        }
    }
    if (((indices - indexOut) & 1) != 0)
        *indices = 0;   // the padding to the next system
}

// Refreshes the cached data of each mesh slot and builds the plan from the usable ones. A usable
// mesh has one submesh of triangles or strips, at least one vertex, and float positions.
void ParticleSystemRenderer::PrepareMeshParticles(MeshParticlePlan& plan, const ParticleArrays& ps, size_t count)
{
    plan = MeshParticlePlan();
    for (int k = 0; k < 4; ++k)
    {
        Mesh* mesh = m_Meshes[k];
        const bool usable = mesh && mesh->GetSubMeshCount() == 1 && mesh->GetVertexCount() > 0 &&
                            (mesh->GetSubMesh(0).topology == kPrimitiveTriangles || mesh->GetSubMesh(0).topology == kPrimitiveTriangleStrip) &&
                            mesh->GetVertexData().GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3) != nullptr;
        if (!usable)
        {
            // Dropping the cached data as well as the indices means a mesh that becomes usable
            // again has its indices rebuilt.
            m_MeshData[k].Reset();
            m_MeshIndices[k].clear();
            continue;
        }
        // The index list is rebuilt only when the slot's shared data is a different object, so an
        // unchanged mesh costs no conversion per call.
        if (m_MeshData[k].Get() != mesh->GetSharedMeshData())
        {
            m_MeshData[k].Reset(mesh->GetSharedMeshData());
            std::vector<uint32_t> triangles;
            mesh->GetTrianglesOnly(triangles, 0);
            const uint32_t vertexCount = mesh->GetVertexCount();
            m_MeshIndices[k].clear();
            // Drops a whole triangle if one of its indices is out of range, and ignores a leftover
            // of fewer than three. The writer adds the section base without checking again.
            for (size_t i = 0; i + 2 < triangles.size(); i += 3)
                if (triangles[i] < vertexCount && triangles[i + 1] < vertexCount && triangles[i + 2] < vertexCount)
                    for (size_t c = 0; c < 3; ++c)
                        m_MeshIndices[k].push_back(static_cast<uint16_t>(triangles[i + c]));
        }
        // Entries are packed: meshes in slots 0 and 2 become entries 0 and 1, and an unusable slot
        // gets no share of the particles.
        MeshParticlePlan::Entry& e = plan.meshes[plan.meshCount++];
        e.data = m_MeshData[k].Get();
        // Points into this slot's cached list, so the plan must not be used after the slot is
        // rebuilt or cleared.
        e.indices = m_MeshIndices[k].data();
        e.indexCount = static_cast<uint32_t>(m_MeshIndices[k].size());
        e.vertexCount = mesh->GetVertexCount();
        const VertexData& vd = mesh->GetVertexData();
        for (int c = 0; c < 4; ++c)
            e.uvDimension[c] = vd.GetChannelPointer(kShaderChannelTexCoord0 + c, kChannelFormatFloat, 1)
                                   ? static_cast<uint8_t>(std::min<int>(vd.GetChannel(kShaderChannelTexCoord0 + c).dimension, 4))
                                   : 0;
    }
    if (plan.meshCount == 0)
        return;
    // Runs after the loop because the layout takes the widest channels of all entries. The
    // sections need every entry too, as the number of meshes decides which one a particle gets.
    LayOutMeshParticleVertices(plan);
    PlanMeshParticleSections(plan, ps, count);
}

// The mask wraps the slot into 0..3, so 4 means slot 0. Only the pointer is stored here; the
// cached data follows at the next PrepareMeshParticles.
void ParticleSystemRenderer::SetMesh(int slot, Mesh* mesh) { m_Meshes[slot & 3] = mesh; }
