/*
 * Merges several mesh instances into one target mesh in two passes over the same records.
 * CombineVertices adds up the counts and channels, lays out the target, then writes each
 * instance's vertices one block after another, with skinning data when there is any.
 * CombineIndices then rebases each instance's triangles onto those blocks, so it needs the target
 * already filled from the same list in the same order. Both skip records through the same validity
 * test, which keeps their running vertex offsets in step.
 */
#include "Runtime/Graphics/Mesh/MeshCombiner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
// A record counts only if it has vertex data in memory, an existing sub-mesh and, when extra
// streams are given, the same vertex count in both meshes, since either one may be read for the
// same vertex index.
bool IsValid(const CombineInstance& r)
{
    if (!r.mesh || r.mesh->GetVertexCount() == 0 || !r.mesh->GetVertexData().GetData())
        return false;
    if (r.subMeshIndex < 0 || r.subMeshIndex >= r.mesh->GetSubMeshCount())
        return false;
    return !r.extraStreamsMesh || r.extraStreamsMesh->GetVertexCount() == r.mesh->GetVertexCount();
}

// The choice is made per channel: extra streams win where they carry the channel, and the base
// mesh supplies the rest.
const Mesh& SourceFor(const CombineInstance& r, int channel)
{
    if (r.extraStreamsMesh && r.extraStreamsMesh->GetVertexData().HasChannel(channel))
        return *r.extraStreamsMesh;
    return *r.mesh;
}

bool IsIdentityScaleOffset(const Vector4f& v) { return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f; }

// Only the sign is used: a negative value means the transform mirrors, which turns triangles
// inside out.
float Determinant3x3(const Matrix4x4f& m)
{
    const float* e = m.GetPtr();
    return e[0] * (e[5] * e[10] - e[9] * e[6]) - e[4] * (e[1] * e[10] - e[9] * e[2]) + e[8] * (e[1] * e[6] - e[5] * e[2]);
}
} // namespace

