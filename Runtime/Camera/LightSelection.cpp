/*
 * Sorts the lights listed for one object into a main light, per-pixel lights, per-vertex lights
 * and a spherical-harmonics remainder, and writes them into the object's light block. The entries
 * are walked once, best first, so where a light lands depends on how many were taken before it.
 * After the walk come the cross-fades, which compare an entry's importance with its neighbours',
 * then the copy into the block and finally the light-probe SH. The block keeps raw pointers into
 * the culling output, which must stay alive and unmoved while the block is used. List mode returns
 * early with a plain list.
 */
#include "Runtime/Camera/LightSelection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Graphics/Lighting/LightProbes.h"

namespace
{
constexpr int kListModeLightCount = 8;
constexpr int kMaxVertexLights = 4;
constexpr float kRenderModeBoundary = 1000.0f;

float ClampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Entries h - 1 and h + 1 on one side of a render-mode boundary: how far h lies between them.
inline bool SelectionFadeBetween(const ForwardLightPair* e, int n, int h, float& fade)
{
    // Both neighbours must exist, so the first and the last entry never get a fade; on false the
    // caller's value is left alone.
    if (h < 1 || h >= n - 1)
        return false;
    // Importances of 1000.4 and 0.3 are 1000.1 apart, which means the neighbours belong to
    // different render modes and cannot be blended.
    if (e[h - 1].importance - e[h + 1].importance >= kRenderModeBoundary)
        return false;
    // Importances 0.9, 0.5 and 0.4 give 0.1 / 0.501, about 0.2; an entry level with its successor
    // gets 0. The 0.001 keeps the division defined when all three are equal and, for sorted
    // entries, holds the result just under 1.
    fade = ClampUnit((e[h].importance - e[h + 1].importance) / (e[h - 1].importance - e[h + 1].importance + 0.001f));
    return true;
}
} // namespace

// Automatic sits in the middle with important 1000 above and not-important 1000 below; other modes
// get no bias. SelectionFadeBetween relies on this step to recognise a change of mode.
float RenderModeImportanceBias(int32_t mode)
{
    switch (mode)
    {
        case kLightRenderImportant: return kRenderModeBoundary;
        case kLightRenderNotImportant: return -kRenderModeBoundary;
        default: return 0.0f;
    }
}

// Dividing by the squared range makes the falloff relative to the light's reach: half way out
// gives 1 / 7.25, about 0.14, and the full range gives 1 / 26. Each r2 must be non-zero.
void LightImportanceAttenuation(const float d2[4], const float r2[4], float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 1.0f / (25.0f * d2[i] / r2[i] + 1.0f);
}

// Usage 1 without a baked probe or tetrahedra returns false, so the object falls back to the
// ambient SH. Other non-zero usages return true, and SelectObjectLights then adds neither ambient
// nor probe SH for them.
bool ObjectUsesLightProbes(const LightSelectionObject& object, const LightSelectionParameters& params)
{
    if ((params.flags & kLightSelectLightmapped) || object.lightProbeUsage == 0 || !(params.probeFlags & kLightProbesPresent))
        return false;
    // Blending needs the tetrahedra to find the probes around the object; a probe of its own does not.
    return object.lightProbeUsage != 1 || object.bakedProbe >= 0 || (params.probeFlags & kLightProbeTetrahedraPresent);
}

void AddLightToSH(const AABB& bounds, const SharedLightData& light, float sh[27], float weight)
{
    Vector3f direction;
    ColorRGBAf colour = light.m_FinalColorLinear;
    if (light.m_Type == kLightDirectional)
        direction = -light.m_LightToWorld.GetAxisZ();
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - bounds.m_Center;
        const float length2 = Dot(toLight, toLight);
        // A light at the centre has no direction to normalise, so it gets a zero vector instead of
        // a division by zero.
        direction = length2 > 1e-5f ? toLight * (1.0f / std::sqrt(length2)) : Vector3f(0, 0, 0);
        const float range = light.m_Type == kLightArea ? light.m_AreaRange : light.m_Range;
        const float r2 = range * range;
        const float e2 = Dot(bounds.m_Extent, bounds.m_Extent);
        // The light counts as no nearer than the length of the extent. With r2 = 1, e2 = 4 and the
        // light at the centre this gives 1 / 101, which the share below cuts to a quarter.
        float attenuation = r2 > 0.0f ? 1.0f / (std::max(length2, e2) * 25.0f / r2 + 1.0f) : 0.0f;
        // An object larger than the light's reach takes only the share the light covers.
        if (r2 < e2)
            attenuation *= r2 / e2;
        colour = colour * attenuation;
    }
    SphericalHarmonicsL2 add;
    add.Clear();
    add.AddDirectionalLight(direction, colour * weight);
    for (int i = 0; i < 27; ++i)
        sh[i] += add.sh[i];
}

