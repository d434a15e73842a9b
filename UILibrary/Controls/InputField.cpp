#include "UILibrary/Controls/InputField.h"

#include <algorithm>
#include <cwctype>

#include "ScriptApi/Application.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/Input.h"
#include "UILibrary/EventSystem/EventSystem.h"

namespace OrvanEngine::UI
{
namespace
{
// What delimits a word for control-arrow movement.
constexpr std::u16string_view kSeparators = u" .,\t\r\n";
// The characters an e-mail address may hold besides letters, digits, '@' and '.'.
constexpr std::u16string_view kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";
constexpr const char* kSelectAllCommand = "SelectAll";

bool Contains(std::u16string_view s, char16_t c) { return s.find(c) != std::u16string_view::npos; }
bool IsLetter(char16_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }
bool IsLower(char16_t c) { return std::iswlower(static_cast<wint_t>(c)) != 0; }
bool IsUpper(char16_t c) { return std::iswupper(static_cast<wint_t>(c)) != 0; }
char16_t ToUpper(char16_t c) { return static_cast<char16_t>(std::towupper(static_cast<wint_t>(c))); }
char16_t ToLower(char16_t c) { return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c))); }

int32_t Platform() { return static_cast<int32_t>(Application::get_platform()); }

// Lines of the value, split at line feeds: where each starts.
std::vector<int32_t> LineStarts(const std::u16string& text)
{
    std::vector<int32_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n')
            starts.push_back(static_cast<int32_t>(i + 1));
    return starts;
}

int32_t LineOf(const std::vector<int32_t>& starts, int32_t index)
{
    return static_cast<int32_t>(std::upper_bound(starts.begin(), starts.end(), index) - starts.begin()) - 1;
}
} // namespace

// ---- settings ----

void InputField::set_contentType(ContentType value)
{
    if (m_ContentType == value)
        return;
    m_ContentType = value;
    EnforceContentType();
}

void InputField::set_lineType(LineType value)
{
    if (m_LineType == value)
        return;
    m_LineType = value;
    SetToCustomIfContentTypeIsNot({ContentType::Standard, ContentType::Autocorrected});
}

void InputField::set_inputType(InputType value)
{
    if (m_InputType == value)
        return;
    m_InputType = value;
    SetToCustom();
}

void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (m_KeyboardType == value)
        return;
    m_KeyboardType = value;
    SetToCustom();
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (m_CharacterValidation == value)
        return;
    m_CharacterValidation = value;
    SetToCustom();
}

void InputField::set_characterLimit(int32_t value)
{
    value = std::max(0, value);
    if (m_CharacterLimit == value)
        return;
    m_CharacterLimit = value;
    UpdateLabel();
}

void InputField::set_asteriskChar(char16_t value)
{
    if (m_AsteriskChar == value)
        return;
    m_AsteriskChar = value;
    UpdateLabel();
}

bool InputField::get_shouldHideMobileInput() const
{
    switch (Platform())
    {
        case 8: case 11: case 23: case 31:
            return m_HideMobileInput;
        default:
            return true;
    }
}

bool InputField::InPlaceEditing() { return !TouchScreenKeyboard::get_isSupported(); }
bool InputField::ShouldActivateOnSelect() const { return Platform() != 31; }

