// The text editor as a field's engine: focus, the pointer, key bindings, the
// scroll offset and drawing, all pixel questions answered by the field's style.
#include <algorithm>
#include <map>
#include <utility>

#include "ScriptApi/GUIContent.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/TextEditor.h"

namespace OrvanEngine
{
namespace
{
using GUITextKey = std::pair<int32_t, int32_t>;   // key code, modifiers
constexpr int32_t kTextKeyShift = 1, kTextKeyControl = 2, kTextKeyCommand = 8;
constexpr int32_t kTextKeyIgnoredModifiers = 32 | 64;   // caps lock, function key

// The static's initialiser builds the map on the first call and nothing frees it, so the returned
// reference stays valid until the program ends. Each entry is an exact pair of key code and
// modifier bits: Shift with Control is 1 | 2 = 3, a different entry from either alone.
const std::map<GUITextKey, TextEditOperation>& GUITextKeyActions()
{
    using Op = TextEditOperation;
    static const auto* actions = [] {
        auto* m = new std::map<GUITextKey, TextEditOperation>();
        // Assignment through operator[] means that binding the same pair twice keeps the later
        // operation without any notice.
        auto bind = [m](int32_t key, int32_t mods, Op op) { (*m)[GUITextKey(key, mods)] = op; };
        const int32_t left = 276, right = 275, up = 273, down = 274, home = 278, end = 279, del = 127, back = 8, insert = 277;
        const int32_t S = kTextKeyShift, C = kTextKeyControl, M = kTextKeyCommand;
        bind(left, 0, Op::MoveLeft);
        bind(right, 0, Op::MoveRight);
        bind(up, 0, Op::MoveUp);
        bind(down, 0, Op::MoveDown);
        bind(left, S, Op::SelectLeft);
        bind(right, S, Op::SelectRight);
        bind(up, S, Op::SelectUp);
        bind(down, S, Op::SelectDown);
        bind(del, 0, Op::DeleteForward);
        bind(back, 0, Op::DeleteBackward);
        // Lookup is exact, so backspace with Shift held would find nothing without an entry of its
        // own.
        bind(back, S, Op::DeleteBackward);
        // The phone's family.
        bind(home, 0, Op::MoveVisualLineStart);
        bind(end, 0, Op::MoveVisualLineEnd);
        bind(left, C, Op::MoveWordLeft);
        bind(right, C, Op::MoveWordRight);
        bind(up, C, Op::MoveParagraphBackward);
        bind(down, C, Op::MoveParagraphForward);
        bind(left, M, Op::MoveToPreviousWordStart);
        bind(right, M, Op::MoveToNextWordStart);
        bind(up, M, Op::MoveParagraphBackward);
        bind(down, M, Op::MoveParagraphForward);
        bind(left, S | C, Op::SelectToPreviousWordStart);
        bind(right, S | C, Op::SelectToNextWordStart);
        bind(up, S | C, Op::SelectParagraphBackward);
        bind(down, S | C, Op::SelectParagraphForward);
        bind(home, S, Op::SelectToVisualLineStart);
        bind(end, S, Op::SelectToVisualLineEnd);
        bind(del, C, Op::DeleteWordAfter);
        bind(back, C, Op::DeleteWordBefore);
        bind(back, M, Op::DeleteToLineStart);
        // Letters are bound by their lowercase value, 'a' being 97. Shift, Control and 'a'
        // together look up (97, 3), which has no entry.
        bind('a', C, Op::SelectAll);
        bind('x', C, Op::Cut);
        bind('c', C, Op::Copy);
        bind('v', C, Op::Paste);
        bind(del, S, Op::Cut);
        bind(insert, C, Op::Copy);
        bind(insert, S, Op::Paste);
        return m;
    }();
    return *actions;
}
} // namespace

// Masking comes before the lookup: Control with caps lock is 2 | 32 = 34, becomes 2 and still
// finds the Control binding. Any other bit stays in and must match.
int32_t TextEditor::BoundOperation(int32_t keyCode, int32_t modifiers)
{
    const auto& actions = GUITextKeyActions();
    auto it = actions.find(GUITextKey(keyCode, modifiers & ~kTextKeyIgnoredModifiers));
    return it == actions.end() ? -1 : static_cast<int32_t>(it->second);
}

// Acts only when the remembered focus and the keyboard control disagree, so repeated calls do not
// reset the selection. Losing focus sends the scroll back to the origin but leaves both indices
// alone.
void TextEditor::SyncFocus()
{
    const int32_t keyboard = GUIUtility::get_keyboardControl();
    if (hasFocus && keyboard != controlID)
    {
        hasFocus = false;
        scrollOffset = Vector2(0, 0);
    }
    if (!hasFocus && keyboard == controlID)
        GainFocus();
}

// A multiline field starts with both indices at 0. A single-line field starts with its whole text
// selected: "hello" gives cursor 0 and selection index 5.
void TextEditor::GainFocus()
{
    if (multiline)
    {
        set_selectIndex(0);
        set_cursorIndex(0);
    }
    else
    {
        set_cursorIndex(0);
        set_selectIndex(Length());
    }
    hasFocus = true;
}

Vector2 TextEditor::PixelOf(int32_t index) const
{
    if (!style)
        NeedsStyleGeometry();
    return style->GetCursorPixelPosition(m_Position, content, index);
}

// The counterpart of PixelOf. Both pass m_Position and the same content, so a pixel from one can
// be shifted and given to the other.
int32_t TextEditor::IndexAt(Vector2 pixel) const
{
    if (!style)
        NeedsStyleGeometry();
    return style->GetCursorStringIndex(m_Position, content, pixel);
}

int32_t TextEditor::VisualLineStart(int32_t p) const { return IndexAt(Vector2(0.0f, PixelOf(p).y)); }

// Keeps the y of p and pushes x 5000 pixels to the right, so the result relies on the line's end
// lying within that distance.
int32_t TextEditor::VisualLineEnd(int32_t p) const
{
    const Vector2 at = PixelOf(p);
    return IndexAt(Vector2(at.x + 5000.0f, at.y));
}

// Returns false on every path because these operations move indices and leave the text as it was.
bool TextEditor::PerformGeometry(TextEditOperation operation)
{
    using Op = TextEditOperation;
    // Both indices are copied before any setter runs, since several cases still need the old
    // cursor after moving it.
    const int32_t c = m_CursorIndex, s = m_SelectIndex;
    const float lineHeight = style->get_lineHeight();
    switch (operation)
    {
    case Op::MoveUp:
    case Op::MoveDown:
    {
        const bool up = operation == Op::MoveUp;
        // Collapses the selection before moving: up continues from the later end, down from the
        // earlier one. With cursor 8 and selection index 3, up starts at 8 and down at 3.
        if (up ? s < c : s > c)
            set_selectIndex(c);
        else
            set_cursorIndex(s);
        cursorPixelPos = PixelOf(m_CursorIndex);
        // One pixel above the caret's top falls in the line above; a line height plus 5 falls in
        // the line below. With a caret at y 32 and a line height of 16, the probes are at 31 and
        // 53.
        cursorPixelPos.y += up ? -1.0f : lineHeight + 5.0f;
        const int32_t v = IndexAt(cursorPixelPos);
        set_selectIndex(v);
        set_cursorIndex(v);
        return false;
    }
    case Op::SelectUp:
    case Op::SelectDown:
        cursorPixelPos = PixelOf(c);
        cursorPixelPos.y += operation == Op::SelectUp ? -1.0f : lineHeight + 5.0f;
        set_cursorIndex(IndexAt(cursorPixelPos));
        return false;
    case Op::MoveVisualLineStart:
    {
        const int32_t v = VisualLineStart(std::min(c, s));
        set_selectIndex(v);
        set_cursorIndex(v);
        return false;
    }
    case Op::MoveVisualLineEnd:
    {
        const int32_t v = VisualLineEnd(std::max(c, s));
        set_selectIndex(v);
        set_cursorIndex(v);
        return false;
    }
    case Op::ExtendToVisualLineStart:
        // Extending never shrinks the range. If the cursor is the earlier end, it moves and the
        // other end stays; otherwise the earlier end goes to its line start and the old cursor
        // becomes the fixed end. Cursor 8 and selection index 3 on a line starting at 0 become 0
        // and 8.
        if (c < s)
            set_cursorIndex(VisualLineStart(c));
        else
        {
            set_cursorIndex(VisualLineStart(s));
            set_selectIndex(c);
        }
        return false;
    case Op::ExtendToVisualLineEnd:
        if (c > s)
            set_cursorIndex(VisualLineEnd(c));
        else
        {
            set_cursorIndex(VisualLineEnd(s));
            set_selectIndex(c);
        }
        return false;
    // Unlike the extending pair, these leave the selection index in place, so the selection can
    // shrink or change direction.
    case Op::SelectToVisualLineStart: set_cursorIndex(VisualLineStart(c)); return false;
    case Op::SelectToVisualLineEnd: set_cursorIndex(VisualLineEnd(c)); return false;
    default: return false;
    }
}

// The pointer is relative to the unscrolled field, so the scroll offset is added before asking for
// an index. With Shift held, just the selection index moves and the cursor keeps its place.
// SyncFocus runs last, so a field that gains focus here ends with the indices GainFocus sets.
void TextEditor::PlaceCursorAt(Vector2 pointer)
{
    set_selectIndex(IndexAt(Vector2(pointer.x + scrollOffset.x, pointer.y + scrollOffset.y)));
    const Ref<Event> e = Event::get_current();
    if (!(e && e->get_shift()))
        set_cursorIndex(m_SelectIndex);
    SyncFocus();
}

// The anchor is the cursor at the moment of this call, so the cursor must be placed first.
void TextEditor::set_dragByUnits(bool value)
{
    dragByUnits = value;
    dragAnchor = m_CursorIndex;
}

void TextEditor::DragSelectTo(Vector2 pointer)
{
    const int32_t n = Length();
    int32_t p = IndexAt(Vector2(pointer.x + scrollOffset.x, pointer.y + scrollOffset.y));
    if (!dragByUnits)
    {
        set_cursorIndex(p);
        return;
    }
    if (dragUnit == 0)
    {
        // The far side of the anchor's own run is selected as well, so the unit where the drag
        // began stays selected whichever way the pointer goes.
        if (p < dragAnchor)
        {
            set_cursorIndex(CharClassRunEnd(p, -1));
            set_selectIndex(CharClassRunEnd(dragAnchor, 1));
        }
        else
        {
            // The index after the last character has no character to classify: with 5 characters,
            // 5 becomes 4.
            if (p >= n)
                p = n - 1;
            set_cursorIndex(CharClassRunEnd(p, 1));
            set_selectIndex(CharClassRunEnd(dragAnchor - 1, -1));
        }
        return;
    }
    if (p < dragAnchor)
    {
        // The search gives -1 on the first line, and adding 1 turns that into index 0. In "ab\ncd"
        // with p = 4, it starts at 2, finds the line feed there and yields 3, the start of "cd".
        set_cursorIndex(p > 0 ? LastLineFeedAtOrBefore(std::max(0, p - 2)) + 1 : 0);
        // The anchor may lie at the text's end: the search starts at the last character.
        set_selectIndex(LastLineFeedAtOrBefore(std::min(dragAnchor, std::max(0, n - 1))));
    }
    else
    {
        set_cursorIndex(p < n ? LineEndFrom(p) : n);
        set_selectIndex(LastLineFeedAtOrBefore(std::max(0, dragAnchor - 2)) + 1);
    }
}

bool TextEditor::HandleKey(const Ref<Event>& e)
{
    if (!e)
        return false;
    const int32_t op = BoundOperation(e->get_keyCode(), e->get_modifiers());
    // Operation 0 is MoveLeft, so the test for a missing binding has to be below zero, not zero.
    if (op < 0)
        return false;
    Perform(static_cast<TextEditOperation>(op));
    return true;
}

// Without a style it returns early and leaves m_RevealCursor set, so the request waits for a later
// call. The caret is measured in a rectangle at the origin, which makes it comparable with the
// scroll offset.
void TextEditor::RecomputeScrollOffset()
{
    if (!style)
        return;
    const Rect r = m_Position;
    const GUIStyle::Offsets pad = style->paddingValues();
    const Vector2 cursor = style->GetCursorPixelPosition(Rect(0, 0, r.width, r.height), content, m_CursorIndex);
    const Rect inner(pad.left, pad.top, r.width - pad.horizontal(), r.height - pad.vertical());
    const float contentWidth = style->CalcSize(content).x;
    const float contentHeight = style->CalcHeight(content, r.width);
    const float lineHeight = style->get_lineHeight();
    if (contentWidth < r.width)
        scrollOffset.x = 0;
    else if (m_RevealCursor)
    {
        // Scrolls just far enough to show the caret. With an inner width of 92, no scroll and the
        // caret at x 150, 151 exceeds 92 and the offset becomes 58.
        if (cursor.x + 1 > scrollOffset.x + inner.width)
            scrollOffset.x = cursor.x - inner.width;
        if (cursor.x < scrollOffset.x + pad.left)
            scrollOffset.x = cursor.x - pad.left;
    }
    if (contentHeight < inner.height)
        scrollOffset.y = 0;
    else if (m_RevealCursor)
    {
        // Here the caret's bottom edge counts. With inner height 50, top padding 4, line height 16
        // and caret y 60, 76 exceeds 54 and the offset becomes 22.
        if (cursor.y + lineHeight > scrollOffset.y + inner.height + pad.top)
            scrollOffset.y = cursor.y - inner.height - pad.top + lineHeight;
        if (cursor.y < scrollOffset.y + pad.top)
            scrollOffset.y = cursor.y - pad.top;
    }
    // Text that has become shorter can leave blank space below it, so the offset is pulled back.
    // The result may be negative, which the next check turns into 0.
    if (scrollOffset.y > 0 && contentHeight - scrollOffset.y < inner.height)
        scrollOffset.y = contentHeight - inner.height - pad.top - pad.bottom;
    if (scrollOffset.y <= 0)
        scrollOffset.y = 0;
    // Cleared even if nothing moved, so a later scroll is not dragged back to the caret until a
    // new request is made.
    m_RevealCursor = false;
}

// Draws newText by putting it into the shared content for the duration of the call, then puts the
// stored text back. The indices are not changed, even while an input composition is shown.
void TextEditor::DrawWithCursor(const Ref<String>& newText)
{
    if (!style)
        NeedsStyleGeometry();
    const Ref<String> kept = content->m_Text;
    const std::u16string shown = newText ? newText->Units() : std::u16string();
    const Ref<String> composition = Input::get_compositionString();
    const std::u16string comp = composition ? composition->Units() : std::u16string();
    int32_t q = m_CursorIndex;
    if (!comp.empty())
    {
        // The shown text may be shorter than the indices, and substr throws when its start is past
        // the end, hence the clamping. The composition replaces a selection that lies after the
        // cursor: "abcd" with cursor 1, selection index 3 and composition "XY" shows "aXYd", with
        // the caret at 3.
        const size_t c = std::min(static_cast<size_t>(m_CursorIndex), shown.size());
        const size_t s = std::min(static_cast<size_t>(std::max(m_SelectIndex, m_CursorIndex)), shown.size());
        content->m_Text = String::NewUTF16(shown.substr(0, c) + comp + shown.substr(s));
        q += static_cast<int32_t>(comp.size());
    }
    else
        content->m_Text = newText ? newText : String::New("");
    const Rect r = m_Position;
    cursorPixelPos = style->GetCursorPixelPosition(Rect(0, 0, r.width, r.height), content, q);
    const Vector2 keptOffset = style->get_contentOffset();
    // The style is held by reference, so its content offset is saved here and restored after
    // drawing; otherwise the scroll would add up from one draw to the next.
    style->set_contentOffset(Vector2(keptOffset.x - scrollOffset.x, keptOffset.y - scrollOffset.y));
    style->set_clipOffset(scrollOffset);
    // Converts the caret from field coordinates by adding the field's origin and removing the
    // scroll; the line height places the point at the caret's bottom.
    Input::set_compositionCursorPos(Vector2(cursorPixelPos.x + r.x - scrollOffset.x, cursorPixelPos.y + r.y + style->get_lineHeight() - scrollOffset.y));
    if (!comp.empty())
        style->DrawWithTextSelection(r, content, controlID, m_CursorIndex, m_CursorIndex + static_cast<int32_t>(comp.size()), true);
    else
        style->DrawWithTextSelection(r, content, controlID, m_CursorIndex, m_SelectIndex);
    style->set_contentOffset(keptOffset);
    style->set_clipOffset(Vector2(0, 0));
    content->m_Text = kept;
}
} // namespace OrvanEngine
