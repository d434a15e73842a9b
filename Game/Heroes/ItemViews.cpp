/*
 * Binds item data to two kinds of pooled view, a row and a card, and manages the pools that lend
 * them. Each Set stores what it is given and rewrites the visible parts for the empty case too,
 * because a reused view still carries the look of its last use. A card first picks one of three
 * forms and leaves the drawing to the matching Show method. ItemViewPools::Make has to run before
 * pooled views can be had; until then Take copies the prefab and GiveBack destroys.
 */
#include "Game/Heroes/ItemViews.h"

#include <algorithm>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/UiStyle.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Shared by the row's level and the preview card's found count.
constexpr const char* kItemViewCountKey = "item.compact.count";

void ItemViewText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void ItemViewShowObject(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool on)
{
    if (go)
        go->SetActive(on);
}

void ItemViewShowPart(const OrvanEngine::Ref<OrvanEngine::Component>& part, bool on)
{
    if (part)
        part->get_gameObject()->SetActive(on);
}

// Switches just the component, whereas ItemViewShowPart switches the whole game object and with it
// everything beneath.
void ItemViewEnable(const OrvanEngine::Ref<OrvanEngine::Behaviour>& part, bool on)
{
    if (part)
        part->set_enabled(on);
}

// Fills the two markers one after the other: for a localized text of "$a$/$b$", the values 3 and
// 20 give "3/20".
std::string ItemViewCountText(int32_t a, int32_t b)
{
    return MenuHelper::ReplaceInt(MenuHelper::ReplaceInt(LocalizedText::Get(kItemViewCountKey), "$a$", a), "$b$", b);
}

// A sprite of a sheet, the sheet loaded first; none without a cache or a name.
OrvanEngine::Ref<OrvanEngine::Sprite> ItemViewSprite(const std::string& sheet, const std::string& name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    // A null result is an ordinary outcome, which the callers pass on to set_sprite.
    if (!cache || name.empty())
        return nullptr;
    if (!cache->IsSheetLoaded(sheet))
        cache->LoadSheet(sheet);
    return cache->GetLoadedSprite(sheet, name);
}

// The hero the views compare with: the game's active character, none before there is one.
Character* ItemViewHero()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    return player ? player->get_ActiveCharacter() : nullptr;
}

// Unassigned stars are skipped, so an index counts the stars present: without Star2, Star3 sits at
// index 1. Clearing first lets the collection be repeated without duplicates.
void ItemViewCollect(std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>>& out, std::initializer_list<OrvanEngine::Ref<OrvanEngine::UI::Image>> stars)
{
    out.clear();
    for (const OrvanEngine::Ref<OrvanEngine::UI::Image>& star : stars)
        if (star)
            out.push_back(star);
}
} // namespace

void ItemRow::CollectStars() { ItemViewCollect(m_Stars, {Star1, Star2, Star3, Star4, Star5}); }

void ItemRow::Awake() { CollectStars(); }

int32_t ItemRow::LevelCap(const Item& item)
{
    const ItemDefinition* definition = ItemTables::Definitions().TryGet(item.DefinitionId);
    // An item whose definition is not in the table gets the cap of a default-constructed
    // definition, so the level text can still be built.
    return definition ? definition->MaxLevel : ItemDefinition().MaxLevel;
}

void ItemRow::Set(const ItemStackRef& stack)
{
    m_Stack = stack;
    // Covers a row that is bound before its Awake has collected the stars.
    if (m_Stars.empty())
        CollectStars();
    // Null both for no stack and for a stack without an item. A non-null item implies a stack,
    // which is why the lines below test item before they dereference stack.
    const Item* item = stack ? stack->get_Item().get() : nullptr;
    // A stack counts as unseen while its Flag2 is clear; the card's two marks follow the same
    // rule.
    if (UnseenOverlay)
        UnseenOverlay->SetActive(item && !stack->Flag2);
    ItemViewText(NameText, item ? TextUtils::ToUpper(LocalizedText::Get(item->Name)) : std::string());
    ItemViewText(LevelText, item ? ItemViewCountText(stack->ItemLevel, LevelCap(*item)) : std::string());
    const int32_t stars = item ? item->get_StarCount() : 0;
    // Stars are switched on or off where they stand, without the re-centring or shifting a layout
    // call could bring: a count of 3 enables indices 0 to 2.
    for (size_t i = 0; i < m_Stars.size(); ++i)
        m_Stars[i]->set_enabled(item && ShowsStar(static_cast<int32_t>(i), stars));
    // Anything that is not a weapon is labelled as gear, so a further item type would need its own
    // case here.
    ItemViewText(TypeText, item ? LocalizedText::Get(item->Type == ItemType::Weapon ? kWeaponTypeKey : kGearTypeKey) : std::string());
    ItemViewText(MarkerText, item ? LocalizedText::Get(kMarkerKey) : std::string());
    if (Icon)
    {
        const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = item ? ItemViewSprite(Item::kIconSheet, item->get_SpriteName()) : nullptr;
        Icon->set_sprite(sprite);
        Icon->set_enabled(sprite != nullptr);
    }
    Character* hero = ItemViewHero();
    // Asks about this very stack, unlike the card, which compares by item id. The answer is taken
    // at this moment; equipping something later shows once Set is called again.
    ItemViewShowPart(EquippedMarker, item && hero && hero->IsEquipped(*stack));
}

