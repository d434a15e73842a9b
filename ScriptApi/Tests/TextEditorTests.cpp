#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Utilities/SystemCopyBuffer.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/TextEditor.h"

using namespace OrvanEngine;
using Op = TextEditOperation;

namespace
{
Ref<TextEditor> Editor(const char* text, int32_t cursor, int32_t select)
{
    scripttest::EnsureScriptWorld();
    Ref<TextEditor> ed = New<TextEditor>();
    ed->set_text(text);
    ed->set_cursorIndex(cursor);
    ed->set_selectIndex(select);
    return ed;
}
}

TEST(TextEditor, NewEditorAndTextClampTheIndices)
{
    Ref<TextEditor> ed = Editor("hello", 5, 4);
    EXPECT_EQ(ed->get_position().width, 0.0f);
    EXPECT_TRUE(ed->scrollOffset.Equals(Vector2(0, 0)));
    ed->set_text("hi");  // shorter than both indices
    EXPECT_EQ(ed->get_cursorIndex(), 2);
    EXPECT_EQ(ed->get_selectIndex(), 2);
    ed->set_cursorIndex(-3);
    EXPECT_EQ(ed->get_cursorIndex(), 0);
    int32_t i = 9;
    ed->ClampTextIndex(i);
    EXPECT_EQ(i, 2);
    i = -1;
    ed->ClampTextIndex(i);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(GUIContent::none()->get_text()->Length(), 0);
    EXPECT_TRUE(GUIContent::none()->get_image().IsNullReference());

    ed->content = nullptr;
    EXPECT_THROW(ed->get_text(), NullReferenceException);
}

TEST(TextEditor, MovesAndSelections)
{
    struct Case
    {
        const char* text;
        int32_t c, s;
        Op op;
        int32_t wantC, wantS;
    };
    const Case cases[] = {
        {"abc def", 0, 0, Op::MoveRight, 1, 1},
        {"abc def", 1, 4, Op::MoveRight, 4, 4},  // to the selection's right end, no further
        {"abc def", 4, 1, Op::MoveLeft, 1, 1},
        {"abc def", 0, 0, Op::MoveLeft, 0, 0},
        {"abc", 3, 3, Op::MoveRight, 3, 3},
        {"it's done", 0, 0, Op::MoveWordRight, 4, 4},  // the apostrophe is a word character
        {"it's done", 9, 9, Op::MoveWordLeft, 5, 5},
        {"a-b", 0, 0, Op::MoveWordRight, 1, 1},
        {"a-b", 3, 3, Op::MoveWordLeft, 2, 2},
        {"ab\ncd", 4, 4, Op::MoveLineStart, 3, 3},
        {"ab\ncd", 0, 0, Op::MoveLineEnd, 2, 2},
        {"ab\ncd", 1, 1, Op::MoveTextEnd, 5, 5},
        {"ab\ncd\nef", 7, 7, Op::MoveParagraphBackward, 6, 6},
        {"ab\ncd\nef", 0, 0, Op::MoveParagraphForward, 2, 2},
        {"ab\ncd\nef", 3, 3, Op::MoveParagraphForward, 5, 5},
        {"ab  cd", 0, 0, Op::MoveToNextWordStart, 4, 4},
        {"ab  cd", 6, 6, Op::MoveToPreviousWordStart, 4, 4},
        {"hello world", 11, 11, Op::SelectWordLeft, 6, 11},
        {"hello world", 0, 0, Op::SelectWordRight, 5, 0},
        {"hello", 2, 2, Op::SelectLeft, 1, 2},
        {"hello", 2, 4, Op::SelectAll, 0, 5},
        {"hello", 2, 4, Op::CollapseSelection, 2, 2},
        {"ab\ncd", 4, 4, Op::SelectToPreviousWordStart, 3, 4},
    };
    for (const Case& k : cases)
    {
        Ref<TextEditor> ed = Editor(k.text, k.c, k.s);
        EXPECT_FALSE(ed->Perform(k.op));
        EXPECT_EQ(ed->get_cursorIndex(), k.wantC) << k.text << " op " << int(k.op);
        EXPECT_EQ(ed->get_selectIndex(), k.wantS) << k.text << " op " << int(k.op);
        EXPECT_EQ(ed->get_text()->ToUTF8(), k.text);
    }
}