void InputField::EnforceContentType()
{
    using T = TouchScreenKeyboardType;
    switch (m_ContentType)
    {
        case ContentType::Standard:
            m_InputType = InputType::Standard, m_KeyboardType = T::Default, m_CharacterValidation = CharacterValidation::None;
            break;
        case ContentType::Autocorrected:
            m_InputType = InputType::AutoCorrect, m_KeyboardType = T::Default, m_CharacterValidation = CharacterValidation::None;
            break;
        case ContentType::IntegerNumber:
            m_LineType = LineType::SingleLine, m_InputType = InputType::Standard, m_KeyboardType = T::NumberPad,
            m_CharacterValidation = CharacterValidation::Integer;
            break;
        case ContentType::DecimalNumber:
            m_LineType = LineType::SingleLine, m_InputType = InputType::Standard, m_KeyboardType = T::NumbersAndPunctuation,
            m_CharacterValidation = CharacterValidation::Decimal;
            break;
        case ContentType::Alphanumeric:
            m_LineType = LineType::SingleLine, m_InputType = InputType::Standard, m_KeyboardType = T::ASCIICapable,
            m_CharacterValidation = CharacterValidation::Alphanumeric;
            break;
        case ContentType::Name:
            m_LineType = LineType::SingleLine, m_InputType = InputType::Standard, m_KeyboardType = T::Default,
            m_CharacterValidation = CharacterValidation::Name;
            break;
        case ContentType::EmailAddress:
            m_LineType = LineType::SingleLine, m_InputType = InputType::Standard, m_KeyboardType = T::EmailAddress,
            m_CharacterValidation = CharacterValidation::EmailAddress;
            break;
        case ContentType::Password:
            m_LineType = LineType::SingleLine, m_InputType = InputType::Password, m_KeyboardType = T::Default,
            m_CharacterValidation = CharacterValidation::None;
            break;
        case ContentType::Pin:
            m_LineType = LineType::SingleLine, m_InputType = InputType::Password, m_KeyboardType = T::NumberPad,
            m_CharacterValidation = CharacterValidation::Integer;
            break;
        case ContentType::Custom:
            break;
    }
}

void InputField::SetToCustom()
{
    if (m_ContentType == ContentType::Custom)
        return;
    m_ContentType = ContentType::Custom;
}

void InputField::SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowed)
{
    if (m_ContentType == ContentType::Custom)
        return;
    for (ContentType t : allowed)
        if (m_ContentType == t)
            return;
    SetToCustom();
}

// ---- value and selection ----

int32_t InputField::CompositionLength() const
{
    Ref<String> composition = Input::get_compositionString();
    return composition ? composition->Length() : 0;
}

int32_t InputField::ClampPos(int32_t pos) const { return std::clamp(pos, 0, m_Text->Length()); }
int32_t InputField::caretPositionInternal() const { return m_CaretPosition + CompositionLength(); }
void InputField::set_caretPositionInternal(int32_t value) { m_CaretPosition = ClampPos(value); }
int32_t InputField::caretSelectPositionInternal() const { return m_CaretSelectPosition + CompositionLength(); }
void InputField::set_caretSelectPositionInternal(int32_t value) { m_CaretSelectPosition = ClampPos(value); }

void InputField::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

void InputField::set_selectionAnchorPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_CaretPosition = ClampPos(value);
}

void InputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_CaretSelectPosition = ClampPos(value);
}

Ref<String> InputField::get_clipboard() { return GUIUtility::get_systemCopyBuffer(); }
void InputField::set_clipboard(const Ref<String>& value) { GUIUtility::set_systemCopyBuffer(value); }

void InputField::set_text(const Ref<String>& value)
{
    if (value && value->Units() == Units())
        return;
    std::u16string incoming = value ? value->Units() : std::u16string();
    if (m_LineType == LineType::SingleLine)
        std::erase_if(incoming, [](char16_t c) { return c == u'\n' || c == u'\t'; });
    SetText(std::move(incoming));
}

void InputField::SetText(std::u16string value)
{
    const int32_t length = static_cast<int32_t>(value.size());
    if (m_OnValidateInput || m_CharacterValidation != CharacterValidation::None)
    {
        std::u16string built;
        // A copy: the callback may install another one while it runs.
        const OnValidateInput callback = m_OnValidateInput;
        m_CaretPosition = m_CaretSelectPosition = length;
        const int32_t count = m_CharacterLimit > 0 ? std::min(m_CharacterLimit, length) : length;
        for (int32_t i = 0; i < count; ++i)
        {
            char16_t c;
            if (callback)
                c = callback(String::NewUTF16(built), static_cast<int32_t>(built.size()), value[static_cast<size_t>(i)]);
            else
                c = Validate(built, static_cast<int32_t>(built.size()), value[static_cast<size_t>(i)]);
            if (c != 0)
                built.push_back(c);
        }
        m_Text = String::NewUTF16(built);
    }
    else
    {
        if (m_CharacterLimit > 0 && length > m_CharacterLimit)
            value.resize(static_cast<size_t>(m_CharacterLimit));
        m_Text = String::NewUTF16(value);
    }
    if (m_Keyboard)
        m_Keyboard->set_text(ToUTF8(m_Text));
    const int32_t newLength = m_Text->Length();
    if (m_CaretPosition > newLength)
        m_CaretPosition = m_CaretSelectPosition = newLength;
    else if (m_CaretSelectPosition > newLength)
        m_CaretSelectPosition = newLength;
    SendOnValueChanged();
    UpdateLabel();
}

