/*
 * Draws a texture over a whole target with one quad per material pass, or grabs the screen into a
 * render texture when there is no source. Blit chooses between the two and passes drawing on to
 * BlitMaterial with the cached copy material. The drawing functions share one order: bind the
 * destination, put the source in a local sheet, load the full-screen matrices, then for each pass
 * set it, apply the sheet and draw. The earlier render target is not put back, so a destination
 * that was bound stays active after the call.
 */
#include "Runtime/Camera/Blit.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// A const at namespace scope has internal linkage by default; the extern declaration in Blit.h,
// included above, is what lets other files link to it.
const char* const kBlitShaderNotReadyMessage = "Unable to use Blit. Shader is not yet initialized!";

namespace
{
// Lives across calls and is tested again on each use, so a pointer that resolves to null leads to
// a new lookup.
PPtr<Material> s_BlitCopyMaterial;

int32_t MainTexName()
{
    // The static is initialised once, so the name is looked up on the first call and later blits
    // reuse the id.
    static const int32_t kMainTex = FastPropertyName::GetOrCreate("_MainTex");
    return kMainTex;
}

// The destination becomes the target when asked, when the active texture is
// multisampled (it must be resolved into), or while random-write targets are bound.
void BindDestination(GfxDevice& device, RenderTexture* destination, bool setTarget, int face)
{
    // Read before any SetActive below, because the multisample test concerns the target that was
    // active when the blit began.
    RenderTexture* active = RenderTexture::GetActive();
    const bool multisampled = active && active->GetAntiAliasing() > 1;
    if (!setTarget && !multisampled && !device.HasRandomWriteTargets())
        return;
    // Inside a filter the screen may be the rendering camera's own target surfaces.
    GfxRenderSurface* color = nullptr;
    GfxRenderSurface* depth = nullptr;
    // Asked only when the destination is null. On success it has filled both surfaces, and the
    // render texture owning the colour surface is looked up so that SetActive gets the two
    // together.
    if (!destination && GetImageFilterScreenSurfaces(color, depth))
    {
        RenderTexture* texture = RenderTexture::FindRenderTextureForSurface(color);
        RenderTexture::SetActive(1, &color, depth, &texture, 0, face, 0, multisampled ? 2u : 0u);
        return;
    }
    // A null destination arrives here when no filter supplies surfaces, and is passed on as it is.
    RenderTexture::SetActive(destination, 0, face, 0, multisampled ? 2u : 0u);
}

// The sign of the vertical texel size carries the row order: negative means the rows are stored
// the other way up. A null source counts as not flipped.
bool IsFlipped(const Texture* source) { return source && source->GetTexelSizeY() < 0.0f; }

// Padded non-power-of-two storage samples only the part holding data.
void SourceUVs(const Texture* source, float& width, float& height)
{
    // The full 0 to 1 range is the default. With 100x50 texels of data in 128x64 storage both
    // results are 0.78125, so the quad stops where the data ends. The size tests also keep the
    // divisions from a zero divisor.
    width = height = 1.0f;
    if (source && source->GetUsageMode() == 6 && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
    {
        width = static_cast<float>(source->GetDataWidth()) / static_cast<float>(source->GetGLWidth());
        height = static_cast<float>(source->GetDataHeight()) / static_cast<float>(source->GetGLHeight());
    }
}

// Saves the matrices and loads the full-screen ortho ones; restores on the way out.
struct FullScreenMatrices
{
    // The member is built before the body runs, so it captures the caller's matrices and not the
    // ones loaded here. The object must stay alive until the last draw.
    explicit FullScreenMatrices(GfxDevice& d) : saved(d)
    {
        LoadFullScreenOrthoMatrix(false, d, -1.0f, 100.0f);
        d.SetWorldMatrix(Matrix4x4f::identity);
    }
    GfxMatricesScope saved;
};
} // namespace

// Passing null empties the cache, and the next GetBlitCopyMaterial then searches for the shader
// again.
void Graphics::SetBlitCopyMaterialForTesting(Material* material) { s_BlitCopyMaterial = PPtr<Material>(material); }
void Graphics::ReleaseBlitCopyMaterial() { s_BlitCopyMaterial = PPtr<Material>(); }

Material* Graphics::GetBlitCopyMaterial()
{
    if (Material* cached = s_BlitCopyMaterial)
        return cached;
    ScriptMapper* mapper = static_cast<ScriptMapper*>(GetManagerIfExists(kScriptMapper));
    Shader* shader = mapper ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    // A build whose mapper does not list it still has the engine's own copy shader.
    if (!shader)
        shader = Shader::FindBuiltinShader("BlitCopy.shader");
    // The failure is not remembered, so a later call tries again once the shader can be found.
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    s_BlitCopyMaterial = PPtr<Material>(material);
    return material;
}

void Graphics::Blit(Texture* source, RenderTexture* destination)
{
    if (!source && destination)
    {
        // The screen (or the active target) into the destination.
        RectInt rect{0, 0, destination->GetGLWidth(), destination->GetGLHeight()};
        // With a current camera its pixel rectangle replaces the one taken from the destination's
        // size.
        if (CameraManager* manager = GetCameraManagerPtr())
            if (Camera* camera = manager->GetCurrentCamera())
                rect = camera->GetPixelRect();
        // A top-down device's back buffer holds its rows the other way up from a render
        // texture's: the grab goes through a temporary read as flipped.
        GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        const GfxRenderSurface* active = device ? device->GetActiveRenderColorSurface(0) : nullptr;
        // No active colour surface counts as the back buffer too. If no temporary can be had,
        // control falls through to the direct grab below.
        if (device && !RenderTexture::KeepsBackBufferRowOrder() && (!active || active->backBuffer))
            if (RenderTexture* grab = GetTempBufferManager().GetTempBuffer(destination->GetGLWidth(), destination->GetGLHeight(), 0,
                                                                           destination->GetColorFormat(), 0, 0, 0, 1))
            {
                grab->GrabPixels(rect.x, rect.y, rect.width, rect.height);
                RenderTexture::SetTexelSizeSign(*grab, false);
                if (Material* material = GetBlitCopyMaterial())
                    BlitMaterial(grab, destination, *material, -1, true);
                // The sign goes back before the release, since the pool may hand the same buffer
                // to another user who expects the normal row order.
                RenderTexture::SetTexelSizeSign(*grab, true);
                GetTempBufferManager().ReleaseTempBuffer(grab);
                return;
            }
        destination->GrabPixels(rect.x, rect.y, rect.width, rect.height);
        return;
    }
    // Also reached when source and destination are both null; the quad is then drawn with whatever
    // _MainTex the copy material holds.
    Material* material = GetBlitCopyMaterial();
    if (!material)
    {
        ErrorString(kBlitShaderNotReadyMessage);
        return;
    }
    BlitMaterial(source, destination, *material, -1, true);
}

void Graphics::BlitMaterial(Texture* source, RenderTexture* destination, Material& material, int pass, bool setTarget, int face,
                            const Vector2f& scale, const Vector2f& offset)
{
    const int passCount = material.GetPassCount();
    // Checked before the device test and before anything is bound, so a bad index logs and leaves
    // the target alone. With 3 passes, -1 and 0 to 2 are accepted, while -2 and 3 are refused.
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        ErrorString(FormatString("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass, material.GetName(), passCount).c_str());
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    BindDestination(device, destination, setTarget, face);
    // The source reaches the shader through this blit's own sheet; the material keeps its texture.
    ShaderPropertySheet sheet(kMemShader);
    if (source && material.HasProperty(MainTexName()))
    {
        if (scale.x != 1.0f || scale.y != 1.0f || offset.x != 0.0f || offset.y != 0.0f)
            sheet.SetTextureWithScaleOffset(MainTexName(), source, scale, offset);
        else
            sheet.SetTexture(MainTexName(), source);
    }
    const bool flipped = IsFlipped(source);
    float uvWidth, uvHeight;
    SourceUVs(source, uvWidth, uvHeight);
    // Devices that bind textures only from the pass's own properties (GLES) see the source
    // as the material's for the length of the blit.
    Texture* const previous = source && material.HasProperty(MainTexName()) ? material.GetTexture(MainTexName()) : nullptr;
    // A null previous texture still counts as a swap and is put back as null. If the material
    // already holds the source, nothing is written.
    const bool swapped = source && material.HasProperty(MainTexName()) && previous != source;
    if (swapped)
        material.SetTexture(MainTexName(), source);

    FullScreenMatrices matrices(device);
    PassRenderContext& context = *GetGlobalPassContext();
    // Half-open range: with 3 passes, -1 gives 0 to 3 and pass 2 gives 2 to 3, a single draw.
    const int first = pass == -1 ? 0 : pass, last = pass == -1 ? passCount : pass + 1;
    for (int p = first; p < last; ++p)
    {
        const ChannelAssignments* channels = material.SetPass(p, context);
        // Applied after SetPass and again for each pass, so that the sheet's source is in place on
        // top of the state the pass has just set.
        device.ApplyShaderProperties(sheet);
        GraphicsHelper::DrawQuad(device, channels, flipped, 0.0f, 0.0f, uvWidth, uvHeight);
    }
    if (swapped)
        material.SetTexture(MainTexName(), previous);
}

void Graphics::BlitMultiTap(Texture* source, RenderTexture* destination, Material& material, const std::vector<Vector2f>& offsets)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    BindDestination(device, destination, true, -1);
    // Offsets are in texels, so they are scaled by one over the storage size. Without a source the
    // factor is 0 and all taps fall on the corner's own coordinate.
    const float texelWidth = source && source->GetGLWidth() > 0 ? 1.0f / static_cast<float>(source->GetGLWidth()) : 0.0f;
    const float texelHeight = source && source->GetGLHeight() > 0 ? 1.0f / static_cast<float>(source->GetGLHeight()) : 0.0f;
    const bool flipped = IsFlipped(source);
    ShaderPropertySheet sheet(kMemShader);
    const bool hasMainTex = material.HasProperty(MainTexName());
    if (source && hasMainTex)
        sheet.SetTexture(MainTexName(), source);
    static const int32_t kBlurOffsets = FastPropertyName::GetOrCreate("_BlurOffsets");
    const Vector2f firstOffset = offsets.empty() ? Vector2f(0, 0) : offsets[0];

    FullScreenMatrices matrices(device);
    PassRenderContext& context = *GetGlobalPassContext();
    // The corners run around the edge of the quad, as the quad primitive needs; another order
    // would make the sides cross.
    static const float kCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int p = 0; p < material.GetPassCount(); ++p)
    {
        // Set before SetPass so that the pass sees it. Only the first offset is sent, in x and y,
        // and the last component tells the shader whether the source is flipped.
        material.SetColor(kBlurOffsets, ColorRGBAf(firstOffset.x, firstOffset.y, 0.0f, flipped ? 1.0f : 0.0f));
        const ChannelAssignments* channels = material.SetPass(p, context);
        device.ApplyShaderProperties(sheet);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        for (const float* corner : kCorners)
        {
            const float u = corner[0];
            // A flipped source reverses both v and the vertical offset. For corner y 0, offset 1.5
            // and height 100, v is 1 and dy is -0.015, which samples at 0.985.
            const float v = flipped ? 1.0f - corner[1] : corner[1];
            for (size_t i = 0; i < offsets.size(); ++i)
            {
                const float dy = (flipped ? -offsets[i].y : offsets[i].y) * texelHeight;
                device.ImmediateTexCoord(static_cast<int>(i), offsets[i].x * texelWidth + u, dy + v, 0.0f);
            }
            // The vertex comes after its texture coordinates, since in immediate mode it takes the
            // ones current at that moment.
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    if (hasMainTex)
        material.SetTexture(MainTexName(), nullptr);
}

void Graphics::BlitWithPassList(Texture* source, RenderTexture* destination, SharedMaterialData& materialData, Shader* shader,
                                const std::vector<ShaderLab::Pass*>& passes, int pass, bool setTarget, int face)
{
    const int passCount = static_cast<int>(passes.size());
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        // Looked up only for the message; the material may be gone, in which case its name is
        // printed as empty.
        const Material* material = PPtr<Material>::FromInstanceID(materialData.materialInstanceID);
        ErrorString(FormatString("Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass, material ? material->GetName() : "",
                                 passCount)
                        .c_str());
        return;
    }
    if (!IsGfxDevice() || !shader)
        return;
    GfxDevice& device = GetGfxDevice();
    BindDestination(device, destination, setTarget, face);
    ShaderPropertySheet sheet(kMemShader);
    if (source && materialData.properties.HasProperty(MainTexName()))
        sheet.SetTexture(MainTexName(), source);
    const bool flipped = IsFlipped(source);
    float uvWidth, uvHeight;
    SourceUVs(source, uvWidth, uvHeight);

    PassRenderContext& context = *GetGlobalPassContext();
    // The material's keywords join the current ones for the blit only.
    const ShaderKeywordSet savedKeywords = context.keywords;
    // Bits are only added, so keywords already on stay on: 0101 with 0010 gives 0111. A return
    // added between here and the restore would leak them into later drawing.
    context.keywords.words[0] |= materialData.keywords.words[0];
    context.keywords.words[1] |= materialData.keywords.words[1];
    {
        FullScreenMatrices matrices(device);
        const int first = pass == -1 ? 0 : pass, last = pass == -1 ? passCount : pass + 1;
        for (int p = first; p < last; ++p)
        {
            // A null entry is skipped without a message, though it still counts towards the pass
            // count checked above.
            if (!passes[p])
                continue;
            const ChannelAssignments* channels = SetPassWithSharedMaterialData(materialData, context, shader, *passes[p], nullptr, nullptr);
            device.ApplyShaderProperties(sheet);
            GraphicsHelper::DrawQuad(device, channels, flipped, 0.0f, 0.0f, uvWidth, uvHeight);
        }
    }
    context.keywords = savedKeywords;
}

// Unlike the blits, which use a sheet, this changes the material itself and leaves it changed.
void SetMainTexture(Material& material, Texture* texture)
{
    if (!material.HasProperty(MainTexName()))
        return;
    material.SetTexture(MainTexName(), texture);
    material.SetTextureScaleAndOffset(MainTexName(), Vector2f(1, 1), Vector2f(0, 0));
}
