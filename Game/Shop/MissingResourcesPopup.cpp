/*
 * Lists the currencies and items a player lacks, prices them in one currency and grants them for
 * that price. OnOpened stores the request and binds the host window's button to Fill; OnRefresh
 * derives the price and lines from it and draws them. Fill needs those lines to be non-empty, then
 * lets FillNow price the request again, charge and grant, or opens the top-up when the player
 * holds too little. Price, Lines and FillNow apply the same amount and inventory tests, which
 * keeps what is shown, charged and granted in step; a change to one belongs in all three.
 */
#include "Game/Shop/MissingResourcesPopup.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/TopUpSuggestionMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// Without an inventory no item is known, so items are neither priced, listed nor granted. A true
// result also means the pointer can be used, which Lines relies on for GetItem.
bool MissingKnown(const Inventory* inventory, const std::string& id) { return inventory && inventory->Contains(id); }

// A hostile amount (NaN, infinite) is no amount.
bool MissingAmount(double amount) { return std::isfinite(amount) && amount > 0; }

OrvanEngine::Ref<OrvanEngine::Sprite> MissingSprite(const std::string& sheet, const std::string& name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (!cache || name.empty())
        return nullptr;
    // GetLoadedSprite is asked only after the sheet has been requested. A missing cache or an
    // empty name gives no sprite, which callers must accept.
    if (!cache->IsSheetLoaded(sheet))
        cache->LoadSheet(sheet);
    return cache->GetLoadedSprite(sheet, name);
}
} // namespace

std::string MissingResourcesPopup::DecimalText(double value)
{
    if (!std::isfinite(value))
        return "0";
    char buffer[32];
    // to_chars ignores the locale and writes the shortest text that reads back as the same number.
    // It adds no terminator, so the string's end comes from result.ptr; 32 characters hold any
    // finite double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double MissingResourcesPopup::Price(const InputParams& input, const Inventory* inventory)
{
    // Granting the missing currency for nothing would make any price only what the player holds.
    double price = 0;
    for (const auto& [kind, amount] : input.MissingResources)
        if (MissingAmount(amount))
            price += kind == kPriceKind ? std::ceil(amount) : std::ceil(amount / kUnitsPerGem);
    for (const auto& [id, count] : input.MissingItems)
        if (count > 0 && MissingKnown(inventory, id))
            price += count;
    return price;
}

// Currencies come first, then items, each in the request's order. Kind 0 marks an item line; a
// single piece gets no count badge.
std::vector<MissingResourcesPopup::Line> MissingResourcesPopup::Lines(const InputParams& input, const Inventory* inventory)
{
    std::vector<Line> lines;
    for (const auto& [kind, amount] : input.MissingResources)
        if (MissingAmount(amount))
            lines.push_back(Line{kind, std::string(), DecimalText(amount), false});
    for (const auto& [id, count] : input.MissingItems)
    {
        if (count <= 0)
            continue;
        if (!MissingKnown(inventory, id))
        {
            LogWarning("Missing resources: the item " + id + " is not in the inventory; skipped");
            continue;
        }
        lines.push_back(Line{0, inventory->GetItem(id)->get_SpriteName(), std::to_string(count), count > 1});
    }
    return lines;
}

// The order matters: the price is checked before anything changes, then charged, then the grants
// follow and one save covers them all. On TooFewGems the player is untouched and missing holds the
// shortfall; otherwise missing stays 0.
MissingResourcesPopup::FillResult MissingResourcesPopup::FillNow(Player& player, const InputParams& input, double& missing)
{
    missing = 0;
    const Inventory* inventory = ServiceRegistry::get_Inventory();
    const double price = Price(input, inventory);
    const CurrencyKind gems = static_cast<CurrencyKind>(kPriceKind);
    // The comparison below is written as a negated >=, so a NaN balance counts as too little
    // instead of passing.
    const double held = player.GetCurrency(gems);
    // Paying what the player cannot afford would grant the items for less: nothing changes.
    if (price > 0 && !(held >= price))
    {
        // A negative or non-finite balance counts as 0. A price of 7 with 2.5 held gives 4.5,
        // rounded up to 5.
        missing = std::ceil(price - (std::isfinite(held) ? std::max(held, 0.0) : 0.0));
        return FillResult::TooFewGems;
    }
    if (price > 0)
        CurrencyOps::Add(&player, gems, 0, "missing resources", CurrencyContext{}, -price);
    for (const auto& [kind, amount] : input.MissingResources)
    {
        // Only amounts above 0: a negative line would take currency the popup never showed.
        if (MissingAmount(amount))
            CurrencyOps::Add(&player, static_cast<CurrencyKind>(kind), 0, "missing resources", CurrencyContext{}, amount);
    }
    // The index is checked at both ends before the active character is asked for.
    const bool hasHero = player.activeCharacterIndex >= 0 && static_cast<size_t>(player.activeCharacterIndex) < player.characters.size();
    Character* hero = hasHero ? player.get_ActiveCharacter() : nullptr;
    for (const auto& [id, count] : input.MissingItems)
    {
        if (count <= 0 || !MissingKnown(inventory, id))
            continue;
        if (!hero)
        {
            LogWarning("Missing resources: no active hero to hold " + id);
            continue;
        }
        // The stack is given count - 1, so a single piece passes 0.
        CharacterOps::AddItem(hero, std::make_shared<ItemStack>(id, 1, count - 1, player.GetFloorNumber(false), &player), nullptr);
    }
    SaveOps::Save(&player);
    return FillResult::Filled;
}

// Null when the opener is missing or is another kind of menu; callers have to check.
ContentPopupMenu* MissingResourcesPopup::Host() const { return dynamic_cast<ContentPopupMenu*>(Opener.Get()); }

void MissingResourcesPopup::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    auto* input = dynamic_cast<InputParams*>(parameters.Get());
    // The cast also gives null for null parameters, so only a record of the wrong type is an
    // error.
    if (parameters && !input)
        ThrowInvalidCast("Specified cast is not valid.");
    // Opened with nothing (the menus' wiring check): an empty list, nothing to fill.
    m_Input = input ? OrvanEngine::Ref<InputParams>(input) : OrvanEngine::New<InputParams>();
    Bind(true);
    Refresh();
}

