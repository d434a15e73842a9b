/*
 * Runs a drop-down selector: it keeps a list of options and a chosen index, mirrors the choice in
 * a caption and opens a pop-up list on click or submit. The template is checked and equipped once,
 * then cloned for each opening, with one item cloned per option. Choosing an item goes from its
 * toggle through OnSelectItem to set_value, which notifies listeners, and then to Hide. A
 * transparent blocker beneath the list closes it when clicked elsewhere. A non-null m_Dropdown
 * means a list is open or still fading out, and no other can open until teardown clears it.
 */
#include "UILibrary/Controls/Dropdown.h"

#include <string>

#include "ScriptApi/Application.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypedLookups.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Graphics/ObjectPool.h"

namespace OrvanEngine::UI
{
namespace
{
// Used both for the fade and for the teardown delay in Hide, so that the list is destroyed when it
// has become invisible.
constexpr float kDropdownFadeSeconds = 0.15f;
// Must leave room for the blocker, which takes the list's order minus one, here 29999.
constexpr int32_t kDropdownListSortingOrder = 30000;
constexpr const char* kDropdownListName = "Dropdown List";
constexpr const char* kDropdownBlockerName = "Blocker";
constexpr const char* kDropdownItemPrefix = "Item ";
constexpr const char* kDropdownItemSeparator = ": ";

// Shows the sprite on the image; the image is drawn exactly when it has one.
void ShowSpriteOn(const Ref<Component>& image, const Ref<Sprite>& sprite)
{
    IImage* i = AsImage(image);
    if (!i)
        return;
    i->set_sprite(sprite);
    if (const Ref<Behaviour> b = image.As<Behaviour>())
        b->set_enabled(i->get_sprite() != nullptr);
}

// Applies the same rule without assigning a sprite, so Awake can settle a caption image that keeps
// the sprite it already has.
void EnableWhenItHasASprite(const Ref<Component>& image)
{
    IImage* i = AsImage(image);
    const Ref<Behaviour> b = image.As<Behaviour>();
    if (i && b)
        b->set_enabled(i->get_sprite() != nullptr);
}
} // namespace

// Hovering moves the event system's selection to this item, so pointer and keyboard or gamepad
// navigation share one current item.
void Dropdown::DropdownItem::OnPointerEnter(const Ref<PointerEventData>&)
{
    if (const Ref<EventSystem> current = EventSystem::get_current())
        current->SetSelectedGameObject(get_gameObject(), current->get_baseEventDataCache());
}

// While the list is open the selection sits on an item, so the cancel event arrives here and is
// passed up to the dropdown that is an ancestor.
void Dropdown::DropdownItem::OnCancel(const Ref<BaseEventData>&)
{
    if (const Ref<Dropdown> dropdown = GetComponentInParent<Dropdown>())
        dropdown->Hide();
}

void Dropdown::set_template(const Ref<RectTransform>& value)
{
    m_Template = value;
    RefreshShownValue();
}

void Dropdown::set_captionText(const Ref<Component>& value)
{
    m_CaptionText = value;
    RefreshShownValue();
}

void Dropdown::set_captionImage(const Ref<Component>& value)
{
    m_CaptionImage = value;
    RefreshShownValue();
}

// SetupTemplate copies this reference, like the item image, into the template's item, so it has to
// be set before the first opening to reach the items.
void Dropdown::set_itemText(const Ref<Component>& value)
{
    m_ItemText = value;
    RefreshShownValue();
}

void Dropdown::set_itemImage(const Ref<Component>& value)
{
    m_ItemImage = value;
    RefreshShownValue();
}

// The list is held by reference, not copied. Later edits made directly to it show in the caption
// only after RefreshShownValue.
void Dropdown::set_options(const Ref<List<Ref<OptionData>>>& value)
{
    m_Options->m_Options = value;
    RefreshShownValue();
}

// Clamps, redraws the caption and then notifies, so a listener already sees the new state. With
// three options, set_value(7) stores 2 and reports 2. The early return applies only while playing
// and compares the argument before clamping.
void Dropdown::set_value(int32_t value)
{
    const int32_t count = get_options()->Count();
    if (Application::get_isPlaying() && (value == m_Value || count == 0))
        return;
    m_Value = Mathf::ClampInt(value, 0, count - 1);
    RefreshShownValue();
    m_OnValueChanged->Invoke(m_Value);
}

// The clamp serves display only and leaves m_Value alone: with m_Value at 5 and three options, the
// caption shows option 2 while m_Value stays 5. Either caption part may be absent, and a null text
// is shown as an empty string.
void Dropdown::RefreshShownValue()
{
    // Without options the caption shows an empty option.
    const Ref<List<Ref<OptionData>>>& options = get_options();
    const Ref<OptionData> data = options->Count() > 0 ? (*options)[Mathf::ClampInt(m_Value, 0, options->Count() - 1)] : New<OptionData>();
    if (m_CaptionText)
    {
        if (IText* t = AsText(m_CaptionText))
            t->set_text(data->get_text().IsNullReference() ? String::New("") : data->get_text());
    }
    if (m_CaptionImage)
        ShowSpriteOn(m_CaptionImage, data->get_image());
}

// The three overloads append to the existing options and refresh the caption once at the end. They
// neither change m_Value nor raise the change event.
void Dropdown::AddOptions(const std::vector<Ref<OptionData>>& options)
{
    for (const Ref<OptionData>& o : options)
        get_options()->Add(o);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<Ref<String>>& options)
{
    for (const Ref<String>& text : options)
        get_options()->Add(New<OptionData>(text));
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<Ref<Sprite>>& options)
{
    for (const Ref<Sprite>& image : options)
        get_options()->Add(New<OptionData>(image));
    RefreshShownValue();
}

// m_Value survives clearing: the caption goes empty, and if five options are added while it is
// still 2, option 2 is shown again.
void Dropdown::ClearOptions()
{
    get_options()->Clear();
    RefreshShownValue();
}

// The tween runner needs its owner before any fade starts. The template is a pattern to clone, so
// it is hidden until Show needs it.
void Dropdown::Awake()
{
    // The selectable's own step (taking a target graphic from this object) is left out.
    UIBehaviour::Awake();
    m_AlphaTweenRunner.Init(RefTo<MonoBehaviour>(this));
    if (m_CaptionImage)
        EnableWhenItHasASprite(m_CaptionImage);
    if (m_Template)
        m_Template->get_gameObject()->SetActive(false);
}

void Dropdown::OnPointerClick(const Ref<PointerEventData>&) { Show(); }

void Dropdown::OnSubmit(const Ref<BaseEventData>&) { Show(); }

void Dropdown::OnCancel(const Ref<BaseEventData>&) { Hide(); }

// Validates the template and gives its item and root the components that Show depends on. The
// outcome is left in validTemplate: after a success Show does not come back here, so the item
// component is added once, while a failure is checked again at the next opening.
void Dropdown::SetupTemplate()
{
    validTemplate = false;
    if (!m_Template)
    {
        Debug::LogError("The dropdown template is not assigned. The template needs to be assigned and must have a child object with a Toggle "
                        "component serving as the item.",
                        RefTo<Object>(this));
        return;
    }
    const Ref<GameObject> templateGo = m_Template->get_gameObject();
    // The template is active only while it is inspected and equipped; both return paths below
    // switch it off again.
    templateGo->SetActive(true);
    const Ref<Toggle> itemToggle = m_Template->GetComponentInChildren<Toggle>();
    // Assumed valid until one of the checks below clears the flag. They form one chain, so only
    // the first problem found is logged.
    validTemplate = true;
    const Ref<Object> context = m_Template;
    // The item has to be below the template root, because it is cloned per option inside a parent
    // that belongs to the list.
    if (!itemToggle || itemToggle->get_transform() == m_Template)
    {
        validTemplate = false;
        Debug::LogError("The dropdown template is not valid. The template must have a child object with a Toggle component serving as the item.", context);
    }
    else if (!itemToggle->get_transform()->get_parent().As<RectTransform>())
    {
        validTemplate = false;
        Debug::LogError("The dropdown template is not valid. The child object with a Toggle component (the item) must have a RectTransform on "
                        "its parent.",
                        context);
    }
    else if (m_ItemText != nullptr && !m_ItemText->get_transform()->IsChildOf(itemToggle->get_transform()))
    {
        validTemplate = false;
        Debug::LogError("The dropdown template is not valid. The Item Text must be on the item object or children of it.", context);
    }
    else if (m_ItemImage != nullptr && !m_ItemImage->get_transform()->IsChildOf(itemToggle->get_transform()))
    {
        validTemplate = false;
        Debug::LogError("The dropdown template is not valid. The Item Image must be on the item object or children of it.", context);
    }
    if (!validTemplate)
    {
        templateGo->SetActive(false);
        return;
    }

    // The component records the item's parts on the template, so each clone carries references to
    // its own text, image, toggle and rectangle.
    const Ref<DropdownItem> item = itemToggle->get_gameObject()->AddComponent<DropdownItem>();
    item->m_Text = m_ItemText;
    item->m_Image = m_ItemImage;
    item->m_Toggle = itemToggle;
    const Ref<RectTransform> itemRect = itemToggle->get_transform().As<RectTransform>();
    if (!itemRect)
        RaiseInvalidCastException("The item toggle's transform is not a rectangle transform.");
    item->m_RectTransform = itemRect;

    // An own canvas with overridden sorting lifts the list above its surroundings, and
    // CreateBlocker later reads the layer and order from it. A nested canvas needs its own
    // raycaster to receive pointer events, and the canvas group holds the alpha that the fades
    // change.
    const Ref<Canvas> popupCanvas = GetOrAddComponent<Canvas>(templateGo);
    popupCanvas->set_overrideSorting(true);
    popupCanvas->set_sortingOrder(kDropdownListSortingOrder);
    GetOrAddComponent<GraphicRaycaster>(templateGo);
    GetOrAddComponent<CanvasGroup>(templateGo);
    templateGo->SetActive(false);
    validTemplate = true;
}

// Clones the template, fills it with items, fits and places the result, then fades it in. The
// order matters: sizes are measured on the untouched item before any clone is added, and the
// blocker comes last because it reads the new list's canvas.
void Dropdown::Show()
{
    if (!IsActive() || !IsInteractable() || m_Dropdown != nullptr)
        return;
    if (!validTemplate)
    {
        SetupTemplate();
        if (!validTemplate)
            return;
    }

    Ref<Canvas> rootCanvas;
    {
        // The scope returns the pooled list as soon as the canvas is picked. Without a canvas the
        // method leaves before anything has been created.
        PooledList<Ref<Canvas>> canvases;
        get_gameObject()->GetComponentsInParent<Canvas>(false, canvases.get());
        if (canvases->Count() == 0)
            return;
        rootCanvas = (*canvases.get())[0];
    }

    // A clone copies the active state, so the template is switched on for cloning and off again
    // near the end.
    m_Template->get_gameObject()->SetActive(true);
    m_Dropdown = CreateDropdownList(m_Template->get_gameObject());
    m_Dropdown->set_name(kDropdownListName);
    m_Dropdown->SetActive(true);
    const Ref<RectTransform> dropdownRect = m_Dropdown->get_transform().As<RectTransform>();
    // The list becomes a sibling of the template, and passing false keeps the local layout values,
    // so it appears where the template was laid out.
    dropdownRect->SetParent(m_Template->get_transform()->get_parent(), false);

    const Ref<DropdownItem> itemTemplate = m_Dropdown->GetComponentInChildren<DropdownItem>();
    const Ref<GameObject> content = itemTemplate->get_rectTransform()->get_parent()->get_gameObject();
    const Ref<RectTransform> contentRect = content->GetComponent<RectTransform>();
    itemTemplate->get_rectTransform()->get_gameObject()->SetActive(true);

    const Rect dropdownContentRect = contentRect->get_rect();
    const Rect itemTemplateRect = itemTemplate->get_rectTransform()->get_rect();
    const float itemLocalY = itemTemplate->get_rectTransform()->get_localPosition().y;
    // The offsets are the gaps between item and content edges, the upper one normally negative.
    // For a content rectangle from -28 to 0 and an item from -10 to 10 at local y -14, the lower
    // offset is -10 + 28 - 14 = 4 and the upper is 10 - 0 - 14 = -4.
    const float offsetMinY = itemTemplateRect.get_yMin() - dropdownContentRect.get_yMin() + itemLocalY;
    const float offsetMaxY = itemTemplateRect.get_yMax() - dropdownContentRect.get_yMax() + itemLocalY;
    const float itemHeight = itemTemplateRect.height;

    m_Items.clear();
    const WeakRef<Dropdown> self(this);
    Ref<Toggle> prev;
    const Ref<List<Ref<OptionData>>> options = get_options();
    for (int32_t i = 0; i < options->Count(); ++i)
    {
        const Ref<OptionData> data = (*options)[i];
        const Ref<DropdownItem> item = AddItem(data, i == m_Value, itemTemplate, m_Items);
        if (item == nullptr)
            continue;
        const Ref<Toggle> toggle = item->get_toggle();
        // The state is set before the listener is attached, so marking the current choice is not
        // taken for a user selection.
        toggle->set_isOn(i == m_Value);
        // The toggle owns this listener, so a strong reference to the toggle inside it would form
        // a cycle. With weak ones, the callback does nothing once either object is gone.
        const WeakRef<Toggle> weakToggle(toggle);
        toggle->onValueChanged->AddListener(ScriptAction<bool>([self, weakToggle](bool) {
            const Ref<Dropdown> dropdown = self.Lock();
            const Ref<Toggle> t = weakToggle.Lock();
            if (dropdown && t)
                dropdown->OnSelectItem(t);
        }));
        if (toggle->get_isOn())
            toggle->Select();
        if (prev != nullptr)
        {
            // Navigation is read, changed and written back as a value, which preserves links set
            // in the previous pass. For items A, B and C, pass B links A down to B and B up to A;
            // pass C adds B down to C. The ends do not wrap around.
            Navigation prevNav = prev->get_navigation();
            Navigation toggleNav = toggle->get_navigation();
            prevNav.set_mode(Navigation::Mode::Explicit);
            toggleNav.set_mode(Navigation::Mode::Explicit);
            prevNav.set_selectOnDown(toggle);
            prevNav.set_selectOnRight(toggle);
            toggleNav.set_selectOnLeft(prev);
            toggleNav.set_selectOnUp(prev);
            prev->set_navigation(prevNav);
            toggle->set_navigation(toggleNav);
        }
        prev = toggle;
    }

    Vector2 sizeDelta = contentRect->get_sizeDelta();
    // Item heights plus both gaps: three items of height 20 with offsets 4 and -4 give 60 + 4 + 4
    // = 68.
    sizeDelta.y = itemHeight * static_cast<float>(m_Items.size()) + offsetMinY - offsetMaxY;
    contentRect->set_sizeDelta(sizeDelta);

    // A list taller than its content is shrunk to fit: 150 against 68 takes 82 off. A shorter list
    // keeps its height and the content extends beyond it.
    const float extraSpace = dropdownRect->get_rect().height - contentRect->get_rect().height;
    if (extraSpace > 0.0f)
    {
        Vector2 listSize = dropdownRect->get_sizeDelta();
        listSize.y -= extraSpace;
        dropdownRect->set_sizeDelta(listSize);
    }

    // A list that would leave the root canvas is mirrored on that axis (a list below
    // the control then opens above it).
    Ref<Array<Vector3>> corners = New<Array<Vector3>>(4);
    // World corners are converted to the canvas's local space below, where they can be compared
    // with its rectangle. One measurement serves both axes, since a flip on x leaves the y extent
    // alone. A corner exactly on the edge counts as inside.
    dropdownRect->GetWorldCorners(corners);
    const Ref<RectTransform> rootCanvasRect = rootCanvas->get_transform().As<RectTransform>();
    const Rect rootRect = rootCanvasRect->get_rect();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        bool outside = false;
        for (int32_t i = 0; i < 4; ++i)
        {
            const Vector3 corner = rootCanvasRect->InverseTransformPoint((*corners)[i]);
            const float c = axis == 0 ? corner.x : corner.y;
            const float lo = axis == 0 ? rootRect.get_xMin() : rootRect.get_yMin();
            const float hi = axis == 0 ? rootRect.get_xMax() : rootRect.get_yMax();
            if (c < lo || c > hi)
            {
                outside = true;
                break;
            }
        }
        if (outside)
            RectTransformUtility::FlipLayoutOnAxis(dropdownRect, axis, false, false);
    }

