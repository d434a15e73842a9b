/*
 * Runs the offers screen: the player's deal slots, products not yet owned, featured entries and
 * the store's gem packs, each shown as pooled shop cells. OnOpened stores the opener's parameters,
 * counts the visit, subscribes to game events and calls Rebuild, which hands the old cells back
 * and takes new ones. Between rebuilds OnRefresh rewrites prices, affordability, titles and the
 * slot timer in place, on a timer from Update and on currency changes, while a gained augment or
 * replaced slots cause a full Rebuild. The payload stored in a cell's data links display and
 * action: OnRefresh and OnCellClicked cast it to tell a product from an offer.
 */
#include "Game/Shop/BundleOfferMenu.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/CurrencyOfferMenu.h"
#include "Game/Shop/OfferContentsMenu.h"
#include "Game/Shop/ShopRules.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
Player* OffersPlayer() { return ShopOffer::CurrentPlayer(); }
MenuManager* OffersManager() { return Ui::ServiceRegistry::get_MenuManager().Get(); }

void OffersSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}

// Without app services the time is 0. The slot timer then sees a zero or negative elapsed time for
// any real refresh stamp and shows the full period.
int64_t OffersNow()
{
    const std::shared_ptr<IAppServices>& clock = GameplaySeams::AppServices();
    return clock ? clock->GetUnixTime() : 0;
}

// A cell's rectangle in its grid: columns across, rows from the top.
void OffersPlace(const OrvanEngine::Ref<OrvanEngine::Transform>& transform, size_t index, int32_t columns, int32_t rows)
{
    // Index 4 in a grid of 3 columns and 2 rows is column 1, row 1: the anchors run from about
    // 0.343 to 0.657 across and from 0.01 to 0.49 upwards. The 0.01 on every side is the gap
    // between neighbours. Anchors count from the bottom, so the row is subtracted from 1.
    auto rect = SoftCast<OrvanEngine::RectTransform>(transform);
    if (!rect || columns < 1 || rows < 1)
        return;
    const float col = static_cast<float>(static_cast<int32_t>(index) % columns), row = static_cast<float>(static_cast<int32_t>(index) / columns);
    const float w = 1.0f / static_cast<float>(columns), h = 1.0f / static_cast<float>(rows);
    rect->set_anchorMin(OrvanEngine::Vector2(col * w + 0.01f, 1.0f - (row + 1) * h + 0.01f));
    rect->set_anchorMax(OrvanEngine::Vector2((col + 1) * w - 0.01f, 1.0f - row * h - 0.01f));
    // With zero size delta and offset the cell fills its anchors exactly; a reused cell may still
    // carry values from an earlier place.
    rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
    rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
}

void OffersShow(const OrvanEngine::Ref<OrvanEngine::GameObject>& section, bool shown)
{
    if (section)
        section->SetActive(shown);
}

// Upper-casing goes through ICU; the refresh every 2 s asks for the same few texts (titles, offer
// descriptions) again, so the cased form is kept by its source text (a language switch changes the source).
std::string OffersUpper(const std::string& source)
{
    static std::unordered_map<std::string, std::string> cased;
    if (const auto found = cased.find(source); found != cased.end())
        return found->second;
    // The cache is emptied whole at 256 texts, so changing descriptions cannot grow it without
    // end. Callers get a copy of the string, so clearing leaves theirs intact.
    if (cased.size() >= 256)
        cased.clear();
    return cased.emplace(source, TextUtils::ToUpper(source)).first->second;
}
} // namespace

// Up to 72 full hours the text gives hours and minutes, above that whole days rounded down. 5000
// seconds give 1 hour and 83 - 60 = 23 minutes; 73 hours give 3 days. Negative input counts as 0.
std::string BundleOfferMenu::FormatTimeLeft(int64_t seconds)
{
    const int64_t s = std::max<int64_t>(seconds, 0);
    const int64_t hours = s / 3600;
    if (hours > 72)
        return LocalizedText::Get(kDaysKey, TextContext().Set("days", std::to_string(hours / 24)));
    const int64_t minutes = s / 60 - 60 * hours;
    return LocalizedText::Get(kHoursKey, TextContext().Set("hours", std::to_string(hours)).Set("minutes", std::to_string(minutes)));
}

