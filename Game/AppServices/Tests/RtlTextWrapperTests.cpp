// Right-to-left wrapping: a wrapped text's reading-order lines, each drawn right
// to left, against the FriBidi command line (capital letters as right-to-left
// letters); the alignment mirror; the steps before and after; the text fitter
// over a menu root.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/RtlTextWrapper.h"
#include "Game/AppServices/TextFitApplier.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/UiEvents.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Online/LineOrderFilter.h"
#include "Game/Tests/GameTestWorld.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::UI::Text;
using OrvanEngine::UI::TextAnchor;

// Builds live text boxes with a test font, puts the wrapper on them and checks the lines and the
// alignment left in the box. Input strings stand in drawing order, so the word read first comes
// last: FED CBA reads ABC DEF. The wrapping cases measure a line in the same font and make the box
// a share of that width, so the share decides where the line breaks. Most cases attach the wrapper
// first and set the text after it, while the fitter case starts with texts already set. Parentless
// objects, the registry, the event hub and the font are released after each case, so nothing
// passes to the next one.
struct RtlWorld : GameWorld
{
    Ref<OrvanEngine::Font> font;
    // Holds objects that stand without a parent; a child goes when its parent is destroyed. A case
    // may destroy an entry earlier, so TearDown tests each one first.
    std::vector<Ref<OrvanEngine::GameObject>> made;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        font = OrvanEngine::scripttest::MakeTestFont();
        // A skip here leaves out the case's body but TearDown still runs, which is why the font is
        // tested again there.
        if (!font)
            GTEST_SKIP() << "no Liberation Sans";
    }
    void TearDown() override
    {
        // The texts go before the font they draw with, and the world that everything was built in
        // goes last.
        for (const Ref<OrvanEngine::GameObject>& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        // Drops the coroutine runner a case may have registered; its object was destroyed in the
        // loop above.
        App::Registry::ClearAll();
        Ui::ServiceRegistry::set_Events(nullptr);
        if (font)
            OrvanEngine::scripttest::DestroyTestFont(font);
        GameWorld::TearDown();
    }
    // With a null parent the new object becomes a root of its own and is listed for TearDown. With
    // a parent it is not listed, since the parent's destruction takes it along.
    Ref<Text> MakeText(const Ref<OrvanEngine::GameObject>& parent, float width, TextAnchor alignment = TextAnchor::UpperLeft)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Body");
        if (!parent)
            made.push_back(go);
        Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
        if (parent)
            rect->SetParent(parent->get_transform(), false);
        rect->set_sizeDelta(OrvanEngine::Vector2(width, 200));
        Ref<Text> text = go->AddComponent<Text>();
        text->set_font(font);
        text->set_fontSize(20);
        text->set_alignment(alignment);
        return text;
    }
    // The probe gets the font and size of the tested texts, so its width holds for them too. It
    // has no canvas, hence a scale of 1, and stays alive until TearDown.
    float Width(const std::string& s)
    {
        Ref<Text> probe = MakeText(nullptr, 1000);
        Ref<OrvanEngine::TextGenerator> g = probe->cachedTextGeneratorForLayout();
        return g->GetPreferredWidth(OrvanEngine::String::New(s), probe->GetGenerationSettings(OrvanEngine::Vector2(0, 0)));
    }
    // A box whose reflow width holds about the share of the whole reading-order line.
    float BoxFor(const std::string& line, float share) { return Width(line) * share / App::RtlTextWrapper::kWidthShare; }
    static Ref<App::RtlTextWrapper> Wrap(const Ref<Text>& text)
    {
        Ref<App::RtlTextWrapper> wrapper = text->get_gameObject()->AddComponent<App::RtlTextWrapper>();
        wrapper->Setup(text, nullptr);
        return wrapper;
    }
    // Reads back the text's own string: the wrapper writes its lines, breaks included, into the
    // text it serves.
    static std::string Shown(const Ref<Text>& text) { return OrvanEngine::ToUTF8(text->get_text()); }
    static void Set(const Ref<Text>& text, const std::string& s) { text->set_text(OrvanEngine::String::New(s)); }
};

