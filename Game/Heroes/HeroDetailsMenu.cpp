/*
 * Fills the hero screen: headline numbers, a table of statistic rows, gear cards and a preview of
 * the active character. OnAwake builds the rows from the label lists and RefreshRows later fills
 * them by a running index, so both must walk the sections in the same order. OnOpened sets up the
 * preview and takes pooled gear cards before it refreshes, and OnClosed gives the cards back and
 * hides the preview. Game event handlers are attached in OnEnable and detached in OnDisable. The
 * tap handlers here that lead to another window do nothing while the menu manager is busy.
 */
#include "Game/Heroes/HeroDetailsMenu.h"
#include "Game/Heroes/EquipmentListMenu.h"

#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Heroes/CharacterPreviewWindows.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Heroes/ItemTooltipMenu.h"
#include "Game/Hud/MainScreen/SpawnSlotPanel.h"
#include "Game/Events/Goals.h"
#include "Game/Menus/CharacterPreviewCamera.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/GraphicFlash.h"
#include "Game/Utilities/Easing.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void HeroSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

std::string HeroTextOf(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label)
{
    // A missing label and a label without a string both read as empty text.
    if (!label)
        return {};
    const OrvanEngine::Ref<OrvanEngine::String> text = label->get_text();
    return text ? text->ToUTF8() : std::string();
}

void HeroSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool on)
{
    if (object)
        object->SetActive(on);
}

// The value at the index, or the placeholder where a list is short.
const std::string& HeroValueAt(const std::vector<std::string>& values, size_t i)
{
    // Static because the function returns a reference; a local string would be gone by the time
    // the caller reads it.
    static const std::string s_Placeholder = HeroDetailsMenu::kPlaceholder;
    return i < values.size() ? values[i] : s_Placeholder;
}
} // namespace

// Shows the three-value layout. The two groups are switched as a pair because RowTexts tells the
// layouts apart by which group is active.
void StatRow::SetTriple(const std::string& name, const std::string& own, const std::string& total, bool striped)
{
    HeroSetActive(SingleGroup, false);
    HeroSetActive(PairGroup, true);
    HeroSetText(PairName, name);
    HeroSetText(OwnValue, own);
    HeroSetText(TotalValue, total);
    if (Stripe)
        Stripe->set_enabled(striped);
}

// Shows the two-value layout, with the group states the reverse of those in SetTriple.
void StatRow::SetPair(const std::string& name, const std::string& value, bool striped)
{
    HeroSetActive(SingleGroup, true);
    HeroSetActive(PairGroup, false);
    HeroSetText(SingleName, name);
    HeroSetText(SingleValue, value);
    if (Stripe)
        Stripe->set_enabled(striped);
}

// Blanks the texts but leaves the row object itself alone, so the row keeps its line in the column
// and its stripe.
void StatRow::SetHidden(bool striped)
{
    HeroSetActive(SingleGroup, false);
    HeroSetActive(PairGroup, false);
    if (Stripe)
        Stripe->set_enabled(striped);
}

// Row counts per section, in the order record, attack, health, power. OnAwake, PlaceRows and
// RefreshRows depend on this order; a section moved here must move in all of them and in the
// headers. The sizes are read once, on the first call.
const std::vector<size_t>& HeroDetailsMenu::SectionSizes()
{
    static const std::vector<size_t> s_Sizes{LevelRecord::StatisticLabels().size(), Character::AttackLabels().size(),
                                             Character::HealthLabels().size(), Character::PowerLabels().size()};
    return s_Sizes;
}

size_t HeroDetailsMenu::RowCount()
{
    size_t n = 0;
    for (size_t s : SectionSizes())
        n += s;
    return n;
}

// Reads back what the row shows, by the group that is switched on: three texts, two texts, or an
// empty list for a row blanked by SetHidden.
std::vector<std::string> HeroDetailsMenu::RowTexts(const StatRow& row)
{
    if (row.PairGroup && row.PairGroup->get_activeSelf())
        return {HeroTextOf(row.PairName), HeroTextOf(row.OwnValue), HeroTextOf(row.TotalValue)};
    if (row.SingleGroup && row.SingleGroup->get_activeSelf())
        return {HeroTextOf(row.SingleName), HeroTextOf(row.SingleValue)};
    return {};
}