// Drops visits older than the kept span, then adds this one. Walking from the back means an erase
// shifts just entries already checked, and the size_t index stops cleanly at 0 for an empty list.
// A visit exactly kVisitKeptSeconds old stays.
void BundleOfferMenu::RecordVisit(std::vector<int64_t>& times, int64_t now)
{
    for (size_t j = times.size(); j-- > 0;)
        if (times[j] < now - kVisitKeptSeconds)
            times.erase(times.begin() + static_cast<std::ptrdiff_t>(j));
    times.push_back(now);
}

void BundleOfferMenu::OnAwake()
{
    if (FeaturedButton)
        FeaturedButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &BundleOfferMenu::OpenPromotionContent));
    if (ContentsButton)
        ContentsButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &BundleOfferMenu::OpenSlotContents));
    // The product cells name their bonus and currency sprites from this sheet, and
    // OpenSlotContents asks the cache for loaded sprites, so the sheet is requested before the
    // first cell is built.
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
        if (!cache->IsSheetLoaded(AugmentTabMenu::kSheet))
            cache->LoadSheet(AugmentTabMenu::kSheet);
}

// The parameters have to be in place before Rebuild, because CreateOffer reads the placement and
// callbacks from them. Without a player no visit is counted and Rebuild leaves the screen without
// cells.
void BundleOfferMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    m_Parameters = nullptr;
    if (parameters)
    {
        // Parameters of another type cast to null, and the screen then behaves as if it had been
        // opened without any.
        m_Parameters = OrvanEngine::Ref<InputParameters>(dynamic_cast<InputParameters*>(parameters.Get()));
        if (!m_Parameters)
            LogWarning("Offers: opening parameters of another kind are not used");
    }
    m_Open = true;
    // The window's title may have been another content's meanwhile.
    m_WrittenTitles = {};
    if (Player* player = OffersPlayer())
    {
        // The event goes out before Subscribe below, so a screen that is not subscribed yet does
        // not rebuild on its own signal; the one Rebuild at the end is enough.
        player->deals.seen = true;
        if (IGameEvents* events = ServiceRegistry::get_Events())
            events->RaiseRotatingSlotsRefreshed(player);
        ShopVisitRecord& visits = player->shopVisits;
        // The counter stops at INT32_MAX, since going past it would be signed overflow.
        if (visits.openings < INT32_MAX)
            ++visits.openings;
        RecordVisit(visits.times, OffersNow());
    }
    Subscribe(true);
    Rebuild();
}

// The cells stay in their lists after closing; the next Rebuild hands them back through
// ClearSections. Clearing m_Open stops the timed refresh and makes the event handlers do nothing.
void BundleOfferMenu::OnClosed()
{
    m_Open = false;
    Subscribe(false);
}

// Returns true when the opener supplied its own back action, which then replaces the default
// handling; false means nothing was done here.
bool BundleOfferMenu::OnBackPressed()
{
    if (m_Parameters && m_Parameters->OnBack)
    {
        m_Parameters->OnBack();
        return true;
    }
    return false;
}

void BundleOfferMenu::OpenPromotionContent()
{
    MenuManager* manager = OffersManager();
    if (!manager || manager->get_IsBusy())
        return;
    Log("Offers: the featured offer opens");
    manager->OpenMenu(CurrencyOfferMenu::kWindow, CurrencyOfferMenu::kMenuId, nullptr, false, true);
}