void SelectObjectLights(ObjectLightBlock& block, const ForwardLightPair* entries, size_t entryCount, const LightCullingOutput& culled,
                        const LightSelectionObject& object, bool dropOffScreen, const LightSelectionParameters& params)
{
    const uint32_t flags = params.flags;
    // Without bounds the object is treated as a point at the world origin, both for light
    // attenuation and for the probe lookup.
    static const AABB kNoBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    const AABB& bounds = object.bounds ? *object.bounds : kNoBounds;
    // Off-screen lights leave the list when the caller asks (never in list mode).
    std::vector<ForwardLightPair> filtered;
    // The filtered copy keeps the order of the entries. It is declared outside this branch because
    // entries points into it for the rest of the function.
    if (!(flags & kLightSelectListMode) && dropOffScreen && entryCount > 0)
    {
        filtered.reserve(entryCount);
        for (size_t i = 0; i < entryCount; ++i)
        {
            const int32_t index = entries[i].lightIndex;
            if (index >= 0 && static_cast<size_t>(index) < culled.lights.size() && !culled.lights[static_cast<size_t>(index)].offScreen)
                filtered.push_back(entries[i]);
        }
        entries = filtered.data();
        entryCount = filtered.size();
    }

    block.mainLight = nullptr;
    block.culledMainLight = nullptr;
    block.pixelLightCount = block.vertexLightCount = 0;
    block.lastPixelLightFade = block.lastVertexLightFade = 1.0f;
    block.probeOcclusion = 1.0f;
    block.listMode = (flags & kLightSelectListMode) != 0;
    const CulledLight* const culledLights = culled.lights.data();
    const uint32_t culledCount = static_cast<uint32_t>(culled.lights.size());
    // Captures entries by value, so it has to be created after the filter has replaced them. A
    // negative index becomes a huge unsigned one and fails the same range check.
    auto lightAt = [entries, culledLights, culledCount](size_t entry) -> const CulledLight* {
        const uint32_t index = static_cast<uint32_t>(entries[entry].lightIndex);
        if (index >= culledCount)
            return nullptr;
        const CulledLight* l = culledLights + index;
        return l->lightData ? l : nullptr;
    };

    if (block.listMode)
    {
        std::memset(block.sh, 0, sizeof(block.sh));
        int count = 0;
        // Entries without a usable light are passed over without using up one of the eight places.
        for (size_t j = 0; j < entryCount && count < kListModeLightCount; ++j)
            if (const CulledLight* l = lightAt(j))
            {
                block.lights[count] = l->lightData;
                block.culledLights[count] = l;
                ++count;
            }
        block.vertexLightCount = count;
        return;
    }

    const bool lightmapped = (flags & kLightSelectLightmapped) != 0;
    const uint32_t layerBit = 1u << (object.layer & 31u);
    const CulledLight* main = nullptr;
    if (culled.hasMainLight && !culled.lights.empty() && culled.lights[0].lightData && (culled.lights[0].cullingMask & layerBit) &&
        !culled.lights[0].hasCookie)
        main = &culled.lights[0];

    const bool usesProbes = ObjectUsesLightProbes(object, params);
    // Ambient goes in first only for objects without probes; the others start from zero, since the
    // probe SH added at the end takes its place.
    if (!usesProbes && params.ambientSH)
        std::memcpy(block.sh, params.ambientSH, sizeof(block.sh));
    else
        std::memset(block.sh, 0, sizeof(block.sh));

    const CulledLight* pixel[ObjectLightBlock::kMaxLights];
    // One slot more than is ever copied out, so the fade below can shift four lights down and
    // still insert one in front.
    const CulledLight* vertex[kMaxVertexLights + 1];
    int P = 0, V = 0;
    const int n = static_cast<int>(std::min<size_t>(entryCount, 0x7FFFFFFF));
    if (!(flags & kLightSelectNoAdditionalLights))
    {
        int h = -1;
        const bool noPixel = (flags & kLightSelectNoAdditionalPixelLights) != 0;
        for (int j = 0; j < n; ++j)
        {
            const CulledLight* L = lightAt(static_cast<size_t>(j));
            if (!L)
                continue;
            // Such a light cannot be promoted to main light below; it has to compete for a pixel
            // slot instead.
            const bool realtimeOnLightmapped = lightmapped && L->lightmapMode == 0;
            if (!realtimeOnLightmapped && entries[j].lightIndex == 0 && main)
                continue;
            // The main light never counts a second time (a lightmapped object's realtime main light would).
            if (L == main)
                continue;
            // The entries are in order, so the first directional light that qualifies becomes the
            // main light, and it takes nothing from the pixel budget.
            if (!main && L->type == kLightDirectional && L->renderMode != kLightRenderNotImportant && !L->hasCookie && !realtimeOnLightmapped)
            {
                main = L;
                continue;
            }
            const bool automatic = L->renderMode == kLightRenderAuto || L->renderMode == 3;
            // Important lights ignore the limit but still count towards it: with a limit of 2 and
            // three important lights, all three are per-pixel and no automatic one follows. The
            // cap leaves room for four vertex lights in the block.
            const bool asPixel = !noPixel && P < ObjectLightBlock::kMaxLights - kMaxVertexLights &&
                                 (L->renderMode == kLightRenderImportant || (automatic && P < params.pixelLightLimit));
            if (asPixel)
            {
                pixel[P++] = L;
                // Remembers the entry that used up the budget. An important light in that place
                // sets nothing, so it does not fade.
                if (automatic && P == params.pixelLightLimit)
                    h = j;
            }
            else if (lightmapped)
                continue;
            else if (L->type == kLightDirectional || V >= kMaxVertexLights)
                AddLightToSH(bounds, *L->lightData, block.sh, 1.0f);
            else
                vertex[V++] = L;
        }

        int k = P + V - 1;
        float fade = 1.0f;
        if (h >= 0 && SelectionFadeBetween(entries, n, h, fade))
        {
            block.lastPixelLightFade = fade;
            if (!lightmapped)
            {
                const CulledLight* faded = lightAt(static_cast<size_t>(h));
                if (faded->type == kLightDirectional)
                    AddLightToSH(bounds, *faded->lightData, block.sh, 1.0f - fade);
                else
                {
                    // The light fades in as the first vertex light while it fades out as the last pixel light.
                    for (int v = V; v > 0; --v)
                        vertex[v] = vertex[v - 1];
                    // With fewer than four vertex lights the last one stays last and k still fits.
                    // With four, the shift pushes the last into the spare slot, which is not
                    // copied, so k steps back by one.
                    vertex[0] = faded;
                    if (V == kMaxVertexLights)
                        --k;
                    else
                        ++V;
                }
            }
        }
        if (V > 0)
        {
            float vertexFade = 1.0f;
            if (SelectionFadeBetween(entries, n, k, vertexFade))
                block.lastVertexLightFade = vertexFade;
        }
    }

    if (main)
    {
        block.mainLight = main->lightData;
        block.culledMainLight = main;
    }
    block.pixelLightCount = P;
    block.vertexLightCount = V;
    // Pixel lights come first and vertex lights follow from index P; ApplyObjectLightBlock finds
    // them by that offset.
    for (int i = 0; i < P; ++i)
    {
        block.lights[i] = pixel[i]->lightData;
        block.culledLights[i] = pixel[i];
    }
    for (int i = 0; i < V; ++i)
    {
        block.lights[P + i] = vertex[i]->lightData;
        block.culledLights[P + i] = vertex[i];
    }

    if (usesProbes && object.lightProbeUsage == 1 && params.probes)
    {
        float probeSH[27];
        int scratch = 0;
        // The search updates the object's hint in place, so the next lookup can start from there;
        // without one a local value is used and forgotten.
        int& hint = object.probeHint ? *object.probeHint : scratch;
        // A probe index past the set (the probes changed since it was given) blends as usual.
        if (object.bakedProbe < 0 || !GetLightProbeSH(*params.probes, object.bakedProbe, probeSH))
            InterpolateLightProbe(*params.probes, bounds.m_Center, hint, probeSH);
        // Added rather than copied, because the SH may already hold lights that found no pixel or
        // vertex slot.
        for (int i = 0; i < 27; ++i)
            block.sh[i] += probeSH[i];
        // Baked occlusion of the main light is not stored with this engine's probe sets.
        block.probeOcclusion = 1.0f;
    }
}