char16_t InputField::Validate(const std::u16string& text, int32_t pos, char16_t ch) const
{
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
        return ch;
    const int32_t length = static_cast<int32_t>(text.size());
    auto at = [&](int32_t i, char16_t whenEmpty) { return length == 0 ? whenEmpty : text[static_cast<size_t>(std::clamp(i, 0, length - 1))]; };
    switch (m_CharacterValidation)
    {
        case CharacterValidation::Integer:
        case CharacterValidation::Decimal:
        {
            if (pos == 0 && length > 0 && text[0] == u'-')
                return 0;
            if (ch >= u'0' && ch <= u'9')
                return ch;
            if (ch == u'.' && m_CharacterValidation == CharacterValidation::Decimal && !Contains(text, u'.'))
                return ch;
            if (ch == u'-' && (pos == 0 || caretPositionInternal() == 0 || caretSelectPositionInternal() == 0))
                return ch;
            return 0;
        }
        case CharacterValidation::Alphanumeric:
            return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') ? ch : 0;
        case CharacterValidation::Name:
        {
            const char16_t here = at(pos, u' ');
            const char16_t next = at(pos + 1, u'\n');
            if (IsLetter(ch))
            {
                if (IsLower(ch) && here == u' ')
                    return ToUpper(ch);
                if (IsUpper(ch) && here != u' ' && here != u'\'')
                    return ToLower(ch);
                return ch;
            }
            if (ch == u' ')
                return here != u' ' && here != u'\'' && next != u' ' && next != u'\'' ? ch : 0;
            if (ch == u'\'')
                return here != u' ' && here != u'\'' && next != u'\'' && !Contains(text, u'\'') ? ch : 0;
            return 0;
        }
        case CharacterValidation::EmailAddress:
        {
            if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
                return ch;
            if (ch == u'@')
                return Contains(text, u'@') ? 0 : ch;
            if (Contains(kEmailSpecialCharacters, ch))
                return ch;
            if (ch == u'.')
            {
                const char16_t here = at(pos, u' ');
                const char16_t next = at(pos + 1, u'\n');
                return here != u'.' && next != u'.' ? ch : 0;
            }
            return 0;
        }
        default:
            return 0;
    }
}

void InputField::SendOnValueChanged()
{
    if (m_OnValueChanged)
        m_OnValueChanged->Invoke(m_Text);
}

void InputField::SendOnSubmit()
{
    if (m_OnEndEdit)
        m_OnEndEdit->Invoke(m_Text);
}

// ---- editing ----

void InputField::Append(const Ref<String>& input)
{
    if (m_ReadOnly || !InPlaceEditing() || !input)
        return;
    // Copied: an edit handler may assign a new value.
    const std::u16string units = input->Units();
    for (char16_t c : units)
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            Append(c);
}

void InputField::Append(char16_t input)
{
    if (m_ReadOnly || !InPlaceEditing())
        return;
    if (const OnValidateInput callback = m_OnValidateInput)
        input = callback(m_Text, caretPositionInternal(), input);
    else if (m_CharacterValidation != CharacterValidation::None)
        input = Validate(Units(), caretPositionInternal(), input);
    if (input == 0)
        return;
    Insert(input);
}

void InputField::Insert(char16_t c)
{
    if (m_ReadOnly)
        return;
    Delete();
    if (m_CharacterLimit > 0 && m_Text->Length() >= m_CharacterLimit)
        return;
    std::u16string units = Units();
    units.insert(static_cast<size_t>(std::clamp(m_CaretPosition, 0, static_cast<int32_t>(units.size()))), 1, c);
    m_Text = String::NewUTF16(units);
    const int32_t next = caretPositionInternal() + 1;
    set_caretPositionInternal(next);
    set_caretSelectPositionInternal(next);
    SendOnValueChanged();
}

