#pragma once
// The enabled reflection probes and the scene's default reflection: each frame
// compact per-probe arrays (the culling data) are rebuilt, and for each drawn
// renderer a blend record names the two probes that light it, their boxes,
// textures and decode values, and the weight between them. Real-time probes
// are re-rendered on request, all at once or spread over frames. The probe
// component itself is not part of this engine: its owner (or a test) hands
// the manager probe records. Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/BaseObject.h"

enum ReflectionProbeType : int32_t
{
    kReflectionProbeCube = 0,
    kReflectionProbeCard = 1,
};
enum ReflectionProbeMode : int32_t
{
    kReflectionProbeBaked = 0,
    kReflectionProbeRealtime = 1,
    kReflectionProbeCustom = 2,
};
enum ReflectionProbeTimeSlicing : int32_t
{
    kReflectionProbeAllFacesAtOnce = 0,
    kReflectionProbeIndividualFaces = 1,
    kReflectionProbeNoTimeSlicing = 2,
};

extern const char* const kUnknownProbeModeMessage;
extern const char* const kDisabledProbeUpdateMessage;
extern const char* const kMinimumProbeResolutionMessage;
extern const char* const kMaximumProbeResolutionMessage;

// What the manager reads of a probe, and the update state it keeps on it.
struct ReflectionProbeRecord
{
    InstanceID instanceID = 0;
    InstanceID gameObject = 0;   // the owner, so a renderer's probe anchor can find it
    std::string name;
    Vector3f position = Vector3f(0, 0, 0);
    Matrix4x4f rotation = Matrix4x4f::identity;   // the world matrix without scale
    Vector3f lossyScale = Vector3f(1, 1, 1);
    int32_t type = kReflectionProbeCube;
    int32_t mode = kReflectionProbeBaked;
    int32_t refreshMode = 0;   // 1: every frame (real-time probes)
    int32_t timeSlicingMode = kReflectionProbeAllFacesAtOnce;
    int32_t resolution = 128;
    int32_t importance = 1;
    Vector3f boxSize = Vector3f(10, 10, 10);
    Vector3f boxOffset = Vector3f(0, 0, 0);
    float nearClip = 0.3f, farClip = 1000.0f, shadowDistance = 100.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t clearFlags = 1;
    ColorRGBAf backgroundColor = ColorRGBAf(0.192f, 0.302f, 0.475f, 0.0f);
    InstanceID bakedTexture = 0, customBakedTexture = 0;
    float intensity = 1.0f;
    bool hdr = true, boxProjection = false, occlusionCulling = true;
    int32_t cullingIndex = -1;

    // Real-time update state.
    bool updatePending = false;
    bool inProgress = false;
    int32_t requestFrame = -1;
    int32_t finishedFrame = -1;
    int32_t poolEntry = -1;
    InstanceID targetTexture = 0;
    InstanceID realtimeTexture = 0;
    bool realtimeTextureValid = false;
};

struct ReflectionProbeCubeEntry
{
    int32_t textureID = 0;
    Vector4f decode = Vector4f(1, 1, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);
    float boxProjection = 0.0f;
    int32_t importance = 0;
};
struct ReflectionProbeCardBounds
{
    Vector3f position, forward;
};
struct ReflectionProbeCardEntry
{
    Vector3f right, up;   // the axes over the lossy scale
    int32_t textureID = 0;
    Vector4f decode = Vector4f(1, 1, 0, 0);
};

// One probe slot of a blend record: 15 floats.
struct ReflectionProbeSlot
{
    Vector3f boxCenter = Vector3f(0, 0, 0);
    Vector3f boxExtents = Vector3f(0, 0, 0);
    float textureID = 0.0f;   // an int in a float's place
    Vector4f decode = Vector4f(0, 0, 0, 0);
    Vector3f probePosition = Vector3f(0, 0, 0);
    float boxProjection = 0.0f;
};
struct ReflectionBlendInfo
{
    ReflectionProbeSlot probes[2];
    float blendFactor = 0.0f;   // slot 0's weight
};
static_assert(sizeof(ReflectionBlendInfo) == 31 * sizeof(float), "a blend record is 31 floats");

struct ReflectionProbeCullingData
{
    std::vector<AABB> cubeBounds;
    std::vector<ReflectionProbeCubeEntry> cubeEntries;
    std::vector<ReflectionProbeCardBounds> cardBounds;
    std::vector<ReflectionProbeCardEntry> cardEntries;
    ReflectionBlendInfo defaultBlend;
};

// Usage of a renderer (two bits of its flags): off, blend, blend and default, simple.
enum ReflectionProbeUsage : int32_t
{
    kReflectionProbeUsageOff = 0,
    kReflectionProbeUsageBlend = 1,
    kReflectionProbeUsageBlendAndDefault = 2,
    kReflectionProbeUsageSimple = 3,
};

// Render and convolution steps of real-time updates; installed by the code
// that can render cubes. Without one the updates' bookkeeping runs and nothing is drawn.
class ReflectionProbeRenderer
{
public:
    virtual ~ReflectionProbeRenderer() = default;
    virtual void RenderFaces(ReflectionProbeRecord& probe, int resolution, int faceMask) = 0;
    virtual void Convolve(ReflectionProbeRecord& probe, int firstLevel, int lastLevel, bool finish) = 0;
    virtual void Finish(ReflectionProbeRecord& probe) = 0;
    // Pooled textures go when the active scene changes (destroyed when asked).
    virtual void ReleasePool(bool destroyTextures) { (void)destroyTextures; }
};

