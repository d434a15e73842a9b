#pragma once
// The editing state of one text field: the text (in a GUIContent), the cursor and
// the selection, and the operations on them that need only the text: moves by
// character, word, line and paragraph, selection, deletion, and copy, cut and
// paste through the GUI copy buffer. Operations that ask the field's style for
// pixel positions (up, down, visual lines) need a style: without one they raise
// NullReferenceException.
//
//   Ref<TextEditor> ed = New<TextEditor>();
//   ed->set_text("hello world");
//   ed->set_cursorIndex(11);
//   ed->Perform(TextEditOperation::SelectWordLeft);   // selects "world"
//   ed->Perform(TextEditOperation::Cut);              // the copy buffer holds "world"
#include <cstdint>
#include <string_view>

#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/TouchScreenKeyboard.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
class ScriptImageBuilder;

enum class TextEditOperation : int32_t
{
    MoveLeft = 0, MoveRight = 1, MoveUp = 2, MoveDown = 3, MoveLineStart = 4, MoveLineEnd = 5, MoveTextStart = 6,
    MoveTextEnd = 7, MoveVisualLineStart = 10, MoveVisualLineEnd = 11, MoveWordLeft = 12, MoveWordRight = 13,
    MoveParagraphForward = 14, MoveParagraphBackward = 15, MoveToNextWordStart = 16, MoveToPreviousWordStart = 17,
    SelectLeft = 18, SelectRight = 19, SelectUp = 20, SelectDown = 21, SelectTextStart = 22, SelectTextEnd = 23,
    ExtendToVisualLineStart = 26, ExtendToVisualLineEnd = 27, SelectToVisualLineStart = 28, SelectToVisualLineEnd = 29,
    SelectWordLeft = 30, SelectWordRight = 31, SelectToPreviousWordStart = 32, SelectToNextWordStart = 33,
    SelectParagraphBackward = 34, SelectParagraphForward = 35, DeleteForward = 36, DeleteBackward = 37,
    DeleteWordBefore = 38, DeleteWordAfter = 39, DeleteToLineStart = 40, Cut = 41, Copy = 42, Paste = 43,
    SelectAll = 44, CollapseSelection = 45,
};

class TextEditor : public ScriptObject
{
public:
    TextEditor();

    // The content's text; setting it clamps cursor and selection to the new length.
    Ref<String> get_text() const;
    void set_text(const Ref<String>& value);
    void set_text(std::string_view value) { set_text(String::New(value)); }

    int32_t get_cursorIndex() const { return m_CursorIndex; }
    // Clamped; a change asks the next scroll update to bring the cursor into view.
    void set_cursorIndex(int32_t value);
    int32_t get_selectIndex() const { return m_SelectIndex; }
    void set_selectIndex(int32_t value);
    Rect get_position() const { return m_Position; }
    // index = clamp(index, 0, text length).
    void ClampTextIndex(int32_t& index) const;

    // True only when an editing operation changed the text.
    bool Perform(TextEditOperation operation);
    bool DeleteSelection();
    void ReplaceSelectionWith(const Ref<String>& replacement);
    void InsertChar(char16_t c);
    // Double- and triple-click selection: the class run, or the line, at the cursor.
    void SelectWordAtCursor();
    void SelectParagraphAtCursor();

    // 3 white space; 0 letter, digit or apostrophe; 1 anything else.
    static int32_t CharClass(char16_t c);
    static bool IsWordChar(char16_t c);

    // The field's side: focus follows the keyboard control, the pointer places the
    // cursor and drags the selection (by words or lines after a double or triple
    // click), bound keys perform operations, and the style answers every pixel
    // question.
    void SyncFocus();
    void GainFocus();
    void PlaceCursorAt(Vector2 pointer);
    void DragSelectTo(Vector2 pointer);
    void set_dragByUnits(bool value);
    // True when the key has a binding (performed, whatever it did).
    bool HandleKey(const Ref<Event>& e);
    void DrawWithCursor(const Ref<String>& newText);
    void RecomputeScrollOffset();
    // The bound operation of a key code and modifiers (caps lock and the function-key bit ignored), or -1.
    static int32_t BoundOperation(int32_t keyCode, int32_t modifiers);

    int32_t controlID = 0;
    // The on-screen keyboard this field opened, until it is done or another field opens one.
    Ref<TouchScreenKeyboard> keyboard;
    Ref<GUIStyle> style;
    bool dragByUnits = false;
    int32_t dragAnchor = 0;
    int32_t dragUnit = 0;
    Vector2 cursorPixelPos{0, 0};
    bool multiline = false;
    bool hasFocus = false;
    Vector2 scrollOffset{0, 0};
    Ref<GUIContent> content;
    Rect m_Position{};
    int32_t m_CursorIndex = 0;
    int32_t m_SelectIndex = 0;
    bool m_RevealCursor = false;
    bool m_JustSelectedWord = false;

private:
    const std::u16string& Units() const;
    int32_t Length() const { return static_cast<int32_t>(Units().size()); }
    void SetText(std::u16string text);
    void SetBoth(int32_t v) { set_cursorIndex(v); set_selectIndex(v); }
    // Word and line helpers on the text.
    int32_t PreviousWordStart(int32_t p) const;
    int32_t NextWordStart(int32_t p) const;
    int32_t NextWordBoundary(int32_t p) const;
    int32_t PreviousWordBoundary(int32_t p) const;
    int32_t CharClassRunEnd(int32_t p, int32_t dir) const;
    int32_t LineEndFrom(int32_t p) const;
    // The last line feed at or before p, or -1.
    int32_t LastLineFeedAtOrBefore(int32_t p) const;
    [[noreturn]] void NeedsStyleGeometry() const;
    Vector2 PixelOf(int32_t index) const;
    int32_t IndexAt(Vector2 pixel) const;
    int32_t VisualLineStart(int32_t p) const;
    int32_t VisualLineEnd(int32_t p) const;
    bool PerformGeometry(TextEditOperation operation);
    void MoveWordLeft();
    void MoveWordRight();
    void MoveLeft();
    void MoveRight();
    void Copy() const;
    bool Paste();
};

void RegisterTextEditorClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