TEST(TextEditor, DeletionsReportWhetherTheTextChanged)
{
    struct Case
    {
        const char* text;
        int32_t c, s;
        Op op;
        bool changed;
        const char* wantText;
        int32_t wantC;
    };
    const Case cases[] = {
        {"abc", 0, 0, Op::DeleteBackward, false, "abc", 0},
        {"abc", 3, 3, Op::DeleteForward, false, "abc", 3},
        {"abc", 2, 2, Op::DeleteBackward, true, "ac", 1},
        {"abc", 1, 1, Op::DeleteForward, true, "ac", 1},
        {"abcd", 3, 1, Op::DeleteBackward, true, "ad", 1},  // exactly the selection
        {"abcd", 1, 3, Op::DeleteForward, true, "ad", 1},
        {"ab  ", 4, 4, Op::DeleteWordBefore, true, "", 0},   // spaces, then one class run
        {"ab\t", 3, 3, Op::DeleteWordBefore, true, "ab", 2}, // a tab goes alone
        {"a-b", 3, 3, Op::DeleteWordBefore, true, "a-", 2},
        {"ab cd", 0, 0, Op::DeleteWordAfter, true, "cd", 0},
        {"ab\ncd", 5, 5, Op::DeleteToLineStart, true, "ab\n", 3},
        {"ab\ncd", 3, 3, Op::DeleteToLineStart, false, "ab\ncd", 3},
    };
    for (const Case& k : cases)
    {
        Ref<TextEditor> ed = Editor(k.text, k.c, k.s);
        EXPECT_EQ(ed->Perform(k.op), k.changed) << k.text << " op " << int(k.op);
        EXPECT_EQ(ed->get_text()->ToUTF8(), k.wantText) << k.text << " op " << int(k.op);
        EXPECT_EQ(ed->get_cursorIndex(), k.wantC) << k.text << " op " << int(k.op);
        EXPECT_EQ(ed->get_selectIndex(), k.wantC) << k.text << " op " << int(k.op);
    }
    Ref<TextEditor> ed = Editor("ab", 1, 1);
    ed->InsertChar(u'X');
    EXPECT_EQ(ed->get_text()->ToUTF8(), "aXb");
    EXPECT_EQ(ed->get_cursorIndex(), 2);
}

TEST(TextEditor, CopyCutAndPasteGoThroughTheGuiCopyBuffer)
{
    RegisterGUIUtilityBindings();
    Ref<TextEditor> ed = Editor("hello world", 11, 11);
    ed->Perform(Op::SelectWordLeft);
    EXPECT_TRUE(ed->Perform(Op::Cut));
    EXPECT_EQ(ed->get_text()->ToUTF8(), "hello ");
    EXPECT_STREQ(GetSystemCopyBuffer().c_str(), "world");  // the engine's buffer
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer()->ToUTF8(), "world");
    EXPECT_FALSE(ed->Perform(Op::Copy));  // nothing selected: the buffer stays
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer()->ToUTF8(), "world");

    GUIUtility::set_systemCopyBuffer(String::New("a\r\nb\nc\rd"));
    Ref<TextEditor> line = Editor("[]", 1, 1);
    EXPECT_TRUE(line->Perform(Op::Paste));
    EXPECT_EQ(line->get_text()->ToUTF8(), "[a b c d]");  // a single-line field gets spaces
    EXPECT_EQ(line->get_cursorIndex(), 8);
    Ref<TextEditor> area = Editor("[]", 1, 1);
    area->multiline = true;
    EXPECT_TRUE(area->Perform(Op::Paste));
    EXPECT_EQ(area->get_text()->ToUTF8(), "[a\r\nb\nc\rd]");

    GUIUtility::set_systemCopyBuffer(nullptr);
    EXPECT_FALSE(area->Perform(Op::Paste));
    EXPECT_EQ(area->get_text()->ToUTF8(), "[a\r\nb\nc\rd]");
}

TEST(TextEditor, ClickSelectionByWordAndLine)
{
    Ref<TextEditor> ed = Editor("ab-cd", 5, 5);
    ed->SelectWordAtCursor();  // at the end: the run that ends there
    EXPECT_EQ(ed->get_cursorIndex(), 5);
    EXPECT_EQ(ed->get_selectIndex(), 3);
    ed->Perform(Op::SelectLeft);  // after a word selection the ends swap first
    EXPECT_EQ(ed->get_cursorIndex(), 2);
    EXPECT_EQ(ed->get_selectIndex(), 5);

    Ref<TextEditor> word = Editor("it's", 1, 1);
    word->SelectWordAtCursor();
    EXPECT_EQ(word->get_cursorIndex(), 4);
    EXPECT_EQ(word->get_selectIndex(), 0);

    Ref<TextEditor> lines = Editor("ab\ncd\nef", 4, 4);
    lines->SelectParagraphAtCursor();
    EXPECT_EQ(lines->get_cursorIndex(), 6);
    EXPECT_EQ(lines->get_selectIndex(), 3);
}

TEST(TextEditor, StyleGeometryAndUnknownOperations)
{
    RegisterDebugBindings();
    Ref<TextEditor> ed = Editor("ab\ncd", 4, 4);
    for (Op op : {Op::MoveUp, Op::MoveDown, Op::MoveVisualLineEnd, Op::SelectDown, Op::ExtendToVisualLineStart})
        EXPECT_THROW(ed->Perform(op), NullReferenceException) << int(op);
    scripttest::ScriptLogCapture log;
    EXPECT_FALSE(ed->Perform(static_cast<Op>(8)));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(ed->get_text()->ToUTF8(), "ab\ncd");
    EXPECT_EQ(ed->get_cursorIndex(), 4);
}