// Copies the filled slot cells into plain lines first and lets the contents window build its rows
// from that copy. The Fill callback holds the lines by value, so a Rebuild that clears the cells
// before it runs does not matter to it.
void BundleOfferMenu::OpenSlotContents()
{
    MenuManager* manager = OffersManager();
    if (!manager || manager->get_IsBusy())
        return;
    // The slots' rows as their cells show them now: the offer's description and price.
    struct Line
    {
        std::optional<SpriteRef> icon;
        std::string name, price;
    };
    std::vector<Line> lines;
    // The field names mislead here: OfferRecord puts the offer's description in PriceText and its
    // price in AmountText, so PriceText becomes the row's name.
    for (const OrvanEngine::Ref<ShopCell>& cell : m_OfferCells)
        if (cell && cell->get_Data())
            lines.push_back({cell->get_Data()->Icon, cell->get_Data()->PriceText, cell->get_Data()->AmountText});
    auto parameters = OrvanEngine::New<OfferContentsMenu::InputParameters>();
    parameters->Value = static_cast<int64_t>(lines.size());
    parameters->Fill = [lines](OfferContentsMenu& contents) {
        Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
        for (const Line& line : lines)
        {
            const OrvanEngine::Ref<EventRowView> row = contents.AddRow();
            // A row that cannot be made ends the filling, and the remaining lines are left out.
            if (!row)
                return;
            OffersSetText(row->NameText, line.name);
            OffersSetText(row->ValueText, line.price);
            if (row->Marker)
                row->Marker->get_gameObject()->SetActive(false);
            if (row->Icon && sprites && line.icon)
                row->Icon->set_sprite(sprites->GetLoadedSprite(line.icon->Sheet(), line.icon->Sprite()));
        }
    };
    Log("Offers: the slots' contents open (" + std::to_string(lines.size()) + " rows)");
    manager->OpenMenu(OfferContentsMenu::kWindow, OfferContentsMenu::kMenuId, parameters, false, true);
}

void BundleOfferMenu::Close()
{
    if (MenuManager* manager = OffersManager())
        manager->CloseMenu(true);
}

// Brings this window back after a store entry of type 1 or 2, once the manager is free. The result
// is not looked at, and a slot deal, which has a null entry, does nothing here.
void BundleOfferMenu::OnStorePurchaseDone(const ContentDefinition* entry, int32_t)
{
    if (entry && (entry->Type == 1 || entry->Type == 2))
        if (MenuManager* manager = OffersManager())
            manager->OpenMenuWhenFree(kWindow, kMenuId);
}

// Callers pass either a table entry or a player's slot and leave the other null. If the screen was
// opened with parameters, their placement and callbacks go into the offer in place of this
// screen's Close and OnStorePurchaseDone, so the opener decides what follows a purchase.
OrvanEngine::Ref<ShopOffer> BundleOfferMenu::CreateOffer(const ContentDefinition* entry, const DealEntryRef& slot)
{
    const OrvanEngine::Ref<BundleOfferMenu> self = OrvanEngine::RefTo(this);
    if (m_Parameters)
        return OrvanEngine::New<ShopOffer>(entry, slot, m_Parameters->Placement, m_Parameters->OnBack, m_Parameters->OnCompleted);
    return OrvanEngine::New<ShopOffer>(entry, slot, 0, [self] { self->Close(); },
                                       [self](const ContentDefinition* e, int32_t result) { self->OnStorePurchaseDone(e, result); });
}

// Turns an offer into what a cell shows. The offer itself becomes the payload, which is how
// OnRefresh and OnCellClicked find it again. PriceText carries the upper-cased description and
// AmountText the price of one unit.
OrvanEngine::Ref<ShopCellData> BundleOfferMenu::OfferRecord(const OrvanEngine::Ref<ShopOffer>& offer)
{
    auto data = OrvanEngine::New<ShopCellData>();
    data->Payload = offer;
    const bool canBuy = offer->CanBuy();
    data->PriceText = OffersUpper(offer->GetDescription());
    data->Icon = offer->GetIcon();
    data->Interactable = canBuy;
    data->Greyed = !canBuy;
    data->AmountText = offer->GetPriceText(1);
    data->CurrencyIcon = offer->GetPriceIcon();
    if (offer->IsSoldOut())
        data->BadgeText = TextUtils::ToUpper(LocalizedText::Get(ShopOffer::kSoldOutKey));
    data->Caption = offer->PriceCaption;
    return data;
}

