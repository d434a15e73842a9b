#pragma once
// The screen triangle meshes in use: over the camera's image each cell of a grid draws its
// triangle, grown on the graphics side into a sprite of a set size at the cell's corner.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

namespace Game::ImageEffects
{
class ScreenTriangleSample : public ShaderImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/ScreenTriangleSprites";
    static constexpr const char* kSpriteSizeProperty = "_SpriteSize";

    int32_t cellsX = 160;
    int32_t cellsY = 142;
    // Each sprite's legs in pixels of the image.
    float spriteWidth = 3.0f;
    float spriteHeight = 6.0f;
    OrvanEngine::Color spriteColour = OrvanEngine::Color(1, 1, 1, 1);

    void Awake();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
};
} // namespace Game::ImageEffects
