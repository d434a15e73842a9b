/*
 * Lays out short strings in a box font whose metrics are known, so the expected positions, line
 * starts and indices can be worked out by hand. Most tests build a Layout, adjust its settings,
 * call Run and then read the generator's results and the vertex buffer. The last two go through
 * PopulateUITextGenerator instead, which turns y upwards, applies anchor and pivot and can search
 * for a font size. Positions count characters of the source string, so line breaks and markup tags
 * take up indices too, and one more position follows the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/UITextGenerator.h"

using namespace TextRendering;
using TextRenderingPrivate::Font;

namespace
{
// One run of the layout over a string, with the defaults of a 3D text.
struct Layout
{
    std::vector<uint16_t> text;
    std::vector<UIVertex> vertices;
    TextLayoutSettings settings;
    std::unique_ptr<TextMeshGenerator> generator;
    bool fits = false;

    // Widens each byte to one 16-bit unit, which suits the ASCII strings used here. The settings
    // keep a pointer into this object's own text, so a Layout has to stay alive, with its text
    // unchanged, while its generator is in use.
    Layout(Font& font, const std::string& s, float wrap = 0.0f, bool rich = false)
    {
        text.assign(s.begin(), s.end());
        // Four vertices for each character and four for the trailing quad: "ab\ncd" has 5
        // characters and gets 24.
        vertices.assign(text.size() * 4 + 4, DefaultUIVertex());
        settings.text = text.data();
        settings.length = static_cast<int>(text.size());
        settings.font = &font;
        settings.wrapWidth = wrap;
        settings.richText = rich;
    }
    // The generator is made here and not in the constructor, so that a test can change settings
    // such as alignment or maxHeight first. CursorX dereferences the generator and therefore needs
    // a Run before it.
    Layout& Run()
    {
        generator = std::make_unique<TextMeshGenerator>(settings, vertices);
        generator->Prepare();
        fits = generator->Run();
        return *this;
    }
    float CursorX(int i) const { return generator->GetCursorPositions()[static_cast<size_t>(i)].x; }
    // Quad p starts at index 4 * p. Corner 0 is on the top edge, corner 1 lies to its right and
    // corner 3 is on the bottom edge.
    const Vector3f& Vertex(int i) const { return vertices[static_cast<size_t>(i)].position; }
};

class TextLayoutTest : public TextTest
{
};
} // namespace

TEST_F(TextLayoutTest, EmptyStringGivesOneTrailingQuad)
{
    Font& font = NewBoxFont();
    Layout layout(font, "");
    layout.Run();
    EXPECT_EQ(layout.generator->GetVertexCount(), 4);
    EXPECT_EQ(layout.generator->GetPositionCount(), 1);
    EXPECT_EQ(layout.generator->GetLines().size(), 1u);
    // The trailing quad has all four corners in one point, so it covers no area.
    for (int j = 1; j < 4; ++j)
        EXPECT_TRUE(layout.Vertex(j) == layout.Vertex(0));
}

TEST_F(TextLayoutTest, TwoLinesSitOneAscentAndOneLineSpacingDown)
{
    Font& font = NewBoxFont();
    Layout layout(font, "ab\ncd");
    layout.Run();
    EXPECT_TRUE(layout.fits);
    // Five characters, the line break among them, and the end position make 6; at four vertices
    // each that is 24.
    EXPECT_EQ(layout.generator->GetPositionCount(), 6);
    EXPECT_EQ(layout.generator->GetVertexCount(), 24);
    const std::vector<TextLineRecord>& lines = layout.generator->GetLines();
    ASSERT_EQ(lines.size(), 2u);
    // 'a', 'b' and the line break hold positions 0 to 2, so 'c' opens the second line at 3.
    EXPECT_EQ(lines[1].firstCharacter, 3);
    EXPECT_EQ(lines[0].topY, 0.0f);
    // Baselines at the ascent (12) and one line spacing (18) below it; glyph tops 8 above.
    EXPECT_EQ(layout.Vertex(0).y, 12.0f - 8.0f);
    EXPECT_EQ(layout.Vertex(4 * 3).y, 30.0f - 8.0f);
    EXPECT_EQ(layout.Vertex(4 * 3 + 3).y, 30.0f + 2.0f);
    EXPECT_EQ(layout.Vertex(4 * 1).x, 10.0f);
    EXPECT_EQ(lines[1].height, 18);
    // Triangles of 'd' (position 4) index its own quad.
    const std::vector<uint16_t>& indices = layout.generator->GetIndices(0);
    // Only the four letters are drawn, at 6 indices each; the line break and the trailing quad add
    // none. 'd' is the fourth letter drawn, so its indices begin at 18, while its vertices begin
    // at 4 * 4 = 16.
    ASSERT_EQ(indices.size(), 24u);
    EXPECT_EQ(indices[18], 17);
    EXPECT_EQ(indices[20], 16);
}

TEST_F(TextLayoutTest, TabStopsKerningAndWrapping)
{
    Font& font = NewBoxFont();
    // Tab width is 4 spaces of 4: a tab at 10 goes to 16, one at 16 to 32.
    {
        Layout layout(font, "a\t\tb");
        layout.Run();
        // Position 2 is the second tab, reached by the first one's jump from 10 to 16. It already
        // stands on a stop and still moves a whole stop on, which puts 'b' at 32.
        EXPECT_EQ(layout.CursorX(2), 16.0f);
        EXPECT_EQ(layout.CursorX(3), 32.0f);
    }
    struct Case
    {
        const char* text;
        int position;
        float x;
        const char* why;
    };
    // Advances are 10 for a letter and 4 for the space, and the pair adds -2: "AV" gives 10 - 2 =
    // 8, "A V" gives 10 + 4 - 2 = 12, and after the break 0 - 2 = -2. The glyph box has no left
    // offset, so the quad's x is the kerned pen position.
    const Case kCases[] = {
        {"AV", 1, 8.0f, "a kerned pair"},
        {"A V", 2, 12.0f, "kerning reaches across a space"},
        {"A\nV", 2, -2.0f, "and across a line break"},
        {"AW", 1, 10.0f, "no entry, no kerning"},
    };
    for (const Case& c : kCases)
    {
        Layout layout(font, c.text);
        layout.Run();
        // The cursor is recorded before the pair is kerned: the quad shows it.
        EXPECT_EQ(layout.Vertex(4 * c.position).x, c.x) << c.why;
    }
    {
        // The whole text is 30 + 4 + 30 = 64 wide, over the limit of 50. The break comes after the
        // space at position 3, so the second word starts at 4 with x back at 0.
        Layout layout(font, "aaa aaa", 50.0f);
        layout.Run();
        EXPECT_TRUE(layout.fits) << "a text that wraps at spaces fits";
        ASSERT_EQ(layout.generator->GetLines().size(), 2u);
        EXPECT_EQ(layout.generator->GetLines()[1].firstCharacter, 4);
        EXPECT_EQ(layout.Vertex(4 * 4).x, 0.0f);
    }
    {
        // Five letters fill the 50 exactly and stay on the first line, so a line may be as wide as
        // the limit; the sixth letter, position 5, is the first to move down.
        Layout layout(font, "aaaaaaa", 50.0f);
        layout.Run();
        EXPECT_FALSE(layout.fits) << "one word wider than the line breaks and does not fit";
        ASSERT_EQ(layout.generator->GetLines().size(), 2u);
        EXPECT_EQ(layout.generator->GetLines()[1].firstCharacter, 5);
    }
}

TEST_F(TextLayoutTest, CentreAlignmentPutsEachLineCentreAtZero)
{
    Font& font = NewBoxFont();
    Layout layout(font, "ab\nabcd");
    layout.settings.alignment = 1;
    layout.Run();
    // The lines are 20 and 40 wide and start at minus half of that. Position 3 is the first letter
    // of the second line, after "ab" and the break.
    EXPECT_EQ(layout.CursorX(0), -10.0f);
    EXPECT_EQ(layout.CursorX(3), -20.0f);
    float x, y, w, h;
    layout.generator->GetBounds(x, y, w, h);
    // The bounds cover the widest line: 40 wide from -20.
    EXPECT_EQ(w, 40.0f);
    EXPECT_EQ(x, -20.0f);
}

TEST_F(TextLayoutTest, LinesBeyondTheHeightAreCutUnlessKept)
{
    Font& font = NewBoxFont();
    std::string text;
    // Each line after the first adds three characters, so line n, counted from 0, starts at
    // position 3 * n.
    for (int i = 0; i < 10; ++i)
        text += i ? "\nab" : "ab";
    {
        Layout layout(font, text);
        layout.settings.maxHeight = 12.0f + 2 * 18.0f + 4.0f;   // three lines and their descent
        layout.Run();
        EXPECT_FALSE(layout.fits);
        EXPECT_EQ(layout.generator->GetLines().size(), 3u);
        // Line 4 starts at position 9: its first quad is the trailing one.
        EXPECT_EQ(layout.generator->GetVertexCount(), 4 * (9 + 1));
    }
    {
        Layout layout(font, text);
        layout.settings.maxHeight = 12.0f + 2 * 18.0f + 4.0f;
        // All ten lines are now laid out, yet the result still has to report that the text does
        // not fit.
        layout.settings.generateOutOfBounds = true;
        layout.Run();
        EXPECT_FALSE(layout.fits);
        EXPECT_EQ(layout.generator->GetLines().size(), 10u);
    }
}

TEST_F(TextLayoutTest, OverLongTextIsCutWithAWarning)
{
    Font& font = NewBoxFont();
    Layout layout(font, std::string(20000, 'a'));
    LogCapture log;
    layout.Run();
    EXPECT_TRUE(log.ExpectRecords({{"String too long for TextMeshGenerator. Cutting off characters.", kLogTypeWarning}}));
    // 16383 positions give 16383 * 4 = 65532 vertices, which keeps every vertex number within the
    // 16-bit indices.
    EXPECT_EQ(layout.generator->GetPositionCount(), 16383);
    EXPECT_EQ(layout.generator->GetVertexCount(), 65532);
}

TEST_F(TextLayoutTest, MarkupColoursAndQuadsTheLayout)
{
    Font& font = NewBoxFont();
    {
        Layout layout(font, "<color=#F00>a</color>b", 0.0f, true);
        layout.Run();
        // The tag takes no room: 'a' at 0, 'b' right after it.
        EXPECT_TRUE(layout.vertices[4 * 12].color == ColorRGBA32(255, 0, 0, 255));
        // The opening tag holds positions 0 to 11 and the closing one 13 to 20, which leaves 12
        // for 'a' and 21 for 'b'. After the closing tag the colour is white again.
        EXPECT_TRUE(layout.vertices[4 * 21].color == ColorRGBA32(255, 255, 255, 255));
        EXPECT_EQ(layout.CursorX(21), 10.0f);
    }
    {
        LogCapture log;
        Layout layout(font, "<material=9>a</material>", 0.0f, true);
        layout.Run();
        EXPECT_TRUE(log.ExpectRecords({{"Only 8 materials are allowed per TextMesh.", kLogTypeWarning}}));
        // The refused material adds no index list: the letter is still drawn, with its 6 indices
        // in list 0.
        EXPECT_EQ(layout.generator->GetMaterialCount(), 1);
        EXPECT_EQ(layout.generator->GetIndices(0).size(), 6u);
    }
    {
        // A quad of aspect 2 at size 16 is 32 wide; it draws with material 1.
        Layout layout(font, "<quad material=1 width=1 height=0.5>a", 0.0f, true);
        layout.Run();
        EXPECT_EQ(layout.generator->GetMaterialCount(), 2);
        EXPECT_EQ(layout.generator->GetIndices(1).size(), 6u);
        EXPECT_EQ(layout.Vertex(1).x - layout.Vertex(0).x, 32.0f);
        // The tag is 36 characters long, so 'a' is position 36 and starts where the 32 wide quad
        // ends.
        EXPECT_EQ(layout.CursorX(36), 32.0f);
    }
    {
        // Bad nesting: every tag character is laid out as text.
        Layout layout(font, "<b><i>x</b></i>", 0.0f, true);
        layout.Run();
        // "</b>" arrives while the italic tag is still open, which voids all the markup. The 15
        // characters then advance by 10 each and the end position is at 150.
        EXPECT_EQ(layout.CursorX(15), 10.0f * 15);
    }
}

TEST_F(TextLayoutTest, PopulateFlipsYAndPlacesThePivot)
{
    Font& font = NewBoxFont();
    UITextGeneratorData data;
    UITextGenerationSettings settings;
    settings.anchor = 0;
    settings.extentsX = 100.0f;
    settings.extentsY = 50.0f;
    settings.pivotX = 0.0f;
    settings.pivotY = 1.0f;
    const std::string text = "ab";
    ASSERT_TRUE(PopulateUITextGenerator(data, text.data(), text.size(), &font, settings));
    EXPECT_TRUE(data.populated);
    // Two characters and the end position make three quads, or 12 vertices, and three character
    // records.
    EXPECT_EQ(data.vertexCount, 12);
    EXPECT_EQ(data.characters.size(), 3u);
    ASSERT_EQ(data.lines.size(), 1u);
    // Upper-left anchor, pivot at the top-left: the first glyph's top is 4 below the top edge.
    EXPECT_EQ(data.vertices[0].position.y, -4.0f);
    EXPECT_EQ(data.vertices[0].position.x, 0.0f);
    EXPECT_EQ(data.lines[0].topY, 0.0f);
    // The record was populated a moment ago; a call without a font has to return false and also
    // clear that flag.
    EXPECT_FALSE(PopulateUITextGenerator(data, text.data(), text.size(), nullptr, settings));
    EXPECT_FALSE(data.populated);
}

TEST_F(TextLayoutTest, BestFitEndsAtTheLargestSizeThatFits)
{
    Font& font = NewDynamicFont(kLiberationSans, 16);
    const std::string text = "Best fit keeps this line inside its box";
    // The box's height: between the heights of the text laid out at 22 and at 23.
    auto heightAt = [&](int size) {
        UITextGeneratorData data;
        UITextGenerationSettings settings;
        settings.fontSize = size;
        settings.extentsX = 200.0f;
        settings.extentsY = 1000.0f;
        settings.verticalOverflow = 1;
        settings.updateBounds = true;
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void and
        // this lambda returns the height.
        EXPECT_TRUE(PopulateUITextGenerator(data, text.data(), text.size(), &font, settings));
        return data.extentsHeight;
    };
    const float at22 = heightAt(22), at23 = heightAt(23);
    ASSERT_LT(at22, at23) << "the sizes must wrap differently for the box to tell them apart";
    UITextGeneratorData data;
    UITextGenerationSettings settings;
    settings.fontSize = 30;
    settings.bestFit = true;
    settings.minSize = 10;
    settings.maxSize = 40;
    settings.extentsX = 200.0f;
    // Halfway between the two heights the text still fits at 22 and no longer at 23. The requested
    // size of 30 must not win, and 22 is well inside the range of 10 to 40, so the limits do not
    // decide the result.
    settings.extentsY = (at22 + at23) / 2.0f;
    ASSERT_TRUE(PopulateUITextGenerator(data, text.data(), text.size(), &font, settings));
    EXPECT_EQ(data.fontSizeUsed, 22);
}