// Takes a cell from the pool, or instantiates the prefab when there is no pool or it gives nothing
// usable. Returns null after logging if neither yields a ShopCell, so callers have to check. The
// cell is not bound or activated here; the caller does both.
OrvanEngine::Ref<ShopCell> BundleOfferMenu::TakeCell(const OrvanEngine::Ref<OrvanEngine::RectTransform>& grid, size_t index, int32_t columns, int32_t rows)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::OfferCellPool);
    if (pool)
    {
        go = pool->Get();
        // A pooled object without a ShopCell goes back to the pool, and the prefab is used in its
        // place.
        if (go && !go->GetComponent<ShopCell>())
        {
            pool->Release(go);
            go = nullptr;
        }
    }
    if (!go)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(AugmentTabMenu::kCellPrefab))
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    const OrvanEngine::Ref<ShopCell> cell = go ? go->GetComponent<ShopCell>() : nullptr;
    if (!cell)
    {
        LogError(std::string("Offers: the cell prefab ") + AugmentTabMenu::kCellPrefab + " has no shop cell");
        return nullptr;
    }
    // Awake is called by hand on every cell taken, so it runs again on one that comes back from
    // the pool.
    cell->Awake();
    // The cell is parented before it is placed, as anchors are relative to the parent. Without a
    // grid it goes under the screen itself.
    go->get_transform()->SetParent(grid ? OrvanEngine::Ref<OrvanEngine::Transform>(grid.Get()) : get_transform(), false);
    OffersPlace(go->get_transform(), index, columns, rows);
    return cell;
}

void BundleOfferMenu::ClearSections()
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::OfferCellPool);
    for (std::vector<OrvanEngine::Ref<ShopCell>>* list : {&m_StoreCells, &m_FeaturedCells, &m_ProductCells, &m_OfferCells})
    {
        while (!list->empty())
        {
            const OrvanEngine::Ref<ShopCell> cell = list->back();
            list->pop_back();
            if (!cell)
                continue;
            // Binding empty data and no handler drops the payload and the tap callback, which
            // holds a reference to this menu. Otherwise a cell waiting in the pool would keep
            // both.
            cell->Bind(OrvanEngine::New<ShopCellData>(), nullptr);
            if (pool)
                pool->Release(cell->get_gameObject());
            else
                OrvanEngine::Object::Destroy(cell->get_gameObject());
        }
    }
}

// The limit counts keys, not found entries: a key that names nothing uses up its place, and no
// later key moves up to fill it.
std::vector<const ContentDefinition*> BundleOfferMenu::FeaturedEntries(const OfferBalance& balance)
{
    std::vector<const ContentDefinition*> entries;
    for (size_t j = 0; j < balance.featuredKeys.size() && j < kFeatured; ++j)
    {
        const ContentDefinition* entry = RewardBuilder::FindDefinition(balance.featuredKeys[j]);
        if (entry)
            entries.push_back(entry);
        else
            LogWarning("Offers: the featured key " + balance.featuredKeys[j] + " names no entry");
    }
    return entries;
}

// Builds one offer cell for the slot, featured or store section. The grid decides more than the
// place: StoreGrid and FeaturedGrid pick their own lists, and any other grid puts the cell into
// m_OfferCells, which OpenSlotContents reads.
void BundleOfferMenu::AddOfferCell(const ContentDefinition* entry, const DealEntryRef& slot, const OrvanEngine::Ref<OrvanEngine::RectTransform>& grid,
                                   size_t index, int32_t columns, int32_t rows)
{
    const OrvanEngine::Ref<ShopCell> cell = TakeCell(grid, index, columns, rows);
    if (!cell)
        return;
    const OrvanEngine::Ref<BundleOfferMenu> self = OrvanEngine::RefTo(this);
    cell->Bind(OfferRecord(CreateOffer(entry, slot)), [self](ShopCell* c) { self->OnCellClicked(c); });
    (grid == StoreGrid ? m_StoreCells : grid == FeaturedGrid ? m_FeaturedCells : m_OfferCells).push_back(cell);
    cell->get_gameObject()->SetActive(true);
}