    const int32_t n = static_cast<int32_t>(m_Items.size());
    for (int32_t i = 0; i < n; ++i)
    {
        // Anchoring to the content's bottom makes y count upwards, so the index is reversed to put
        // option 0 on top. With three items of height 20, lower offset 4 and pivot 0.5, item 0
        // sits at 4 + 40 + 10 = 54 and item 2 at 4 + 0 + 10 = 14.
        const Ref<RectTransform> itemRect = m_Items[static_cast<size_t>(i)]->get_rectTransform();
        itemRect->set_anchorMin(Vector2(itemRect->get_anchorMin().x, 0.0f));
        itemRect->set_anchorMax(Vector2(itemRect->get_anchorMax().x, 0.0f));
        itemRect->set_anchoredPosition(Vector2(itemRect->get_anchoredPosition().x,
                                               offsetMinY + itemHeight * static_cast<float>(n - 1 - i) + itemHeight * itemRect->get_pivot().y));
        itemRect->set_sizeDelta(Vector2(itemRect->get_sizeDelta().x, itemHeight));
    }

    AlphaFadeList(kDropdownFadeSeconds, 0.0f, 1.0f);
    m_Template->get_gameObject()->SetActive(false);
    // The item template is hidden only after all clones are made. It stays in the content as the
    // first child, which OnSelectItem counts on.
    itemTemplate->get_gameObject()->SetActive(false);
    m_Blocker = CreateBlocker(rootCanvas);
}

