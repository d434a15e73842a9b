/*
 * Keeps a light's settings, the values derived from them, and its halo and flare in step. A
 * setter, a load or a transform change first gives the light a record of its own, writes to it,
 * then runs RefreshRenderState, which recomputes the derived values and passes colour and
 * placement to the halo and flare managers. Matrices have to be copied before that step, because
 * the shader position and direction are taken from them. Records that culling output has stamped
 * are parked on their last release and let go once the oldest held pin serial has moved past them.
 * The global list holds lights from AddToManager to RemoveFromManager, and the main directional
 * light is chosen from it.
 */
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Camera/RenderLoops/CommandBuffer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Graphics/Image/PixelAccess.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

const char* const kUnsupportedLightTypeMessage = "Unsupported light type";
const char* const kSpotCookieNotSquareMessage = "Spotlight cookies must be square (width and height must be equal)";

float LinearToGammaValue(float v)
{
    return LinearToSRGB(v);
}

namespace
{
// Holds plain pointers and owns no light, so a light has to take itself out before it is
// destroyed.
LightList* s_LightList = nullptr;

// Stored colours: four floats.
struct LightColor
{
    float r = 0, g = 0, b = 0, a = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    [[maybe_unused]] static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r", 1);
        transfer.Transfer(g, "g", 1);
        transfer.Transfer(b, "b", 1);
        transfer.Transfer(a, "a", 1);
    }
};

struct LightVector2
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vector2f"; }
    [[maybe_unused]] static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// A layer mask; masks stored before version 2 that hold layer 5 also hold the upper 16 layers.
struct LightBitField
{
    uint32_t m_Bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    [[maybe_unused]] static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
        // Version 1 data with 0x21 (layers 0 and 5) becomes 0xFFFF0021, while 0x01 stays as it is.
        // The type tree reader is the one asked for the stored version.
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            if (transfer.StoredVersionAtMost(1) && (m_Bits & 0x20u))
                m_Bits |= 0xFFFF0000u;
    }
};
} // namespace

namespace
{
struct LightRecordPins
{
    // Guards the serials and the parked records. The oldest serial is also written under it, but
    // IsPinned reads that one without the lock, which is why it is atomic.
    std::mutex mutex;
    // Starts at 1 so that a record's initial stamp of 0 lies below every serial and never counts
    // as pinned.
    uint64_t next = 1;
    // Held serials, ascending (each new one is the largest).
    std::vector<uint64_t> held;
    // The oldest held serial; none held: the largest value, so no stamp is pinned.
    std::atomic<uint64_t> oldest{UINT64_MAX};
    // Records let go while pinned, each holding one reference of the list's own: a reader
    // of an output may still take and drop references to them meanwhile.
    std::vector<SharedLightData*> parked;
};
// Never destroyed: outputs in static storage give their serials back at exit.
LightRecordPins& Pins()
{
    static LightRecordPins* pins = new LightRecordPins();
    return *pins;
}
} // namespace

// The caller stamps records with the returned serial and must give it back through
// ReleaseLightRecordPin; until then, records stamped with it or with a later serial stay pinned.
uint64_t HoldLightRecordPin()
{
    LightRecordPins& pins = Pins();
    std::lock_guard<std::mutex> lock(pins.mutex);
    const uint64_t serial = pins.next++;
    pins.held.push_back(serial);
    // The front is the oldest because serials are appended in rising order under the lock. It
    // changes here only when nothing was held before.
    pins.oldest.store(pins.held.front(), std::memory_order_release);
    return serial;
}

