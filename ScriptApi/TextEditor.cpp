/*
 * Edits the text of a script-side field through two UTF-16 indices, a cursor and a select index;
 * the selection is the span between them, in either order, and is empty when they are equal.
 * Perform maps one operation to index moves or to an edit, and its deleting and pasting cases
 * return true when they went through. An edit copies the text, changes the copy and stores it with
 * SetText, and the indices are then moved through setters that clamp to the text's length. The
 * word and line searches only compute positions, and the clipboard is reached through runtime
 * calls.
 */
#include "ScriptApi/TextEditor.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Debug.h"

namespace OrvanEngine
{
namespace
{
bool IsWhiteSpace16(char16_t c)
{
    return (c >= 9 && c <= 13) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Letters and decimal digits. Latin-1 is exact; beyond it, the general punctuation,
// symbol, arrow and box-drawing blocks, the CJK punctuation, the full-width ASCII
// punctuation and the surrogates (whose pairs are mostly symbols) are not letters,
// every other code unit counts as a letter of its script.
bool IsLetterOrDigit16(char16_t c)
{
    // Setting bit 0x20 folds ASCII capitals onto small letters, so one range test covers both: 'A'
    // is 0x41 and becomes 0x61. The neighbours '@' and '[' become 0x60 and 0x7B, just outside the
    // range.
    if (c < 0x80)
        return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    if (c < 0x100)
        return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    // Needed for U+1680, a space that lies outside the blocks excluded below and would otherwise
    // count as a letter.
    if (IsWhiteSpace16(c))
        return false;
    if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFF01 && c <= 0xFF0F) ||
        (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) || c >= 0xFFF0)
        return false;
    return true;
}

// Pasting into a single-line field: a CR LF pair becomes one space, and every
// remaining line feed or carriage return a space.
std::u16string FlattenLineBreaks(std::u16string v)
{
    std::u16string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i)
    {
        if (v[i] == u'\r' && i + 1 < v.size() && v[i + 1] == u'\n')
        {
            out.push_back(u' ');
            // Steps over the line feed of the pair, which would otherwise add a second space.
            ++i;
        }
        else
            out.push_back(v[i] == u'\n' || v[i] == u'\r' ? u' ' : v[i]);
    }
    return out;
}
} // namespace

// Every caller gets the same instance, so a change made through one reference is seen by all. The
// extra Retain keeps the count above zero after the local Ref goes away.
Ref<GUIContent> GUIContent::none()
{
    // Kept for the whole run, never released at exit (the runtime may be gone by then).
    static GUIContent* const s_None = [] {
        Ref<GUIContent> made = New<GUIContent>();
        made->Retain();
        return made.Get();
    }();
    return Ref<GUIContent>(s_None);
}

Ref<String> GUIUtility::get_systemCopyBuffer()
{
    // The call object is a function-local static: built on the first call and reused afterwards.
    static InternalCall<Ref<String>()> ic{"OrvanEngine.GUIUtility::get_systemCopyBuffer()"};
    return ic();
}

void GUIUtility::set_systemCopyBuffer(const Ref<String>& value)
{
    static InternalCall<void(const String*)> ic{"OrvanEngine.GUIUtility::set_systemCopyBuffer(System.String)"};
    ic(value.Get());
}

TextEditor::TextEditor() : content(New<GUIContent>()) {}

const std::u16string& TextEditor::Units() const { return content->m_Text->Units(); }

Ref<String> TextEditor::get_text() const { return content->m_Text; }

// The new text is stored before clamping, so that both indices are limited by its length and not
// by the old one.
void TextEditor::set_text(const Ref<String>& value)
{
    content->m_Text = value;
    ClampTextIndex(m_CursorIndex);
    ClampTextIndex(m_SelectIndex);
}

// Unlike set_text this leaves both indices alone. A caller that shortens the text must bring them
// back into range itself.
void TextEditor::SetText(std::u16string text) { content->m_Text = String::NewUTF16(text); }