void InputField::Delete()
{
    if (m_ReadOnly || !hasSelection())
        return;
    const int32_t a = caretPositionInternal();
    const int32_t b = caretSelectPositionInternal();
    const int32_t length = m_Text->Length();
    const int32_t start = std::clamp(std::min(a, b), 0, length);
    const int32_t end = std::clamp(std::max(a, b), 0, length);
    std::u16string units = Units();
    units.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    m_Text = String::NewUTF16(units);
    set_caretPositionInternal(start);
    set_caretSelectPositionInternal(start);
}

void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    if (hasSelection())
        Delete();
    else
    {
        const int32_t pos = caretPositionInternal();
        if (pos <= 0 || pos > m_Text->Length())
            return;
        std::u16string units = Units();
        units.erase(static_cast<size_t>(pos - 1), 1);
        m_Text = String::NewUTF16(units);
        set_caretPositionInternal(pos - 1);
        set_caretSelectPositionInternal(pos - 1);
    }
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::ForwardSpace()
{
    if (m_ReadOnly)
        return;
    if (hasSelection())
        Delete();
    else
    {
        const int32_t pos = caretPositionInternal();
        if (pos < 0 || pos >= m_Text->Length())
            return;
        std::u16string units = Units();
        units.erase(static_cast<size_t>(pos), 1);
        m_Text = String::NewUTF16(units);
    }
    SendOnValueChanged();
    UpdateLabel();
}

