#pragma once
// What the screen or a camera shows, as textures, and textures written as PNG
// files under the application's data folder. The textures and render textures
// handed out belong to the caller.
#include <string>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"

namespace Game
{
struct ScreenshotUtil
{
    static constexpr const char* kSeparator = "/";
    static constexpr const char* kRefusedName = "ScreenshotUtil: a file name may not hold a path separator or '..': ";

    static OrvanEngine::Ref<OrvanEngine::Texture2D> CaptureScreen();
    // The camera renders to the screen again afterwards.
    static OrvanEngine::Ref<OrvanEngine::RenderTexture> RenderCamera(const OrvanEngine::Ref<OrvanEngine::Camera>& camera);
    // The active render texture is left as it was.
    static OrvanEngine::Ref<OrvanEngine::Texture2D> CaptureCamera(const OrvanEngine::Ref<OrvanEngine::Camera>& camera);
    static OrvanEngine::Ref<OrvanEngine::Texture2D> ToTexture2D(const OrvanEngine::Ref<OrvanEngine::RenderTexture>& texture);
    // A name is a plain file name: one holding a separator or ".." is refused
    // with an error and nothing is written (false). A failed write raises.
    static bool SaveRenderTexture(const OrvanEngine::Ref<OrvanEngine::RenderTexture>& texture, const std::string& name);
    static bool SaveTexture(const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture, const std::string& name);
    static bool IsPlainFileName(const std::string& name);
    static std::string PathFor(const std::string& name);

    // Blitted through once before a camera capture when set; the game sets none.
    static OrvanEngine::Ref<OrvanEngine::Material>& PreparationMaterial();
};
} // namespace Game
