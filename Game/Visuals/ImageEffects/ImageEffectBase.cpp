/*
 * Gives full-screen image effects their drawing calls, support checks and material handling.
 * Drawing goes through one replaceable table of callbacks: the Effect helpers and the quad methods
 * look up the current table on each call, and until another is set it holds the engine-backed
 * functions built here. An effect first tests support against that table, then gets its materials,
 * then draws; a failed test switches the component off and lowers its supported flag. Temporary
 * textures are counted as they are taken and released, so the two helpers for that must be used as
 * a pair.
 */
#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

#include <algorithm>
#include <cmath>

#include "ScriptApi/Debug.h"
#include "ScriptApi/CommandBuffer.h"
#include "ScriptApi/GL.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
namespace
{
void EngineEffectBlit(const Ref<OrvanEngine::Texture>& source, const Ref<OrvanEngine::RenderTexture>& destination, const Ref<OrvanEngine::Material>& material, int32_t pass)
{
    if (material == nullptr)
        OrvanEngine::Graphics::Blit(source, destination);
    else
        OrvanEngine::Graphics::Blit(source, destination, material, pass);
}

Ref<OrvanEngine::RenderTexture> EngineEffectTemporary(int32_t width, int32_t height, int32_t depth, OrvanEngine::RenderTextureFormat format)
{
    return OrvanEngine::RenderTexture::GetTemporary(width, height, depth, format);
}

EffectDevice MakeEngineEffectDevice()
{
    EffectDevice d;
    d.supportsImageEffects = [] { return OrvanEngine::SystemInfo::get_supportsImageEffects(); };
    d.supportsRenderTextures = [] { return OrvanEngine::SystemInfo::get_supportsRenderTextures(); };
    d.supportsRenderTextureFormat = [](int32_t format) { return OrvanEngine::SystemInfo::SupportsRenderTextureFormat(format); };
    d.graphicsShaderLevel = [] { return OrvanEngine::SystemInfo::get_graphicsShaderLevel(); };
    d.supportsComputeShaders = [] { return OrvanEngine::SystemInfo::get_supportsComputeShaders(); };
    d.supports3DTextures = [] { return OrvanEngine::SystemInfo::get_supports3DTextures(); };
    d.linearColorSpace = [] { return OrvanEngine::QualitySettings::get_activeColorSpace() == OrvanEngine::ColorSpace::Linear; };
    d.blit = &EngineEffectBlit;
    d.getTemporary = &EngineEffectTemporary;
    d.releaseTemporary = [](const Ref<OrvanEngine::RenderTexture>& t) { OrvanEngine::RenderTexture::ReleaseTemporary(t); };
    d.blitMultiTap = [](const Ref<OrvanEngine::Texture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                        const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::Array<OrvanEngine::Vector2>>& offsets) {
        OrvanEngine::Graphics::BlitMultiTap(source, destination, material, offsets);
    };
    d.cornerQuad = [](const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                      const Ref<OrvanEngine::Material>& material, int32_t pass) {
        OrvanEngine::RenderTexture::set_active(destination);
        material->SetTexture("_MainTex", source);
        OrvanEngine::GL::PushMatrix();
        OrvanEngine::GL::LoadOrtho();
        // The source texture is set before this call because SetPass applies the material's
        // properties as they stand at that moment; a texture set afterwards would not reach this
        // quad.
        material->SetPass(pass);
        OrvanEngine::GL::Begin(OrvanEngine::GL::QUADS);
        // Position doubles as texture coordinate, while z carries a different number for each
        // corner, from 3 at the bottom left round to 0 at the top left, by which a vertex program
        // can tell them apart.
        static const float kCorners[4][3] = {{0, 0, 3}, {1, 0, 2}, {1, 1, 1}, {0, 1, 0}};
        for (const float* c : kCorners)
        {
            OrvanEngine::GL::MultiTexCoord2(0, c[0], c[1]);
            OrvanEngine::GL::Vertex3(c[0], c[1], c[2]);
        }
        OrvanEngine::GL::End();
        OrvanEngine::GL::PopMatrix();
    };
    d.edgeFrame = [](const Ref<OrvanEngine::RenderTexture>& destination, const Ref<OrvanEngine::Material>& material) {
        if (destination == nullptr || material == nullptr)
            return;
        OrvanEngine::RenderTexture::set_active(destination);
        OrvanEngine::GL::PushMatrix();
        OrvanEngine::GL::LoadOrtho();
        // The size of one pixel in the 0 to 1 ortho space, with the maximum keeping a zero size
        // from dividing by zero. For a 200 x 100 target x is 0.005 and y is 0.01, so the right
        // strip runs from 0.995 to 1 and the top strip from 0.99 to 1.
        const float x = 1.0f / static_cast<float>(std::max(destination->get_width(), 1));
        const float y = 1.0f / static_cast<float>(std::max(destination->get_height(), 1));
        // Left and right columns, bottom and top rows: x1, x2, y1, y2.
        const float strips[4][4] = {{0, x, 0, 1}, {1 - x, 1, 0, 1}, {0, 1, 0, y}, {0, 1, 1 - y, 1}};
        for (int32_t pass = 0; pass < material->get_passCount(); ++pass)
        {
            material->SetPass(pass);
            OrvanEngine::GL::Begin(OrvanEngine::GL::QUADS);
            for (const float* q : strips)
            {
                OrvanEngine::GL::TexCoord2(0, 1);
                OrvanEngine::GL::Vertex3(q[0], q[2], 0.1f);
                OrvanEngine::GL::TexCoord2(1, 1);
                OrvanEngine::GL::Vertex3(q[1], q[2], 0.1f);
                OrvanEngine::GL::TexCoord2(1, 0);
                OrvanEngine::GL::Vertex3(q[1], q[3], 0.1f);
                OrvanEngine::GL::TexCoord2(0, 0);
                OrvanEngine::GL::Vertex3(q[0], q[3], 0.1f);
            }
            OrvanEngine::GL::End();
        }
        OrvanEngine::GL::PopMatrix();
    };
    d.sceneFog = [](int32_t& mode, float& density, float& start, float& end, OrvanEngine::Color& colour) {
        mode = static_cast<int32_t>(OrvanEngine::RenderSettings::get_fogMode());
        density = OrvanEngine::RenderSettings::get_fogDensity();
        start = OrvanEngine::RenderSettings::get_fogStartDistance();
        end = OrvanEngine::RenderSettings::get_fogEndDistance();
        colour = OrvanEngine::RenderSettings::get_fogColor();
    };
    d.screenSize = [](int32_t& width, int32_t& height) {
        width = OrvanEngine::Screen::get_width();
        height = OrvanEngine::Screen::get_height();
    };
    d.random = [] { return OrvanEngine::Random::get_value(); };
    d.noiseGrid = [](const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                     const Ref<OrvanEngine::Material>& material, float noiseSize, int32_t pass, float stepX, float stepY) {
        OrvanEngine::RenderTexture::set_active(destination);
        material->SetTexture("_MainTex", source);
        OrvanEngine::GL::PushMatrix();
        OrvanEngine::GL::LoadOrtho();
        const float size = std::max(noiseSize, 1.0f);
        const float d = 1.0f / size;
        material->SetPass(pass);
        OrvanEngine::GL::Begin(OrvanEngine::GL::QUADS);
        // Both steps must be greater than zero or the loops would not advance. A step that does
        // not divide 1 evenly lets the last cell pass the edge: with 0.3 the columns start at 0,
        // 0.3, 0.6 and 0.9, and the last ends at 1.2.
        for (float x = 0.0f; x < 1.0f; x += stepX)
            for (float y = 0.0f; y < 1.0f; y += stepY)
            {
                // Snaps a random position to a whole texel of the noise, drawn afresh for each
                // cell. With size 64 a random 0.4 gives 25.6, floored to 25, so tx is 25/64 =
                // 0.390625 and the cell spans one texel, up to 26/64.
                const float tx = std::floor(OrvanEngine::Random::get_value() * size) / size;
                const float ty = std::floor(OrvanEngine::Random::get_value() * size) / size;
                const float corners[4][4] = {{0, 0, x, y}, {1, 0, x + stepX, y}, {1, 1, x + stepX, y + stepY}, {0, 1, x, y + stepY}};
                for (const float* c : corners)
                {
                    OrvanEngine::GL::MultiTexCoord2(0, tx + c[0] * d, ty + c[1] * d);
                    OrvanEngine::GL::MultiTexCoord2(1, c[0], c[1]);
                    OrvanEngine::GL::Vertex3(c[2], c[3], 0.1f);
                }
            }
        OrvanEngine::GL::End();
        OrvanEngine::GL::PopMatrix();
    };
    d.randomWriteTarget = [](const Ref<OrvanEngine::ComputeBuffer>& buffer) {
        if (buffer == nullptr)
            OrvanEngine::Graphics::ClearRandomWriteTargets();
        else
            OrvanEngine::Graphics::SetRandomWriteTarget(1, buffer);
    };
    d.indirectPoints = [](const Ref<OrvanEngine::RenderTexture>& target, const Ref<OrvanEngine::Material>& material, int32_t pass,
                          const Ref<OrvanEngine::ComputeBuffer>& points, const Ref<OrvanEngine::ComputeBuffer>& arguments) {
        OrvanEngine::Graphics::SetRenderTarget(target);
        // Writes the number of elements appended to points into the first integer of arguments,
        // which the indirect draw reads as its vertex count. The copy has to precede the draw, and
        // the remaining arguments must already be filled in by the caller.
        OrvanEngine::ComputeBuffer::CopyCount(points, arguments, 0);
        material->SetPass(pass);
        OrvanEngine::Graphics::DrawProceduralIndirect(OrvanEngine::MeshTopology::Points, arguments, 0);
    };
    d.clearTransparent = [](const Ref<OrvanEngine::RenderTexture>& target) {
        OrvanEngine::Graphics::SetRenderTarget(target);
        // Alpha is cleared to 0 here, unlike the opaque black of the clear entry, so what is drawn
        // next can be blended over another image by its coverage. Depth is left alone in both.
        OrvanEngine::GL::Clear(false, true, OrvanEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    };
    d.drawMeshes = [](const Ref<OrvanEngine::RenderTexture>& target, const Ref<OrvanEngine::Material>& material, int32_t pass,
                      const Ref<OrvanEngine::Array<Ref<OrvanEngine::Mesh>>>& meshes) {
        OrvanEngine::Graphics::SetRenderTarget(target);
        OrvanEngine::GL::PushMatrix();
        OrvanEngine::GL::LoadIdentity();
        material->SetPass(pass);
        if (!meshes.IsNullReference())
            for (int32_t i = 0; i < meshes->Length(); ++i)
                if (!Missing((*meshes)[i]))
                    OrvanEngine::Graphics::DrawMeshNow((*meshes)[i], OrvanEngine::Matrix4x4::get_identity());
        OrvanEngine::GL::PopMatrix();
    };
    d.planeQuad = [](const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                     const Ref<OrvanEngine::Material>& material, const OrvanEngine::Matrix4x4* projection, const OrvanEngine::Vector3 (&corners)[4]) {
        if (material == nullptr)
            return;
        OrvanEngine::RenderTexture::set_active(destination);
        material->SetTexture("_MainTex", source);
        OrvanEngine::GL::PushMatrix();
        // With a projection the corners are in camera space, so the view matrix is reset to
        // identity first; without one they are positions in the 0 to 1 ortho space.
        if (projection != nullptr)
        {
            OrvanEngine::GL::LoadIdentity();
            OrvanEngine::GL::LoadProjectionMatrix(*projection);
        }
        else
            OrvanEngine::GL::LoadOrtho();
        // Pairs with corners by index. Both callers here list bottom left, bottom right, top
        // right, top left, so the bottom edge gets v = 1 and the top edge v = 0.
        static const float kUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int32_t pass = 0; pass < material->get_passCount(); ++pass)
        {
            material->SetPass(pass);
            OrvanEngine::GL::Begin(OrvanEngine::GL::QUADS);
            for (int32_t k = 0; k < 4; ++k)
            {
                OrvanEngine::GL::MultiTexCoord2(0, kUv[k][0], kUv[k][1]);
                OrvanEngine::GL::Vertex3(corners[k].x, corners[k].y, corners[k].z);
            }
            OrvanEngine::GL::End();
        }
        OrvanEngine::GL::PopMatrix();
    };
    d.skyClear = [](const Ref<OrvanEngine::RenderTexture>& target, const Ref<OrvanEngine::Camera>& camera) {
        OrvanEngine::RenderTexture::set_active(target);
        OrvanEngine::GL::ClearWithSkybox(false, camera);
    };
    d.clear = [](const Ref<OrvanEngine::RenderTexture>& target) {
        OrvanEngine::Graphics::SetRenderTarget(target);
        OrvanEngine::GL::Clear(false, true, OrvanEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    };
    return d;
}

EffectDevice& CurrentEffectDevice()
{
    static EffectDevice device = MakeEngineEffectDevice();
    return device;
}

int32_t g_OutstandingEffectTemporaries = 0;
} // namespace

// A second table, separate from the current one, that SetEffectDevice cannot alter. Passing it to
// SetEffectDevice restores the engine's own calls.
const EffectDevice& GetEngineEffectDevice()
{
    static const EffectDevice device = MakeEngineEffectDevice();
    return device;
}

const EffectDevice& GetEffectDevice()
{
    return CurrentEffectDevice();
}

void SetEffectDevice(const EffectDevice& device)
{
    CurrentEffectDevice() = device;
}

int32_t OutstandingEffectTemporaries()
{
    return g_OutstandingEffectTemporaries;
}

void EffectBlit(const Ref<OrvanEngine::Texture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                const Ref<OrvanEngine::Material>& material, int32_t pass)
{
    GetEffectDevice().blit(source, destination, material, pass);
}

void EffectBlitMultiTap(const Ref<OrvanEngine::Texture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                        const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::Array<OrvanEngine::Vector2>>& offsets)
{
    GetEffectDevice().blitMultiTap(source, destination, material, offsets);
}

void EffectClear(const Ref<OrvanEngine::RenderTexture>& target)
{
    GetEffectDevice().clear(target);
}

// Sizes below 1 are raised to 1, which lets callers divide dimensions without a check: a width of
// 1 divided by 4 is 0 and becomes 1. Only a texture that was really obtained is counted, and the
// caller must hand it back through EffectRelease or the count stays raised.
Ref<OrvanEngine::RenderTexture> EffectTemporary(int32_t width, int32_t height, OrvanEngine::RenderTextureFormat format)
{
    Ref<OrvanEngine::RenderTexture> t = GetEffectDevice().getTemporary(width < 1 ? 1 : width, height < 1 ? 1 : height, 0, format);
    if (t != nullptr)
        ++g_OutstandingEffectTemporaries;
    return t;
}

// Null is ignored because EffectTemporary did not count it either. Pass each texture once, and
// only one that came from EffectTemporary, or the outstanding count no longer matches what is
// held.
void EffectRelease(const Ref<OrvanEngine::RenderTexture>& texture)
{
    if (texture == nullptr)
        return;
    --g_OutstandingEffectTemporaries;
    GetEffectDevice().releaseTemporary(texture);
}

// A shader that is already assigned wins over the lookup by name. Find can come back empty, so the
// reference may still be missing afterwards.
void TakeEngineShader(Ref<OrvanEngine::Shader>& reference, const char* name)
{
    if (Missing(reference))
        reference = OrvanEngine::Shader::Find(name);
}

bool Missing(const Ref<OrvanEngine::Object>& object)
{
    return object == nullptr;
}

std::string CameraImageEffect::TextForm() const
{
    const Ref<OrvanEngine::String> text = ToString();
    return text.IsNullReference() ? std::string() : text->ToUTF8();
}

Ref<OrvanEngine::Camera> CameraImageEffect::OwnCamera() const
{
    return GetComponent<OrvanEngine::Camera>();
}

// Fallback for an effect that does not override it: it warns and returns the flag as it stands,
// without testing anything. Start calls it, so an override is the place to test support and get
// materials.
bool CameraImageEffect::PrepareResources()
{
    OrvanEngine::Debug::LogWarning("CameraImageEffect: " + TextForm() + " does not prepare its own resources.");
    return supported;
}

void CameraImageEffect::OnEnable()
{
    supported = true;
}

void CameraImageEffect::Start()
{
    PrepareResources();
}

// Raises supported before testing, so an earlier failure does not carry over, and records the
// half-float and compute abilities even when the test then fails. A false result means the
// component has already been disabled.
bool CameraImageEffect::TestSupport(bool needsDepth)
{
    const EffectDevice& device = GetEffectDevice();
    supported = true;
    halfFloatTargets = device.supportsRenderTextureFormat(static_cast<int32_t>(OrvanEngine::RenderTextureFormat::ARGBHalf));
    computePath = device.graphicsShaderLevel() >= 50 && device.supportsComputeShaders();
    if (!device.supportsImageEffects() || !device.supportsRenderTextures())
    {
        MarkUnsupported();
        return false;
    }
    if (needsDepth)
    {
        if (!device.supportsRenderTextureFormat(static_cast<int32_t>(OrvanEngine::RenderTextureFormat::Depth)))
        {
            MarkUnsupported();
            return false;
        }
        // The bit is added with OR so that depth modes already set on the camera survive: a mode
        // of 2 becomes 3, and 1 stays 1. Without a camera the test still succeeds.
        if (const Ref<OrvanEngine::Camera> camera = OwnCamera(); camera != nullptr)
            camera->set_depthTextureMode(camera->get_depthTextureMode() | 1);
    }
    return true;
}

bool CameraImageEffect::TestSupport(bool needsDepth, bool needsHalfFloat)
{
    if (!TestSupport(needsDepth))
        return false;
    if (needsHalfFloat && !halfFloatTargets)
    {
        MarkUnsupported();
        return false;
    }
    return true;
}

void CameraImageEffect::DrawEdgePixels(const Ref<OrvanEngine::RenderTexture>& destination, const Ref<OrvanEngine::Material>& material)
{
    GetEffectDevice().edgeFrame(destination, material);
}

void CameraImageEffect::MarkUnsupported()
{
    set_enabled(false);
    supported = false;
}

void CameraImageEffect::WarnDisabled()
{
    OrvanEngine::Debug::LogWarning("The image effect " + TextForm() + " has been disabled as it is not supported on this platform.");
}

// Returns a material or null and leaves the component enabled either way; RequireMaterial is the
// strict form. When a new material is made the old one is not destroyed, so a caller that swaps
// shaders still owns the previous one.
Ref<OrvanEngine::Material> CameraImageEffect::MaterialFor(const Ref<OrvanEngine::Shader>& shader, const Ref<OrvanEngine::Material>& material)
{
    if (Missing(shader))
    {
        OrvanEngine::Debug::Log("Missing shader in " + TextForm());
        return Ref<OrvanEngine::Material>();
    }
    if (!Missing(material) && material->get_shader() == shader && shader->get_isSupported())
        return material;
    if (!shader->get_isSupported())
        return Ref<OrvanEngine::Material>();
    Ref<OrvanEngine::Material> made = OrvanEngine::New<OrvanEngine::Material>(shader);
    if (Missing(made))
        return Ref<OrvanEngine::Material>();
    // DontSave keeps the material out of saved scenes and out of the clean-up on scene load, so
    // whoever keeps it must destroy it.
    made->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    return made;
}

// Like MaterialFor, but a failure turns the effect off. A missing shader only disables the
// component and leaves supported as it was, while an unsupported shader goes through
// MarkUnsupported and lowers the flag too.
Ref<OrvanEngine::Material> CameraImageEffect::RequireMaterial(const Ref<OrvanEngine::Shader>& shader, const Ref<OrvanEngine::Material>& material)
{
    if (Missing(shader))
    {
        OrvanEngine::Debug::Log("Missing shader in " + TextForm());
        set_enabled(false);
        return Ref<OrvanEngine::Material>();
    }
    if (shader->get_isSupported() && !Missing(material) && material->get_shader() == shader)
        return material;
    if (!shader->get_isSupported())
    {
        MarkUnsupported();
        const Ref<OrvanEngine::String> name = shader->ToString();
        OrvanEngine::Debug::Log("The shader " + (name.IsNullReference() ? std::string() : name->ToUTF8()) + " on effect " + TextForm() +
                                " is not supported on this platform!");
        return Ref<OrvanEngine::Material>();
    }
    Ref<OrvanEngine::Material> made = OrvanEngine::New<OrvanEngine::Material>(shader);
    made->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    return made;
}

// The return value is false in each case; the outcome is in supported and the enabled state. A
// missing shader is logged with an empty name and changes neither.
bool CameraImageEffect::ReportShader(const Ref<OrvanEngine::Shader>& shader)
{
    const Ref<OrvanEngine::String> name = Missing(shader) ? Ref<OrvanEngine::String>() : shader->ToString();
    OrvanEngine::Debug::Log("The shader " + (name.IsNullReference() ? std::string() : name->ToUTF8()) + " on effect " + TextForm() +
                            " is checked for support.");
    if (!Missing(shader) && !shader->get_isSupported())
        MarkUnsupported();
    return false;
}

void ShaderImageEffect::Start()
{
    if (!GetEffectDevice().supportsImageEffects())
    {
        set_enabled(false);
        return;
    }
    if (Missing(shader) || !shader->get_isSupported())
        set_enabled(false);
}

// Creates the material on the first call and hands back the same one afterwards. With neither a
// material nor a shader the result is null; whether the shader is supported is left to Start.
Ref<OrvanEngine::Material> ShaderImageEffect::GetMaterial()
{
    if (Missing(effectMaterial))
    {
        if (Missing(shader))
            return Ref<OrvanEngine::Material>();
        effectMaterial = OrvanEngine::New<OrvanEngine::Material>(shader);
        effectMaterial->set_hideFlags(OrvanEngine::HideFlags::HideAndDontSave);
    }
    return effectMaterial;
}

// HideAndDontSave keeps the engine from cleaning this material up, so it has to be destroyed here.
void ShaderImageEffect::OnDisable()
{
    if (!Missing(effectMaterial))
        OrvanEngine::Object::DestroyImmediate(effectMaterial);
}

void ImageEffectDrawing::Distort(const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::RenderTexture>& source,
                                 const Ref<OrvanEngine::RenderTexture>& destination, float angle, OrvanEngine::Vector2 center, OrvanEngine::Vector2 radius)
{
    // A negative texel height marks an image stored upside down. Mirroring the centre and
    // reversing the angle keeps the effect in the same place and turning the same way: a centre y
    // of 0.3 becomes 0.7 and 30 degrees becomes -30.
    if (source->get_texelSize().y < 0.0f)
    {
        center.y = 1.0f - center.y;
        angle = -angle;
    }
    // The rotation by angle degrees about z, no translation, unit scale.
    const float radians = angle * 0.017453292f;
    OrvanEngine::Matrix4x4 rotation = OrvanEngine::Matrix4x4::get_identity();
    rotation.e00 = std::cos(radians);
    rotation.e01 = -std::sin(radians);
    rotation.e10 = std::sin(radians);
    rotation.e11 = std::cos(radians);
    material->SetMatrix(kRotationProperty, rotation);
    // Centre in x and y, radius in z and w, after the flip above.
    material->SetVector(kCentreRadiusProperty, OrvanEngine::Vector4(center.x, center.y, radius.x, radius.y));
    material->SetFloat(kAngleProperty, angle * 0.017453292f);
    EffectBlit(source, destination, material, -1);
}

void ImageEffectDrawing::Copy(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination)
{
    EffectBlit(source, destination);
}

void ImageEffectDrawing::CopyWithMaterial(const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::RenderTexture>& source,
                                          const Ref<OrvanEngine::RenderTexture>& destination)
{
    EffectBlit(source, destination, material, -1);
}
void ImageEffectQuadDrawer::OnRenderImage(Ref<OrvanEngine::RenderTexture>, Ref<OrvanEngine::RenderTexture>)
{
    OrvanEngine::Debug::Log("ImageEffectQuadDrawer draws only when an effect asks it to.");
}

// Draws a quad that fills the camera's view at the given distance. With a field of view of 90, an
// aspect of 2 and a distance of 10, c is 1, so x runs from -20 to 20, y from -10 to 10, and z is
// -10, since camera space looks along negative z. The field of view is the vertical one and must
// lie strictly between 0 and 180 degrees.
void ImageEffectQuadDrawer::DrawCameraPlane(float distance, const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                                            const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::Camera>& camera)
{
    if (camera == nullptr)
        return;
    const float half = camera->get_fieldOfView() * 0.5f * 0.017453292f;
    const float c = std::cos(half) / std::sin(half);
    const float a = camera->get_aspect();
    const float x1 = -a / c * distance;
    const float x2 = a / c * distance;
    const float y1 = -1.0f / c * distance;
    const float y2 = 1.0f / c * distance;
    const float z = -distance;
    const OrvanEngine::Vector3 corners[4] = {OrvanEngine::Vector3(x1, y1, z), OrvanEngine::Vector3(x2, y1, z), OrvanEngine::Vector3(x2, y2, z),
                                             OrvanEngine::Vector3(x1, y2, z)};
    const OrvanEngine::Matrix4x4 projection = camera->get_projectionMatrix();
    GetEffectDevice().planeQuad(source, destination, material, &projection, corners);
}

// The coordinates are fractions of the screen, so 0, 1, 0, 1 covers all of it; both x values come
// before both y values. The null projection selects the ortho branch of planeQuad.
void ImageEffectQuadDrawer::DrawQuad(float x1, float x2, float y1, float y2, const Ref<OrvanEngine::RenderTexture>& source,
                                     const Ref<OrvanEngine::RenderTexture>& destination, const Ref<OrvanEngine::Material>& material)
{
    const OrvanEngine::Vector3 corners[4] = {OrvanEngine::Vector3(x1, y1, 0.1f), OrvanEngine::Vector3(x2, y1, 0.1f), OrvanEngine::Vector3(x2, y2, 0.1f),
                                             OrvanEngine::Vector3(x1, y2, 0.1f)};
    GetEffectDevice().planeQuad(source, destination, material, nullptr, corners);
}
} // namespace Game::ImageEffects
