/*
 * Turns per-object lighting and fade values into shader built-ins while a pass walks its nodes.
 * Each tracker's Init puts a neutral value in place and remembers that it did, so Init has to come
 * before Apply. Apply then skips a node whose value it knows to be current; otherwise it flushes
 * the batcher and writes. The flush has to come before the write, because the pending nodes were
 * gathered under the old value. The direct writers touch only the device's built-ins, not the
 * per-draw sheet.
 */
#include "Runtime/Camera/RenderLoops/PerObjectState.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // The top two bits tell vectors, matrices and textures apart in the sheet and the low 30 hold
    // the index, so vector 18 and matrix 18 get different names.
    constexpr int32_t kPerObjectVectorName = 1 << 30;
    constexpr int32_t kPerObjectMatrixName = 2 << 30;
    constexpr int32_t kPerObjectTextureName = 3 << 30;

    void SendPerObjectVector(RenderNodeBatcher& batcher, int index, const Vector4f& v)
    {
        batcher.GetBuiltins().vectors[index] = v;
        batcher.GetPerDrawSheet().SetVector(kPerObjectVectorName | index, v, 0);
    }

    int LODFadeKeyword(bool percentage)
    {
        static const int kPercentage = ShaderKeywords::GetOrCreate("LOD_FADE_PERCENTAGE");
        static const int kCrossfade = ShaderKeywords::GetOrCreate("LOD_FADE_CROSSFADE");
        return percentage ? kPercentage : kCrossfade;
    }

    // Keyword 70, for example, is bit 6 of word 1.
    void DisableKeywordBit(ShaderKeywordSet& set, int index) { set.words[index / 64] &= ~(1ull << (index % 64)); }
}

// A fade of -0.3 gives 16 * 0.3 = 4.8, so step 4 and the vector (0.3, 0.25, 0, 0).
Vector4f LODFadeVector(float fade)
{
    const float a = std::fabs(fade);
    const float steps = std::floor(16.0f * a);
    const float q = steps > 15.0f ? 0.9375f : steps / 16.0f;
    return Vector4f(a, q, 0.0f, 0.0f);
}

int LODFadeSign(float fade) { return fade == 0.0f ? 0 : (fade < 0.0f ? -1 : 1); }

void SetLODFadeKeywords(PassRenderContext& context, int sign)
{
    // Both bits are cleared first, so a fade that changes sign does not leave the two keywords on
    // together.
    DisableKeywordBit(context.keywords, LODFadeKeyword(true));
    DisableKeywordBit(context.keywords, LODFadeKeyword(false));
    if (sign == -1)
        context.keywords.Enable(LODFadeKeyword(true));
    else if (sign == 1)
        context.keywords.Enable(LODFadeKeyword(false));
}

void SetLODFadeDirect(GfxDevice& device, PassRenderContext& context, float fade)
{
    device.GetBuiltinValues().vectors[kBuiltinLODFade] = LODFadeVector(fade);
    SetLODFadeKeywords(context, LODFadeSign(fade));
}

void SHCoefficientsToVectors(const float sh[27], Vector4f out[7])
{
    for (int c = 0; c < 3; ++c)
    {
        const float* C = sh + 9 * c;
        // C[6] is split, as a 3z^2 - 1 basis needs: three times it goes to the second vector, and
        // minus it joins the constant term in w. With C[0] = 0.5 and C[6] = 0.1, w is 0.4 and the
        // second vector's z is 0.3.
        out[c] = Vector4f(C[3], C[1], C[2], C[0] - C[6]);
        out[3 + c] = Vector4f(C[4], C[5], 3.0f * C[6], C[7]);
    }
    out[6] = Vector4f(sh[8], sh[17], sh[26], 1.0f);
}

void WriteSHDirect(GfxDevice& device, const float sh[27])
{
    Vector4f v[7];
    SHCoefficientsToVectors(sh, v);
    for (int i = 0; i < 7; ++i)
        device.GetBuiltinValues().vectors[kBuiltinSHAr + i] = v[i];
}

void WriteSHToSheet(RenderNodeBatcher& batcher, const float sh[27])
{
    Vector4f v[7];
    SHCoefficientsToVectors(sh, v);
    batcher.GetPerDrawSheet().Reserve(7);
    for (int i = 0; i < 7; ++i)
        SendPerObjectVector(batcher, kBuiltinSHAr + i, v[i]);
}

// ---------------------------------------------------------------- lightmap scale/offset

void LightmapSTTracker::Init(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    BuiltinShaderValues& values = batcher.GetBuiltins();
    // Scale 1 and offset 0 leave coordinates unchanged; with the flag set below, leading nodes
    // without lightmaps send nothing.
    values.vectors[kBuiltinLightmapST] = Vector4f(1, 1, 0, 0);
    values.vectors[kBuiltinDynamicLightmapST] = Vector4f(1, 1, 0, 0);
    m_DefaultCurrent = true;
}