// Serials may come back in any order, and one that is not held removes nothing. Only giving back
// the oldest moves the limit: with 4, 5 and 7 held, releasing 5 leaves it at 4, and releasing 4
// after that moves it to 7, which frees parked records stamped 4 to 6.
void ReleaseLightRecordPin(uint64_t serial)
{
    LightRecordPins& pins = Pins();
    // Collected under the lock but released after it: Release can reach ReleaseLast, which takes
    // the same mutex and would deadlock here.
    std::vector<SharedLightData*> unpinned;
    {
        std::lock_guard<std::mutex> lock(pins.mutex);
        const auto it = std::find(pins.held.begin(), pins.held.end(), serial);
        if (it != pins.held.end())
            pins.held.erase(it);
        const uint64_t oldest = pins.held.empty() ? UINT64_MAX : pins.held.front();
        pins.oldest.store(oldest, std::memory_order_release);
        for (size_t i = 0; i < pins.parked.size();)
        {
            if (pins.parked[i]->pinSerial.load(std::memory_order_relaxed) < oldest)
            {
                unpinned.push_back(pins.parked[i]);
                // The last entry fills the gap, so the index stays where it is and the moved entry
                // is tested next. The order of parked records does not matter.
                pins.parked[i] = pins.parked.back();
                pins.parked.pop_back();
            }
            else
                ++i;
        }
    }
    // The list's references go; a record a reader still holds lives until that reader lets go.
    for (SharedLightData* d : unpinned)
        d->Release();
}

// One stamp is enough for several outputs, because a later serial replaces an earlier one and
// still lies above it. A record named by 4 and then by 5 stays pinned after 5 is released, as 5 >=
// 4. This can also keep a record pinned that no held output names, which costs an extra copy or a
// later delete.
bool SharedLightData::IsPinned() const
{
    return pinSerial.load(std::memory_order_relaxed) >= Pins().oldest.load(std::memory_order_acquire);
}

// Runs when the count has dropped to zero. The pin test is made under the lock so that the oldest
// serial cannot move between the test and the parking; otherwise a record could be parked just
// after the release that would have freed it.
void SharedLightData::ReleaseLast()
{
    LightRecordPins& pins = Pins();
    {
        std::lock_guard<std::mutex> lock(pins.mutex);
        if (pinSerial.load(std::memory_order_relaxed) >= pins.oldest.load(std::memory_order_relaxed))
        {
            // The count was zero; this one reference now belongs to the parked list and is dropped
            // by ReleaseLightRecordPin.
            refCount.store(1, std::memory_order_relaxed);
            pins.parked.push_back(this);
            return;
        }
    }
    delete this;
}

// The copy starts with one reference, for the light that makes it, and with a stamp of 0, since no
// output has named it even if the source is pinned. A field added to the record must be added to
// this list too, or it silently falls back to its default on the next copy.
SharedLightData::SharedLightData(const SharedLightData& o)
    : refCount(1), m_OwnerInstanceID(o.m_OwnerInstanceID), m_Color(o.m_Color), m_CullingMask(o.m_CullingMask), m_Type(o.m_Type),
      m_Intensity(o.m_Intensity), m_Range(o.m_Range), m_AreaSize{o.m_AreaSize[0], o.m_AreaSize[1]}, m_SpotAngle(o.m_SpotAngle),
      m_CookieSize(o.m_CookieSize), m_SpotCotangent(o.m_SpotCotangent), m_SpotInvCosine(o.m_SpotInvCosine), m_RenderMode(o.m_RenderMode),
      m_Lightmapping(o.m_Lightmapping), m_HasCookie(o.m_HasCookie), m_DrawHalo(o.m_DrawHalo), m_BakedIndex(o.m_BakedIndex), m_Cookie(o.m_Cookie),
      m_Shadows(o.m_Shadows), m_ShaderParams(o.m_ShaderParams), m_FinalColorLinear(o.m_FinalColorLinear), m_AreaRange(o.m_AreaRange),
      m_LightToWorld(o.m_LightToWorld), m_WorldToLight(o.m_WorldToLight)
{
}

void SharedLightData::Reset()
{
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_CullingMask = 0xFFFFFFFFu;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_AreaSize[0] = m_AreaSize[1] = 1.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    // This and the other derived values match the defaults: a 30 degree spot has a half angle of
    // 15 degrees, with cotangent 3.732 and inverse cosine 1.035. The area range is 0.5 * sqrt(1 /
    // 0.005 - 1), about 7.053.
    m_SpotCotangent = 3.7320507f;
    m_SpotInvCosine = 1.0352762f;
    m_RenderMode = kLightRenderAuto;
    m_Lightmapping = 4;
    // The cookie itself is kept, so Light::Reset runs Precompute afterwards to set this flag again
    // from the cookie.
    m_HasCookie = false;
    m_DrawHalo = false;
    m_FinalColorLinear = ColorRGBAf(1, 1, 1, 1);
    m_AreaRange = 7.0533681f;
    m_Shadows = ShadowSettings();
}

