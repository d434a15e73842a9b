/*
 * Blends two cubemaps, or builds a blurred mip chain in one, by drawing a quad for each face and
 * level. PlanCubemapConvolve only lists the steps; CubemapConvolve then runs them in order, with
 * blurs reading one cube and writing the other in turn. Materials are cached between calls until
 * ReleaseCubemapFilterMaterials. The target must be active before the matrices are loaded, because
 * the half-texel shift depends on its viewport.
 */
#include "Runtime/Camera/CubemapFilters.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const char* const kCubeFilterShaders[3] = {"Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur"};
const char* const kCubeFilterAssets[3] = {"CubeBlend.shader", "CubeCopy.shader", "CubeBlur.shader"};
// Indexed by filter kind like the two name tables above, so the three must keep the same order.
PPtr<Material> s_CubeFilterMaterials[3];

// The cube direction of each corner of each face, +X to -Z.
const float kCubeFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};
// One kCubeDepthStep below 1.
const float kCubeFirstDepth = 0.99998474f;
const float kCubeDepthStep = 1.0f / 65536.0f;

struct CubeFilterNames
{
    int32_t mainTex, texel, level, scale, radius, texA, texB, value;
    CubeFilterNames()
        : mainTex(FastPropertyName::GetOrCreate("_MainTex")), texel(FastPropertyName::GetOrCreate("_Texel")),
          level(FastPropertyName::GetOrCreate("_Level")), scale(FastPropertyName::GetOrCreate("_Scale")),
          radius(FastPropertyName::GetOrCreate("_Radius")), texA(FastPropertyName::GetOrCreate("_TexA")),
          texB(FastPropertyName::GetOrCreate("_TexB")), value(FastPropertyName::GetOrCreate("_value"))
    {
    }
};
const CubeFilterNames& CubeNames()
{
    // Built on the first call, so the property names are looked up once and not during static
    // initialisation.
    static const CubeFilterNames names;
    return names;
}

