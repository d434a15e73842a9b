/*
 * Holds the enabled reflection probes, picks the ones a renderer samples and runs the updates of
 * real-time probes. Update requests renders for probes that refresh on their own, rebuilds the
 * culling data from the records and then processes requests through the installed renderer.
 * GetRendererBlendInfo reads that culling data and returns two probe slots and a blend factor. A
 * record's cullingIndex links it to the culling arrays and is valid until the next rebuild, while
 * updatePending, inProgress and poolEntry carry an update across frames. The manager stores plain
 * pointers, so a record has to be removed before it is freed.
 */
#include "Runtime/Camera/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/Image/PixelAccess.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Serialize/PPtr.h"

const char* const kUnknownProbeModeMessage = "Unknown probe mode: %d";
const char* const kDisabledProbeUpdateMessage = "Attempting to update a disabled Reflection Probe. Action will be ignored.";
const char* const kMinimumProbeResolutionMessage =
    "The minimum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when baking the cubemap.";
const char* const kMaximumProbeResolutionMessage =
    "The maximum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when baking the cubemap.";

namespace
{
enum : int
{
    kProbeMinResolution = 16,
    kProbeMaxResolution = 2048,
};

Texture* ProbeTextureObject(InstanceID id) { return id ? PPtr<Texture>::FromInstanceID(id) : nullptr; }

// Intensity counts only when there is a texture; the black fallback gets plain decode values. The
// linear flag needs both a linear project and a texture whose stored colour space is not 0.
Vector4f ProbeDecode(const Texture* texture, float intensity)
{
    TextureDecodeValues v;
    if (texture)
        v = GetTextureDecodeValuesWithIntensity(0, GetActiveColorSpace() == kLinearColorSpace && texture->GetStoredColorSpace() != 0, intensity);
    else
        v = GetTextureDecodeValues(0, false);
    return Vector4f(v.x, v.y, v.z, v.w);
}

int32_t ProbeBlackCubeID()
{
    const Cubemap* black = GetBuiltinBlackCube();
    return black ? static_cast<const Texture*>(black)->GetTextureID() : 0;
}

int32_t ProbeBlack2DID()
{
    const Texture2D* black = GetBuiltinBlackTexture();
    return black ? static_cast<const Texture*>(black)->GetTextureID() : 0;
}

// Extents are half sizes, hence the factor 2 * 2 * 2 = 8: extents (1, 2, 3) give 48. The floor
// lets GetBlendInfo divide by the volume of a flat renderer.
float ProbeBoxVolume(const Vector3f& extents) { return std::max(8.0f * extents.x * extents.y * extents.z, 0.00001f); }

// Shared faces count as inside, so two equal boxes lie inside each other.
bool ProbeBoxInside(const AABB& inner, const AABB& outer)
{
    const Vector3f imin = inner.GetMin(), imax = inner.GetMax(), omin = outer.GetMin(), omax = outer.GetMax();
    return imin.x >= omin.x && imin.y >= omin.y && imin.z >= omin.z && imax.x <= omax.x && imax.y <= omax.y && imax.z <= omax.z;
}

// One probe that may light a renderer. The weight is the volume of the overlap, or 1 for a probe
// forced by an anchor.
struct ProbeCandidate
{
    int index;
    float weight;
    int importance;
};

ReflectionProbeManager* s_ReflectionProbeManager = nullptr;
} // namespace

namespace
{
// A new active scene leaves no pooled probe texture behind.
void ReflectionProbesActiveSceneChanged(int, int)
{
    if (s_ReflectionProbeManager)
        s_ReflectionProbeManager->ReleasePool(true);
}
} // namespace

ReflectionProbeManager& GetReflectionProbeManager()
{
    // The scene callback is registered together with the creation, so it is registered once per
    // manager; DestroyReflectionProbeManager undoes both.
    if (!s_ReflectionProbeManager)
    {
        s_ReflectionProbeManager = new ReflectionProbeManager();
        GetEngineCallbacks().activeSceneChanged.Register(&ReflectionProbesActiveSceneChanged);
    }
    return *s_ReflectionProbeManager;
}

ReflectionProbeManager* GetReflectionProbeManagerIfExists() { return s_ReflectionProbeManager; }