void HeroDetailsMenu::OnAwake()
{
    HeroSetText(SectionA, TextUtils::ToUpper(LocalizedText::Get("hero.section.record")));
    HeroSetText(SectionB, TextUtils::ToUpper(LocalizedText::Get("hero.section.attack")));
    HeroSetText(SectionC, TextUtils::ToUpper(LocalizedText::Get("hero.section.health")));
    HeroSetText(SectionD, TextUtils::ToUpper(LocalizedText::Get("hero.section.power")));
    // The table holds pointers to the button fields, so an unassigned button is skipped in the
    // loop and no reference is copied.
    const std::pair<const OrvanEngine::Ref<OrvanEngine::UI::Button>*, const char*> captions[] = {
        {&SkillsButton, "hero.button.skills"}, {&UpgradesButton, "hero.button.upgrades"}, {&SettingsButton, "hero.button.settings"},
        {&RenameButton, "hero.button.rename"}, {&StatisticsButton, "hero.button.statistics"}, {&SpawnSlotsButton, SpawnSlotPanel::kTitleKey}};
    for (const auto& [button, key] : captions)
        if (*button)
            HeroSetText((*button)->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true), TextUtils::ToUpper(LocalizedText::Get(key)));
    using OrvanEngine::ScriptAction;
    const OrvanEngine::Ref<HeroDetailsMenu> self = OrvanEngine::RefTo(this);
    if (SkillsButton)
        SkillsButton->get_onClick()->AddListener(ScriptAction<>(self, &HeroDetailsMenu::OnSkillsClicked));
    if (UpgradesButton)
        UpgradesButton->get_onClick()->AddListener(ScriptAction<>(self, &HeroDetailsMenu::OnUpgradesClicked));
    if (SettingsButton)
        SettingsButton->get_onClick()->AddListener(ScriptAction<>(self, &HeroDetailsMenu::OnSettingsClicked));
    if (RenameButton)
        RenameButton->get_onClick()->AddListener(ScriptAction<>(self, &HeroDetailsMenu::OnRenameClicked));
    if (StatisticsButton)
        StatisticsButton->get_onClick()->AddListener(ScriptAction<>(self, &HeroDetailsMenu::OnStatisticsClicked));
    if (SpawnSlotsButton)
        SpawnSlotsButton->get_onClick()->AddListener(ScriptAction<>(self, &HeroDetailsMenu::ShowSpawnSlots));
    // Pairs each list button with its member function, so one loop does the null test and the
    // binding for all three.
    for (const auto& [button, handler] : {std::pair<const OrvanEngine::Ref<OrvanEngine::UI::Button>*, void (HeroDetailsMenu::*)()>{&ListButtonA, &HeroDetailsMenu::OnListA},
                                          {&ListButtonB, &HeroDetailsMenu::OnListB},
                                          {&ListButtonC, &HeroDetailsMenu::OnListC}})
        if (*button)
            (*button)->get_onClick()->AddListener(ScriptAction<>(self, handler));

    // The rows go after the header of their section, which keeps its place above them.
    const std::vector<size_t>& sizes = SectionSizes();
    // Only the first three sizes are needed: they give the indices at which the second, third and
    // fourth sections begin.
    const size_t a = sizes[0], b = sizes[1], c = sizes[2];
    const size_t count = RowCount();
    m_Rows.reserve(count);
    // Holds the sibling index of the line placed last. Without a first header it starts at -1, so
    // the first row lands at index 0.
    int32_t s = SectionA ? SectionA->get_transform()->GetSiblingIndex() : -1;
    for (size_t i = 0; i < count; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kRowPrefab);
        OrvanEngine::Ref<StatRow> row = copy ? copy->GetComponent<StatRow>() : nullptr;
        // Stops at once if the prefab or its StatRow is absent, so m_Rows never holds a null entry
        // and later loops can use the rows untested.
        if (!row)
            ThrowNullReference("The hero screen's row prefab " + std::string(kRowPrefab) + " is missing");
        m_Rows.push_back(row);
        row->get_transform()->SetParent(RowContainer ? RowContainer.Get() : get_transform().Get(), false);
        s += 1;
        // The first row of a later section steps over that section's header. With the first header
        // at index 0 and a section of 2 rows, those rows take 1 and 2, the second header is pushed
        // to 3, and row 2 goes to 4.
        if (i == a || i == a + b || i == a + b + c)
            s += 1;
        row->get_transform()->SetSiblingIndex(s);
        // Rows start hidden; OnOpened hands them to SetActiveCount and OnClosed hides them again.
        row->get_gameObject()->SetActive(false);
    }
    // Must come after the loop, because the layout is worked out from the container's final child
    // count and order.
    PlaceRows();
}

