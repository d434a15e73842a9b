/*
 * Blurs the picture by its distance from a focal plane, along one of three routes. OnRenderImage
 * prepares materials, limits the settings, works out the focal distance and then picks a plain
 * blur, or sprites at full or half size. Each route first calls WriteBlurAmount, which draws into
 * the source itself, so later passes depend on that having happened. The sprite routes collect
 * points in a buffer during one pass and draw them in another, and the working width blurWidth is
 * shared by the methods within a frame.
 */
#include "Game/Visuals/ImageEffects/DepthOfFieldEffects.h"

#include <algorithm>
#include <cmath>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
namespace
{
// Cast to ComputeBufferType where the arguments buffer is made.
constexpr int32_t kIndirectArguments = 256;

// Shortens the many offset settings below. In the two-step blurs, one of x and y is zero to choose
// the axis, and w repeats the width.
OrvanEngine::Vector4 Offsets(float x, float y, float z, float w)
{
    return OrvanEngine::Vector4(x, y, z, w);
}
} // namespace

void ScatterDepthOfFieldEffect::Awake()
{
    TakeEngineShader(focusShader, kShaderName);
}

// Runs each frame. Just dofMaterial is tested for being missing here; without spriteMaterial,
// OnRenderImage falls back to PlainBlur instead of giving up.
bool ScatterDepthOfFieldEffect::PrepareResources()
{
    TestSupport(true);
    dofMaterial = RequireMaterial(focusShader, dofMaterial);
    if (Missing(dofMaterial))
        supported = false;
    if (computePath && blurMethod == 1)
    {
        spriteMaterial = RequireMaterial(spriteShader, spriteMaterial);
        MakeComputeBuffers();
    }
    if (!supported)
        WarnDisabled();
    return supported;
}

void ScatterDepthOfFieldEffect::OnEnable()
{
    CameraImageEffect::OnEnable();
    // The bit is or-ed in so that modes already asked for on this camera stay on: 2 becomes 3.
    if (const Ref<OrvanEngine::Camera> camera = OwnCamera(); camera != nullptr)
        camera->set_depthTextureMode(camera->get_depthTextureMode() | 1);
}

void ScatterDepthOfFieldEffect::OnDisable()
{
    ReleaseComputeBuffers();
    DropOwned(dofMaterial);
    DropOwned(spriteMaterial);
}

// Makes each buffer only if it is absent, so the call from PrepareResources costs little once they
// exist.
void ScatterDepthOfFieldEffect::MakeComputeBuffers()
{
    if (argumentsBuffer == nullptr)
    {
        // One element of 16 bytes holds the four 32-bit integers of an indirect draw. In that
        // layout the second is the instance count, set to 1 below.
        argumentsBuffer = OrvanEngine::New<OrvanEngine::ComputeBuffer>(1, 16, static_cast<OrvanEngine::ComputeBufferType>(kIndirectArguments));
        Ref<OrvanEngine::Array<int32_t>> arguments = OrvanEngine::New<OrvanEngine::Array<int32_t>>(4);
        (*arguments)[1] = 1;
        argumentsBuffer->SetData(arguments);
    }
    // An append buffer lets the shader add as many points as it finds, up to kPointCount.
    if (pointsBuffer == nullptr)
        pointsBuffer = OrvanEngine::New<OrvanEngine::ComputeBuffer>(kPointCount, kPointStride, OrvanEngine::ComputeBufferType::Append);
}

// Compute buffers hold graphics memory that needs an explicit release. Emptying the references
// afterwards lets MakeComputeBuffers create them again.
void ScatterDepthOfFieldEffect::ReleaseComputeBuffers()
{
    for (Ref<OrvanEngine::ComputeBuffer>* b : {&argumentsBuffer, &pointsBuffer})
    {
        if (*b != nullptr)
            (*b)->ReleaseBuffer();
        *b = Ref<OrvanEngine::ComputeBuffer>();
    }
}

