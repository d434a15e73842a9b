/*
 * Smears each frame along the camera's motion since the last remembered pose. A render first
 * refreshes the materials, then computes the current view-projection and combines it with the
 * remembered one, and only after that replaces the remembered one. Filters other than 0 draw a
 * velocity image, which the tiled ones reduce to a coarse tile image and a neighbour image before
 * the final pass. Filter 0 draws no velocities and sends one direction for the whole frame. The
 * remembered pose is the state shared between frames, so the order compute, compare, remember must
 * hold: remembering earlier would leave no motion to blur.
 */
#include "Game/Visuals/ImageEffects/CameraMotionBlurEffect.h"

#include <algorithm>
#include <cmath>

#include "ScriptApi/GL.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
namespace
{
// Two half-float channels, where the platform renders into them; else half-float RGBA.
constexpr int32_t kTwoHalfChannels = 13;
} // namespace

void ViewMotionBlurEffect::Awake()
{
    TakeEngineShader(motionShader, kShaderName);
    TakeEngineShader(motionComputeShader, kComputeShaderName);
}

Ref<OrvanEngine::Camera> ViewMotionBlurEffect::Camera()
{
    if (Missing(camera))
        camera = OwnCamera();
    return camera;
}

// Runs at start and again before each render, so a material dropped by OnDisable is asked for
// again on the next frame. Only a missing blurMaterial clears supported here; without
// computeMaterial the render falls back to the tiled passes of blurMaterial.
bool ViewMotionBlurEffect::PrepareResources()
{
    TestSupport(true, true);
    blurMaterial = RequireMaterial(motionShader, blurMaterial);
    if (Missing(blurMaterial))
        supported = false;
    if (computePath && blurFilter == 3)
        computeMaterial = RequireMaterial(motionComputeShader, computeMaterial);
    if (!supported)
        WarnDisabled();
    return supported;
}

// Seeds the remembered pose. ComputeViewProjection has to come before RememberCamera, which copies
// its result.
void ViewMotionBlurEffect::Start()
{
    PrepareResources();
    Camera();
    wasActive = get_gameObject()->get_activeInHierarchy();
    ComputeViewProjection();
    RememberCamera();
    // So the first frame remembers the camera again.
    wasActive = false;
}

void ViewMotionBlurEffect::OnEnable()
{
    CameraImageEffect::OnEnable();
    // Adding bit 1 with an or keeps the depth modes that other effects have asked of the same
    // camera.
    if (const Ref<OrvanEngine::Camera> c = Camera(); c != nullptr)
        c->set_depthTextureMode(c->get_depthTextureMode() | 1);
}

// The auxiliary object is dropped along with the materials, also when it was found by name and not
// made here. All three are obtained again on demand.
void ViewMotionBlurEffect::OnDisable()
{
    DropOwned(blurMaterial);
    DropOwned(computeMaterial);
    DropOwned(auxiliaryObject);
}

// Leaves the last matrix in place when there is no camera.
void ViewMotionBlurEffect::ComputeViewProjection()
{
    const Ref<OrvanEngine::Camera> c = Camera();
    if (c == nullptr)
        return;
    // The product applies from right to left: world to camera, then projection. The test shift in
    // OnRenderImage builds its matrix with the same projection call, so the two can be compared.
    currentViewProjection = OrvanEngine::GL::GetGPUProjectionMatrix(c->get_projectionMatrix(), true) * c->get_worldToCameraMatrix();
}

// Copies the view-projection computed last and does not compute one, so ComputeViewProjection must
// already have run for this pose. The matrix serves the velocity pass; the directions and the
// position are what filter 0 compares against.
void ViewMotionBlurEffect::RememberCamera()
{
    previousViewProjection = currentViewProjection;
    const Ref<OrvanEngine::Transform> t = get_transform();
    previousForward = t->get_forward();
    previousUp = t->get_up();
    previousPosition = t->get_position();
}

// Takes the remembered position three quarters of the way to the present one before filter 0
// measures the offset, which damps the translation part of the blur. Slerp swings the vector about
// the world origin, not along a straight line.
void ViewMotionBlurEffect::SmoothPosition()
{
    previousPosition = OrvanEngine::Vector3::Slerp(previousPosition, get_transform()->get_position(), 0.75f);
}

