// Derived material copies: made once, found again, told apart by their names.
#include <gtest/gtest.h>

#include "Game/Presentation/Effects/MaterialSwapper.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/System.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game::test
{
namespace
{
TEST_F(GameWorld, TintableCopiesAreCachedReleasedAndRecognisedByName)
{
    MaterialSwapper swapper;
    MaterialSwapper::MaterialRef shared = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
    shared->set_name("Stone");
    EXPECT_EQ(swapper.GetTintable(nullptr), nullptr);
    const MaterialSwapper::MaterialRef tint = swapper.GetTintable(shared);
    ASSERT_NE(tint, nullptr);
    EXPECT_NE(tint, shared);
    EXPECT_EQ(swapper.GetTintable(shared), tint) << "the second request finds the same copy";
    EXPECT_EQ(swapper.GetTintable(tint), tint) << "a copy is its own tintable";
    EXPECT_TRUE(MaterialSwapper::IsVariant(tint));
    EXPECT_FALSE(MaterialSwapper::IsVariant(shared));
    EXPECT_TRUE(swapper.ReleaseTintable(shared));
    EXPECT_FALSE(swapper.ReleaseTintable(shared));
    const MaterialSwapper::MaterialRef again = swapper.GetTintable(shared);
    EXPECT_NE(again, tint) << "after a release a new copy is made";
    EXPECT_NE(tint, nullptr) << "the released copy itself lives on";

    // Shader-swapped copies: the swap's suffix, then the cache's.
    const MaterialSwapper::MaterialRef swapped = swapper.GetShaderSwapped(shared);
    EXPECT_EQ(swapped->get_name()->ToUTF8(), std::string("Stone") + MaterialSwapper::kSwappedSuffix + MaterialSwapper::kCachedSuffix);
    EXPECT_EQ(swapper.GetShaderSwapped(shared), swapped);
    EXPECT_EQ(MaterialSwapper::CreateShaderSwapped(shared)->get_name()->ToUTF8(), std::string("Stone") + MaterialSwapper::kSwappedSuffix);
    const MaterialSwapper::MaterialRef preview = swapper.GetPreviewVariant(shared);
    EXPECT_TRUE(MaterialSwapper::IsVariant(preview));
    EXPECT_EQ(swapper.GetPreviewVariant(shared), preview);
    EXPECT_EQ(swapper.GetClosedEyesMaterial(3, true), nullptr);
}
} // namespace
} // namespace Game::test
