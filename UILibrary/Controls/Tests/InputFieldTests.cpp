// The input field: validation, limits and masking; hardware keys from the GUI event
// queue; and the on-screen keyboard path with its cancel.
#include <gtest/gtest.h>

#include <deque>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Controls/DefaultControls.h"
#include "UILibrary/Controls/InputField.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Layout/LayoutUtility.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
using Log = std::vector<std::string>;

class FieldText : public TestGraphic, public IText
{
public:
    Ref<String> text = String::New("");
    Ref<Font> font;
    Ref<String> get_text() const override { return text; }
    void set_text(const Ref<String>& value) override { text = value; }
    Ref<Font> get_font() const override { return font; }
    void set_font(const Ref<Font>& value) override { font = value; }
    int32_t get_fontSize() const override { return 14; }
    // Size and alignment are fixed here: the setters drop their argument and the getters keep
    // answering 14 and upper left.
    void set_fontSize(int32_t) override {}
    TextAnchor get_alignment() const override { return TextAnchor::UpperLeft; }
    void set_alignment(TextAnchor) override {}
    bool get_supportRichText() const override { return supportRichText; }
    void set_supportRichText(bool value) override { supportRichText = value; }
    void AssignDefaultFont() override {}
    FontStyle get_fontStyle() const override { return fontStyle; }
    void set_fontStyle(FontStyle value) override { fontStyle = value; }
    // Starts true so that the test of the default control can see that building the control turned
    // it off.
    bool supportRichText = true;
    FontStyle fontStyle = FontStyle::Normal;
};

// The platform as the field sees it: the platform id, the GUI event queue, the one
// on-screen keyboard and the copy buffer.
struct KeyEvent
{
    // Key() fills this struct by position, so the order of the members matters.
    EventType type;
    int32_t keyCode;
    char16_t character;
    int32_t modifiers;
};
struct FakeKeyboard
{
    // KbOpen() rebuilds the whole struct by position, so a new or moved member must be matched
    // there.
    std::string text;
    bool active = false;
    bool done = false;
    bool canceled = false;
    // Counts openings since the last platform reset; unlike the other members it is carried over
    // when the keyboard opens again.
    int opened = 0;
    uint32_t type = 0;
    bool secure = false;
};
struct FakePlatform
{
    int32_t platform = 13;  // no on-screen keyboard
    std::deque<KeyEvent> events;
    FakeKeyboard keyboard;
    std::u16string copyBuffer;
    Vector2 compositionCursor{0.0f, 0.0f};
};
FakePlatform& P()
{
    static FakePlatform p;
    return p;
}

int32_t Platform() { return P().platform; }
bool HasCharacter(const ScriptObject*, char16_t c) { return c != u'~'; }  // the font lacks '~'
Ref<String> Composition() { return String::New(""); }
void SetIme(int32_t) {}
void SetCompositionCursor(const Vector2* at) { P().compositionCursor = *at; }
Ref<String> GetCopy() { return String::NewUTF16(P().copyBuffer); }
// A null string is stored as an empty one, so a test can't tell the two apart.
void SetCopy(const String* s) { P().copyBuffer = s ? s->Units() : u""; }
bool Pop(Event* e)
{
    // An empty queue leaves the event as it was; the false result tells the caller to stop
    // reading.
    if (P().events.empty())
        return false;
    // Copied before the pop, because a reference to the front would dangle once pop_front() runs.
    const KeyEvent k = P().events.front();
    P().events.pop_front();
    e->set_type(k.type), e->set_keyCode(k.keyCode), e->set_character(k.character), e->set_modifiers(k.modifiers);
    return true;
}
void KbOpen(TouchScreenKeyboard* self, const TouchScreenKeyboard::InternalConstructorHelperArguments* a, const String* text, const String*)
{
    FakeKeyboard& k = P().keyboard;
    // Opening starts a fresh session: active, neither done nor canceled, holding the text passed
    // in. The right side is evaluated before the assignment, so k.opened + 1 still reads the old
    // count.
    k = FakeKeyboard{ToUTF8(RefTo(const_cast<String*>(text))), true, false, false, k.opened + 1, a->keyboardType, a->secure != 0};
    // Any non-null pointer marks the keyboard as existing; KbDestroy() sets it back to null but
    // leaves the state, so a test can still read the text after the edit ends.
    self->m_Ptr = &k;
}
void KbDestroy(TouchScreenKeyboard* self) { self->m_Ptr = nullptr; }
Ref<String> KbText(const TouchScreenKeyboard*) { return String::New(P().keyboard.text); }
void KbSetText(TouchScreenKeyboard*, const String* s) { P().keyboard.text = ToUTF8(RefTo(const_cast<String*>(s))); }
void KbHide(bool) {}
bool KbActive(const TouchScreenKeyboard*) { return P().keyboard.active; }
void KbSetActive(TouchScreenKeyboard*, bool v) { P().keyboard.active = v; }
bool KbDone(const TouchScreenKeyboard*) { return P().keyboard.done; }
bool KbCanceled(const TouchScreenKeyboard*) { return P().keyboard.canceled; }

