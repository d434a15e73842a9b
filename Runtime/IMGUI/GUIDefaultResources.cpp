/*
 * Builds the materials, texture and matrix that cut GUI drawing to a rectangle, and keeps the
 * objects in static handles. The first successful request for a material also makes the clip
 * texture and offers it to the global shader properties. GUIClipTextureMatrix maps the rectangle
 * to the opaque texels, while points outside it land on the transparent border. After
 * ReleaseGUIClipResources the next request builds anew.
 */
#include "Runtime/IMGUI/GUIDefaultResources.h"

#include <limits>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
PPtr<Material> s_GUITextureClipMaterial, s_GUITextClipMaterial;
PPtr<Texture2D> s_GUIClipTexture;

Material* GUIClipMaterial(PPtr<Material>& kept, const char* shaderName, const char* assetName)
{
    if (Material* m = kept)
        return m;
    ScriptMapper* mapper = static_cast<ScriptMapper*>(GetManagerIfExists(kScriptMapper));
    Shader* shader = mapper ? mapper->FindShader(shaderName) : nullptr;
    if (!shader)
        shader = Shader::FindBuiltinShader(assetName);
    // Failure is not stored, so a later call searches again and succeeds once a shader can be
    // found.
    if (!shader)
        return nullptr;
    Material* m = Material::CreateMaterial(shader, 61);
    kept = PPtr<Material>(m);
    EnsureGUIClipTexture();
    return m;
}
} // namespace

Material* GetGUITextureClipMaterial() { return GUIClipMaterial(s_GUITextureClipMaterial, "Hidden/Internal-GUITextureClip", "Internal-GUITextureClip.shader"); }

Material* GetGUITextClipMaterial()
{
    return GUIClipMaterial(s_GUITextClipMaterial, "Hidden/Internal-GUITextureClipText", "Internal-GUITextureClipText.shader");
}

Texture2D* EnsureGUIClipTexture()
{
    Texture2D* t = s_GUIClipTexture;
    if (!t)
    {
        const int n = kGUIClipTextureSize;
        t = CreateObjectFromCode<Texture2D>();
        t->SetHideFlags(61);
        t->SetName("OrvanGUIClip");
        t->InitTexture(n, n, kTexFormatAlpha8, 0);
        ImageView level;
        if (t->GetImageReference(&level, 0, 0))
            for (int y = 0; y < n; ++y)
            {
                // Rows are stepped by GetRowBytes, since a stored row may be wider than its 16
                // pixels.
                uint8_t* row = static_cast<uint8_t*>(level.GetPixels()) + static_cast<size_t>(y) * level.GetRowBytes();
                for (int x = 0; x < n; ++x)
                    row[x] = x > 0 && x < n - 1 && y > 0 && y < n - 1 ? 255 : 0;
            }
        // Nearest filtering keeps the sampled alpha at 0 or 255 without a blended edge, and
        // clamping makes coordinates beyond 0 to 1 read the transparent border.
        t->GetSettings().m_FilterMode = kTexFilterNearest;
        t->GetSettings().m_WrapMode = kTexWrapClamp;
        t->GetSettings().m_Aniso = 0;
        t->ApplySettings();
        t->Apply(false, false);
        s_GUIClipTexture = PPtr<Texture2D>(t);
    }
    static const int32_t kClipTexture = FastPropertyName::GetOrCreate("_GUIClipTexture");
    // Without a context the texture is still made and returned, only not set globally.
    if (PassRenderContext* context = GetGlobalPassContext())
        context->properties.SetTexture(kClipTexture, t);
    return t;
}

void ReleaseGUIClipResources()
{
    for (PPtr<Material>* kept : {&s_GUITextureClipMaterial, &s_GUITextClipMaterial})
    {
        if (Material* m = *kept)
            DestroyObject(m);
        *kept = PPtr<Material>();
    }
    if (Texture2D* t = s_GUIClipTexture)
        DestroyObject(t);
    s_GUIClipTexture = PPtr<Texture2D>();
}

Matrix4x4f GUIClipTextureMatrix(float x, float y, float width, float height)
{
    Matrix4x4f m(Matrix4x4f::identity);
    const float inf = std::numeric_limits<float>::infinity();
    // For x = 10 and width = 100 the scale is 0.00875 and the offset 0.0625 - 0.0875 = -0.025, so
    // 10 maps to 0.0625 and 110 to 0.9375.
    m.Get(0, 0) = width > 0.0f ? 0.875f / width : inf;
    m.Get(1, 1) = height > 0.0f ? 0.875f / height : inf;
    // An infinite scale keeps an infinite translation, never inf * 0.
    m.Get(0, 3) = width > 0.0f ? 0.0625f - x * m.Get(0, 0) : -inf;
    m.Get(1, 3) = height > 0.0f ? 0.0625f - y * m.Get(1, 1) : -inf;
    // With the next entry this makes z come out as 1 for a point with w = 1, whatever its z was.
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
    return m;
}

void SetGUIClipTextureMatrix(const Matrix4x4f& m)
{
    static int index = -1;
    // The name is looked up only while index is negative; without a match the call does nothing.
    if (index < 0 && !FindBuiltinMatrix("orvan_GUIClipTextureMatrix", index))
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->GetBuiltinValues().GetMatrix(index) = m;
}