// The upper bound is the length itself, as an index may stand after the last unit. Code that reads
// t[index] must therefore rule out the end first.
void TextEditor::ClampTextIndex(int32_t& index) const { index = std::clamp(index, 0, Length()); }

// A reveal is requested only if the clamped value differs from the old one, so pushing against
// either end of the text does not ask for it.
void TextEditor::set_cursorIndex(int32_t value)
{
    const int32_t old = m_CursorIndex;
    m_CursorIndex = value;
    ClampTextIndex(m_CursorIndex);
    if (m_CursorIndex != old)
        m_RevealCursor = true;
}

void TextEditor::set_selectIndex(int32_t value)
{
    m_SelectIndex = value;
    ClampTextIndex(m_SelectIndex);
}

// Returns 0 for word characters, 1 for other visible ones and 3 for white space. Callers compare
// classes to find runs, and test for 3 to treat white space apart.
int32_t TextEditor::CharClass(char16_t c)
{
    if (IsWhiteSpace16(c))
        return 3;
    return IsWordChar(c) ? 0 : 1;
}

// The apostrophe counts as part of a word, so "don't" is a single run.
bool TextEditor::IsWordChar(char16_t c) { return c == u'\'' || IsLetterOrDigit16(c); }

// Skips spaces to the left, then the run of one class before them: in "foo  bar", 5 leads to 0.
// Only U+0020 is skipped, so a tab or line feed is a stop of its own: in "a\n", 2 leads to 1.
int32_t TextEditor::PreviousWordStart(int32_t p) const
{
    const std::u16string& t = Units();
    if (p <= 0)
        return 0;
    p = std::min(p, Length()) - 1;
    while (p > 0 && t[p] == u' ')
        --p;
    const int32_t k = CharClass(t[p]);
    if (k == 3)
        return p;
    while (p > 0 && CharClass(t[p - 1]) == k)
        --p;
    return p;
}

// Leaves the current run, then skips white space if it begins with a space: in "foo  bar", 0 leads
// to 5. A tab or line feed right after the run stops the move in front of it, and the next call
// steps over that one unit.
int32_t TextEditor::NextWordStart(int32_t p) const
{
    const std::u16string& t = Units();
    const int32_t n = Length();
    if (p >= n)
        return n;
    const char16_t ch = t[p];
    const int32_t k = CharClass(ch);
    if (k != 3)
    {
        while (p < n && CharClass(t[p]) == k)
            ++p;
    }
    else if (ch == u'\t' || ch == u'\n')
        return p + 1;
    if (p == n)
        return n;
    if (t[p] == u' ')
        while (p < n && CharClass(t[p]) == 3)
            ++p;
    return p;
}

// Ends after a word, where NextWordStart ends before one: in "a, bc", 1 passes the comma and space
// and gives 5.
int32_t TextEditor::NextWordBoundary(int32_t p) const
{
    const std::u16string& t = Units();
    const int32_t n = Length();
    p = std::clamp(p, 0, n);
    while (p < n && !IsWordChar(t[p]))
        ++p;
    while (p < n && IsWordChar(t[p]))
        ++p;
    return p;
}

// The mirror search, giving the start of the word to the left: in "a, bc", 3 leads to 0. From 0, p
// begins at -1 and both loops end before reading the text.
int32_t TextEditor::PreviousWordBoundary(int32_t p) const
{
    const std::u16string& t = Units();
    p = std::min(p, Length()) - 1;
    while (p > 0 && !IsWordChar(t[p]))
        --p;
    while (p >= 0 && IsWordChar(t[p]))
        --p;
    return p + 1;
}

// Finds the edge of the run holding p; dir must be 1 or -1. Forward gives the index after the run,
// backward its first index: in "foo bar", 5 gives 7 and 4.
int32_t TextEditor::CharClassRunEnd(int32_t p, int32_t dir) const
{
    const std::u16string& t = Units();
    const int32_t n = Length();
    if (p >= n || p < 0)
        return p;
    const int32_t k = CharClass(t[p]);
    for (;;)
    {
        p += dir;
        if (p < 0)
            return 0;
        if (p >= n)
            return n;
        if (CharClass(t[p]) != k)
            break;
    }
    return dir == 1 ? p : p + 1;
}

