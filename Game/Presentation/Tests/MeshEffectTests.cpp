// The interface mesh effects on one quad built by hand (6 stream vertices).
#include <gtest/gtest.h>

#include <vector>

#include "Game/Presentation/Effects/UiMeshEffects.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/VertexHelper.h"

namespace Game::test
{
namespace
{
using OrvanEngine::UIVertex;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;
using OrvanEngine::UI::VertexHelper;

// Runs the interface mesh effects on a hand-built quad and reads the changed vertices back. Each
// case fills a VertexHelper, adds an effect component to the fixture's one object and calls
// ModifyMesh directly, with no canvas or rendering involved. An effect that runs writes the mesh
// out as a triangle stream, so the quad's 4 shared vertices become 6, and every added copy brings
// 6 more.
struct MeshEffectWorld : GameWorld
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    void SetUp() override
    {
        GameWorld::SetUp();
        go = OrvanEngine::New<OrvanEngine::GameObject>("Graphic");
        go->AddComponent<OrvanEngine::RectTransform>();
    }
    // A 100 x 50 quad from (0, 0), second coordinates (7, 7).
    static void Quad(VertexHelper& vh)
    {
        const Vector3 corners[] = {{0, 0, 0}, {0, 50, 0}, {100, 50, 0}, {100, 0, 0}};
        // The second coordinates are deliberately not zero, so an effect that reset them would
        // show.
        for (const Vector3& c : corners)
            vh.AddVert(c, OrvanEngine::Color32{255, 255, 255, 255}, Vector2(0, 0), Vector2(7, 7), Vector3(0, 0, -1), Vector4Default());
        // The triangles share the diagonal from corner 0 to corner 2, so the stream reads 0, 1, 2,
        // 2, 3, 0.
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(2, 3, 0);
    }
    static OrvanEngine::Vector4 Vector4Default() { return OrvanEngine::Vector4(1, 0, 0, -1); }
    static UIVertex At(const VertexHelper& vh, int32_t i)
    {
        // Zeroed first, then filled from the helper, which hands the vertex out through a
        // reference.
        UIVertex v{};
        vh.PopulateUIVertex(v, i);
        return v;
    }
};

TEST_F(MeshEffectWorld, OutlineGlowAndShadowAddTheirCopiesBeforeTheSource)
{
    VertexHelper outlined;
    Quad(outlined);
    go->AddComponent<UvResetOutline>()->ModifyMesh(outlined);
    // Four copies and the source: 5 x 6 = 30.
    EXPECT_EQ(outlined.currentVertCount(), 30);

    VertexHelper glowing;
    Quad(glowing);
    OrvanEngine::Ref<GlowShadow> glow = go->AddComponent<GlowShadow>();
    glow->m_VisibleCharactersOnly = false;
    glow->ModifyMesh(glowing);
    // Nine copies and the source: 10 x 6 = 60, so the source starts at 9 x 6 = 54.
    ASSERT_EQ(glowing.currentVertCount(), 60);
    // The unchanged quad last; the copies before it a quarter as opaque.
    EXPECT_EQ(At(glowing, 54).position.x, 0.0f);
    EXPECT_EQ(At(glowing, 54).color.a, 255);
    EXPECT_EQ(At(glowing, 0).color.a, 31);

    VertexHelper shadowed;
    Quad(shadowed);
    OrvanEngine::Ref<UvResetShadow> shadow = go->AddComponent<UvResetShadow>();
    shadow->ModifyMesh(shadowed);
    ASSERT_EQ(shadowed.currentVertCount(), 12);
    // One copy comes first, and its first vertex is corner (0, 0) moved by the default distance of
    // (1, -1).
    EXPECT_EQ(At(shadowed, 0).position.x, 1.0f);
    EXPECT_EQ(At(shadowed, 0).position.y, -1.0f);
    // No text with the reset shader here: the copies keep their second coordinates.
    EXPECT_EQ(At(shadowed, 0).uv1.x, 7.0f);
    // Each axis is limited to 600 either way on its own: 700 becomes 600 and -800 becomes -600.
    shadow->set_effectDistance(Vector2(700, -800));
    EXPECT_EQ(shadow->get_effectDistance().x, 600.0f);
    EXPECT_EQ(shadow->get_effectDistance().y, -600.0f);

    // An inactive effect leaves the mesh alone.
    VertexHelper untouched;
    Quad(untouched);
    shadow->set_enabled(false);
    shadow->ModifyMesh(untouched);
    // Still 4 shared vertices: even a rewrite without copies would have left 6.
    EXPECT_EQ(untouched.currentVertCount(), 4);
}

TEST_F(MeshEffectWorld, TheCornerWarpMovesOnlyItsCorner)
{
    VertexHelper vh;
    Quad(vh);
    OrvanEngine::Ref<CornerOffsetEffect> warp = go->AddComponent<CornerOffsetEffect>();
    // Only the corner at (0, 50) should move, to (10, 50).
    warp->set_topLeft(Vector2(10, 0));
    warp->ModifyMesh(vh);
    ASSERT_EQ(vh.currentVertCount(), 6);
    bool sawTopLeft = false, sawBottomRight = false;
    // The whole stream is searched, so the check does not depend on the order in which the warp
    // writes its vertices.
    for (int32_t i = 0; i < 6; ++i)
    {
        const UIVertex v = At(vh, i);
        if (v.position.y == 50 && v.position.x == 10)
            sawTopLeft = true;
        if (v.position.y == 0 && v.position.x == 100)
            sawBottomRight = true;
    }
    EXPECT_TRUE(sawTopLeft);
    EXPECT_TRUE(sawBottomRight);
    // A graphic without height keeps its shape.
    VertexHelper flat;
    // All three points lie at y = 5, so the height is 0 and there is no top or bottom to place
    // them between. The warp still holds its offset of 10, which makes an unmoved x meaningful.
    for (float x : {0.0f, 10.0f, 20.0f})
        flat.AddVert(Vector3(x, 5, 0), OrvanEngine::Color32{255, 255, 255, 255}, Vector2(0, 0));
    flat.AddTriangle(0, 1, 2);
    warp->ModifyMesh(flat);
    EXPECT_EQ(At(flat, 0).position.x, 0.0f);
}
} // namespace
} // namespace Game::test