// Two columns of lines in the container's order: the first section's header and
// rows on the left, the other three sections on the right.
void HeroDetailsMenu::PlaceRows()
{
    if (!RowContainer)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> container = RowContainer.Get();
    const int32_t lines = container->get_childCount();
    // The extra line is the section's header.
    const int32_t leftLines = static_cast<int32_t>(SectionSizes()[0]) + 1;
    const int32_t rightLines = lines - leftLines;
    // Both columns share the line height of the longer one, so lines stand level across the gap.
    // With 11 lines on the left and 19 on the right, each line is 1/19 of the height and the left
    // column ends early.
    const int32_t perColumn = leftLines > rightLines ? leftLines : rightLines;
    if (perColumn <= 0)
        return;
    const float step = 1.0f / static_cast<float>(perColumn);
    for (int32_t i = 0; i < lines; ++i)
    {
        auto rect = SoftCast<OrvanEngine::RectTransform>(container->GetChild(i));
        // A child without a RectTransform is not placed, but its index still counts, so it leaves
        // an empty line.
        if (!rect)
            continue;
        const bool left = i < leftLines;
        const int32_t line = left ? i : i - leftLines;
        const float top = 1.0f - step * static_cast<float>(line);
        rect->set_anchorMin(OrvanEngine::Vector2(left ? 0.0f : 0.52f, top - step));
        rect->set_anchorMax(OrvanEngine::Vector2(left ? 0.48f : 1.0f, top));
        // With zero size and offset the rectangle is exactly its anchors, so the lines scale with
        // the container.
        rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
        rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
    }
}

void HeroDetailsMenu::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // The flag keeps a repeated enable from adding the handlers twice. If the event service is
    // absent the flag stays false, and the next enable tries again.
    if (!events || m_Subscribed)
        return;
    const OrvanEngine::Ref<HeroDetailsMenu> self = OrvanEngine::RefTo(this);
    events->add_ItemEquipped(GameEvent041Handler::Bind<&HeroDetailsMenu::OnItemEquipped>(self));
    events->add_ItemUpgraded(GameEvent040Handler::Bind<&HeroDetailsMenu::OnItemUpgraded>(self));
    events->add_ItemSold(GameEvent039Handler::Bind<&HeroDetailsMenu::OnItemSold>(self));
    events->add_ItemMarked(GameEvent043Handler::Bind<&HeroDetailsMenu::OnItemMarked>(self));
    events->add_CharacterLevelledUp(GameEvent051Handler::Bind<&HeroDetailsMenu::OnCharacterChanged>(self));
    events->add_PlayerNameChanged(GameEvent099Handler::Bind<&HeroDetailsMenu::OnPlayerChanged>(self));
    events->add_GoalAssigned(GameEvent110Handler::Bind<&HeroDetailsMenu::OnSlotRefilled>(self));
    events->add_GoalCompleted(GameEvent112Handler::Bind<&HeroDetailsMenu::OnSlotStarted>(self));
    m_Subscribed = true;
}