void StandInForThePlatform()
{
    using scripttest::StandInForInternalCall;
    // The functions are registered once per process, not per test. That works because they hold no
    // state themselves: what differs between tests is in P().
    static bool done = false;
    if (done)
        return;
    done = true;
    StandInForInternalCall("OrvanEngine.Application::get_platform", &Platform);
    StandInForInternalCall("OrvanEngine.Font::HasCharacter", &HasCharacter);
    StandInForInternalCall("OrvanEngine.Input::get_compositionString", &Composition);
    StandInForInternalCall("OrvanEngine.Input::set_imeCompositionMode", &SetIme);
    StandInForInternalCall("OrvanEngine.Input::INTERNAL_set_compositionCursorPos", &SetCompositionCursor);
    StandInForInternalCall("OrvanEngine.GUIUtility::get_systemCopyBuffer", &GetCopy);
    StandInForInternalCall("OrvanEngine.GUIUtility::set_systemCopyBuffer", &SetCopy);
    StandInForInternalCall("OrvanEngine.Event::PopEvent", &Pop);
    StandInForInternalCall("OrvanEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper", &KbOpen);
    StandInForInternalCall("OrvanEngine.TouchScreenKeyboard::Destroy", &KbDestroy);
    StandInForInternalCall("OrvanEngine.TouchScreenKeyboard::get_text", &KbText);
    StandInForInternalCall("OrvanEngine.TouchScreenKeyboard::set_text", &KbSetText);
    StandInForInternalCall("OrvanEngine.TouchScreenKeyboard::set_hideInput", &KbHide);
    StandInForInternalCall("OrvanEngine.TouchScreenKeyboard::get_active", &KbActive);
    StandInForInternalCall("OrvanEngine.TouchScreenKeyboard::set_active", &KbSetActive);
    StandInForInternalCall("OrvanEngine.TouchScreenKeyboard::get_done", &KbDone);
    StandInForInternalCall("OrvanEngine.TouchScreenKeyboard::get_wasCanceled", &KbCanceled);
}

struct InputFields : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        RegisterScriptImage("OrvanUITests.dll").Class<FieldText>("UITest", "FieldText").Base<TestGraphic>();
        StandInForThePlatform();
        // Done before the field is built, so keys left in the queue or a phone platform id from
        // another test can't reach it.
        P() = FakePlatform();
        MakeEventSystem();
        MakeCanvas();
        Frame();
        Ref<GameObject> go = Element("Field", canvas, 0, 0, 160, 30);
        // Kept inactive until the text, the placeholder and the listeners are attached, so the
        // field first becomes active fully wired.
        go->SetActive(false);
        field = go->AddComponent<InputField>();
        label = Element("Text", go, 0, 0, 160, 30)->AddComponent<FieldText>();
        placeholder = Element("Placeholder", go, 0, 0, 160, 30)->AddComponent<FieldText>();
        font = scripttest::MakeTestFont();
        label->font = placeholder->font = font;
        field->set_textComponent(label);
        field->set_placeholder(placeholder);
        // Assignments from code are logged as well as typing, so tests clear this log just before
        // the step whose events they count.
        field->get_onValueChanged()->AddListener(ScriptAction<Ref<String>>([this](Ref<String> v) { changes.push_back(ToUTF8(v)); }));
        field->get_onEndEdit()->AddListener(ScriptAction<Ref<String>>([this](Ref<String> v) { ends.push_back(ToUTF8(v)); }));
        go->SetActive(true);
    }
    void TearDown() override
    {
        P() = FakePlatform();
        // The references to the field and its texts are dropped before the font they use is
        // destroyed, and the world is torn down last.
        field = nullptr;
        label = placeholder = nullptr;
        scripttest::DestroyTestFont(font);
        font = nullptr;
        UIWorld::TearDown();
    }
    // Keys as the platform queues them: one key-down event each.
    static void Key(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0)
    {
        // This only queues the event. Nothing reads it until the next Frame(), so several calls in
        // a row are handled in order within one frame.
        P().events.push_back({EventType::KeyDown, keyCode, character, modifiers});
    }
    static void Type(std::u16string_view text)
    {
        for (char16_t c : text)
            Key(0, c);
    }
    void Focus()
    {
        // Activation is a request that the next frame carries out, so the focus is checked after
        // Frame(). With hardware keys the whole value is then selected, and the next typed
        // character replaces it.
        field->ActivateInputField();
        Frame();
        ASSERT_TRUE(field->get_isFocused());
    }
    std::string Value() const { return ToUTF8(field->get_text()); }
    std::string Label() const { return ToUTF8(label->text); }
    Ref<InputField> field;
    Ref<FieldText> label;
    Ref<FieldText> placeholder;
    Ref<Font> font;
    Log changes;
    Log ends;
};

