/*
 * Drives the on-screen keyboard from both ends: the engine's TouchScreenKeyboard on one side, the
 * system keyboard's typing and movement on the other, with KeyboardDelegate between them. Creating
 * a keyboard object only leaves a pending request; ShowPendingKeyboard carries it out, and the
 * system's notifications take effect when the main queue is pumped. The tests therefore check the
 * delegate's state before and after those steps. They also cover emoji filtering, hidden input,
 * the edit view's position and rotation.
 */
#include "Classes/Tests/ShellFixture.h"

#include "Classes/UI/Keyboard.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Shell/TextInput.h"
#include "Runtime/Player/TouchScreenKeyboard.h"

using namespace shelltest;

namespace
{
    // Needs the interface before the delegate, because the edit view is placed inside the app's
    // view.
    class KeyboardTest : public ShellTest
    {
    protected:
        void SetUp() override
        {
            ShellTest::SetUp();
            if (IsSkipped())
                return;
            app->BuildUI();
            KeyboardDelegate::Initialize();
            InstallKeyboardShellFunctions();
        }
        void TearDown() override
        {
            // The engine's function table is emptied before the shell is torn down, so engine
            // calls have no way into shell code that is going away.
            GetKeyboardShellFunctions() = KeyboardShellFunctions();
            ShellTest::TearDown();
        }
        // The system's notifications arrive through the main queue.
        static void Settle() { pal::Application::Shared().PumpMainQueue(); }
        static KeyboardDelegate& K() { return KeyboardDelegate::Instance(); }
        // The engine opens a keyboard and the next repaint shows it.
        static std::unique_ptr<TouchScreenKeyboard> Open(const char* text, int type = 0, bool multiline = false)
        {
            auto k = std::make_unique<TouchScreenKeyboard>(text, type, true, multiline, false, false, "name");
            // Construction alone must not show anything; the request stays pending until the next
            // line.
            EXPECT_TRUE(IsKeyboardShowPending());
            ShowPendingKeyboard();
            Settle();
            return k;
        }
    };

    std::u16string U16(const char16_t* s) { return s; }
}

TEST_F(KeyboardTest, OpenTypeFinishOrCancelWithTheirTexts)
{
    // Built by hand and not through Open, so the state between creation and showing can be seen.
    // The visible state goes 0 before showing, 1 once shown, 2 while hiding and 3 when hidden. A
    // null text opens as an empty one.
    auto k = std::make_unique<TouchScreenKeyboard>(nullptr, 0, true, false, false, false, "name");
    EXPECT_EQ(K().VisibleState(), 0);
    EXPECT_TRUE(k->IsActive());
    EXPECT_EQ(K().TextField()->placeholder, "name");
    EXPECT_FALSE(pal::SystemKeyboard::IsVisible());
    ShowPendingKeyboard();
    EXPECT_FALSE(IsKeyboardShowPending());
    Settle();
    EXPECT_EQ(K().VisibleState(), 1);
    EXPECT_TRUE(pal::SystemKeyboard::IsVisible());
    EXPECT_EQ(K().EditView()->Superview(), GetAppOrvanView());
    // Glued to the keyboard's top: the toolbar above it, the field leaves room for the buttons.
    const pal::Rect kb = pal::SystemKeyboard::ShownFrame();
    // The 40 is the height kept for the edit view above the keyboard's top edge.
    EXPECT_EQ(K().EditView()->Frame().origin.y, kb.origin.y - 40);
    EXPECT_EQ(K().TextField()->Frame().size.width, kb.size.width - 154);
    EXPECT_EQ(k->GetText(), "");

    EXPECT_TRUE(pal::SystemKeyboard::Type("abc"));
    // Cancelling drops "abc" and brings back the text the keyboard opened with.
    K().TextInputCancel();
    EXPECT_TRUE(k->WasCanceled());
    EXPECT_TRUE(k->IsDone());
    EXPECT_EQ(k->GetText(), "");   // the opening text
    EXPECT_EQ(K().VisibleState(), 2);
    // The end of hiding arrives as a notification, so the state stays 2 until the queue runs.
    Settle();
    EXPECT_EQ(K().VisibleState(), 3);
    EXPECT_FALSE(k->IsActive());

    k = Open("hi");
    EXPECT_FALSE(k->IsDone());
    EXPECT_FALSE(k->WasCanceled());
    pal::SystemKeyboard::Type(" there");
    pal::SystemKeyboard::PressReturn();   // the field's return ends the edit
    EXPECT_TRUE(k->IsDone());
    EXPECT_EQ(k->GetText(), "hi there");
    // The engine can still replace the text after the edit has ended.
    k->SetText("set");
    EXPECT_EQ(k->GetText(), "set");
}