void DestroyReflectionProbeManager()
{
    if (!s_ReflectionProbeManager)
        return;
    GetEngineCallbacks().activeSceneChanged.Unregister(&ReflectionProbesActiveSceneChanged);
    // The probe records may outlive the manager, so their pool indices are reset before it goes.
    s_ReflectionProbeManager->ReleasePool(false);
    delete s_ReflectionProbeManager;
    s_ReflectionProbeManager = nullptr;
}

bool RenderNodeUsesLightProbes(const RenderNode& node, int probeMode, uint32_t proxySwitch)
{
    // Indices from 0xFFFE up count as no lightmap. A node with either kind of lightmap takes no
    // light probes, whatever its flags say.
    if (node.lightmapIndex < 0xFFFE || node.realtimeLightmapIndex < 0xFFFE)
        return false;
    // Two ways lead to true: a nonzero usage while probeMode is 1, or the proxy volume bit while
    // bit 0 of proxySwitch is set.
    const uint32_t usage = (node.rendererFlags >> kLightProbeUsageShift) & 3u;
    return (usage != 0 && probeMode == 1) || ((node.rendererFlags & kLightProbeProxyVolumeNodeBit) && (proxySwitch & 1u));
}

// Works from values stored in the node, such as the anchor found by ResolveProbeAnchor, so no
// scene object is touched here. Usage Off copies the default record and skips the probe search.
void ReflectionProbeManager::GetRendererBlendInfo(const ReflectionProbeCullingData& data, const RenderNode& node, const ReflectionBlendInfo& defaultRecord,
                                                  ReflectionBlendInfo& out)
{
    const int usage = static_cast<int>((node.rendererFlags >> kReflectionProbeUsageShift) & 3u);
    if (usage == kReflectionProbeUsageOff)
    {
        out = defaultRecord;
        return;
    }
    GetBlendInfo(data, node.probeAnchorBox, node.probeAnchorIndex, node.probeAnchorImportance, usage, out);
}

// An anchor has one of two effects. If its game object carries an indexed cube probe, that probe
// is forced on the renderer; otherwise the renderer's box is moved to the anchor, so probes are
// chosen as if it stood there. An index of -1 tells GetBlendInfo that no probe is forced.
const ReflectionProbeRecord* ReflectionProbeManager::ResolveProbeAnchor(const Transform* anchor, const AABB& rendererBox, AABB& outBox,
                                                                        int16_t& anchorIndex, int16_t& anchorImportance) const
{
    anchorIndex = -1;
    anchorImportance = -1;
    outBox = rendererBox;
    if (!anchor)
        return nullptr;
    if (const GameObject* go = anchor->GetGameObjectPtr())
    {
        const InstanceID owner = go->GetInstanceID();
        // Only cube probes that hold a place in the culling arrays qualify, since the index is
        // later used to look up their bounds and entry.
        for (const ReflectionProbeRecord* p : m_Probes)
            if (p->gameObject == owner && p->type == kReflectionProbeCube && p->cullingIndex != -1)
            {
                // Index and importance go out as 16-bit values, so both must fit that range.
                anchorIndex = static_cast<int16_t>(p->cullingIndex);
                anchorImportance = static_cast<int16_t>(p->importance);
                return p;
            }
    }
    // No terrain module: the anchor only moves the box.
    outBox = AABB(anchor->GetPosition(), rendererBox.m_Extent);
    return nullptr;
}

// Patches the texture and decode values of one culling entry in place, leaving bounds and position
// as the last rebuild set them. An id of 0, or one that does not resolve, selects the black
// texture; Render uses this to hide probes from each other.
void ReflectionProbeManager::SetProbeTexture(const ReflectionProbeRecord& probe, InstanceID textureID)
{
    if (probe.cullingIndex < 0)
        return;
    const size_t i = static_cast<size_t>(probe.cullingIndex);
    const Texture* texture = ProbeTextureObject(textureID);
    if (probe.type == kReflectionProbeCube && i < m_Culling.cubeEntries.size())
    {
        m_Culling.cubeEntries[i].textureID = texture ? texture->GetTextureID() : ProbeBlackCubeID();
        m_Culling.cubeEntries[i].decode = ProbeDecode(texture, probe.intensity);
    }
    else if (probe.type == kReflectionProbeCard && i < m_Culling.cardEntries.size())
    {
        m_Culling.cardEntries[i].textureID = texture ? texture->GetTextureID() : ProbeBlack2DID();
        m_Culling.cardEntries[i].decode = ProbeDecode(texture, probe.intensity);
    }
}