Ref<String> InputField::GetSelectedString() const
{
    if (!hasSelection())
        return String::New("");
    const int32_t length = m_Text->Length();
    const int32_t start = std::clamp(std::min(caretPositionInternal(), caretSelectPositionInternal()), 0, length);
    const int32_t end = std::clamp(std::max(caretPositionInternal(), caretSelectPositionInternal()), 0, length);
    return String::NewUTF16(std::u16string_view(Units()).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

int32_t InputField::FindNextWordBegin() const
{
    const int32_t length = m_Text->Length();
    if (caretSelectPositionInternal() + 1 >= length)
        return length;
    const size_t found = Units().find_first_of(kSeparators, static_cast<size_t>(caretSelectPositionInternal() + 1));
    return found == std::u16string::npos ? length : static_cast<int32_t>(found) + 1;
}

int32_t InputField::FindPrevWordBegin() const
{
    const int32_t from = caretSelectPositionInternal() - 2;
    if (from < 0)
        return 0;
    const size_t found = Units().find_last_of(kSeparators, static_cast<size_t>(std::min(from, m_Text->Length() - 1)));
    return found == std::u16string::npos ? 0 : static_cast<int32_t>(found) + 1;
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    if (hasSelection() && !shift)
    {
        const int32_t to = std::max(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(to);
        set_caretSelectPositionInternal(to);
        return;
    }
    const int32_t target = ctrl ? FindNextWordBegin() : caretSelectPositionInternal() + 1;
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(target);
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    if (hasSelection() && !shift)
    {
        const int32_t to = std::min(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(to);
        set_caretSelectPositionInternal(to);
        return;
    }
    const int32_t target = ctrl ? FindPrevWordBegin() : caretSelectPositionInternal() - 1;
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(target);
}

// Lines are the value's own lines (split at line feeds), and the column stands in
// for the horizontal position: the drawing side has no layout of the whole value.
void InputField::MoveUp(bool shift)
{
    if (hasSelection() && !shift)
    {
        const int32_t to = std::min(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(to);
        set_caretSelectPositionInternal(to);
    }
    int32_t target = 0;
    if (get_multiLine())
    {
        const std::vector<int32_t> starts = LineStarts(Units());
        const int32_t index = std::clamp(caretSelectPositionInternal(), 0, m_Text->Length());
        const int32_t line = LineOf(starts, index);
        if (line > 0)
        {
            const int32_t column = index - starts[static_cast<size_t>(line)];
            const int32_t previousEnd = starts[static_cast<size_t>(line)] - 1;
            target = std::min(starts[static_cast<size_t>(line - 1)] + column, previousEnd);
        }
    }
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(target);
}

void InputField::MoveDown(bool shift)
{
    if (hasSelection() && !shift)
    {
        const int32_t to = std::max(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(to);
        set_caretSelectPositionInternal(to);
    }
    const int32_t length = m_Text->Length();
    int32_t target = length;
    if (get_multiLine())
    {
        const std::vector<int32_t> starts = LineStarts(Units());
        const int32_t index = std::clamp(caretSelectPositionInternal(), 0, length);
        const int32_t line = LineOf(starts, index);
        if (line + 1 < static_cast<int32_t>(starts.size()))
        {
            const int32_t column = index - starts[static_cast<size_t>(line)];
            const int32_t nextEnd = line + 2 < static_cast<int32_t>(starts.size()) ? starts[static_cast<size_t>(line + 2)] - 1 : length;
            target = std::min(starts[static_cast<size_t>(line + 1)] + column, nextEnd);
        }
    }
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(target);
}

void InputField::SelectAll()
{
    set_caretPositionInternal(m_Text->Length());
    set_caretSelectPositionInternal(0);
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t position = m_Text->Length();
    if (shift)
        set_caretSelectPositionInternal(position);
    else
    {
        set_caretPositionInternal(position);
        set_caretSelectPositionInternal(caretPositionInternal());
    }
    UpdateLabel();
}

void InputField::MoveTextStart(bool shift)
{
    if (shift)
        set_caretSelectPositionInternal(0);
    else
    {
        set_caretPositionInternal(0);
        set_caretSelectPositionInternal(caretPositionInternal());
    }
    UpdateLabel();
}

bool InputField::IsValidChar(char16_t c) const
{
    if (c == 127)
        return false;
    if (c == u'\t' || c == u'\n')
        return true;
    IText* text = AsText(m_TextComponent);
    Ref<Font> font = text ? text->get_font() : nullptr;
    return font && font->HasCharacter(c);
}

InputField::EditState InputField::KeyPressed(const Ref<Event>& e)
{
    const int32_t modifiers = e->get_modifiers();
    const int32_t platform = Platform();
    const bool ctrl = (platform == 0 || platform == 1) ? (modifiers & static_cast<int32_t>(EventModifiers::Command)) != 0
                                                       : (modifiers & static_cast<int32_t>(EventModifiers::Control)) != 0;
    const bool shift = (modifiers & static_cast<int32_t>(EventModifiers::Shift)) != 0;
    const bool alt = (modifiers & static_cast<int32_t>(EventModifiers::Alt)) != 0;
    const bool ctrlOnly = ctrl && !alt && !shift;
    switch (e->get_keyCode())
    {
        case 8: Backspace(); return EditState::Continue;
        case 127: ForwardSpace(); return EditState::Continue;
        case 278: MoveTextStart(shift); return EditState::Continue;
        case 279: MoveTextEnd(shift); return EditState::Continue;
        case 97:
            if (ctrlOnly)
            {
                SelectAll();
                return EditState::Continue;
            }
            break;
        case 99:
            if (ctrlOnly)
            {
                set_clipboard(m_InputType != InputType::Password ? GetSelectedString() : String::New(""));
                return EditState::Continue;
            }
            break;
        case 118:
            if (ctrlOnly)
            {
                Append(get_clipboard());
                return EditState::Continue;
            }
            break;
        case 120:
            if (ctrlOnly)
            {
                set_clipboard(m_InputType != InputType::Password ? GetSelectedString() : String::New(""));
                Delete();
                SendOnValueChanged();
                UpdateLabel();
                return EditState::Continue;
            }
            break;
        case 276: MoveLeft(shift, ctrl); return EditState::Continue;
        case 275: MoveRight(shift, ctrl); return EditState::Continue;
        case 273: MoveUp(shift); return EditState::Continue;
        case 274: MoveDown(shift); return EditState::Continue;
        case 13:
        case 271:
            if (m_LineType != LineType::MultiLineNewline)
                return EditState::Finish;
            break;
        case 27:
            m_WasCanceled = true;
            return EditState::Finish;
        default:
            break;
    }
    char16_t c = e->get_character();
    if (!get_multiLine() && (c == u'\t' || c == u'\r' || c == u'\n'))
        return EditState::Continue;
    if (c == u'\r' || c == 3)
        c = u'\n';
    if (IsValidChar(c))
        Append(c);
    if (c == 0 && CompositionLength() > 0)
        UpdateLabel();
    return EditState::Continue;
}

void InputField::OnUpdateSelected(const Ref<BaseEventData>& eventData)
{
    if (!get_isFocused())
        return;
    bool consumed = false;
    // The event object is kept; a handler run from an edit may deactivate the field.
    const Ref<Event> e = m_ProcessingEvent;
    while (Event::PopEvent(e))
    {
        if (e->get_rawType() == EventType::KeyDown)
        {
            consumed = true;
            if (KeyPressed(e) == EditState::Finish)
            {
                DeactivateInputField();
                break;
            }
        }
        else if ((e->get_type() == EventType::ValidateCommand || e->get_type() == EventType::ExecuteCommand) &&
                 ToUTF8(e->get_commandName()) == kSelectAllCommand)
        {
            SelectAll();
            consumed = true;
        }
    }
    if (consumed)
        UpdateLabel();
    if (eventData)
        eventData->Use();
}

// ---- focus ----

void InputField::ActivateInputField()
{
    IText* text = AsText(m_TextComponent);
    if (!text || !text->get_font() || !IsActive() || !IsInteractable())
        return;
    if (get_isFocused() && m_Keyboard && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(ToUTF8(m_Text));
    }
    m_ShouldActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal()
{
    Ref<EventSystem> system = EventSystem::get_current();
    if (!system)
        return;
    if (system->get_currentSelectedGameObject() != get_gameObject())
        system->SetSelectedGameObject(get_gameObject());
    if (TouchScreenKeyboard::get_isSupported())
    {
        if (Input::get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        const std::string value = ToUTF8(m_Text);
        if (m_InputType == InputType::Password)
            m_Keyboard = TouchScreenKeyboard::Open(value, m_KeyboardType, false, get_multiLine(), true, false, "");
        else
            m_Keyboard = TouchScreenKeyboard::Open(value, m_KeyboardType, m_InputType == InputType::AutoCorrect, get_multiLine(), false, false, "");
        MoveTextEnd(false);
    }
    else
    {
        Input::set_imeCompositionMode(IMECompositionMode::On);
        SelectAll();
    }
    m_AllowInput = true;
    m_OriginalText = m_Text;
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
}

void InputField::LateUpdate()
{
    if (m_ShouldActivateNextUpdate)
    {
        if (!get_isFocused())
        {
            ActivateInputFieldInternal();
            m_ShouldActivateNextUpdate = false;
            return;
        }
        m_ShouldActivateNextUpdate = false;
    }
    if (InPlaceEditing() || !get_isFocused())
        return;
    if (!m_Keyboard || !m_Keyboard->get_active())
    {
        // Held here: a value-changed handler may end the edit and drop the field's handle.
        if (const Ref<TouchScreenKeyboard> keyboard = m_Keyboard)
        {
            if (!m_ReadOnly)
                set_text(keyboard->get_text());
            if (keyboard->get_wasCanceled())
                m_WasCanceled = true;
        }
        OnDeselect(nullptr);
        return;
    }
    // Held here: the validation callback is outside code and may end the edit.
    const Ref<TouchScreenKeyboard> keyboard = m_Keyboard;
    const Ref<String> typed = keyboard->get_text();
    if (typed && typed->Units() != Units())
    {
        if (m_ReadOnly)
            keyboard->set_text(ToUTF8(m_Text));
        else
        {
            std::u16string built;
            const OnValidateInput callback = m_OnValidateInput;
            for (char16_t c : typed->Units())
            {
                if (c == u'\r' || c == 3)
                    c = u'\n';
                if (callback)
                    c = callback(String::NewUTF16(built), static_cast<int32_t>(built.size()), c);
                else if (m_CharacterValidation != CharacterValidation::None)
                    c = Validate(built, static_cast<int32_t>(built.size()), c);
                if (m_LineType == LineType::MultiLineSubmit && c == u'\n')
                {
                    m_Text = String::NewUTF16(built);
                    keyboard->set_text(ToUTF8(m_Text));
                    OnDeselect(nullptr);
                    return;
                }
                if (c != 0)
                    built.push_back(c);
            }
            if (m_CharacterLimit > 0 && static_cast<int32_t>(built.size()) > m_CharacterLimit)
                built.resize(static_cast<size_t>(m_CharacterLimit));
            m_Text = String::NewUTF16(built);
            set_caretSelectPositionInternal(m_Text->Length());
            set_caretPositionInternal(m_Text->Length());
            if (built != typed->Units())
                keyboard->set_text(ToUTF8(m_Text));
            SendOnValueChanged();
            UpdateLabel();
        }
    }
    // Re-read: a value-changed handler may have closed the keyboard.
    if (m_Keyboard && m_Keyboard->get_done())
    {
        if (m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(nullptr);
    }
}

void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    m_AllowInput = false;
    if (Ref<Behaviour> placeholder = m_Placeholder.As<Behaviour>())
        placeholder->set_enabled(m_Text->Length() == 0);
    if (m_TextComponent && IsInteractable())
    {
        if (m_WasCanceled)
            set_text(m_OriginalText);
        if (m_Keyboard)
        {
            m_Keyboard->set_active(false);
            m_Keyboard = nullptr;
        }
        m_CaretPosition = m_CaretSelectPosition = 0;
        SendOnSubmit();
        Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    CanvasUpdates().RegisterCanvasElementForGraphicRebuild(this);
}

void InputField::OnSelect(const Ref<BaseEventData>& eventData)
{
    Selectable::OnSelect(eventData);
    if (ShouldActivateOnSelect())
        ActivateInputField();
}

void InputField::OnDeselect(const Ref<BaseEventData>& eventData)
{
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnPointerClick(const Ref<PointerEventData>& eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    ActivateInputField();
}

void InputField::OnSubmit(const Ref<BaseEventData>&)
{
    if (!IsActive() || !IsInteractable())
        return;
    if (!get_isFocused())
        m_ShouldActivateNextUpdate = true;
}

bool InputField::MayDrag(const Ref<PointerEventData>& eventData) const
{
    return IsActive() && IsInteractable() && eventData->button == PointerEventData::InputButton::Left && m_TextComponent && !m_Keyboard;
}

void InputField::OnPointerDown(const Ref<PointerEventData>& eventData)
{
    if (!MayDrag(eventData))
        return;
    if (Ref<EventSystem> system = EventSystem::get_current())
        system->SetSelectedGameObject(get_gameObject(), eventData);
    Selectable::OnPointerDown(eventData);
    if (!InPlaceEditing() && (!m_Keyboard || !m_Keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    UpdateLabel();
    eventData->Use();
}

void InputField::OnBeginDrag(const Ref<PointerEventData>& eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnDrag(const Ref<PointerEventData>& eventData)
{
    if (MayDrag(eventData))
        eventData->Use();
}

void InputField::OnEndDrag(const Ref<PointerEventData>& eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::DoStateTransition(SelectionState state, bool instant)
{
    if (m_HasDoneFocusTransition)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    if (!m_Text)
        m_Text = String::New("");
    m_DrawStart = 0;
    m_DrawEnd = m_Text->Length();
    UpdateLabel();
}

void InputField::OnDisable()
{
    DeactivateInputField();
    CanvasUpdates().UnRegisterCanvasElementForRebuild(this);
    Selectable::OnDisable();
}

// ---- the label ----

void InputField::UpdateLabel()
{
    IText* text = AsText(m_TextComponent);
    if (!text || !text->get_font() || m_PreventFontCallback)
        return;
    m_PreventFontCallback = true;
    std::u16string full = Units();
    if (Ref<String> composition = Input::get_compositionString(); composition && composition->Length() > 0)
        full.insert(static_cast<size_t>(std::clamp(m_CaretPosition, 0, static_cast<int32_t>(full.size()))), composition->Units());
    std::u16string processed = m_InputType == InputType::Password ? std::u16string(full.size(), m_AsteriskChar) : full;
    if (Ref<Behaviour> placeholder = m_Placeholder.As<Behaviour>())
        placeholder->set_enabled(full.empty());
    // The window is the whole value: the drawing side lays out no more than the label.
    m_DrawStart = 0;
    m_DrawEnd = static_cast<int32_t>(processed.size());
    if (!full.empty())
        SetCaretVisible();
    text->set_text(String::NewUTF16(processed));
    CanvasUpdates().RegisterCanvasElementForGraphicRebuild(this);
    m_PreventFontCallback = false;
}
} // namespace OrvanEngine::UI