void BundleOfferMenu::Rebuild()
{
    // Clearing comes before the player check, so cells of an earlier player do not stay on screen
    // when there is none now.
    ClearSections();
    Player* player = OffersPlayer();
    if (!player)
        return;
    const OfferBalance& balance = ShopSettings::Current().offers;
    std::string line = "Offers: slots:";
    // The player's offer slots, no more than the balance shows (a longer saved list keeps its extra slots hidden).
    const size_t shown = static_cast<size_t>(std::max(balance.shownSlots, 0));
    const std::vector<DealEntryRef>& slots = player->deals.entries;
    const size_t slotCount = std::min(shown, slots.size());
    if (slots.size() > shown)
        LogWarning("Offers: " + std::to_string(slots.size()) + " saved slots, " + std::to_string(shown) + " shown");
    // The slot's own index is the cell's column, so an empty slot leaves a gap and the others keep
    // their places.
    for (size_t j = 0; j < slotCount; ++j)
        if (slots[j])
        {
            // The columns follow the configured number, not the filled slots: with 4 shown and 2
            // saved, each cell is still a quarter of the grid wide.
            AddOfferCell(nullptr, slots[j], SlotGrid, j, static_cast<int32_t>(std::max<size_t>(shown, 1)));
            line += " " + slots[j]->id;
        }
    OffersShow(SlotSection, !m_OfferCells.empty());

    // Products not yet owned, the first six, outside a mode run.
    const Products* products = Products::Current();
    if (!balance.hideProducts && !player->modeState.get_IsRunActive() && products)
    {
        const std::vector<ProductEntryRef> open =
            ShopRules::ShopProducts(products->get_All(), [player](const std::string& id) { return player->purchases.IsOwned(id); });
        const BalanceConfig& config = Core::ServiceRegistry::get_Balance();
        const OrvanEngine::Ref<BundleOfferMenu> self = OrvanEngine::RefTo(this);
        // Index and limit follow the filtered list, so owned products leave no gaps in the grid of
        // 3 by 2. If a cell cannot be made, the loop stops and the section keeps what it has.
        for (size_t j = 0; j < open.size() && j < kProducts; ++j)
        {
            const ProductEntry& product = *open[j];
            const OrvanEngine::Ref<ShopCell> cell = TakeCell(ProductGrid, j, 3, 2);
            if (!cell)
                break;
            // Whether the product can be bought is not set here; the refresh at the end of Rebuild
            // works it out for every product cell.
            auto data = OrvanEngine::New<ShopCellData>();
            auto payload = OrvanEngine::New<ShopProductPayload>();
            payload->Entry = open[j];
            data->Payload = payload;
            if (product.bonus)
            {
                data->Icon = SpriteRef{AugmentTabMenu::kSheet, "effect_" + std::to_string(product.bonus->id)};
                const std::optional<BonusDisplay> display = product.GetBonusDisplay();
                data->PriceText = ShopRules::EffectValueText(product.bonus->id, product.bonus->value) + ShopRules::kSeparator +
                                  TextUtils::ToUpper(display ? LocalizedText::Get(display->nameKey) : std::string());
            }
            data->AmountText = MenuHelper::FormatNumber(config.GetScaledPrice(product.id));
            data->CurrencyIcon = SpriteRef{AugmentTabMenu::kSheet, "currency_4"};
            cell->Bind(data, [self](ShopCell* c) { self->OnCellClicked(c); });
            m_ProductCells.push_back(cell);
            cell->get_gameObject()->SetActive(true);
        }
    }
    OffersShow(ProductSection, !m_ProductCells.empty());

    // The featured entries, when the settings show them.
    if (balance.featured && balance.featuredDefault)
    {
        // Both settings have to be on for the featured cells. The featured button below does not
        // depend on them, just on whether CurrencyOfferMenu has a store entry to show.
        const std::vector<const ContentDefinition*> featured = FeaturedEntries(balance);
        for (size_t j = 0; j < featured.size(); ++j)
            AddOfferCell(featured[j], nullptr, FeaturedGrid, j, 1, static_cast<int32_t>(kFeatured));
    }
    OffersShow(FeaturedSection, !m_FeaturedCells.empty());
    if (FeaturedButton)
        FeaturedButton->get_gameObject()->SetActive(CurrencyOfferMenu::FeaturedStoreEntry() != nullptr);

    // The store's gem packs, in table order.
    size_t stored = 0;
    // The entry's address is passed on to the offer, so the loop has to bind by reference; a
    // copy's address would be invalid after the iteration. The separate counter keeps the cells
    // adjacent when entries of other types are skipped.
    for (const ContentDefinition& entry : RewardBuilder::Products())
        if (entry.Type == 1)
            AddOfferCell(&entry, nullptr, StoreGrid, stored++, 6);
    OffersShow(StoreSection, !m_StoreCells.empty());
    Log(line + "; " + std::to_string(m_ProductCells.size()) + " products; " + std::to_string(m_FeaturedCells.size()) + " featured; " +
        std::to_string(m_StoreCells.size()) + " store entries");
    Refresh();
}

