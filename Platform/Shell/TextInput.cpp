/*
 * Simulates text editing and the system keyboard around one shared KeyboardState, which points at
 * the view being edited. Becoming or resigning first responder changes that pointer at once, while
 * the did-show and did-hide notifications wait on the main run loop. Each show or hide takes a new
 * generation number, so a queued one that was overtaken finds itself stale. Typed keys go through
 * SystemKeyboard to the responder, which asks its delegate before it changes its UTF-8 text.
 */
#include "Platform/Shell/TextInput.h"

#include <cstdio>
#include <map>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Shell/RunLoop.h"
#include "Platform/Shell/Screen.h"

namespace pal
{
    const char* const kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
    const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
    const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
    const char* const kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
    const char* const kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
    const char* const kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

    namespace
    {
        struct KeyboardState
        {
            // Not owned; the view's destructor clears it.
            TextInputView* responder = nullptr;
            bool visible = false;
            Rect frame;
            uint64_t generation = 0;   // a show or hide queued for an older state is dropped
            std::function<void(bool)> hook;
        };
        KeyboardState& Keyboard()
        {
            static KeyboardState s_Keyboard;
            return s_Keyboard;
        }

        void PostWithFrame(const char* name, const Rect& frame)
        {
            const std::map<std::string, std::string> info = {{kKeyboardFrameEndUserInfoKey, FormatRect(frame)}};
            NotificationCenter::Default().Post(name, nullptr, &info);
        }

        // Delegates count in UTF-16 units while the text is stored as UTF-8. The lead byte picks
        // the sequence length, and a stray continuation byte becomes U+FFFD and consumes one byte.
        std::u16string ToUtf16(const std::string& s)
        {
            std::u16string out;
            for (size_t i = 0; i < s.size();)
            {
                const unsigned char c = static_cast<unsigned char>(s[i]);
                uint32_t cp = c;
                size_t n = 1;
                if (c >= 0xF0 && i + 3 < s.size())
                {
                    cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
                    n = 4;
                }
                else if (c >= 0xE0 && i + 2 < s.size())
                {
                    cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
                    n = 3;
                }
                else if (c >= 0xC0 && i + 1 < s.size())
                {
                    cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
                    n = 2;
                }
                else if (c >= 0x80)
                    cp = 0xFFFD;
                if (cp >= 0x10000)
                {
                    // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600 here,
                    // which gives D83D and DE00.
                    cp -= 0x10000;
                    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
                    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
                }
                else
                    out.push_back(static_cast<char16_t>(cp));
                i += n;
            }
            return out;
        }

        size_t Utf16Length(const std::string& s) { return ToUtf16(s).size(); }

        // The hook hears of the show at once, but the visible flag and the frame are set when the
        // queued closure runs.
        void Show()
        {
            KeyboardState& k = Keyboard();
            const uint64_t gen = ++k.generation;
            if (k.hook)
                k.hook(true);
            RunLoop::Main().Post([gen] {
                KeyboardState& s = Keyboard();
                if (gen != s.generation || !s.responder)
                    return;
                s.visible = true;
                s.frame = SystemKeyboard::ShownFrame();
                PostWithFrame(kKeyboardDidChangeFrameNotification, s.frame);
                PostWithFrame(kKeyboardDidShowNotification, s.frame);
            });
        }

        void Hide()
        {
            KeyboardState& k = Keyboard();
            const uint64_t gen = ++k.generation;
            if (k.hook)
                k.hook(false);
            const bool wasVisible = k.visible;
            k.visible = false;
            // A keyboard that had not appeared yet posts nothing, but the new generation above
            // still cancels its queued show.
            if (!wasVisible)
                return;
            PostWithFrame(kKeyboardWillHideNotification, k.frame);
            RunLoop::Main().Post([gen] {
                // When focus moves straight to another view, the Show that follows advances the
                // generation, so did-hide is dropped and observers get will-hide, the frame change
                // and did-show.
                if (gen != Keyboard().generation)
                    return;
                PostWithFrame(kKeyboardDidHideNotification, Keyboard().frame);
            });
        }
    }

