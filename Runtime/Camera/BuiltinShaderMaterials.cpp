/*
 * Keeps one material per built-in feature, built from the shader the graphics settings or the
 * engine supply. GetBuiltinFeatureMaterial picks the shader, SetupBuiltinShaderMaterial checks it
 * and fills the caller's slot, and later calls reuse what the slot holds. The preload step is
 * separate and warms up the listed shader variant collections.
 */
#include "Runtime/Camera/BuiltinShaderMaterials.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

const char* const kTooFewPassesMessageFormat = "This custom render path shader needs to have at least %i passes.";

void SetupBuiltinShaderMaterial(const BuiltinShaderSettings& entry, PPtr<Material>& slot, int requiredPasses, uint32_t hideFlags)
{
    Shader* shader = PPtr<Shader>::FromInstanceID(entry.m_Shader.GetInstanceID());
    if (!shader)
        return;
    ShaderLab::RuntimeShader* runtime = shader->GetRuntimeShader();
    // The count is taken from the active subshader: one with 3 passes where 4 are required logs
    // the error and leaves the slot as it was.
    if (!runtime || runtime->GetSubShaderCount() == 0 || runtime->GetActiveSubShader().GetPassCount() < requiredPasses)
    {
        ErrorStringObject(FormatString(kTooFewPassesMessageFormat, requiredPasses).c_str(), shader->GetInstanceID());
        return;
    }
    if (Material* material = slot)
    {
        // Setting the shader only on a difference spares an unchanged material. The hide flags
        // matter only at creation.
        if (material->GetShader() != shader)
            material->SetShader(shader);
        return;
    }
    slot = PPtr<Material>(Material::CreateMaterial(shader, hideFlags));
}

Material* GetBuiltinFeatureMaterial(int kind, const char* builtinShaderName, const char* builtinAssetName, PPtr<Material>& slot, int requiredPasses)
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    if (settings && PPtr<Shader>::FromInstanceID(settings->GetBuiltinShaderSettings(kind).m_Shader.GetInstanceID()))
    {
        SetupBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kind), slot, requiredPasses, 61);
        return slot;
    }
    ScriptMapper* mapper = static_cast<ScriptMapper*>(GetManagerIfExists(kScriptMapper));
    Shader* shader = mapper ? mapper->FindShader(builtinShaderName) : nullptr;
    if (!shader)
        shader = Shader::FindBuiltinShader(builtinAssetName);
    if (!shader)
        return slot;
    // Wrapping the found shader in a temporary entry sends it through the same pass check and slot
    // reuse as a configured one.
    BuiltinShaderSettings entry;
    entry.m_Shader.SetInstanceID(shader->GetInstanceID());
    SetupBuiltinShaderMaterial(entry, slot, requiredPasses, 61);
    return slot;
}

void GraphicsSettings::PreloadShaders()
{
    for (const PPtr<ShaderVariantCollectionReferenceTarget>& entry : GetPreloadedShaders())
        if (ShaderVariantCollection* collection = PPtr<ShaderVariantCollection>::FromInstanceID(entry.GetInstanceID()))
            collection->WarmUp();
}