// Updates what is already on screen without taking or releasing cells. It can therefore run often,
// but a product or slot that appears or disappears needs Rebuild.
void BundleOfferMenu::OnRefresh()
{
    Player* player = OffersPlayer();
    if (!player)
        return;
    ++m_Refreshes;
    // The titles change only with the language: each is cased and written when its text changes.
    const auto title = [this](size_t slot, const char* key) -> const std::string* {
        std::string text = LocalizedText::Get(key);
        // A null result means the text is already written and the label is left alone. OnOpened
        // empties m_WrittenTitles, which forces every title to be written again.
        if (m_WrittenTitles[slot] && *m_WrittenTitles[slot] == text)
            return nullptr;
        m_WrittenTitles[slot] = std::move(text);
        m_CasedTitle = OffersUpper(*m_WrittenTitles[slot]);
        // The pointer leads to one shared member that the next changed title overwrites, so each
        // caller uses it before asking for another.
        return &m_CasedTitle;
    };
    if (auto* host = dynamic_cast<WindowFrame*>(Opener.Get()))
        if (const std::string* text = title(0, kTitleKey))
            host->SetTitle(*text, std::string(), std::string());
    const std::pair<const OrvanEngine::Ref<OrvanEngine::UI::Text>*, const char*> labels[] = {
        {&SlotTitle, "shop.offers.slots"},           {&ProductTitle, "shop.offers.products"}, {&StoreTitle, "shop.offers.store"},
        {&FeaturedTitle, "shop.offers.featured"},    {&FeaturedButtonLabel, "shop.featured.open"}, {&ContentsButtonLabel, "shop.contents.open"}};
    // Title slot 0 belongs to the window's own title, hence j + 1. m_WrittenTitles needs one slot
    // more than this table has labels.
    for (size_t j = 0; j < std::size(labels); ++j)
        if (const std::string* text = title(j + 1, labels[j].second))
            OffersSetText(*labels[j].first, *text);
    const int64_t period = ShopSettings::Current().offers.refreshPeriod;
    int64_t elapsed = 0;
    // A stored refresh time far out of range could overflow the subtraction; it then counts as no
    // time elapsed.
    if (__builtin_sub_overflow(OffersNow(), player->deals.lastRefresh, &elapsed))
        elapsed = 0;
    // Both clamps matter: a refresh time in the future shows the full period, and an overdue one
    // shows zero. With a period of 7200 and 1800 elapsed, 5400 seconds remain, shown as 1 hour 30
    // minutes.
    OffersSetText(SlotTimer, LocalizedText::Get("shop.offers.refresh", TextContext().Set("time", FormatTimeLeft(std::max<int64_t>(0, period - std::max<int64_t>(0, elapsed))))));
    const bool run = player->modeState.get_IsRunActive();
    for (const OrvanEngine::Ref<ShopCell>& cell : m_ProductCells)
    {
        const OrvanEngine::Ref<ShopCellData>& data = cell->get_Data();
        auto* payload = data ? dynamic_cast<ShopProductPayload*>(data->Payload.Get()) : nullptr;
        if (!payload || !payload->Entry)
            continue;
        // Rebuild omits products during a mode run, but cells built before the run began stay
        // until the next one, so here they are greyed out whatever the balance.
        const bool affordable = !run && player->purchases.CanAfford(payload->Entry->id);
        cell->SetPrice(data->PriceText, data->AmountText, data->CurrencyIcon, affordable, !affordable);
    }
    for (const std::vector<OrvanEngine::Ref<ShopCell>>* list : {&m_OfferCells, &m_FeaturedCells, &m_StoreCells})
        for (const OrvanEngine::Ref<ShopCell>& cell : *list)
        {
            const OrvanEngine::Ref<ShopCellData>& data = cell->get_Data();
            auto* offer = data ? dynamic_cast<ShopOffer*>(data->Payload.Get()) : nullptr;
            if (!offer)
                continue;
            // The price is refreshed first, so that the state and texts read below go with the new
            // one.
            offer->RefreshPrice();
            const bool canBuy = offer->CanBuy();
            cell->SetPrice(OffersUpper(offer->GetDescription()), offer->GetPriceText(1), offer->GetPriceIcon(), canBuy, !canBuy);
        }
}