// Gives the index of the line feed itself, or the length on the last line. Negative p is raised to
// 0 before the cast, which would turn it into a huge offset; a p beyond the end finds nothing and
// also gives the length.
int32_t TextEditor::LineEndFrom(int32_t p) const
{
    const size_t at = Units().find(u'\n', static_cast<size_t>(std::max(p, 0)));
    return at == std::u16string::npos ? Length() : static_cast<int32_t>(at);
}

// The -1 for "none" lets callers add 1 to get a line start in both cases: in "ab\ncd", 4 finds 2
// and the line starts at 3, while 1 finds nothing and the line starts at 0.
int32_t TextEditor::LastLineFeedAtOrBefore(int32_t p) const
{
    if (p < 0)
        return -1;
    const size_t at = Units().rfind(u'\n', static_cast<size_t>(p));
    return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

void TextEditor::NeedsStyleGeometry() const { ThrowNullReferenceForRef(); }

// With a selection the cursor takes no step; the selection just collapses onto its left edge.
// Without one, the select index is copied from the cursor after clamping, so both stay at 0 at the
// start of the text.
void TextEditor::MoveLeft()
{
    if (m_SelectIndex == m_CursorIndex)
    {
        set_cursorIndex(m_CursorIndex - 1);
        set_selectIndex(m_CursorIndex);
    }
    else if (m_SelectIndex > m_CursorIndex)
        set_selectIndex(m_CursorIndex);
    else
        set_cursorIndex(m_SelectIndex);
}

void TextEditor::MoveRight()
{
    if (m_SelectIndex == m_CursorIndex)
    {
        set_cursorIndex(m_CursorIndex + 1);
        set_selectIndex(m_CursorIndex);
    }
    else if (m_SelectIndex > m_CursorIndex)
        set_cursorIndex(m_SelectIndex);
    else
        set_selectIndex(m_CursorIndex);
}

// Starts from the left edge of the selection, whichever index holds it, and leaves nothing
// selected. MoveWordRight does the same from the right edge.
void TextEditor::MoveWordLeft()
{
    set_cursorIndex(std::min(m_CursorIndex, m_SelectIndex));
    set_cursorIndex(PreviousWordBoundary(m_CursorIndex));
    set_selectIndex(m_CursorIndex);
}

void TextEditor::MoveWordRight()
{
    set_cursorIndex(std::max(m_CursorIndex, m_SelectIndex));
    const int32_t v = NextWordBoundary(m_CursorIndex);
    set_selectIndex(v);
    set_cursorIndex(v);
}

// An empty selection returns early and leaves the clipboard's content in place.
void TextEditor::Copy() const
{
    if (m_CursorIndex == m_SelectIndex)
        return;
    const int32_t a = std::min(m_CursorIndex, m_SelectIndex), b = std::max(m_CursorIndex, m_SelectIndex);
    GUIUtility::set_systemCopyBuffer(String::NewUTF16(std::u16string_view(Units()).substr(static_cast<size_t>(a), static_cast<size_t>(b - a))));
}

bool TextEditor::Paste()
{
    const Ref<String> buffer = GUIUtility::get_systemCopyBuffer();
    if (buffer.IsNullReference() || buffer->Length() == 0)
        return false;
    ReplaceSelectionWith(multiline ? buffer : String::NewUTF16(FlattenLineBreaks(buffer->Units())));
    return true;
}

// Brings the larger index down to the smaller one, which is still valid in the shortened text:
// "abcdef" with cursor 4 and select 1 becomes "aef" with both at 1.
bool TextEditor::DeleteSelection()
{
    const int32_t c = m_CursorIndex, s = m_SelectIndex;
    if (c == s)
        return false;
    std::u16string t = Units();
    t.erase(static_cast<size_t>(std::min(c, s)), static_cast<size_t>(std::abs(c - s)));
    SetText(std::move(t));
    if (c < s)
        set_selectIndex(c);
    else
        set_cursorIndex(s);
    return true;
}

// DeleteSelection leaves both indices at the insertion point. With "abcd", cursor 3 and select 1,
// inserting "XY" gives "aXYd" and both indices 3. The cursor moves after SetText because the
// setter would clamp against the shorter text when inserting at the end.
void TextEditor::ReplaceSelectionWith(const Ref<String>& replacement)
{
    DeleteSelection();
    const std::u16string& r = replacement->Units();
    std::u16string t = Units();
    t.insert(static_cast<size_t>(m_CursorIndex), r);
    SetText(std::move(t));
    set_cursorIndex(m_CursorIndex + static_cast<int32_t>(r.size()));
    set_selectIndex(m_CursorIndex);
}

void TextEditor::InsertChar(char16_t c) { ReplaceSelectionWith(String::NewUTF16(std::u16string_view(&c, 1))); }

// Selects the run of one character class under the cursor, with the cursor at its end: in "foo
// bar", 5 gives cursor 7 and select 4. At the end of the text both indices first step back onto
// the last unit, so there is a character to classify.
void TextEditor::SelectWordAtCursor()
{
    set_selectIndex(m_CursorIndex);
    const int32_t n = Length();
    if (n == 0)
        return;
    if (m_CursorIndex >= n)
        set_cursorIndex(n - 1);
    if (m_SelectIndex >= n)
        set_selectIndex(m_SelectIndex - 1);
    if (m_CursorIndex < m_SelectIndex)
    {
        set_cursorIndex(CharClassRunEnd(m_CursorIndex, -1));
        set_selectIndex(CharClassRunEnd(m_SelectIndex, 1));
    }
    else
    {
        set_cursorIndex(CharClassRunEnd(m_CursorIndex, 1));
        set_selectIndex(CharClassRunEnd(m_SelectIndex, -1));
    }
    m_JustSelectedWord = true;
}

// The selection takes in the closing line feed: in "ab\ncd", 1 gives cursor 3 and select 0. On the
// last line the added 1 is clamped away.
void TextEditor::SelectParagraphAtCursor()
{
    if (m_CursorIndex < Length())
        set_cursorIndex(LineEndFrom(m_CursorIndex) + 1);
    if (m_SelectIndex != 0)
        set_selectIndex(LastLineFeedAtOrBefore(m_SelectIndex - 1) + 1);
}

bool TextEditor::Perform(TextEditOperation operation)
{
    using Op = TextEditOperation;
    m_RevealCursor = true;
    // These are references to the fields, so c and s change with each setter call below. Cases
    // that need an old value copy it first, while n keeps the length from before any edit.
    int32_t& c = m_CursorIndex;
    int32_t& s = m_SelectIndex;
    const int32_t n = Length();
    switch (operation)
    {
    case Op::MoveLeft: MoveLeft(); return false;
    case Op::MoveRight: MoveRight(); return false;
    case Op::MoveLineStart:
    {
        const int32_t p = std::min(s, c);
        SetBoth(p > 0 ? LastLineFeedAtOrBefore(p - 1) + 1 : 0);
        return false;
    }
    case Op::MoveLineEnd: SetBoth(LineEndFrom(std::max(s, c))); return false;
    case Op::MoveTextStart: SetBoth(0); return false;
    case Op::MoveTextEnd: SetBoth(n); return false;
    case Op::MoveWordLeft: MoveWordLeft(); return false;
    case Op::MoveWordRight: MoveWordRight(); return false;
    case Op::MoveParagraphForward:
        set_cursorIndex(std::max(c, s));
        if (c < n)
        {
            // Searching from c + 1 lets a cursor already on a line feed go on to the next one: in
            // "a\nb\nc", 1 leads to 3.
            const int32_t v = LineEndFrom(c + 1);
            SetBoth(v);
        }
        return false;
    case Op::MoveParagraphBackward:
        set_cursorIndex(std::min(c, s));
        // Starting at c - 2 passes over the line feed directly before the cursor. In "ab\ncd", 3
        // leads to 0; a search from c - 1 would find index 2 and stay at 3.
        SetBoth(c > 1 ? LastLineFeedAtOrBefore(c - 2) + 1 : 0);
        return false;
    case Op::MoveToNextWordStart:
        if (c != s)
            MoveRight();
        else
        {
            const int32_t v = NextWordStart(c);
            set_selectIndex(v);
            set_cursorIndex(v);
        }
        return false;
    case Op::MoveToPreviousWordStart:
        if (c != s)
            MoveLeft();
        else
        {
            const int32_t v = PreviousWordStart(c);
            set_selectIndex(v);
            set_cursorIndex(v);
        }
        return false;
    case Op::SelectLeft:
    case Op::SelectRight:
    {
        const bool left = operation == Op::SelectLeft;
        // After a word was selected, the first extension may go either way. Moving left with the
        // cursor on the right end swaps the ends first, so the selection grows to the left instead
        // of shrinking.
        if (m_JustSelectedWord && (left ? s < c : c < s))
        {
            const int32_t oldCursor = c, oldSelect = s;
            set_cursorIndex(oldSelect);
            set_selectIndex(oldCursor);
        }
        m_JustSelectedWord = false;
        set_cursorIndex(c + (left ? -1 : 1));
        return false;
    }
    case Op::SelectTextStart: set_cursorIndex(0); return false;
    case Op::SelectTextEnd: set_cursorIndex(n); return false;
    case Op::SelectWordLeft:
    case Op::SelectWordRight:
    {
        // The word moves collapse the selection, so the anchor is saved, the move is made from the
        // cursor alone, and the anchor is then put back.
        const int32_t saved = s, old = c;
        set_selectIndex(c);
        if (operation == Op::SelectWordLeft)
            MoveWordLeft();
        else
            MoveWordRight();
        set_selectIndex(saved);
        // A cursor that would jump over the anchor stops on it. In "one two" with anchor 5 and
        // cursor 7, the move reaches 4 and is set to 5, leaving an empty selection.
        if (operation == Op::SelectWordLeft ? old > saved : old < saved)
            set_cursorIndex(operation == Op::SelectWordLeft ? std::max(c, s) : std::min(c, s));
        return false;
    }
    case Op::SelectToPreviousWordStart: set_cursorIndex(PreviousWordStart(c)); return false;
    case Op::SelectToNextWordStart: set_cursorIndex(NextWordStart(c)); return false;
    case Op::SelectParagraphBackward:
    {
        const bool after = c > s;
        if (c > 1)
        {
            // As with words, a cursor that started after the anchor and passed it is put back on
            // the anchor.
            set_cursorIndex(LastLineFeedAtOrBefore(c - 2) + 1);
            if (after && c < s)
                set_cursorIndex(s);
        }
        else
            SetBoth(0);
        return false;
    }
    case Op::SelectParagraphForward:
    {
        const bool before = c < s;
        if (c < n)
        {
            set_cursorIndex(LineEndFrom(c + 1));
            if (before && c > s)
                set_cursorIndex(s);
        }
        return false;
    }
    // Each delete case removes a selection first and does nothing more if there was one. When
    // there was none the text is unchanged, so n is still its length.
    case Op::DeleteForward:
    {
        if (DeleteSelection())
            return true;
        if (c >= n)
            return false;
        std::u16string t = Units();
        t.erase(static_cast<size_t>(c), 1);
        SetText(std::move(t));
        return true;
    }
    case Op::DeleteBackward:
    {
        if (DeleteSelection())
            return true;
        if (c <= 0)
            return false;
        std::u16string t = Units();
        t.erase(static_cast<size_t>(c - 1), 1);
        SetText(std::move(t));
        SetBoth(c - 1);
        return true;
    }
    case Op::DeleteWordBefore:
    case Op::DeleteToLineStart:
    {
        if (DeleteSelection())
            return true;
        const int32_t v = operation == Op::DeleteWordBefore ? PreviousWordStart(c) : (c > 0 ? LastLineFeedAtOrBefore(c - 1) + 1 : 0);
        // Nothing lies between the target and the cursor, as when deleting to the line start while
        // already there: in "ab\ncd", 3 gives 3.
        if (v == c)
            return false;
        std::u16string t = Units();
        t.erase(static_cast<size_t>(v), static_cast<size_t>(c - v));
        SetText(std::move(t));
        SetBoth(v);
        return true;
    }
    case Op::DeleteWordAfter:
    {
        if (DeleteSelection())
            return true;
        const int32_t v = NextWordStart(c);
        if (c >= n)
            return false;
        std::u16string t = Units();
        t.erase(static_cast<size_t>(c), static_cast<size_t>(v - c));
        SetText(std::move(t));
        return true;
    }
    // The copy must come first, since the deletion removes the text and collapses the selection.
    // Cutting with nothing selected returns false.
    case Op::Cut: Copy(); return DeleteSelection();
    case Op::Copy: Copy(); return false;
    case Op::Paste: return Paste();
    case Op::SelectAll:
        set_cursorIndex(0);
        set_selectIndex(n);
        return false;
    case Op::CollapseSelection: set_selectIndex(c); return false;
    case Op::MoveUp:
    case Op::MoveDown:
    case Op::MoveVisualLineStart:
    case Op::MoveVisualLineEnd:
    case Op::SelectUp:
    case Op::SelectDown:
    case Op::ExtendToVisualLineStart:
    case Op::ExtendToVisualLineEnd:
    case Op::SelectToVisualLineStart:
    case Op::SelectToVisualLineEnd:
        // Pixel positions come from the field's style.
        if (!style)
            NeedsStyleGeometry();
        return PerformGeometry(operation);
    }
    // Reached by operation values that have no case above; they are logged by number and change no
    // text.
    Debug::Log("Unimplemented: " + std::to_string(static_cast<int32_t>(operation)));
    return false;
}

// Describes the classes to the script runtime under their script names, with each name bound to
// its C++ member. Abstract together with sealed is how script metadata marks a static class.
void RegisterTextEditorClasses(ScriptImageBuilder& img)
{
    img.Class<GUIContent>("OrvanEngine", "GUIContent")
        .Field("m_Text", &GUIContent::m_Text, kScriptFieldPrivate)
        .Field("m_Image", &GUIContent::m_Image, kScriptFieldPrivate)
        .Field("m_Tooltip", &GUIContent::m_Tooltip, kScriptFieldPrivate);
    img.Class<GUIUtility>("OrvanEngine", "GUIUtility", kScriptClassAbstract | kScriptClassSealed)
        .StaticMethod("BeginGUI", &GUIUtility::BeginGUI)
        .StaticMethod("EndGUI", &GUIUtility::EndGUI)
        .StaticMethod("EndGUIFromException", &GUIUtility::EndGUIFromException)
        .StaticMethod("Internal_GetGUIDepth", &GUIUtility::Internal_GetGUIDepth);
    img.ValueType<TextEditOperation>("OrvanEngine", "TextEditOperation");
    img.Class<TextEditor>("OrvanEngine", "TextEditor")
        .Field("controlID", &TextEditor::controlID)
        .Field("multiline", &TextEditor::multiline)
        .Field("hasFocus", &TextEditor::hasFocus)
        .Field("scrollOffset", &TextEditor::scrollOffset)
        .Field("content", &TextEditor::content)
        .Field("m_Position", &TextEditor::m_Position, kScriptFieldPrivate)
        .Field("m_CursorIndex", &TextEditor::m_CursorIndex, kScriptFieldPrivate)
        .Field("m_SelectIndex", &TextEditor::m_SelectIndex, kScriptFieldPrivate)
        .Field("m_RevealCursor", &TextEditor::m_RevealCursor, kScriptFieldPrivate)
        .Field("m_JustSelectedWord", &TextEditor::m_JustSelectedWord, kScriptFieldPrivate);
}
} // namespace OrvanEngine
