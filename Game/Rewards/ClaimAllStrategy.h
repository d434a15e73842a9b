#pragma once
// Claiming every pending reward a filter accepts in one go: each is granted
// (it leaves the pending list) before anything is shown, then one ceremony
// shows one reward, or a list ceremony shows several, newest first, each behind
// its chest. Nothing happens while the menus are busy or a claim is running.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Rewards/CeremonyMenu.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
class MenuManager;
class Player;
class Reward;

class ClaimAllStrategy
{
public:
    static constexpr const char* kGrantSource = "Claim";
    static constexpr const char* kTitleKey = "ceremony.claim.title";
    static constexpr const char* kTextKey = "ceremony.claim.text";
    // One reward: the text names its display type, highlighted, in the token's place.
    static constexpr const char* kSingleTextKey = "ceremony.claim.one";
    static constexpr const char* kKindToken = "$kind$";
    static constexpr const char* kUnknownTypeWarning = "Claims: no display type ";
    static constexpr const char* kNothingWarning = "Claims: nothing pending to claim";

    virtual ~ClaimAllStrategy() = default;
    virtual bool CanClaim(Player& player, const Reward& reward) const;
    // The grant, then the ceremony (opened when the menus are free). False when nothing
    // was granted. A tap claims only while the menus are idle; a chained claim (after
    // another ceremony) also while they close that one.
    bool Claim(Player& player, bool whileBusy = false);
    // Newest pending reward first, each with skip-chest off.
    CeremonyRewardQueue GrantClaimable(Player& player) const;
    // The ceremony's parameters for what was granted (none for nothing). A display
    // type without an entry is named by the default name, with a warning, so the
    // granted reward is still shown.
    static std::shared_ptr<CeremonyInputParameters> ParametersFor(const CeremonyRewardQueue& granted);
    // Set while a claim's ceremony is on its way; the window closing clears it. A game restarted
    // meanwhile tore that window down unclosed: its claim ended with the menus that had it.
    bool get_IsRunning() const;

private:
    std::shared_ptr<bool> m_Running = std::make_shared<bool>(false);
    OrvanEngine::WeakRef<MenuManager> m_RunningIn;
};

// Only the rewards a chest holds: a reward of a type (a drop's kind), not the plain shares.
class ClaimAllChests final : public ClaimAllStrategy
{
public:
    bool CanClaim(Player& player, const Reward& reward) const override;
};

// The claims the screens tap: every pending reward, or only the chests.
struct PendingRewardClaims
{
    static ClaimAllStrategy& All();
    static ClaimAllChests& Chests();
};
} // namespace Game
