/*
 * Shows one item on a button that a pool hands out again and again, and opens a window for that
 * item on a tap. Awake loads the grey material and frame sprite and collects the effects; SetItem
 * then rewrites the visible parts from its arguments, and OnClick reads the item SetItem stored.
 * The option number and the content record both come from OptionFor, so the window and its content
 * agree on the kind of item. ItemButtonFactory makes the buttons and takes them back, while
 * ItemButtonSource fills one directly from its own fields.
 */
#include "Game/Hud/Hud/ItemButton.h"

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/NameTooltipContent.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Tutorials/NoticeContents.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/System.h"
#include "UILibrary/Controls/Button.h"

namespace Game::Hud
{
// A count of 3 gives "x3"; 0 and negative counts give an empty string, which clears the label of a
// reused button.
std::string ItemButton::CountText(int32_t count) { return count < 1 ? std::string() : std::string(kCountPrefix) + std::to_string(count); }

// A null item is allowed and gets kOtherOption, so OnClick can call this for an empty button.
int32_t ItemButton::OptionFor(const Item* item) { return item && item->Type == ItemType::Weapon ? kWeaponOption : kOtherOption; }

void ItemButton::Awake()
{
    m_GreyMaterial = OrvanEngine::Resources::Load<OrvanEngine::Material>(kGreyMaterialPath);
    // Without the resources (a bundle without it) the screens' disabled material, loaded from the same file.
    if (!m_GreyMaterial)
        m_GreyMaterial = Ui::ServiceRegistry::get_DisabledMaterial();
    // Without a sprite cache m_FrameSprite stays null, and SetItem then hands the frame a null
    // override.
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
        m_FrameSprite = cache->GetLoadedSprite(kSheet, kFrameSprite);
    // Emptied first so that running Awake again cannot list the same effects twice.
    Effects.clear();
    if (EffectsRoot)
        for (const OrvanEngine::Ref<OrvanEngine::Behaviour>& effect : EffectsRoot->GetComponentsInChildren<OrvanEngine::Behaviour>(true))
            Effects.push_back(effect);
    if (const OrvanEngine::Ref<OrvanEngine::UI::Button> button = GetComponent<OrvanEngine::UI::Button>())
        button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ItemButton::OnClick));
}

void ItemButton::SetItem(ItemRef item, const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite, int32_t sortValue, bool showMark, int32_t count, bool coloured)
{
    m_Item = std::move(item);
    m_SortValue = sortValue;
    if (Frame)
        Frame->set_overrideSprite(m_FrameSprite);
    for (const OrvanEngine::Ref<OrvanEngine::Behaviour>& effect : Effects)
        if (effect)
            effect->set_enabled(false);
    if (Icon)
    {
        Icon->set_sprite(sprite);
        // A null sprite, as ItemButtonSource passes, switches the image off; the next real sprite
        // switches it on again.
        Icon->set_enabled(static_cast<bool>(sprite));
        // The empty material is assigned on purpose: it takes the grey off a button whose previous
        // item was not coloured.
        Icon->set_material(coloured ? OrvanEngine::Ref<OrvanEngine::Material>() : m_GreyMaterial);
    }
    // Hidden when not asked too: a pooled button would otherwise keep the mark of its last list.
    if (ExtraMark)
        ExtraMark->SetActive(showMark);
    if (CountLabel)
        CountLabel->set_text(OrvanEngine::String::New(CountText(count)));
}

void ItemButton::OnClick()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    // Window 20 takes only its own parameters: the anchor (this button) and the content's.
    const OrvanEngine::Ref<ScrollListMenu::InputParameters> parameters = OrvanEngine::New<ScrollListMenu::InputParameters>();
    parameters->CenterOnTm = get_transform();
    parameters->ContentParams = ContentParametersFor(m_Item);
    // An empty button still opens the menu, with option 9 and null content parameters.
    manager->OpenMenu(kItemMenu, OptionFor(m_Item.get()), parameters, false, true, 0.0f);
}