// The indices are reset before the renderer clears its pool, so the next RenderFaces claims a
// fresh entry instead of using an old slot number.
void ReflectionProbeManager::ReleasePool(bool destroyTextures)
{
    for (ReflectionProbeRecord* p : m_Probes)
        p->poolEntry = -1;
    if (m_Renderer)
        m_Renderer->ReleasePool(destroyTextures);
}

void ReflectionProbeManager::SetDefaultReflection(InstanceID texture, float intensity)
{
    m_DefaultTexture = texture;
    m_DefaultIntensity = intensity;
    // The default texture and intensity are baked into the default blend record, so a change shows
    // only after a rebuild.
    RebuildCullingData();
}

InstanceID ReflectionProbeManager::GetDefaultReflectionTexture() const
{
    if (ProbeTextureObject(m_DefaultTexture))
        return m_DefaultTexture;
    const Cubemap* black = GetBuiltinBlackCube();
    return black ? static_cast<const Object*>(black)->GetInstanceID() : 0;
}

// Null and repeated additions are ignored. The probe gets its cullingIndex at the next rebuild and
// cannot light a renderer before that.
void ReflectionProbeManager::AddProbe(ReflectionProbeRecord* probe)
{
    if (probe && !IsEnabled(probe))
        m_Probes.push_back(probe);
}

void ReflectionProbeManager::RemoveProbe(ReflectionProbeRecord* probe)
{
    m_Probes.erase(std::remove(m_Probes.begin(), m_Probes.end(), probe), m_Probes.end());
    // Requests hold a raw probe pointer that Run dereferences, so those of a removed probe must
    // leave both lists with it.
    auto gone = [probe](const Request& r) { return r.probe == probe; };
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(), gone), m_Immediate.end());
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), gone), m_Queue.end());
    if (probe)
        probe->cullingIndex = -1;
}

// Compares addresses and never reads through the pointer.
bool ReflectionProbeManager::IsEnabled(const ReflectionProbeRecord* probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), probe) != m_Probes.end();
}

InstanceID ReflectionProbeManager::GetProbeTexture(const ReflectionProbeRecord& probe) const
{
    switch (probe.mode)
    {
        case kReflectionProbeBaked: return probe.bakedTexture;
        case kReflectionProbeCustom: return probe.customBakedTexture;
        case kReflectionProbeRealtime:
            // All three conditions must hold: an id, a finished update behind the valid flag, and
            // an object that still resolves. Until then the probe shows black. Baked and custom
            // ids are returned unchecked, and the callers that look them up fall back to black
            // themselves.
            if (probe.realtimeTexture && probe.realtimeTextureValid && ProbeTextureObject(probe.realtimeTexture))
                return probe.realtimeTexture;
            if (const Cubemap* black = GetBuiltinBlackCube())
                return static_cast<const Object*>(black)->GetInstanceID();
            return 0;
        default: ErrorStringObject(FormatString(kUnknownProbeModeMessage, probe.mode).c_str(), probe.instanceID); return 0;
    }
}

AABB ReflectionProbeManager::GetProbeBounds(const ReflectionProbeRecord& probe)
{
    const Vector3f& s = probe.boxSize;
    // The absolute value keeps extents positive for a negative size: (-4, 2, 6) gives (2, 1, 3).
    // The probe's rotation plays no part, so the box stays axis-aligned.
    return AABB(probe.position + probe.boxOffset, Vector3f(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)) * 0.5f);
}

