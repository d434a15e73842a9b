// The kit's lights kept in line with the scene's real-time lights, one key per
// light: a light whose inputs change leaves under its old key and comes back
// under its new one.
#include <climits>
#include <cmath>

#include "Runtime/Camera/Light.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIMetaPass.h"

namespace
{

float LightAttenuation(float s)
{
    constexpr float kFadeStart = 0.64000005f;
    if (s > 1.0f)
        return 0.0f;
    const float a = 1.0f / (1.0f + 25.0f * s);
    return s < kFadeStart ? a : a * (1.0f - (s - kFadeStart) / 0.35999995f);
}
} // namespace

std::vector<Light*> EnlightenRuntimeManager::SelectGILights(int32_t mask)
{
    std::vector<Light*> out;
    for (Light* light : GetLightList().GetLights())
    {
        if (!light || light->IsPersistent() || !light->GetEnabled() || !light->IsActive())
            continue;
        const SharedLightData& d = light->GetLightData();
        // Area lights count as mode 2 whatever their own setting, so the mask of 4 that SyncLights
        // passes leaves them out. A light is taken when all its mode bits are in the mask, which
        // lets mode 0 through with any mask.
        const int32_t b = d.m_Type == kLightArea ? 2 : d.m_Lightmapping;
        if ((b & mask) == b)
            out.push_back(light);
    }
    return out;
}

// Chains the inputs in a fixed order. A light input that SendLightUpdate reads has to be chained
// here too, or a change to it alone would leave the key equal and not be sent. Only the matrix is
// quantised; the other floats go in with their exact bits.
Hash128 EnlightenRuntimeManager::ComputeLightKey(const Light& light)
{
    const SharedLightData& d = light.GetLightData();
    GIKey h;
    h = ChainValue(h, d.m_Type);
    Matrix4x4f m = d.m_LightToWorld;
    if (d.m_Type == kLightDirectional)
    {
        // With the translation cleared, moving a directional light without turning it keeps its
        // key.
        m.m_Data[12] = 0;
        m.m_Data[13] = 0;
        m.m_Data[14] = 0;
        m.m_Data[15] = 1;
    }
    int32_t q[16];
    for (int i = 0; i < 16; ++i)
        q[i] = QuantiseInput(m.m_Data[i]);
    const GIKey matrixKey = ChainHash(GIKey(), q, sizeof(q));
    h = ChainValue(h, matrixKey);
    const float range = d.m_Type == kLightArea ? d.m_AreaRange : d.m_Range;
    h = ChainValue(h, range);
    h = ChainValue(h, d.m_SpotAngle);
    const float colour[4] = {d.m_Color.r, d.m_Color.g, d.m_Color.b, d.m_Color.a};
    h = ChainValue(h, colour);
    h = ChainValue(h, d.m_Intensity);
    h = ChainValue(h, light.GetBounceIntensity());
    h = ChainValue(h, d.m_Shadows.m_Type);
    const uint8_t zeros[16] = {};
    h = ChainValue(h, zeros);
    return h.ToHash();
}

const Enlighten::FalloffTable* EnlightenRuntimeManager::GetLightFalloffTable()
{
    // Filled once, then the same pointer goes into each record sent. A failed creation leaves it
    // null, so the next call tries again.
    if (m_LightFalloffTable)
        return m_LightFalloffTable;
    m_LightFalloffTable = Enlighten::CreateFalloffTable();
    if (!m_LightFalloffTable)
        return nullptr;
    static const float kDistances[13] = {0.68138516f, 0.5345225f, 0.44320264f, 0.37796447f, 0.32732683f, 0.2857143f, 0.25f,
                                         0.2182179f,  0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.071428575f};
    m_LightFalloffTable->values[0] = 0;
    m_LightFalloffTable->values[1] = 0;
    // The distance 0.25 lands in values[8]: s = 0.0625, giving 1 / 2.5625, about 0.39.
    for (int i = 0; i < 13; ++i)
        m_LightFalloffTable->values[2 + i] = LightAttenuation(kDistances[i] * kDistances[i]);
    return m_LightFalloffTable;
}

