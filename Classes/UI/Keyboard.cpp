/*
 * Runs text entry through one shared controller that owns two editors, a single-line field and a
 * multi-line view, and drives whichever the last SetKeyboardParams chose. The engine's free
 * functions open, show and poll it, while keyboard notifications come back to position the edit
 * view and record progress in m_VisibleState. That state is 0 after a reset, 1 once shown, 2 after
 * HideUI and 3 once the system keyboard has gone. SetKeyboardParams must run before Show, because
 * ShowUI does nothing until an editor is chosen. The hide-input setting lives outside the
 * instance, so it can be set before a keyboard exists.
 */
#include "Classes/UI/Keyboard.h"

#include "Classes/OrvanAppController.h"
#include "Classes/UI/OrvanView.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Helpers/DeviceInfo.h"
#include "Runtime/Player/TouchInput.h"
#include "Runtime/Player/TouchScreenKeyboard.h"

namespace
{
    const char* const kKeyboardFile = "Classes/UI/Keyboard";
    KeyboardDelegate* s_Keyboard = nullptr;
    // True only while Instance() runs the constructor, which raises an assertion if it finds this
    // false.
    bool s_Creating = false;
    bool s_HideInputSetting = false;
    // Marks a setting not yet applied by UpdateInputHidden, so a later positioning of the input
    // picks it up.
    bool s_HideInputChanged = false;

    pal::View* RenderingView() { return GetAppOrvanView(); }

    // Screen points into the rendering view's.
    pal::Rect ToRenderingView(const pal::Rect& r)
    {
        // Only the origin is converted and the size is kept. With no rendering view the rectangle
        // comes back unchanged.
        pal::View* v = RenderingView();
        if (!v)
            return r;
        const pal::Point o = v->ConvertFromWindow(r.origin);
        return pal::Rect{o, r.size};
    }

    // Returns false when the user info, the frame key or a parsable rectangle is absent. Callers
    // then leave the input where it is.
    bool FrameFromNotification(const pal::Notification& n, pal::Rect& out)
    {
        if (!n.userInfo)
            return false;
        auto it = n.userInfo->find(pal::kKeyboardFrameEndUserInfoKey);
        return it != n.userInfo->end() && pal::ParseRect(it->second, out);
    }

    bool InRange(uint32_t c, uint32_t lo, uint32_t hi) { return c >= lo && c <= hi; }

    // First units of a sequence that make it an emoji.
    bool IsEmojiStart(uint32_t c)
    {
        static const uint32_t kSingles[] = {0x00A9, 0x00AE, 0x203C, 0x2049, 0x2122, 0x2139, 0x23CF, 0x25B6, 0x25C0, 0x260E, 0x2611, 0x2618,
                                            0x261D, 0x2620, 0x2626, 0x262A, 0x2660, 0x2663, 0x2668, 0x267B, 0x267F, 0x2699, 0x26C8, 0x26D1,
                                            0x26FD, 0x2702, 0x2705, 0x270F, 0x2712, 0x2714, 0x2716, 0x271D, 0x2721, 0x2728, 0x2744, 0x2747,
                                            0x274C, 0x274E, 0x2757, 0x27A1, 0x27B0, 0x27BF, 0x2B50, 0x2B55, 0x3030, 0x303D, 0x3297, 0x3299};
        for (uint32_t s : kSingles)
            if (c == s)
                return true;
        static const uint32_t kRanges[][2] = {
            {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23E9, 0x23F3}, {0x23F8, 0x23FA}, {0x25AA, 0x25AB},
            {0x25FB, 0x25FE}, {0x2600, 0x2604}, {0x2614, 0x2615}, {0x2622, 0x2623}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2648, 0x2653},
            {0x2665, 0x2666}, {0x2692, 0x2694}, {0x2696, 0x2697}, {0x269B, 0x269C}, {0x26A0, 0x26A1}, {0x26AA, 0x26AB}, {0x26B0, 0x26B1},
            {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CF}, {0x26D3, 0x26D4}, {0x26E9, 0x26EA}, {0x26F0, 0x26F5}, {0x26F7, 0x26FA},
            {0x2708, 0x270D}, {0x2733, 0x2734}, {0x2753, 0x2755}, {0x2763, 0x2764}, {0x2795, 0x2797}, {0x2934, 0x2935}, {0x2B05, 0x2B07},
            {0x2B1B, 0x2B1C}};
        for (const auto& r : kRanges)
            if (InRange(c, r[0], r[1]))
                return true;
        return false;
    }

    bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
    bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

    // Marks that join the sequence before them.
    bool IsCombining(char16_t u)
    {
        return InRange(u, 0x0300, 0x036F) || InRange(u, 0x1AB0, 0x1AFF) || InRange(u, 0x1DC0, 0x1DFF) || InRange(u, 0x20D0, 0x20FF) ||
               InRange(u, 0xFE00, 0xFE0F) || InRange(u, 0xFE20, 0xFE2F);
    }
}