// Covers the canvas with an invisible button that closes the list. It needs m_Dropdown to be set
// already.
Ref<GameObject> Dropdown::CreateBlocker(const Ref<Canvas>& rootCanvas)
{
    const Ref<GameObject> blocker = New<GameObject>(kDropdownBlockerName);
    const Ref<RectTransform> blockerRect = blocker->AddComponent<RectTransform>();
    blockerRect->SetParent(rootCanvas->get_transform(), false);
    // Anchors at opposite corners with a zero size delta stretch the blocker over its whole
    // parent.
    blockerRect->set_anchorMin(Vector2(0.0f, 0.0f));
    blockerRect->set_anchorMax(Vector2(1.0f, 1.0f));
    blockerRect->set_sizeDelta(Vector2(0.0f, 0.0f));

    const Ref<Canvas> blockerCanvas = blocker->AddComponent<Canvas>();
    blockerCanvas->set_overrideSorting(true);
    const Ref<Canvas> listCanvas = m_Dropdown->GetComponent<Canvas>();
    blockerCanvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
    // On the same layer but one order lower, the blocker catches clicks beside the list without
    // covering the items.
    blockerCanvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);

    blocker->AddComponent<GraphicRaycaster>();
    // The image is fully transparent but still gives the raycaster a graphic to hit.
    const Ref<Component> blockerImage = GraphicFactory().AddImage(blocker);
    if (IGraphic* g = AsGraphic(blockerImage))
        g->set_color(Color(0.0f, 0.0f, 0.0f, 0.0f));
    const Ref<Button> blockerButton = blocker->AddComponent<Button>();
    blockerButton->get_onClick()->AddListener(ScriptAction<>(RefTo(this), &Dropdown::Hide));
    return blocker;
}

