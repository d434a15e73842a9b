#pragma once
// A motion blur that keeps a share of the frames before: each new frame is blended over an
// image of its own that lives from frame to frame.
#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

namespace Game::ImageEffects
{
class AccumulationMotionBlurEffect : public ShaderImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/AccumulationMotionBlur";
    static constexpr const char* kAccumulationOriginProperty = "_AccumOrig";
    // Above this the accumulated image would never let a new frame through.
    static constexpr float kMostPersistence = 0.92f;

    float persistence = 0.8f;
    bool softenHistory = false;

    void Awake();
    void Start() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

    const Ref<OrvanEngine::RenderTexture>& History() const { return historyTexture; }

private:
    Ref<OrvanEngine::RenderTexture> historyTexture;
};
} // namespace Game::ImageEffects