// Limits the refresh to one every kRefreshSeconds while the screen is open and has a player.
// Refreshes caused by events do not move this schedule.
void BundleOfferMenu::Update()
{
    if (!m_Open || !OffersPlayer())
        return;
    const float now = OrvanEngine::Time::get_time();
    if (now < m_NextRefresh)
        return;
    Refresh();
    m_NextRefresh = now + kRefreshSeconds;
}

// Calling it twice with the same value does nothing, so a handler is not added twice. If the event
// hub is missing, m_Subscribed keeps its value and a later call can still do the work. Removal
// uses newly bound handlers, so it depends on them matching by target and method, not by identity.
void BundleOfferMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const OrvanEngine::Ref<BundleOfferMenu> self = OrvanEngine::RefTo(this);
    // A currency change refreshes prices and affordability; a bought augment rebuilds.
    const auto currency = GameEvent037Handler::Bind<&BundleOfferMenu::OnCurrencyChanged>(self);
    const auto added = GameEvent095Handler::Bind<&BundleOfferMenu::OnAugmentAdded>(self);
    // Slots replaced while the screen shows them are shown at once.
    const auto slots = GameEvent074Handler::Bind<&BundleOfferMenu::OnSlotsRefreshed>(self);
    if (on)
    {
        events->add_CurrencyChanged(currency);
        events->add_AugmentAdded(added);
        events->add_RotatingSlotsRefreshed(slots);
    }
    else
    {
        events->remove_CurrencyChanged(currency);
        events->remove_AugmentAdded(added);
        events->remove_RotatingSlotsRefreshed(slots);
    }
    m_Subscribed = on;
}

void BundleOfferMenu::OnCurrencyChanged(Player*, CurrencyKind, double, bool, const std::string&, CurrencyContext, double)
{
    if (m_Open)
        Refresh();
}

// A full rebuild is needed because an augment now owned has to leave the product list and the next
// one moves into its place.
void BundleOfferMenu::OnAugmentAdded(Player*, const std::string&)
{
    if (m_Open)
        Rebuild();
}

void BundleOfferMenu::OnSlotsRefreshed(Player*)
{
    if (m_Open)
        Rebuild();
}