void SharedLightData::CheckConsistency()
{
    if (Texture* cookie = m_Cookie)
    {
        const bool cube = cookie->GetClassID() == ClassID(Cubemap);
        // Point lights take a cubemap and the other types a flat texture. A spot light with a
        // cubemap loses its cookie, and so does a point light with a 2D texture.
        if ((m_Type == kLightPoint) != cube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetGLWidth() != cookie->GetGLHeight())
        {
            ErrorStringObject(kSpotCookieNotSquareMessage, m_OwnerInstanceID);
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Type = std::clamp(m_Type, 0, 3);
    // Any mode other than 1, 2 or 4 falls back to 4, the default.
    if (m_Lightmapping != 1 && m_Lightmapping != 2 && m_Lightmapping != 4)
        m_Lightmapping = 4;
    m_Range = std::max(m_Range, 0.0f);
    m_AreaSize[0] = std::max(m_AreaSize[0], 0.0f);
    m_AreaSize[1] = std::max(m_AreaSize[1], 0.0f);
    if (m_SpotAngle > 179.0f)
        m_SpotAngle = 179.0f;
    if (m_SpotAngle < 1.0f)
        m_SpotAngle = 1.0f;
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = std::clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    // The lower limit of the near plane shrinks with short ranges: range 5 gives 0.05, while range
    // 10 and above give 0.1. The range was made non-negative above, so the limit cannot be
    // negative.
    const float lower = std::min(0.01f * m_Range, 0.1f);
    if (m_Shadows.m_NearPlane < lower)
        m_Shadows.m_NearPlane = lower;
    else if (m_Shadows.m_NearPlane > 10.0f)
        m_Shadows.m_NearPlane = 10.0f;
    m_Shadows.m_Strength = std::clamp(m_Shadows.m_Strength, 0.0f, 1.0f);
}

void SharedLightData::UpdateMatrices(const Transform& transform)
{
    m_LightToWorld = transform.GetLocalToWorldMatrixNoScale();
    m_WorldToLight = transform.GetWorldToLocalMatrixNoScale();
}

// Reads the settings and the light-to-world matrix, so both must be current before the call. It
// writes into the record, so the caller must already hold it unshared.
void SharedLightData::Precompute()
{
    // A cookie ID that resolves to no texture counts as no cookie.
    m_HasCookie = m_Cookie.GetInstanceID() != 0 && static_cast<Texture*>(m_Cookie) != nullptr;
    const float I = m_Intensity;
    // Whatever the project's colour space: the linear colour is what lighting sums up.
    m_FinalColorLinear = ColorRGBAf(GammaToLinearSpace(m_Color.r * I), GammaToLinearSpace(m_Color.g * I), GammaToLinearSpace(m_Color.b * I),
                                    m_Color.a * I);
    // Half the spot angle in radians: 30 degrees gives 15 degrees, about 0.262. The cotangent and
    // inverse cosine need this half angle to lie strictly between 0 and 90 degrees, which the 1 to
    // 179 limit in CheckConsistency provides.
    const float h = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.14159265358979f;
    m_SpotCotangent = std::cos(h) / std::sin(h);
    m_SpotInvCosine = 1.0f / std::cos(h);

    LightShaderParams& p = m_ShaderParams;
    const Vector3f forward = m_LightToWorld.GetAxisZ(), position = m_LightToWorld.GetPosition();
    switch (m_Type)
    {
        case kLightSpot:
            // The w component tells the two meanings of this vector apart: 1 for a position, 0 for
            // the direction of a directional light.
            p.position = Vector4f(position.x, position.y, position.z, 1);
            p.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0);
            // Falls with the square of the range: range 10 gives 0.25 and range 5 gives 1.
            // Directional lights get 0, as they have no range to fade over.
            p.attenuationFactor = 25.0f / (m_Range * m_Range);
            p.spotAngle = m_SpotAngle;
            break;
        case kLightDirectional:
            p.position = Vector4f(forward.x, forward.y, forward.z, 0);
            p.spotDirection = Vector4f(1, 0, 0, 0);
            p.attenuationFactor = 0.0f;
            // Negative for lights that are not spots, a value no valid spot angle can take.
            p.spotAngle = -1.0f;
            break;
        case kLightPoint:
            p.position = Vector4f(position.x, position.y, position.z, 1);
            p.spotDirection = Vector4f(1, 0, 0, 0);
            p.attenuationFactor = 25.0f / (m_Range * m_Range);
            p.spotAngle = -1.0f;
            break;
        // Position, direction, attenuation and angle keep their earlier values for an area light;
        // colour, range and type are still written below.
        case kLightArea: break;
        default: ErrorStringObject(kUnsupportedLightTypeMessage, m_OwnerInstanceID); break;
    }
    // Intensity multiplies the colour before the conversion, so it does not act as a plain factor
    // on the linear result. Alpha is scaled but not converted. Unlike the linear colour above,
    // this one follows the project's colour space.
    Vector4f color(m_Color.r * I, m_Color.g * I, m_Color.b * I, m_Color.a * I);
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = Vector4f(GammaToLinearSpace(color.x), GammaToLinearSpace(color.y), GammaToLinearSpace(color.z), color.w);
    p.color = color;
    // An area light's reach as it stood before this computation; it follows below.
    p.range = m_Type == kLightArea ? m_AreaRange : m_Range;
    p.type = m_Type;

    m_AreaRange = std::max(m_AreaSize[0], m_AreaSize[1]) * 0.5f * std::sqrt(I / 0.005f - 1.0f);
}

int32_t SharedLightData::GetShadowResolution() const
{
    // -1 means the light has no setting of its own. The quality level then decides, or 0 is
    // returned when there are no quality settings.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    const QualitySettings* quality = GetQualitySettingsIfExists();
    return quality ? quality->GetCurrent().shadowResolution : 0;
}

// The new record carries one reference, owned by this light. It is precomputed at once so that its
// shader values fit the default settings before anything reads them.
Light::Light(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Data(new SharedLightData())
{
    m_Data->Precompute();
}

Light::~Light()
{
    // Drops only the light's own reference; the record lives on if a reader retains it or a
    // culling output still pins it.
    if (m_Data)
        m_Data->Release();
}

void Light::InitializeClass()
{
    RegisterMessageCallback(ClassID(Light), kMessageOnTransformChanged,
                            [](Object* receiver, int, MessageData&) {
                                Light* light = static_cast<Light*>(receiver);
                                // A light that is not added needs no update, because AddToManager
                                // copies the transform when it joins.
                                if (!light->IsAddedToManager())
                                    return;
                                // Must come before the refresh: the shader values, the halo and
                                // the flare all take their placement from these matrices.
                                light->UpdateMatrices();
                                light->RefreshRenderState();
                            },
                            100000);
}

// Call this before any write to the record. Readers of a shared record keep the old values, and
// the light moves on to a copy. The pointer may change, so a reference to the record taken earlier
// must not be used for writing afterwards.
void Light::MakeDataUnique()
{
    if (!m_Data->IsShared())
        return;
    SharedLightData* copy = new SharedLightData(*m_Data);
    m_Data->Release();
    m_Data = copy;
}

// The last step of a change to the record. Callers make the record unique themselves before
// writing; the call here covers those that come without having done so. Derived values come before
// the halo and flare.
void Light::RefreshRenderState()
{
    MakeDataUnique();
    m_Data->Precompute();
    UpdateHalo();
    UpdateFlare();
}

void Light::UpdateHalo()
{
    HaloManager* halos = GetHaloManagerPtr();
    const GameObject* go = GetGameObjectPtr();
    if (m_Data->m_DrawHalo && go && IsAddedToManager())
    {
        if (!halos)
            return;
        // Handle 0 means no halo. If the manager returns 0 as well, nothing is stored and the next
        // update tries again.
        if (m_HaloHandle == 0)
        {
            const int handle = halos->AddHalo();
            if (handle == 0)
                return;
            m_HaloHandle = static_cast<uint32_t>(handle);
        }
        const float s = GetHaloAndFlareSettings().haloStrength;
        const float g = LinearToGammaValue(s);
        const ColorRGBAf& c = m_Data->m_Color;
        const float i = m_Data->m_Intensity;
        // Clamps first, so the cast cannot overflow, then rounds: 0.5 gives 128, and a colour of 1
        // at intensity 8 stops at 255.
        auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        const ColorRGBA32 color(byte(c.r * i * g), byte(c.g * i * g), byte(c.b * i * g), byte(c.a * i * g));
        // The halo size is the strength times this extent: strength 0.5 with range 10 gives 5. An
        // area light uses its longer side instead of its range.
        const float extent = m_Data->m_Type == kLightArea ? std::max(m_Data->m_AreaSize[0], m_Data->m_AreaSize[1]) : m_Data->m_Range;
        halos->UpdateHalo(static_cast<int>(m_HaloHandle), m_Data->GetWorldPosition(), color, s * extent, static_cast<int>(1u << (go->GetLayer() & 31)));
        return;
    }
    // Reached when the halo is switched off, or the light has no game object or is not added.
    // Clearing the handle keeps a later call from deleting the same halo twice.
    if (m_HaloHandle != 0)
    {
        if (halos)
            halos->DeleteHalo(static_cast<int>(m_HaloHandle));
        m_HaloHandle = 0;
    }
}

// A flare is shown only if its ID resolves to an asset. The manager is created here at the first
// such flare; the removal path asks for an existing one, so taking a flare away never creates it.
void Light::UpdateFlare()
{
    const GameObject* go = GetGameObjectPtr();
    if (go && IsAddedToManager() && FlareAssetResolves(m_Flare.GetInstanceID()))
    {
        FlareManager& flares = GetFlareManager();
        // -1 means no record yet. The index is kept, so later changes update the same record
        // instead of adding another.
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        const bool directional = m_Data->m_Type == kLightDirectional;
        // A directional light has no useful position, so its forward axis is stored and the flag
        // tells the manager how to read it.
        const Vector3f position = directional ? m_Data->m_LightToWorld.GetAxisZ() : m_Data->GetWorldPosition();
        const ColorRGBAf& c = m_Data->m_Color;
        const float i = m_Data->m_Intensity;
        const HaloAndFlareSettings& settings = GetHaloAndFlareSettings();
        flares.UpdateFlare(m_FlareHandle, m_Flare.GetInstanceID(), position, directional, ColorRGBAf(c.r * i, c.g * i, c.b * i, c.a * i),
                           1u << (go->GetLayer() & 31), 6u, settings.flareStrength, settings.flareFadeSpeed);
        return;
    }
    if (m_FlareHandle != -1)
    {
        if (FlareManager* flares = GetFlareManagerIfExists())
            flares->RemoveFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// Drops both whatever the settings say. Because the handles are cleared, RemoveFromManager
// followed by CleanupBeforeDestroy removes each of them once.
void Light::RemoveHaloAndFlare()
{
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(static_cast<int>(m_HaloHandle));
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        // The manager may be gone already at shut-down.
        if (FlareManager* flares = GetFlareManagerIfExists())
            flares->RemoveFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::SetDrawHalo(bool draw)
{
    MakeDataUnique();
    m_Data->m_DrawHalo = draw;
    RefreshRenderState();
}

void Light::SetFlare(InstanceID flare)
{
    // The flare reference belongs to the light and not to the shared record, so no copy or
    // recomputation is needed.
    m_Flare.SetInstanceID(flare);
    UpdateFlare();
}

void Light::Reset()
{
    Super::Reset();
    MakeDataUnique();
    m_Data->Reset();
    m_BounceIntensity = 1.0f;
    // Brings the cookie flag and shader values back in line with the restored settings, using the
    // cookie and matrices that the reset keeps.
    m_Data->Precompute();
}

// Repairs the settings only; the derived values follow at the next RefreshRenderState, as in
// AwakeAfterLoad.
void Light::CheckConsistency()
{
    Super::CheckConsistency();
    MakeDataUnique();
    m_Data->CheckConsistency();
}

void Light::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    MakeDataUnique();
    // Set before the refresh so that an error logged by Precompute names this light.
    m_Data->m_OwnerInstanceID = GetInstanceID();
    if ((awakeMode & 1) == 0 && GetEnabled() && IsActive())
        UpdateMatrices();
    // Runs whether or not the matrices were copied, since loading replaces settings without
    // touching the values derived from them.
    RefreshRenderState();
}

void Light::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // A no-op if the light has already left the list. Without it the list could keep a pointer to
    // a destroyed light.
    GetLightList().Remove(*this);
    RemoveHaloAndFlare();
    ForgetCommandBuffers(GetInstanceID());
}

void Light::AddToManager()
{
    MakeDataUnique();
    // Comes before the halo and flare updates, which read the position or axis from the record.
    UpdateMatrices();
    GetLightList().Add(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    GetLightList().Remove(*this);
    RemoveHaloAndFlare();
}

void Light::UpdateMatrices()
{
    MakeDataUnique();
    const GameObject* go = GetGameObjectPtr();
    // Without a game object or transform the matrices stay as they were, identity in a new record.
    if (!go || !go->GetTransform())
        return;
    m_Data->UpdateMatrices(*go->GetTransform());
}

void Light::SetColor(const ColorRGBAf& color)
{
    MakeDataUnique();
    m_Data->m_Color = color;
    RefreshRenderState();
}

void Light::SetIntensity(float intensity)
{
    MakeDataUnique();
    // Scripted values are held to 0 to 8, so 12 is stored as 8.
    m_Data->m_Intensity = std::clamp(intensity, 0.0f, 8.0f);
    RefreshRenderState();
}

// Each generated setter keeps the same order: own the record, write, refresh. Writing first would
// change a record that a culling output may still be reading. The member may be nested, as with
// the shadow type.
#define ORVAN_LIGHT_SETTER(Name, Type, member) \
    void Light::Name(Type value)               \
    {                                          \
        MakeDataUnique();                      \
        m_Data->member = value;                \
        RefreshRenderState();                  \
    }
ORVAN_LIGHT_SETTER(SetType, int32_t, m_Type)
ORVAN_LIGHT_SETTER(SetRange, float, m_Range)
ORVAN_LIGHT_SETTER(SetSpotAngle, float, m_SpotAngle)
ORVAN_LIGHT_SETTER(SetShadowType, int32_t, m_Shadows.m_Type)
ORVAN_LIGHT_SETTER(SetRenderMode, int32_t, m_RenderMode)
ORVAN_LIGHT_SETTER(SetCullingMask, uint32_t, m_CullingMask)
#undef ORVAN_LIGHT_SETTER

void Light::SetLightmapping(int32_t mode, int32_t bakedIndex)
{
    // Both values are set together because IsUsable judges them as a pair: a baked index of 0 or
    // more rules the light out for cameras unless the mode is 1. Mode 2 with index 0 is skipped,
    // mode 1 with index 0 is not.
    MakeDataUnique();
    m_Data->m_Lightmapping = mode;
    m_Data->m_BakedIndex = bakedIndex;
    RefreshRenderState();
}

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(7);
    // Reading overwrites the record, so it must be the light's own before the reference below is
    // taken; a later copy would leave that reference on the old record.
    if constexpr (TransferFunction::kIsReading)
        MakeDataUnique();
    SharedLightData& d = *m_Data;
    // Remapping visits object references only, and the cookie and the flare are the two a light
    // stores.
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.Transfer(d.m_Cookie, "m_Cookie");
        transfer.Transfer(m_Flare, "m_Flare");
        return;
    }
    else
    {
        transfer.Transfer(d.m_Type, "m_Type", 0x800);
        LightColor color{d.m_Color.r, d.m_Color.g, d.m_Color.b, d.m_Color.a};
        transfer.Transfer(color, "m_Color", 0x800 | 0x200000);
        d.m_Color = ColorRGBAf(color.r, color.g, color.b, color.a);
        transfer.Transfer(d.m_Intensity, "m_Intensity");
        transfer.Transfer(d.m_Range, "m_Range", 0x800);
        transfer.Transfer(d.m_SpotAngle, "m_SpotAngle", 0x800);
        // Data up to version 2 has no cookie size. It is derived as twice the spot angle, 60 for a
        // 30 degree spot, so the spot angle has to be transferred first.
        bool oldCookieSize = false;
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            oldCookieSize = transfer.StoredVersionAtMost(2);
        if (!oldCookieSize)
            transfer.Transfer(d.m_CookieSize, "m_CookieSize");
        else
            d.m_CookieSize = 2.0f * d.m_SpotAngle;
        transfer.Transfer(d.m_Shadows, "m_Shadows");
        transfer.Transfer(d.m_Cookie, "m_Cookie");
        transfer.Transfer(d.m_DrawHalo, "m_DrawHalo", 0x800);
        transfer.Align();
        bool oldBakedFlag = false;
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            oldBakedFlag = transfer.StoredVersionAtMost(6);
        if (oldBakedFlag)
        {
            bool actuallyLightmapped = d.m_BakedIndex >= 0;
            transfer.Transfer(actuallyLightmapped, "m_ActuallyLightmapped");
            transfer.Align();
            d.m_BakedIndex = actuallyLightmapped ? -1 : -2;
        }
        else
        {
            transfer.Transfer(d.m_BakedIndex, "m_BakedIndex", 0x800001);
            transfer.Align();
        }
        transfer.Transfer(m_Flare, "m_Flare");
        transfer.Transfer(d.m_RenderMode, "m_RenderMode");
        // The mask goes through a wrapper so that its own versioning, with the upgrade of old
        // masks, applies to it.
        LightBitField mask{d.m_CullingMask};
        transfer.Transfer(mask, "m_CullingMask");
        d.m_CullingMask = mask.m_Bits;
        transfer.Transfer(d.m_Lightmapping, "m_Lightmapping");
        LightVector2 area{d.m_AreaSize[0], d.m_AreaSize[1]};
        transfer.Transfer(area, "m_AreaSize", 0x200000);
        d.m_AreaSize[0] = area.x;
        d.m_AreaSize[1] = area.y;
        transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
        // Data up to version 5 holds half the intensity. In linear colour space the doubled value
        // is also converted to gamma, because Precompute converts colour times intensity back:
        // 0.25 becomes 0.5 and then about 0.74, which for a white light comes out near 0.5 again.
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            if (transfer.StoredVersionAtMost(5))
            {
                d.m_Intensity *= 2.0f;
                if (GetActiveColorSpace() == kLinearColorSpace)
                    d.m_Intensity = LinearToGammaValue(d.m_Intensity);
            }
    }
}
ORVAN_IMPLEMENT_SERIALIZE(Light)

void LightList::Add(Light& light)
{
    // Adding a light twice leaves one entry, moved to the end.
    Remove(light);
    m_Lights.push_back(&light);
}

// The remaining lights keep their order, which decides ties in ChooseMainLight. A light that is
// not in the list changes nothing.
void LightList::Remove(Light& light) { m_Lights.erase(std::remove(m_Lights.begin(), m_Lights.end(), &light), m_Lights.end()); }

int ChooseMainLight(const SharedLightData* const* lights, size_t count)
{
    int chosen = -1;
    // Below any score from non-negative colour and intensity, so even a black light can be chosen
    // when it is the only candidate.
    float best = -1.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData& l = *lights[i];
        if (l.m_RenderMode == kLightRenderNotImportant)
            continue;
        // Shadows outweigh moderate differences in brightness: 0.2 with shadows scores 3.2 and
        // beats 2 without.
        const float score = l.GetBrightness() * (l.m_Shadows.m_Type != 0 ? 16.0f : 1.0f);
        // Strictly greater, so the earlier of two equal lights wins.
        if (score > best)
        {
            best = score;
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

Light* LightList::FindMainDirectionalLight(bool usableOnly) const
{
    // The two arrays are filled side by side, so the index chosen among the records also finds the
    // light.
    std::vector<const SharedLightData*> data;
    std::vector<Light*> lights;
    for (Light* l : m_Lights)
    {
        const SharedLightData& d = l->GetLightData();
        // The full camera mask makes this test independent of any one camera; only a light whose
        // own mask is empty fails on layers.
        if (d.m_Type != kLightDirectional || (usableOnly && !Light::IsUsable(d, 0xFFFFFFFFu)))
            continue;
        data.push_back(&d);
        lights.push_back(l);
    }
    const int chosen = ChooseMainLight(data.data(), data.size());
    return chosen < 0 ? nullptr : lights[static_cast<size_t>(chosen)];
}

LightList& GetLightList()
{
    if (!s_LightList)
        s_LightList = new LightList();
    return *s_LightList;
}
