/*
 * Builds textures, fonts and sprites for headless canvas tests, and registers the classes and
 * bindings that such code needs. The font and sprite makers create native engine objects, fill in
 * by hand the fields a stored asset would bring, and hand back the script wrapper; the texture
 * maker goes through the script API instead. MakeTestSprite registers the bindings itself, while
 * the texture and font makers do not. The screen size, the white texture and the registration flag
 * are process-wide, so they carry over from one test to the next.
 */
#include "ScriptApi/Tests/UIFacingBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/CameraClasses.h"
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Scripting/Bindings/SpriteBindings.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextBindings.h"
#include "Runtime/Text/TextClasses.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIClasses.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine::scripttest
{
namespace
{
} // namespace

Ref<Texture2D> MakeTestTexture(int32_t width, int32_t height, float r, float g, float b, float a)
{
    Ref<Texture2D> texture = New<Texture2D>(width, height, TextureFormat::RGBA32, false);
    Ref<Array<Color>> pixels = New<Array<Color>>(width * height);
    for (Color& c : *pixels)
        c = Color(r, g, b, a);
    // SetPixels fills the readable copy and Apply passes it on; the second false keeps that copy,
    // so tests can still read the texels.
    texture->SetPixels(pixels);
    texture->Apply(false, false);
    return texture;
}

namespace
{
// Read by CameraScreenSize at call time, so a new size takes effect without installing the hook
// again.
int32_t g_CameraScreen[2] = {1136, 640};
bool CameraScreenSize(int& w, int& h)
{
    w = g_CameraScreen[0];
    h = g_CameraScreen[1];
    return true;
}
} // namespace

void UpdateEngineCanvases() { GetCanvasManager().UpdateAllCanvases(); }

void SetCanvasGroupIgnoresParentGroups(const Ref<ScriptObject>& group, bool value)
{
    binding::NativeOf<::CanvasGroup>(group.Get()).SetIgnoreParentGroupsForLoad(value);
}

void SetCameraScreenSize(int32_t width, int32_t height)
{
    g_CameraScreen[0] = width;
    g_CameraScreen[1] = height;
    // The hook stays installed after the test; later calls change only the numbers it reports.
    GetCameraHooks().screenSize = &CameraScreenSize;
}

Ref<Font> MakeTestFont()
{
    std::vector<char> bytes;
    // The two folders are alternatives for the same font file, and the first that opens is used.
    for (const char* path : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"})
    {
        std::ifstream in(path, std::ios::binary);
        if (in)
        {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            break;
        }
    }
    // A missing file and an empty one both end here, before any native object exists, so the null
    // return leaves nothing to destroy.
    if (bytes.empty())
        return nullptr;
    auto* texture = static_cast<::Texture2D*>(CreateObjectFromCode(ClassID(Texture2D)));
    texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1);
    auto* font = static_cast<TextRenderingPrivate::Font*>(CreateObjectFromCode(ClassID(Font)));
    // The dynamic marker lives in m_ConvertCase; MakeTestBitmapFont writes 0 to the same field to
    // get a font that is not dynamic.
    font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
    font->m_FontSize = 16;
    font->m_FontNames.push_back(core::string("Liberation Sans"));
    font->m_FontData.assign(bytes.begin(), bytes.end());
    font->m_Texture = texture;
    // Comes last, so that it finds the names, font data and texture already in place.
    font->AwakeAfterLoad(4);
    return GetScriptingObjectFor(font).As<Font>();
}

Ref<Font> MakeTestBitmapFont(int32_t fontSize)
{
    auto* texture = static_cast<::Texture2D*>(CreateObjectFromCode(ClassID(Texture2D)));
    texture->InitTexture(4, 4, kTexFormatAlpha8, 0, 1, 1);
    auto* font = static_cast<TextRenderingPrivate::Font*>(CreateObjectFromCode(ClassID(Font)));
    font->m_ConvertCase = 0;
    font->m_FontSize = fontSize;
    font->m_Texture = texture;
    font->AwakeAfterLoad(4);
    return GetScriptingObjectFor(font).As<Font>();
}

void DestroyTestFont(const Ref<Font>& font)
{
    // A null reference and a wrapper without a native font both give null here, and the call then
    // does nothing.
    auto* native = font ? dynamic_cast<TextRenderingPrivate::Font*>(font->GetCachedNative()) : nullptr;
    if (!native)
        return;
    ::Texture* texture = native->m_Texture;
    // The texture pointer was read first, because the font's fields can't be touched once it is
    // destroyed.
    DestroyObject(native);
    if (texture)
        DestroyObject(texture);
}

Ref<ScriptObject> TestWhiteTexture()
{
    // Held through a pointer that is never deleted, so no destructor runs for the reference at
    // process exit.
    static Ref<Texture2D>* const white = new Ref<Texture2D>();
    if (!*white)
        *white = MakeTestTexture(4, 4);
    return Ref<ScriptObject>(white->Get());
}

Ref<Sprite> MakeTestSprite(const TestSpriteDesc& desc)
{
    // The sprite class must be registered before New<Sprite> can make a wrapper.
    EnsureUIFacingBindings();
    ::Sprite* native = CreateObjectFromCode<::Sprite>();
    Ref<Sprite> sprite = New<Sprite>();
    AttachScriptingWrapper(sprite.Get(), native);
    native->SetRect(SpriteRect{desc.rect.x, desc.rect.y, desc.rect.width, desc.rect.height});
    native->SetBorder(Vector4f(desc.border.x, desc.border.y, desc.border.z, desc.border.w));
    native->SetPixelsToUnits(desc.pixelsPerUnit);
    SpriteRenderData& rd = native->GetRenderData();
    rd.textureRect = SpriteRect{desc.rect.x, desc.rect.y, desc.rect.width, desc.rect.height};
    // Without a texture in the description the sprite gets a null texture pointer and keeps its
    // rectangle.
    rd.texture = PPtr<::Texture2D>(desc.texture ? dynamic_cast<::Texture2D*>(desc.texture->GetCachedNative()) : nullptr);
    // Rectangle-packed, so its texture rectangle reads.
    rd.settingsRaw = 3;
    return sprite;
}

void EnsureUIFacingBindings()
{
    static bool done = false;
    if (done)
        return;
    // Set before the registrations, so a nested call returns at once instead of registering twice.
    done = true;
    // The game-facing set goes first and the module classes precede the bindings that work on
    // them.
    EnsureGameFacingBindings();
    InitializeGraphicsModuleClasses();
    InitializeShadersModuleClasses();
    InitializeCameraModuleClasses();
    InitializeUIModuleClasses();
    InitializeTextModuleClasses();
    RegisterCanvasBindings();
    RegisterTextBindings();
    RegisterMeshBindings();
    RegisterShaderBindings();
    RegisterMaterialBindings();
    RegisterSpriteBindings();
    RegisterCameraBindings();
}
} // namespace OrvanEngine::scripttest