void HeroDetailsMenu::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || !m_Subscribed)
        return;
    // Each removal binds the same method and object as its counterpart in OnEnable. A handler
    // added there needs its line here too, or it would still be called while the screen is
    // disabled.
    const OrvanEngine::Ref<HeroDetailsMenu> self = OrvanEngine::RefTo(this);
    events->remove_ItemEquipped(GameEvent041Handler::Bind<&HeroDetailsMenu::OnItemEquipped>(self));
    events->remove_ItemUpgraded(GameEvent040Handler::Bind<&HeroDetailsMenu::OnItemUpgraded>(self));
    events->remove_ItemSold(GameEvent039Handler::Bind<&HeroDetailsMenu::OnItemSold>(self));
    events->remove_ItemMarked(GameEvent043Handler::Bind<&HeroDetailsMenu::OnItemMarked>(self));
    events->remove_CharacterLevelledUp(GameEvent051Handler::Bind<&HeroDetailsMenu::OnCharacterChanged>(self));
    events->remove_PlayerNameChanged(GameEvent099Handler::Bind<&HeroDetailsMenu::OnPlayerChanged>(self));
    events->remove_GoalAssigned(GameEvent110Handler::Bind<&HeroDetailsMenu::OnSlotRefilled>(self));
    events->remove_GoalCompleted(GameEvent112Handler::Bind<&HeroDetailsMenu::OnSlotStarted>(self));
    m_Subscribed = false;
}

void HeroDetailsMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Reset on each opening, so content asked for by an earlier one is not pushed again; 0 stands
    // for no request.
    m_PendingContent = 0;
    if (parameters)
    {
        // Null parameters are allowed and mean no extra content, but an object of any other type
        // is an error and throws.
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        m_PendingContent = boxed->ContentId;
    }
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    // Comes before the refresh, since ShowPreviewTexture takes its picture from the preview camera
    // that is set up here.
    ShowPreview(Deref(player.get_ActiveCharacter()));
    RefreshSpawnSlots(&player);
    // The cards must be there before the refresh, because RefreshGearCards returns at once while
    // the list is empty.
    TakeGearCards();
    MenuHelper::SetActiveCount(m_Rows, static_cast<int32_t>(m_Rows.size()));
    Refresh();
    // Comes last, so the hero screen is already filled when other content is pushed.
    if (m_PendingContent != 0)
        PushContent(m_PendingContent);
}

void HeroDetailsMenu::OnRefresh()
{
    ++m_RefreshCount;
    IGameModel* model = ServiceRegistry::get_Game();
    Player& player = Deref(Deref(model).get_Player());
    Character& hero = Deref(player.get_ActiveCharacter());
    const std::string title = TextUtils::ToUpper(LocalizedText::Get(kTitleKey));
    // The title belongs to the window that opened this content; if the opener is of another type,
    // no title is set.
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(title, std::string(), std::string());
    const std::string& profileName = player.profile.displayText;
    // A name set in the player's profile wins; when it is empty the hero's localised display name
    // is shown.
    const std::string name = TextUtils::ToUpper(profileName.empty() ? LocalizedText::Get(hero.get_DisplayName()) : profileName);
    HeroSetText(NameLabel, name);
    ShowPreviewTexture();
    HeroSetText(LevelLabel, MenuHelper::ReplaceInt(LocalizedText::Get(kLevelKey), "$level$", player.level));
    const double attack = hero.ComputeStat(false);
    const double health = hero.GetMaxHealth(false);
    const double power = hero.GetEquipmentStatTotal(false);
    HeroSetText(HeadlineA, MenuHelper::FormatNumber(attack));
    HeroSetText(HeadlineB, MenuHelper::FormatNumber(health));
    HeroSetText(HeadlineC, MenuHelper::FormatNumber(power));
    RefreshRows();
    RefreshGearCards(hero);
    Log("Hero screen: " + name + " level " + std::to_string(player.level) + " attack " + MenuHelper::FormatNumber(attack) + " health " +
        MenuHelper::FormatNumber(health) + " power " + MenuHelper::FormatNumber(power));
}