// Walks the text one composed sequence at a time and judges each by its first character, or by a
// U+20E3 right after it. Empty text, such as a deletion's replacement, has no sequence and returns
// false.
bool TextContainsEmoji(const std::u16string& t)
{
    size_t i = 0;
    while (i < t.size())
    {
        // One composed character sequence: a character (a surrogate pair counts
        // as one), its combining marks, and characters joined by U+200D.
        const size_t start = i;
        for (;;)
        {
            // Every pass consumes at least one unit, so the outer loop ends even on unpaired
            // surrogates.
            i += IsHighSurrogate(t[i]) && i + 1 < t.size() && IsLowSurrogate(t[i + 1]) ? 2 : 1;
            while (i < t.size() && IsCombining(t[i]))
                ++i;
            // A joiner extends the sequence only when another unit follows, which keeps t[i] in
            // range on the next pass. A joiner at the very end becomes a sequence of its own.
            if (i + 1 < t.size() && t[i] == 0x200D)
            {
                ++i;
                continue;
            }
            break;
        }
        const size_t n = i - start;
        const char16_t first = t[start];
        if (IsHighSurrogate(first))
        {
            // A lone high surrogate that ends the text gives n of 1, and then there is no second
            // unit to read.
            if (n >= 2)
            {
                // Combines ten bits from each half. For D83D DE00 this is 0x10000 + 0xF400 + 0x200
                // = 0x1F600, which lies in the range below, so the text is reported.
                const uint32_t cp = 0x10000 + ((uint32_t(first) - 0xD800) << 10) + (uint32_t(t[start + 1]) - 0xDC00);
                if (InRange(cp, 0x1D000, 0x1F9FF))
                    return true;
            }
        }
        else if (n >= 2 && t[start + 1] == 0x20E3)
            return true;
        else if (IsEmojiStart(first))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- the controller

void KeyboardDelegate::Initialize()
{
    if (s_Keyboard)
    {
        pal::RaiseAssertion(kKeyboardFile, 158, "[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    Instance();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    // Built on first use. s_Keyboard is still null while the constructor runs, so the free
    // functions that test it treat the keyboard as absent until construction ends.
    if (!s_Keyboard)
    {
        s_Creating = true;
        s_Keyboard = new KeyboardDelegate();
        s_Creating = false;
    }
    return *s_Keyboard;
}

bool KeyboardDelegate::Exists() { return s_Keyboard != nullptr; }

void KeyboardDelegate::Destroy()
{
    delete s_Keyboard;
    s_Keyboard = nullptr;
    // These outlive the instance, so they are reset here to keep the next controller from
    // inheriting a hidden input.
    s_HideInputSetting = false;
    s_HideInputChanged = false;
}

KeyboardDelegate::KeyboardDelegate()
{
    if (!s_Creating)
        pal::RaiseAssertion(kKeyboardFile, 200, "You can have only one instance of KeyboardDelegate");
    m_TextView = std::make_shared<pal::TextInputView>(pal::TextInputView::kTextView, pal::Rect{{0, 480}, {480, 30}});
    m_TextView->fontSize = 18;
    m_TextView->hidden = true;
    m_TextField = std::make_shared<pal::TextInputView>(pal::TextInputView::kTextField, pal::Rect{{0, 0}, {120, 30}});
    m_TextField->borderStyle = 3;
    m_TextField->fontSize = 20;
    m_TextField->clearButtonMode = 1;
    // Both editors share the emoji filter. The callbacks capture a raw this, which is why the
    // destructor clears them.
    for (pal::TextInputView* editor : {m_TextView.get(), m_TextField.get()})
        editor->shouldChangeText = [this](size_t, size_t, const std::u16string& replacement) { return ShouldChangeText(replacement); };
    m_TextField->shouldReturn = [this] { return TextFieldShouldReturn(); };
    m_TextView->shouldBeginEditing = [this] { return TextViewShouldBeginEditing(); };
    m_ViewToolbar = CreateToolbarWithView(nullptr);
    // The single-line field lives inside its toolbar, so showing or hiding that toolbar moves the
    // field with it. The multi-line toolbar wraps no view and is attached when editing begins.
    m_FieldToolbar = CreateToolbarWithView(m_TextField);

    pal::NotificationCenter& nc = pal::NotificationCenter::Default();
    nc.AddObserver(pal::kKeyboardDidShowNotification, nullptr, [this](const pal::Notification& n) { KeyboardDidShow(n); }, this);
    nc.AddObserver(pal::kKeyboardWillHideNotification, nullptr, [this](const pal::Notification&) { KeyboardWillHide(); }, this);
    nc.AddObserver(pal::kKeyboardDidHideNotification, nullptr, [this](const pal::Notification&) { KeyboardDidHide(); }, this);
    nc.AddObserver(pal::kKeyboardDidChangeFrameNotification, nullptr, [this](const pal::Notification& n) { KeyboardDidChangeFrame(n); }, this);
    // Ending the field's editing counts as Done, except during a rotation, when TextInputDone
    // ignores it.
    nc.AddObserver(pal::kTextFieldTextDidEndEditingNotification, nullptr, [this](const pal::Notification&) { TextInputDone(); }, this);
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Observers go first, so the resigns below cannot call back into an object being destroyed.
    pal::NotificationCenter::Default().RemoveObserver(this);
    RemoveViewTouchMode(m_ViewToolbar.get());
    RemoveViewTouchMode(m_FieldToolbar.get());
    // Without the controller the editors resign silently.
    for (pal::TextInputView* editor : {m_TextView.get(), m_TextField.get()})
    {
        editor->shouldChangeText = nullptr;
        editor->shouldReturn = nullptr;
        editor->shouldBeginEditing = nullptr;
        editor->ResignFirstResponder();
    }
    if (m_EditView)
        m_EditView->RemoveFromSuperview();
}

std::shared_ptr<KeyboardToolbar> KeyboardDelegate::CreateToolbarWithView(const std::shared_ptr<pal::View>& view)
{
    auto toolbar = std::make_shared<KeyboardToolbar>(pal::Rect{{0, 160}, {320, 40}});
    // Paired with RemoveViewTouchMode in the destructor. A toolbar created elsewhere would need
    // the same removal.
    SetViewTouchMode(toolbar.get(), 0);
    toolbar->hidden = false;
    if (view)
    {
        toolbar->items.push_back({KeyboardToolbar::Item::kCustomView, view});
        toolbar->AddSubview(view);
    }
    toolbar->items.push_back({KeyboardToolbar::Item::kDone, nullptr});
    toolbar->items.push_back({KeyboardToolbar::Item::kCancel, nullptr});
    return toolbar;
}

void KeyboardDelegate::SetKeyboardParams(const KeyboardParams& p)
{
    // Hides the old session while m_InputView and m_EditView still point at its editor. Since
    // state 0 counts as active, this also runs for the first open after construction, and it
    // leaves the state at 2. A KeyboardResetState made before the open is therefore overwritten.
    if (Active())
        Hide();
    // Kept as a copy so that GetText can return it after a cancel. A null text becomes an empty
    // one.
    m_InitialText = p.text ? p.text : "";
    m_KeyboardType = p.keyboardType;
    m_Multiline = p.multiline;
    pal::TextInputView* editor = m_Multiline ? m_TextView.get() : m_TextField.get();
    editor->SetText(m_InitialText);
    editor->traits.keyboardType = p.keyboardType;
    editor->traits.autocorrectionType = p.autocorrectionType;
    editor->traits.secureTextEntry = p.secure;
    editor->traits.keyboardAppearance = p.keyboardAppearance;
    editor->traits.autocapitalizationType = (p.keyboardType == 3 || p.keyboardType == 7) ? 0 : 2;
    if (!m_Multiline)
        m_TextField->placeholder = p.placeholder ? p.placeholder : "";
    // m_InputView takes the focus and m_EditView is what gets placed on screen. They are the same
    // object in multi-line mode, but in single-line mode the edit view is the toolbar around the
    // field. m_InputView is a plain pointer, kept alive by m_TextView or m_TextField.
    m_InputView = editor;
    m_EditView = m_Multiline ? std::static_pointer_cast<pal::View>(m_TextView) : std::static_pointer_cast<pal::View>(m_FieldToolbar);
    // Reads m_KeyboardType, so it has to follow that assignment.
    ShouldHideInput(s_HideInputSetting);
    // Cleared last, because the Hide above sets m_Done.
    m_Done = m_Canceled = false;
}

void KeyboardDelegate::Show() { ShowUI(); }

void KeyboardDelegate::Hide()
{
    HideUI();
    m_Done = true;
}

void KeyboardDelegate::ShowUI()
{
    if (!m_EditView || !m_InputView)
        return;
    // Stays hidden until a notification brings the keyboard's frame. PositionInput then places the
    // view, and UpdateInputHidden reveals it unless the input is to be hidden.
    m_EditView->hidden = true;
    if (pal::View* v = RenderingView())
        v->AddSubview(m_EditView);
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::HideUI()
{
    // Set before resigning, so anything the resign triggers already finds the shown state gone.
    m_VisibleState = 2;
    if (m_InputView)
        m_InputView->ResignFirstResponder();
    if (m_EditView)
    {
        m_EditView->RemoveFromSuperview();
        m_EditView->hidden = true;
    }
}

// Hides the edit view but leaves focus, m_VisibleState and m_Done alone, so the session is not
// finished by this.
void KeyboardDelegate::SystemHideKeyboard()
{
    if (m_EditView)
        m_EditView->hidden = true;
}

bool KeyboardDelegate::Active() const
{
    // State 0 counts as active, so after KeyboardResetState a poll returns true before the system
    // has reported the keyboard as shown.
    if (m_VisibleState == 0 || m_VisibleState == 1)
        return true;
    // The edit view of the single-line mode is the toolbar; its field takes the focus.
    return m_InputView && m_InputView->IsFirstResponder();
}

std::string KeyboardDelegate::GetText() const
{
    // A cancel discards the edits and yields the text given at open, even if SetText was called
    // since.
    if (m_Canceled)
        return m_InitialText;
    return m_InputView ? m_InputView->Text() : m_InitialText;
}

void KeyboardDelegate::SetText(const std::string& utf8)
{
    pal::TextInputView* editor = m_Multiline ? m_TextView.get() : m_TextField.get();
    const ShellFlags& f = GetShellFlags();
    if (f.ios70 && !f.ios80)
        editor->ReplaceAllText(utf8);
    editor->SetText(utf8);
}

void KeyboardDelegate::ShouldHideInput(bool hide)
{
    const int64_t t = m_KeyboardType;
    // The request is honoured for keyboard types 0, 1, 2, 3 and 7. With types 4, 5 and 6 the input
    // stays visible whatever the setting.
    m_InputHidden = hide && (t == 0 || t == 1 || t == 2 || t == 3 || t == 7);
}

void KeyboardDelegate::UpdateInputHidden()
{
    if (s_HideInputChanged)
    {
        ShouldHideInput(s_HideInputSetting);
        s_HideInputChanged = false;
    }
    m_TextField->traits.returnKeyType = m_InputHidden ? 9 : 0;
    if (m_EditView)
        m_EditView->hidden = m_InputHidden;
    if (m_InputView)
        m_InputView->hidden = m_InputHidden;
}

// Places the input directly above the keyboard, whose top is y. With y = 300 and a width of 480,
// the single-line toolbar gets y 260 and height 40, and its field becomes 480 - 154 = 326 wide. In
// multi-line mode above 300 DPI, the view gets y 225 and height 75.
void KeyboardDelegate::PositionInput(const pal::Rect& kb, double, double y)
{
    if (!m_EditView || !m_InputView)
        return;
    if (m_Multiline)
    {
        const double h = DeviceDPI() > 300 ? 75 : 100;
        m_EditView->SetFrame(pal::Rect{{0, y - h}, {kb.size.width, h}});
    }
    else
    {
        m_EditView->SetFrame(pal::Rect{{0, y - 40}, {kb.size.width, 40}});
        pal::Rect f = m_InputView->Frame();
        f.size.width = kb.size.width - 154;
        m_InputView->SetFrame(f);
    }
    UpdateInputHidden();
}

void KeyboardDelegate::TextInputDone()
{
    if (!m_Rotating)
        Hide();
}

void KeyboardDelegate::TextInputCancel()
{
    // Hide also sets m_Done, so a canceled session reports both Done and Canceled. Callers must
    // test Canceled to tell them apart.
    m_Canceled = true;
    Hide();
}

bool KeyboardDelegate::TextFieldShouldReturn()
{
    Hide();
    return true;
}

bool KeyboardDelegate::TextViewShouldBeginEditing()
{
    m_TextView->inputAccessoryView = m_ViewToolbar;
    return true;
}

// One emoji refuses the whole replacement, so a paste of mixed text is dropped entirely rather
// than filtered.
bool KeyboardDelegate::ShouldChangeText(const std::u16string& replacement) const { return !TextContainsEmoji(replacement); }

void KeyboardDelegate::KeyboardDidShow(const pal::Notification& n)
{
    pal::Rect frame;
    if (!m_InputView || !FrameFromNotification(n, frame))
        return;
    frame = ToRenderingView(frame);
    PositionInput(frame, frame.origin.x, frame.origin.y);
    m_VisibleState = 1;
}

void KeyboardDelegate::KeyboardDidChangeFrame(const pal::Notification& n)
{
    pal::Rect frame;
    if (!FrameFromNotification(n, frame))
        return;
    frame = ToRenderingView(frame);
    pal::View* v = RenderingView();
    const double height = v ? v->Bounds().size.height : 0;
    // A keyboard whose top is at or below the view's bottom edge is off screen. In a view 480
    // high, a frame at y 480 hides the input and one at y 264 repositions it. Without a rendering
    // view the height is 0.
    if (frame.origin.y >= height)
        SystemHideKeyboard();
    else
        PositionInput(frame, frame.origin.x, frame.origin.y);
}

void KeyboardDelegate::KeyboardWillHide() { SystemHideKeyboard(); }

void KeyboardDelegate::KeyboardDidHide()
{
    // State 0 is preserved, so a late notice from the previous keyboard cannot undo a
    // KeyboardResetState.
    if (m_VisibleState != 0)
        m_VisibleState = 3;
}

void KeyboardDelegate::StartReorientation()
{
    if (!s_Keyboard || !s_Keyboard->Active())
        return;
    // Set first: the field's end of editing during this hide is not a Done.
    s_Keyboard->m_Rotating = true;
    // HideUI rather than Hide, which would set m_Done and end the session in the middle of a
    // rotation.
    s_Keyboard->HideUI();
}

void KeyboardDelegate::FinishReorientation()
{
    if (!s_Keyboard || !s_Keyboard->m_Rotating)
        return;
    // Shows the same editor again with its text intact. An inactive keyboard never set m_Rotating,
    // so it is not opened by a rotation.
    s_Keyboard->ShowUI();
    s_Keyboard->m_Rotating = false;
}

// ---------------------------------------------------------------- the engine's calls

void KeyboardOpen(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text, const char* placeholder)
{
    KeyboardParams p;
    p.text = text;
    p.placeholder = placeholder;
    p.keyboardType = type;
    p.autocorrectionType = autocorrection ? 0 : 1;
    p.keyboardAppearance = alert ? 1 : 0;
    p.multiline = multiline;
    p.secure = secure;
    KeyboardDelegate::Instance().SetKeyboardParams(p);
}

// This call, KeyboardOpen and KeyboardSetText create the controller when there is none. The calls
// that show, hide or query it do nothing or return an empty or false result instead.
void KeyboardResetState() { KeyboardDelegate::Instance().SetVisibleState(0); }
void KeyboardShow() { if (s_Keyboard) s_Keyboard->Show(); }
void KeyboardHide() { if (s_Keyboard) s_Keyboard->Hide(); }
void KeyboardSetText(const char* utf8) { KeyboardDelegate::Instance().SetText(utf8 ? utf8 : ""); }
std::string KeyboardGetText() { return s_Keyboard ? s_Keyboard->GetText() : std::string(); }
bool KeyboardIsActive() { return s_Keyboard && s_Keyboard->Active(); }
bool KeyboardIsDone() { return s_Keyboard && s_Keyboard->Done(); }
bool KeyboardWasCanceled() { return s_Keyboard && s_Keyboard->Canceled(); }

void KeyboardSetInputHidden(bool hidden)
{
    s_HideInputSetting = hidden;
    s_HideInputChanged = true;
    // With no active keyboard the setting just waits. The next SetKeyboardParams reads it, as does
    // the next PositionInput through the changed flag.
    if (KeyboardIsActive())
        s_Keyboard->UpdateInputHidden();
}

void InstallKeyboardShellFunctions()
{
    KeyboardShellFunctions& k = GetKeyboardShellFunctions();
    k.open = &KeyboardOpen;
    k.resetState = &KeyboardResetState;
    k.show = &KeyboardShow;
    k.hide = &KeyboardHide;
    k.setText = &KeyboardSetText;
    k.getText = &KeyboardGetText;
    k.isActive = &KeyboardIsActive;
    k.isDone = &KeyboardIsDone;
    k.wasCanceled = &KeyboardWasCanceled;
    k.setInputHidden = &KeyboardSetInputHidden;
}