#ifdef ORVAN_FRIBIDI
// The FriBidi command line's drawing order of each line, capitals as right-to-left letters.
std::vector<std::string> FribidiVisual(const std::vector<std::string>& lines)
{
    // A writable array, since mkstemp puts the real file name over the X letters.
    char path[] = "/tmp/orvan-rtl-XXXXXX";
    const int fd = mkstemp(path);
    // An empty list stands for failure here and after a short write; the caller's size check then
    // fails instead of comparing nothing.
    if (fd < 0)
        return {};
    std::string input;
    for (const std::string& line : lines)
        input += line + "\n";
    const bool written = write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    close(fd);
    std::vector<std::string> out;
    if (written)
        if (FILE* p = popen((std::string(ORVAN_FRIBIDI) + " --caprtl --nopad --nobreak " + path).c_str(), "r"))
        {
            std::string all;
            char buffer[1024];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
                all.append(buffer, n);
            pclose(p);
            // Takes only pieces that end in a line break, which every input line was given, so no
            // empty last line is added.
            for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
                out.push_back(all.substr(start, end - start));
        }
    unlink(path);
    return out;
}

TEST_F(RtlWorld, WrappedLinesKeepTheReadingOrderTopDownAndEachDrawsRightToLeftAsFribidiDoes)
{
    const std::string reading = "ABC DEFG HI JKLMN OP QRS TUVW XYZ";
    const std::vector<std::string> whole = FribidiVisual({reading});
    ASSERT_EQ(whole.size(), 1u);
    // Makes sure that a line of capitals and spaces is drawn as its plain reversal. The steps
    // below turn lines round by reversing them and rest on this.
    ASSERT_EQ(whole[0], std::string(reading.rbegin(), reading.rend()));
    const Ref<Text> text = MakeText(nullptr, BoxFor(reading, 0.4f));
    const Ref<App::RtlTextWrapper> wrapper = Wrap(text);
    Set(text, whole[0]);
    ASSERT_EQ(wrapper->get_Reflows(), 1);
    // The lines shown, and what they read in reading order: the text's start on top.
    std::vector<std::string> shown;
    const std::string result = Shown(text);
    // Splits at the breaks and keeps the last piece, which has none. For " CBA\nFED" the first
    // round finds the break at 4 and takes " CBA"; the second starts at 5, finds no break, takes
    // "FED" and ends the loop.
    for (size_t start = 0, end = 0; end != std::string::npos; start = end + 1)
        shown.push_back(result.substr(start, (end = result.find('\n', start)) == std::string::npos ? std::string::npos : end - start));
    // A box for about 0.4 of the line needs at least three lines, as 1 / 0.4 is 2.5.
    ASSERT_GE(shown.size(), 3u);
    std::string joined;
    std::vector<std::string> readingLines;
    for (const std::string& line : shown)
    {
        readingLines.emplace_back(line.rbegin(), line.rend());
        joined += readingLines.back();
    }
    // Joined with nothing between them, the lines must give the whole text, so the space at a
    // break stays on its line and no word is lost or doubled.
    EXPECT_EQ(joined, reading);
    EXPECT_EQ(shown, FribidiVisual(readingLines));
    EXPECT_EQ(text->get_alignment(), TextAnchor::UpperRight);
}
#endif

