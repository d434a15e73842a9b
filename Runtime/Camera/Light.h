#pragma once
// Lights. What the renderer reads of a light lives in a reference-counted
// record, SharedLightData, which culling output names while a frame renders
// (pinned, below); every change makes the record unique first (copy on write),
// changes it and recomputes the derived values. Enabled lights on active objects are in the
// light list, in the order they were added.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

class Texture;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightRenderMode : int32_t
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

struct ShadowSettings
{
    int32_t m_Type = 0;
    int32_t m_Resolution = -1;
    int32_t m_CustomResolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_CustomResolution, "m_CustomResolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_NormalBias, "m_NormalBias");
        transfer.Transfer(m_NearPlane, "m_NearPlane");
    }
};

// What the shaders get of a light, filled by Precompute.
struct LightShaderParams
{
    Vector4f position = Vector4f(0, 0, 0, 1);
    Vector4f spotDirection = Vector4f(0, 0, 1, 1);
    Vector4f color = Vector4f(0, 0, 0, 1);
    float range = 0.0f;
    float attenuationFactor = 0.0f;
    float spotAngle = 0.0f;
    int32_t type = 1;
};

// Culling output names records without counting references (an atomic add and
// subtract for every record of every cull): an output holds a pin serial for as
// long as it keeps records and stamps each record it names with it. A record
// stamped at or after the oldest serial still held is pinned: its light copies
// it before a change, and its last release parks it until no held serial can
// name it. Outputs stamp from the thread that culls, which is the main thread.
uint64_t HoldLightRecordPin();
void ReleaseLightRecordPin(uint64_t serial);

// The render record. Only the light that owns it writes it, and only while it
// holds the one reference and no culling output pins it.
struct SharedLightData
{
    std::atomic<int> refCount{1};
    // The latest pin serial of an output that named this record (0: none).
    mutable std::atomic<uint64_t> pinSerial{0};
    InstanceID m_OwnerInstanceID = 0;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int32_t m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_AreaSize[2] = {1.0f, 1.0f};
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_SpotCotangent = 3.7320507f;
    float m_SpotInvCosine = 1.0352762f;
    int32_t m_RenderMode = kLightRenderAuto;
    int32_t m_Lightmapping = 4;
    bool m_HasCookie = false;
    bool m_DrawHalo = false;
    int32_t m_BakedIndex = -1;
    PPtr<Texture> m_Cookie;
    ShadowSettings m_Shadows;
    LightShaderParams m_ShaderParams;
    ColorRGBAf m_FinalColorLinear = ColorRGBAf(1, 1, 1, 1);
    float m_AreaRange = 7.0533681f;
    Matrix4x4f m_LightToWorld = Matrix4x4f::identity;
    Matrix4x4f m_WorldToLight = Matrix4x4f::identity;

    SharedLightData() = default;
    SharedLightData(const SharedLightData& o);
    SharedLightData& operator=(const SharedLightData&) = delete;

    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            ReleaseLast();
    }
    void Pin(uint64_t serial) const { pinSerial.store(serial, std::memory_order_relaxed); }
    bool IsPinned() const;
    // Referenced or pinned by anyone but its owner.
    bool IsShared() const { return refCount.load(std::memory_order_acquire) != 1 || IsPinned(); }
    // The authored defaults; the owner, baked index, cookie, shader values and matrices stay.
    void Reset();
    // Repairs loaded or scripted settings into their valid ranges.
    void CheckConsistency();
    // Placement without scale, from the transform.
    void UpdateMatrices(const class Transform& transform);
    // The values derived from the settings: cookie presence, linear colour, spot constants, shader values, area range.
    void Precompute();
    // The light's own shadow resolution, else the current quality level's.
    int32_t GetShadowResolution() const;
    float GetBrightness() const { return m_Intensity * (0.3f * m_Color.r + 0.59f * m_Color.g + 0.11f * m_Color.b); }
    Vector3f GetWorldPosition() const { return m_LightToWorld.GetPosition(); }

private:
    // Deleted now, or parked while an output may still name it.
    void ReleaseLast();
};

extern const char* const kUnsupportedLightTypeMessage;
extern const char* const kSpotCookieNotSquareMessage;

float LinearToGammaValue(float v);

class Light : public Behaviour
{
    ORVAN_DECLARE_OBJECT(Light, Behaviour)
    ORVAN_DECLARE_SERIALIZE(Light)
public:
    Light(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The record as it is now; a holder retains it for as long as it reads it.
    const SharedLightData& GetLightData() const { return *m_Data; }
    SharedLightData* AcquireLightData() const
    {
        m_Data->Retain();
        return m_Data;
    }

    void SetColor(const ColorRGBAf& color);
    void SetIntensity(float intensity);
    void SetType(int32_t type);
    void SetRange(float range);
    void SetSpotAngle(float degrees);
    void SetShadowType(int32_t type);
    void SetRenderMode(int32_t mode);
    void SetCullingMask(uint32_t mask);
    void SetLightmapping(int32_t mode, int32_t bakedIndex);
    void SetDrawHalo(bool draw);
    void SetFlare(InstanceID flare);
    uint32_t GetHaloHandle() const { return m_HaloHandle; }
    // After the render settings changed: the halo, the flare or both take the new values.
    void RefreshHaloAndFlare(bool halo, bool flare)
    {
        if (halo)
            UpdateHalo();
        if (flare)
            UpdateFlare();
    }
    int32_t GetFlareHandle() const { return m_FlareHandle; }
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float value) { m_BounceIntensity = value; }
    // The light's transform, copied into the record.
    void UpdateMatrices();
    // For animation writes: the record made unique and changed by `edit`, then (refresh) repaired and refreshed.
    void EditLightDataForAnimation(void (*edit)(SharedLightData& data, float value), float value, bool refresh);

    // Usable by a camera with the given culling mask.
    static inline bool IsUsable(const SharedLightData& light, uint32_t cameraMask);

protected:
    ~Light() override;

private:
    void MakeDataUnique();
    void RefreshRenderState();
    // The halo and the flare follow the light while it is enabled and active, and go with it otherwise.
    void UpdateHalo();
    void UpdateFlare();
    void RemoveHaloAndFlare();

    SharedLightData* m_Data;
    PPtr<Object> m_Flare;
    float m_BounceIntensity = 1.0f;
    uint32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
};

// The lights added to the manager, in the order they were added.
class LightList
{
public:
    void Add(Light& light);
    void Remove(Light& light);
    const std::vector<Light*>& GetLights() const { return m_Lights; }
    size_t Count() const { return m_Lights.size(); }
    // The main directional light by brightness (x16 with shadows), render mode 2 excluded; null when none.
    Light* FindMainDirectionalLight(bool usableOnly) const;

private:
    std::vector<Light*> m_Lights;
};
LightList& GetLightList();

// The main light rule over candidate records: index of the chosen one, -1 when none.
int ChooseMainLight(const SharedLightData* const* lights, size_t count);

// Inline: light culling asks it of every light each cull.
inline bool Light::IsUsable(const SharedLightData& l, uint32_t cameraMask)
{
    if (l.m_Type == kLightArea)
        return false;
    if (l.m_BakedIndex >= 0 && l.m_Lightmapping != 1)
        return false;
    if ((l.m_CullingMask & cameraMask) == 0)
        return false;
    if (l.m_Intensity < 0.001f)
        return false;
    if (l.m_Type == kLightPoint && l.m_Range < 1e-8f)
        return false;
    if (l.m_Type == kLightSpot && (l.m_Range < 0.001f || l.m_SpotAngle < 0.001f))
        return false;
    return true;
}