// Turns a world distance into a share of the clip range by projecting a point straight ahead. On
// the camera's own object, with near 1, far 101 and a distance of 10, the point lies 9 ahead and
// the result is 9 / 100 = 0.09. Without a camera it is 0.
float ScatterDepthOfFieldEffect::FocalDistance(float worldDistance) const
{
    const Ref<OrvanEngine::Camera> camera = OwnCamera();
    if (camera == nullptr)
        return 0.0f;
    const float range = camera->get_farClipPlane() - camera->get_nearClipPlane();
    const Ref<OrvanEngine::Transform> t = get_transform();
    const OrvanEngine::Vector3 point = t->get_position() + t->get_forward() * (worldDistance - camera->get_nearClipPlane());
    return camera->WorldToViewportPoint(point).z / range;
}

// Writes the blur amounts into t itself. With dilate set and foreground blur on, it also makes a
// half-size foreground mask, blurs it along both axes and feeds it back; otherwise one pass is
// enough.
void ScatterDepthOfFieldEffect::WriteBlurAmount(const Ref<OrvanEngine::RenderTexture>& t, bool dilate)
{
    // Unbinds whatever an earlier call left here, so the first pass does not sample an old mask.
    dofMaterial->SetTexture(kOverlapProperty, Ref<OrvanEngine::Texture>());
    if (!blurForegroundToo || !dilate)
    {
        // The blit draws over t while its contents are still needed, so the engine is told that
        // keeping them is intended.
        t->MarkRestoreExpected();
        EffectBlit(t, t, dofMaterial, 0);
        return;
    }
    const int32_t w = t->get_width() / 2;
    const int32_t h = t->get_height() / 2;
    Ref<OrvanEngine::RenderTexture> a = EffectTemporary(w, h, t->get_format());
    EffectBlit(t, a, dofMaterial, 4);
    const float g = blurWidth * foregroundSpread;
    dofMaterial->SetVector(kOffsetsProperty, Offsets(0.0f, g, 0.0f, g));
    const Ref<OrvanEngine::RenderTexture> b = EffectTemporary(w, h, t->get_format());
    EffectBlit(a, b, dofMaterial, 2);
    // Given back once b holds the vertical blur, then requested again for the horizontal one, so
    // two temporaries at a time are enough.
    EffectRelease(a);
    dofMaterial->SetVector(kOffsetsProperty, Offsets(g, 0.0f, 0.0f, g));
    a = EffectTemporary(w, h, t->get_format());
    EffectBlit(b, a, dofMaterial, 2);
    EffectRelease(b);
    dofMaterial->SetTexture(kOverlapProperty, a);
    t->MarkRestoreExpected();
    EffectBlit(t, t, dofMaterial, 13);
    // Has to wait for the blit above, which samples the mask through kOverlapProperty.
    EffectRelease(a);
}

void ScatterDepthOfFieldEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    // NaN from a scene fails every comparison; it takes the defaults rather than reaching the shader.
    if (!std::isfinite(lensAperture))
        lensAperture = 11.5f;
    if (!std::isfinite(blurSizeLimit))
        blurSizeLimit = 2.0f;
    if (!std::isfinite(sharpRange))
        sharpRange = 0.05f;
    // The limits are written back to the settings themselves, so a sharpRange of 5 becomes 2 and
    // stays 2. The finite checks have to come first, since std::max would pass a NaN straight
    // through.
    lensAperture = std::max(lensAperture, 0.0f);
    blurSizeLimit = std::max(blurSizeLimit, 0.1f);
    sharpRange = std::clamp(sharpRange, 0.0f, 2.0f);
    // Starts afresh from the setting each frame. PlainBlur doubles it at full resolution, and
    // without this reset a width of 2 would grow to 4, 8 and beyond.
    blurWidth = std::max(blurSizeLimit, 0.0f);
    const Ref<OrvanEngine::Camera> camera = OwnCamera();
    // A focus target takes precedence over focusDistance. One at depth 25 with a far plane of 100
    // gives 0.25; with no camera, FocalDistance is used and returns 0.
    if (!Missing(focusTarget) && camera != nullptr)
        focalDistance = camera->WorldToViewportPoint(focusTarget->get_position()).z / camera->get_farClipPlane();
    else
        focalDistance = FocalDistance(focusDistance);
    dofMaterial->SetVector(kCurveProperty, OrvanEngine::Vector4(1.0f, sharpRange, lensAperture / 10.0f, focalDistance));
    // Showing the focus wins over the blur routes. Sprites need blurMethod 1 and a material, and
    // fullResolution then chooses between the two sprite methods; the rest goes to PlainBlur.
    if (showFocus)
    {
        WriteBlurAmount(source, true);
        EffectBlit(source, destination, dofMaterial, 16);
    }
    else if (blurMethod == 1 && !Missing(spriteMaterial) && fullResolution)
        SpritesFull(source, destination);
    else if (blurMethod == 1 && !Missing(spriteMaterial))
        SpritesHalf(source, destination);
    else
        PlainBlur(source, destination);
}