// Gives a disabled twin of this camera for drawing the overlay layers into the velocity image, or
// null when the object has no camera.
Ref<OrvanEngine::Camera> ViewMotionBlurEffect::AuxiliaryCamera()
{
    const Ref<OrvanEngine::Camera> own = Camera();
    if (own == nullptr)
        return Ref<OrvanEngine::Camera>();
    if (Missing(auxiliaryObject))
    {
        const std::string name = "MotionBlur " + OrvanEngine::ToUTF8(own->get_name()) + " Velocities";
        // An object of this name may still exist although the reference is gone; taking it over
        // avoids a second one.
        auxiliaryObject = OrvanEngine::GameObject::Find(name);
        if (Missing(auxiliaryObject))
            auxiliaryObject = OrvanEngine::New<OrvanEngine::GameObject>(name, std::initializer_list<Ref<OrvanEngine::Type>>{OrvanEngine::TypeOf<OrvanEngine::Camera>()});
    }
    auxiliaryObject->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    const Ref<OrvanEngine::Transform> from = get_transform();
    const Ref<OrvanEngine::Transform> to = auxiliaryObject->get_transform();
    // The object is not parented to this camera, so its pose is copied on each call.
    to->set_position(from->get_position());
    to->set_rotation(from->get_rotation());
    to->set_localScale(from->get_localScale());
    Ref<OrvanEngine::Camera> aux = auxiliaryObject->GetComponent<OrvanEngine::Camera>();
    if (aux == nullptr)
        aux = auxiliaryObject->AddComponent<OrvanEngine::Camera>();
    // The copy comes first, so that the settings below replace what it brought over. Disabled, the
    // camera draws only when told to; clearing nothing keeps the velocities already in the target.
    aux->CopyFrom(own);
    aux->set_enabled(false);
    aux->set_depthTextureMode(0);
    aux->set_clearFlags(OrvanEngine::CameraClearFlags::Nothing);
    return aux;
}

void ViewMotionBlurEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    const Ref<OrvanEngine::Camera> cam = Camera();
    if (blurFilter == 0)
        SmoothPosition();
    const OrvanEngine::RenderTextureFormat format = GetEffectDevice().supportsRenderTextureFormat(kTwoHalfChannels)
                                                         ? static_cast<OrvanEngine::RenderTextureFormat>(kTwoHalfChannels)
                                                         : OrvanEngine::RenderTextureFormat::ARGBHalf;
    // A divisor below 1 would size every buffer 0.
    speedBufferDivisor = std::max(speedBufferDivisor, 1);
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    // With a width of 1921 and a divisor of 2 this gives (1921 + 1) / 2 = 961, so the odd last
    // column still has a texel.
    const Ref<OrvanEngine::RenderTexture> velocities =
        EffectTemporary(DivideRoundingUp(w, speedBufferDivisor), DivideRoundingUp(h, speedBufferDivisor), format);
    // NaN from a scene would survive max and min and reach the division below.
    if (!std::isfinite(radiusLimit))
        radiusLimit = 8.0f;
    // A floor of 2 keeps r, a divisor below, from being 0. The clamped value is written back to
    // the field.
    radiusLimit = std::max(2.0f, radiusLimit);
    // Filter 3 without its material is drawn with the passes of filter 2, and so gets that
    // filter's radius cap too.
    const bool fallback = blurFilter == 3 && Missing(computeMaterial);
    if (blurFilter == 2 || blurFilter == 4 || fallback)
        radiusLimit = std::min(radiusLimit, kLargestTiledRadius);
    // Beyond a velocity buffer's width one tile covers it all.
    const int32_t r = static_cast<int32_t>(std::min(radiusLimit, 16384.0f));
    const int32_t vw = velocities->get_width();
    const int32_t vh = velocities->get_height();
    const int32_t tw = DivideRoundingUp(vw, r);
    const int32_t th = DivideRoundingUp(vh, r);
    // The whole number of velocity texels per tile, which rounding can make smaller than r. A
    // width of 1920 with r = 8 gives 240 tiles and k = 8; a width of 1001 gives 126 tiles and k =
    // 7.
    const float k = static_cast<float>(vw / tw);
    const Ref<OrvanEngine::RenderTexture> tiles = EffectTemporary(tw, th, format);
    const Ref<OrvanEngine::RenderTexture> neighbours = EffectTemporary(tw, th, format);
    for (const Ref<OrvanEngine::RenderTexture>& t : {velocities, tiles, neighbours})
    {
        // Point sampling returns a stored velocity as it is; blending two neighbours would make up
        // a motion that neither has.
        t->set_filterMode(OrvanEngine::FilterMode::Point);
        t->set_wrapMode(OrvanEngine::TextureWrapMode::Clamp);
    }
    if (!Missing(ditherTexture))
        ditherTexture->set_filterMode(OrvanEngine::FilterMode::Point);
    source->set_wrapMode(OrvanEngine::TextureWrapMode::Clamp);

    ComputeViewProjection();
    const bool active = get_gameObject()->get_activeInHierarchy();
    // On the first active frame the previous pose is set to the current one, so the blur starts
    // from no motion and not from a stale pose.
    if (active && !wasActive)
        RememberCamera();
    wasActive = active;

    const OrvanEngine::Matrix4x4 inverse = currentViewProjection.get_inverse();
    blurMaterial->SetMatrix(kInverseViewProjectionProperty, inverse);
    blurMaterial->SetMatrix(kPreviousViewProjectionProperty, previousViewProjection);
    // Takes a current clip-space position back to the world and on to where the previous camera
    // saw it.
    blurMaterial->SetMatrix(kCombinedProperty, previousViewProjection * inverse);
    blurMaterial->SetFloat(kMaxVelocityProperty, k);
    blurMaterial->SetFloat(kRadiusProperty, k);
    blurMaterial->SetFloat(kMinVelocityProperty, speedFloor);
    blurMaterial->SetFloat(kVelocityScaleProperty, speedScale);
    blurMaterial->SetFloat(kJitterProperty, ditherAmount);
    blurMaterial->SetTexture(kNoiseProperty, ditherTexture);
    blurMaterial->SetTexture(kVelocityProperty, velocities);
    blurMaterial->SetTexture(kNeighbourProperty, neighbours);
    blurMaterial->SetTexture(kTileProperty, tiles);
    // The shaders' pixel sizes: (1 / w, 1 / h, w, h) of the velocity, tile and source images.
    const auto texel = [](int32_t x, int32_t y) {
        return OrvanEngine::Vector4(1.0f / static_cast<float>(x), 1.0f / static_cast<float>(y), static_cast<float>(x), static_cast<float>(y));
    };
    for (const Ref<OrvanEngine::Material>& m : {blurMaterial, computeMaterial})
        if (!Missing(m))
        {
            m->SetVector(kVelocityTexelProperty, texel(vw, vh));
            m->SetVector(kTileTexelProperty, texel(tw, th));
            m->SetVector(kSourceTexelProperty, texel(w, h));
        }

    const Ref<OrvanEngine::Transform> t = get_transform();
    if (testMotion && cam != nullptr)
    {
        // The shift sits between view and projection, so it moves the scene along the camera's own
        // axes. A testMotionSize of (1, 1, 1) shifts by 0.3333 on each axis.
        const OrvanEngine::Matrix4x4 shift =
            OrvanEngine::Matrix4x4::TRS(testMotionSize * 0.3333f, OrvanEngine::Quaternion::get_identity(), OrvanEngine::Vector3(1.0f, 1.0f, 1.0f));
        previousViewProjection = OrvanEngine::GL::GetGPUProjectionMatrix(cam->get_projectionMatrix(), true) * shift * cam->get_worldToCameraMatrix();
        blurMaterial->SetMatrix(kPreviousViewProjectionProperty, previousViewProjection);
        blurMaterial->SetMatrix(kCombinedProperty, previousViewProjection * inverse);
    }

    if (blurFilter != 0)
    {
        EffectBlit(source, velocities, blurMaterial, 0);
        if (overlayLayers != 0)
        {
            const Ref<OrvanEngine::Camera> aux = AuxiliaryCamera();
            if (aux != nullptr && !Missing(overlayShader) && overlayShader->get_isSupported())
            {
                // The overlay is drawn after the velocity pass, since it goes over that result.
                // The target is taken off again afterwards, so the camera does not hold on to a
                // temporary that is released below.
                aux->set_targetTexture(velocities);
                aux->set_cullingMask(overlayLayers);
                aux->RenderWithShader(overlayShader, "");
                aux->set_targetTexture(Ref<OrvanEngine::RenderTexture>());
            }
        }
    }

    if (blurFilter == 0 && cam != nullptr)
    {
        const OrvanEngine::Vector3 up = t->get_up();
        const OrvanEngine::Vector3 forward = t->get_forward();
        // 1 when the camera is level and 0 when it looks straight up or down; it splits the yaw
        // between the y and z parts of the direction.
        const float d = OrvanEngine::Vector3::Dot(up, OrvanEngine::Vector3(0.0f, 1.0f, 0.0f));
        const OrvanEngine::Vector3 offset = previousPosition - t->get_position();
        const float m = offset.get_magnitude();
        const float fov = cam->get_fieldOfView();
        const float across = static_cast<float>(w) * 0.75f;
        // Turns an angle into a length in pixels. For a 1920 wide image across is 1440, so a turn
        // of 1 degree at a field of view of 60 gives 1 / 60 * 1440 = 24.
        const float pitch = OrvanEngine::Vector3::Angle(up, previousUp) / fov * across;
        const float yaw = OrvanEngine::Vector3::Angle(forward, previousForward) / fov * across;
        OrvanEngine::Vector4 direction(rotationWeight * pitch, rotationWeight * d * yaw, rotationWeight * (1.0f - d) * yaw, 0.0f);
        // Without movement or weight the translation terms are left out and w stays 0.
        if (m > OrvanEngine::Mathf::Epsilon && translationWeight > OrvanEngine::Mathf::Epsilon)
        {
            const float half = static_cast<float>(w) * 0.5f;
            direction.x += translationWeight * OrvanEngine::Vector3::Dot(up, offset) * half;
            direction.y += translationWeight * OrvanEngine::Vector3::Dot(t->get_right(), offset) * half;
            direction.w = translationWeight * OrvanEngine::Vector3::Dot(forward, offset) * half;
        }
        if (testMotion)
            direction = OrvanEngine::Vector4(testMotionSize.y, testMotionSize.x, 0.0f, testMotionSize.z) * (0.5f * fov);
        blurMaterial->SetVector(kDirectionProperty, direction);
    }

    // Remembers the pose once per frame number, after the matrices and the direction have been
    // taken from the old one. Test motion skips this because it sets its own previous matrix.
    if (!testMotion && OrvanEngine::Time::get_frameCount() != previousFrame)
    {
        previousFrame = OrvanEngine::Time::get_frameCount();
        RememberCamera();
    }

    source->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    const float softDepth = std::max(0.00025f, depthSoftness);
    if (showSpeeds)
    {
        blurMaterial->SetFloat(kDisplayScaleProperty, showSpeedsScale);
        EffectBlit(velocities, destination, blurMaterial, 1);
    }
    else if (blurFilter == 3 && !fallback)
    {
        // This material shares nothing with blurMaterial, which drew the velocities, so the values
        // have to be set on it as well.
        computeMaterial->SetFloat(kMinVelocityProperty, speedFloor);
        computeMaterial->SetFloat(kVelocityScaleProperty, speedScale);
        computeMaterial->SetFloat(kJitterProperty, ditherAmount);
        computeMaterial->SetTexture(kNoiseProperty, ditherTexture);
        computeMaterial->SetTexture(kVelocityProperty, velocities);
        computeMaterial->SetTexture(kNeighbourProperty, neighbours);
        computeMaterial->SetFloat(kSoftDepthProperty, softDepth);
        computeMaterial->SetFloat(kRadiusProperty, k);
        EffectBlit(velocities, tiles, computeMaterial, 0);
        EffectBlit(tiles, neighbours, computeMaterial, 1);
        EffectBlit(source, destination, computeMaterial, 2);
    }
    else if (blurFilter == 2 || blurFilter == 4 || fallback)
    {
        blurMaterial->SetFloat(kSoftDepthProperty, softDepth);
        // Each pass reads what the one before wrote: velocities to tiles, tiles to neighbours,
        // then the image. The order cannot change.
        EffectBlit(velocities, tiles, blurMaterial, 2);
        EffectBlit(tiles, neighbours, blurMaterial, 3);
        EffectBlit(source, destination, blurMaterial, blurFilter == 4 ? 7 : 4);
    }
    else if (blurFilter == 1)
        EffectBlit(source, destination, blurMaterial, 5);
    else if (blurFilter == 0)
        EffectBlit(source, destination, blurMaterial, 6);
    else
        // A filter the effect does not know passes the frame on.
        EffectBlit(source, destination);
    // All filter branches meet here. The early return above comes before the temporaries are
    // taken, so it has none to give back.
    EffectRelease(velocities);
    EffectRelease(tiles);
    EffectRelease(neighbours);
}
} // namespace Game::ImageEffects