TEST_F(KeyboardTest, EmojiAreRefusedAsAWholeReplacement)
{
    // The filter goes by chosen characters, not by whole blocks: U+2600 counts as an emoji and
    // U+2605 does not. A digit counts once the keycap mark follows it, while a letter with a
    // combining accent stays ordinary text.
    const struct { const char16_t* text; bool emoji; } kCases[] = {
        {u"abc", false}, {u"a\U0001F600", true}, {u"\u00A9", true}, {u"x\u00AE", true}, {u"1\u20E3", true}, {u"e\u0301", false},
        {u"\U0001D11E", true}, {u"\U0001FA00", false}, {u"\u2600", true}, {u"\u2605", false}, {u"\u3299", true}, {u"", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(TextContainsEmoji(U16(c.text)), c.emoji) << int(c.text[0]);
    // The second half of the pair is missing, so the check must not read past the end or report an
    // emoji.
    EXPECT_FALSE(TextContainsEmoji(std::u16string(1, char16_t(0xD83D))));   // a lone high surrogate

    auto k = Open("");
    // The insertion is refused as a whole. The plain "a" before the emoji is dropped too, which is
    // why the text ends up as just "ok".
    EXPECT_FALSE(pal::SystemKeyboard::Type("a\xF0\x9F\x98\x80"));
    EXPECT_FALSE(pal::SystemKeyboard::Type("1\xE2\x83\xA3"));
    EXPECT_TRUE(pal::SystemKeyboard::Type("ok"));
    EXPECT_EQ(k->GetText(), "ok");
    // The multi-line editor filters the same way.
    k = Open("", 0, true);
    EXPECT_TRUE(K().Multiline());
    EXPECT_FALSE(pal::SystemKeyboard::Type("\xC2\xA9"));
    pal::SystemKeyboard::Type("line");
    // In the multi-line editor return adds a line break and does not finish the edit.
    pal::SystemKeyboard::PressReturn();
    EXPECT_EQ(k->GetText(), "line\n");
    EXPECT_EQ(K().TextView()->inputAccessoryView.get(), K().ViewToolbar());
}

TEST_F(KeyboardTest, HiddenInputOnlyForTextKeyboards)
{
    // Set before opening. The number pad ignores it and shows its edit view, while the e-mail
    // keyboard obeys it.
    TouchScreenKeyboard::SetInputHidden(true);
    auto k = Open("", TouchScreenKeyboard::kNumberPad);
    EXPECT_FALSE(K().InputHidden());
    EXPECT_FALSE(K().EditView()->hidden);
    k = Open("", TouchScreenKeyboard::kEmailAddress);
    EXPECT_TRUE(K().InputHidden());
    EXPECT_TRUE(K().EditView()->hidden);
    // The return key type changes with hidden input and goes back to 0 when the input is shown
    // again.
    EXPECT_EQ(K().TextField()->traits.returnKeyType, 9);
    EXPECT_EQ(K().TextField()->traits.autocapitalizationType, 0);
    // Switched off while open: applied at once.
    TouchScreenKeyboard::SetInputHidden(false);
    EXPECT_FALSE(K().EditView()->hidden);
    EXPECT_EQ(K().TextField()->traits.returnKeyType, 0);
}

TEST_F(KeyboardTest, KeyboardLeavingTheScreenHidesTheEditViewOnly)
{
    auto k = Open("x");
    ASSERT_EQ(K().VisibleState(), 1);
    const double h = GetAppOrvanView()->Bounds().size.height;
    // Puts the keyboard 10 points below the view's bottom edge. The edit view hides, but the state
    // stays 1 because the keyboard is still open.
    pal::SystemKeyboard::MoveTo(pal::Rect{{0, h + 10}, {568, 162}});
    EXPECT_TRUE(K().EditView()->hidden);
    EXPECT_EQ(K().VisibleState(), 1);
    pal::SystemKeyboard::MoveTo(pal::Rect{{0, 100}, {568, 162}});
    EXPECT_FALSE(K().EditView()->hidden);
    // The keyboard's top at 100 less the edit view's 40 gives 60.
    EXPECT_EQ(K().EditView()->Frame().origin.y, 60);
}

TEST_F(KeyboardTest, OpeningAnotherHidesTheFirstAndRotationHidesAndShows)
{
    auto first = Open("one");
    auto second = std::make_unique<TouchScreenKeyboard>("two", 0, true, false, false, false, "");
    EXPECT_FALSE(second->IsDone());   // the first was hidden (done) before the new parameters applied
    ShowPendingKeyboard();
    Settle();
    EXPECT_EQ(second->GetText(), "two");

    // The view gives up the input focus for the rotation, yet the keyboard must not report itself
    // done, or the engine would take the edit as finished. FinishReorientation gives the focus
    // back.
    KeyboardDelegate::StartReorientation();
    EXPECT_FALSE(K().InputView()->IsFirstResponder());
    EXPECT_FALSE(second->IsDone());
    KeyboardDelegate::FinishReorientation();
    Settle();
    EXPECT_TRUE(K().InputView()->IsFirstResponder());
    EXPECT_EQ(K().VisibleState(), 1);

    // A scene load hides the keyboard; a second controller is refused.
    TouchScreenKeyboard::Hide();
    EXPECT_TRUE(second->IsDone());
    EXPECT_THROW(KeyboardDelegate::Initialize(), pal::AssertionFailure);
}
