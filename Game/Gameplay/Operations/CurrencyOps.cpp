/*
 * Changes the player's currency amounts and hands out products. Payments, pickups and the console
 * command all go through CurrencyOps::Add, where the rounding, the level-up step and the currency
 * event happen. Buy pays through it, then lets Grant store the product. The operation types wrap
 * these calls and, when built from console words, take the player at that moment and not when they
 * run.
 */
#include "Game/Gameplay/Operations/CurrencyOps.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "ScriptApi/Random.h"

namespace Game
{
namespace
{
// The game model's player, shared: console commands hold it while they wait.
std::shared_ptr<Player> ModelPlayer()
{
    GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    return Deref(model).player;
}
} // namespace

std::function<void(Player&)>& CurrencyOps::LevelUpStep()
{
    // Made on first use and never freed, so the reference stays valid even for code that runs
    // while the program shuts down.
    static auto* step = new std::function<void(Player&)>();
    return *step;
}

double CurrencyOps::Add(Player* player, CurrencyKind kind, int32_t flag, const std::string& source, CurrencyContext extra, double amount)
{
    Player& p = Deref(player);
    const double current = p.GetCurrency(kind);
    // Rounding down makes a loss larger: with 5 held, -7.5 becomes -8, the sum -3 is raised to 0,
    // and the event carries -8 requested and -5 applied.
    const double requested = std::floor(amount);
    const double now = std::floor(std::max(current + requested, 0.0));
    p.SetCurrency(kind, now);
    // The step runs before this change's event and may pay a price through Add again, whose event
    // then comes first. The applied value below is worked out from now, not read again, so it
    // leaves that price out.
    if (kind == kExperience)
        if (const std::function<void(Player&)>& levelUp = LevelUpStep())
            levelUp(p);
    const double applied = now - current;
    Deref(ServiceRegistry::get_Events()).RaiseCurrencyChanged(player, kind, requested, flag != 0, source, extra, applied);
    return applied;
}

std::vector<OrvanEngine::Vector3> CurrencyOps::Scatter(CurrencyKind kind, int32_t count, const std::string& source, OrvanEngine::Vector3 centre, double amount)
{
    std::vector<OrvanEngine::Vector3> places;
    if (Deref(Mode::ServiceRegistry::get_Controller().get()).get_IsActive())
        return places;
    const std::shared_ptr<Player> player = ModelPlayer();
    for (int32_t i = 0; i < count; ++i)
    {
        const OrvanEngine::Vector2 draw = OrvanEngine::Random::get_insideUnitCircle();
        const float length = std::sqrt(draw.x * draw.x + draw.y * draw.y);
        // Dividing by the length moves the point onto the circle: (0.3, 0.4) has length 0.5 and
        // becomes (0.6, 0.8). A draw at the exact centre stays there, which avoids a division by
        // zero.
        const OrvanEngine::Vector2 direction = length > 0 ? OrvanEngine::Vector2(draw.x / length, draw.y / length) : draw;
        places.push_back(OrvanEngine::Vector3(centre.x + direction.x, centre.y, centre.z + direction.y));
        Add(player.get(), kind, 1, source, CurrencyContext{}, amount);
    }
    return places;
}

void ProductOps::Buy(Player* player, const std::string& productId)
{
    Player& p = Deref(player);
    if (!p.purchases.CanAfford(productId))
    {
        LogError("Buying a product that is owned or costs more than the player has: " + productId);
        return;
    }
    const double price = Core::ServiceRegistry::get_Balance().GetScaledPrice(productId);
    // Payment and Grant come before the bought event, so its listeners find the price taken and
    // the product stored.
    CurrencyOps::Add(player, kPriceKind, 0, std::string(), CurrencyContext{}, -price);
    Grant(player, productId);
    Deref(ServiceRegistry::get_Events()).RaiseAugmentBought(player, productId, kPriceKind, price);
}

void ProductOps::Grant(Player* player, const std::string& productId)
{
    Player& p = Deref(player);
    if (p.purchases.IsOwned(productId))
    {
        LogWarning("Granting a product the player owns already: " + productId);
        return;
    }
    OwnedProduct owned;
    owned.id = productId;
    p.purchases.Add(std::move(owned));
    Deref(ServiceRegistry::get_Events()).RaiseAugmentAdded(player, productId);
}

AddCurrencyOperation::AddCurrencyOperation(const std::vector<std::string>& words)
    : m_Player(ModelPlayer()), m_Kind(ConsoleWords::CapitalisedEnum<CurrencyKind>(words, 0)), m_Amount(ConsoleWords::Number(words, 1))
{
}

OrvanEngine::Enumerator AddCurrencyOperation::Run()
{
    // The values are parameters and not captures: a coroutine copies its parameters into its own
    // frame, while captures would die with the temporary lambda. The enumerator can therefore
    // outlive this operation.
    return [](std::shared_ptr<Player> player, CurrencyKind kind, double amount) -> OrvanEngine::Enumerator {
        CurrencyOps::Add(player.get(), kind, 0, std::string(), CurrencyContext{}, amount);
        co_return;
    }(m_Player, m_Kind, m_Amount);
}

void BuyProductNow(std::shared_ptr<Player> player, std::string productId) { ProductOps::Buy(player.get(), productId); }
void GrantProductNow(std::shared_ptr<Player> player, std::string productId) { ProductOps::Grant(player.get(), productId); }

namespace
{
std::vector<std::string> ProductIds()
{
    std::vector<std::string> ids;
    // Without a registry the list is empty, and empty entries are skipped.
    if (const Products* products = Products::Current())
        for (const ProductEntryRef& p : products->get_All())
            if (p)
                ids.push_back(p->id);
    return ids;
}
} // namespace

GrantProductOp::GrantProductOp(const std::vector<std::string>& words)
    : ImmediateOperation(ModelPlayer(), ConsoleWords::CatalogueId(words, 0, ProductIds(), "usage: vendor PRODUCT, a product of the catalogue"))
{
}
} // namespace Game