void LightmapSTTracker::Apply(const RenderNode& node)
{
    // Indices 0xFFFE and 0xFFFF both count as no lightmap, and the default applies only when
    // neither half names one or the mesh is statically batched.
    const uint32_t staticIndex = LightmapIndexWord(node) & 0xFFFF;
    const uint32_t dynamicIndex = LightmapIndexWord(node) >> 16;
    // A statically batched mesh has its lightmap coordinates baked in.
    if ((staticIndex > 0xFFFD && dynamicIndex > 0xFFFD) || static_cast<int32_t>(node.staticBatchMeshID) != 0)
    {
        if (m_DefaultCurrent)
            return;
        if (m_Batcher->HasPending())
            m_Batcher->Flush();
        SendPerObjectVector(*m_Batcher, kBuiltinLightmapST, Vector4f(1, 1, 0, 0));
        SendPerObjectVector(*m_Batcher, kBuiltinDynamicLightmapST, Vector4f(1, 1, 0, 0));
        m_DefaultCurrent = true;
        return;
    }
    // There is no comparison with the previous node on this path: each node that gets here flushes
    // and sends its own pair, even an equal one.
    m_DefaultCurrent = false;
    if (m_Batcher->HasPending())
        m_Batcher->Flush();
    SendPerObjectVector(*m_Batcher, kBuiltinLightmapST, node.lightmapST);
    SendPerObjectVector(*m_Batcher, kBuiltinDynamicLightmapST, node.realtimeLightmapST);
}

// ---------------------------------------------------------------- LOD fade

void LODFadeTracker::Init(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    m_Fade = 0.0f;
    batcher.GetBuiltins().vectors[kBuiltinLODFade] = Vector4f(0, 0, 0, 0);
}

// Compares with the last fade sent, not the last one seen, so small changes add up until they
// count.
void LODFadeTracker::Apply(float fade)
{
    const int a = LODFadeSign(m_Fade), b = LODFadeSign(fade);
    bool send = a != b;
    // Negative fades are resent on almost any change, positive ones only when the 1/16 step moves:
    // 0.50 to 0.55 stays at step 8 and is skipped, 0.50 to 0.57 reaches step 9 and is sent.
    if (!send && a == -1)
        send = std::fabs(m_Fade - fade) > 1e-6f;
    else if (!send && a == 1)
        send = std::trunc(16.0f * m_Fade) != std::trunc(16.0f * fade);
    if (!send)
        return;
    if (m_Batcher->HasPending())
        m_Batcher->Flush();
    SendPerObjectVector(*m_Batcher, kBuiltinLODFade, LODFadeVector(fade));
    m_Fade = fade;
}

// ---------------------------------------------------------------- SH

void SHTracker::Init(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    std::memset(m_Last, 0, sizeof(m_Last));
    WriteSHDirect(batcher.GetDevice(), m_Last);
}

void SHTracker::Apply(const float sh[27])
{
    // Bytes are compared, so 0.0 against -0.0 counts as a change.
    if (std::memcmp(sh, m_Last, sizeof(m_Last)) == 0)
        return;
    std::memcpy(m_Last, sh, sizeof(m_Last));
    if (m_Batcher->HasPending())
        m_Batcher->Flush();
    WriteSHToSheet(*m_Batcher, sh);
}

// ---------------------------------------------------------------- probe volumes

ProbeVolumeRecord::ProbeVolumeRecord()
{
    const float inf = std::numeric_limits<float>::infinity();
    extents[0] = extents[1] = extents[2] = inf;
}

// Goes through Write, so unlike the other trackers' Init it fills the per-draw sheet too. It does
// not flush, so no batch should be pending.
void ProbeVolumeTracker::Init(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    m_LastIndex = 0xFFFF;
    m_Current = ProbeVolumeRecord();
    Write(false);
}

void ProbeVolumeTracker::Apply(uint16_t index, const ProbeVolumeRecord* records, size_t recordCount)
{
    // 0xFFFF means no volume: the previous record stays in m_Current, and a change to that index
    // sends it with the enabled flag at 0.
    if (index != 0xFFFF && records && index < recordCount)
        m_Current = records[index];
    if (index == m_LastIndex)
        return;
    m_LastIndex = index;
    if (m_Batcher->HasPending())
        m_Batcher->Flush();
    Write(index != 0xFFFF);
}

void ProbeVolumeTracker::Write(bool enabled)
{
    const ProbeVolumeRecord& r = m_Current;
    Vector4f sizeInv(1, 1, 1, 0);
    const float lengthSq = r.extents[0] * r.extents[0] + r.extents[1] * r.extents[1] + r.extents[2] * r.extents[2];
    // Half over the half-size is one over the full size: an extent of 2 gives 0.25. A disabled
    // volume, or one shrunk to a point, keeps 1 instead.
    if (enabled && lengthSq > 1e-5f * 1e-5f)
        sizeInv = Vector4f(0.5f / r.extents[0], 0.5f / r.extents[1], 0.5f / r.extents[2], 0);
    SendPerObjectVector(*m_Batcher, kBuiltinProbeVolumeMin, Vector4f(r.centre[0] - r.extents[0], r.centre[1] - r.extents[1], r.centre[2] - r.extents[2], 0));
    SendPerObjectVector(*m_Batcher, kBuiltinProbeVolumeSizeInv, sizeInv);
    SendPerObjectVector(*m_Batcher, kBuiltinProbeVolumeParams, Vector4f(enabled ? 1.0f : 0.0f, r.globalSpace ? 1.0f : 0.0f, r.parameter, 0));
    BuiltinShaderValues& values = m_Batcher->GetBuiltins();
    values.matrices[kBuiltinProbeVolumeWorldToObjectMatrix] = r.worldToObject;
    m_Batcher->GetPerDrawSheet().SetMatrix(kPerObjectMatrixName | kBuiltinProbeVolumeWorldToObjectMatrix, r.worldToObject, 0);
    values.textures[kBuiltinProbeVolumeSHTexture].textureID = r.texture;
    m_Batcher->GetPerDrawSheet().SetTextureID(kPerObjectTextureName | kBuiltinProbeVolumeSHTexture, r.texture, 3);
}