void Dropdown::DestroyBlocker(const Ref<GameObject>& blocker) { Object::Destroy(blocker); }

Ref<GameObject> Dropdown::CreateDropdownList(const Ref<GameObject>& templateObject) { return Object::Instantiate<GameObject>(templateObject); }

void Dropdown::DestroyDropdownList(const Ref<GameObject>& dropdownList) { Object::Destroy(dropdownList); }

Ref<Dropdown::DropdownItem> Dropdown::CreateItem(const Ref<DropdownItem>& itemTemplate) { return Object::Instantiate<DropdownItem>(itemTemplate); }

// Empty because the items are children of the list and are destroyed along with it.
void Dropdown::DestroyItem(const Ref<DropdownItem>&) {}

// Clones the item into the same parent as the template, behind its earlier siblings, so child
// order follows option order. The new item is also appended to items, whose size before that
// supplies the number in the name, as in "Item 0: Red".
Ref<Dropdown::DropdownItem> Dropdown::AddItem(const Ref<OptionData>& data, bool, const Ref<DropdownItem>& itemTemplate, std::vector<Ref<DropdownItem>>& items)
{
    const Ref<DropdownItem> item = CreateItem(itemTemplate);
    item->get_rectTransform()->SetParent(itemTemplate->get_rectTransform()->get_parent(), false);
    item->get_gameObject()->SetActive(true);
    std::string name = kDropdownItemPrefix + std::to_string(items.size());
    if (!data->get_text().IsNullReference())
        name += kDropdownItemSeparator + ToUTF8(data->get_text());
    item->get_gameObject()->set_name(name);
    // Each clone starts switched off; Show then turns on the one matching the current value.
    if (item->get_toggle())
        item->get_toggle()->set_isOn(false);
    if (item->get_text())
    {
        if (IText* t = AsText(item->get_text()))
            t->set_text(data->get_text().IsNullReference() ? String::New("") : data->get_text());
    }
    if (item->get_image())
        ShowSpriteOn(item->get_image(), data->get_image());
    items.push_back(item);
    return item;
}

