/*
 * Covers the cache of laid-out text records, the module interface in front of it and the TextMesh
 * component. The fixture replaces the hook that supplies the frame number with a plain counter, so
 * a test ages records by assigning s_CacheFrame. The cache is shared by the whole process and is
 * therefore emptied before and after each test. Expected coordinates rest on the box font's
 * advance of 10 for a letter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Text/ITextRendering.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshCache.h"
#include "Runtime/Text/TextModule.h"

using namespace TextRenderingPrivate;

namespace
{
// The frame number the cache sees. It lives outside the fixture because the lambda that returns it
// captures nothing.
int s_CacheFrame = 0;

class TextMeshTest : public TextTest
{
protected:
    void SetUp() override
    {
        // The hooks are saved before one is replaced, so that TearDown can put the old set back
        // for later tests.
        saved = GetFontHooks();
        s_CacheFrame = 100;
        GetFontHooks().currentFrame = [] { return s_CacheFrame; };
        ClearTextMeshCache();
    }
    // The base TearDown destroys the fonts, so it runs last: the cache records and the TextMesh
    // components were made with pointers to them and have to go first.
    void TearDown() override
    {
        ClearTextMeshCache();
        for (GameObject* go : gameObjects)
            DestroyGameObjectHierarchy(*go);
        GetFontHooks() = saved;
        TextTest::TearDown();
    }
    // Fixes every input but font, string, anchor and alignment, so two requests differ only in
    // what a test varies. The character buffer lives for this call only, which means a repeated
    // request has to be matched by content.
    CachedTextMesh* Request(Font& font, const std::string& s, int anchor = 0, int alignment = 0)
    {
        const std::vector<uint16_t> text(s.begin(), s.end());
        return GetTextMeshGenerator(text.data(), static_cast<int>(text.size()), &font, anchor, alignment, false, false, ColorRGBA32(255, 255, 255, 255),
                                    0, 0.0f, 4.0f, 1.0f, 1.0f, 0);
    }
    // The component name list ends with a null pointer. The object is recorded for TearDown before
    // its component is looked up, and the checks are EXPECT because this function returns a value.
    TextMesh& NewTextMesh(Font& font)
    {
        const char* const components[] = {"Transform", "TextMesh", nullptr};
        GameObject* go = CreateGameObjectWithComponents("text", components);
        EXPECT_NE(go, nullptr);
        gameObjects.push_back(go);
        TextMesh* text = go->QueryComponent<TextMesh>();
        EXPECT_NE(text, nullptr);
        text->SetFont(&font);
        return *text;
    }
    FontHooks saved;
    std::vector<GameObject*> gameObjects;
};
} // namespace

TEST_F(TextMeshTest, RepeatedRequestsShareOneRecordAndUnusedOnesAgeOut)
{
    Font& font = NewBoxFont();
    CachedTextMesh* first = Request(font, "hello");
    ASSERT_NE(first, nullptr);
    s_CacheFrame = 101;
    EXPECT_EQ(Request(font, "hello"), first) << "the same inputs the next frame";
    // A hit also refreshes the record's last use, and that is what keeps it from ageing out.
    EXPECT_EQ(first->lastUse, 101u);
    CachedTextMesh* other = Request(font, "world");
    ASSERT_NE(other, first);
    EXPECT_EQ(GetTextMeshCacheSize(), 2u);
    // Anchor 9 matches any anchor; alignment 3 follows the anchor's column.
    EXPECT_EQ(Request(font, "world", 9, 0), other);
    // Anchors run in rows of three, so anchor 5 is in column 5 % 3 = 2, and alignment 3 resolves
    // to that 2.
    EXPECT_EQ(Request(font, "x", 5, 3)->alignment, 2);
    // With no record to match, the "any" anchor 9 is stored as 0.
    EXPECT_EQ(Request(font, "y", 9, 0)->anchor, 0);
}

TEST_F(TextMeshTest, ARecordUnusedForSixFramesIsGoneForFiveItStays)
{
    Font& font = NewBoxFont();
    s_CacheFrame = 10;
    Request(font, "stays");
    Request(font, "goes");
    s_CacheFrame = 11;
    Request(font, "stays");
    s_CacheFrame = 16;   // "stays" unused for 5 frames, "goes" for 6
    AgeTextMeshCache();
    ASSERT_EQ(GetTextMeshCacheSize(), 1u);
    s_CacheFrame = 16;
    const size_t before = GetTextMeshCacheSize();
    Request(font, "stays");
    // Had "goes" been the survivor, this request would have added a second record and the size
    // would be 2.
    EXPECT_EQ(GetTextMeshCacheSize(), before) << "the survivor is the one asked for again";
}

TEST_F(TextMeshTest, ModuleInterfaceForwardsToTheCache)
{
    Font& font = NewBoxFont();
    TextRendering::ITextRendering* module = CreateTextRenderingModule();
    ASSERT_NE(module, nullptr);
    const std::vector<uint16_t> text = {'a', 'b'};
    CachedTextMesh* record = module->GetTextMeshGenerator(text.data(), 2, &font, 0, 0, false, false, ColorRGBA32(255, 255, 255, 255), 0, 0.0f, 4.0f,
                                                          1.0f, 1.0f, 0);
    ASSERT_NE(record, nullptr);
    TextRectangle rect;
    // Positions outside the text are clamped: -3 gives the first character at 0, and 99 gives the
    // end of "ab" at 2 * 10 = 20.
    EXPECT_EQ(module->GetCursorPosition(*record, rect, -3).x, 0.0f);
    EXPECT_EQ(module->GetCursorPosition(*record, rect, 99).x, 20.0f) << "past the text: after the last character";
    // 15 lies within 'b', which spans 10 to 20. An x beyond the text gives the character count,
    // here 2.
    EXPECT_EQ(module->GetCharacterIndexAtX(font, text.data(), 2, 16, 0, 15.0f), 1);
    EXPECT_EQ(module->GetCharacterIndexAtX(font, text.data(), 2, 16, 0, 500.0f), 2);
    module->ClearTextMeshCache();
    EXPECT_EQ(GetTextMeshCacheSize(), 0u);
    DestroyTextRenderingModule(module);
}

TEST_F(TextMeshTest, ColourIsStoredAsClampedRoundedBytes)
{
    // Components are clamped to the range 0 to 1 first: 2 becomes 255 and -1 becomes 0. 0.5 * 255
    // = 127.5 is rounded up to 128.
    EXPECT_TRUE(ToColorRGBA32(2.0f, -1.0f, 0.5f, 1.0f) == ColorRGBA32(255, 0, 128, 255));
    Font& font = NewBoxFont();
    TextMesh& text = NewTextMesh(font);
    text.SetColor(ToColorRGBA32(2.0f, -1.0f, 0.5f, 1.0f));
    const ColorRGBA32 stored = text.GetColor();
    EXPECT_FLOAT_EQ(stored.b / 255.0f, 128.0f / 255.0f);
    // A colour set as 0.5 reads back as 128 / 255, about 0.502, so a round trip is not exact.
    EXPECT_NEAR(stored.b / 255.0f, 0.502f, 0.0005f);
}

TEST_F(TextMeshTest, SameTextTwiceRegeneratesOnce)
{
    Font& font = NewBoxFont();
    TextMesh& text = NewTextMesh(font);
    // Taken after the font is set, so only the effect of the two SetText calls is counted. The
    // second one brings an equal string and must not lay the text out again.
    const int before = text.GetRegenerationCount();
    text.SetText(core::string("hello"));
    text.SetText(core::string("hello"));
    EXPECT_EQ(text.GetRegenerationCount(), before + 1);
    ASSERT_NE(text.GetMesh(), nullptr);
}

TEST_F(TextMeshTest, CursorIndexAtAPointFollowsTheCharacterMidpoints)
{
    Font& font = NewBoxFont();
    CachedTextMesh* record = Request(font, "ab");
    ASSERT_NE(record, nullptr);
    const TextRectangle rect;
    struct Case
    {
        float x, y;
        int index;
        const char* why;
    };
    // The letters span 0 to 10 and 10 to 20, with midpoints at 5 and 15. A point left of a
    // midpoint gives that letter's index, one to the right gives the next, so 4 gives 0 and 6
    // gives 1. y = 5 is inside the only line.
    const Case kCases[] = {
        {-5.0f, 5.0f, 0, "left of the first character: that character"},
        {4.0f, 5.0f, 0, "before the first midpoint"},
        {6.0f, 5.0f, 1, "past the first midpoint"},
        {100.0f, 5.0f, 2, "right of the last midpoint: the line's final position"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(GetCursorIndexAtPosition(*record, rect, Vector2f(c.x, c.y)), c.index) << c.why;
}