OrvanEngine::Ref<OrvanEngine::ScriptObject> ItemButton::ContentParametersFor(const ItemRef& item)
{
    if (!item)
        return nullptr;
    // Decided through OptionFor rather than by a second type test: option 8 must arrive with a
    // title record and option 9 with a NamedRecord.
    if (OptionFor(item.get()) == kWeaponOption)
    {
        const OrvanEngine::Ref<TitleNoticeContent::InputParameters> title = OrvanEngine::New<TitleNoticeContent::InputParameters>();
        title->Title = item->Name;
        return title;
    }
    return OrvanEngine::New<NamedRecord>(item->Name);
}

void ItemButtonSource::Start()
{
    if (!Button)
        return;
    const auto item = std::make_shared<Item>();
    item->Name = DisplayName.IsNullReference() ? std::string() : DisplayName->ToUTF8();
    item->Type = static_cast<ItemType>(Type);
    // Null sprite, count 0 and coloured true leave the icon off, the label empty and the grey
    // material unused; only the item itself matters for the tap.
    Button->SetItem(item, nullptr, 0, false, 0, true);
}

// Orders by sort value, then item before no item, then the items' own order, then hash code. With
// sort values 5 and 3 the button holding 5 returns -1 and comes first. Values are compared, not
// subtracted, so extreme ones cannot overflow and flip the sign.
int32_t ItemButton::CompareTo(const ItemButton& other) const
{
    if (m_SortValue != other.m_SortValue)
        return m_SortValue > other.m_SortValue ? -1 : 1;
    const bool mine = static_cast<bool>(m_Item), theirs = static_cast<bool>(other.m_Item);
    if (mine != theirs)
        return mine ? -1 : 1;
    // Both items exist here, because the presence test above has already returned for a mixed
    // pair.
    if (mine)
        return m_Item->CompareTo(*other.m_Item);
    // Two empty buttons with equal sort values are told apart by hash code, which gives a sort a
    // consistent answer whichever button is asked; equal hashes compare as 0.
    const int32_t a = GetHashCode(), b = other.GetHashCode();
    return a < b ? -1 : a > b ? 1 : 0;
}

OrvanEngine::Ref<ItemButton> ItemButtonFactory::Create()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Objects.Create();
    OrvanEngine::Ref<ItemButton> button = go->GetComponent<ItemButton>();
    // A prefab without the button (or none at all) still gives a working, empty one.
    if (!button)
    {
        if (!go->GetComponent<OrvanEngine::RectTransform>())
            go->AddComponent<OrvanEngine::RectTransform>();
        button = go->AddComponent<ItemButton>();
    }
    // Handed over inactive on both paths, prefab or fallback, so whoever takes the button has to
    // activate it.
    go->SetActive(false);
    return button;
}

// The pool deals in buttons but m_Objects deals in game objects, so the button's object is what
// goes back. A null button is ignored.
void ItemButtonFactory::Recycle(const OrvanEngine::Ref<ItemButton>& button)
{
    if (button)
        m_Objects.Recycle(button->get_gameObject());
}

void ItemButtonFactory::Destroy(const OrvanEngine::Ref<ItemButton>& button)
{
    if (button)
        m_Objects.Destroy(button->get_gameObject());
}

void RegisterItemButtonClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // The registered names are plain strings, apart from the C++ members: renaming a member does
    // not rename what is registered here.
    img.Class<ItemButton>("Game", "ItemButton")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Icon", &ItemButton::Icon)
        .Field("Frame", &ItemButton::Frame)
        .Field("EffectsRoot", &ItemButton::EffectsRoot)
        .Field("ExtraMark", &ItemButton::ExtraMark)
        .Field("CountLabel", &ItemButton::CountLabel)
        .Method("Awake", &ItemButton::Awake)
        .Method("OnClick", &ItemButton::OnClick);
    img.Class<ItemButtonSource>("Game", "ItemButtonSource")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Button", &ItemButtonSource::Button)
        .Field("DisplayName", &ItemButtonSource::DisplayName)
        .Field("Type", &ItemButtonSource::Type)
        .Method("Start", &ItemButtonSource::Start);
}
} // namespace Game::Hud