// Runs on every change of an item's toggle, including switching off. Clicking the chosen item
// turns it off, and turning it back on here calls this method again through the listener, so the
// nested call selects and hides before the outer one repeats both.
void Dropdown::OnSelectItem(const Ref<Toggle>& toggle)
{
    if (!toggle->get_isOn())
        toggle->set_isOn(true);
    int32_t selectedIndex = -1;
    const Ref<Transform> tr = toggle->get_transform();
    const Ref<Transform> parent = tr->get_parent();
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
    {
        // The option index comes from the sibling position: the third option is child 3, which
        // gives 2. The template itself would give -1 and is ignored below.
        if (parent->GetChild(i) == tr)
        {
            // The content's first child is the inactive item template.
            selectedIndex = i - 1;
            break;
        }
    }
    if (selectedIndex < 0)
        return;
    // Change listeners run while the list still exists, because hiding comes second.
    set_value(selectedIndex);
    Hide();
}

// Starts the fade-out and schedules the teardown, but removes the blocker at once so the rest of
// the canvas responds during the fade. The selection returns to the dropdown even if no list was
// open.
void Dropdown::Hide()
{
    if (m_Dropdown != nullptr)
    {
        // Fades from the current alpha, so closing during the fade-in, say at 0.6, continues from
        // there without a jump.
        AlphaFadeList(kDropdownFadeSeconds, 0.0f);
        // An inactive dropdown runs no coroutine: a delayed teardown would never come and
        // the list would block every later opening, so it goes at once.
        // Choosing the chosen item hides twice (the toggle goes off and back on): one
        // teardown is enough, and a second one would outlive a reopening.
        if (IsActive())
        {
            if (!m_TeardownPending)
            {
                m_TeardownPending = true;
                StartCoroutine(DelayedDestroyDropdownList(kDropdownFadeSeconds, m_Dropdown));
            }
        }
        else
            DestroyDropdownListNow();
    }
    if (m_Blocker != nullptr)
        DestroyBlocker(m_Blocker);
    m_Blocker = nullptr;
    Select();
}