void HeroDetailsMenu::RefreshRows()
{
    // Every index below relies on one row per label, so nothing is written unless the table was
    // built in full.
    if (m_Rows.size() != RowCount())
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    Player& player = Deref(Deref(model).get_Player());
    Character& hero = Deref(player.get_ActiveCharacter());
    // The hero's own record, and the player's lifetime record with the hero's merged in.
    const LevelRecord& own = hero.Stats;
    // Works on a copy, because merging into the player's own record would add the hero's numbers
    // to it again on every refresh.
    LevelRecord total(player.levelRecord);
    total.Merge(hero.Stats);
    const std::vector<std::string> ownValues = own.GetStatisticValues(false);
    const std::vector<std::string> totalValues = total.GetStatisticValues(true);
    const std::vector<std::string>& labels = LevelRecord::StatisticLabels();
    // Runs on through all sections without a reset. It picks the row and also the stripe, so rows
    // 1, 3, 5 and so on are striped even across a section border.
    size_t r = 0;
    for (size_t i = 0; i < labels.size(); ++i, ++r)
        m_Rows[r]->SetTriple(LocalizedText::Get(labels[i]), HeroValueAt(ownValues, i), HeroValueAt(totalValues, i), r % 2 == 1);
    // Some attack lines read the floor being played and the power lines the state
    // service; before there is one they show the placeholder.
    const bool onFloor = model->get_CurrentFloor() != nullptr;
    // An empty list is enough to get placeholders: HeroValueAt finds no value at any index, while
    // the labels are still written.
    const std::vector<std::string> attackLines = onFloor ? hero.GetStatLines() : std::vector<std::string>();
    const std::vector<std::string> healthLines = hero.GetHealthLines();
    const std::vector<std::string> powerLines = onFloor && ServiceRegistry::get_StateService() ? hero.GetPowerLines() : std::vector<std::string>();
    const std::vector<std::string>* values[] = {&attackLines, &healthLines, &powerLines};
    const std::vector<std::string>* sectionLabels[] = {&Character::AttackLabels(), &Character::HealthLabels(), &Character::PowerLabels()};
    // The two arrays are parallel: entry s of one must be the same section as entry s of the
    // other, in the order of SectionSizes after its first entry.
    for (size_t s = 0; s < 3; ++s)
        for (size_t j = 0; j < sectionLabels[s]->size(); ++j, ++r)
            m_Rows[r]->SetPair(LocalizedText::Get((*sectionLabels[s])[j]), HeroValueAt(*values[s], j), r % 2 == 1);
}

// Points the shared preview camera at the hero and routes drags and clicks on the preview area. It
// may be called again while a preview is up: handlers are added only for a new subject or a first
// click binding. HidePreview undoes it.
void HeroDetailsMenu::ShowPreview(Character& hero)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    manager->ShowCharacterPreview(&hero);
    const OrvanEngine::Ref<PreviewSubject>& subject = manager->get_CharacterPreviewSubject();
    const OrvanEngine::Ref<CharacterPreviewCamera>& camera = manager->get_CharacterPreview();
    Deref(camera).set_Subject(subject);
    CharacterView& view = Deref(Deref(subject).get_CharacterView());
    view.get_gameObject()->SetActive(true);
    view.SetVisible(true);
    Deref(camera->get_Camera()).set_enabled(true);
    // The same subject keeps its handler; adding it again would apply each drag twice.
    if (PreviewArea && m_DragTarget != subject)
    {
        // The old subject is unhooked while m_DragTarget still names it, as the removal has to
        // bind the object that was added.
        if (m_DragTarget)
            PreviewArea->remove_Dragged(PreviewDragForwarder::DragHandler::Bind<&PreviewSubject::OnDrag>(m_DragTarget));
        m_DragTarget = subject;
        PreviewArea->add_Dragged(PreviewDragForwarder::DragHandler::Bind<&PreviewSubject::OnDrag>(m_DragTarget));
    }
    if (PreviewArea && !m_ClickBound)
    {
        m_ClickBound = true;
        PreviewArea->add_Clicked(PreviewDragForwarder::ClickHandler::Bind<&HeroDetailsMenu::OnPreviewClicked>(OrvanEngine::RefTo(this)));
    }
    Log("Hero screen: the preview shows " + view.get_CharacterName() + " (view kind " + std::to_string(view.get_Kind()) + ")");
}