    // Whole points print without decimals, as in {{0, 264}, {320, 216}}; %g keeps six significant
    // digits.
    std::string FormatRect(const Rect& r)
    {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "{{%g, %g}, {%g, %g}}", r.origin.x, r.origin.y, r.size.width, r.size.height);
        return buffer;
    }

    // Leaves out untouched unless all four numbers parse.
    bool ParseRect(const std::string& text, Rect& out)
    {
        double x, y, w, h;
        if (std::sscanf(text.c_str(), "{{%lf, %lf}, {%lf, %lf}}", &x, &y, &w, &h) != 4)
            return false;
        out = Rect{{x, y}, {w, h}};
        return true;
    }

    TextInputView::TextInputView(Kind kind, Rect frame) : View(frame), m_Kind(kind) {}

    TextInputView::~TextInputView()
    {
        KeyboardState& k = Keyboard();
        if (k.responder == this)
        {
            // Cleared before Hide, so observers of will-hide find no responder. Unlike resigning,
            // destruction posts no end-of-editing notification.
            k.responder = nullptr;
            Hide();
        }
    }

    bool TextInputView::BecomeFirstResponder()
    {
        KeyboardState& k = Keyboard();
        if (k.responder == this)
            return true;
        // Asked before the old responder resigns, so a refusal leaves the current editing
        // undisturbed. Text fields are not asked.
        if (m_Kind == kTextView && shouldBeginEditing && !shouldBeginEditing())
            return false;
        // The old view's will-hide and end-of-editing notifications go out here, while no view is
        // first responder.
        if (k.responder)
            k.responder->ResignFirstResponder();
        k.responder = this;
        Show();
        return true;
    }

    bool TextInputView::ResignFirstResponder()
    {
        KeyboardState& k = Keyboard();
        // A view that is not being edited counts as resigned already and posts nothing.
        if (k.responder != this)
            return true;
        k.responder = nullptr;
        Hide();
        if (m_Kind == kTextField)
            NotificationCenter::Default().Post(kTextFieldTextDidEndEditingNotification, this);
        return true;
    }

    bool TextInputView::IsFirstResponder() const { return Keyboard().responder == this; }

    bool TextInputView::InsertText(const std::string& utf8)
    {
        // Text goes in at the end, so the location is the length of the whole text and nothing is
        // replaced.
        if (shouldChangeText && !shouldChangeText(Utf16Length(m_Text), 0, ToUtf16(utf8)))
            return false;
        m_Text += utf8;
        return true;
    }

    void TextInputView::DeleteBackward()
    {
        if (m_Text.empty())
            return;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte, so that a whole code
        // point goes. For "a" followed by a three-byte euro sign, the cut moves from 3 to 1.
        size_t cut = m_Text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(m_Text[cut]) & 0xC0) == 0x80)
            --cut;
        // The byte cut is turned into a UTF-16 range: location 1, length 1 for that euro sign, but
        // length 2 for a character that needs a surrogate pair.
        if (shouldChangeText && !shouldChangeText(Utf16Length(m_Text.substr(0, cut)), Utf16Length(m_Text.substr(cut)), std::u16string()))
            return;
        m_Text.erase(cut);
    }

    TextInputView* SystemKeyboard::FirstResponder() { return Keyboard().responder; }
    bool SystemKeyboard::IsVisible() { return Keyboard().visible; }

    Rect SystemKeyboard::ShownFrame()
    {
        std::shared_ptr<Screen> s = Screen::Main();
        const Rect b = s ? s->Bounds() : Rect{{0, 0}, {320, 480}};
        // Landscape keyboards are lower.
        const double h = b.size.width > b.size.height ? 162 : 216;
        // A 320 by 480 screen gives a keyboard 216 high at y 264.
        return Rect{{0, b.size.height - h}, {b.size.width, h}};
    }

    bool SystemKeyboard::Type(const std::string& utf8)
    {
        TextInputView* r = Keyboard().responder;
        return r && r->InsertText(utf8);
    }

    void SystemKeyboard::Backspace()
    {
        if (TextInputView* r = Keyboard().responder)
            r->DeleteBackward();
    }

    void SystemKeyboard::PressReturn()
    {
        TextInputView* r = Keyboard().responder;
        if (!r)
            return;
        // In a text view return is ordinary input that shouldChangeText may refuse; in a text
        // field it calls the delegate and leaves the text alone.
        if (r->GetKind() == TextInputView::kTextView)
            r->InsertText("\n");
        else if (r->shouldReturn)
            r->shouldReturn();
    }

    void SystemKeyboard::Dismiss()
    {
        if (TextInputView* r = Keyboard().responder)
            r->ResignFirstResponder();
    }

    void SystemKeyboard::MoveTo(const Rect& frame)
    {
        // Later hide notifications carry this frame; the next show replaces it with ShownFrame.
        Keyboard().frame = frame;
        PostWithFrame(kKeyboardDidChangeFrameNotification, frame);
    }

    void SystemKeyboard::SetTextInputHook(std::function<void(bool)> hook) { Keyboard().hook = std::move(hook); }

    // Posts nothing and does not call the hook, which stays installed. The new generation makes
    // shows and hides that are still queued drop out.
    void SystemKeyboard::Reset()
    {
        KeyboardState& k = Keyboard();
        k.responder = nullptr;
        k.visible = false;
        ++k.generation;
    }
}