void ScatterDepthOfFieldEffect::PlainBlur(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination)
{
    source->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    // Done before WriteBlurAmount because the foreground spread there is taken from blurWidth as
    // well.
    if (fullResolution)
        blurWidth *= 2.0f;
    WriteBlurAmount(source, true);
    // Levels 1 and 2 share blur pass 17 and part at the final half-size combine, where level 2
    // takes pass 18 and level 1 takes 12. Other levels use 11 and then 12.
    const int32_t blurPass = sampleLevel == 1 || sampleLevel == 2 ? 17 : 11;
    if (fullResolution)
    {
        dofMaterial->SetVector(kOffsetsProperty, Offsets(0.0f, blurWidth, 0.025f, blurWidth));
        EffectBlit(source, destination, dofMaterial, blurPass);
        return;
    }
    const Ref<OrvanEngine::RenderTexture> a = EffectTemporary(source->get_width() >> 1, source->get_height() >> 1, source->get_format());
    const Ref<OrvanEngine::RenderTexture> b = EffectTemporary(source->get_width() >> 1, source->get_height() >> 1, source->get_format());
    dofMaterial->SetVector(kOffsetsProperty, Offsets(0.0f, blurWidth, 0.1f, blurWidth));
    EffectBlit(source, a, dofMaterial, 6);
    EffectBlit(a, b, dofMaterial, blurPass);
    dofMaterial->SetTexture(kLowProperty, b);
    // WriteBlurAmount may have left its mask bound here after releasing it, so it is cleared
    // before the combine.
    dofMaterial->SetTexture(kOverlapProperty, Ref<OrvanEngine::Texture>());
    // Converts the width from half-size to source pixels: a 1920-wide source over a 960-wide b
    // doubles a width of 2 to 4.
    const float k = static_cast<float>(source->get_width()) / static_cast<float>(b->get_width()) * blurWidth;
    dofMaterial->SetVector(kOffsetsProperty, Offsets(k, k, k, k));
    EffectBlit(source, destination, dofMaterial, sampleLevel == 2 ? 18 : 12);
    EffectRelease(a);
    EffectRelease(b);
}

// Has to run before the pass that collects points. The mask may be an empty reference, which
// replaces one bound on an earlier frame.
void ScatterDepthOfFieldEffect::SpriteParameters(const Ref<OrvanEngine::RenderTexture>& blurred, const Ref<OrvanEngine::RenderTexture>& foregroundMask)
{
    spriteMaterial->SetTexture(kBlurredColourProperty, blurred);
    spriteMaterial->SetFloat(kSpawnProperty, spawnFactor);
    spriteMaterial->SetVector(kSpriteParametersProperty,
                              OrvanEngine::Vector4(spriteSize, spriteStrength, std::clamp(spriteCutoff, 0.005f, 4.0f), blurWidth));
    spriteMaterial->SetTexture(kForegroundMaskProperty, foregroundMask);
}

