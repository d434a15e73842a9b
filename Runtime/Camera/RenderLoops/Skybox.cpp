/*
 * Draws the sky around a camera and owns the two vertex buffers it needs. RenderSkybox saves the
 * device matrices, sets a camera-centred world matrix and neutral lighting values, then takes the
 * cube path for a shader with exactly six passes and the sphere path otherwise. Both paths apply a
 * material pass first and then draw from a shared buffer that is built on first use. The upload
 * registers ReleaseSkyboxBuffers on the graphics callback list; once that has run, the next draw
 * builds the buffers again.
 */
#include "Runtime/Camera/RenderLoops/Skybox.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IVRDevice.h"
#include "Runtime/Camera/RenderLoops/PerObjectState.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    struct SkyBuffer
    {
        VertexBuffer* buffer = nullptr;
        uint32_t vertexCount = 0;
        uint32_t stride = 0;
        ChannelLayout layout;
    };
    SkyBuffer s_Cube, s_Sphere;

    constexpr int kSunDirectionVector = 34;   // _WorldSpaceLightPos0
    constexpr int kSunColorVector = 35;       // _LightColor0

    // Position sits at byte 0, colour at 12 and texture coordinates at 16, so the stride is 16 + 4
    // × texCoordDimension: 24 for the cube, 28 for the sphere. The callers pass the stride
    // separately, so both must change together.
    ChannelLayout SkyVertexLayout(int texCoordDimension)
    {
        ChannelLayout l;
        l.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        l.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        l.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, static_cast<uint8_t>(texCoordDimension)};
        return l;
    }

    // Fills in the record even when the device returns no buffer; the null pointer makes
    // DrawSkyRange skip the draw and the next request try again.
    void UploadSkyBuffer(GfxDevice& device, SkyBuffer& sky, const std::vector<uint8_t>& bytes, uint32_t stride, uint32_t count, int texDim)
    {
        sky.buffer = device.CreateVertexBuffer();
        // The buffers live until the device goes; its shutdown list gives them back.
        CallbackArray<>& shutdown = GetGraphicsCallbackList();
        if (!shutdown.IsRegistered(&ReleaseSkyboxBuffers))
            shutdown.Register(&ReleaseSkyboxBuffers);
        sky.stride = stride;
        sky.vertexCount = count;
        sky.layout = SkyVertexLayout(texDim);
        if (sky.buffer)
            device.UpdateBuffer(sky.buffer, GfxBuffer::kStatic, 0, bytes.size(), bytes.data(), 0);
    }

    void PutFloats(std::vector<uint8_t>& out, const float* values, int count)
    {
        const size_t at = out.size();
        out.resize(at + count * 4);
        std::memcpy(out.data() + at, values, count * 4);
    }
    void PutWhiteColor(std::vector<uint8_t>& out)
    {
        const uint32_t white = 0xFFFFFFFFu;
        const size_t at = out.size();
        out.resize(at + 4);
        std::memcpy(out.data() + at, &white, 4);
    }

    // Builds the cube on first use as 36 unindexed vertices, six a face, in the order +Z, -Z, +X,
    // -X, +Y, -Y. DrawSkyboxFace relies on that order: face 2 starts at vertex 12 and is +X.
    SkyBuffer& SkyCube(GfxDevice& device)
    {
        if (s_Cube.buffer)
            return s_Cube;
        static const float kCorners[6][4][3] = {
            {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},       {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
            {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},       {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
            {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},       {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}};
        static const float kUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
        std::vector<uint8_t> bytes;
        for (int f = 0; f < 6; ++f)
            for (int k : kOrder)
            {
                PutFloats(bytes, kCorners[f][k], 3);
                PutWhiteColor(bytes);
                PutFloats(bytes, kUV[k], 2);
            }
        UploadSkyBuffer(device, s_Cube, bytes, 24, 36, 2);
        return s_Cube;
    }

    // Writes each position twice, as the vertex and as a three-component texture coordinate, so a
    // shader can read the direction from the centre directly.
    SkyBuffer& SkySphere(GfxDevice& device)
    {
        if (s_Sphere.buffer)
            return s_Sphere;
        std::vector<Vector3f> triangles;
        BuildSkyboxSphere(triangles);
        std::vector<uint8_t> bytes;
        bytes.reserve(triangles.size() * 28);
        for (const Vector3f& p : triangles)
        {
            const float v[3] = {p.x, p.y, p.z};
            PutFloats(bytes, v, 3);
            PutWhiteColor(bytes);
            PutFloats(bytes, v, 3);
        }
        UploadSkyBuffer(device, s_Sphere, bytes, 28, static_cast<uint32_t>(triangles.size()), 3);
        return s_Sphere;
    }

    void DrawSkyRange(GfxDevice& device, const SkyBuffer& sky, const ChannelAssignments& channels, uint32_t first, uint32_t count)
    {
        if (!sky.buffer)
            return;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.firstVertex = first;
        range.vertexCount = count;
        VertexStreamSource stream{sky.buffer, sky.stride};
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(sky.layout), channels);
    }

    // Pushes the midpoint back onto the unit sphere. Opposite points would divide by zero; the
    // sphere starts from edges that span 90 degrees and then shortens them, so it passes no such
    // pair.
    Vector3f UnitMidpoint(const Vector3f& a, const Vector3f& b)
    {
        const Vector3f m = (a + b) * 0.5f;
        const float len = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
        return m * (1.0f / len);
    }
    float PointDistance(const Vector3f& a, const Vector3f& b)
    {
        const Vector3f d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    struct SkyTriangle
    {
        Vector3f a, b, c;
    };
}

// Splits an octahedron's triangles in four three times (8, 32, 128, 512), then refines the band
// around the horizon. Each split keeps its parent's winding, which a shader that culls one side
// depends on. Earlier contents of out are dropped.
void BuildSkyboxSphere(std::vector<Vector3f>& out)
{
    const Vector3f XP(1, 0, 0), XN(-1, 0, 0), YP(0, 1, 0), YN(0, -1, 0), ZP(0, 0, 1), ZN(0, 0, -1);
    std::vector<SkyTriangle> tris = {{YP, ZN, XP}, {YP, XP, ZP}, {YP, ZP, XN}, {YP, XN, ZN}, {YN, XP, ZN}, {YN, ZP, XP}, {YN, XN, ZP}, {YN, ZN, XN}};
    for (int round = 0; round < 3; ++round)
    {
        std::vector<SkyTriangle> next;
        next.reserve(tris.size() * 4);
        for (const SkyTriangle& t : tris)
        {
            const Vector3f ab = UnitMidpoint(t.a, t.b), bc = UnitMidpoint(t.b, t.c), ac = UnitMidpoint(t.a, t.c);
            next.push_back({t.a, ab, ac});
            next.push_back({ab, t.b, bc});
            next.push_back({bc, ac, ab});
            next.push_back({t.c, ac, bc});
        }
        tris.swap(next);
    }
    // The second pass works on the first one's output, so detail builds up towards the horizon: a
    // triangle wholly within |y| <= 0.25 is cut, and its pieces still inside that band are cut
    // again.
    const float limits[2] = {0.5f, 0.25f};
    for (float limit : limits)
    {
        std::vector<SkyTriangle> next;
        next.reserve(tris.size() * 3);
        for (const SkyTriangle& t : tris)
        {
            if (std::fabs(t.a.y) > limit || std::fabs(t.b.y) > limit || std::fabs(t.c.y) > limit)
            {
                next.push_back(t);
                continue;
            }
            const float dab = std::fabs(t.a.y - t.b.y), dbc = std::fabs(t.b.y - t.c.y), dac = std::fabs(t.a.y - t.c.y);
            Vector3f q, p1, p2;
            if (dab < dbc && dab < dac)
                q = t.c, p1 = t.a, p2 = t.b;
            else if (dbc < dac && dbc > dab)
                q = t.a, p1 = t.b, p2 = t.c;
            else
                q = t.b, p1 = t.c, p2 = t.a;
            const Vector3f m1 = UnitMidpoint(q, p1), m2 = UnitMidpoint(q, p2);
            next.push_back({q, m1, m2});
            // The quad m1, p1, p2, m2 left beside the corner triangle is divided along its shorter
            // diagonal, which avoids slivers. One triangle becomes three, as the reserve above
            // allows for.
            if (PointDistance(m2, p1) > PointDistance(m1, p2))
            {
                next.push_back({m1, p1, p2});
                next.push_back({m2, m1, p2});
            }
            else
            {
                next.push_back({m2, m1, p1});
                next.push_back({m2, p1, p2});
            }
        }
        tris.swap(next);
    }
    out.clear();
    out.reserve(tris.size() * 3);
    for (const SkyTriangle& t : tris)
    {
        out.push_back(t.a);
        out.push_back(t.b);
        out.push_back(t.c);
    }
}

// Overwrites device-wide values that RenderSkybox does not put back, as it restores matrices only.
// Later draws that need lighting must set their own.
void SetupSkyLighting(GfxDevice& device)
{
    // No sun in this engine's render settings: the sky sees a black sun from straight ahead.
    BuiltinShaderValues& values = device.GetBuiltinValues();
    values.vectors[kSunDirectionVector] = Vector4f(0, 0, -1, 0);
    values.vectors[kSunColorVector] = Vector4f(0, 0, 0, 0);
    for (int i = 0; i < 8; ++i)
    {
        values.vectors[i] = Vector4f(0, 0, 0, 0);
        values.vectors[8 + i] = Vector4f(0, 0, 1, 0);
    }
    // The sky passes are applied with this same context, so the five lowest keyword bits are
    // cleared first; the other bits stay.
    if (PassRenderContext* context = GetGlobalPassContext())
        context->keywords.words[0] &= ~0x1Full;
    static const float kZero[27] = {};
    WriteSHDirect(device, kZero);
}

// The face number is both the pass index and the place in the cube buffer. A face outside 0 to 5,
// a shader without that pass, or a pass that fails to apply leaves the face undrawn.
void DrawSkyboxFace(Material& material, int face)
{
    Shader* shader = material.GetShader();
    ShaderLab::RuntimeShader* rt = shader ? shader->GetRuntimeShader() : nullptr;
    PassRenderContext* context = GetGlobalPassContext();
    if (!rt || rt->GetSubShaderCount() == 0 || !context || face < 0 || face > 5)
        return;
    const ShaderLab::SubShader& sub = rt->GetActiveSubShader();
    if (face >= sub.GetPassCount())
        return;
    GfxDevice& device = GetGfxDevice();
    const ChannelAssignments* channels = material.ApplyPass(*sub.GetPass(face), *context, shader);
    if (!channels)
        return;
    DrawSkyRange(device, SkyCube(device), *channels, static_cast<uint32_t>(face) * 6, 6);
}

// Draws the whole sphere once for each pass whose light mode is Always, Vertex or ForwardBase. A
// pass that fails to apply does not stop the later ones.
void DrawSkyboxSphere(Material& material)
{
    Shader* shader = material.GetShader();
    ShaderLab::RuntimeShader* rt = shader ? shader->GetRuntimeShader() : nullptr;
    PassRenderContext* context = GetGlobalPassContext();
    if (!rt || rt->GetSubShaderCount() == 0 || !context)
        return;
    GfxDevice& device = GetGfxDevice();
    const ShaderLab::SubShader& sub = rt->GetActiveSubShader();
    for (int p = 0; p < sub.GetPassCount(); ++p)
    {
        ShaderLab::Pass* pass = sub.GetPass(p);
        const int mode = pass->lightMode;
        if (mode != ShaderLab::kLightModeAlways && mode != ShaderLab::kLightModeVertex && mode != ShaderLab::kLightModeForwardBase)
            continue;
        const ChannelAssignments* channels = material.ApplyPass(*pass, *context, shader);
        if (!channels)
            continue;
        const SkyBuffer& sphere = SkySphere(device);
        DrawSkyRange(device, sphere, *channels, 0, sphere.vertexCount);
    }
}

// Expects the device's view matrix to be the camera's already: it is saved and written back here,
// but never set from the camera. A null material draws nothing.
void RenderSkybox(Material* material, Camera& camera)
{
    if (!material)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    const float farPlane = camera.GetFar();
    Matrix4x4f world;
    const IVRDevice* vr = GetIVRDevice();
    if (vr && camera.IsRenderingStereo() && !vr->UsesMonoSkyScale())
    {
        // The eye's own projection stays: the cube's corners just inside its far plane.
        const float scale = farPlane * 0.99f * 0.57735026f;
        // A cube corner lies at scale × √3, and 0.57735026 is 1 / √3: with a far plane of 1000 the
        // scale is about 571.6 and the corner is 990 away.
        world.SetScale(Vector3f(scale, scale, scale));
        world.SetPosition(camera.GetPosition());
        device.SetWorldMatrix(world);
    }
    else
    {
        // The sky can reach well past the far plane here, because the projection below has no far
        // cut-off.
        world.SetScale(Vector3f(farPlane * 10.0f, farPlane * 10.0f, farPlane * 10.0f));
        world.SetPosition(camera.GetPosition());
        const float n = camera.GetNear() * 0.01f;
        Matrix4x4f projection = Matrix4x4f::identity;
        // An orthographic camera keeps identity scaling in x and y, but the -1 set in row 3 still
        // makes its divisor grow with distance, so its sky is drawn in perspective too.
        if (!camera.GetOrthographic())
            projection.SetPerspective(camera.GetFov(), camera.GetAspect(), n, farPlane);
        // Depth tends to 0.999999 with distance: just inside the far end of the range.
        projection.Get(2, 2) = -0.999999f;
        // For a perspective camera, a point d in front gets depth 0.999999 - 1.999999 × n / d:
        // that is -1 at d = n, and it stays below 1 however large d grows.
        projection.Get(2, 3) = -1.999999f * n;
        projection.Get(3, 2) = -1.0f;
        device.SetProjectionMatrix(projection);
        device.UpdateViewProjectionMatrix();
        device.SetWorldMatrix(world);
    }

    SetupSkyLighting(device);
    Shader* shader = material->GetShader();
    ShaderLab::RuntimeShader* rt = shader ? shader->GetRuntimeShader() : nullptr;
    // The pass count alone decides the path. A material without a shader also lands on the sphere
    // path, which then returns without drawing.
    if (rt && rt->GetSubShaderCount() > 0 && rt->GetActiveSubShader().GetPassCount() == 6)
        for (int face = 0; face < 6; ++face)
            DrawSkyboxFace(*material, face);
    else
        DrawSkyboxSphere(*material);

    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Uses the unchecked getter because there may be no device, in which case the records are only
// reset. The reset is what makes SkyCube and SkySphere build again later.
void ReleaseSkyboxBuffers()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    for (SkyBuffer* sky : {&s_Cube, &s_Sphere})
    {
        if (sky->buffer && device)
            device->DeleteBuffer(sky->buffer);
        *sky = SkyBuffer();
    }
}