TEST_F(InputFields, AssignedValuesPassTheValidationOneCharacterAtATime)
{
    struct Case
    {
        InputField::CharacterValidation validation;
        const char* assigned;
        const char* stored;
    };
    using V = InputField::CharacterValidation;
    const Case cases[] = {
        {V::Integer, "-12a3", "-123"},
        {V::Integer, "1-2", "12"},          // a minus after the start
        {V::Decimal, "1.2.3", "1.23"},
        {V::Alphanumeric, "a b_c1", "abc1"},
        {V::Name, "john o'neil", "John O'neil"},
        {V::Name, "ann  o''x", "Ann O'x"},  // a double space and a second apostrophe
        {V::EmailAddress, "a@b@c..d", "a@bc.d"},
        {V::None, "any\tthing\n", "anything"},  // a single line drops tabs and line feeds
    };
    for (const Case& c : cases)
    {
        // Emptied first, so a result can't be left over from the case before; the rule is then set
        // ahead of the assignment it has to filter.
        field->set_text("");
        field->set_characterValidation(c.validation);
        field->set_text(c.assigned);
        EXPECT_EQ(Value(), c.stored) << c.assigned;
    }
}

TEST_F(InputFields, SettingTheSameValueFiresNothingAndNullStoresEmpty)
{
    field->set_text("abc");
    changes.clear();
    field->set_text("abc");
    EXPECT_TRUE(changes.empty());
    field->set_text(Ref<String>());
    EXPECT_EQ(Value(), "");
    // Null reaches the listener as an empty string, in exactly one event.
    EXPECT_EQ(changes, (Log{""}));
    EXPECT_TRUE(placeholder->get_enabled()) << "the placeholder shows while the value is empty";
}

TEST_F(InputFields, PresetsAndTheSwitchToCustom)
{
    // One content type sets three settings at once: input type, keyboard and validation.
    field->set_contentType(InputField::ContentType::Pin);
    EXPECT_EQ(field->get_inputType(), InputField::InputType::Password);
    EXPECT_EQ(field->get_keyboardType(), TouchScreenKeyboardType::NumberPad);
    EXPECT_EQ(field->get_characterValidation(), InputField::CharacterValidation::Integer);
    // Changing one of the preset's settings by hand means that the preset no longer describes the
    // field, so the content type turns to Custom.
    field->set_keyboardType(TouchScreenKeyboardType::Default);
    EXPECT_EQ(field->get_contentType(), InputField::ContentType::Custom);
    field->set_contentType(InputField::ContentType::Standard);
    field->set_lineType(InputField::LineType::MultiLineNewline);
    EXPECT_EQ(field->get_contentType(), InputField::ContentType::Standard) << "a standard field may be multi-line";
    field->set_contentType(InputField::ContentType::Name);
    // Unlike Standard above, the Name preset does not survive a multi-line type.
    field->set_lineType(InputField::LineType::MultiLineSubmit);
    EXPECT_EQ(field->get_contentType(), InputField::ContentType::Custom);
}

TEST_F(InputFields, TheCharacterLimitCutsAssignmentsAndRefusesTypingAtTheLimit)
{
    field->set_characterLimit(3);
    field->set_text("abcdef");
    EXPECT_EQ(Value(), "abc");
    Focus();  // everything is selected
    // Collapses the selection to the end. With "abc" still selected, the x would replace it and
    // the limit would not be tested.
    field->set_caretPosition(3);
    changes.clear();
    Type(u"x");
    Frame();
    EXPECT_EQ(Value(), "abc") << "nothing is inserted at the limit";
    EXPECT_TRUE(changes.empty());
    // Selects the b at index 1. Removing it leaves two characters, which is below the limit of 3,
    // so the x goes in at index 1 and "abc" becomes "axc". The removal and the insertion are
    // reported as one change.
    field->set_selectionAnchorPosition(1);
    field->set_selectionFocusPosition(2);
    Type(u"x");
    Frame();
    EXPECT_EQ(Value(), "axc") << "a selection makes room";
    EXPECT_EQ(changes, (Log{"axc"}));
    // The limit is applied when text comes in, so a value of three characters stays whole under a
    // limit of 1.
    field->set_characterLimit(1);
    EXPECT_EQ(Value(), "axc") << "a lower limit does not shorten the value";
}