// Rebuilds the arrays from the records in list order. Bounds and entries are pushed in pairs and
// share one index, while cubes and cards are counted apart: cube, card, cube get the indices 0, 0
// and 1.
void ReflectionProbeManager::RebuildCullingData()
{
    ReflectionProbeCullingData& d = m_Culling;
    d.cubeBounds.clear();
    d.cubeEntries.clear();
    d.cardBounds.clear();
    d.cardEntries.clear();
    d.cubeBounds.reserve(m_Probes.size());
    d.cubeEntries.reserve(m_Probes.size());

    // Both slots of the default record: the default reflection everywhere.
    const Texture* defaultTexture = ProbeTextureObject(m_DefaultTexture);
    ReflectionProbeSlot slot;
    slot.boxCenter = Vector3f(0, 0, 0);
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite extents put any renderer inside the default box. Box projection has to stay 0 for
    // this slot, because merging an infinite box in GetBlendInfo would add opposite infinities and
    // give NaN.
    slot.boxExtents = Vector3f(inf, inf, inf);
    slot.textureID = static_cast<float>(defaultTexture ? defaultTexture->GetTextureID() : ProbeBlackCubeID());
    slot.decode = ProbeDecode(defaultTexture, m_DefaultIntensity);
    slot.probePosition = Vector3f(0, 0, 0);
    slot.boxProjection = 0.0f;
    d.defaultBlend = ReflectionBlendInfo();
    // With the same slot twice, the result is the default reflection whatever the blend factor.
    d.defaultBlend.probes[0] = d.defaultBlend.probes[1] = slot;
    d.defaultBlend.blendFactor = 0.0f;

    for (ReflectionProbeRecord* p : m_Probes)
    {
        // Reset first, so a probe that is neither cube nor card ends without an index.
        p->cullingIndex = -1;
        const Texture* texture = ProbeTextureObject(GetProbeTexture(*p));
        if (p->type == kReflectionProbeCube)
        {
            p->cullingIndex = static_cast<int32_t>(d.cubeBounds.size());
            d.cubeBounds.push_back(GetProbeBounds(*p));
            ReflectionProbeCubeEntry e;
            e.textureID = texture ? texture->GetTextureID() : ProbeBlackCubeID();
            e.decode = ProbeDecode(texture, p->intensity);
            e.position = p->position;
            e.boxProjection = p->boxProjection ? 1.0f : 0.0f;
            e.importance = p->importance;
            d.cubeEntries.push_back(e);
        }
        else if (p->type == kReflectionProbeCard)
        {
            p->cullingIndex = static_cast<int32_t>(d.cardBounds.size());
            d.cardBounds.push_back({p->position, p->rotation.GetAxisZ()});
            ReflectionProbeCardEntry e;
            // Dividing the axis by the scale turns a dot product into card units: with scale 4, a
            // point 4 units along the axis gives 1. RenderCard applies the same 0.01 floor to its
            // view.
            e.right = p->rotation.GetAxisX() / std::max(p->lossyScale.x, 0.01f);
            e.up = p->rotation.GetAxisY() / std::max(p->lossyScale.y, 0.01f);
            e.textureID = texture ? texture->GetTextureID() : ProbeBlack2DID();
            e.decode = ProbeDecode(texture, p->intensity);
            d.cardEntries.push_back(e);
        }
    }
}

