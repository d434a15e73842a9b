#pragma once
// The built-in values each drawn object gets for itself (lightmap scale and
// offset, SH ambient, probe volume, LOD cross-fade) and the trackers that send
// a value only when it differs from the last one sent. Every value goes to the
// device's built-ins for single draws and to the batcher's per-draw sheet so a
// batched draw can restore it per node; a change flushes a pending batch first.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class GfxDevice;
class RenderNodeBatcher;
struct PassRenderContext;
struct RenderNode;

enum PerObjectBuiltinVector
{
    kBuiltinLODFade = 60,
    kBuiltinLightmapST = 61,
    kBuiltinDynamicLightmapST = 62,
    kBuiltinSHAr = 63,   // seven vectors: SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC
    kBuiltinProbeVolumeMin = 119,
    kBuiltinProbeVolumeSizeInv = 120,
    kBuiltinProbeVolumeParams = 121,
    kBuiltinProbeVolumeWorldToObjectMatrix = 18,
    kBuiltinProbeVolumeSHTexture = 24,
};

// The "orvan_LODFade" value of a fade: (abs(f), its 1/16 step capped at 15/16, 0, 0).
Vector4f LODFadeVector(float fade);
// -1 turns on "LOD_FADE_PERCENTAGE", +1 "LOD_FADE_CROSSFADE", anything else neither.
void SetLODFadeKeywords(PassRenderContext& context, int sign);
int LODFadeSign(float fade);
void SetLODFadeDirect(GfxDevice& device, PassRenderContext& context, float fade);

// SH coefficients: 27 floats, colour-major (red 0-8, green 9-17, blue 18-26).
void SHCoefficientsToVectors(const float sh[27], Vector4f out[7]);
void WriteSHDirect(GfxDevice& device, const float sh[27]);
void WriteSHToSheet(RenderNodeBatcher& batcher, const float sh[27]);

class LightmapSTTracker
{
public:
    void Init(RenderNodeBatcher& batcher);
    void Apply(const RenderNode& node);

private:
    RenderNodeBatcher* m_Batcher = nullptr;
    bool m_DefaultCurrent = false;
};

class LODFadeTracker
{
public:
    void Init(RenderNodeBatcher& batcher);
    void Apply(float fade);
    float GetCurrent() const { return m_Fade; }

private:
    RenderNodeBatcher* m_Batcher = nullptr;
    float m_Fade = 0.0f;
};

class SHTracker
{
public:
    void Init(RenderNodeBatcher& batcher);
    // Sends when any of the 27 values differs bit for bit from the last sent.
    void Apply(const float sh[27]);

private:
    RenderNodeBatcher* m_Batcher = nullptr;
    float m_Last[27] = {};
};

struct ProbeVolumeRecord
{
    int32_t texture = 0;
    float parameter = 1.0f;
    float centre[3] = {0, 0, 0};
    float extents[3];
    Matrix4x4f worldToObject = Matrix4x4f::identity;
    bool globalSpace = true;
    ProbeVolumeRecord();
};

class ProbeVolumeTracker
{
public:
    void Init(RenderNodeBatcher& batcher);
    void Apply(uint16_t index, const ProbeVolumeRecord* records, size_t recordCount);

private:
    void Write(bool enabled);
    RenderNodeBatcher* m_Batcher = nullptr;
    uint16_t m_LastIndex = 0xFFFF;
    ProbeVolumeRecord m_Current;
};