TEST_F(InputFields, PasswordsShowTheMaskAndCopyNothing)
{
    field->set_contentType(InputField::ContentType::Password);
    field->set_text("secret");
    EXPECT_EQ(Label(), "******");
    // A new mask character redraws the label at once, without a frame.
    field->set_asteriskChar(u'#');
    EXPECT_EQ(Label(), "######");
    Focus();
    // Filled beforehand to show that copying from a password field does write to the buffer: it
    // ends up empty instead of keeping "old".
    P().copyBuffer = u"old";
    Key(99, u'c', static_cast<int32_t>(EventModifiers::Control));
    Frame();
    EXPECT_EQ(P().copyBuffer, u"");
    EXPECT_EQ(Value(), "secret");
}

TEST_F(InputFields, HardwareKeysEditTheFocusedField)
{
    field->set_text("hello");
    Focus();
    // The a replaces the selected "hello", then b and c follow and '~' is refused, giving "abc"
    // with the caret at 3. Left moves it to 2 and backspace removes the b, so "ac" remains with
    // the caret at 1.
    Type(u"ab~c");  // typing replaces the selection; the font has no '~'
    Key(276);       // left
    Key(8);         // backspace
    Frame();
    EXPECT_EQ(Value(), "ac");
    EXPECT_EQ(field->get_caretPosition(), 1);
    changes.clear();
    Key(278);  // home
    Key(8);    // backspace at the start: nothing
    // Shift with End selects from 0 to 2, so the plain left that follows has a selection to
    // collapse. None of these four keys changes the text, hence no change event.
    Key(279, 0, static_cast<int32_t>(EventModifiers::Shift));
    Key(276);  // left collapses the selection to its start
    Frame();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(field->get_selectionAnchorPosition(), 0);
    EXPECT_EQ(field->get_selectionFocusPosition(), 0);
    // With the caret at 0 this removes the a of "ac". Return then ends the edit in the middle of
    // the queue, and reading stops there, so both z events are left over.
    Key(127);  // delete
    Key(13);   // return ends a single-line edit
    Type(u"zz");
    Frame();
    EXPECT_EQ(Value(), "c");
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(ends, (Log{"c"}));
    EXPECT_EQ(P().events.size(), 2u) << "keys after the end stay queued";
}

TEST_F(InputFields, EscapeRestoresTheValueAndStillEndsTheEdit)
{
    field->set_text("before");
    Focus();
    // Replaces the selected "before", so there is a real change for escape to undo. The end event
    // then carries the restored value, not the typed one.
    Type(u"after");
    Key(27);
    Frame();
    EXPECT_TRUE(field->get_wasCanceled());
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(Value(), "before");
    EXPECT_EQ(ends, (Log{"before"}));
}

TEST_F(InputFields, MultiLineNewlineFieldsTakeReturnAsALineBreak)
{
    field->set_lineType(InputField::LineType::MultiLineNewline);
    Focus();
    Type(u"a");
    // The key arrives with a carriage return but is stored as a line feed. It counts as one
    // character, which puts the caret at 1 + 1 + 2 = 4.
    Key(13, u'\r');
    Type(u"bc");
    Frame();
    EXPECT_EQ(Value(), "a\nbc");
    EXPECT_EQ(field->get_caretPosition(), 4);
    EXPECT_TRUE(field->get_isFocused());
}

struct TouchInputFields : InputFields
{
    void SetUp() override
    {
        InputFields::SetUp();
        // Must follow the base SetUp(), which resets the platform and would overwrite this id.
        P().platform = 8;  // a phone: text arrives through the on-screen keyboard
    }
};

TEST_F(TouchInputFields, TheKeyboardOpensNextFrameWithTheCaretAtTheEnd)
{
    field->set_contentType(InputField::ContentType::IntegerNumber);
    field->set_text("12");
    field->ActivateInputField();
    // Activation alone does not open the keyboard; the next frame does, and passes it the field's
    // current text.
    EXPECT_EQ(P().keyboard.opened, 0);
    Frame();
    EXPECT_EQ(P().keyboard.opened, 1);
    EXPECT_EQ(P().keyboard.type, 4u);
    EXPECT_EQ(P().keyboard.text, "12");
    EXPECT_EQ(field->get_selectionAnchorPosition(), 2);
    EXPECT_EQ(field->get_selectionFocusPosition(), 2);
    Type(u"9");  // hardware keys do nothing here
    // The keyboard delivers its whole text, not single keys. The field filters it and writes the
    // result back, so after the frame both hold "123". Had the queued 9 been taken, it would show
    // up in the value.
    P().keyboard.text = "12a3";
    Frame();
    EXPECT_EQ(Value(), "123") << "text refused by validation never reaches the field";
    EXPECT_EQ(P().keyboard.text, "123");
    P().keyboard.done = true;
    Frame();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(ends, (Log{"123"}));
}

