/*
 * Edits one UTF-16 string from key events, the clipboard, pointer drags or a touch keyboard, and
 * shows it through a text component and a separate caret mesh. Activation sets a flag that
 * LateUpdate acts on; from then on OnUpdateSelected reads keys, or LateUpdate polls the touch
 * keyboard. Edits replace m_Text and move an anchor and a focus position, whose difference is the
 * selection. UpdateLabel lays out the whole value, picks the window from m_DrawStart to m_DrawEnd
 * and marks the geometry dirty, and Rebuild then draws caret or highlight. DeactivateInputField
 * ends the edit and reports it.
 */
#include "UILibrary/Controls/InputField.h"

#include <algorithm>
#include <cwctype>

#include <cmath>

#include "ScriptApi/Application.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Time.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/VertexHelper.h"
#include "UILibrary/Layout/LayoutUtility.h"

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
// These go through the C library, so the answer for letters outside ASCII depends on the current C
// locale. They take one UTF-16 unit, so the halves of a surrogate pair are judged separately.
bool IsLetter(char16_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }
bool IsLower(char16_t c) { return std::iswlower(static_cast<wint_t>(c)) != 0; }
bool IsUpper(char16_t c) { return std::iswupper(static_cast<wint_t>(c)) != 0; }
char16_t ToUpper(char16_t c) { return static_cast<char16_t>(std::towupper(static_cast<wint_t>(c))); }
char16_t ToLower(char16_t c) { return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c))); }

int32_t Platform() { return static_cast<int32_t>(Application::get_platform()); }

// The name of the caret's own object: the field's name and this.
constexpr const char* kCaretSuffix = " Input Caret";
// Not saved with the scene, not shown in the editor's lists.
constexpr int32_t kCaretHideFlags = 52;

// Where in its rectangle a text of the alignment is anchored.
Vector2 FieldTextAnchorPivot(TextAnchor anchor)
{
    // The nine anchors are numbered row by row from the top left, so the remainder gives the
    // column and the quotient the row. Value 5 gives x = 2 * 0.5 = 1 and y = 1 - 1 * 0.5 = 0.5,
    // the middle of the right edge.
    const int32_t a = static_cast<int32_t>(anchor);
    const float x = (a % 3) * 0.5f;
    const float y = 1.0f - (a / 3) * 0.5f;
    return Vector2(x, y);
}

// Neither helper tests the index; it has to lie within the generator's own character or line
// count.
UICharInfo CharAt(const Ref<TextGenerator>& gen, int32_t i) { return (*gen->get_characters())[i]; }
UILineInfo LineAt(const Ref<TextGenerator>& gen, int32_t i) { return (*gen->get_lines())[i]; }

// The line of the character: the first whose next line starts after it, else the last.
int32_t DetermineCharacterLine(int32_t charPos, const Ref<TextGenerator>& gen)
{
    const int32_t count = gen->get_lineCount();
    for (int32_t i = 0; i < count - 1; ++i)
        if (LineAt(gen, i + 1).startCharIdx > charPos)
            return i;
    return count - 1;
}

int32_t GetLineStartPosition(const Ref<TextGenerator>& gen, int32_t line)
{
    // A line out of range is pulled to the nearest real one. There must be at least one line,
    // since clamping needs an upper bound that is not below the lower.
    line = std::clamp(line, 0, gen->get_lineCount() - 1);
    return LineAt(gen, line).startCharIdx;
}

int32_t GetLineEndPosition(const Ref<TextGenerator>& gen, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < gen->get_lineCount())
        return LineAt(gen, line + 1).startCharIdx - 1;
    return gen->get_characterCountVisible();
}
} // namespace

// ---- settings ----

void InputField::set_contentType(ContentType value)
{
    // Only the settings change here. Text already in the field is not checked again under the new
    // rules until it is next set or edited.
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
    // The presets for these two types leave the line type alone, so changing it does not
    // contradict them. Other presets fix it, and the field then becomes Custom.
    SetToCustomIfContentTypeIsNot({ContentType::Standard, ContentType::Autocorrected});
}

// A preset decides this setting, so changing it by hand means the content type no longer describes
// the field and falls to Custom. The keyboard type and the validation below follow the same rule.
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
    // A negative limit becomes 0, which means no limit. Text that is already longer is not
    // shortened here; the limit is applied when text is set, typed or read from the keyboard.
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
    // On the listed platforms the field's own setting decides. Elsewhere the answer is true
    // whatever the setting, so UpdateGeometry goes on to draw the caret itself.
    switch (Platform())
    {
        case 8: case 11: case 23: case 31:
            return m_HideMobileInput;
        default:
            return true;
    }
}

// Divides the two ways of editing: true lets Append take characters from key events, false makes
// LateUpdate read them from the touch keyboard.
bool InputField::InPlaceEditing() { return !TouchScreenKeyboard::get_isSupported(); }
// Where this is false, selecting the field does not begin an edit by itself; a click or a submit
// still does.
bool InputField::ShouldActivateOnSelect() const { return Platform() != 31; }

// Writes the fields directly and not through their setters, because those setters would turn the
// content type just chosen into Custom.
void InputField::EnforceContentType()
{
    using T = TouchScreenKeyboardType;
    switch (m_ContentType)
    {
        // The line type is left as it was, here and for Autocorrected; the other presets except
        // Custom force a single line.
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
        // Custom has no preset, so the settings stay as they were last left.
        case ContentType::Custom:
            break;
    }
}

// Changes the label alone: the settings of the former preset remain and serve as the starting
// point of the custom ones.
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
    // The length of text an input method is still composing. It is shown in the label but is not
    // part of m_Text until it is committed; a null string counts as 0.
    Ref<String> composition = Input::get_compositionString();
    return composition ? composition->Length() : 0;
}

// A position lies between characters, so the length itself is valid: "abc" allows 0 to 3. m_Text
// must not be null, which OnEnable sees to.
int32_t InputField::ClampPos(int32_t pos) const { return std::clamp(pos, 0, m_Text->Length()); }
// The getters add the composition length and the setters store the plain position, so the two are
// not mirror images. With the caret stored at 2 and three characters being composed, the getter
// gives 5. Outside a composition both speak of the same number.
int32_t InputField::caretPositionInternal() const { return m_CaretPosition + CompositionLength(); }
void InputField::set_caretPositionInternal(int32_t value) { m_CaretPosition = ClampPos(value); }
int32_t InputField::caretSelectPositionInternal() const { return m_CaretSelectPosition + CompositionLength(); }
void InputField::set_caretSelectPositionInternal(int32_t value) { m_CaretSelectPosition = ClampPos(value); }

// Anchor and focus get the same position, which clears a selection.
void InputField::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

