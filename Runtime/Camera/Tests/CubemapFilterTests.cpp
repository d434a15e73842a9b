// Cube filter passes: the level schedule of a probe cube's convolution and the
// blend's clamped mix value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
struct CubeFilterTestDeleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};
template <class T>
using CubeFilterObject = std::unique_ptr<T, CubeFilterTestDeleter>;

CubeFilterObject<Shader> CubeFilterShader(const char* name)
{
    CubeFilterObject<Shader> s(CreateObjectFromCode<Shader>());
    s->SetScript(core::string((std::string("Shader \"") + name + "\" { SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }").c_str()));
    return s;
}

std::vector<int> LevelsOf(const std::vector<CubemapFilterStep>& steps, int kind, bool intoB, bool rebuild)
{
    std::vector<int> levels;
    for (const CubemapFilterStep& s : steps)
        if (s.kind == kind && s.intoB == intoB && s.rebuild == rebuild)
            levels.push_back(s.level);
    return levels;
}
} // namespace

TEST(CubemapFilters, A128CubeIsBlurredOverSevenLevelsPingPongingBetweenTheCubes)
{
    std::vector<CubemapFilterStep> steps;
    EXPECT_EQ(PlanCubemapConvolve(128, false, true, 63, 1, -1, true, steps), 1);
    EXPECT_EQ(LevelsOf(steps, kCubemapFilterBlur, true, false), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(LevelsOf(steps, kCubemapFilterBlur, false, false), (std::vector<int>{2, 4, 6}));
    for (const CubemapFilterStep& s : steps)
        if (s.kind == kCubemapFilterBlur)
        {
            EXPECT_EQ(s.sourceLevel, static_cast<float>(s.level - 1));
            EXPECT_EQ(s.fromB, !s.intoB);   // odd levels read A, even ones B
        }
    // Finishing: B gets A's level 0 and even levels, then A is rebuilt from B for every level 1 to 7.
    EXPECT_EQ(LevelsOf(steps, kCubemapFilterCopy, true, false), (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(LevelsOf(steps, kCubemapFilterCopy, false, true), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // Roughness (t / 6)^1.9 x 256 for level 1: v = 8.1, k = 3, so 2 + 0.1 / 8; the size-1 level reads level 7.
    EXPECT_NEAR(steps[steps.size() - 7].sourceLevel, 2.0f + (std::pow(1.0f / 6.0f, 1.9f) * 256.0f - 8.0f) / 8.0f, 1e-4f);
    EXPECT_EQ(steps.back().sourceLevel, 7.0f);
}

TEST(CubemapFilters, LevelRangesFaceMasksAndTheTwoPassSplit)
{
    std::vector<CubemapFilterStep> steps;
    // First and last level 1: only level 1 is blurred, then copied back into A; not complete.
    EXPECT_EQ(PlanCubemapConvolve(128, false, true, 63, 1, 1, false, steps), 0);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, kCubemapFilterBlur);
    EXPECT_EQ(steps[0].level, 1);
    EXPECT_EQ(steps[1].kind, kCubemapFilterCopy);
    EXPECT_FALSE(steps[1].intoB);
    // The second pass from level 2 with the copy flag: level 1 is not copied again.
    PlanCubemapConvolve(128, false, true, 63, 2, -1, true, steps);
    EXPECT_EQ(steps.front().kind, kCubemapFilterBlur);
    EXPECT_EQ(steps.front().level, 2);
    EXPECT_EQ(LevelsOf(steps, kCubemapFilterCopy, true, false), (std::vector<int>{0, 1, 2, 4, 6}));
    // Without the copy flag the level just below the first is copied into B first.
    PlanCubemapConvolve(128, false, false, 63, 4, -1, false, steps);
    EXPECT_EQ(steps.front().kind, kCubemapFilterCopy);
    EXPECT_EQ(steps.front().level, 3);
    // A mask without -Z never completes, finished or not.
    EXPECT_EQ(PlanCubemapConvolve(128, false, true, 31, 1, -1, true, steps), 0);
    EXPECT_EQ(PlanCubemapConvolve(128, false, true, 31, 1, -1, false, steps), 0);
    EXPECT_EQ(PlanCubemapConvolve(128, false, true, 63, 1, -1, false, steps), 1);
}

TEST(CubemapFilters, MissingShadersFailAndTheBlendClampsItsMix)
{
    InitBuiltinShaderParamNames();
    ShaderTestDevice device;
    ReleaseCubemapFilterMaterials();
    EXPECT_EQ(CubemapConvolve(nullptr, nullptr, true, 63, 1, -1, true), -1);
    CubeFilterObject<RenderTexture> cube(CreateObjectFromCode<RenderTexture>());
    cube->SetWidth(16);
    cube->SetHeight(16);
    cube->SetDimension(4);
    EXPECT_FALSE(CubemapBlend(cube.get(), cube.get(), cube.get(), 1.0f));
    EXPECT_EQ(CubemapConvolve(cube.get(), cube.get(), true, 63, 1, -1, true), -1);

    CubeFilterObject<Shader> blend = CubeFilterShader("Hidden/CubeBlend");
    ASSERT_TRUE(CubemapBlend(cube.get(), cube.get(), cube.get(), 1.5f));
    Material* material = GetCubemapFilterMaterial(kCubemapFilterBlend);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetFloat(FastPropertyName::GetOrCreate("_value")), 1.0f);
    ASSERT_TRUE(CubemapBlend(cube.get(), cube.get(), cube.get(), -0.5f));
    EXPECT_EQ(material->GetFloat(FastPropertyName::GetOrCreate("_value")), 0.0f);
    // Five levels of six faces, one quad each.
    EXPECT_GE(std::count(device.log.begin(), device.log.end(), std::string("ApplyShaderProperties")), 2 * 5 * 6);
    ReleaseCubemapFilterMaterials();
}