TEST_F(TouchInputFields, AMinusSignFromTheKeyboardIsTakenOnlyAtTheStart)
{
    struct Case
    {
        InputField::ContentType type;
        const char* before;
        const char* typed;
        const char* value;
    };
    // The minus is judged by its place in the whole text: "-55" typed over "55" is accepted, while
    // the one ending "55-" is dropped. In "1-.5-" both go and the point stays, leaving "1.5".
    const Case cases[] = {
        {InputField::ContentType::IntegerNumber, "", "5-5", "55"},
        {InputField::ContentType::IntegerNumber, "", "-5-5", "-55"},
        {InputField::ContentType::IntegerNumber, "55", "55-", "55"},
        {InputField::ContentType::IntegerNumber, "55", "-55", "-55"},
        {InputField::ContentType::DecimalNumber, "", "1-.5-", "1.5"},
    };
    for (const Case& c : cases)
    {
        field->set_contentType(c.type);
        field->set_text(c.before);
        Focus();
        // Set after Focus(), since opening the keyboard replaces its text with the field's own.
        P().keyboard.text = c.typed;
        Frame();
        EXPECT_EQ(Value(), c.value) << c.before << " + " << c.typed;
        EXPECT_EQ(P().keyboard.text, c.value) << c.typed;
        // Ends this edit so that the next case sets its content type on an unfocused field; the
        // flag is then cleared so that case does not begin with a finished keyboard.
        P().keyboard.done = true;
        Frame();
        P().keyboard.done = false;
        EXPECT_FALSE(field->get_isFocused());
    }
}

TEST_F(TouchInputFields, TheKeyboardsCancelRestoresTheValueAndStillEndsTheEdit)
{
    field->set_text("keep");
    Focus();
    P().keyboard.text = "changed";
    Frame();
    EXPECT_EQ(Value(), "changed");
    // A canceled keyboard is both inactive and flagged as canceled. The field then goes back to
    // the value from before the edit, although "changed" had already been stored and reported.
    P().keyboard.active = false;
    P().keyboard.canceled = true;
    Frame();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(Value(), "keep");
    EXPECT_EQ(ends, (Log{"keep"}));
    // Putting the old value back counts as a change too, so listeners end up with the value that
    // the field really holds.
    EXPECT_EQ(changes.back(), "keep");
}

TEST_F(TouchInputFields, ALineFeedEndsAMultiLineSubmitFieldAndKeepsTheTextBeforeIt)
{
    field->set_lineType(InputField::LineType::MultiLineSubmit);
    Focus();
    // The line feed acts as submit: "ab" is kept, while the line feed and the "cd" after it are
    // dropped.
    P().keyboard.text = "ab\ncd";
    Frame();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(Value(), "ab");
    EXPECT_EQ(ends, (Log{"ab"}));
}
// Makes the default control's parts from the test types, so that the test can read their members
// directly.
struct FieldFactory : IGraphicFactory
{
    Ref<Component> AddImage(const Ref<GameObject>& go) override { return go->AddComponent<TestGraphic>(); }
    Ref<Component> AddText(const Ref<GameObject>& go) override { return go->AddComponent<FieldText>(); }
    Ref<Component> AddRawImage(const Ref<GameObject>& go) override { return AddImage(go); }
    Ref<Component> AddMask(const Ref<GameObject>&, bool) override { return nullptr; }
};

TEST_F(TouchInputFields, WhenTheKeyboardShowsTheTextTheFieldDrawsNoCaret)
{
    field->set_text("12");
    field->set_shouldHideMobileInput(false);
    field->ActivateInputField();
    Frame();
    ASSERT_TRUE(field->get_isFocused());
    Canvas::ForceUpdateCanvases();
    // The caret's object does not exist until the field first draws one, so its absence after a
    // canvas update shows that nothing was drawn.
    EXPECT_FALSE(field->get_caretRectTransform()) << "the keyboard's own input line shows it";
    field->set_shouldHideMobileInput(true);
    // Marks the field for redrawing, so that the next canvas update builds its geometry under the
    // new setting.
    field->MarkGeometryAsDirty();
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(field->get_caretRectTransform());
}