// Builds cell data for a record that is only displayed. The payload is a ShownOffer, so the
// ShopOffer casts in OnRefresh and OnCellClicked do not match it: its texts are not overwritten by
// a refresh.
OrvanEngine::Ref<ShopCellData> BundleOfferMenu::ShownOfferData(const OrvanEngine::Ref<ShownOffer>& record)
{
    auto data = OrvanEngine::New<ShopCellData>();
    data->Payload = record;
    data->PriceText = record->Title;
    data->Caption = record->Label.second;
    // The kind's currency as the picture; a record of no kind shows the free badge.
    const SpriteRef kindIcon = record->Kind != CurrencyKind::None ? SpriteRef(ShopOffer::kSheet, "currency_" + std::to_string(static_cast<int32_t>(record->Kind)))
                                                                  : SpriteRef(ShopOffer::kSheet, ShopOffer::kFreeIcon);
    data->Icon = kindIcon;
    // A free record shows the free text and no currency icon. Otherwise the amount is shown, with
    // the icon of its kind if it has one: a kind of value 4 gives the sprite currency_4.
    if (record->Free)
        data->AmountText = TextUtils::ToUpper(LocalizedText::Get(ShopOffer::kFreeKey));
    else
    {
        data->AmountText = MenuHelper::FormatNumber(record->Amount);
        if (record->Kind != CurrencyKind::None)
            data->CurrencyIcon = kindIcon;
    }
    data->Interactable = true;
    return data;
}

// Replaces what an existing slot cell shows, and returns false if there is no such cell or no
// record. The player's deals are not touched, so the next Rebuild shows the real slot again.
bool BundleOfferMenu::ShowOffer(int32_t index, const OrvanEngine::Ref<ShownOffer>& record)
{
    const OrvanEngine::Ref<ShopCell> cell = GetOfferCell(index);
    if (!cell || !record)
        return false;
    const OrvanEngine::Ref<ShopCellData> data = ShownOfferData(record);
    // A tap finds no deal in it and buys nothing.
    const OrvanEngine::Ref<BundleOfferMenu> self = OrvanEngine::RefTo(this);
    cell->Bind(data, [self](ShopCell* c) { self->OnCellClicked(c); });
    Log("Offers: slot " + std::to_string(index) + " shows \"" + record->Title + "\" (\"" + data->Caption + "\") for " + data->AmountText + " at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
    return true;
}

void BundleOfferMenu::OnCellClicked(ShopCell* cell)
{
    MenuManager* manager = OffersManager();
    if (!cell || !manager || manager->get_IsBusy() || !cell->get_Data())
        return;
    // The payload is held by its own reference, so it outlives a rebuild that empties the cell.
    const OrvanEngine::Ref<OrvanEngine::ScriptObject> payload = cell->get_Data()->Payload;
    Player* player = OffersPlayer();
    if (!player)
        return;
    if (auto* product = dynamic_cast<ShopProductPayload*>(payload.Get()))
    {
        // Affordability is checked again at the tap, because the cell's look may date from the
        // last refresh.
        if (!product->Entry || !player->purchases.CanAfford(product->Entry->id))
            return;
        auto parameters = OrvanEngine::New<ContentPopupMenu::InputParameters>();
        parameters->MenuContentParams = payload;
        manager->OpenMenu(10, 66, parameters, false, true);
        return;
    }
    auto* offer = dynamic_cast<ShopOffer*>(payload.Get());
    if (!offer || !offer->CanBuy())
        return;
    const ContentDefinition* entry = offer->GetEntry();
    // A deal from a player's slot has no table entry and gets -1, which matches none of the
    // direct-buy types.
    const int32_t kind = entry ? entry->Type : -1;
    Log("Offers: " + (entry ? entry->Id : std::string("an offer")) + " tapped");
    // Types 1 and 18 are bought on the tap, and so is a free offer if the settings allow it.
    // Everything else, such as a slot deal with a price, goes to the purchase dialog with the
    // offer as its parameter.
    if (kind == 1 || kind == 18 || (offer->IsFree() && ShopSettings::Current().offers.directBuyFree))
    {
        // Held: the purchase may close this screen.
        const OrvanEngine::Ref<ShopOffer> held(offer);
        held->Buy(1);
        return;
    }
    auto parameters = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    parameters->MenuContentParams = payload;
    manager->OpenMenu(10, 66, parameters, false, true);
}
} // namespace Game