// Saves the matrices and loads the full-screen orthographic ones (near -1, far 100).
struct CubeFilterMatrices
{
    explicit CubeFilterMatrices(GfxDevice& d) : device(d), world(d.GetWorldMatrix()), view(d.GetViewMatrix()), projection(d.GetProjectionMatrix())
    {
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        device.SetViewMatrix(Matrix4x4f::identity);
        // Needed because LoadFullScreenOrthoMatrix leaves the world matrix alone.
        device.SetWorldMatrix(Matrix4x4f::identity);
    }
    ~CubeFilterMatrices()
    {
        // Unlike GfxMatricesScope this leaves the clip planes alone, as the constructor did not
        // update them either.
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    GfxDevice& device;
    Matrix4x4f world, view, projection;
};

struct CubeFacePass
{
    Material* material = nullptr;
    const ChannelAssignments* channels = nullptr;
    ShaderPropertySheet sheet{kMemShader};
};

void DrawCubeFace(GfxDevice& device, CubeFacePass& pass, RenderTexture* target, int level, int face, float depth)
{
    RenderTexture::SetActive(target, level, face);
    device.ApplyShaderProperties(pass.sheet);
    pass.sheet.Clear(true);
    // Pairs quad corners with cube corners: (0, 0), (0, 1), (1, 1), (1, 0) take corners 0, 3, 2,
    // 1. The direction is the texture coordinate, so interpolation gives each pixel its own.
    // BeginCubePass must have set the channels.
    static const int kCornerOrder[4] = {0, 3, 2, 1};
    static const float kQuad[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    device.ImmediateBegin(kPrimitiveQuads, pass.channels);
    for (int v = 0; v < 4; ++v)
    {
        const float* d = kCubeFaceCorners[face][kCornerOrder[v]];
        device.ImmediateTexCoordAll(d[0], d[1], d[2]);
        device.ImmediateVertex(kQuad[v][0], kQuad[v][1], depth);
    }
    device.ImmediateEnd();
}

void BeginCubePass(CubeFacePass& pass, Material* material)
{
    // Values changed on the same material would not be applied, so callers reset pass.material to
    // null before each level or step.
    if (pass.material == material)
        return;
    pass.material = material;
    pass.channels = material->SetPass(0, *GetGlobalPassContext());
}

// A size of 0 ends the level loops: 128 gives 1 at level 7 and 0 at level 8. The limit keeps the
// shift within the width of an int.
int LevelSize(int width, int level) { return level < 31 ? width >> level : 0; }

// Step 6c's source level of target level t in a cube of width W.
float RebuildSourceLevel(int width, int t)
{
    if (LevelSize(width, t) < 2)
        return 7.0f;
    // Approximates log2(v) - 1, linear between powers of two, with k at most 8. For width 128,
    // level 3 gives v of about 68.6, so k = 6 and the result is about 5.07; level 6 gives v = 256
    // and exactly 7.
    const float r = std::pow(static_cast<float>(t) / 6.0f, 1.9f);
    const float v = r * 2.0f * static_cast<float>(width);
    int k = 8;
    while (k > 0 && std::ldexp(1.0f, k) > v)
        --k;
    const float p = std::ldexp(1.0f, k);
    return static_cast<float>(k - 1) + (v - p) / p;
}
} // namespace

Material* GetCubemapFilterMaterial(int kind)
{
    if (kind < 0 || kind > 2)
        return nullptr;
    if (Material* cached = s_CubeFilterMaterials[kind])
        return cached;
    // Three sources are tried in turn: the script mapper, loaded shaders, built-in assets. Failure
    // is not cached, so a later call searches again.
    ScriptMapper* mapper = static_cast<ScriptMapper*>(GetManagerIfExists(kScriptMapper));
    Shader* shader = mapper ? mapper->FindShader(kCubeFilterShaders[kind]) : nullptr;
    if (!shader)
        shader = Shader::FindLoadedShader(kCubeFilterShaders[kind]);
    if (!shader)
        shader = Shader::FindBuiltinShader(kCubeFilterAssets[kind]);
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    s_CubeFilterMaterials[kind] = PPtr<Material>(material);
    return material;
}

void ReleaseCubemapFilterMaterials()
{
    for (PPtr<Material>& m : s_CubeFilterMaterials)
    {
        if (Material* material = m)
            DestroyObject(material);
        // The slot is emptied so that the next request creates a new material.
        m = PPtr<Material>();
    }
}

bool CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float t)
{
    Material* material = GetCubemapFilterMaterial(kCubemapFilterBlend);
    if (!material || !destination || !IsGfxDevice())
        return false;
    const CubeFilterNames& N = CubeNames();
    material->SetTexture(N.texA, a);
    material->SetTexture(N.texB, b);
    material->SetFloat(N.value, std::clamp(t, 0.0f, 1.0f));
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(destination, 0, 0);
    {
        CubeFilterMatrices matrices(device);
        CubeFacePass pass;
        for (int level = 0; LevelSize(destination->GetWidth(), level) >= 1; ++level)
        {
            // The level goes on the material, which its pass then applies.
            material->SetFloat(N.level, static_cast<float>(level));
            // Forces SetPass to run again, so that the new level reaches the shader.
            pass.material = nullptr;
            BeginCubePass(pass, material);
            for (int face = 0; face < 6; ++face)
                DrawCubeFace(device, pass, destination, level, face, kCubeFirstDepth);
        }
    }
    RenderTexture::SetActive(nullptr, 0, -1);
    return true;
}