void ItemCard::CollectStars()
{
    ItemViewCollect(m_Stars, {Star1, Star2, Star3, Star4, Star5});
    // Rebuilt along with m_Stars and from the filtered list, so that both have the same length and
    // index i means the same star in each.
    m_StarAnchors.clear();
    for (const OrvanEngine::Ref<OrvanEngine::UI::Image>& star : m_Stars)
        m_StarAnchors.push_back(star->get_transform()->get_localPosition());
}

void ItemCard::Awake()
{
    m_PreviewMaterial = ResourceUtil::LoadRaw<OrvanEngine::Material>(kPreviewMaterialPath);
    CollectStars();
}

const char* ItemCard::FrameFor(Form form, bool wornById)
{
    // Whether the item is worn matters to an owned card alone. The empty name of the remaining
    // form makes ItemViewSprite return no sprite.
    switch (form)
    {
    case Form::Owned: return wornById ? kWornFrame : kOwnedFrame;
    case Form::Preview: return kPreviewFrame;
    default: return "";
    }
}

int32_t ItemCard::FoundCount(Character& character, const Item& item) { return character.GetFoundCount(item.Id); }

// One find already fills the bar: 0 gives 0, 1 gives 1, and 7 is still 1. This matches the fixed
// total of 1 in the preview's count text, which does show the real number.
float ItemCard::FoundFraction(int32_t found) { return std::clamp(static_cast<float>(found), 0.0f, 1.0f); }

// The stack decides before the item does. A stack that has no item ends in ShowEmpty even when an
// item was passed as well, since the preview is reserved for a null stack. The same card can go
// from any form to any other, so a part changed in one Show method needs its counterpart in the
// others.
void ItemCard::Set(Character* character, const ItemStackRef& stack, const ItemRef& item)
{
    m_Stack = stack;
    m_Item = item;
    // Collected only while the list is empty: measuring again after a layout would take the moved
    // places for the anchors.
    if (m_Stars.empty())
        CollectStars();
    const Item* shown = stack ? stack->get_Item().get() : item.get();
    if (stack && shown)
        ShowOwned(character, *stack, *shown);
    else if (!stack && shown)
        ShowPreview(character, *shown);
    else
        ShowEmpty();
}

void ItemCard::ShowOwned(Character* character, const ItemStack& stack, const Item& item)
{
    m_Form = Form::Owned;
    // Matches by id, so the card gets the worn frame even if the equipped stack is a different one
    // of the same item. With no character it falls back to the owned frame.
    const bool wornById = character && character->HasEquippedItemNamed(item.Id);
    if (Frame)
    {
        Frame->set_enabled(true);
        Frame->set_sprite(ItemViewSprite(Item::kIconSheet, FrameFor(m_Form, wornById)));
    }
    if (Button)
        Button->set_interactable(true);
    if (Icon)
    {
        Icon->set_sprite(ItemViewSprite(Item::kIconSheet, item.get_SpriteName()));
        Icon->set_color(OrvanEngine::Color(1, 1, 1, 1));
        // Takes off the preview material that an earlier ShowPreview may have put on this card.
        Icon->set_material(nullptr);
        Icon->set_enabled(true);
    }
    if (IconFrame)
    {
        IconFrame->set_enabled(true);
        IconFrame->set_material(nullptr);
    }
    ItemViewShowPart(HiddenPart, false);
    ItemViewShowObject(HiddenObject, false);
    if (PreviewMark)
        PreviewMark->set_enabled(false);
    MenuHelper::LayoutIconRow(m_Stars, m_StarAnchors, item.get_StarCount(), false);
    ItemViewEnable(UnseenMarkA, !stack.Flag2);
    ItemViewEnable(UnseenMarkB, !stack.Flag2);
    if (ProgressBar)
    {
        ProgressBar->get_gameObject()->SetActive(true);
        // An owned stack has no progress to count, so the bar rests at zero and the text carries a
        // fixed label.
        ProgressBar->SetValue(0.0f);
    }
    if (ProgressText)
    {
        ProgressText->get_gameObject()->SetActive(true);
        ItemViewText(ProgressText, LocalizedText::Get(kOwnedProgressKey));
    }
    if (ProgressIcon)
    {
        ProgressIcon->set_color(OrvanEngine::Color(1, 1, 1, 1));
        ProgressIcon->set_sprite(ItemViewSprite(kCurrencySheet, kOwnedProgressIcon));
    }
    // ShowEmpty deactivates the label's whole object, so setting the text alone would not bring it
    // back.
    if (NameText)
        NameText->get_gameObject()->SetActive(true);
    ItemViewText(NameText, TextUtils::ToUpper(LocalizedText::Get(item.Name)));
    if (TypeText)
        TypeText->get_gameObject()->SetActive(true);
    ItemViewText(TypeText, EnumText(item.Type));
}