// Starts from the default record, gathers the cube probes that touch the renderer, ranks them and
// writes the best two into the slots. A slot without a candidate keeps the default reflection. The
// blend factor is the share of the first slot.
void ReflectionProbeManager::GetBlendInfo(const ReflectionProbeCullingData& data, const AABB& rendererBox, int anchorIndex, int anchorImportance, int usage,
                                          ReflectionBlendInfo& out)
{
    out = data.defaultBlend;
    if (data.cubeBounds.empty())
        return;
    std::vector<ProbeCandidate> candidates;
    if (anchorIndex != -1)
    {
        // An index outside the arrays leaves the default record as the answer.
        if (anchorIndex < 0 || static_cast<size_t>(anchorIndex) >= data.cubeBounds.size())
            return;
        // The anchor's probe is taken without an overlap test, and Simple usage gives it the full
        // factor of 1.
        candidates.push_back({anchorIndex, 1.0f, anchorImportance});
        usage = kReflectionProbeUsageSimple;
    }
    else
    {
        const Vector3f rmin = rendererBox.GetMin(), rmax = rendererBox.GetMax();
        for (size_t i = 0; i < data.cubeBounds.size(); ++i)
        {
            const Vector3f bmin = data.cubeBounds[i].GetMin(), bmax = data.cubeBounds[i].GetMax();
            const Vector3f lo = Max(rmin, bmin), hi = Min(rmax, bmax);
            // The comparison is strict, so boxes that merely touch still count as overlapping.
            if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z)
                continue;
            // The floor keeps the weight above zero for flat overlaps, so w1 > 0 below means that
            // a second candidate exists.
            const float volume = std::max((hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z), 0.00001f);
            candidates.push_back({static_cast<int>(i), volume, data.cubeEntries[i].importance});
        }
        if (candidates.empty())
            return;
        const Vector3f centre = rendererBox.m_Center;
        // Importance outranks overlap, and overlap outranks the distance from the probe box's
        // centre to the renderer's. A small but important probe therefore beats a large one that
        // covers the whole renderer.
        std::sort(candidates.begin(), candidates.end(), [&](const ProbeCandidate& a, const ProbeCandidate& b) {
            if (a.importance != b.importance)
                return a.importance > b.importance;
            const float dw = a.weight - b.weight;
            if (dw * dw > 0.00001f)
                return a.weight > b.weight;
            return SqrMagnitude(data.cubeBounds[static_cast<size_t>(a.index)].m_Center - centre) <
                   SqrMagnitude(data.cubeBounds[static_cast<size_t>(b.index)].m_Center - centre);
        });
    }
    // With a single candidate the second slot stays the default, which is what BlendAndDefault
    // usage fades to.
    for (size_t s = 0; s < 2 && s < candidates.size(); ++s)
    {
        const size_t i = static_cast<size_t>(candidates[s].index);
        const ReflectionProbeCubeEntry& e = data.cubeEntries[i];
        ReflectionProbeSlot& slot = out.probes[s];
        slot.boxCenter = data.cubeBounds[i].m_Center;
        slot.boxExtents = data.cubeBounds[i].m_Extent;
        slot.textureID = static_cast<float>(e.textureID);
        slot.decode = e.decode;
        slot.probePosition = e.position;
        slot.boxProjection = e.boxProjection;
    }
    if (usage == kReflectionProbeUsageSimple)
        out.blendFactor = 1.0f;
    else
    {
        // The volume of the whole renderer, so w0 / V is the part of it the first probe covers. A
        // 2 x 2 x 2 renderer has V = 8; an overlap of 6 with a more important first probe gives
        // 0.75, leaving 0.25 to the second.
        const float V = ProbeBoxVolume(rendererBox.m_Extent);
        const float w0 = candidates[0].weight, w1 = candidates.size() > 1 ? candidates[1].weight : 0.0f;
        const int i0 = candidates[0].importance, i1 = candidates.size() > 1 ? candidates[1].importance : 0;
        if (w1 > 0.0f && i1 < i0)
            out.blendFactor = w0 / V;
        else if (w1 > 0.0f && i1 == i0)
        {
            const AABB& b0 = data.cubeBounds[static_cast<size_t>(candidates[0].index)];
            const AABB& b1 = data.cubeBounds[static_cast<size_t>(candidates[1].index)];
            // Equal importance depends on nesting. If the first box lies inside the second, its
            // share is the part of the renderer it covers. If neither contains the other, the
            // overlaps are weighed against each other: 6 and 2 give 6 / 8 = 0.75. If the second
            // lies inside the first, it takes its own coverage and the first gets the rest: w1 = 2
            // with V = 8 leaves 0.75.
            if (ProbeBoxInside(b0, b1))
                out.blendFactor = w0 / V;
            else if (!ProbeBoxInside(b1, b0))
                out.blendFactor = w0 / (w0 + w1);
            else
                out.blendFactor = 1.0f - w1 / V;
        }
        else if (w1 > 0.0f)
            out.blendFactor = 1.0f - w1 / V;
        else
            out.blendFactor = usage == kReflectionProbeUsageBlendAndDefault ? std::clamp(w0 / V, 0.0f, 1.0f) : 1.0f;
    }
    // A box-projected slot reaches over the whole renderer.
    for (ReflectionProbeSlot& slot : out.probes)
        if (slot.boxProjection > 0.0f)
        {
            // Takes the union of both boxes, moving the box but not the probe position. On x, a
            // probe box from -5 to 5 and a renderer reaching 7 give -5 to 7, so centre 1 and
            // extent 6.
            const Vector3f lo = Min(slot.boxCenter - slot.boxExtents, rendererBox.GetMin());
            const Vector3f hi = Max(slot.boxCenter + slot.boxExtents, rendererBox.GetMax());
            slot.boxCenter = (lo + hi) * 0.5f;
            slot.boxExtents = (hi - lo) * 0.5f;
        }
}