// Draws the points gathered by pass 0 of spriteMaterial, so that pass must have run this frame
// with pointsBuffer bound for writing.
void ScatterDepthOfFieldEffect::DrawSprites(const Ref<OrvanEngine::RenderTexture>& target, int32_t pass)
{
    spriteMaterial->SetBuffer(kPointsProperty, pointsBuffer);
    spriteMaterial->SetTexture("_MainTex", spriteTexture);
    spriteMaterial->SetVector(kScreenProperty,
                              OrvanEngine::Vector4(1.0f / static_cast<float>(target->get_width()), 1.0f / static_cast<float>(target->get_height()), blurWidth, 0.0f));
    GetEffectDevice().indirectPoints(target, spriteMaterial, pass, pointsBuffer, argumentsBuffer);
}

void ScatterDepthOfFieldEffect::SpritesFull(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination)
{
    blurWidth = std::max(blurWidth, 0.1f);
    const float g = blurWidth * foregroundSpread;
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const OrvanEngine::RenderTextureFormat f = source->get_format();
    const Ref<OrvanEngine::RenderTexture> a = EffectTemporary(w, h, f);
    const Ref<OrvanEngine::RenderTexture> b = EffectTemporary(w, h, f);
    // Without dilation, since this method spreads the foreground itself further down.
    WriteBlurAmount(source, false);
    const Ref<OrvanEngine::RenderTexture> low1 = EffectTemporary(w >> 1, h >> 1, f);
    const Ref<OrvanEngine::RenderTexture> low2 = EffectTemporary(w >> 1, h >> 1, f);
    // The small copy goes from low1 to low2 and back, one axis each time, so the smoothed picture
    // ends in low1.
    EffectBlit(source, low1, dofMaterial, 15);
    dofMaterial->SetVector(kOffsetsProperty, Offsets(0.0f, 1.5f, 0.0f, 1.5f));
    EffectBlit(low1, low2, dofMaterial, 19);
    dofMaterial->SetVector(kOffsetsProperty, Offsets(1.5f, 0.0f, 0.0f, 1.5f));
    EffectBlit(low2, low1, dofMaterial, 19);
    // low2 is free again after the smoothing and now takes the foreground mask.
    if (blurForegroundToo)
        EffectBlit(source, low2, dofMaterial, 4);
    SpriteParameters(low1, blurForegroundToo ? low2 : Ref<OrvanEngine::RenderTexture>());
    // Bound for writing around the collecting pass alone. It must be unbound before DrawSprites,
    // because a buffer cannot be read by a draw while it is still a write target.
    GetEffectDevice().randomWriteTarget(pointsBuffer);
    EffectBlit(source, a, spriteMaterial, 0);
    GetEffectDevice().randomWriteTarget(Ref<OrvanEngine::ComputeBuffer>());
    if (blurForegroundToo)
    {
        dofMaterial->SetVector(kOffsetsProperty, Offsets(0.0f, g, 0.0f, g));
        // Overwrites low1, which the collecting pass sampled as the blurred colour, so this has to
        // come after it.
        EffectBlit(low2, low1, dofMaterial, 2);
        dofMaterial->SetVector(kOffsetsProperty, Offsets(g, 0.0f, 0.0f, g));
        EffectBlit(low1, low2, dofMaterial, 2);
        EffectBlit(low2, a, dofMaterial, 3);
    }
    EffectBlit(a, b, dofMaterial, 20);
    dofMaterial->SetVector(kOffsetsProperty, Offsets(blurWidth, 0.0f, 0.0f, blurWidth));
    // Uses the source as scratch space for the horizontal step. From here on it no longer holds
    // the original picture, and the result is built up in b.
    EffectBlit(a, source, dofMaterial, 5);
    dofMaterial->SetVector(kOffsetsProperty, Offsets(0.0f, blurWidth, 0.0f, blurWidth));
    EffectBlit(source, b, dofMaterial, 21);
    EffectRelease(a);
    // Goes on top of the finished blur in b, which is then copied out.
    DrawSprites(b, 2);
    EffectBlit(b, destination);
    EffectRelease(b);
    EffectRelease(low1);
    EffectRelease(low2);
}