TEST_F(InputFields, TheDefaultInputFieldWiresItsTextAndPlaceholder)
{
    FieldFactory factory;
    // The factory under test lives on this stack frame, so the earlier one is put back as soon as
    // the control is built. It comes before the first ASSERT, which could leave the test early
    // with a dangling factory installed.
    IGraphicFactory* const previous = &GraphicFactory();
    InstallGraphicFactory(&factory);
    Ref<GameObject> root = DefaultControls::CreateInputField({});
    InstallGraphicFactory(previous);
    Ref<InputField> made = root->GetComponent<InputField>();
    ASSERT_TRUE(made);
    Ref<FieldText> text = made->get_textComponent().As<FieldText>();
    Ref<FieldText> hint = made->get_placeholder().As<FieldText>();
    ASSERT_TRUE(text && hint);
    EXPECT_EQ(ToUTF8(text->get_gameObject()->get_name()), "Text");
    EXPECT_FALSE(text->supportRichText);
    EXPECT_EQ(ToUTF8(hint->text), "Enter text...");
    EXPECT_EQ(hint->fontStyle, FontStyle::Italic);
    // The hint uses the text's color at half its opacity.
    EXPECT_FLOAT_EQ(hint->color.a, text->color.a * 0.5f);
    EXPECT_EQ(text->get_rectTransform()->get_offsetMin(), Vector2(10.0f, 6.0f));
    EXPECT_EQ(hint->get_rectTransform()->get_offsetMax(), Vector2(-10.0f, -7.0f));
    EXPECT_TRUE(made->get_targetGraphic().As<TestGraphic>());
}
// The field over a real text laid out with the test font: the drawn window, the caret
// and the highlight, pointer hits and line moves use the generator's glyph positions.
struct InputFieldDisplays : InputFields
{
    void SetUp() override
    {
        InputFields::SetUp();
        // ./orvan installs the font (fonts-liberation2): without it these tests fail.
        ASSERT_TRUE(font) << "Liberation Sans is not installed (fonts-liberation2)";
        canvas->AddComponent<Canvas>();
        const Ref<GameObject> go = field->get_gameObject();
        // Inactive while the text is swapped. From here on the field writes to shown, so these
        // tests read ShownText() and not Label().
        go->SetActive(false);
        shown = Element("Shown", go, 0, 0, 100, 30)->AddComponent<Text>();
        shown->set_font(font);
        field->set_textComponent(shown);
        go->SetActive(true);
    }
    void TearDown() override
    {
        shown = nullptr;
        InputFields::TearDown();
    }
    // Lays out and draws what is dirty, as the frame's canvas update does.
    static void Draw() { Canvas::ForceUpdateCanvases(); }
    // Indexed by position in the whole value, including characters scrolled out of view. Shown()
    // reads the visible text's own generator and so counts from the first drawn character; the two
    // agree while the window starts at 0.
    float CharWidth(int32_t i) { return (*field->cachedInputTextGenerator()->get_characters())[i].charWidth; }
    UICharInfo Shown(int32_t i) { return (*shown->cachedTextGenerator()->get_characters())[i]; }
    static Ref<PointerEventData> Pointer(float x, float y)
    {
        Ref<PointerEventData> e = New<PointerEventData>(EventSystem::get_current());
        e->button = PointerEventData::InputButton::Left;
        e->position = Vector2(x, y);
        return e;
    }
    std::string ShownText() const { return ToUTF8(shown->get_text()); }
    Ref<Text> shown;
};

const char kLong[] = "abcdefghijklmnopqrstuvwxyz0123456789";

