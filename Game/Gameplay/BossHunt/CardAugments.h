#pragma once
// Augment definitions beside the balance's own: the card table's cards, so a
// taken card is a run augment like any other (its value, its modifier, kept by
// the run's save). Found by key after the balance's augments; never drawn.
#include <functional>
#include <string>

#include "Game/Config/BossHuntTables.h"

namespace Game
{
struct CardAugments
{
    // The lookup the card table installs at start-up; none: no card is an augment.
    static std::function<const AugmentDefinition*(const std::string& key)>& Source();
    static const AugmentDefinition* Find(const std::string& key);
};

// The balance's augment of the key, else the card of that id.
const AugmentDefinition* FindRunAugment(const std::string& key);
} // namespace Game
