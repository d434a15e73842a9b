#pragma once
// What the start-up asks of subsystems that come later: the player record (load
// or create, its pending state, its stored language and start-up choice), the
// player preparation and installation operations, the stat scaling it installs,
// and the current floor state that decides whether the game may restart. The
// built-in operations load the record, refresh it and install it through the
// gameplay operations (the hero spawned into the party, then GameReady) and read
// the game model's floor; the rest answer as if nothing were there yet.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Text.h"
#include "ScriptApi/Coroutine.h"

namespace Game::Core
{
// One entry the user may pick from during start-up: an identifier and three texts.
struct ChoiceEntry
{
    std::string Identifier;
    std::string Text1;
    std::string Text2;
    std::string Text3;
};

// Where a picked entry's identifier goes.
class IChoiceTarget
{
public:
    virtual ~IChoiceTarget() = default;
    virtual NullableText GetChosenIdentifier() const = 0;
    virtual void SetChosenIdentifier(const std::string& identifier) = 0;
};

// The player record as the start-up sees it.
class IStartupPlayer : public IChoiceTarget
{
public:
    virtual void ApplyPendingState() = 0;
    // The language name the player's settings hold (none: the device decides).
    virtual NullableText GetStoredLanguage() const = 0;
};

class IStartupOperations
{
public:
    virtual ~IStartupOperations() = default;
    virtual std::shared_ptr<IStartupPlayer> LoadOrCreatePlayer() = 0;
    // The routines the gameplay coroutine service hands back: the start-up waits for each.
    virtual OrvanEngine::Enumerator RunPreparation(const std::shared_ptr<IStartupPlayer>& player) = 0;
    // Places the player's characters; raises GameReady at its end.
    virtual OrvanEngine::Enumerator RunInstallation(const std::shared_ptr<IStartupPlayer>& player) = 0;
    // The gameplay stat scaling for the player, installed in the balance statics.
    virtual void InstallStatScaling(const std::shared_ptr<IStartupPlayer>& player) = 0;
    // The current floor state's value; none without a game model, a player or a floor state.
    virtual std::optional<int32_t> CurrentFloorState() = 0;
    // The server session's entries for the start-up choice.
    virtual std::vector<ChoiceEntry> ChoiceEntries() = 0;
    // Whether the current player holds the named flag (false without a player).
    virtual bool PlayerHasFlag(const std::string& name) = 0;
};

struct StartupSeams
{
    // The placeholder operations until a subsystem installs its own; never null.
    static std::shared_ptr<IStartupOperations>& Operations();
    static std::shared_ptr<IStartupOperations> MakePlaceholder();
};
} // namespace Game::Core
