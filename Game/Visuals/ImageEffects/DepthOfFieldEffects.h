/*
 * Declares the effect's settings, its read-only accessors and the resources it owns. The settings
 * are public fields with defaults, while the two materials and two compute buffers are private and
 * handed out, where at all, through const accessors. PlainBlur, SpritesFull and SpritesHalf take
 * the same source and destination pair, so they are interchangeable ways to produce the output
 * image.
 */
#pragma once
// Blur by distance from a focal plane: the blur amount by depth rides in the image's alpha;
// a plain blur, or on compute platforms bright points drawn back as sprites over a blurred copy.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"
#include "ScriptApi/ComputeBuffer.h"
#include "ScriptApi/Transform.h"

namespace Game::ImageEffects
{
class ScatterDepthOfFieldEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/DepthOfFieldScatter";
    // These names are matched by text with the properties the shaders declare, so renaming one
    // here needs the same change there.
    static constexpr const char* kCurveProperty = "_CurveParams";
    static constexpr const char* kOffsetsProperty = "_Offsets";
    static constexpr const char* kOverlapProperty = "_FgOverlap";
    static constexpr const char* kLowProperty = "_LowRez";
    static constexpr const char* kBlurredColourProperty = "_BlurredColor";
    static constexpr const char* kSpawnProperty = "_SpawnHeuristic";
    static constexpr const char* kSpriteParametersProperty = "_BokehParams";
    static constexpr const char* kForegroundMaskProperty = "_FgCocMask";
    static constexpr const char* kPointsProperty = "pointBuffer";
    static constexpr const char* kScreenProperty = "_Screen";
    static constexpr int32_t kPointCount = 90000;
    // The stride must equal the size of one element of the buffer as the shader declares it. At
    // this stride kPointCount elements take 90000 * 28 = 2,520,000 bytes, so both constants drive
    // memory use.
    static constexpr int32_t kPointStride = 28;

    bool showFocus = false;
    float focusDistance = 10.0f;
    float sharpRange = 0.05f;
    float lensAperture = 11.5f;
    Ref<OrvanEngine::Transform> focusTarget;
    float blurSizeLimit = 2.0f;
    bool fullResolution = false;
    int32_t blurMethod = 0;
    int32_t sampleLevel = 2;
    bool blurForegroundToo = false;
    float foregroundSpread = 1.0f;
    Ref<OrvanEngine::Shader> focusShader;
    Ref<OrvanEngine::Shader> spriteShader;
    float spriteCutoff = 0.5f;
    float spawnFactor = 0.0875f;
    Ref<OrvanEngine::Texture2D> spriteTexture;
    float spriteSize = 1.2f;
    float spriteStrength = 2.5f;

    void Awake();
    bool PrepareResources() override;
    void OnEnable();
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

    // Being const, it cannot store its result in focalDistance; FocalDistanceNow returns the
    // stored member and computes nothing.
    float FocalDistance(float worldDistance) const;
    float FocalDistanceNow() const { return focalDistance; }
    float BlurWidth() const { return blurWidth; }
    // Returns a reference to the member itself, so a caller holding it sees later replacements or
    // a release; copy the Ref to keep hold of one buffer.
    const Ref<OrvanEngine::ComputeBuffer>& ArgumentsBuffer() const { return argumentsBuffer; }
    const Ref<OrvanEngine::ComputeBuffer>& PointsBuffer() const { return pointsBuffer; }

private:
    void MakeComputeBuffers();
    void ReleaseComputeBuffers();
    void WriteBlurAmount(const Ref<OrvanEngine::RenderTexture>& texture, bool dilate);
    void SpriteParameters(const Ref<OrvanEngine::RenderTexture>& blurred, const Ref<OrvanEngine::RenderTexture>& foregroundMask);
    void DrawSprites(const Ref<OrvanEngine::RenderTexture>& target, int32_t pass);
    void PlainBlur(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination);
    void SpritesFull(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination);
    void SpritesHalf(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination);

    Ref<OrvanEngine::Material> dofMaterial;
    Ref<OrvanEngine::Material> spriteMaterial;
    Ref<OrvanEngine::ComputeBuffer> argumentsBuffer;
    Ref<OrvanEngine::ComputeBuffer> pointsBuffer;
    // Starts equal to the default of focusDistance but is a separate value: writing focusDistance
    // does not by itself change what FocalDistanceNow returns.
    float focalDistance = 10.0f;
    float blurWidth = 1.0f;
};
} // namespace Game::ImageEffects
