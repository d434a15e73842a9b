/*
 * Holds the mode's on/off state with its change event, and the shared slots behind the registry,
 * created empty on first use and not deleted.
 */
#include "Game/Gameplay/Mode/ModeServices.h"

namespace Game
{
void ModeController::SetActive(bool value)
{
    if (value == m_IsActive)
        return;
    // Stored before the event, so listeners that read get_IsActive see the new value.
    m_IsActive = value;
    ActiveChanged.Raise(value);
}

namespace Mode
{
std::shared_ptr<ModeController>& ServiceRegistry::Controller()
{
    static auto* c = new std::shared_ptr<ModeController>();
    return *c;
}
std::shared_ptr<IModeResultsOpener>& ServiceRegistry::ResultsScreen()
{
    static auto* o = new std::shared_ptr<IModeResultsOpener>();
    return *o;
}
std::shared_ptr<IStageBannerOpener>& ServiceRegistry::StageBanner()
{
    static auto* o = new std::shared_ptr<IStageBannerOpener>();
    return *o;
}
} // namespace Mode
} // namespace Game