void HeroDetailsMenu::ShowPreviewTexture()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!PreviewImage || !manager || !manager->get_CharacterPreview())
        return;
    PreviewImage->set_texture(manager->get_CharacterPreview()->get_Texture());
    // The square picture keeps its shape: the picture shows its middle band.
    const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = SoftCast<OrvanEngine::RectTransform>(PreviewImage->get_transform());
    // Without a RectTransform a unit square is assumed, which gives an aspect of 1 and shows the
    // whole texture.
    const OrvanEngine::Rect r = rect ? rect->get_rect() : OrvanEngine::Rect(0, 0, 1, 1);
    // A rectangle without area would lead to a division by zero, so the previous crop is kept.
    if (r.width > 0 && r.height > 0)
    {
        const float aspect = r.width / r.height;
        // Crops the longer side and centres what is left. An area twice as wide as high has aspect
        // 2 and takes y from 0.25 with height 0.5; one half as wide as high has aspect 0.5 and
        // takes x from 0.25 with width 0.5.
        PreviewImage->set_uvRect(aspect >= 1 ? OrvanEngine::Rect(0, (1 - 1 / aspect) / 2, 1, 1 / aspect) : OrvanEngine::Rect((1 - aspect) / 2, 0, aspect, 1));
    }
    PreviewImage->set_enabled(true);
}

// Undoes ShowPreview. The handlers go first, as they do not need the menu manager, and every later
// step tests for null, so it can also run when no preview was set up.
void HeroDetailsMenu::HidePreview()
{
    if (PreviewArea && m_DragTarget)
        PreviewArea->remove_Dragged(PreviewDragForwarder::DragHandler::Bind<&PreviewSubject::OnDrag>(m_DragTarget));
    // Forgetting the subject makes the next ShowPreview add the drag handler again, even for the
    // same subject.
    m_DragTarget = nullptr;
    if (PreviewArea && m_ClickBound)
        PreviewArea->remove_Clicked(PreviewDragForwarder::ClickHandler::Bind<&HeroDetailsMenu::OnPreviewClicked>(OrvanEngine::RefTo(this)));
    m_ClickBound = false;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    if (const OrvanEngine::Ref<CharacterPreviewCamera>& camera = manager->get_CharacterPreview())
        if (camera->get_Camera())
            camera->get_Camera()->set_enabled(false);
    if (const OrvanEngine::Ref<PreviewSubject>& subject = manager->get_CharacterPreviewSubject())
        if (subject->get_CharacterView())
            subject->get_CharacterView()->get_gameObject()->SetActive(false);
}

// Picks what a gear card shows, in falling priority: the item worn in the slot, the owned stack of
// the highest level, then the first item of that type in the inventory's list. The result has a
// stack only in the first two cases; with no match both members are null.
HeroDetailsMenu::GearChoice HeroDetailsMenu::ChooseGear(Character& hero, int32_t slot)
{
    // Item types are one above the slot index, so slot 0 looks for type 1 and slot 2 for type 3.
    const int32_t type = slot + 1;
    // Slot and type must both match; a worn stack of another type is passed over and the search
    // goes on below.
    for (const EquipmentSlotRef& worn : hero.get_EquipmentList())
        if (worn && static_cast<int32_t>(worn->Slot) == slot && worn->Stack && worn->Stack->get_Item() &&
            static_cast<int32_t>(worn->Stack->get_Item()->Type) == type)
            return {worn->Stack, worn->Stack->get_Item()};
    ItemStackRef best;
    // The strict comparison keeps the earlier stack on a tie: with levels 2, 5 and 5 the second
    // stack is chosen.
    for (const ItemStackRef& stack : hero.get_SecondaryList())
        if (stack && stack->get_Item() && static_cast<int32_t>(stack->get_Item()->Type) == type && (!best || stack->ItemLevel > best->ItemLevel))
            best = stack;
    if (best)
        return {best, best->get_Item()};
    if (const Inventory* inventory = ServiceRegistry::get_Inventory())
        for (const ItemRef& item : inventory->get_Items())
            if (item && static_cast<int32_t>(item->Type) == type)
                return {nullptr, item};
    return {};
}

