/*
 * Declares a selectable GUI control that edits a string and is also a canvas element in its own
 * right. Input arrives by several routes: the selection, pointer, drag and submit handlers, and
 * ProcessEvent(), which hands a single event to KeyPressed(). The value sits in m_Text; one pair
 * of positions marks the selection and another, m_DrawStart and m_DrawEnd, the drawn window. The
 * inline accessors do no more than read, store or forward, so a setter with a body here triggers
 * no redraw by itself. Listeners attach to two event objects that the control creates for itself
 * and that callers may replace.
 */
#pragma once
// The text-entry control: a selectable that holds a string, shows it in a text
// component (masked for passwords, a placeholder while empty) and edits it either in
// place from the hardware keys of the GUI event queue or through the platform's
// on-screen keyboard.
#include <functional>
#include <string>

#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/UIVertex.h"
#include "ScriptApi/TouchScreenKeyboard.h"
#include "UILibrary/Controls/Selectable.h"

namespace OrvanEngine::UI
{
// A forward declaration is enough because this header names the type only in reference parameters.
class VertexHelper;

class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public ICanvasElement
{
public:
    // The numbers are explicit and m_ContentType is one of the serialized fields, so renumbering
    // would change what stored values mean. They do not line up with the other enums either: Name
    // is 5 here but 4 in CharacterValidation, and Password is 7 here but 2 in InputType, so a cast
    // between the enums lands on the wrong entry.
    enum class ContentType : int32_t
    {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum class InputType : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    };
    enum class CharacterValidation : int32_t
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5,
    };
    // Both multi-line entries make get_multiLine() true; code that must tell them apart has to
    // look at the line type itself.
    enum class LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };
    // The result of KeyPressed(), which ProcessEvent() passes on unchanged to code that feeds
    // events in by hand.
    enum class EditState : int32_t
    {
        Continue = 0,
        Finish = 1,
    };
    // This event and OnChangeEvent carry the same payload but are distinct types, so a handle to
    // one cannot be stored where the other is expected.
    class SubmitEvent : public ScriptEvent<Ref<String>>
    {
    };
    class OnChangeEvent : public ScriptEvent<Ref<String>>
    {
    };
    // (text, character index, added character) -> the character to insert, 0 refuses it.
    using OnValidateInput = std::function<char16_t(const Ref<String>&, int32_t, char16_t)>;

    // The value.
    Ref<String> get_text() const { return m_Text; }
    void set_text(const Ref<String>& value);
    void set_text(std::string_view value) { set_text(String::New(value)); }
    // Reads m_AllowInput alone; m_ShouldActivateNextUpdate has no influence on the answer.
    bool get_isFocused() const { return m_AllowInput; }
    bool get_wasCanceled() const { return m_WasCanceled; }
    bool get_multiLine() const { return m_LineType == LineType::MultiLineSubmit || m_LineType == LineType::MultiLineNewline; }

    const Ref<Component>& get_textComponent() const { return m_TextComponent; }
    // Stores the reference and nothing else: no label update and no change to the dirty-vertices
    // notifications happens in this setter.
    void set_textComponent(const Ref<Component>& value) { m_TextComponent = value; }
    const Ref<Component>& get_placeholder() const { return m_Placeholder; }
    void set_placeholder(const Ref<Component>& value) { m_Placeholder = value; }
    ContentType get_contentType() const { return m_ContentType; }
    void set_contentType(ContentType value);
    LineType get_lineType() const { return m_LineType; }
    void set_lineType(LineType value);
    InputType get_inputType() const { return m_InputType; }
    void set_inputType(InputType value);
    TouchScreenKeyboardType get_keyboardType() const { return m_KeyboardType; }
    void set_keyboardType(TouchScreenKeyboardType value);
    CharacterValidation get_characterValidation() const { return m_CharacterValidation; }
    void set_characterValidation(CharacterValidation value);
    int32_t get_characterLimit() const { return m_CharacterLimit; }
    void set_characterLimit(int32_t value);
    char16_t get_asteriskChar() const { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    bool get_readOnly() const { return m_ReadOnly; }
    void set_readOnly(bool value) { m_ReadOnly = value; }
    bool get_shouldHideMobileInput() const;
    void set_shouldHideMobileInput(bool value) { m_HideMobileInput = value; }
    const Ref<SubmitEvent>& get_onEndEdit() const { return m_OnEndEdit; }
    // Replaces the whole event object, so listeners added to the previous one are not carried over
    // to the new one.
    void set_onEndEdit(const Ref<SubmitEvent>& value) { m_OnEndEdit = value; }
    const Ref<OnChangeEvent>& get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(const Ref<OnChangeEvent>& value) { m_OnValueChanged = value; }
    [[deprecated("onValueChange has been renamed to onValueChanged")]] const Ref<OnChangeEvent>& get_onValueChange() const { return m_OnValueChanged; }
    // The old name shares m_OnValueChanged with the new one, so listeners added through either
    // accessor end up on the same event.
    [[deprecated("onValueChange has been renamed to onValueChanged")]] void set_onValueChange(const Ref<OnChangeEvent>& value) { m_OnValueChanged = value; }

    // The caret and the selection highlight.
    float get_caretBlinkRate() const { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    int32_t get_caretWidth() const { return m_CaretWidth; }
    void set_caretWidth(int32_t value);
    // The custom colour when asked for, else the text's own.
    Color get_caretColor() const;
    void set_caretColor(Color value);
    bool get_customCaretColor() const { return m_CustomCaretColor; }
    void set_customCaretColor(bool value);
    Color get_selectionColor() const { return m_SelectionColor; }
    void set_selectionColor(Color value);
    const OnValidateInput& get_onValidateInput() const { return m_OnValidateInput; }
    // An empty function is accepted and means there is no validator. Calling an empty
    // std::function throws std::bad_function_call, so it has to be tested before each call.
    void set_onValidateInput(OnValidateInput value) { m_OnValidateInput = std::move(value); }

    // The selection: the anchor stays put, the focus moves.
    int32_t get_caretPosition() const { return caretSelectPositionInternal(); }
    void set_caretPosition(int32_t value);
    int32_t get_selectionAnchorPosition() const { return caretPositionInternal(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition() const { return caretSelectPositionInternal(); }
    void set_selectionFocusPosition(int32_t value);
    static Ref<String> get_clipboard();
    static void set_clipboard(const Ref<String>& value);

    // Editing.
    virtual void Append(const Ref<String>& input);
    // Both overloads are virtual. A subclass that overrides just one of them hides the other from
    // calls made through the subclass, unless it brings the base name back with a
    // using-declaration.
    virtual void Append(char16_t input);
    // Text, position and result are in UTF-16 units, so a character outside the basic plane does
    // not fit into one call; it takes two char16_t values.
    char16_t Validate(const std::u16string& text, int32_t pos, char16_t ch) const;
    EditState ProcessEvent(const Ref<Event>& e) { return KeyPressed(e); }
    void ForceLabelUpdate() { UpdateLabel(); }
    // The character of the drawn window nearest a point in the text's local space.
    int32_t GetCharacterIndexFromPosition(Vector2 pos);
    [[deprecated("This function is no longer used. Please use RectTransformUtility.ScreenPointToLocalPointInRectangle() instead.")]]
    Vector2 ScreenToLocal(Vector2 screen);
    // Both ends of the selection lie in the drawn window.
    bool IsSelectionVisible() const;
    // The layout of the whole (masked) value, beyond the drawn window too.
    Ref<TextGenerator> cachedInputTextGenerator();
    Ref<Mesh> get_mesh();
    int32_t get_drawStart() const { return m_DrawStart; }
    int32_t get_drawEnd() const { return m_DrawEnd; }
    bool get_caretVisible() const { return m_CaretVisible; }
    // The caret's own object (null until first drawn) and what it draws.
    Ref<RectTransform> get_caretRectTransform() const { return m_CaretRectTrans; }
    void MarkGeometryAsDirty();
    void SelectAll();
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);

    // Focus.
    void ActivateInputField();
    void DeactivateInputField();
    void OnSelect(const Ref<BaseEventData>& eventData) override;
    void OnDeselect(const Ref<BaseEventData>& eventData) override;
    void OnPointerClick(const Ref<PointerEventData>& eventData) override;
    void OnSubmit(const Ref<BaseEventData>& eventData) override;
    void OnUpdateSelected(const Ref<BaseEventData>& eventData) override;
    void OnPointerDown(const Ref<PointerEventData>& eventData) override;
    void OnBeginDrag(const Ref<PointerEventData>& eventData) override;
    void OnDrag(const Ref<PointerEventData>& eventData) override;
    void OnEndDrag(const Ref<PointerEventData>& eventData) override;
    void DoStateTransition(SelectionState state, bool instant) override;
    void LateUpdate();
    void OnEnable() override;
    void OnDisable() override;

    // The canvas element: the caret and the highlight are drawn late in the frame.
    void Rebuild(CanvasUpdate update) override;
    // The canvas calls these two after its layout and graphic passes; this control has nothing to
    // finish then, as its drawing hangs on Rebuild().
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    // Both the component base and ICanvasElement declare this function. The qualified call
    // forwards to the component's version, so the canvas and ordinary callers get the same
    // transform; IsDestroyed() does the same through UIBehaviour.
    Ref<Transform> get_transform() const override { return Component::get_transform(); }
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    // Lets a holder of an ICanvasElement pointer get back to the script object behind it without a
    // cast across the base classes.
    ScriptObject* ElementObject() override { return this; }

    // Serialized.
    Ref<Component> m_TextComponent;  // a text (IText)
    Ref<Component> m_Placeholder;    // a graphic, enabled while the value is empty
    ContentType m_ContentType = ContentType::Standard;
    InputType m_InputType = InputType::Standard;
    char16_t m_AsteriskChar = u'*';
    TouchScreenKeyboardType m_KeyboardType = TouchScreenKeyboardType::Default;
    LineType m_LineType = LineType::SingleLine;
    bool m_HideMobileInput = false;
    CharacterValidation m_CharacterValidation = CharacterValidation::None;
    int32_t m_CharacterLimit = 0;
    // Created up front, as is the change event below, so a caller can add listeners to a new
    // control without first assigning an event.
    Ref<SubmitEvent> m_OnEndEdit = New<SubmitEvent>();
    Ref<OnChangeEvent> m_OnValueChanged = New<OnChangeEvent>();
    OnValidateInput m_OnValidateInput;
    // Colour channels run from 0 to 1, so the byte value 50 is written as 50/255, about 0.196. The
    // f suffix matters: with plain integers 50/255 would give 0.
    Color m_CaretColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    bool m_CustomCaretColor = false;
    // The alpha of 192/255, about 0.75, leaves the highlight partly see-through.
    Color m_SelectionColor{168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f};
    // Starts as a real String object and must not become null, since Units() dereferences it
    // without a test.
    Ref<String> m_Text = String::New("");
    float m_CaretBlinkRate = 0.85f;
    int32_t m_CaretWidth = 1;
    bool m_ReadOnly = false;

protected:
    int32_t caretPositionInternal() const;
    void set_caretPositionInternal(int32_t value);
    int32_t caretSelectPositionInternal() const;
    void set_caretSelectPositionInternal(int32_t value);
    // Equal positions mean a bare caret. The comparison ignores direction, so anchor 5 with focus
    // 2 is as much a selection as anchor 2 with focus 5; code that needs the range must order the
    // two ends itself.
    bool hasSelection() const { return caretPositionInternal() != caretSelectPositionInternal(); }
    EditState KeyPressed(const Ref<Event>& e);
    void UpdateLabel();

private:
    static bool InPlaceEditing();
    bool ShouldActivateOnSelect() const;
    int32_t ClampPos(int32_t pos) const;
    int32_t CompositionLength() const;
    void EnforceContentType();
    void SetToCustom();
    void SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowed);
    void SendOnValueChanged();
    void SendOnSubmit();
    void Insert(char16_t c);
    void Delete();
    void Backspace();
    void ForwardSpace();
    Ref<String> GetSelectedString() const;
    void MoveRight(bool shift, bool ctrl);
    void MoveLeft(bool shift, bool ctrl);
    void MoveUp(bool shift);
    void MoveDown(bool shift);
    int32_t FindNextWordBegin() const;
    int32_t FindPrevWordBegin() const;
    bool IsValidChar(char16_t c) const;
    bool MayDrag(const Ref<PointerEventData>& eventData) const;
    void ActivateInputFieldInternal();
    void SetCaretVisible();
    void SetCaretActive();
    Enumerator CaretBlink();
    // The event data is taken by value, unlike in the handlers above, so the coroutine has its own
    // reference and does not depend on a variable of the caller that may be gone when it resumes.
    Enumerator MouseDragOutsideRect(Ref<PointerEventData> eventData);
    void UpdateGeometry();
    void AssignPositioningIfNeeded();
    void OnFillVBO(const Ref<Mesh>& vbo);
    void GenerateCaret(VertexHelper& vbo, Vector2 roundingOffset);
    void GenerateHighlight(VertexHelper& vbo, Vector2 roundingOffset);
    void SetDrawRangeToContainCaretPosition(int32_t caretPos);
    int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar);
    int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar);
    int32_t GetUnclampedCharacterLineFromPosition(Vector2 pos, const Ref<TextGenerator>& generator) const;
    bool LocalPointInText(const Ref<PointerEventData>& eventData, Vector2& local) const;
    // Differs from the public set_text() by letter case alone and takes raw UTF-16 units instead
    // of a String.
    void SetText(std::u16string value);
    // Returns a reference into the current m_Text, not a copy. Take it again after m_Text has been
    // replaced, because the old reference belongs to the earlier string object.
    const std::u16string& Units() const { return m_Text->Units(); }

    Ref<TouchScreenKeyboard> m_Keyboard;
    // The anchor and focus behind the public selection properties. The inline getters go through
    // caretPositionInternal() and caretSelectPositionInternal() instead of reading these fields.
    int32_t m_CaretPosition = 0;
    int32_t m_CaretSelectPosition = 0;
    bool m_AllowInput = false;
    bool m_ShouldActivateNextUpdate = false;
    bool m_UpdateDrag = false;
    bool m_CaretVisible = false;
    int32_t m_DrawStart = 0;
    int32_t m_DrawEnd = 0;
    Ref<String> m_OriginalText = String::New("");
    bool m_WasCanceled = false;
    bool m_HasDoneFocusTransition = false;
    bool m_PreventFontCallback = false;
    Ref<Event> m_ProcessingEvent = New<Event>();
    Ref<RectTransform> m_CaretRectTrans;
    // Value-initialised, so the four vertices start zeroed; m_HasCursorVerts is a separate flag
    // because an array member has no null state.
    UIVertex m_CursorVerts[4] = {};
    bool m_HasCursorVerts = false;
    Ref<TextGenerator> m_InputTextCache;
    Ref<CanvasRenderer> m_CachedInputRenderer;
    Ref<Mesh> m_Mesh;
    bool m_DragPositionOutOfBounds = false;
    Ref<Coroutine> m_BlinkCoroutine;
    float m_BlinkStartTime = 0.0f;
    Ref<Coroutine> m_DragCoroutine;
    // The text's dirty-vertices notifications, kept to be taken off again.
    ScriptAction<> m_OnTextDirtyGeometry;
    ScriptAction<> m_OnTextDirtyLabel;
};
} // namespace OrvanEngine::UI
