/*
 * Lays fog over the camera image from depth, by distance, by height or both. OnRenderImage builds
 * four rays from the camera to the corners of its far plane, passes them on with the camera
 * position, the height and distance settings and the scene's own fog settings, then draws one quad
 * with the pass that fits the enabled kinds. If the material is not ready or both kinds are off,
 * the source is copied through unchanged.
 */
#include "Game/Visuals/ImageEffects/FogEffects.h"

#include <algorithm>
#include <cmath>

#include "ScriptApi/GL.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
void GlobalFogEffect::Awake()
{
    TakeEngineShader(fogShader, kShaderName);
}

bool GlobalFogEffect::PrepareResources()
{
    TestSupport(true);
    fogMaterial = RequireMaterial(fogShader, fogMaterial);
    if (Missing(fogMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void GlobalFogEffect::OnDisable()
{
    DropOwned(fogMaterial);
}

OrvanEngine::Vector4 GlobalFogEffect::SceneFogParameters(int32_t mode, float density, float start, float end)
{
    const bool linear = mode == 1;
    const float diff = linear ? end - start : 0.0f;
    const float inv = std::fabs(diff) > 0.0001f ? 1.0f / diff : 0.0f;
    // Mode 1 is linear fog: z * distance + w falls from 1 at start to 0 at end. With start 100 and
    // end 300, inv is 0.005, so z is -0.005 and w is 1.5, giving 1 at 100 and 0 at 300. Other
    // modes, and a start and end that nearly coincide, leave z and w at 0.
    return OrvanEngine::Vector4(density * 1.2011224f, density * 1.442695f, linear ? -inv : 0.0f, linear ? end * inv : 0.0f);
}

void GlobalFogEffect::DrawFogQuad(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                                  const Ref<OrvanEngine::Material>& material, int32_t pass)
{
    // A plain blit would not carry the corner index in z that the shader needs to pick its ray.
    GetEffectDevice().cornerQuad(source, destination, material, pass);
}

void GlobalFogEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources() || (!useDistanceFog && !useHeightFog))
    {
        EffectBlit(source, destination);
        return;
    }
    const Ref<OrvanEngine::Camera> camera = OwnCamera();
    const Ref<OrvanEngine::Transform> transform = camera->get_transform();
    const float n = camera->get_nearClipPlane();
    const float f = camera->get_farClipPlane();
    // Half the vertical field of view, in radians: 60 degrees gives tan(30°) = 0.577, the half
    // height of the view at distance 1.
    const float t = std::tan(camera->get_fieldOfView() * 0.5f * 0.017453292f);
    const float a = camera->get_aspect();
    const OrvanEngine::Vector3 toRight = transform->get_right() * (n * t * a);
    const OrvanEngine::Vector3 toTop = transform->get_up() * (n * t);
    const OrvanEngine::Vector3 fwd = transform->get_forward() * n;
    // The order is top left, top right, bottom right, bottom left. The quad's corners refer to
    // these rows by index, so both must keep the same order.
    OrvanEngine::Vector3 corners[4] = {fwd - toRight + toTop, fwd + toRight + toTop, fwd + toRight - toTop, fwd - toRight - toTop};
    // The length from the camera to a far-plane corner, by similar triangles from the near plane.
    // The four corners are equally far away, so one length serves them all.
    const float scale = corners[0].get_magnitude() * f / n;
    OrvanEngine::Matrix4x4 rays = OrvanEngine::Matrix4x4::get_identity();
    for (int32_t row = 0; row < 4; ++row)
    {
        const OrvanEngine::Vector3 r = corners[row].get_normalized() * scale;
        rays.SetRow(row, OrvanEngine::Vector4(r.x, r.y, r.z, 0.0f));
    }
    fogMaterial->SetMatrix(kCornersProperty, rays);
    const OrvanEngine::Vector3 p = transform->get_position();
    fogMaterial->SetVector(kCameraProperty, OrvanEngine::Vector4(p.x, p.y, p.z, 0.0f));
    const float d = p.y - fogTopY;
    // y is the camera's height above the fog top and z is 1 when the camera is at or below it. A
    // camera at 5 with the top at 1 sends 1, 4, 0.
    fogMaterial->SetVector(kHeightProperty, OrvanEngine::Vector4(fogTopY, d, d <= 0.0f ? 1.0f : 0.0f, heightFalloff * 0.5f));
    // The offset only pushes the fog away; a negative one acts as none.
    fogMaterial->SetVector(kDistanceProperty, OrvanEngine::Vector4(-std::max(fogOffset, 0.0f), 0.0f, 0.0f, 0.0f));
    int32_t mode = 0;
    float density = 0.0f, start = 0.0f, end = 0.0f;
    OrvanEngine::Color colour;
    GetEffectDevice().sceneFog(mode, density, start, end, colour);
    fogMaterial->SetVector(kSceneFogProperty, SceneFogParameters(mode, density, start, end));
    fogMaterial->SetVector(kSceneModeProperty, OrvanEngine::Vector4(static_cast<float>(mode), radialFogDistance ? 1.0f : 0.0f, 0.0f, 0.0f));
    fogMaterial->SetColor(kColourProperty, colour);
    // Pass 0 draws both kinds, 1 distance only, 2 height only. Both being off has already returned
    // above, so the last case is height alone.
    const int32_t pass = useDistanceFog && useHeightFog ? 0 : useDistanceFog ? 1 : 2;
    DrawFogQuad(source, destination, fogMaterial, pass);
}
} // namespace Game::ImageEffects