// Without this the host's button would go on calling Fill after the popup has closed.
void MissingResourcesPopup::OnClosed() { Bind(false); }

// m_Bound follows the listener, so repeated calls neither add it twice, which would run Fill twice
// per tap, nor remove it when absent. It changes only if a host with a button was there. Removal
// is given a newly built action with the same target and method, not the one that was added.
void MissingResourcesPopup::Bind(bool on)
{
    ContentPopupMenu* host = Host();
    if (!host || !host->ActionButton || on == m_Bound)
        return;
    const OrvanEngine::ScriptAction<> action(OrvanEngine::RefTo(this), &MissingResourcesPopup::Fill);
    if (on)
        host->ActionButton->get_onClick()->AddListener(action);
    else
        host->ActionButton->get_onClick()->RemoveListener(action);
    m_Bound = on;
}

// A null line hides the cell, which is how OnRefresh clears cells it doesn't need.
void MissingResourcesPopup::ShowLine(const OrvanEngine::Ref<MissingResourceLine>& cell, const Line* line)
{
    if (!cell)
        return;
    cell->get_gameObject()->SetActive(line != nullptr);
    if (!line)
        return;
    OrvanEngine::Ref<OrvanEngine::Sprite> icon;
    // Kinds other than 0 and 1 leave the icon null, including the -1 of the line that counts
    // hidden entries; the image is then disabled below.
    if (line->currencyKind == 1)
        icon = MissingSprite(AugmentTabMenu::kSheet, "currency_1");
    else if (line->currencyKind == 0)
        icon = MissingSprite(SpriteRef::kMainSheet, line->itemSprite);
    if (cell->Icon)
    {
        cell->Icon->set_sprite(icon);
        cell->Icon->set_enabled(icon != nullptr);
    }
    if (cell->Frame && line->currencyKind == 0)
        cell->Frame->set_sprite(MissingSprite(AugmentTabMenu::kSheet, kFrameSprite));
    // An item's number shows only with its badge, so a single piece has none; other lines always
    // show their text.
    const bool amountShown = line->currencyKind != 0 || line->countBadge;
    if (cell->Badge)
        cell->Badge->SetActive(line->countBadge);
    if (cell->Amount)
    {
        cell->Amount->get_gameObject()->SetActive(amountShown);
        cell->Amount->set_text(OrvanEngine::String::New(line->amountText));
    }
}