int ReflectionProbeManager::CurrentFrame() const
{
    // A frame source set on the manager wins over the time manager; with neither, the frame is 0.
    if (m_Frame)
        return m_Frame();
    const TimeManager* time = GetTimeManagerIfExists();
    return time ? time->GetFrameCount() : 0;
}

void ReflectionProbeManager::Enqueue(std::deque<Request>& list, const Request& r)
{
    // Probes outside the enabled list are dropped silently, so the lists take in only probes that
    // RemoveProbe can later clear out.
    if (IsEnabled(r.probe))
        list.push_back(r);
}

int ReflectionProbeManager::RequestUpdate(ReflectionProbeRecord& probe, int timeSlicingMode, InstanceID targetTexture, uint32_t forceFlags)
{
    const bool enabled = IsEnabled(&probe);
    if (!enabled)
        WarningStringObject(kDisabledProbeUpdateMessage, probe.instanceID);
    // A pending update is not restarted: the caller gets the frame of the earlier request. Bit 0
    // of forceFlags overrides this.
    if (probe.updatePending && !(forceFlags & 1))
        return probe.requestFrame;
    probe.updatePending = false;
    probe.poolEntry = -1;
    probe.targetTexture = targetTexture;
    if (timeSlicingMode == kReflectionProbeNoTimeSlicing)
    {
        probe.inProgress = true;
        if (probe.mode == kReflectionProbeRealtime)
        {
            // Kind 3 does the whole update in one go, so one waiting request per probe is enough.
            const bool queued = std::any_of(m_Immediate.begin(), m_Immediate.end(), [&](const Request& r) { return r.probe == &probe && r.kind == 3; });
            if (!queued && enabled)
            {
                Enqueue(m_Immediate, {&probe, 63, 3});
                probe.updatePending = true;
            }
        }
    }
    else
    {
        // The order matters: faces first, then the two convolution steps, the last of which also
        // finishes the update. ProcessRequests takes one queued request per call, so individual
        // faces need 6 + 2 = 8 calls and all faces at once need 3, plus those for requests already
        // waiting. The face masks run 1, 2, 4, 8, 16, 32 and add up to 63.
        if (timeSlicingMode == kReflectionProbeIndividualFaces)
            for (int face = 0; face < 6; ++face)
                Enqueue(m_Queue, {&probe, 1 << face, 0});
        else
            Enqueue(m_Queue, {&probe, 63, 0});
        Enqueue(m_Queue, {&probe, 63, 1});
        Enqueue(m_Queue, {&probe, 63, 2});
        probe.updatePending = true;
    }
    probe.requestFrame = CurrentFrame();
    return probe.requestFrame;
}

// Returns the nearer limit and logs a warning when the resolution is out of range, so 8 becomes 16
// and 4096 becomes 2048. The record is left unchanged, which means the warning comes again on the
// next call.
int ReflectionProbeManager::ClampProbeResolution(const ReflectionProbeRecord& probe)
{
    if (probe.resolution < kProbeMinResolution)
    {
        WarningStringObject(FormatString(kMinimumProbeResolutionMessage, static_cast<int>(kProbeMinResolution), probe.name.c_str()).c_str(), probe.instanceID);
        return kProbeMinResolution;
    }
    if (probe.resolution > kProbeMaxResolution)
    {
        WarningStringObject(FormatString(kMaximumProbeResolutionMessage, static_cast<int>(kProbeMaxResolution), probe.name.c_str()).c_str(), probe.instanceID);
        return kProbeMaxResolution;
    }
    return probe.resolution;
}

