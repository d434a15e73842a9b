#pragma once
// The shell's one on-screen text-entry controller: a single-line field in a
// toolbar with Done and Cancel just above the system keyboard, or a
// multi-line view with the same buttons on a toolbar attached to the keyboard.
// It follows the keyboard's frame, can hide its own input, survives rotation
// and refuses text with an emoji. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Shell/TextInput.h"

struct KeyboardParams
{
    const char* text = nullptr;          // UTF-8, may be null
    const char* placeholder = nullptr;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    bool multiline = false;
    bool secure = false;
};

// A toolbar: the wrapped view (when given), then Done, then Cancel.
class KeyboardToolbar : public pal::View
{
public:
    struct Item
    {
        enum Kind { kCustomView = -1, kDone = 0, kCancel = 1 };
        int kind;
        std::shared_ptr<pal::View> view;
    };
    explicit KeyboardToolbar(pal::Rect frame) : pal::View(frame) {}
    std::vector<Item> items;
};

class KeyboardDelegate
{
public:
    static void Initialize();
    static KeyboardDelegate& Instance();
    static bool Exists();
    static void StartReorientation();
    static void FinishReorientation();
    // Drops the instance (tests; the system would keep it for the run).
    static void Destroy();

    ~KeyboardDelegate();

    void SetKeyboardParams(const KeyboardParams& params);
    void Show();
    void Hide();
    void ShowUI();
    void HideUI();
    void SystemHideKeyboard();
    bool Active() const;
    bool Done() const { return m_Done; }
    bool Canceled() const { return m_Canceled; }
    std::string GetText() const;
    void SetText(const std::string& utf8);
    void ShouldHideInput(bool hide);
    void UpdateInputHidden();
    void PositionInput(const pal::Rect& keyboardFrame, double x, double y);
    int VisibleState() const { return m_VisibleState; }
    void SetVisibleState(int state) { m_VisibleState = state; }

    // Button actions and editor delegate answers.
    void TextInputDone();
    void TextInputCancel();
    bool TextFieldShouldReturn();
    bool TextViewShouldBeginEditing();
    bool ShouldChangeText(const std::u16string& replacement) const;

    // The views (tests look at them).
    pal::TextInputView* TextField() const { return m_TextField.get(); }
    pal::TextInputView* TextView() const { return m_TextView.get(); }
    KeyboardToolbar* FieldToolbar() const { return m_FieldToolbar.get(); }
    KeyboardToolbar* ViewToolbar() const { return m_ViewToolbar.get(); }
    pal::TextInputView* InputView() const { return m_InputView; }
    pal::View* EditView() const { return m_EditView.get(); }
    bool InputHidden() const { return m_InputHidden; }
    bool Multiline() const { return m_Multiline; }

private:
    KeyboardDelegate();
    std::shared_ptr<KeyboardToolbar> CreateToolbarWithView(const std::shared_ptr<pal::View>& view);
    void KeyboardDidShow(const pal::Notification& n);
    void KeyboardDidChangeFrame(const pal::Notification& n);
    void KeyboardWillHide();
    void KeyboardDidHide();

    std::shared_ptr<pal::TextInputView> m_TextView;
    std::shared_ptr<KeyboardToolbar> m_ViewToolbar;
    std::shared_ptr<pal::TextInputView> m_TextField;
    std::shared_ptr<KeyboardToolbar> m_FieldToolbar;
    pal::TextInputView* m_InputView = nullptr;
    std::shared_ptr<pal::View> m_EditView;
    std::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
    int m_VisibleState = 0;
};

// Whether a replacement text holds an emoji (the filter of both editors).
bool TextContainsEmoji(const std::u16string& text);

// The engine-side keyboard's calls (keyboard type 0..7).
void KeyboardOpen(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text, const char* placeholder);
void KeyboardResetState();
void KeyboardShow();
void KeyboardHide();
void KeyboardSetText(const char* utf8);
std::string KeyboardGetText();
bool KeyboardIsActive();
bool KeyboardIsDone();
bool KeyboardWasCanceled();
void KeyboardSetInputHidden(bool hidden);
// Gives the engine's keyboard these calls.
void InstallKeyboardShellFunctions();
