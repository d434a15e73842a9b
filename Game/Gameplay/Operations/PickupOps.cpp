/*
 * Turns a drop of pickups into currency changes on the current player, made at once.
 */
#include "Game/Gameplay/Operations/PickupOps.h"

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"

namespace Game
{
void PickupOps::Drop(int32_t kind, int32_t count, const std::string& key, OrvanEngine::Vector3, double amount)
{
    if (const std::shared_ptr<ModeController>& mode = Mode::ServiceRegistry::get_Controller(); mode && mode->get_IsActive())
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!player || count <= 0)
        return;
    // Three pickups of amount 5 make three changes of 5, not one of 15. The kind is cast
    // unchecked, so it must be a CurrencyKind value.
    for (int32_t i = 0; i < count; ++i)
        CurrencyOps::Add(player, static_cast<CurrencyKind>(kind), 1, key, CurrencyContext{}, amount);
}
} // namespace Game