void HeroDetailsMenu::TakeGearCards()
{
    // Cards still held from an earlier call are kept, so none are taken from the pool twice.
    if (!GearList || !m_GearCards.empty())
        return;
    using Handler = void (HeroDetailsMenu::*)();
    // A click passes no index, so each slot has its own handler; the order here must follow the
    // card order.
    static constexpr Handler kHandlers[kGearSlots] = {&HeroDetailsMenu::OnGearA, &HeroDetailsMenu::OnGearB, &HeroDetailsMenu::OnGearC};
    for (int32_t i = 0; i < kGearSlots; ++i)
    {
        const OrvanEngine::Ref<ItemCard> card = ItemViewPools::Take<ItemCard>(ItemViewPools::Cards(), GearList);
        // Stops at the first card the pool does not give. The cards already taken stay in use, and
        // their indices still match their slots.
        if (!card)
            break;
        // A third of the list each, top to bottom, with a small gap.
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = SoftCast<OrvanEngine::RectTransform>(card->get_transform()))
        {
            // For three slots, card 0 spans 2/3 to 1, and the gap narrows that to about 0.687 to
            // 0.98. The cast keeps the division from being done in integers.
            const float top = 1.0f - static_cast<float>(i) / kGearSlots, bottom = 1.0f - static_cast<float>(i + 1) / kGearSlots;
            rect->set_anchorMin(OrvanEngine::Vector2(0, bottom + 0.02f));
            rect->set_anchorMax(OrvanEngine::Vector2(1, top - 0.02f));
            rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
        }
        if (card->Button)
            card->Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), kHandlers[i]));
        m_GearCards.push_back(card);
    }
}

void HeroDetailsMenu::RefreshGearCards(Character& hero)
{
    if (m_GearCards.empty())
        return;
    std::string line = "Hero screen: gear";
    // Differing sizes mean the shown keys were cleared or never filled. All cards would then look
    // changed, so this pass only records them and nothing flashes.
    const bool first = m_GearShown.size() != m_GearCards.size();
    m_GearShown.resize(m_GearCards.size());
    for (size_t i = 0; i < m_GearCards.size(); ++i)
    {
        const GearChoice choice = ChooseGear(hero, static_cast<int32_t>(i));
        m_GearCards[i]->Set(&hero, choice.Stack, choice.Item);
        const ItemCard::Form form = m_GearCards[i]->get_Form();
        // The form decides which pointer is read: the item for a preview, the stack for the
        // remaining case. It must therefore be read after Set has been given this choice.
        const std::string shown = form == ItemCard::Form::Empty     ? std::string("none")
                                  : form == ItemCard::Form::Preview ? "to find " + choice.Item->Id + " (found " + std::to_string(hero.GetFoundCount(choice.Item->Id)) + ")"
                                                                    : (hero.IsEquipped(*choice.Stack) ? "worn " : "owned ") + choice.Stack->ItemId;
        line += (i == 0 ? " " : ", ") + shown;
        // Another stack, another place or another level: the card lights up once.
        const std::string key = shown + (choice.Stack ? " " + std::to_string(choice.Stack->ItemLevel) : std::string());
        // Going from "owned" to "worn", or from level 3 to 4, alters the key. So does a new found
        // count on a preview card, because that count is part of the text.
        if (!first && key != m_GearShown[i])
            if (const OrvanEngine::Ref<GraphicFlash> flash = m_GearCards[i]->get_gameObject()->GetComponentInChildren<GraphicFlash>(true))
            {
                Log("Hero screen: the card of " + (choice.Stack ? choice.Stack->ItemId : choice.Item ? choice.Item->Id : std::string("nothing")) + " flashes");
                flash->Flash(static_cast<int32_t>(EaseType::QuadOut), static_cast<int32_t>(EaseType::QuadIn), kGearFlashSeconds, 0.0f);
            }
        // Stored even when the card has no flash component, so the next pass compares with what is
        // shown now.
        m_GearShown[i] = key;
    }
    Log(line);
}