void MissingResourcesPopup::OnRefresh()
{
    if (!m_Input)
        return;
    const Inventory* inventory = ServiceRegistry::get_Inventory();
    m_Price = Price(*m_Input, inventory);
    m_Lines = Lines(*m_Input, inventory);
    const std::vector<OrvanEngine::Ref<MissingResourceLine>> cells = Cells();
    // More lines than cells: the last cell counts the lines it cannot show.
    std::vector<Line> shown = m_Lines;
    if (shown.size() > cells.size())
    {
        // The extra 1 is the line that gives up its cell to the counter: 6 lines in 4 cells show 3
        // lines and "+3".
        const size_t hidden = shown.size() - cells.size() + 1;
        shown.resize(cells.size() - 1);
        shown.push_back(Line{-1, std::string(), "+" + std::to_string(hidden), false});
    }
    for (size_t i = 0; i < cells.size(); ++i)
        ShowLine(cells[i], i < shown.size() ? &shown[i] : nullptr);
    const std::string price = DecimalText(m_Price);
    if (Total)
        Total->set_text(OrvanEngine::String::New(LocalizedText::Get(kTotalKey, TextContext().Set("amount", price))));
    if (ContentPopupMenu* host = Host())
    {
        PopupContentDefinition definition;
        definition.TitleKey = kTitleKey;
        host->SetContent(definition, !m_Lines.empty(), nullptr, price, MissingSprite(AugmentTabMenu::kSheet, "currency_2"), std::string());
        // The window's fixed caption says nothing about this popup and would stand over its button.
        if (host->StaticLabel)
            host->StaticLabel->set_enabled(false);
    }
    std::string text = "Missing resources:";
    // m_Lines is logged rather than the shortened list, so lines without a cell still appear.
    for (const Line& line : m_Lines)
        text += " " + (line.currencyKind != 0 ? "currency kind " + std::to_string(line.currencyKind) : std::string("item")) + " " + line.amountText;
    Log(text + "; price " + price);
}

void MissingResourcesPopup::Fill()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // An empty list has nothing to sell, and m_Filling ignores a second call that arrives while
    // FillNow is still running, which would otherwise charge twice.
    if (!manager || manager->get_IsBusy() || m_Filling || !m_Input || m_Lines.empty())
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!player)
        return;
    // Held: the caller's callback may close this popup.
    const OrvanEngine::Ref<InputParams> input = m_Input;
    m_Filling = true;
    double missing = 0;
    const FillResult result = FillNow(*player, *input, missing);
    m_Filling = false;
    if (result == FillResult::TooFewGems)
    {
        Log("Missing resources: " + DecimalText(missing) + " of currency kind 2 missing; the top-up opens and nothing is granted");
        auto content = OrvanEngine::New<TopUpSuggestionMenu::InputParameters>();
        content->RequiredAmount = missing;
        auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
        // The lambda holds its own reference to the request, so it works after this popup is gone,
        // and it looks the manager up again when it runs. Going back from the top-up reopens this
        // popup with the same request, priced afresh.
        window->OnBack = [input] {
            if (const OrvanEngine::Ref<MenuManager>& m = Ui::ServiceRegistry::get_MenuManager())
            {
                auto again = OrvanEngine::New<ContentPopupMenu::InputParameters>();
                again->MenuContentParams = input;
                m->OpenMenu(kWindow, kMenuId, again, true, true);
            }
        };
        window->MenuContentParams = content;
        manager->OpenMenu(kWindow, kTopUpContent, window, true, true);
        return;
    }
    Log("Missing resources: filled for " + DecimalText(m_Price) + " of currency kind 2");
    // With a callback, what happens to the popup is left to the caller; it is closed here only
    // when there is none.
    if (input->OnCompleted)
        input->OnCompleted();
    else
        manager->CloseMenu(true);
}
} // namespace Game
