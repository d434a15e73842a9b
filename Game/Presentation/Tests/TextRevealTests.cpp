// A text revealed by its character limit: the limit keeps the first character
// quads of the mesh and rebuilds the text only for a new count; the looping
// reveal counts ten characters a second and starts over past the text's end.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Game/Presentation/Text/TextReveal.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Graphics/VertexHelper.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;
using OrvanEngine::UI::VertexHelper;

struct TextRevealWorld : GameWorld
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    void SetUp() override
    {
        GameWorld::SetUp();
        go = OrvanEngine::New<OrvanEngine::GameObject>("Revealed");
        go->AddComponent<OrvanEngine::RectTransform>();
    }
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
    // `n` character quads side by side, quad i starting at x = 10 i.
    static void Quads(VertexHelper& vh, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const float x = 10.0f * static_cast<float>(i);
            const Vector3 corners[] = {{x, 0, 0}, {x, 10, 0}, {x + 8, 10, 0}, {x + 8, 0, 0}};
            for (const Vector3& c : corners)
                vh.AddVert(c, OrvanEngine::Color32{255, 255, 255, 255}, Vector2(0, 0));
            vh.AddTriangle(4 * i, 4 * i + 1, 4 * i + 2);
            vh.AddTriangle(4 * i + 2, 4 * i + 3, 4 * i);
        }
    }
};

TEST_F(TextRevealWorld, TheLimitKeepsTheFirstCharacterQuadsAndRebuildsOnlyForANewCount)
{
    OrvanEngine::Ref<OrvanEngine::UI::Text> text = go->AddComponent<OrvanEngine::UI::Text>();
    OrvanEngine::Ref<LimitVisibleCharacters> limit = go->AddComponent<LimitVisibleCharacters>();
    int rebuilds = 0;
    text->RegisterDirtyVerticesCallback(OrvanEngine::ScriptAction<>([&rebuilds] { ++rebuilds; }));

    struct Row
    {
        int32_t count;
        int32_t quads;
        int32_t keptVertices;
        int rebuilds;
    };
    // A cut mesh is a triangle stream, six vertices a quad; a mesh with no quad to drop stays as it
    // was (four a quad). Each row's rebuilds count the new counts set so far.
    const Row rows[] = {{3, 5, 18, 1}, {3, 5, 18, 1}, {0, 5, 0, 2}, {9, 5, 20, 3}, {5, 5, 20, 4}, {-2, 5, 0, 5}};
    for (const Row& row : rows)
    {
        limit->set_visibleCharacterCount(row.count);
        EXPECT_EQ(rebuilds, row.rebuilds) << "count " << row.count;
        VertexHelper vh;
        Quads(vh, row.quads);
        limit->ModifyMesh(vh);
        EXPECT_EQ(vh.currentVertCount(), row.keptVertices) << "count " << row.count;
    }
    // The first quads are the ones kept, in their place.
    limit->set_visibleCharacterCount(2);
    VertexHelper vh;
    Quads(vh, 4);
    limit->ModifyMesh(vh);
    ASSERT_EQ(vh.currentVertCount(), 12);
    OrvanEngine::UIVertex last{};
    vh.PopulateUIVertex(last, 11);
    EXPECT_LT(last.position.x, 20.0f);
}

TEST_F(TextRevealWorld, TheLoopingRevealCountsTenCharactersASecondThenStartsOver)
{
    OrvanEngine::Ref<OrvanEngine::UI::Text> text = go->AddComponent<OrvanEngine::UI::Text>();
    text->set_text(OrvanEngine::String::New("ABC"));
    OrvanEngine::Ref<LimitVisibleCharacters> limit = go->AddComponent<LimitVisibleCharacters>();
    OrvanEngine::Ref<LoopingTextReveal> reveal = go->AddComponent<LoopingTextReveal>();
    struct Step
    {
        float frameTime;
        int32_t count;     // the limit's count after the step
        float elapsed;
    };
    // 0.125 s frames: 1, 2, 3 characters; then 0.5 s makes 4 > 3: back to 0 and the count stays.
    const Step steps[] = {{0.125f, 1, 0.125f}, {0.125f, 2, 0.25f}, {0.125f, 3, 0.375f}, {0.125f, 3, 0.0f}, {0.05f, 0, 0.05f}};
    for (const Step& s : steps)
    {
        reveal->Advance(s.frameTime);
        EXPECT_EQ(limit->get_visibleCharacterCount(), s.count);
        EXPECT_FLOAT_EQ(reveal->elapsed, s.elapsed);
    }
    // An empty text: count 0 on the first frame, and from 0.1 s it starts over.
    text->set_text(OrvanEngine::String::New(""));
    reveal->elapsed = 0.0f;
    limit->set_visibleCharacterCount(7);
    reveal->Advance(0.05f);
    EXPECT_EQ(limit->get_visibleCharacterCount(), 0);
    reveal->Advance(0.05f);
    EXPECT_EQ(reveal->elapsed, 0.0f) << "0.1 s shows one character more than the text has";
    // A non-finite frame time restarts the reveal instead of stalling it.
    text->set_text(OrvanEngine::String::New("ABC"));
    reveal->elapsed = 0.2f;
    reveal->Advance(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(reveal->elapsed, 0.0f);
    EXPECT_EQ(limit->get_visibleCharacterCount(), 0);
}
// The reveal keeps the parts it found; one added after it is still found, and a part destroyed
// and replaced is taken in its place.
TEST_F(TextRevealWorld, TheLoopingRevealDrivesPartsAddedAfterItAndTheirReplacements)
{
    OrvanEngine::Ref<LoopingTextReveal> reveal = go->AddComponent<LoopingTextReveal>();
    reveal->Advance(0.125f);
    EXPECT_FLOAT_EQ(reveal->elapsed, 0.0f) << "no text: nothing to reveal, the count starts over";
    OrvanEngine::Ref<OrvanEngine::UI::Text> text = go->AddComponent<OrvanEngine::UI::Text>();
    text->set_text(OrvanEngine::String::New("ABCD"));
    OrvanEngine::Ref<LimitVisibleCharacters> limit = go->AddComponent<LimitVisibleCharacters>();
    reveal->Advance(0.125f);
    EXPECT_EQ(limit->get_visibleCharacterCount(), 1);
    reveal->Advance(0.125f);
    EXPECT_EQ(limit->get_visibleCharacterCount(), 2);
    OrvanEngine::Object::DestroyImmediate(limit);
    limit = go->AddComponent<LimitVisibleCharacters>();
    reveal->Advance(0.125f);
    EXPECT_EQ(limit->get_visibleCharacterCount(), 3);
}
} // namespace
} // namespace Game::test
