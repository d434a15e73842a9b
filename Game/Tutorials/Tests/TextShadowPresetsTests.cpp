// The preset text shadows: each one's colour, offset and switch on the three
// device tiers, and the copy of the label's mesh it adds.
#include <gtest/gtest.h>

#include <cstdint>

#include "Game/Config/AppSettings.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/TextShadowPresets.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Graphics/VertexHelper.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// A label is built with one preset component on it, and the tests either read the values the
// preset gave itself or run its mesh step on a hand-made triangle. The device tier is a static
// override, so each test sets it before building the label, and the fixture puts the earlier value
// back for the tests that follow.
struct TextShadowWorld : GameWorld
{
    int32_t savedTier = 0;
    void SetUp() override
    {
        GameWorld::SetUp();
        savedTier = AppSettings::TierOverride;
    }
    void TearDown() override
    {
        AppSettings::TierOverride = savedTier;
        GameWorld::TearDown();
    }
    // The preset goes on last, so the rect, the renderer and the text are already on the object
    // when it is added.
    template <class Preset>
    Ref<Preset> LabelWith()
    {
        Ref<OrvanEngine::GameObject> label = OrvanEngine::New<OrvanEngine::GameObject>("Label");
        label->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
        label->AddComponent<OrvanEngine::CanvasRenderer>();
        label->AddComponent<OrvanEngine::UI::Text>();
        return label->AddComponent<Preset>();
    }
};

// A failed ASSERT here leaves this helper only; the calling loop goes on with the next preset. The
// preset's own static name marks which one failed.
template <class Preset>
void ExpectPreset(const Ref<Preset>& shadow, float alpha, float x, float y, bool enabled, int32_t tier)
{
    ASSERT_TRUE(shadow);
    const OrvanEngine::Color colour = shadow->get_effectColor();
    EXPECT_EQ(colour.r, 0.0f);
    EXPECT_EQ(colour.g, 0.0f);
    EXPECT_EQ(colour.b, 0.0f);
    EXPECT_FLOAT_EQ(colour.a, alpha) << Preset::kPreset.name;
    EXPECT_EQ(shadow->get_effectDistance().x, x) << Preset::kPreset.name;
    EXPECT_EQ(shadow->get_effectDistance().y, y) << Preset::kPreset.name;
    EXPECT_FALSE(shadow->get_useGraphicAlpha()) << Preset::kPreset.name;
    EXPECT_EQ(shadow->get_enabled(), enabled) << Preset::kPreset.name << " on tier " << tier;
}

TEST_F(TextShadowWorld, EachPresetTakesItsColourAndOffsetAndTheHeavyOnesStandOnlyOnTheTopTier)
{
    // Tiers 1 and 2 must give the same result: the condition tier > 2 holds for 3 alone. The light
    // preset is expected on all three.
    for (const int32_t tier : {1, 2, 3})
    {
        AppSettings::TierOverride = tier;
        ExpectPreset(LabelWith<TextShadowStrong>(), 125.0f / 255.0f, 4.0f, -4.0f, tier > 2, tier);
        ExpectPreset(LabelWith<TextShadowLow>(), 40.0f / 255.0f, 4.0f, -6.0f, tier > 2, tier);
        ExpectPreset(LabelWith<TextShadowLight>(), 60.0f / 255.0f, 4.0f, -4.0f, true, tier);
    }
}

TEST_F(TextShadowWorld, AShadowAddsABlackCopyOfTheMeshAtItsOffsetWhateverTheLabelsAlpha)
{
    // The lowest tier will do, since the light preset is enabled there too.
    AppSettings::TierOverride = 1;
    const Ref<TextShadowLight> shadow = LabelWith<TextShadowLight>();
    OrvanEngine::UI::VertexHelper vh;
    // The half-transparent label tells the two alpha rules apart: the copy must keep the preset's
    // 60, whereas multiplying by the label's alpha would give about 60 * 128 / 255 = 30.
    const OrvanEngine::Color32 half(255, 255, 255, 128);
    vh.AddVert(OrvanEngine::Vector3(10, 20, 0), half, OrvanEngine::Vector2(0, 0));
    vh.AddVert(OrvanEngine::Vector3(30, 20, 0), half, OrvanEngine::Vector2(1, 0));
    vh.AddVert(OrvanEngine::Vector3(10, 40, 0), half, OrvanEngine::Vector2(0, 1));
    vh.AddTriangle(0, 1, 2);
    shadow->ModifyMesh(vh);
    ASSERT_EQ(vh.currentVertCount(), 6);
    // The copy comes first (drawn under the label), black at the preset's alpha.
    OrvanEngine::UIVertex copy, own;
    // The three copies take indices 0 to 2 and push the label's own vertices to 3 to 5, so 0 and 3
    // are a pair. The label's vertex at (10, 20) has its copy at (14, 16).
    vh.PopulateUIVertex(copy, 0);
    vh.PopulateUIVertex(own, 3);
    EXPECT_EQ(copy.position.x, own.position.x + 4.0f);
    EXPECT_EQ(copy.position.y, own.position.y - 4.0f);
    EXPECT_EQ(copy.color.r, 0);
    // One unit of slack covers the conversion of the alpha from a float to a byte.
    EXPECT_NEAR(copy.color.a, 60, 1);
    EXPECT_EQ(own.color.a, 128);
}
} // namespace
} // namespace Game::test