TEST_F(InputFieldDisplays, ALongValueScrollsToKeepTheCaretInView)
{
    Focus();
    field->set_text(kLong);
    Key(279);  // End
    Frame();
    const int32_t start = field->get_drawStart();
    const int32_t end = field->get_drawEnd();
    EXPECT_EQ(end, 36);
    ASSERT_GT(start, 0) << "the value is wider than the text";
    // The text component receives just the part of the value from start up to, but not including,
    // end.
    EXPECT_EQ(ShownText(), std::string(kLong).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    float width = 0.0f;
    // The two checks on this sum pin the window from both sides: it fits in 100 units, and adding
    // the character before it would not.
    for (int32_t i = start; i < end; ++i)
        width += CharWidth(i);
    EXPECT_LE(width, 100.0f) << "the window fits the rectangle";
    EXPECT_GT(width + CharWidth(start - 1), 100.0f) << "and one more character would not";

    // Left to the window's first character keeps it; one more scrolls back by one.
    for (int32_t i = end; i > start; --i)
        Key(276);
    // All the queued left moves, end - start of them, are handled in this one frame and bring the
    // caret from 36 to start without moving the window.
    Frame();
    EXPECT_EQ(field->get_caretPosition(), start);
    EXPECT_EQ(field->get_drawStart(), start);
    Key(276);
    Frame();
    EXPECT_EQ(field->get_drawStart(), start - 1);
    Key(278);  // Home
    Frame();
    EXPECT_EQ(field->get_drawStart(), 0);
    EXPECT_EQ(ShownText().front(), 'a');
}

TEST_F(InputFieldDisplays, TheCaretBlinksOnUnscaledTimeAndStaysWithARateOfZero)
{
    field->set_text("abc");
    Focus();
    EXPECT_TRUE(field->get_caretVisible());
    // 0.85 blinks a second: visible for the first 0.588 s of each 1.176 s.
    for (int i = 0; i < 35; ++i)
        Frame();
    // 35 frames of 0.02 s make 0.70 s, which is in the hidden half. 30 more make 1.30 s, about
    // 0.12 s into the second period, so the caret shows again.
    EXPECT_FALSE(field->get_caretVisible());
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_TRUE(field->get_caretVisible());
    // A rate of zero means a steady caret. The 40 frames last 0.8 s, longer than the 0.588 s after
    // which a blinking one would have gone out.
    field->set_caretBlinkRate(0.0f);
    for (int i = 0; i < 40; ++i)
    {
        Frame();
        EXPECT_TRUE(field->get_caretVisible()) << "frame " << i;
    }
}

TEST_F(InputFieldDisplays, TheCaretAndTheHighlightAreDrawnOnTheirOwnObject)
{
    field->set_text("abc");
    Focus();
    Key(279);  // End: no selection
    Frame();
    Draw();
    const Ref<RectTransform> caret = field->get_caretRectTransform();
    ASSERT_TRUE(caret);
    EXPECT_EQ(ToUTF8(caret->get_gameObject()->get_name()), "Field Input Caret");
    EXPECT_TRUE(caret->get_parent() == shown->get_transform()->get_parent());
    EXPECT_EQ(caret->GetSiblingIndex(), 0) << "drawn before the text";
    EXPECT_EQ(static_cast<int32_t>(caret->get_gameObject()->get_hideFlags()), 52);
    EXPECT_TRUE(caret->get_gameObject()->GetComponent<LayoutElement>()->get_ignoreLayout());
    EXPECT_EQ(caret->get_sizeDelta(), shown->get_rectTransform()->get_sizeDelta());

    // One quad one unit wide at the end of the last character, over the line.
    Ref<Array<Vector3>> v = field->get_mesh()->get_vertices();
    ASSERT_EQ(v->Length(), 4);
    // Taken by value, so it can still be compared after the second Draw() below.
    const UICharInfo c = Shown(2);
    EXPECT_NEAR((*v)[0].x, c.cursorPos.x + c.charWidth, 1.0f);
    EXPECT_FLOAT_EQ((*v)[1].x - (*v)[0].x, 1.0f);
    EXPECT_GT((*v)[2].y, (*v)[1].y);
    EXPECT_FLOAT_EQ(P().compositionCursor.x, (*v)[0].x) << "the composition window follows the caret";

    // Everything selected: one highlight quad from the first character to the last one's end.
    Key(97, u'a', static_cast<int32_t>(EventModifiers::Control));
    Frame();
    Draw();
    v = field->get_mesh()->get_vertices();
    // Again four vertices: the highlight takes the caret's place in the mesh and is not added to
    // it.
    ASSERT_EQ(v->Length(), 4);
    EXPECT_NEAR((*v)[0].x, Shown(0).cursorPos.x, 1.0f);
    EXPECT_NEAR((*v)[1].x, c.cursorPos.x + c.charWidth, 1.0f);

    // Not focused: nothing drawn.
    field->DeactivateInputField();
    Draw();
    // Losing the focus empties the mesh, so no old highlight stays on screen.
    EXPECT_EQ(field->get_mesh()->get_vertexCount(), 0);
}

TEST_F(InputFieldDisplays, APressPlacesTheCaretAtTheNearestCharacterBoundary)
{
    field->set_text("abcdef");
    Focus();
    Draw();
    // The b is the character at index 1, with boundary 1 on its left and 2 on its right. Half a
    // unit to either side of its middle decides which one the press picks.
    const UICharInfo b = Shown(1);
    field->OnPointerDown(Pointer(b.cursorPos.x + b.charWidth * 0.5f + 0.5f, 15.0f));
    EXPECT_EQ(field->get_caretPosition(), 2) << "right of b's middle";
    // A press moves the anchor along with the caret, so it also clears any selection.
    EXPECT_EQ(field->get_selectionAnchorPosition(), 2);
    field->OnPointerDown(Pointer(b.cursorPos.x + b.charWidth * 0.5f - 0.5f, 15.0f));
    EXPECT_EQ(field->get_caretPosition(), 1) << "left of b's middle";
    field->OnPointerDown(Pointer(95.0f, 15.0f));
    EXPECT_EQ(field->get_caretPosition(), 6) << "beyond the last character";
}

TEST_F(InputFieldDisplays, DraggingBeyondTheRightEdgeExtendsTheSelectionStepByStep)
{
    field->set_text(kLong);
    Focus();
    // Focusing selects everything, so Home is needed to put the anchor at 0 and the window at the
    // start of the value.
    Key(278);  // Home
    Frame();
    Draw();
    const int32_t windowEnd = field->get_drawEnd();
    ASSERT_LT(windowEnd, 36);
    // The text is 100 wide, so x = 150 lies beyond its right edge while y stays at mid-height.
    const Ref<PointerEventData> e = Pointer(150.0f, 15.0f);
    field->OnBeginDrag(e);
    field->OnDrag(e);
    EXPECT_EQ(field->get_selectionFocusPosition(), windowEnd + 1) << "the last drawn character's end, and at once one step on";
    // Then one character every 0.05 s of real time: 0.24 s more give three or four.
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_GE(field->get_selectionFocusPosition(), windowEnd + 4);
    EXPECT_LE(field->get_selectionFocusPosition(), windowEnd + 5);
    EXPECT_EQ(field->get_selectionAnchorPosition(), 0) << "the selection grows from the start";
    EXPECT_GT(field->get_drawStart(), 0) << "the window follows";
    field->OnEndDrag(e);
    const int32_t stopped = field->get_selectionFocusPosition();
    // These 9 frames last 0.18 s, more than three steps of 0.05 s, so a drag that was still
    // running would show.
    for (int i = 0; i < 9; ++i)
        Frame();
    EXPECT_EQ(field->get_selectionFocusPosition(), stopped);
}

TEST_F(InputFieldDisplays, AMultiLineWindowEndsAtTheCaretsLineAndFillsDownFromItsStart)
{
    field->set_lineType(InputField::LineType::MultiLineNewline);
    // Five lines of two characters with four line feeds between them make 14 characters, so the
    // window has to end at 14 when the caret is on the last line.
    const std::string value = "l1\nl2\nl3\nl4\nl5";
    field->set_text(value);
    Focus();
    Key(279);  // End: below the window
    Frame();
    const std::string shown = ShownText();
    EXPECT_EQ(field->get_drawEnd(), static_cast<int32_t>(value.size()));
    ASSERT_GT(field->get_drawStart(), 0) << "five lines do not fit 30 units";
    EXPECT_EQ(value[static_cast<size_t>(field->get_drawStart()) - 1], '\n') << "the window starts at a line";
    EXPECT_EQ(shown.substr(shown.size() - 2), "l5");
    Key(278);  // Home: above it
    Frame();
    EXPECT_EQ(field->get_drawStart(), 0);
    EXPECT_EQ(ShownText().substr(0, 2), "l1");
    EXPECT_LT(field->get_drawEnd(), static_cast<int32_t>(value.size())) << "filled downwards as far as it fits";
}

TEST_F(InputFieldDisplays, TheOldScreenToLocalAnswersInTheTextsSpace)
{
    canvas->GetComponent<Canvas>()->set_renderMode(RenderMode::ScreenSpaceOverlay);
    shown->get_rectTransform()->set_position(Vector3(20.0f, 10.0f, 0.0f));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The text was moved to (20, 10), so the screen point (25, 15) is 5 to the right of it and 5
    // above.
    const Vector2 local = field->ScreenToLocal(Vector2(25.0f, 15.0f));
    const Ref<InputField::OnChangeEvent> renamed = field->get_onValueChange();
#pragma GCC diagnostic pop
    EXPECT_EQ(local, Vector2(5.0f, 5.0f)) << "an overlay canvas: the point in the text's own space";
    EXPECT_TRUE(renamed == field->get_onValueChanged()) << "the old name is the same event";
}

TEST_F(InputFieldDisplays, UpAndDownFollowTheLaidOutLines)
{
    field->set_lineType(InputField::LineType::MultiLineNewline);
    field->set_text("aa\naa\naa");
    Focus();
    // The lines start at 0, 3 and 6, so 7 is column 1 of the third line. Up keeps that column: 7,
    // then 4, then 1. Down from 1 returns to 4.
    field->set_caretPosition(7);  // after the third line's first a
    Key(273);                     // Up
    Frame();
    EXPECT_EQ(field->get_caretPosition(), 4);
    Key(273);
    Frame();
    EXPECT_EQ(field->get_caretPosition(), 1);
    Key(273);
    Frame();
    EXPECT_EQ(field->get_caretPosition(), 0) << "on the first line Up goes to its start";
    field->set_caretPosition(1);
    Key(274);  // Down
    Frame();
    EXPECT_EQ(field->get_caretPosition(), 4);
}

} // namespace
} // namespace OrvanEngine::UI::test