// The target must not also be a source, because it is cleared before the second loop reads the
// sources.
void CombineVertices(const std::vector<CombineInstance>& records, Mesh& target, const char* name, bool useTransforms)
{
    // Summed in 64 bits so that many large records cannot wrap around and slip under the limit
    // below.
    uint64_t total = 0;
    uint32_t channels = 1u << kShaderChannelVertex;
    VertexFormatRequest formats[kShaderChannelCount];
    std::copy(kDefaultVertexFormats, kDefaultVertexFormats + kShaderChannelCount, formats);
    bool skinned = false;
    size_t boneTotal = 0;
    for (const CombineInstance& r : records)
    {
        if (!IsValid(r))
            continue;
        total += r.mesh->GetVertexCount();
        uint32_t mask = r.mesh->GetChannelMask() | (r.extraStreamsMesh ? r.extraStreamsMesh->GetChannelMask() : 0);
        // A lightmap scale and offset needs a uv set to be baked into. When the mesh has only uv0,
        // the set is added here and filled from uv0 in the second loop.
        const bool hasUV0 = (mask >> kShaderChannelTexCoord0) & 1;
        if (hasUV0 && !((mask >> kShaderChannelTexCoord1) & 1) && !IsIdentityScaleOffset(r.lightmapScaleOffset))
            mask |= 1u << kShaderChannelTexCoord1;
        if (hasUV0 && !((mask >> kShaderChannelTexCoord2) & 1) && !IsIdentityScaleOffset(r.realtimeLightmapScaleOffset))
            mask |= 1u << kShaderChannelTexCoord2;
        channels |= mask;
        for (int c = kShaderChannelTexCoord0; c <= kShaderChannelTexCoord3; ++c)
        {
            const VertexData& vd = SourceFor(r, c).GetVertexData();
            int dim = vd.HasChannel(c) ? vd.GetChannel(c).dimension : 0;
            // A set that will be filled from uv0 takes uv0's width, so no components are cut off.
            if (!dim && c > kShaderChannelTexCoord0 && ((mask >> c) & 1) && vd.HasChannel(kShaderChannelTexCoord0))
                dim = vd.GetChannel(kShaderChannelTexCoord0).dimension;
            formats[c].dimension = (uint8_t)std::max<int>(formats[c].dimension, dim);
        }
        if (!r.mesh->GetBoneWeights().empty() && !r.mesh->GetBindposes().empty())
            skinned = true;
        boneTotal += r.mesh->GetBindposes().size();
    }
    // Widths never shrink from one set to the next, because a missing set is filled from a lower
    // one: with uv0 at 4 components, uv1 to uv3 get at least 4.
    for (int c = kShaderChannelTexCoord1; c <= kShaderChannelTexCoord3; ++c)
        formats[c].dimension = std::max(formats[c].dimension, formats[c - 1].dimension);
    // For example 40000 + 30000 vertices gives 0: the target ends up empty, the second loop copies
    // nothing, and CombineIndices then rejects any index.
    if (total > 65535)
        total = 0;   // 16-bit indices cannot reach more; callers keep batches within the limit
    target.Clear(false);
    target.ResizeVertices((uint32_t)total, channels, channels, formats);
    target.SetName(name);
    // Taken only after clearing and resizing, since the shared block is copy-on-write and its
    // storage is laid out by those calls.
    VertexData& out = target.GetSharedMeshData()->m_VertexData;
    std::vector<BoneInfluence> skin(skinned ? total : 0);
    std::vector<Matrix4x4f> bindPoses;
    std::vector<uint32_t> hashes;
    if (skinned)
        bindPoses.reserve(boneTotal), hashes.reserve(boneTotal);

    uint32_t offset = 0;
    for (const CombineInstance& r : records)
    {
        if (!IsValid(r) || total == 0)
            continue;
        const uint32_t n = r.mesh->GetVertexCount();
        const Matrix4x4f& m = r.transform;
        const TransformType kind = m.ComputeTransformType(0.00001f);
        Matrix4x4f normalMatrix = m;
        bool normalize = false;
        if (useTransforms)
        {
            if (kind & kNonUniformScaleTransform)
            {
                // Normals need the inverse transpose to stay perpendicular to the surface. With
                // scale (2,1,1), normal (1,1,0) becomes (0.5,1,0), still at right angles to the
                // edge (1,-1,0) stretched to (2,-1,0). The length changes, hence the normalize.
                m.InvertFull(normalMatrix);
                normalMatrix.Transpose();
                normalize = true;
            }
            else if (kind & kUniformScaleTransform)
            {
                // All axes share one scale, so dividing the 3x3 part by the X axis length leaves a
                // pure rotation or reflection and unit normals stay unit without a per-vertex
                // square root.
                const float s = Magnitude(m.GetAxisX());
                for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
                    normalMatrix[i] /= s;
            }
        }
        // Room for four floats per vertex, reused for every channel and packed tightly at that
        // channel's own width.
        std::vector<float> tmp((size_t)n * 4);
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!out.HasChannel(c))
                continue;
            uint8_t* dst = out.GetChannelPointer(c) + (size_t)offset * out.GetChannelStride(c);
            const uint32_t stride = out.GetChannelStride(c);
            const Mesh& src = SourceFor(r, c);
            const VertexData& sv = src.GetVertexData();
            const int dim = out.GetChannel(c).dimension;
            if (c == kShaderChannelColor)
            {
                // Instances without colours become white.
                std::vector<ColorRGBA32> colors(n, ColorRGBA32(255, 255, 255, 255));
                if (sv.HasChannel(c))
                    src.GetColors32(colors.data());
                for (uint32_t i = 0; i < n; ++i)
                    std::memcpy(dst + (size_t)i * stride, &colors[i], 4);
                continue;
            }
            if (c >= kShaderChannelTexCoord0 && c <= kShaderChannelTexCoord3)
            {
                // Falls back to the nearest lower uv set the source has; if there is none, the
                // zeros remain.
                int from = c;
                while (from >= kShaderChannelTexCoord0 && !sv.HasChannel(from))
                    --from;
                std::fill(tmp.begin(), tmp.end(), 0.0f);
                if (from >= kShaderChannelTexCoord0)
                    ExtractChannelAsFloats(sv, from, dim, tmp.data());
                const Vector4f* so = c == kShaderChannelTexCoord1 ? &r.lightmapScaleOffset : c == kShaderChannelTexCoord2 ? &r.realtimeLightmapScaleOffset : nullptr;
                for (uint32_t i = 0; i < n; ++i)
                {
                    float* uv = &tmp[(size_t)i * dim];
                    // Scale is in x and y, offset in z and w: uv (1,1) with (0.5,0.5,0.25,0)
                    // becomes (0.75,0.5).
                    if (so && dim >= 2 && !IsIdentityScaleOffset(*so))
                        uv[0] = uv[0] * so->x + so->z, uv[1] = uv[1] * so->y + so->w;
                    std::memcpy(dst + (size_t)i * stride, uv, (size_t)dim * 4);
                }
                continue;
            }
            const bool present = sv.HasChannel(c);
            if (present)
                ExtractChannelAsFloats(sv, c, dim, tmp.data());
            for (uint32_t i = 0; i < n; ++i)
            {
                float* v = &tmp[(size_t)i * dim];
                if (!present)
                {
                    // Another instance brought this channel into the layout, so a constant stands
                    // in: up for normals, +X with w = 1 for tangents. It is written without the
                    // transform.
                    const float normal[3] = {0, 1, 0}, tangent[4] = {1, 0, 0, 1};
                    std::memcpy(v, c == kShaderChannelTangent ? tangent : normal, (size_t)dim * 4);
                }
                else if (useTransforms)
                {
                    Vector3f p(v[0], v[1], v[2]);
                    if (c == kShaderChannelVertex)
                        p = m.MultiplyPoint3(p);
                    else if (c == kShaderChannelNormal)
                    {
                        p = normalMatrix.MultiplyVector3(p);
                        if (normalize)
                            p = NormalizeSafe(p);
                    }
                    else if (c == kShaderChannelTangent)
                    {
                        // Tangents lie in the surface, so under non-uniform scale they follow the
                        // matrix itself rather than the inverse transpose. The fourth component,
                        // the handedness, is left as read.
                        p = ((kind & kUniformScaleTransform) ? normalMatrix : m).MultiplyVector3(p);
                        if (kind & kNonUniformScaleTransform)
                            p = NormalizeSafe(p);
                    }
                    v[0] = p.x, v[1] = p.y, v[2] = p.z;
                }
                std::memcpy(dst + (size_t)i * stride, v, (size_t)dim * 4);
            }
        }
        if (skinned)
        {
            const std::vector<BoneInfluence>& w = r.mesh->GetBoneWeights();
            // Bone indices shift by the poses already gathered: after a first record with 20 bind
            // poses, bone 3 of the second becomes 23. It must be read before this record's poses
            // are appended.
            const uint32_t boneOffset = (uint32_t)bindPoses.size();
            for (uint32_t i = 0; i < n && !w.empty(); ++i)
            {
                BoneInfluence b = w[i];
                for (int k = 0; k < 4; ++k)
                    b.boneIndex[k] += (int32_t)boneOffset;
                skin[offset + i] = b;
            }
            const std::vector<Matrix4x4f>& poses = r.mesh->GetBindposes();
            bindPoses.insert(bindPoses.end(), poses.begin(), poses.end());
            std::vector<uint32_t>& h = r.mesh->GetBoneNameHashes();
            // Hashes stay parallel to the bind poses; a record whose counts differ contributes
            // zeros so that later entries keep their positions.
            if (h.size() == poses.size())
                hashes.insert(hashes.end(), h.begin(), h.end());
            else
                hashes.insert(hashes.end(), poses.size(), 0u);
        }
        offset += n;
    }
    if (skinned)
    {
        target.SetBindposes(bindPoses.data(), bindPoses.size());
        target.GetBoneNameHashes() = hashes;
        target.SetBoneWeights(skin.data(), skin.size());
        // The first record with a mesh supplies the root bone, even if it added no vertices.
        for (const CombineInstance& r : records)
            if (r.mesh)
            {
                target.SetRootBoneNameHash(r.mesh->GetRootBoneNameHash());
                break;
            }
    }
    target.RecalculateBounds();
    target.SetChannelsDirty(channels, false);
}