struct RenderNode;
class Transform;

// Reflection-probe usage bits of a renderer's flags and light-probe usage bits of a node's.
enum : uint32_t
{
    kReflectionProbeUsageShift = 13,
    kLightProbeUsageShift = 15,
    kLightProbeProxyVolumeNodeBit = 1u << 12,
};

// Light probes light a node when it has no lightmap and either asks for probes
// while the probe mode is 1, or takes the proxy-volume path while bit 0 of the switch is set.
bool RenderNodeUsesLightProbes(const RenderNode& node, int probeMode, uint32_t proxySwitch);

class ReflectionProbeManager
{
public:
    void SetDefaultReflection(InstanceID texture, float intensity);
    InstanceID GetDefaultReflectionTexture() const;

    // Probe records are owned by their component; enabled ones are listed in enable order.
    void AddProbe(ReflectionProbeRecord* probe);
    void RemoveProbe(ReflectionProbeRecord* probe);
    const std::vector<ReflectionProbeRecord*>& GetProbes() const { return m_Probes; }

    void RebuildCullingData();
    const ReflectionProbeCullingData& GetCullingData() const { return m_Culling; }

    // The texture a probe shows by its mode (0 with an error for an unknown mode).
    InstanceID GetProbeTexture(const ReflectionProbeRecord& probe) const;
    static AABB GetProbeBounds(const ReflectionProbeRecord& probe);

    static void GetBlendInfo(const ReflectionProbeCullingData& data, const AABB& rendererBox, int anchorIndex, int anchorImportance, int usage,
                             ReflectionBlendInfo& out);
    // The render loops' entry: the default record for usage 0, else the blend of the node's probe box and anchor.
    static void GetRendererBlendInfo(const ReflectionProbeCullingData& data, const RenderNode& node, const ReflectionBlendInfo& defaultRecord,
                                     ReflectionBlendInfo& out);
    // A renderer's probe anchor: an enabled cube probe on the anchor's object is forced; otherwise the
    // anchor moves the box centre. Returns the forced probe, if any.
    const ReflectionProbeRecord* ResolveProbeAnchor(const Transform* anchor, const AABB& rendererBox, AABB& outBox, int16_t& anchorIndex,
                                                    int16_t& anchorImportance) const;
    // The culling jobs read their own copy of the culling data.
    void CopyCullingData(ReflectionProbeCullingData& out) const { out = m_Culling; }
    // Rewrites a probe's culling entry: its texture, or black with no texture.
    void SetProbeTexture(const ReflectionProbeRecord& probe, InstanceID texture);
    void ReleasePool(bool destroyTextures);
    int GetReflectionBounces() const { return m_Bounces; }

    // Real-time updates.
    int RequestUpdate(ReflectionProbeRecord& probe, int timeSlicingMode, InstanceID targetTexture, uint32_t forceFlags);
    // Every-frame refresh of real-time probes, the culling data, then the requests; true when an update finished.
    bool Update();
    bool ProcessRequests();
    // The resolution a probe renders at (16 to 2048, with a warning outside).
    static int ClampProbeResolution(const ReflectionProbeRecord& probe);
    size_t GetImmediateRequestCount() const { return m_Immediate.size(); }
    size_t GetQueuedRequestCount() const { return m_Queue.size(); }

    void SetRenderer(ReflectionProbeRenderer* renderer) { m_Renderer = renderer; }
    ReflectionProbeRenderer* GetRenderer() const { return m_Renderer; }
    // Forces the real-time switch; without it the current quality level's is read each frame.
    void SetRealtimeProbesEnabled(bool enabled) { m_RealtimeOverride = enabled ? 1 : 0; }
    void SetReflectionBounces(int bounces) { m_Bounces = bounces < 1 ? 1 : (bounces > 5 ? 5 : bounces); }
    void SetFrameSource(int (*frame)()) { m_Frame = frame; }

private:
    struct Request
    {
        ReflectionProbeRecord* probe;
        int32_t faceMask;
        int32_t kind;   // 0 render faces, 1 convolve first pass, 2 second pass and finish, 3 everything
    };
    bool IsEnabled(const ReflectionProbeRecord* probe) const;
    void Enqueue(std::deque<Request>& list, const Request& r);
    bool Run(const Request& r);
    void Render(ReflectionProbeRecord& probe, int faceMask);
    int CurrentFrame() const;

    InstanceID m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    std::vector<ReflectionProbeRecord*> m_Probes;
    ReflectionProbeCullingData m_Culling;
    std::deque<Request> m_Immediate;
    std::deque<Request> m_Queue;
    ReflectionProbeRenderer* m_Renderer = nullptr;
    int m_RealtimeOverride = -1;
    int m_CachedQualityFlag = -1;
    int m_Bounces = 1;
    int (*m_Frame)() = nullptr;
};

// Made on first use; destroyed with the camera manager. Creating it registers the
// active-scene-changed callback that destroys the pooled probe textures.
ReflectionProbeManager& GetReflectionProbeManager();
ReflectionProbeManager* GetReflectionProbeManagerIfExists();
void DestroyReflectionProbeManager();