int PlanCubemapConvolve(int width, bool sameCube, bool copyFlag, int faceMask, int firstLevel, int lastLevel, bool finish,
                        std::vector<CubemapFilterStep>& steps)
{
    steps.clear();
    // As unsigned, a lastLevel of -1 becomes the largest value and sets no upper limit.
    const uint32_t first = static_cast<uint32_t>(firstLevel), last = static_cast<uint32_t>(lastLevel);
    bool reachedEnd = false;
    for (int i = 1; LevelSize(width, i) >= 1 && static_cast<uint32_t>(i) <= last; ++i)
    {
        if (static_cast<uint32_t>(i) < first)
        {
            // The first blur reads the level before it, and even levels read from B. With
            // firstLevel 4, level 3 must therefore be brought over from A, unless copyFlag is set.
            if (!sameCube && i == firstLevel - 1 && (i & 1) && !copyFlag)
                steps.push_back({kCubemapFilterCopy, true, false, i, static_cast<float>(i), faceMask});
        }
        else
        {
            // Odd levels go from A into B, even ones from B into A, so each blur reads the level
            // just written: A0 to B1, B1 to A2, A2 to B3.
            const bool odd = (i & 1) != 0;
            steps.push_back({kCubemapFilterBlur, odd, !odd, i, static_cast<float>(i - 1), faceMask});
        }
        // Keeps the answer for the last level planned: for width 16, stopping at level 3 (2 wide)
        // gives false, at level 4 true.
        reachedEnd = LevelSize(width, i) == 1;
    }
    int result = 0;
    if (reachedEnd && finish)
    {
        // Level 0 too: on cubes up to 32 wide the rebuild of level 1 (and 2) reads below level 1 of B.
        for (int level = 0; LevelSize(width, level) >= 1; ++level)
            if (static_cast<uint32_t>(level) < first || !(level & 1))
                steps.push_back({kCubemapFilterCopy, true, false, level, static_cast<float>(level), faceMask});
        // Must follow the copies: they complete the chain in B before these steps overwrite A.
        for (int t = 1; LevelSize(width, t) >= 1; ++t)
            steps.push_back({kCubemapFilterCopy, false, true, t, RebuildSourceLevel(width, t), faceMask, true});
        // Bit 32 is face 5, the last one, so a caller that spreads faces over several calls gets 1
        // with the final face.
        result = (faceMask & 32) ? 1 : 0;
    }
    else if (!sameCube)
    {
        // Odd levels were blurred into B, so they are copied back to complete A. For width 128
        // these are 1, 3, 5 and 7; level 7 is 1 wide, which allows a result of 1.
        int lastCopied = -1;
        for (int level = 1; LevelSize(width, level) >= 1 && static_cast<uint32_t>(level) <= last; level += 2)
            if (static_cast<uint32_t>(level) >= first)
            {
                steps.push_back({kCubemapFilterCopy, false, true, level, static_cast<float>(level), faceMask});
                lastCopied = level;
            }
        result = lastCopied > 0 && LevelSize(width, lastCopied) == 1 && (faceMask & 32) ? 1 : 0;
    }
    return result;
}

int CubemapConvolve(RenderTexture* a, RenderTexture* b, bool copyFlag, int faceMask, int firstLevel, int lastLevel, bool finish)
{
    Material* copy = GetCubemapFilterMaterial(kCubemapFilterCopy);
    Material* blur = GetCubemapFilterMaterial(kCubemapFilterBlur);
    if (!a || !b || !copy || !blur || !IsGfxDevice())
        return -1;
    std::vector<CubemapFilterStep> steps;
    const int width = a->GetWidth();
    const int result = PlanCubemapConvolve(width, a == b, copyFlag, faceMask, firstLevel, lastLevel, finish, steps);
    a->SetFilterMode(0);
    b->SetFilterMode(0);
    GfxDevice& device = GetGfxDevice();
    // A frame is begun, and later ended, only when the caller is not already inside one.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    RenderTexture::SetActive(a, 0, 0);
    {
        CubeFilterMatrices matrices(device);
        const CubeFilterNames& N = CubeNames();
        CubeFacePass pass;
        float depth = kCubeFirstDepth;
        bool trilinearB = false;
        for (const CubemapFilterStep& s : steps)
        {
            // The rebuild reads B's blurred chain through trilinear sampling.
            if (s.rebuild && !trilinearB)
            {
                b->SetFilterMode(2);
                trilinearB = true;
            }
            // The step's values go on the material, which its pass then applies.
            Material* material = s.kind == kCubemapFilterBlur ? blur : copy;
            material->SetTexture(N.mainTex, s.fromB ? b : a);
            material->SetFloat(N.level, s.sourceLevel);
            if (s.kind == kCubemapFilterBlur)
            {
                // The size of one texel of the target level: level 3 of a 128 cube is 16 wide, so
                // 0.0625.
                material->SetFloat(N.texel, 1.0f / static_cast<float>(std::max(1, LevelSize(width, s.level))));
                material->SetFloat(N.scale, 1.0f);
                material->SetFloat(N.radius, 3.0f);
            }
            pass.material = nullptr;
            BeginCubePass(pass, material);
            for (int face = 0; face < 6; ++face)
            {
                if (!(s.faceMask & (1 << face)))
                    continue;
                DrawCubeFace(device, pass, s.intoB ? b : a, s.level, face, depth);
                // Moves on only after a drawn face, so each face lies one step in front of the
                // previous one.
                depth -= kCubeDepthStep;
            }
        }
    }
    RenderTexture::SetActive(nullptr, 0, -1);
    // A switches to trilinear sampling only once its chain is complete; otherwise it keeps mode 0.
    if (result == 1)
        a->SetFilterMode(2);
    if (beganFrame)
        device.EndFrame();
    return result;
}