void ItemCard::ShowPreview(Character* character, const Item& item)
{
    m_Form = Form::Preview;
    if (Frame)
    {
        Frame->set_enabled(true);
        Frame->set_sprite(ItemViewSprite(Item::kIconSheet, kPreviewFrame));
    }
    if (Button)
        Button->set_interactable(true);
    if (Icon)
    {
        Icon->set_sprite(ItemViewSprite(Item::kIconSheet, item.get_SpriteName()));
        // Comes from Awake or set_PreviewMaterial. While it is null, the icon gets the same null
        // material as on an owned card.
        Icon->set_material(m_PreviewMaterial);
        Icon->set_color(OrvanEngine::Color(1, 1, 1, 1));
        Icon->set_enabled(true);
    }
    if (IconFrame)
    {
        IconFrame->set_enabled(true);
        IconFrame->set_material(m_PreviewMaterial);
    }
    ItemViewShowPart(HiddenPart, false);
    ItemViewShowObject(HiddenObject, false);
    // Every rarity here is one rank: its lowest is the item's star count.
    MenuHelper::LayoutIconRow(m_Stars, m_StarAnchors, item.get_StarCount(), false);
    if (PreviewMark)
    {
        const std::vector<SpriteRef>& marks = UiStyle::PreviewSprites();
        // Only the first configured sprite is used; an empty list must be caught before indexing.
        PreviewMark->set_sprite(marks.empty() ? nullptr : ItemViewSprite(marks[0].Sheet(), marks[0].Sprite()));
        PreviewMark->set_enabled(true);
    }
    ItemViewEnable(UnseenMarkA, false);
    ItemViewEnable(UnseenMarkB, false);
    // Without a character the item counts as never found: an empty bar and 0 against 1.
    const int32_t found = character ? FoundCount(*character, item) : 0;
    if (ProgressBar)
    {
        ProgressBar->get_gameObject()->SetActive(true);
        ProgressBar->SetValue(FoundFraction(found));
    }
    if (ProgressText)
    {
        ProgressText->get_gameObject()->SetActive(true);
        ItemViewText(ProgressText, ItemViewCountText(found, 1));
    }
    if (ProgressIcon)
    {
        ProgressIcon->set_color(OrvanEngine::Color(1, 1, 1, 1));
        ProgressIcon->set_sprite(ItemViewSprite(kCurrencySheet, kPreviewProgressIcon));
    }
    if (NameText)
        NameText->get_gameObject()->SetActive(true);
    ItemViewText(NameText, TextUtils::ToUpper(LocalizedText::Get(item.Name)));
    if (TypeText)
        TypeText->get_gameObject()->SetActive(true);
    ItemViewText(TypeText, EnumText(item.Type));
}

// Texts are emptied as well as hidden, so no old wording is left to appear if a label is activated
// again. The click listeners stay on the button, which is merely made non-interactable.
void ItemCard::ShowEmpty()
{
    m_Form = Form::Empty;
    if (Frame)
        Frame->set_enabled(false);
    if (Button)
        Button->set_interactable(false);
    // Hidden, and with the normal look: nothing of a preview shown before stays on them.
    if (Icon)
    {
        Icon->set_enabled(false);
        Icon->set_material(nullptr);
    }
    if (IconFrame)
    {
        IconFrame->set_enabled(false);
        IconFrame->set_material(nullptr);
    }
    ItemViewShowPart(HiddenPart, false);
    ItemViewShowObject(HiddenObject, false);
    if (PreviewMark)
        PreviewMark->set_enabled(false);
    if (ProgressBar)
        ProgressBar->get_gameObject()->SetActive(false);
    if (ProgressText)
        ProgressText->get_gameObject()->SetActive(false);
    ItemViewText(ProgressText, std::string());
    if (NameText)
        NameText->get_gameObject()->SetActive(false);
    ItemViewText(NameText, std::string());
    if (TypeText)
        TypeText->get_gameObject()->SetActive(false);
    ItemViewText(TypeText, std::string());
    for (const OrvanEngine::Ref<OrvanEngine::UI::Image>& star : m_Stars)
        star->set_enabled(false);
    ItemViewEnable(UnseenMarkA, false);
    ItemViewEnable(UnseenMarkB, false);
}