bool EnlightenRuntimeManager::SendLightUpdate(const Hash128& key, const Light& light, HLRTManager* manager)
{
    if (!manager)
        return false;
    const SharedLightData& d = light.GetLightData();
    int32_t kind;
    switch (d.m_Type)
    {
    case kLightSpot: kind = 0; break;
    case kLightPoint: kind = 1; break;
    case kLightDirectional: kind = 2; break;
    default: return false;
    }
    const float bounce = light.GetBounceIntensity();
    // Nothing is queued for a light without bounce, but SyncLights still keeps its record. A later
    // change of bounce alters the key and brings the light back here.
    if (bounce == 0.0f)
        return false;
    Enlighten::LightRecord r;
    r.kind = kind;
    const float k = d.m_Intensity * bounce;
    // Intensity and bounce scale the colour before the conversion, not after it; the conversion is
    // not linear, so the order matters. Alpha is scaled but not converted.
    r.colour[0] = GIGammaToLinear(d.m_Color.r * k);
    r.colour[1] = GIGammaToLinear(d.m_Color.g * k);
    r.colour[2] = GIGammaToLinear(d.m_Color.b * k);
    r.colour[3] = d.m_Color.a * k;
    const Vector3f p = d.GetWorldPosition();
    r.position[0] = p.x, r.position[1] = p.y, r.position[2] = p.z, r.position[3] = 1;
    if (kind != 1)
    {
        const Vector3f f = d.m_LightToWorld.MultiplyVector3(Vector3f(0, 0, 1));
        r.direction[0] = f.x, r.direction[1] = f.y, r.direction[2] = f.z;
    }
    r.direction[3] = 0;
    r.range = d.m_Type == kLightArea ? d.m_AreaRange : d.m_Range;
    const double a = d.m_SpotAngle;
    r.outerAngle = float(a / 360.0 * 2.0 * M_PI);
    // The tangent of the half angle is scaled, not the angle itself: 60 degrees gives 2 *
    // atan(0.71875 * tan(30)), about 45 degrees, in radians.
    r.innerAngle = float(2.0 * std::atan(0.71875 * std::tan(a * 0.5 / 360.0 * 2.0 * M_PI)));
    r.falloff = GetLightFalloffTable();
    std::memcpy(static_cast<void*>(&r.key), &key, sizeof(r.key));
    Enlighten::UpdateManagerWorker& worker = manager->GetWorker();
    if (kind == 0)
        worker.Enqueue(Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>{r});
    else if (kind == 1)
        worker.Enqueue(Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>{r});
    else
        worker.Enqueue(Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>{r});
    return true;
}

void EnlightenRuntimeManager::SyncLights()
{
    GILightSet wanted;
    for (Light* light : SelectGILights(4))
        wanted.Append(GILightEntry{GIKey(ComputeLightKey(*light)), light->GetInstanceID()});
    std::vector<GILightEntry> added, removed;
    // A light whose intensity changes shows up in both lists, its old key in removed and its new
    // key in added. Lights with identical inputs share a key and count as one record.
    if (GIDiff(m_Lights, wanted, added, removed) == 0)
        return;
    std::vector<GIKey> keys;
    keys.reserve(removed.size());
    for (const GILightEntry& e : removed)
    {
        keys.push_back(e.key);
        if (m_UpdateManager)
            m_UpdateManager->EnqueueRemoveLight(Geo::GeoGuid{e.key.first, e.key.second});
    }
    m_Lights.EraseKeys(keys);
    for (const GILightEntry& e : added)
    {
        m_Lights.Append(e);
        if (Light* light = FindLightByID(e.instanceID))
            SendLightUpdate(e.key.ToHash(), *light, m_UpdateManager);
    }
}