TEST_F(RtlWorld, AWrappedTextPutsItsFirstWordsOnTopAndIsReflowedOnce)
{
    // FED CBA in drawing order reads ABC DEF: a box that breaks after the space.
    const Ref<Text> text = MakeText(nullptr, BoxFor("ABC DEF", 0.8f), TextAnchor::LowerLeft);
    const Ref<App::RtlTextWrapper> wrapper = Wrap(text);
    // The box holds about 0.8 of the line: either word fits, both together do not, so there is one
    // break.
    Set(text, "FED CBA");
    // ABC DEF breaks into "ABC " and "DEF", and each is reversed for drawing. The space that ended
    // the first line therefore leads it here.
    EXPECT_EQ(Shown(text), " CBA\nFED");
    EXPECT_EQ(text->get_alignment(), TextAnchor::LowerRight);
    // Its own setting, a second look and the fitter's call all end at the remembered text.
    wrapper->OnVerticesDirty();
    wrapper->OnVerticesDirty();
    // Taken as new input, the result would have its lines swapped again, with FED back on top.
    EXPECT_EQ(wrapper->get_Reflows(), 1);
    EXPECT_EQ(Shown(text), " CBA\nFED");
}

TEST_F(RtlWorld, ATextWrappedForOneCanvasScaleIsWrappedAgainOnlyWhenTheScaleMoves)
{
    // Wrapped with no canvas (a scale of 1), as a window's content is while its canvas is off.
    const Ref<Text> text = MakeText(nullptr, BoxFor("ABC DEF", 0.8f));
    const Ref<App::RtlTextWrapper> wrapper = Wrap(text);
    Set(text, "FED CBA");
    ASSERT_EQ(wrapper->get_Reflows(), 1);
    const Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Window");
    made.push_back(root);
    root->AddComponent<OrvanEngine::RectTransform>();
    const Ref<OrvanEngine::Canvas> canvas = root->AddComponent<OrvanEngine::Canvas>();
    ASSERT_TRUE(canvas);
    canvas->set_renderMode(OrvanEngine::RenderMode::ScreenSpaceOverlay);
    // Set before the text joins the canvas, so the text meets one change of scale and is wrapped
    // again once.
    canvas->set_scaleFactor(0.5f);
    // Put on the canvas: cut again from the text it was given, not from its own lines.
    text->get_rectTransform()->SetParent(root->get_transform(), false);
    ASSERT_EQ(text->pixelsPerUnit(), 0.5f);
    // No text was set in between: the move to the canvas alone brought the second reflow.
    EXPECT_EQ(wrapper->get_Reflows(), 2);
    EXPECT_EQ(Shown(text), " CBA\nFED");
    wrapper->OnVerticesDirty();
    EXPECT_EQ(wrapper->get_Reflows(), 2);
    // Makes the text a root again, as it is listed for TearDown beside the window.
    text->get_rectTransform()->SetParent(nullptr, false);
}

TEST_F(RtlWorld, AHardBreakStaysOneBreakWhenItsLinesSwap)
{
    // Wide enough for a much longer line, so the break in the text is the only one at work.
    const Ref<Text> text = MakeText(nullptr, BoxFor("ABC DEF GHI JKL", 1.0f));
    Wrap(text);
    Set(text, "FED\nCBA");
    EXPECT_EQ(Shown(text), "CBA\nFED");
}

TEST_F(RtlWorld, ATextOnOneLineIsLeftAsItIsAndKeepsItsAlignment)
{
    const Ref<Text> text = MakeText(nullptr, BoxFor("ABC DEF", 3.0f), TextAnchor::MiddleLeft);
    const Ref<App::RtlTextWrapper> wrapper = Wrap(text);
    Set(text, "FED CBA");
    EXPECT_EQ(Shown(text), "FED CBA");
    // The alignment is mirrored only along with a reflow, and a text that fits on one line has
    // none.
    EXPECT_EQ(text->get_alignment(), TextAnchor::MiddleLeft);
    EXPECT_EQ(wrapper->get_Reflows(), 0);
}

