/*
 * Reads rendered pixels into textures and writes textures as PNG files. Captures share one
 * read-back helper that works on the active render texture, so CaptureCamera and ToTexture2D make
 * their source active first and restore the previous one after. Saving a render texture goes
 * through ToTexture2D and SaveTexture, which encodes it and writes to the path from PathFor.
 */
#include "Game/Presentation/Effects/ScreenshotUtil.h"

#include <fstream>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::RenderTexture;
using OrvanEngine::Texture2D;

// Reads from whatever render target is active, so the caller sets that first and passes a size
// that fits it. Apply is needed to send the pixels read on the CPU side to the graphics card.
Ref<Texture2D> ScreenshotReadBackActive(int32_t width, int32_t height, bool mipmaps)
{
    Ref<Texture2D> texture = OrvanEngine::New<Texture2D>(width, height, OrvanEngine::TextureFormat::ARGB32, mipmaps);
    texture->ReadPixels(OrvanEngine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
    texture->Apply();
    return texture;
}
} // namespace

Ref<OrvanEngine::Material>& ScreenshotUtil::PreparationMaterial()
{
    // Allocated at first use and never deleted, so no destructor touches the material at exit.
    // Callers set it through the returned reference.
    static auto* material = new Ref<OrvanEngine::Material>();
    return *material;
}

// Sets no target itself: it reads the screen only while no render texture is active.
Ref<Texture2D> ScreenshotUtil::CaptureScreen() { return ScreenshotReadBackActive(OrvanEngine::Screen::get_width(), OrvanEngine::Screen::get_height(), true); }

Ref<RenderTexture> ScreenshotUtil::RenderCamera(const Ref<OrvanEngine::Camera>& camera)
{
    OrvanEngine::Camera& c = Deref(camera);
    Ref<RenderTexture> target = OrvanEngine::New<RenderTexture>(c.get_pixelWidth(), c.get_pixelHeight(), 24);
    c.set_targetTexture(target);
    c.Render();
    // Without this the camera would go on drawing into a texture that now belongs to the caller.
    c.set_targetTexture(nullptr);
    return target;
}

Ref<Texture2D> ScreenshotUtil::CaptureCamera(const Ref<OrvanEngine::Camera>& camera)
{
    OrvanEngine::Camera& c = Deref(camera);
    const Ref<RenderTexture> previous = RenderTexture::get_active();
    const Ref<RenderTexture> target = RenderTexture::GetTemporary(c.get_pixelWidth(), c.get_pixelHeight(), 24);
    if (PreparationMaterial() != nullptr)
        OrvanEngine::Graphics::Blit(target, target, PreparationMaterial(), 0);
    c.set_targetTexture(target);
    RenderTexture::set_active(target);
    c.Render();
    // The pixels must be read while the target is active and still held; after ReleaseTemporary
    // its content may be reused by others.
    Ref<Texture2D> texture = ScreenshotReadBackActive(target->get_width(), target->get_height(), true);
    c.set_targetTexture(nullptr);
    // Restored before the release, so the temporary texture is not left active once it is given
    // back.
    RenderTexture::set_active(previous);
    RenderTexture::ReleaseTemporary(target);
    return texture;
}

Ref<Texture2D> ScreenshotUtil::ToTexture2D(const Ref<RenderTexture>& texture)
{
    const Ref<RenderTexture> previous = RenderTexture::get_active();
    RenderTexture::set_active(texture);
    Ref<Texture2D> out = ScreenshotReadBackActive(Deref(texture).get_width(), texture->get_height(), false);
    RenderTexture::set_active(previous);
    return out;
}

bool ScreenshotUtil::IsPlainFileName(const std::string& name)
{
    // "shot.png" passes; "a/shot.png", "shot..1.png" and an empty name do not.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

// Joins without checking, so the name has to pass IsPlainFileName first. No extension is added:
// the caller's name carries it.
std::string ScreenshotUtil::PathFor(const std::string& name) { return OrvanEngine::ToUTF8(OrvanEngine::Application::get_dataPath()) + kSeparator + name; }

bool ScreenshotUtil::SaveRenderTexture(const Ref<RenderTexture>& texture, const std::string& name)
{
    // Checked before the copy is made, so a refused name costs no read-back.
    if (!IsPlainFileName(name))
    {
        LogError(kRefusedName + name);
        return false;
    }
    Ref<Texture2D> copy = ToTexture2D(texture);
    const bool saved = SaveTexture(copy, name);
    OrvanEngine::Object::Destroy(copy);
    return saved;
}

bool ScreenshotUtil::SaveTexture(const Ref<Texture2D>& texture, const std::string& name)
{
    if (!IsPlainFileName(name))
    {
        LogError(kRefusedName + name);
        return false;
    }
    const Ref<OrvanEngine::Array<uint8_t>> png = Deref(texture).EncodeToPNG();
    const std::string path = PathFor(name);
    // Binary mode keeps line-end translation from altering the PNG bytes; an existing file of that
    // name is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (png.IsNullReference() || !out)
        ThrowInvalidOperation("ScreenshotUtil: could not write " + path);
    out.write(reinterpret_cast<const char*>(png->begin()), png->Length());
    if (!out)
        ThrowInvalidOperation("ScreenshotUtil: could not write " + path);
    return true;
}
} // namespace Game