void InputField::set_selectionAnchorPosition(int32_t value)
{
    // Ignored during a composition, so that outside code cannot move the caret away from the text
    // being composed. The focus setter does the same.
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
    // An equal value stops here, before any event, so a value-changed handler that writes the same
    // text back does not loop. Null is treated as empty text and goes through even when the field
    // is already empty.
    if (value && value->Units() == Units())
        return;
    std::u16string incoming = value ? value->Units() : std::u16string();
    // Newlines and tabs are removed instead of causing a refusal: "a\nb" becomes "ab" in a
    // single-line field.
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
        // Validate accepts a minus sign when a caret is at 0, not only at position 0. Moving both
        // carets to the end first makes it judge by position: with Integer validation "1-2" then
        // becomes "12", where a caret left at 0 would let the minus through.
        m_CaretPosition = m_CaretSelectPosition = length;
        // The limit counts incoming characters before validation. With a limit of 3 and Integer
        // validation, "a1b2" is read as far as "a1b" and gives "1".
        const int32_t count = m_CharacterLimit > 0 ? std::min(m_CharacterLimit, length) : length;
        for (int32_t i = 0; i < count; ++i)
        {
            char16_t c;
            // A callback takes the place of the built-in validation. Either one may change the
            // character, or return 0 to drop it.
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
    // The keyboard gets the result as well; otherwise LateUpdate would find the two texts
    // different and take the keyboard's old one as new input.
    if (m_Keyboard)
        m_Keyboard->set_text(ToUTF8(m_Text));
    // Validation or the limit may have left less text than the carets assume. If the anchor is
    // past the end both go to the end; if just the focus is, the anchor keeps its place.
    const int32_t newLength = m_Text->Length();
    if (m_CaretPosition > newLength)
        m_CaretPosition = m_CaretSelectPosition = newLength;
    else if (m_CaretSelectPosition > newLength)
        m_CaretSelectPosition = newLength;
    // The handler may assign another value before the label is drawn. UpdateLabel reads m_Text
    // again, so what it shows is the latest value.
    SendOnValueChanged();
    UpdateLabel();
}

// Returns the character to insert, which may differ from the one given, or 0 to refuse it. The
// text is the value before insertion, and pos is where the character would go.
char16_t InputField::Validate(const std::u16string& text, int32_t pos, char16_t ch) const
{
    // A disabled component does not validate; characters pass unchanged.
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
        return ch;
    const int32_t length = static_cast<int32_t>(text.size());
    auto at = [&](int32_t i, char16_t whenEmpty) { return length == 0 ? whenEmpty : text[static_cast<size_t>(std::clamp(i, 0, length - 1))]; };
    switch (m_CharacterValidation)
    {
        case CharacterValidation::Integer:
        case CharacterValidation::Decimal:
        {
            // Nothing may go in front of a leading minus sign.
            if (pos == 0 && length > 0 && text[0] == u'-')
                return 0;
            if (ch >= u'0' && ch <= u'9')
                return ch;
            if (ch == u'.' && m_CharacterValidation == CharacterValidation::Decimal && !Contains(text, u'.'))
                return ch;
            // Looking at the carets as well lets a minus replace a selection that reaches the
            // start. With "123" selected by SelectAll the anchor is 3 and the focus 0, so the
            // minus is accepted and Insert then removes the old digits.
            if (ch == u'-' && (pos == 0 || caretPositionInternal() == 0 || caretSelectPositionInternal() == 0))
                return ch;
            return 0;
        }
        case CharacterValidation::Alphanumeric:
            return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') ? ch : 0;
        case CharacterValidation::Name:
        {
            // An empty text reads as a space here, so a first letter counts as the start of a
            // word. Typing "jOHN smith" gives "John Smith": 'j' follows a space and is raised, 'O'
            // follows a letter and is lowered.
            const char16_t here = at(pos, u' ');
            const char16_t next = at(pos + 1, u'\n');
            if (IsLetter(ch))
            {
                if (IsLower(ch) && here == u' ')
                    return ToUpper(ch);
                // After an apostrophe a capital is kept, so the 'B' of "O'Brien" survives; a small
                // letter there is left small.
                if (IsUpper(ch) && here != u' ' && here != u'\'')
                    return ToLower(ch);
                return ch;
            }
            // A space may not touch another space or an apostrophe, which also rules out a leading
            // space, because an empty text reads as one.
            if (ch == u' ')
                return here != u' ' && here != u'\'' && next != u' ' && next != u'\'' ? ch : 0;
            // At most one apostrophe in the whole name, and not at the start or after a space.
            if (ch == u'\'')
                return here != u' ' && here != u'\'' && next != u'\'' && !Contains(text, u'\'') ? ch : 0;
            return 0;
        }
        case CharacterValidation::EmailAddress:
        {
            if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
                return ch;
            // A second '@' is refused wherever it is typed.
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

// Raised by DeactivateInputField when an edit ends, also after a cancel; the text it carries is
// then the restored one.
void InputField::SendOnSubmit()
{
    if (m_OnEndEdit)
        m_OnEndEdit->Invoke(m_Text);
}

// ---- editing ----

void InputField::Append(const Ref<String>& input)
{
    // Control characters other than tab and line breaks are dropped. The rest go in one by one, so
    // validation and the limit apply to each, and a paste of five accepted characters raises five
    // value-changed events.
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
    // The validator sees the text and the caret as they are before the selection is removed, since
    // Insert deletes it afterwards.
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
    // The selection goes before the limit is tested, so a full field can still have text replaced:
    // with a limit of 3 and 'b' selected in "abc", two characters remain and the new one fits.
    Delete();
    if (m_CharacterLimit > 0 && m_Text->Length() >= m_CharacterLimit)
        return;
    std::u16string units = Units();
    units.insert(static_cast<size_t>(std::clamp(m_CaretPosition, 0, static_cast<int32_t>(units.size()))), 1, c);
    m_Text = String::NewUTF16(units);
    // Worked out once, before either setter runs, so that both ends receive the same position and
    // no selection appears.
    const int32_t next = caretPositionInternal() + 1;
    set_caretPositionInternal(next);
    set_caretSelectPositionInternal(next);
    // The label is not updated here. OnUpdateSelected does that once after it has handled the
    // waiting keys.
    SendOnValueChanged();
}

// Raises no event and leaves the label alone; callers do both when the edit is complete, so
// replacing a selection by typing is reported once.
void InputField::Delete()
{
    if (m_ReadOnly || !hasSelection())
        return;
    const int32_t a = caretPositionInternal();
    const int32_t b = caretSelectPositionInternal();
    const int32_t length = m_Text->Length();
    // The selection may run backwards, with the focus before the anchor. Anchor 5 and focus 2 give
    // start 2 and end 5: three characters go and both carets land on 2.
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
        // At the start of the text nothing is removed, and no event is raised.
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
        // Removes what follows the caret. The carets stay where they are, because the text to the
        // right closes up to them.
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
    // The selected part of the value itself, not of the masked or shortened label.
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
    // Looks for the next separator after the focus and returns the place just behind it. In "ab
    // cd" from 0 the search starts at 1, finds the space at 2 and gives 3; with no separator left
    // it gives the end.
    if (caretSelectPositionInternal() + 1 >= length)
        return length;
    const size_t found = Units().find_first_of(kSeparators, static_cast<size_t>(caretSelectPositionInternal() + 1));
    return found == std::u16string::npos ? length : static_cast<int32_t>(found) + 1;
}

int32_t InputField::FindPrevWordBegin() const
{
    // Starts two back to step over a separator directly before the caret. In "ab cd" from 5 the
    // search begins at 3, finds the space at 2 and gives 3; from 3 it begins at 1, finds none and
    // gives 0.
    const int32_t from = caretSelectPositionInternal() - 2;
    if (from < 0)
        return 0;
    const size_t found = Units().find_last_of(kSeparators, static_cast<size_t>(std::min(from, m_Text->Length() - 1)));
    return found == std::u16string::npos ? 0 : static_cast<int32_t>(found) + 1;
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    // Without shift, a selection collapses to its right end and the key does nothing more; the
    // caret does not also take a step.
    if (hasSelection() && !shift)
    {
        const int32_t to = std::max(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(to);
        set_caretSelectPositionInternal(to);
        return;
    }
    const int32_t target = ctrl ? FindNextWordBegin() : caretSelectPositionInternal() + 1;
    // The target may be one past the end, and the setter clamps it. With shift the anchor stays,
    // which is what extends or shrinks the selection.
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(target);
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    // Mirrors MoveRight: the selection collapses to its left end, and a target of -1 is clamped to
    // 0.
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

void InputField::MoveUp(bool shift)
{
    // Unlike the sideways moves this does not return after collapsing; the caret goes on to the
    // line above the selection's start.
    if (hasSelection() && !shift)
    {
        const int32_t to = std::min(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(to);
        set_caretSelectPositionInternal(to);
    }
    // With a single line there is nothing above, so the caret goes to the start of the text.
    // MoveDown goes to the end for the same reason.
    const int32_t target = get_multiLine() ? LineUpCharacterPosition(caretSelectPositionInternal(), true) : 0;
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(caretSelectPositionInternal());
}

void InputField::MoveDown(bool shift)
{
    if (hasSelection() && !shift)
    {
        const int32_t to = std::max(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(to);
        set_caretSelectPositionInternal(to);
    }
    const int32_t target = get_multiLine() ? LineDownCharacterPosition(caretSelectPositionInternal(), true) : m_Text->Length();
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(caretSelectPositionInternal());
}

// On the layout of the whole value: the nearest character of the line above that is
// not left of the index, or that line's last character.
int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    const Ref<TextGenerator> gen = cachedInputTextGenerator();
    // A position behind the last laid-out character has no coordinates to compare, so the move
    // ends at the start of the text.
    if (originalPos >= gen->get_characterCount())
        return 0;
    const UICharInfo originChar = CharAt(gen, originalPos);
    const int32_t originLine = DetermineCharacterLine(originalPos, gen);
    if (originLine <= 0)
        return goToFirstChar ? 0 : originalPos;
    // The last character of the line above, which bounds the search. With lines starting at 0 and
    // 6 it is 5; for characters 8 wide and a caret at x = 20, the first one not left of it is
    // index 3, at x = 24.
    const int32_t endCharIdx = LineAt(gen, originLine).startCharIdx - 1;
    for (int32_t i = LineAt(gen, originLine - 1).startCharIdx; i < endCharIdx; ++i)
        if (CharAt(gen, i).cursorPos.x >= originChar.cursorPos.x)
            return i;
    return endCharIdx;
}

int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    const Ref<TextGenerator> gen = cachedInputTextGenerator();
    // A position at or beyond the visible characters counts as being on the last line, so the move
    // goes to the end of the text.
    if (originalPos >= gen->get_characterCountVisible() || originalPos >= gen->get_characterCount())
        return m_Text->Length();
    const UICharInfo originChar = CharAt(gen, originalPos);
    const int32_t originLine = DetermineCharacterLine(originalPos, gen);
    if (originLine + 1 >= gen->get_lineCount())
        return goToLastChar ? m_Text->Length() : originalPos;
    const int32_t endCharIdx = GetLineEndPosition(gen, originLine + 1);
    // The second bound matters when the line below is the last: its end comes from the visible
    // count, and CharAt needs an index within the character count.
    for (int32_t i = LineAt(gen, originLine + 1).startCharIdx; i < endCharIdx && i < gen->get_characterCount(); ++i)
        if (CharAt(gen, i).cursorPos.x >= originChar.cursorPos.x)
            return i;
    return endCharIdx;
}

void InputField::SelectAll()
{
    // The anchor goes to the end and the focus to the start. UpdateLabel keeps the focus in view,
    // so a long text shows its beginning when it is selected.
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
        // Without shift the anchor comes along, so no selection remains.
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
    // Accepted without asking the font, which need not have a glyph for them. Other characters
    // need one, and without a text component or font they are refused.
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
    // Two platforms use the Command key for shortcuts, the others Control; the branches below see
    // just the result.
    const bool ctrl = (platform == 0 || platform == 1) ? (modifiers & static_cast<int32_t>(EventModifiers::Command)) != 0
                                                       : (modifiers & static_cast<int32_t>(EventModifiers::Control)) != 0;
    const bool shift = (modifiers & static_cast<int32_t>(EventModifiers::Shift)) != 0;
    const bool alt = (modifiers & static_cast<int32_t>(EventModifiers::Alt)) != 0;
    // With Alt or Shift held as well, the key goes on to the character path. That matters where
    // AltGr is reported as Control and Alt together, since such keys type characters.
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
                // A password field does not put its selection on the clipboard. Cut below treats
                // it the same way but still removes the text.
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
                // Delete reports nothing, so the event and the label update are made here.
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
            // In the MultiLineNewline type the key goes on to the character path and inserts a
            // line break; in the other types it ends the edit.
            if (m_LineType != LineType::MultiLineNewline)
                return EditState::Finish;
            break;
        case 27:
            // DeactivateInputField reads this mark and puts back the text from before the edit.
            m_WasCanceled = true;
            return EditState::Finish;
        default:
            break;
    }
    char16_t c = e->get_character();
    // In a single-line field these would put a tab or a line break into the value, so they are
    // swallowed.
    if (!get_multiLine() && (c == u'\t' || c == u'\r' || c == u'\n'))
        return EditState::Continue;
    if (c == u'\r' || c == 3)
        c = u'\n';
    if (IsValidChar(c))
        Append(c);
    // An event without a character during a composition can mean that the composed text changed,
    // so the label is drawn again to show it.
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
    // Takes the waiting events in one go, so several keys pressed within a frame are handled in
    // order. After a finishing key the loop stops and what follows stays in the queue.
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
            // The validating and the executing event both land here; selecting everything twice
            // gives the same result as once.
            SelectAll();
            consumed = true;
        }
    }
    // One update for the whole batch. Typed and pasted characters depend on it, as Append and
    // Insert do not redraw.
    if (consumed)
        UpdateLabel();
    if (eventData)
        eventData->Use();
}

// ---- focus ----

void InputField::ActivateInputField()
{
    // Makes a request only. Without a text component that has a font, or when inactive or not
    // interactable, the request is ignored.
    IText* text = AsText(m_TextComponent);
    if (!text || !text->get_font() || !IsActive() || !IsInteractable())
        return;
    // The field still has focus but its keyboard was closed: it is shown again with the current
    // text, without starting a new edit.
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
    // The field becomes the selected object first, because OnUpdateSelected is sent to the
    // selected object and typed keys arrive through it.
    if (system->get_currentSelectedGameObject() != get_gameObject())
        system->SetSelectedGameObject(get_gameObject());
    if (TouchScreenKeyboard::get_isSupported())
    {
        if (Input::get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        const std::string value = ToUTF8(m_Text);
        // A password is opened with autocorrection off and the secure entry flag on.
        if (m_InputType == InputType::Password)
            m_Keyboard = TouchScreenKeyboard::Open(value, m_KeyboardType, false, get_multiLine(), true, false, "");
        else
            m_Keyboard = TouchScreenKeyboard::Open(value, m_KeyboardType, m_InputType == InputType::AutoCorrect, get_multiLine(), false, false, "");
        // With a touch keyboard the caret starts at the end, while in-place editing selects the
        // whole text so that typing replaces it.
        MoveTextEnd(false);
    }
    else
    {
        Input::set_imeCompositionMode(IMECompositionMode::On);
        SelectAll();
    }
    // Must be set before the two calls below: SetCaretVisible returns at once without it, and
    // UpdateLabel would reset the drawn window to the whole text.
    m_AllowInput = true;
    // Holds a reference, not a copy. Edits here replace m_Text with a new string instead of
    // changing it, so this one keeps the earlier value for a cancel.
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
    // Restarting the period makes the caret visible right after an edit, instead of wherever the
    // blink happened to be.
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0.0f)
    {
        // The handle keeps a second blink from starting beside a running one. CaretBlink clears it
        // when it ends, and OnDisable clears it too.
        if (m_BlinkCoroutine.IsNullReference())
            m_BlinkCoroutine = StartCoroutine(CaretBlink());
    }
    else
        m_CaretVisible = true;
}

Enumerator InputField::CaretBlink()
{
    m_CaretVisible = true;
    co_yield nullptr;
    while (get_isFocused() && m_CaretBlinkRate > 0.0f)
    {
        // Every edit restarts the visible half of the period.
        const float blinkPeriod = 1.0f / m_CaretBlinkRate;
        // At a rate of 2 the period is 0.5 seconds and the caret shows for the first 0.25 of it.
        // Unscaled time keeps it blinking when game time is slowed or stopped.
        const bool blinkState = std::fmod(Time::get_unscaledTime() - m_BlinkStartTime, blinkPeriod) < blinkPeriod * 0.5f;
        if (m_CaretVisible != blinkState)
        {
            m_CaretVisible = blinkState;
            // With a selection the highlight is drawn instead of the caret, so a blink changes
            // nothing on screen and needs no rebuild.
            if (!hasSelection())
                MarkGeometryAsDirty();
        }
        co_yield nullptr;
    }
    m_BlinkCoroutine = nullptr;
}

void InputField::set_caretBlinkRate(float value)
{
    if (m_CaretBlinkRate == value)
        return;
    m_CaretBlinkRate = value;
    // A running blink reads the new rate by itself. The call is for the other cases: starting the
    // blink, or leaving the caret on when the rate is 0.
    if (m_AllowInput)
        SetCaretActive();
}

void InputField::set_caretWidth(int32_t value)
{
    if (m_CaretWidth == value)
        return;
    m_CaretWidth = value;
    MarkGeometryAsDirty();
}

Color InputField::get_caretColor() const
{
    // Unless a custom colour is switched on, the caret takes the text's colour and follows its
    // changes. The stored colour is also the fallback when there is no graphic.
    if (m_CustomCaretColor)
        return m_CaretColor;
    IGraphic* g = AsGraphic(m_TextComponent);
    return g ? g->get_color() : m_CaretColor;
}

void InputField::set_caretColor(Color value)
{
    if (m_CaretColor == value)
        return;
    m_CaretColor = value;
    MarkGeometryAsDirty();
}

void InputField::set_customCaretColor(bool value)
{
    if (m_CustomCaretColor == value)
        return;
    m_CustomCaretColor = value;
    MarkGeometryAsDirty();
}

void InputField::set_selectionColor(Color value)
{
    if (m_SelectionColor == value)
        return;
    m_SelectionColor = value;
    MarkGeometryAsDirty();
}

void InputField::LateUpdate()
{
    if (m_ShouldActivateNextUpdate)
    {
        if (!get_isFocused())
        {
            ActivateInputFieldInternal();
            // Cleared after the call, not before: selecting the object in there can come back
            // through OnSelect, which sets the flag again and would cause a needless second
            // activation request.
            m_ShouldActivateNextUpdate = false;
            return;
        }
        m_ShouldActivateNextUpdate = false;
    }
    // The rest deals with the touch keyboard; in-place editing gets its keys through
    // OnUpdateSelected.
    if (InPlaceEditing() || !get_isFocused())
        return;
    AssignPositioningIfNeeded();
    if (!m_Keyboard || !m_Keyboard->get_active())
    {
        // Held here: a value-changed handler may end the edit and drop the field's handle.
        if (const Ref<TouchScreenKeyboard> keyboard = m_Keyboard)
        {
            // The keyboard has closed, so its last text is taken over before the edit ends; a
            // read-only field keeps its own.
            if (!m_ReadOnly)
                set_text(keyboard->get_text());
            if (keyboard->get_wasCanceled())
                m_WasCanceled = true;
        }
        // No event caused this, so null is passed; the edit ends through the same path as losing
        // the selection.
        OnDeselect(nullptr);
        return;
    }
    // Held here: the validation callback is outside code and may end the edit.
    const Ref<TouchScreenKeyboard> keyboard = m_Keyboard;
    const Ref<String> typed = keyboard->get_text();
    if (typed && typed->Units() != Units())
    {
        // What was typed into a read-only field is undone by writing the value back to the
        // keyboard.
        if (m_ReadOnly)
            keyboard->set_text(ToUTF8(m_Text));
        else
        {
            std::u16string built;
            const OnValidateInput callback = m_OnValidateInput;
            // The keyboard's text is rebuilt from its start: each character is judged where it
            // lands, not against the caret of before the change (as SetText does).
            m_CaretPosition = m_CaretSelectPosition = static_cast<int32_t>(typed->Units().size());
            for (char16_t c : typed->Units())
            {
                if (c == u'\r' || c == 3)
                    c = u'\n';
                if (callback)
                    c = callback(String::NewUTF16(built), static_cast<int32_t>(built.size()), c);
                else if (m_CharacterValidation != CharacterValidation::None)
                    c = Validate(built, static_cast<int32_t>(built.size()), c);
                // A line break is the submit key in this type. The text before it becomes the
                // value, whatever follows is dropped, and the value is stored first because
                // OnDeselect reports it.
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
            // The limit is applied after validation, unlike in SetText: with a limit of 3 and
            // Integer validation, "a1b2" gives "12" here.
            if (m_CharacterLimit > 0 && static_cast<int32_t>(built.size()) > m_CharacterLimit)
                built.resize(static_cast<size_t>(m_CharacterLimit));
            m_Text = String::NewUTF16(built);
            set_caretSelectPositionInternal(m_Text->Length());
            set_caretPositionInternal(m_Text->Length());
            // Written back just when validation or the limit changed something, so that ordinary
            // typing does not disturb the keyboard.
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
    // Several paths can end the same edit, such as a finishing key, losing the selection and being
    // disabled. The first one does the work and later calls return here.
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    // Cleared before any handler runs, so a handler that ends the edit again comes back at the
    // test above, and the end is reported once.
    m_AllowInput = false;
    if (Ref<Behaviour> placeholder = m_Placeholder.As<Behaviour>())
        placeholder->set_enabled(m_Text->Length() == 0);
    if (m_TextComponent && IsInteractable())
    {
        // Goes through set_text, so listeners hear of the restored value. This happens before the
        // keyboard is dropped and before the end of the edit is reported.
        if (m_WasCanceled)
            set_text(m_OriginalText);
        if (m_Keyboard)
        {
            m_Keyboard->set_active(false);
            m_Keyboard = nullptr;
        }
        // Both ends go to 0 before the end-edit event, so a handler finds no selection.
        m_CaretPosition = m_CaretSelectPosition = 0;
        SendOnSubmit();
        Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    MarkGeometryAsDirty();
}

void InputField::OnSelect(const Ref<BaseEventData>& eventData)
{
    Selectable::OnSelect(eventData);
    if (ShouldActivateOnSelect())
        ActivateInputField();
}

void InputField::OnDeselect(const Ref<BaseEventData>& eventData)
{
    // The edit ends first, so its final text has been reported by the time the base class handles
    // the loss of selection.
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
    // While a touch keyboard is held, presses and drags do not move the caret, since the text is
    // being edited over there.
    return IsActive() && IsInteractable() && eventData->button == PointerEventData::InputButton::Left && m_TextComponent && !m_Keyboard;
}

bool InputField::LocalPointInText(const Ref<PointerEventData>& eventData, Vector2& local) const
{
    // Set even when the conversion cannot be made, because the callers ignore the result and use
    // the point either way.
    local = Vector2(0.0f, 0.0f);
    IGraphic* g = AsGraphic(m_TextComponent);
    if (!g)
        return false;
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(g->get_rectTransform(), eventData->position, eventData->get_pressEventCamera(), local);
}

void InputField::OnPointerDown(const Ref<PointerEventData>& eventData)
{
    if (!MayDrag(eventData))
        return;
    if (Ref<EventSystem> system = EventSystem::get_current())
        system->SetSelectedGameObject(get_gameObject(), eventData);
    // Read before the base handler runs, to tell a press in a field being edited, which places the
    // caret, from the press that gives it focus.
    const bool hadFocusBefore = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    if (!InPlaceEditing() && (!m_Keyboard || !m_Keyboard->get_active()))
    {
        // With a touch keyboard the press opens it instead of placing the caret.
        OnSelect(eventData);
        return;
    }
    // A press that gives focus keeps the selection made on activation.
    if (hadFocusBefore)
    {
        Vector2 local;
        LocalPointInText(eventData, local);
        // The hit test works on the drawn part of the text, so the window's start is added:
        // character 3 in a window starting at 10 is position 13 of the value.
        const int32_t at = GetCharacterIndexFromPosition(local) + m_DrawStart;
        set_caretPositionInternal(at);
        set_caretSelectPositionInternal(at);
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
    if (!MayDrag(eventData))
        return;
    Vector2 local;
    LocalPointInText(eventData, local);
    // Moves the focus only. The anchor stays where the press put it, so the selection grows from
    // there.
    set_caretSelectPositionInternal(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    IGraphic* g = AsGraphic(m_TextComponent);
    m_DragPositionOutOfBounds = !g || !RectTransformUtility::RectangleContainsScreenPoint(g->get_rectTransform(), eventData->position, eventData->get_pressEventCamera());
    // Drag events depend on the pointer moving, so a pointer held still outside needs this
    // coroutine to keep scrolling. The handle test keeps it to one at a time.
    if (m_DragPositionOutOfBounds && m_DragCoroutine.IsNullReference())
        m_DragCoroutine = StartCoroutine(MouseDragOutsideRect(eventData));
    eventData->Use();
}

// The event data is passed by value so that the coroutine holds its own reference across waits.
// Its position is read again on every round.
Enumerator InputField::MouseDragOutsideRect(Ref<PointerEventData> eventData)
{
    while (m_UpdateDrag && m_DragPositionOutOfBounds)
    {
        Vector2 local;
        LocalPointInText(eventData, local);
        IGraphic* g = AsGraphic(m_TextComponent);
        if (!g)
            break;
        const Rect rect = g->get_rectTransform()->get_rect();
        if (get_multiLine())
        {
            // The selection is extended one line or one character per round towards the side the
            // pointer is on; passing true keeps the anchor in place.
            if (local.y > rect.get_yMax())
                MoveUp(true);
            else if (local.y < rect.get_yMin())
                MoveDown(true);
        }
        else
        {
            if (local.x < rect.get_xMin())
                MoveLeft(true, false);
            else if (local.x > rect.get_xMax())
                MoveRight(true, false);
        }
        // Moves the drawn window after the focus, which is what makes the text scroll.
        UpdateLabel();
        // About 10 lines or 20 characters a second, in real time, so a changed time scale has no
        // effect on it.
        co_yield New<WaitForSecondsRealtime>(get_multiLine() ? 0.1f : 0.05f);
    }
    m_DragCoroutine = nullptr;
}

void InputField::OnEndDrag(const Ref<PointerEventData>& eventData)
{
    // Lowers the flag only; a running scroll coroutine sees it when it next wakes and ends itself.
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::DoStateTransition(SelectionState state, bool instant)
{
    // The first press is passed on as Pressed. After that the field looks highlighted whatever
    // state is asked for, until DeactivateInputField clears the flag.
    if (m_HasDoneFocusTransition)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    // Done before anything below, because positions, lengths and the label all read m_Text without
    // a null test.
    if (!m_Text)
        m_Text = String::New("");
    m_DrawStart = 0;
    m_DrawEnd = m_Text->Length();
    if (m_CachedInputRenderer)
        m_CachedInputRenderer->SetMaterial(Graphic::defaultGraphicMaterial(), Texture2D::get_whiteTexture());
    if (const Ref<Graphic> text = m_TextComponent.As<Graphic>())
    {
        // Both delegates are kept in fields so that OnDisable can unregister the ones registered
        // here.
        m_OnTextDirtyGeometry = ScriptAction<>(RefTo(this), &InputField::MarkGeometryAsDirty);
        m_OnTextDirtyLabel = ScriptAction<>(RefTo(this), &InputField::UpdateLabel);
        text->RegisterDirtyVerticesCallback(m_OnTextDirtyGeometry);
        text->RegisterDirtyVerticesCallback(m_OnTextDirtyLabel);
        UpdateLabel();
    }
    else if (m_TextComponent)
        UpdateLabel();
}

void InputField::OnDisable()
{
    // The handle is dropped so that the next activation starts a fresh blink; with an old one
    // left, SetCaretActive would start none.
    m_BlinkCoroutine = nullptr;
    DeactivateInputField();
    if (const Ref<Graphic> text = m_TextComponent.As<Graphic>())
    {
        text->UnregisterDirtyVerticesCallback(m_OnTextDirtyGeometry);
        text->UnregisterDirtyVerticesCallback(m_OnTextDirtyLabel);
    }
    m_OnTextDirtyGeometry = nullptr;
    m_OnTextDirtyLabel = nullptr;
    // Comes after DeactivateInputField, which can mark the geometry dirty and so register this
    // field for a rebuild again.
    CanvasUpdates().UnRegisterCanvasElementForRebuild(this);
    if (m_CachedInputRenderer)
        m_CachedInputRenderer->Clear();
    // The field made this mesh in get_mesh and destroys it itself; the next geometry update after
    // enabling creates another.
    if (m_Mesh)
        Object::DestroyImmediate(m_Mesh);
    m_Mesh = nullptr;
    Selectable::OnDisable();
}

// ---- the label ----

void InputField::UpdateLabel()
{
    IText* text = AsText(m_TextComponent);
    // Setting the text below can make it call its dirty callbacks, one of which is this method.
    // The flag turns that inner call away.
    if (!text || !text->get_font() || m_PreventFontCallback)
        return;
    m_PreventFontCallback = true;
    // Comes off however the update ends: a guard left on would freeze the label for good.
    struct Release
    {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_PreventFontCallback};
    std::u16string full = Units();
    // The composed text is placed at the stored caret for display only; m_Text does not contain
    // it.
    if (Ref<String> composition = Input::get_compositionString(); composition && composition->Length() > 0)
        full.insert(static_cast<size_t>(std::clamp(m_CaretPosition, 0, static_cast<int32_t>(full.size()))), composition->Units());
    // One mask character per UTF-16 unit keeps the length equal, so caret positions and the drawn
    // window fit the masked text as well.
    std::u16string processed = m_InputType == InputType::Password ? std::u16string(full.size(), m_AsteriskChar) : full;
    if (Ref<Behaviour> placeholder = m_Placeholder.As<Behaviour>())
        placeholder->set_enabled(full.empty());
    // Without an edit there is no caret to follow, so the window is the whole text.
    if (!m_AllowInput)
    {
        m_DrawStart = 0;
        m_DrawEnd = m_Text->Length();
    }
    if (!full.empty())
    {
        // Lay out the whole value, then show the window of it that holds the caret.
        IGraphic* g = AsGraphic(m_TextComponent);
        const Vector2 extents = g ? g->get_rectTransform()->get_rect().get_size() : Vector2(0.0f, 0.0f);
        TextGenerationSettings settings = text->GetGenerationSettings(extents);
        // The layout has to include characters that fall outside the rectangle; without them there
        // would be no positions from which to choose the window.
        settings.generateOutOfBounds = true;
        const Ref<String> processedText = String::NewUTF16(processed);
        cachedInputTextGenerator()->Populate(processedText, settings);
        // The focus end is kept in view, not the anchor, so that extending a selection scrolls
        // along with it.
        SetDrawRangeToContainCaretPosition(caretSelectPositionInternal());
        // The window may date from a longer text, so its end is cut to the present length and its
        // start to that end before the substring is taken.
        const int32_t end = std::min(m_DrawEnd, static_cast<int32_t>(processed.size()));
        const int32_t start = std::clamp(m_DrawStart, 0, end);
        processed = processed.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        SetCaretVisible();
    }
    text->set_text(String::NewUTF16(processed));
    MarkGeometryAsDirty();
}

void InputField::SetDrawRangeToContainCaretPosition(int32_t caretPos)
{
    const Ref<TextGenerator> gen = cachedInputTextGenerator();
    if (gen->get_lineCount() <= 0)
        return;
    const Vector2 extents = gen->get_rectExtents().get_size();
    if (get_multiLine())
    {
        const int32_t caretLine = DetermineCharacterLine(caretPos, gen);
        if (caretPos > m_DrawEnd)
        {
            // The caret's line becomes the last drawn one.
            m_DrawEnd = GetLineEndPosition(gen, caretLine);
            const float bottomY = LineAt(gen, caretLine).topY - LineAt(gen, caretLine).height;
            int32_t startLine = caretLine;
            while (startLine > 0)
            {
                const float lineHeight = LineAt(gen, startLine - 1).topY - bottomY;
                if (lineHeight > extents.y)
                    break;
                --startLine;
            }
            m_DrawStart = GetLineStartPosition(gen, startLine);
        }
        else
        {
            // A caret above the window makes its line the first one drawn; a caret inside leaves
            // the first line alone. Then lines are added downwards while they fit.
            if (caretPos < m_DrawStart)
                m_DrawStart = GetLineStartPosition(gen, caretLine);
            int32_t startLine = DetermineCharacterLine(m_DrawStart, gen);
            int32_t endLine = startLine;
            const float topY = LineAt(gen, startLine).topY;
            float bottomY = LineAt(gen, endLine).topY - LineAt(gen, endLine).height;
            while (endLine < gen->get_lineCount() - 1)
            {
                bottomY = LineAt(gen, endLine + 1).topY - LineAt(gen, endLine + 1).height;
                if (topY - bottomY > extents.y)
                    break;
                ++endLine;
            }
            m_DrawEnd = GetLineEndPosition(gen, endLine);
            // Fills from above when the text ends before the space does, for example after lines
            // were deleted. If the loop above stopped at a line that did not fit, bottomY is that
            // line's, so no earlier line fits here either.
            while (startLine > 0)
            {
                if (LineAt(gen, startLine - 1).topY - bottomY > extents.y)
                    break;
                --startLine;
            }
            m_DrawStart = GetLineStartPosition(gen, startLine);
        }
    }
    else
    {
        // Characters the generator left out (rich-text tags) have no width to add.
        const int32_t charCount = gen->get_characterCount();
        const auto widthOf = [&](int32_t i) { return i < charCount ? CharAt(gen, i).charWidth : 0.0f; };
        const int32_t visible = std::min(gen->get_characterCountVisible(), charCount);
        // The text may have become shorter since the window was set, and the comparisons with the
        // caret below need an end that exists.
        if (m_DrawEnd > visible)
            m_DrawEnd = visible;
        float width = 0.0f;
        // The second case matters in a scrolled text with the caret at the right edge: filling
        // again from the caret brings back text on the left when characters are deleted.
        if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
        {
            // Fill leftwards from the caret.
            m_DrawEnd = caretPos;
            // With characters 10 wide, room for 50 and the caret at 8, characters 7 down to 3 fit
            // and 2 does not.
            for (m_DrawStart = m_DrawEnd - 1; m_DrawStart >= 0; --m_DrawStart)
            {
                if (width + widthOf(m_DrawStart) > extents.x)
                    break;
                width += widthOf(m_DrawStart);
            }
            // The loop stops one before the first character that fits, or at -1, so one step
            // forward gives the start: 3 in that example, or 0 when everything fitted.
            ++m_DrawStart;
        }
        else
        {
            if (caretPos < m_DrawStart)
                m_DrawStart = caretPos;
            // The start is settled, so the window is emptied and grown again from there by the
            // loop below, which also adapts it to a changed width.
            m_DrawEnd = m_DrawStart;
        }
        // Then rightwards as far as the width allows.
        while (m_DrawEnd < visible)
        {
            width += widthOf(m_DrawEnd);
            if (width > extents.x)
                break;
            ++m_DrawEnd;
        }
    }
}

// ---- the caret and the selection ----

Ref<TextGenerator> InputField::cachedInputTextGenerator()
{
    // This generator lays out the whole value, while the text component's own covers just the
    // drawn part. Indexes into the two differ by m_DrawStart.
    if (m_InputTextCache.IsNullReference())
        m_InputTextCache = New<TextGenerator>();
    return m_InputTextCache;
}

Ref<Mesh> InputField::get_mesh()
{
    // Created on first use, and again after OnDisable has destroyed the earlier one.
    if (!m_Mesh)
        m_Mesh = New<Mesh>();
    return m_Mesh;
}

// Only registers the field, so many changes within a frame cost one rebuild.
void InputField::MarkGeometryAsDirty() { CanvasUpdates().RegisterCanvasElementForGraphicRebuild(this); }

void InputField::Rebuild(CanvasUpdate update)
{
    // Waits for the last stage before rendering, because the caret is placed from the text's
    // finished layout.
    if (update == CanvasUpdate::LatePreRender)
        UpdateGeometry();
}

bool InputField::IsSelectionVisible() const
{
    // Both ends have to lie in the window; an end exactly on its border still counts as visible.
    if (m_DrawStart > caretPositionInternal() || m_DrawStart > caretSelectPositionInternal())
        return false;
    if (m_DrawEnd < caretPositionInternal() || m_DrawEnd < caretSelectPositionInternal())
        return false;
    return true;
}

void InputField::UpdateGeometry()
{
    // With the keyboard's own input line shown, the keyboard draws the text and its caret.
    if (!get_shouldHideMobileInput())
        return;
    IGraphic* g = AsGraphic(m_TextComponent);
    // The caret's object is made once, at the first update that has a graphic to follow, and is
    // used again afterwards.
    if (!m_CachedInputRenderer && g)
    {
        const Ref<GameObject> go = New<GameObject>((ToUTF8(get_gameObject()->get_name()) + kCaretSuffix).c_str());
        go->set_hideFlags(static_cast<HideFlags>(kCaretHideFlags));
        // The rectangle first: it replaces the transform, and with it the place among siblings.
        m_CaretRectTrans = go->AddComponent<RectTransform>();
        // Placed under the text's own parent so that copied anchors and positions mean the same.
        // As first sibling it is drawn before the text, which puts the highlight behind the
        // letters.
        m_CaretRectTrans->SetParent(m_TextComponent->get_transform()->get_parent());
        m_CaretRectTrans->SetAsFirstSibling();
        go->set_layer(get_gameObject()->get_layer());
        m_CachedInputRenderer = go->AddComponent<CanvasRenderer>();
        m_CachedInputRenderer->SetMaterial(Graphic::defaultGraphicMaterial(), Texture2D::get_whiteTexture());
        // Keeps a layout group on the parent from giving the caret a place of its own.
        if (const Ref<LayoutElement> layout = go->AddComponent<LayoutElement>())
            layout->set_ignoreLayout(true);
        AssignPositioningIfNeeded();
    }
    if (!m_CachedInputRenderer)
        return;
    OnFillVBO(get_mesh());
    m_CachedInputRenderer->SetMesh(get_mesh());
}

void InputField::AssignPositioningIfNeeded()
{
    IGraphic* g = AsGraphic(m_TextComponent);
    if (!g || !m_CaretRectTrans)
        return;
    const Ref<RectTransform> t = g->get_rectTransform();
    const Ref<RectTransform>& c = m_CaretRectTrans;
    // Compared before writing, so that transforms which already match are not touched on the many
    // calls from LateUpdate.
    if (c->get_localPosition() != t->get_localPosition() || c->get_localRotation() != t->get_localRotation() ||
        c->get_localScale() != t->get_localScale() || c->get_anchorMin() != t->get_anchorMin() || c->get_anchorMax() != t->get_anchorMax() ||
        c->get_anchoredPosition() != t->get_anchoredPosition() || c->get_sizeDelta() != t->get_sizeDelta() || c->get_pivot() != t->get_pivot())
    {
        c->set_localPosition(t->get_localPosition());
        c->set_localRotation(t->get_localRotation());
        c->set_localScale(t->get_localScale());
        c->set_anchorMin(t->get_anchorMin());
        c->set_anchorMax(t->get_anchorMax());
        c->set_anchoredPosition(t->get_anchoredPosition());
        c->set_sizeDelta(t->get_sizeDelta());
        c->set_pivot(t->get_pivot());
    }
}

void InputField::OnFillVBO(const Ref<Mesh>& vbo)
{
    VertexHelper helper;
    IGraphic* g = AsGraphic(m_TextComponent);
    IText* t = AsText(m_TextComponent);
    if (!get_isFocused() || !g || !t)
    {
        // An empty mesh is still written, which wipes the caret or highlight left from the edit.
        helper.FillMesh(vbo);
        helper.Dispose();
        return;
    }
    const Rect inputRect = g->get_rectTransform()->get_rect();
    const Vector2 extents = inputRect.get_size();
    const Vector2 pivot = FieldTextAnchorPivot(t->get_alignment());
    // The alignment's anchor point inside the rectangle: with pivot x = 0.5, halfway between its
    // left and right edges.
    const Vector2 refPoint(Mathf::Lerp(inputRect.get_xMin(), inputRect.get_xMax(), pivot.x), Mathf::Lerp(inputRect.get_yMin(), inputRect.get_yMax(), pivot.y));
    Vector2 adjusted = refPoint;
    if (const Ref<Canvas> canvas = g->get_canvas(); canvas && canvas->get_pixelPerfect())
        adjusted = RectTransformUtility::PixelAdjustPoint(refPoint, m_TextComponent->get_transform(), canvas);
    // Only the fraction of a pixel that the text itself is shifted by.
    Vector2 roundingOffset(adjusted.x - refPoint.x + extents.x * pivot.x, adjusted.y - refPoint.y + extents.y * pivot.y);
    // Subtracting the nearest whole number leaves a remainder of at most half a pixel: 12.7
    // becomes -0.3 and 12.3 becomes 0.3.
    roundingOffset.x -= std::floor(0.5f + roundingOffset.x);
    roundingOffset.y -= std::floor(0.5f + roundingOffset.y);
    if (!hasSelection())
        GenerateCaret(helper, roundingOffset);
    else
        GenerateHighlight(helper, roundingOffset);
    helper.FillMesh(vbo);
    helper.Dispose();
}

void InputField::GenerateCaret(VertexHelper& vbo, Vector2 roundingOffset)
{
    if (!m_CaretVisible)
        return;
    // The fixed parts of the four vertices are set up once; later calls change just the colour and
    // the positions.
    if (!m_HasCursorVerts)
    {
        for (UIVertex& v : m_CursorVerts)
        {
            v = UIVertex::simpleVert;
            v.uv0 = Vector2(0.0f, 0.0f);
        }
        m_HasCursorVerts = true;
    }
    IText* t = AsText(m_TextComponent);
    IGraphic* g = AsGraphic(m_TextComponent);
    const Ref<TextGenerator> gen = t ? t->cachedTextGenerator() : nullptr;
    if (!gen || !g || gen->get_lineCount() == 0)
        return;
    const float width = static_cast<float>(m_CaretWidth);
    // The text's generator knows only the drawn window, so the position is counted from its start:
    // 13 in a window starting at 10 is 3.
    const int32_t adjustedPos = std::max(0, caretPositionInternal() - m_DrawStart);
    const float ppu = t->pixelsPerUnit();
    Vector2 startPosition(0.0f, 0.0f);
    if (adjustedPos < gen->get_characterCount())
        startPosition.x = CharAt(gen, adjustedPos).cursorPos.x;
    // The generator measures in pixels, the mesh in the rectangle's own units; the line's top and
    // height are divided the same way.
    startPosition.x /= ppu;
    const Rect rect = g->get_rectTransform()->get_rect();
    // Text wider than the rectangle would otherwise put the caret outside it.
    if (startPosition.x > rect.get_xMax())
        startPosition.x = rect.get_xMax();
    const UILineInfo line = LineAt(gen, DetermineCharacterLine(adjustedPos, gen));
    startPosition.y = line.topY / ppu;
    const float height = static_cast<float>(line.height) / ppu;
    const Color32 color = get_caretColor();
    for (UIVertex& v : m_CursorVerts)
        v.color = color;
    // The corners go round from bottom left to bottom right, top right and top left, the order the
    // quad is built in. The line's top is the upper edge, so the height is subtracted.
    m_CursorVerts[0].position = Vector3(startPosition.x + roundingOffset.x, startPosition.y - height + roundingOffset.y, 0.0f);
    m_CursorVerts[1].position = Vector3(startPosition.x + width + roundingOffset.x, startPosition.y - height + roundingOffset.y, 0.0f);
    m_CursorVerts[2].position = Vector3(startPosition.x + width + roundingOffset.x, startPosition.y + roundingOffset.y, 0.0f);
    m_CursorVerts[3].position = Vector3(startPosition.x + roundingOffset.x, startPosition.y + roundingOffset.y, 0.0f);
    vbo.AddUIVertexQuad(m_CursorVerts, 4);

    // The platform's composition window follows the caret, in screen pixels from the top.
    int32_t screenHeight = Screen::get_height();
    if (const Ref<Canvas> canvas = g->get_canvas())
    {
        // Displays after the first can have a height of their own. An index with no such display
        // keeps the screen's height.
        const int32_t display = canvas->get_targetDisplay();
        const Ref<Array<Ref<Display>>> displays = Display::get_displays();
        if (display > 0 && displays && display < displays->Length())
            screenHeight = (*displays)[display]->get_renderingHeight();
    }
    // The height is counted from the other end: with a screen 1080 high and a caret at y = 100,
    // the value passed is 980.
    Input::set_compositionCursorPos(Vector2(startPosition.x, static_cast<float>(screenHeight) - startPosition.y));
}

void InputField::GenerateHighlight(VertexHelper& vbo, Vector2 roundingOffset)
{
    int32_t startChar = std::max(0, caretPositionInternal() - m_DrawStart);
    int32_t endChar = std::max(0, caretSelectPositionInternal() - m_DrawStart);
    // Selecting leftwards puts the focus before the anchor, and the loop below needs ascending
    // order.
    if (startChar > endChar)
        std::swap(startChar, endChar);
    // From here the end is inclusive: a selection from 2 to 5 covers characters 2, 3 and 4.
    endChar -= 1;
    IText* t = AsText(m_TextComponent);
    IGraphic* g = AsGraphic(m_TextComponent);
    const Ref<TextGenerator> gen = t ? t->cachedTextGenerator() : nullptr;
    if (!gen || !g || gen->get_lineCount() <= 0)
        return;
    const float ppu = t->pixelsPerUnit();
    const Rect rect = g->get_rectTransform()->get_rect();
    int32_t currentLineIndex = DetermineCharacterLine(startChar, gen);
    int32_t lastCharInLineIndex = GetLineEndPosition(gen, currentLineIndex);
    UIVertex vert = UIVertex::simpleVert;
    vert.uv0 = Vector2(0.0f, 0.0f);
    vert.color = m_SelectionColor;
    // Makes one rectangle per line, passing over characters until the line or the selection ends.
    // With lines starting at 0 and 6 and a selection from 3 to 8, one covers 3 to 5 and the next 6
    // to 7.
    for (int32_t currentChar = startChar; currentChar <= endChar && currentChar < gen->get_characterCount(); ++currentChar)
    {
        if (currentChar != lastCharInLineIndex && currentChar != endChar)
            continue;
        const UICharInfo startInfo = CharAt(gen, startChar);
        const UICharInfo endInfo = CharAt(gen, currentChar);
        const UILineInfo line = LineAt(gen, std::clamp(currentLineIndex, 0, gen->get_lineCount() - 1));
        const Vector2 startPosition(startInfo.cursorPos.x / ppu, line.topY / ppu);
        Vector2 endPosition((endInfo.cursorPos.x + endInfo.charWidth) / ppu, startPosition.y - static_cast<float>(line.height) / ppu);
        // Characters that were not drawn have no position: the segment runs to the edge.
        if (endPosition.x > rect.get_xMax() || endPosition.x < rect.get_xMin())
            endPosition.x = rect.get_xMax();
        // Earlier lines have already added their vertices, so the triangles count from where this
        // rectangle begins.
        const int32_t startIndex = vbo.currentVertCount();
        vert.position = Vector3(startPosition.x + roundingOffset.x, endPosition.y + roundingOffset.y, 0.0f);
        vbo.AddVert(vert);
        vert.position = Vector3(endPosition.x + roundingOffset.x, endPosition.y + roundingOffset.y, 0.0f);
        vbo.AddVert(vert);
        vert.position = Vector3(endPosition.x + roundingOffset.x, startPosition.y + roundingOffset.y, 0.0f);
        vbo.AddVert(vert);
        vert.position = Vector3(startPosition.x + roundingOffset.x, startPosition.y + roundingOffset.y, 0.0f);
        vbo.AddVert(vert);
        // Two triangles share the diagonal from the first corner to the third.
        vbo.AddTriangle(startIndex, startIndex + 1, startIndex + 2);
        vbo.AddTriangle(startIndex + 2, startIndex + 3, startIndex);
        // The next rectangle starts with the character after this one, on the following line.
        // Beyond the last line GetLineEndPosition still gives the visible count.
        startChar = currentChar + 1;
        ++currentLineIndex;
        lastCharInLineIndex = GetLineEndPosition(gen, currentLineIndex);
    }
}

// ---- pointer placement ----

int32_t InputField::GetUnclampedCharacterLineFromPosition(Vector2 pos, const Ref<TextGenerator>& generator) const
{
    // A single line answers 0 whatever the height. With several lines the result may be -1 above
    // the first or the line count below the last, which the caller has to handle.
    if (!get_multiLine())
        return 0;
    IText* t = AsText(m_TextComponent);
    const float y = pos.y * (t ? t->pixelsPerUnit() : 1.0f);
    float lastBottomY = 0.0f;
    for (int32_t i = 0; i < generator->get_lineCount(); ++i)
    {
        const UILineInfo line = LineAt(generator, i);
        const float topY = line.topY;
        const float bottomY = topY - static_cast<float>(line.height);
        // Above this line: this one, or the one before when nearer the gap's upper half.
        if (y > topY)
        {
            // Heights fall downwards, so this is negative for a gap. With the line above ending at
            // -20 and this one starting at -24 it is -4, the dividing height is -22, a point at
            // -21 goes to the line above and one at -23 to this one.
            const float leading = topY - lastBottomY;
            if (y > topY - 0.5f * leading)
                return i - 1;
            return i;
        }
        if (y > bottomY)
            return i;
        lastBottomY = bottomY;
    }
    return generator->get_lineCount();
}

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    IGraphic* g = AsGraphic(m_TextComponent);
    const Ref<Canvas> canvas = g ? g->get_canvas() : nullptr;
    // Without a canvas there is nothing to convert by, and the point is returned unchanged.
    if (!canvas)
        return screen;
    const Ref<Transform> t = m_TextComponent->get_transform();
    Vector3 pos(0.0f, 0.0f, 0.0f);
    // On an overlay canvas screen pixels serve as world coordinates, so no camera is needed.
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        pos = t->InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
    else if (const Ref<Camera> camera = canvas->get_worldCamera())
    {
        // Where the camera's ray through the point meets the text's plane.
        const Ray ray = camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
        const Vector3 normal = t->get_forward();
        const Vector3 inPoint = t->get_position();
        const float along = Vector3::Dot(ray.direction, normal);
        float enter = 0.0f;
        // A ray almost parallel to the plane would mean dividing by nearly zero; the distance then
        // stays 0 and the ray's origin is used.
        if (std::fabs(along) > 1e-6f)
            enter = Vector3::Dot(inPoint - ray.origin, normal) / along;
        pos = t->InverseTransformPoint(ray.origin + ray.direction * enter);
    }
    return Vector2(pos.x, pos.y);
}

// Gives a place between characters of the drawn text, from 0 to the visible count. Callers add
// m_DrawStart to get a position in the value.
int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    IText* t = AsText(m_TextComponent);
    const Ref<TextGenerator> gen = t ? t->cachedTextGenerator() : nullptr;
    if (!gen || gen->get_lineCount() == 0)
        return 0;
    const int32_t line = GetUnclampedCharacterLineFromPosition(pos, gen);
    if (line < 0)
        return 0;
    // A point below the last line means the end of the drawn text, just as one above the first
    // means its start.
    if (line >= gen->get_lineCount())
        return gen->get_characterCountVisible();
    const int32_t startCharIndex = LineAt(gen, line).startCharIdx;
    const int32_t endCharIndex = GetLineEndPosition(gen, line);
    const float ppu = t->pixelsPerUnit();
    for (int32_t i = startCharIndex; i < endCharIndex; ++i)
    {
        if (i >= gen->get_characterCountVisible() || i >= gen->get_characterCount())
            break;
        const UICharInfo info = CharAt(gen, i);
        // The nearer side of the character wins. For one reaching from 10 to 20 the middle is 15:
        // a point at 14 puts the caret before it, while one at 16 passes on to the next.
        const float middle = (info.cursorPos.x + info.charWidth * 0.5f) / ppu;
        if (pos.x < middle)
            return i;
    }
    // Right of every middle on the line, the caret goes to the line's end. If another line
    // follows, that is before its last character, so the caret does not slip to the next line.
    return endCharIndex;
}
} // namespace OrvanEngine::UI
