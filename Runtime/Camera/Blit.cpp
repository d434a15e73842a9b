#include "Runtime/Camera/Blit.h"

#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

const char* const kBlitShaderNotReadyMessage = "Unable to use Blit. Shader is not yet initialized!";

namespace
{
PPtr<Material> s_BlitCopyMaterial;
}

void Graphics::SetBlitCopyMaterialForTesting(Material* material) { s_BlitCopyMaterial = PPtr<Material>(material); }

Material* Graphics::GetBlitCopyMaterial()
{
    if (Material* cached = s_BlitCopyMaterial)
        return cached;
    ScriptMapper* mapper = static_cast<ScriptMapper*>(GetManagerIfExists(kScriptMapper));
    Shader* shader = mapper ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    s_BlitCopyMaterial = PPtr<Material>(material);
    return material;
}

void Graphics::Blit(Texture* source, RenderTexture* destination)
{
    Material* material = GetBlitCopyMaterial();
    if (!material)
    {
        ErrorString(kBlitShaderNotReadyMessage);
        return;
    }
    BlitMaterial(source, destination, *material, -1, true);
}

void Graphics::BlitMaterial(Texture* source, RenderTexture* destination, Material& material, int pass, bool setTarget)
{
    const int passCount = material.GetPassCount();
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        ErrorString(FormatString("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass, material.GetName(), passCount).c_str());
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (setTarget || (RenderTexture::GetActive() && RenderTexture::GetActive()->GetAntiAliasing() > 1))
        RenderTexture::SetActive(destination);
    // The source goes in as the main texture of the material's copy of the properties.
    static const int32_t kMainTex = FastPropertyName::GetOrCreate("_MainTex");
    if (source && material.HasProperty(kMainTex))
        material.SetTexture(kMainTex, source);
    const bool flipped = source && source->GetTexelSizeY() < 0.0f;

    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    device.SetProjectionMatrix(FullScreenOrthoMatrix());
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    PassRenderContext& context = *GetGlobalPassContext();
    const int first = pass == -1 ? 0 : pass, last = pass == -1 ? passCount : pass + 1;
    for (int p = first; p < last; ++p)
    {
        const ChannelAssignments* channels = material.SetPass(p, context);
        GraphicsHelper::DrawQuad(device, channels, flipped, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