// Works on a half-size copy and combines it with the full-size source at the end, so unlike
// SpritesFull it does not use the source as scratch. For a width of 1920, a and b are 960 wide and
// the smoothed copies 480.
void ScatterDepthOfFieldEffect::SpritesHalf(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination)
{
    const OrvanEngine::RenderTextureFormat f = source->get_format();
    const Ref<OrvanEngine::RenderTexture> a = EffectTemporary(source->get_width() >> 1, source->get_height() >> 1, f);
    const Ref<OrvanEngine::RenderTexture> b = EffectTemporary(source->get_width() >> 1, source->get_height() >> 1, f);
    const float g = blurWidth * foregroundSpread;
    // Comes before the shrinking blit so that the half-size copy is taken from a source that
    // already carries the blur amounts.
    WriteBlurAmount(source, false);
    source->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    EffectBlit(source, a, dofMaterial, 6);
    const Ref<OrvanEngine::RenderTexture> low1 = EffectTemporary(a->get_width() >> 1, a->get_height() >> 1, f);
    const Ref<OrvanEngine::RenderTexture> low2 = EffectTemporary(a->get_width() >> 1, a->get_height() >> 1, f);
    EffectBlit(a, low1, dofMaterial, 15);
    dofMaterial->SetVector(kOffsetsProperty, Offsets(0.0f, 1.5f, 0.0f, 1.5f));
    EffectBlit(low1, low2, dofMaterial, 19);
    dofMaterial->SetVector(kOffsetsProperty, Offsets(1.5f, 0.0f, 0.0f, 1.5f));
    EffectBlit(low2, low1, dofMaterial, 19);
    // Stays empty when the foreground is not blurred, and is then passed on as an empty mask and
    // overlap.
    Ref<OrvanEngine::RenderTexture> fg;
    if (blurForegroundToo)
    {
        fg = EffectTemporary(source->get_width() >> 1, source->get_height() >> 1, f);
        EffectBlit(source, fg, dofMaterial, 4);
    }
    SpriteParameters(low1, fg);
    GetEffectDevice().randomWriteTarget(pointsBuffer);
    EffectBlit(a, b, spriteMaterial, 0);
    GetEffectDevice().randomWriteTarget(Ref<OrvanEngine::ComputeBuffer>());
    EffectRelease(low1);
    EffectRelease(low2);
    if (blurForegroundToo)
    {
        dofMaterial->SetVector(kOffsetsProperty, Offsets(0.0f, g, 0.0f, g));
        // The picture has already moved from a to b in the collecting pass, so a can serve as
        // scratch for blurring the mask.
        EffectBlit(fg, a, dofMaterial, 2);
        dofMaterial->SetVector(kOffsetsProperty, Offsets(g, 0.0f, 0.0f, g));
        EffectBlit(a, fg, dofMaterial, 2);
        EffectBlit(fg, b, dofMaterial, 3);
    }
    dofMaterial->SetVector(kOffsetsProperty, Offsets(blurWidth, 0.0f, 0.0f, blurWidth));
    // Horizontal into a, then vertical back into b, so the sprites and the combine below find the
    // result in b.
    EffectBlit(b, a, dofMaterial, 5);
    dofMaterial->SetVector(kOffsetsProperty, Offsets(0.0f, blurWidth, 0.0f, blurWidth));
    EffectBlit(a, b, dofMaterial, 5);
    // Drawn before the combine, so the sprites are enlarged together with the half-size blur.
    DrawSprites(b, 1);
    dofMaterial->SetTexture(kLowProperty, b);
    dofMaterial->SetTexture(kOverlapProperty, fg);
    // Scales the width to source pixels as in PlainBlur, here for the final combine.
    const float k = static_cast<float>(source->get_width()) / static_cast<float>(b->get_width()) * blurWidth;
    dofMaterial->SetVector(kOffsetsProperty, Offsets(k, k, k, k));
    EffectBlit(source, destination, dofMaterial, 9);
    EffectRelease(fg);
    EffectRelease(a);
    EffectRelease(b);
}
} // namespace Game::ImageEffects
