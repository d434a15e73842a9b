/*
 * Holds the option list, the value and the references that shape the pop-up, and declares the
 * steps that build it and take it down. Clicks, submits and cancels enter through the handler
 * overrides; Show and Hide are the public way to open and close the list. The open list, its
 * blocker and its items are private state with read-only getters, while the serialized settings
 * are public fields. Creation and destruction come in virtual pairs, so a derived class that
 * replaces one half has to keep the other half matching it.
 */
#pragma once
// The pick-one-of-a-list control: a selectable that shows the chosen option (a text
// and an image) and, when clicked or submitted, opens a copy of its inactive template
// as a pop-up list of toggles above everything else, with a transparent blocker just
// below it that closes the list on a click anywhere else.
#include <vector>

#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Selectable.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/Graphics/Tweens.h"

namespace OrvanEngine::UI
{

// The serialized fields further down are public, so code that writes m_Value or m_Template
// directly goes around set_value and set_template and whatever those do besides storing.
class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler
{
public:
    // Either part may be null: the one-argument constructors fill in just the text or just the
    // image and leave the other unset.
    class OptionData : public ScriptObject
    {
    public:
        OptionData() = default;
        explicit OptionData(const Ref<String>& text) : m_Text(text) {}
        explicit OptionData(const Ref<Sprite>& image) : m_Image(image) {}
        OptionData(const Ref<String>& text, const Ref<Sprite>& image) : m_Text(text), m_Image(image) {}
        const Ref<String>& get_text() const { return m_Text; }
        void set_text(const Ref<String>& value) { m_Text = value; }
        const Ref<Sprite>& get_image() const { return m_Image; }
        void set_image(const Ref<Sprite>& value) { m_Image = value; }

        // Serialized.
        Ref<String> m_Text;
        Ref<Sprite> m_Image;
    };
    // Wraps the list in an object of its own. set_options stores the reference it is given, so
    // later changes to that same list are seen through this object too.
    class OptionDataList : public ScriptObject
    {
    public:
        const Ref<List<Ref<OptionData>>>& get_options() const { return m_Options; }
        void set_options(const Ref<List<Ref<OptionData>>>& value) { m_Options = value; }

        // Serialized.
        Ref<List<Ref<OptionData>>> m_Options = New<List<Ref<OptionData>>>();
    };
    // Gives the event a plain class name instead of a template one; its handlers receive one
    // int32_t, the type that get_value returns.
    class DropdownEvent : public ScriptEvent<int32_t>
    {
    };
    // The component on each item of the open list.
    class DropdownItem : public MonoBehaviour, public IPointerEnterHandler, public ICancelHandler
    {
    public:
        // A text (IText), an image (IImage).
        const Ref<Component>& get_text() const { return m_Text; }
        void set_text(const Ref<Component>& value) { m_Text = value; }
        const Ref<Component>& get_image() const { return m_Image; }
        void set_image(const Ref<Component>& value) { m_Image = value; }
        const Ref<RectTransform>& get_rectTransform() const { return m_RectTransform; }
        void set_rectTransform(const Ref<RectTransform>& value) { m_RectTransform = value; }
        const Ref<Toggle>& get_toggle() const { return m_Toggle; }
        void set_toggle(const Ref<Toggle>& value) { m_Toggle = value; }

        // Hover and keyboard selection agree: the hovered item becomes the selected object.
        void OnPointerEnter(const Ref<PointerEventData>& eventData) override;
        void OnCancel(const Ref<BaseEventData>& eventData) override;

        // Serialized.
        Ref<Component> m_Text;
        Ref<Component> m_Image;
        Ref<RectTransform> m_RectTransform;
        Ref<Toggle> m_Toggle;
    };

    const Ref<RectTransform>& get_template() const { return m_Template; }
    void set_template(const Ref<RectTransform>& value);
    const Ref<Component>& get_captionText() const { return m_CaptionText; }
    void set_captionText(const Ref<Component>& value);
    const Ref<Component>& get_captionImage() const { return m_CaptionImage; }
    void set_captionImage(const Ref<Component>& value);
    const Ref<Component>& get_itemText() const { return m_ItemText; }
    void set_itemText(const Ref<Component>& value);
    const Ref<Component>& get_itemImage() const { return m_ItemImage; }
    void set_itemImage(const Ref<Component>& value);
    // Reaches through the wrapper to the list inside it, so m_Options itself must not be null. The
    // field initialiser gives each dropdown its own wrapper.
    const Ref<List<Ref<OptionData>>>& get_options() const { return m_Options->m_Options; }
    void set_options(const Ref<List<Ref<OptionData>>>& value);
    const Ref<DropdownEvent>& get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(const Ref<DropdownEvent>& value) { m_OnValueChanged = value; }
    int32_t get_value() const { return m_Value; }
    void set_value(int32_t value);