void ReflectionProbeManager::Render(ReflectionProbeRecord& probe, int faceMask)
{
    // With one bounce probes see each other black.
    if (m_Bounces == 1)
        for (const ReflectionProbeRecord* p : m_Probes)
            SetProbeTexture(*p, 0);
    if (m_Renderer && (probe.type == kReflectionProbeCube || probe.type == kReflectionProbeCard))
        m_Renderer->RenderFaces(probe, ClampProbeResolution(probe), faceMask);
    // Brings back the textures that were blacked out above. With more bounces they were never
    // hidden, so probes reflect each other's latest results.
    if (m_Bounces == 1)
        RebuildCullingData();
}

// Carries out one request. Kinds 0, 1 and 2 are the steps of a time-sliced update, and kind 3 is a
// full update at once. True comes back only from kind 2, the step that ends a time-sliced update.
bool ReflectionProbeManager::Run(const Request& r)
{
    ReflectionProbeRecord& probe = *r.probe;
    auto finish = [&] {
        // The renderer finds its textures through poolEntry, so it must finish before the index is
        // reset below.
        if (m_Renderer)
            m_Renderer->Finish(probe);
        if (!probe.targetTexture)
        {
            probe.realtimeTextureValid = true;
            probe.updatePending = false;
            probe.finishedFrame = CurrentFrame();
        }
        probe.inProgress = false;
        probe.poolEntry = -1;
    };
    switch (r.kind)
    {
        case 0: Render(probe, r.faceMask); return false;
        // Filtering is split in two: level 1 here, and the levels from 2 on in the next request,
        // which spreads the cost over two calls.
        case 1:
            if (m_Renderer)
                m_Renderer->Convolve(probe, 1, 1, false);
            return false;
        case 2:
            if (m_Renderer)
                m_Renderer->Convolve(probe, 2, -1, true);
            finish();
            return true;
        case 3:
            // Finishing inside the loop publishes the result, so the next bounce can see it in the
            // scene's reflections. It also frees the pool entry, which the next RenderFaces can
            // claim again under the same key.
            for (int bounce = 0; bounce < m_Bounces; ++bounce)
            {
                Render(probe, 63);
                if (m_Renderer)
                {
                    m_Renderer->Convolve(probe, 1, 1, false);
                    m_Renderer->Convolve(probe, 2, -1, true);
                }
                finish();
            }
            return false;
        default: return false;
    }
}

bool ReflectionProbeManager::ProcessRequests()
{
    // An override of 0 or more wins, then the current quality level decides, and without quality
    // settings real-time probes are on.
    if (m_RealtimeOverride >= 0)
        m_CachedQualityFlag = m_RealtimeOverride;
    else if (const QualitySettings* quality = GetQualitySettingsIfExists())
        m_CachedQualityFlag = quality->GetCurrent().realtimeReflectionProbes ? 1 : 0;
    else
        m_CachedQualityFlag = 1;
    // Switched off, the requests are kept, and they run once the flag is on again.
    if (!m_CachedQualityFlag)
        return false;
    bool finished = false;
    if (!m_Immediate.empty())
    {
        // Taken out first: running a request may ask for more.
        std::deque<Request> immediate;
        // Requests added while these run go into the emptied list and wait for the next call, so
        // the loop always ends.
        immediate.swap(m_Immediate);
        for (const Request& r : immediate)
            finished |= Run(r);
    }
    if (!m_Queue.empty())
    {
        // Copied and popped before it runs, so the queue may change during Run. Only one is taken
        // per call, which is what spreads time-sliced updates over frames.
        const Request r = m_Queue.front();
        m_Queue.pop_front();
        finished |= Run(r);
    }
    return finished;
}

bool ReflectionProbeManager::Update()
{
    for (ReflectionProbeRecord* p : std::vector<ReflectionProbeRecord*>(m_Probes))  // RequestUpdate may warn, never edits the list
        if (p->mode == kReflectionProbeRealtime && p->refreshMode == 1)
            RequestUpdate(*p, p->timeSlicingMode, 0, 0);
    // Comes before the requests are processed, so that probes render with current positions and
    // textures and SetProbeTexture finds valid indices.
    RebuildCullingData();
    return ProcessRequests();
}
