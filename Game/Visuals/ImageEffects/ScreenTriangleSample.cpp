/*
 * Copies the camera image through, then draws the grid of sprite triangles over the copy with one
 * material. The copy comes first, so a lacking material or mesh set still leaves a complete image
 * in the destination.
 */
#include "Game/Visuals/ImageEffects/ScreenTriangleSample.h"

#include <algorithm>

#include "Game/Visuals/ImageEffects/ScreenTriangleMeshes.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
void ScreenTriangleSample::Awake()
{
    TakeEngineShader(shader, kShaderName);
}

void ScreenTriangleSample::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    EffectBlit(source, destination);
    const Ref<OrvanEngine::Material> material = GetMaterial();
    const auto meshes = ScreenTriangleMeshes::GetMeshes(std::max(cellsX, 1), std::max(cellsY, 1));
    if (Missing(material) || meshes.IsNullReference())
        return;
    // The legs in clip space: the image spans 2 units each way.
    const float w = static_cast<float>(std::max(source->get_width(), 1));
    const float h = static_cast<float>(std::max(source->get_height(), 1));
    // Pixels become clip units by doubling and dividing by the image size: 3 pixels on a 1920 wide
    // image give 6 / 1920 = 0.003125.
    material->SetVector(kSpriteSizeProperty, OrvanEngine::Vector4(2.0f * spriteWidth / w, 2.0f * spriteHeight / h, 0.0f, 0.0f));
    material->SetColor("_Color", spriteColour);
    GetEffectDevice().drawMeshes(destination, material, 0, meshes);
}
} // namespace Game::ImageEffects