    void RefreshShownValue();
    // The element type picks the overload. An argument of bare empty braces fits all three and
    // does not compile, so an empty call has to name its vector type.
    void AddOptions(const std::vector<Ref<OptionData>>& options);
    void AddOptions(const std::vector<Ref<String>>& options);
    void AddOptions(const std::vector<Ref<Sprite>>& options);
    void ClearOptions();

    void OnPointerClick(const Ref<PointerEventData>& eventData) override;
    void OnSubmit(const Ref<BaseEventData>& eventData) override;
    void OnCancel(const Ref<BaseEventData>& eventData) override;
    void Show();
    void Hide();
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    // What Show builds and Hide takes down; a derived dropdown may make them its own way.
    virtual Ref<GameObject> CreateBlocker(const Ref<Canvas>& rootCanvas);
    virtual void DestroyBlocker(const Ref<GameObject>& blocker);
    virtual Ref<GameObject> CreateDropdownList(const Ref<GameObject>& templateObject);
    virtual void DestroyDropdownList(const Ref<GameObject>& dropdownList);
    virtual Ref<DropdownItem> CreateItem(const Ref<DropdownItem>& itemTemplate);
    virtual void DestroyItem(const Ref<DropdownItem>& item);

    // The duration comes first in both overloads. With two arguments the second is the alpha to
    // end at; with three, the start alpha stands between them, so adding an argument changes what
    // the second one means.
    void AlphaFadeList(float duration, float alpha);
    void AlphaFadeList(float duration, float start, float end);
    void SetAlpha(float alpha);

    // The open list and blocker (null while closed) and its items.
    const Ref<GameObject>& get_dropdownList() const { return m_Dropdown; }
    const Ref<GameObject>& get_blocker() const { return m_Blocker; }
    // Refers to the live vector, not a snapshot: a loop over it breaks if items are added or
    // removed while it runs.
    const std::vector<Ref<DropdownItem>>& get_items() const { return m_Items; }

    // An existing component is handed back as it is, so calling this repeatedly on one object does
    // not stack up duplicates. The object must not be null.
    template <class T>
    static Ref<T> GetOrAddComponent(const Ref<GameObject>& go)
    {
        Ref<T> comp = go->GetComponent<T>();
        if (!comp)
            comp = go->AddComponent<T>();
        return comp;
    }

    // Serialized.
    Ref<RectTransform> m_Template;
    // Typed as plain components because what counts is the interface the object offers, not its
    // class. The compiler therefore accepts a component of the wrong kind here.
    Ref<Component> m_CaptionText;   // a text (IText)
    Ref<Component> m_CaptionImage;  // an image (IImage)
    Ref<Component> m_ItemText;
    Ref<Component> m_ItemImage;
    int32_t m_Value = 0;
    Ref<OptionDataList> m_Options = New<OptionDataList>();
    Ref<DropdownEvent> m_OnValueChanged = New<DropdownEvent>();

private:
    void SetupTemplate();
    Ref<DropdownItem> AddItem(const Ref<OptionData>& data, bool selected, const Ref<DropdownItem>& itemTemplate, std::vector<Ref<DropdownItem>>& items);
    void OnSelectItem(const Ref<Toggle>& toggle);
    // The list is passed by value on purpose: the coroutine frame keeps its own reference across
    // the delay, where a reference parameter could outlive what it refers to.
    Enumerator DelayedDestroyDropdownList(float delay, Ref<GameObject> list);
    void DestroyDropdownListNow();

    Ref<GameObject> m_Dropdown;
    Ref<GameObject> m_Blocker;
    std::vector<Ref<DropdownItem>> m_Items;
    TweenRunner<FloatTween> m_AlphaTweenRunner;
    bool validTemplate = false;
    bool m_TeardownPending = false;
};
} // namespace OrvanEngine::UI