// Returns false when an index does not fit. With merge all triangles share one sub-mesh; otherwise
// each record gets its own.
bool CombineIndices(const std::vector<CombineInstance>& records, Mesh& target, bool merge, bool useRecordVertexOffsets)
{
    std::vector<std::vector<uint32_t>> perRecord(records.size());
    uint32_t running = 0;
    bool fits = true;
    std::vector<uint32_t> merged;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const CombineInstance& r = records[i];
        if (!IsValid(r))
            continue;
        std::vector<uint32_t> tris;
        r.mesh->GetTrianglesOnly(tris, r.subMeshIndex);
        const uint32_t base = useRecordVertexOffsets ? r.vertexOffset : running;
        // Advances for every valid record, even one without triangles, because its vertices still
        // occupy a block.
        running += r.mesh->GetVertexCount();
        // Reversing the whole list flips every triangle's winding: 0 1 2 3 4 5 becomes 5 4 3 2 1
        // 0. The triangle order is reversed too.
        if (Determinant3x3(r.transform) < 0.0f)
            std::reverse(tris.begin(), tris.end());
        for (uint32_t& t : tris)
        {
            t += base;
            // One bad index fails the whole batch, and nothing is written to the target until all
            // records have been checked.
            fits = fits && t <= 0xFFFF && t < target.GetVertexCount();
        }
        if (merge)
            merged.insert(merged.end(), tris.begin(), tris.end());
        else
            perRecord[i] = std::move(tris);
    }
    if (!fits)
    {
        ErrorStringObject("Combined mesh indices do not fit the combined vertices (more than 65535 vertices in one batch)", target.GetInstanceID());
        target.SetSubMeshCount(1, false);
        return false;
    }
    if (merge)
    {
        target.SetSubMeshCount(1, false);
        target.SetIndices(merged.data(), (uint32_t)merged.size(), 0, kPrimitiveTriangles, 0);
        return true;
    }
    // Skipped and empty records keep an empty sub-mesh, so sub-mesh i always belongs to record i.
    target.SetSubMeshCount((int)records.size(), false);
    for (size_t i = 0; i < records.size(); ++i)
        if (!perRecord[i].empty())
            target.SetIndices(perRecord[i].data(), (uint32_t)perRecord[i].size(), (int)i, kPrimitiveTriangles, 0);
    return true;
}