// The list is taken by value, so the coroutine keeps its own reference across the wait.
Enumerator Dropdown::DelayedDestroyDropdownList(float delay, Ref<GameObject> list)
{
    // Real time matches the fade, which ignores the time scale, so the list also closes while the
    // game is paused.
    co_yield New<WaitForSecondsRealtime>(delay);
    // Only the list it was started for: a list opened since then is not this one's.
    if (m_Dropdown.Get() == list.Get())
        DestroyDropdownListNow();
}

void Dropdown::OnDisable()
{
    // Deactivation stops the delayed teardown: do it now.
    if (m_TeardownPending)
        DestroyDropdownListNow();
    Selectable::OnDisable();
}

void Dropdown::OnDestroy()
{
    // The blocker sits on the canvas, not below this object: left behind, it would take
    // every tap on that canvas and its click would reach no dropdown.
    if (m_Blocker != nullptr)
        DestroyBlocker(m_Blocker);
    m_Blocker = nullptr;
    DestroyDropdownListNow();
    Selectable::OnDestroy();
}

// Ends the list's life and returns to the closed state. Clearing m_Dropdown is what lets Show open
// again. With no list open it changes nothing of note, so OnDestroy can call it unconditionally.
void Dropdown::DestroyDropdownListNow()
{
    m_TeardownPending = false;
    // Destroying may run script code: walk a copy.
    const std::vector<Ref<DropdownItem>> items = m_Items;
    for (const Ref<DropdownItem>& item : items)
        if (item != nullptr)
            DestroyItem(item);
    m_Items.clear();
    if (m_Dropdown != nullptr)
        DestroyDropdownList(m_Dropdown);
    m_Dropdown = nullptr;
}

void Dropdown::AlphaFadeList(float duration, float alpha)
{
    if (m_Dropdown == nullptr)
        return;
    const Ref<CanvasGroup> group = m_Dropdown->GetComponent<CanvasGroup>();
    if (!group)
        return;
    AlphaFadeList(duration, group->get_alpha(), alpha);
}

// Equal start and end values need no tween. Otherwise each step reaches the canvas group through
// SetAlpha.
void Dropdown::AlphaFadeList(float duration, float start, float end)
{
    if (end == start)
        return;
    FloatTween tween;
    tween.m_Duration = duration;
    tween.m_StartValue = start;
    tween.m_TargetValue = end;
    tween.m_IgnoreTimeScale = true;
    tween.AddOnChangedCallback(ScriptAction<float>(RefTo(this), &Dropdown::SetAlpha));
    m_AlphaTweenRunner.StartTween(tween);
}

// The list is looked up again at each step, because a tween may still report after the teardown
// has cleared m_Dropdown.
void Dropdown::SetAlpha(float alpha)
{
    if (m_Dropdown == nullptr)
        return;
    if (const Ref<CanvasGroup> group = m_Dropdown->GetComponent<CanvasGroup>())
        group->set_alpha(alpha);
}
} // namespace OrvanEngine::UI