// Centred and right alignments come back unchanged, so mirroring twice gives the same as mirroring
// once.
TEST_F(RtlWorld, TheMirrorTurnsOnlyTheLeftAlignments)
{
    const std::pair<TextAnchor, TextAnchor> cases[] = {
        {TextAnchor::UpperLeft, TextAnchor::UpperRight},   {TextAnchor::MiddleLeft, TextAnchor::MiddleRight},
        {TextAnchor::LowerLeft, TextAnchor::LowerRight},   {TextAnchor::MiddleCenter, TextAnchor::MiddleCenter},
        {TextAnchor::UpperRight, TextAnchor::UpperRight},  {TextAnchor::LowerCenter, TextAnchor::LowerCenter},
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(App::RtlTextWrapper::Mirrored(from), to) << static_cast<int>(from);
}

TEST_F(RtlWorld, TheReversalKeepsSurrogatePairsAndRefusesNull)
{
    // a, U+1F600 as its pair, b; a lone high surrogate at the end is a unit like any other.
    const std::u16string cases[][2] = {
        {u"a\xD83D\xDE00" u"b", u"b\xD83D\xDE00" u"a"},
        {u"ab\xD83D", u"\xD83D" u"ba"},
        {u"", u""},
    };
    // Reversing unit by unit would put DE00 before D83D, which is no valid pair. The literals are
    // split after an escape because a and b are hex digits and would be read as part of it.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(App::RtlTextWrapper::ReverseString(OrvanEngine::String::NewUTF16(in))->Units(), out);
    EXPECT_THROW(App::RtlTextWrapper::ReverseString(nullptr), OrvanEngine::ScriptException);
    EXPECT_EQ(App::RtlTextWrapper::CopyRange(1, 2, u"abcd"), u"bc");
    // A range the text cannot give raises an exception; it does not come back shortened or empty.
    EXPECT_THROW(App::RtlTextWrapper::CopyRange(3, 2, u"abcd"), OrvanEngine::ScriptException);
}

TEST_F(RtlWorld, ATextSetAgainWhileAReflowIsPendingIsWrappedOnceItIsReleased)
{
    const Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("Host");
    made.push_back(host);
    // With a runner registered, the wrapper stays busy after a reflow until frames have passed.
    App::Registry::Coroutines() = host->AddComponent<Core::CoroutineRunnerComponent>();
    const Ref<Text> text = MakeText(nullptr, BoxFor("ABC DEF", 0.8f));
    const Ref<App::RtlTextWrapper> wrapper = Wrap(text);
    Set(text, "FED CBA");
    EXPECT_EQ(Shown(text), " CBA\nFED");
    EXPECT_TRUE(wrapper->get_Busy());
    Set(text, "ZYX CBA");
    // While the wrapper is busy, a new text stays as it was set, in one line; it is not dropped.
    EXPECT_EQ(Shown(text), "ZYX CBA");
    Frame();
    Frame();
    EXPECT_FALSE(wrapper->get_Busy());
    // The waiting text reads ABC XYZ and is cut after ABC, with no further call from the case.
    EXPECT_EQ(Shown(text), " CBA\nZYX");
    EXPECT_EQ(wrapper->get_Reflows(), 2);
}

TEST_F(RtlWorld, TheFittersStepsKeepLineOrderedTextsAndMarkupWhole)
{
    const Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Game.MenuManager");
    made.push_back(root);
    auto hub = std::make_shared<UiEventHub>();
    Ui::ServiceRegistry::set_Events(hub);
    const Ref<StubWindow> window = StubWindow::Build(28, false, true);
    window->get_transform()->SetParent(root->get_transform(), false);
    const Ref<Text> marked = MakeText(window->get_gameObject(), BoxFor("ABC DEF", 0.8f));
    const Ref<Text> markup = MakeText(window->get_gameObject(), BoxFor("ABC DEF GH", 0.8f));
    const std::string mark = Online::LineOrderFilter::kTrigger;
    // Both texts are set before the fitter exists, so it must also serve what it finds at its
    // start.
    Set(marked, mark + "FED\n" + mark + "CBA");
    Set(markup, "HG <b>FED</b> CBA");
    const Ref<App::TextFitApplier> fitter = root->AddComponent<App::TextFitApplier>();
    fitter->Initialize("Game.MenuManager");
    ASSERT_EQ(fitter->get_Roots().size(), 1u);
    // The marked text's lines in reverse order, unwrapped; the span back whole on its line.
    EXPECT_EQ(Shown(marked), mark + "CBA\n" + mark + "FED");
    const std::string wrapped = Shown(markup);
    EXPECT_NE(wrapped.find('\n'), std::string::npos) << wrapped;
    // A plain reversal would turn the tags round as well, into >b/<DEF>b<, and they would be shown
    // as letters. The place of the break is left open; only the span must be whole.
    EXPECT_NE(wrapped.find("<b>FED</b>"), std::string::npos) << wrapped;
    // A text shown later under an inactive object is served when its menu is shown.
    const Ref<OrvanEngine::GameObject> hidden = OrvanEngine::New<OrvanEngine::GameObject>("Hidden");
    hidden->AddComponent<OrvanEngine::RectTransform>()->SetParent(window->get_transform(), false);
    const Ref<Text> late = MakeText(hidden, BoxFor("ABC DEF", 0.8f));
    // Switched off before the menu is shown, so the search for texts has to reach inactive objects
    // as well.
    hidden->SetActive(false);
    hub->RaiseMenuShown(window->get_gameObject().Get());
    EXPECT_NE(late->get_gameObject()->GetComponent<App::RtlTextWrapper>(), nullptr);
    // Active again before the text is set, and wrapped by the component it got while hidden.
    hidden->SetActive(true);
    Set(late, "FED CBA");
    EXPECT_EQ(Shown(late), " CBA\nFED");
    // A window loaded under the root after the start (at its first use) is served from the menu change that opens it.
    const Ref<StubWindow> loaded = StubWindow::Build(9, true, true);
    loaded->get_transform()->SetParent(root->get_transform(), false);
    const Ref<Text> later = MakeText(loaded->get_gameObject(), BoxFor("ABC DEF", 0.8f));
    // The change leads to menu 9, the number the new window was built with.
    hub->RaiseMenuChanging(MenuId(0), MenuId(9));
    ASSERT_EQ(fitter->get_Roots().size(), 2u);
    EXPECT_EQ(fitter->get_Roots()[1], loaded->get_gameObject());
    Set(later, "FED CBA");
    EXPECT_EQ(Shown(later), " CBA\nFED");
    OrvanEngine::Object::DestroyImmediate(loaded->get_gameObject());
    OrvanEngine::Object::DestroyImmediate(window->get_gameObject());
}

TEST_F(RtlWorld, TheFitterWithoutItsRootDoesNothingAndListensToNothing)
{
    auto hub = std::make_shared<UiEventHub>();
    Ui::ServiceRegistry::set_Events(hub);
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Fitter");
    made.push_back(go);
    const Ref<App::TextFitApplier> fitter = go->AddComponent<App::TextFitApplier>();
    fitter->Initialize("Game.NoSuchRoot");
    EXPECT_TRUE(fitter->get_Roots().empty());
    ASSERT_NE(fitter->get_Processors(), nullptr);
    // The processors are made even when no root is found; only the roots and the subscription are
    // missing.
    EXPECT_EQ(fitter->get_Processors()->size(), 2u);
    // A shown menu's text gets no wrapper: the fitter did not subscribe.
    const Ref<Text> text = MakeText(nullptr, 100);
    // The same event gave a late text its wrapper in the case above, so a missing wrapper here
    // shows that nobody listened.
    hub->RaiseMenuShown(text->get_gameObject().Get());
    EXPECT_EQ(text->get_gameObject()->GetComponent<App::RtlTextWrapper>(), nullptr);
}
} // namespace
} // namespace Game::test