// Never destroyed: their objects must not be let go after the engine has shut down at exit.
std::shared_ptr<Ui::CellPool>& ItemViewPools::Rows()
{
    // The slot holds null until Make fills it. Callers get a reference to the slot itself, which
    // is what lets Make assign through it.
    static auto* pool = new std::shared_ptr<Ui::CellPool>();
    return *pool;
}

std::shared_ptr<Ui::CellPool>& ItemViewPools::Cards()
{
    static auto* pool = new std::shared_ptr<Ui::CellPool>();
    return *pool;
}

// Each pool is made once. A later call changes nothing, even with another layer, because the
// factories keep the layer they were built with.
void ItemViewPools::Make(int32_t layer)
{
    if (!Rows())
        Rows() = std::make_shared<Ui::CellPool>(std::make_shared<ItemRowFactory>(layer), kRowSize, PoolGrowth::AddOne, false);
    if (!Cards())
        Cards() = std::make_shared<Ui::CellPool>(std::make_shared<ItemCardFactory>(layer), kCardSize, PoolGrowth::AddOne, false);
}

// Tries the pool first, then the prefab, and returns null if neither yields an object with the
// wanted view. The view comes back placed but not bound: it may still show its previous item until
// the caller uses Set.
template <class View>
OrvanEngine::Ref<View> ItemViewPools::Take(const std::shared_ptr<Ui::CellPool>& pool, const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = pool ? pool->Get() : nullptr;
    // A pool of stand-in cells (a bundle without the prefab): that one goes back, the prefab serves.
    if (go && !go->GetComponent<View>())
    {
        pool->Release(go);
        go = nullptr;
    }
    // Reached with no pool, with a pool that had nothing to give, and after a cell without the
    // view was returned.
    if (!go)
        go = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(View::kPrefabPath);
    const OrvanEngine::Ref<View> view = go ? go->GetComponent<View>() : nullptr;
    if (!view)
        return nullptr;
    go->get_transform()->SetParent(parent, false);
    go->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    // Activated last, so the view is already under its parent and at normal scale when it appears.
    go->SetActive(true);
    return view;
}

template <class View>
void ItemViewPools::GiveBack(const std::shared_ptr<Ui::CellPool>& pool, std::vector<OrvanEngine::Ref<View>>& views,
                             const OrvanEngine::Ref<OrvanEngine::Transform>& holder)
{
    while (!views.empty())
    {
        // Copied out before pop_back, as a reference into the vector would dangle once its element
        // is gone.
        const OrvanEngine::Ref<View> view = views.back();
        views.pop_back();
        // Null entries are simply dropped. The list ends up empty in every case, so a second call
        // with it does nothing.
        if (!view)
            continue;
        // Parked before the release, so the view no longer hangs under the owner's parent and does
        // not share that parent's fate.
        view->get_transform()->SetParent(holder, false);
        view->get_gameObject()->SetActive(false);
        if (pool)
            pool->Release(view->get_gameObject());
        else
            OrvanEngine::Object::Destroy(view->get_gameObject());
    }
}

// The template bodies live in this source file, so other files can link only against the
// instantiations listed here. A new view type needs its own Take and GiveBack lines.
template OrvanEngine::Ref<ItemRow> ItemViewPools::Take<ItemRow>(const std::shared_ptr<Ui::CellPool>&, const OrvanEngine::Ref<OrvanEngine::Transform>&);
template OrvanEngine::Ref<ItemCard> ItemViewPools::Take<ItemCard>(const std::shared_ptr<Ui::CellPool>&, const OrvanEngine::Ref<OrvanEngine::Transform>&);
template void ItemViewPools::GiveBack<ItemRow>(const std::shared_ptr<Ui::CellPool>&, std::vector<OrvanEngine::Ref<ItemRow>>&,
                                               const OrvanEngine::Ref<OrvanEngine::Transform>&);
template void ItemViewPools::GiveBack<ItemCard>(const std::shared_ptr<Ui::CellPool>&, std::vector<OrvanEngine::Ref<ItemCard>>&,
                                                const OrvanEngine::Ref<OrvanEngine::Transform>&);
} // namespace Game
