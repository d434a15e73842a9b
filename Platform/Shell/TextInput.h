#pragma once
// Text entry as the shell's keyboard uses it: editable text views (a
// single-line field or a multi-line view) with their input traits and editing
// delegate, first-responder status, and the system keyboard that shows for
// the first responder and posts its notifications.
//
// The system keyboard here is simulated. Becoming first responder queues the
// keyboard's appearance on the main queue ("UIKeyboardDidChangeFrameNotification",
// then "UIKeyboardDidShowNotification"); resigning posts
// "UIKeyboardWillHideNotification" and queues "UIKeyboardDidHideNotification".
// Key presses come from tests and scenarios (SystemKeyboard::Type ...) or, in a
// window, from SDL's text input. Frames in user info are "{{x, y}, {w, h}}"
// in screen points under "UIKeyboardFrameEndUserInfoKey".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Shell/View.h"

namespace pal
{
    struct TextInputTraits
    {
        int64_t keyboardType = 0;
        int64_t autocorrectionType = 0;
        int64_t keyboardAppearance = 0;
        int64_t autocapitalizationType = 2;
        int64_t returnKeyType = 0;
        bool secureTextEntry = false;
    };

    class TextInputView : public View
    {
    public:
        enum Kind { kTextField = 0, kTextView = 1 };
        TextInputView(Kind kind, Rect frame);
        ~TextInputView() override;

        Kind GetKind() const { return m_Kind; }
        const std::string& Text() const { return m_Text; }   // UTF-8
        void SetText(const std::string& utf8) { m_Text = utf8; }
        // Selects the whole document and inserts the text over it (no delegate asked).
        void ReplaceAllText(const std::string& utf8) { m_Text = utf8; }

        std::string placeholder;
        TextInputTraits traits;
        double fontSize = 17;
        int borderStyle = 0;
        int clearButtonMode = 0;
        std::shared_ptr<View> inputAccessoryView;

        // Editing delegate; an empty slot allows.
        // Replacement of `length` UTF-16 units at `location` by the UTF-16 text.
        std::function<bool(size_t location, size_t length, const std::u16string& replacement)> shouldChangeText;
        std::function<bool()> shouldReturn;          // text fields
        std::function<bool()> shouldBeginEditing;    // text views

        bool BecomeFirstResponder();
        bool ResignFirstResponder();
        bool IsFirstResponder() const;

        // The user's edits at the end of the text; false when the delegate refused.
        bool InsertText(const std::string& utf8);
        void DeleteBackward();

    private:
        Kind m_Kind;
        std::string m_Text;
    };

    // Names the text-field end-of-editing notification, posted with the field as object.
    extern const char* const kTextFieldTextDidEndEditingNotification;
    extern const char* const kKeyboardDidShowNotification;
    extern const char* const kKeyboardWillHideNotification;
    extern const char* const kKeyboardDidHideNotification;
    extern const char* const kKeyboardDidChangeFrameNotification;
    extern const char* const kKeyboardFrameEndUserInfoKey;

    std::string FormatRect(const Rect& r);
    bool ParseRect(const std::string& text, Rect& out);

    namespace SystemKeyboard
    {
        TextInputView* FirstResponder();
        bool IsVisible();
        // Where the keyboard sits when shown: the bottom of the main screen.
        Rect ShownFrame();
        // The user: types at the end of the first responder's text (false when
        // refused or nothing is editing), deletes, presses return, hides the keyboard.
        bool Type(const std::string& utf8);
        void Backspace();
        void PressReturn();
        void Dismiss();
        // The keyboard moves (posts the frame change).
        void MoveTo(const Rect& frame);
        // Told when text input starts and stops (the window back end's SDL text input).
        void SetTextInputHook(std::function<void(bool active)> hook);
        void Reset();
    }
}
