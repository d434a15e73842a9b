/*
 * Holds the settings and the state between frames of a camera motion blur. The public fields are
 * tuning values, some of which a render clamps and writes back. The private part keeps the
 * materials, the auxiliary object and the pose of an earlier frame, and a render compares that
 * pose with the present one before replacing it. The accessors expose this state without changing
 * it, except the one for the auxiliary camera, which creates or updates its object.
 */
#pragma once
// Blurs the image along the motion each pixel made since the last frame, rebuilt from the
// camera's view-projections then and now and the depth texture.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Vector3.h"

namespace Game::ImageEffects
{
class ViewMotionBlurEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/CameraMotionBlur";
    static constexpr const char* kComputeShaderName = "Hidden/ImageEffects/CameraMotionBlurTiled";
    static constexpr const char* kInverseViewProjectionProperty = "_InvViewProj";
    static constexpr const char* kPreviousViewProjectionProperty = "_PrevViewProj";
    static constexpr const char* kCombinedProperty = "_ToPrevViewProjCombined";
    static constexpr const char* kMaxVelocityProperty = "_MaxVelocity";
    static constexpr const char* kRadiusProperty = "_MaxRadiusOrKInPaddedPixels";
    static constexpr const char* kMinVelocityProperty = "_MinVelocity";
    static constexpr const char* kVelocityScaleProperty = "_VelocityScale";
    static constexpr const char* kJitterProperty = "_Jitter";
    static constexpr const char* kNoiseProperty = "_NoiseTex";
    static constexpr const char* kVelocityProperty = "_VelTex";
    static constexpr const char* kNeighbourProperty = "_NeighbourMaxTex";
    static constexpr const char* kTileProperty = "_TileTexDebug";
    static constexpr const char* kDirectionProperty = "_BlurDirectionPacked";
    static constexpr const char* kDisplayScaleProperty = "_DisplayVelocityScale";
    static constexpr const char* kSoftDepthProperty = "_SoftZDistance";
    static constexpr const char* kVelocityTexelProperty = "_VelocityTexel";
    static constexpr const char* kTileTexelProperty = "_TileTexel";
    static constexpr const char* kSourceTexelProperty = "_SourceTexel";
    // Upper bound of radiusLimit for filters 2 and 4, and for filter 3 when it falls back to them.
    static constexpr float kLargestTiledRadius = 10.0f;

    // 0 blurs by one direction for the whole frame, 1 uses the velocity image without tiles, 2 and
    // 4 are tiled and differ in the last pass, and 3 is tiled with the second material. Other
    // values copy the frame.
    int32_t blurFilter = 2;
    // Replaces the measured motion with testMotionSize, and stops the pose from being remembered
    // while it is on.
    bool testMotion = false;
    OrvanEngine::Vector3 testMotionSize = OrvanEngine::Vector3(1.0f, 1.0f, 1.0f);
    // This weight and the next act in filter 0 alone.
    float translationWeight = 0.0f;
    float rotationWeight = 1.0f;
    // Measured in velocity texels, so a larger speedBufferDivisor makes the same limit reach
    // further across the image. A render raises it to at least 2.
    float radiusLimit = 8.0f;
    float speedFloor = 0.1f;
    float speedScale = 0.375f;
    float depthSoftness = 0.005f;
    int32_t speedBufferDivisor = 1;
    // Culling mask of the layers drawn again with overlayShader into the velocity image; 0 skips
    // that step.
    int32_t overlayLayers = 0;
    Ref<OrvanEngine::Shader> motionShader;
    Ref<OrvanEngine::Shader> motionComputeShader;
    Ref<OrvanEngine::Shader> overlayShader;
    Ref<OrvanEngine::Texture2D> ditherTexture;
    float ditherAmount = 0.05f;
    bool showSpeeds = false;
    float showSpeedsScale = 1.0f;

    void Awake();
    bool PrepareResources() override;
    void Start();
    void OnEnable();
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

    // (x + d - 1) / d; 0 for a divisor of 0.
    static int32_t DivideRoundingUp(int32_t x, int32_t d) { return d == 0 ? 0 : (x + d - 1) / d; }
    const OrvanEngine::Matrix4x4& PreviousViewProjection() const { return previousViewProjection; }
    OrvanEngine::Vector3 PreviousPosition() const { return previousPosition; }
    const Ref<OrvanEngine::GameObject>& AuxiliaryObject() const { return auxiliaryObject; }
    Ref<OrvanEngine::Camera> AuxiliaryCamera();
    const Ref<OrvanEngine::Material>& BlurMaterial() const { return blurMaterial; }

private:
    void ComputeViewProjection();
    void RememberCamera();
    void SmoothPosition();
    Ref<OrvanEngine::Camera> Camera();

    Ref<OrvanEngine::GameObject> auxiliaryObject;
    Ref<OrvanEngine::Material> blurMaterial;
    Ref<OrvanEngine::Material> computeMaterial;
    OrvanEngine::Matrix4x4 currentViewProjection = OrvanEngine::Matrix4x4{};
    OrvanEngine::Matrix4x4 previousViewProjection = OrvanEngine::Matrix4x4{};
    // Frame number at which the pose was last remembered, so that a second render in the same
    // frame does not remember again.
    int32_t previousFrame = 0;
    bool wasActive = false;
    OrvanEngine::Vector3 previousForward = OrvanEngine::Vector3(0.0f, 0.0f, 1.0f);
    OrvanEngine::Vector3 previousUp = OrvanEngine::Vector3(0.0f, 1.0f, 0.0f);
    OrvanEngine::Vector3 previousPosition = OrvanEngine::Vector3(0.0f, 0.0f, 0.0f);
    // Looked up on first use by Camera() and kept.
    Ref<OrvanEngine::Camera> camera;
};
} // namespace Game::ImageEffects