void HeroDetailsMenu::ReleaseGearCards()
{
    // A card given back mid-flash shows none in its next use.
    for (const OrvanEngine::Ref<ItemCard>& card : m_GearCards)
        if (const OrvanEngine::Ref<GraphicFlash> flash = card ? card->get_gameObject()->GetComponentInChildren<GraphicFlash>(true) : nullptr)
            flash->Stop();
    // Clearing the keys makes the next opening count as a first pass, so changes made while the
    // screen was closed do not flash.
    m_GearShown.clear();
    ItemViewPools::GiveBack(ItemViewPools::Cards(), m_GearCards, get_transform());
}

void HeroDetailsMenu::OnGearTapped(size_t index)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // The index can be out of range when fewer cards were taken than there are slots, or after
    // they were given back.
    if (index >= m_GearCards.size() || (manager && manager->get_IsBusy()))
        return;
    const OrvanEngine::Ref<ItemCard> card = m_GearCards[index];
    // An owned card opens the item's own screen and a preview card only a tooltip; an empty card
    // does nothing.
    if (card->get_Form() == ItemCard::Form::Owned && card->get_Stack())
    {
        Log("Hero screen: the card of " + card->get_Stack()->ItemId + " opens its item screen");
        ItemMenu::OpenFor(card->get_Stack());
    }
    else if (card->get_Form() == ItemCard::Form::Preview && card->get_Item())
    {
        Log("Hero screen: the card of " + card->get_Item()->Id + " shows its tooltip");
        ItemTooltipMenu::OpenFor(card->get_Item(), card->get_transform());
    }
}

void HeroDetailsMenu::OnClosed()
{
    // The cards go back to the shared pool on every close; OnOpened takes new ones.
    ReleaseGearCards();
    HidePreview();
    // Counts down with an unsigned index: the test comes before the decrement, so 2 rows give 1
    // and then 0, and an empty list never enters the loop.
    for (size_t i = m_Rows.size(); i-- > 0;)
        m_Rows[i]->get_gameObject()->SetActive(false);
}

void HeroDetailsMenu::OnPreviewClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    const Character* hero = player.get_ActiveCharacter();
    // Reveal is given the player's own reference, while the active hero is known only as a plain
    // pointer, so the matching entry is searched for. A hero that is not in the list opens
    // nothing.
    for (const CharacterRef& held : player.characters)
        if (held && held.get() == hero)
            CharacterRevealMenu::Reveal(held);
}

void HeroDetailsMenu::OnRenameClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // Unlike OnGearTapped, this also stops when there is no manager, because the manager itself
    // opens the window.
    if (!manager || manager->get_IsBusy())
        return;
    manager->OpenMenu(kNameWindow, kNameContent, nullptr, false, true, 0.0f);
}

void HeroDetailsMenu::OnItemListClicked(int32_t itemType)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    EquipmentListMenu::OpenFor(itemType, false);
}

void HeroDetailsMenu::RefreshSpawnSlots(Player* player)
{
    const GoalList& list = Deref(player).goals;
    // Tells an empty goal list from one with none reached: the first shows the placeholder and the
    // empty count, while three goals with none reached show 0 and the prefix followed by 3.
    const bool any = !list.Goals.empty();
    HeroSetText(ReadySlotsLabel, any ? std::to_string(list.CountReached()) : std::string(kPlaceholder));
    HeroSetText(SlotTotalLabel, any ? kCountPrefix + std::to_string(list.Goals.size()) : std::string(kEmptyCount));
    Log("Hero screen: goals " + HeroTextOf(ReadySlotsLabel) + " " + HeroTextOf(SlotTotalLabel));
}

void HeroDetailsMenu::PushContent(int32_t content)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // While the manager is busy the request is dropped, not queued.
    if (manager && manager->get_IsBusy())
        return;
    auto* window = dynamic_cast<StackedContentWindow*>(Opener.Get());
    // Content can only be stacked in a window that has a panel host; under any other opener the
    // push is skipped with a warning.
    if (!window || !window->Host)
    {
        LogWarning("Hero screen: no panel host to push content " + std::to_string(content) + " into");
        return;
    }
    window->Host->Push(content, nullptr, false);
}
} // namespace Game
