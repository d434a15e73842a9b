/*
 * Stores and resets the graphics settings, finds the shader entry for a built-in feature, and
 * passes class start-up and clean-up on to callbacks held in one shared struct. Whoever supplies
 * those callbacks has to set them before InitializeClass runs, since the pointers are read only at
 * the moment of the call.
 */
#include "Runtime/Loading/Settings/LaterManagers.h"

#include "Runtime/Serialize/TransferFunctions.h"

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(7);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_ScreenSpaceShadows, "m_ScreenSpaceShadows");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_DepthNormals, "m_DepthNormals");
    transfer.Transfer(m_MotionVectors, "m_MotionVectors");
    transfer.Transfer(m_LightHalo, "m_LightHalo");
    transfer.Transfer(m_LensFlare, "m_LensFlare");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    // The tiers are stored as three separately named fields, not as an array; index 0 goes with
    // Tier1.
    transfer.Transfer(m_TierSettings[0], "m_ShaderSettings_Tier1");
    transfer.Transfer(m_TierSettings[1], "m_ShaderSettings_Tier2");
    transfer.Transfer(m_TierSettings[2], "m_ShaderSettings_Tier3");
}
ORVAN_IMPLEMENT_SERIALIZE(GraphicsSettings)

void GraphicsSettings::ResetToContextDefaults()
{
    Super::ResetToContextDefaults();
    // Only the modes and the tier switches are reset here; shader references and shader lists are
    // not touched by these loops.
    for (BuiltinShaderSettings* s : {&m_Deferred, &m_DeferredReflections, &m_ScreenSpaceShadows, &m_LegacyDeferred, &m_DepthNormals, &m_MotionVectors,
                                     &m_LightHalo, &m_LensFlare})
        s->m_Mode = 1;
    for (PlatformShaderSettings& t : m_TierSettings)
        t.useCascadedShadowMaps = false;
}

// EditBuiltinShaderSettings goes through this lookup too, so editing an unknown kind such as 7
// changes the deferred-shading entry.
const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int kind) const
{
    switch (kind)
    {
        case kBuiltinDeferredReflections: return m_DeferredReflections;
        case kBuiltinLegacyDeferred: return m_LegacyDeferred;
        case kBuiltinScreenSpaceShadows: return m_ScreenSpaceShadows;
        case kBuiltinDepthNormals: return m_DepthNormals;
        case kBuiltinLightHalo: return m_LightHalo;
        case kBuiltinLensFlare: return m_LensFlare;
        case kBuiltinMotionVectors: return m_MotionVectors;
        default: return m_Deferred;
    }
}

// The function-local static is built on first call, so callers need not care about the
// initialisation order of globals.
GraphicsSettingsClassCallbacks& GetGraphicsSettingsClassCallbacks()
{
    static GraphicsSettingsClassCallbacks s_Callbacks;
    return s_Callbacks;
}

void GraphicsSettings::InitializeClass()
{
    // An unset callback is skipped, so the class also starts without one.
    if (GetGraphicsSettingsClassCallbacks().initialize)
        GetGraphicsSettingsClassCallbacks().initialize();
}

void GraphicsSettings::CleanupClass()
{
    if (GetGraphicsSettingsClassCallbacks().cleanup)
        GetGraphicsSettingsClassCallbacks().cleanup();
}

GraphicsSettings* GetGraphicsSettingsIfExists() { return static_cast<GraphicsSettings*>(GetManagerIfExists(kGraphicsSettings)); }
