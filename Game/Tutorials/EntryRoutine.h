#pragma once
// A mode run entered from the screens: the run of the entry's data (none: the
// active run) made the active one and saved, then, behind the loading window,
// the floor in play left and the run's floor entered, which attaches the run.
// Started by the runner (interrupting whatever plays).
#include <cstdint>
#include <optional>
#include <string>

#include "ScriptApi/Coroutine.h"

namespace Game::TutorialRoutines
{
struct EntryRoutine
{
    // The title names the entry in the log. A run the mode state does not hold starts nothing (logged).
    static OrvanEngine::Enumerator Run(std::optional<std::string> data, std::string title);
    // The run's floor within the floor table (a new run's index is -1; a save may name one past it).
    static int32_t RunFloorNumber(int32_t floorIndex, int32_t floors);
};
} // namespace Game::TutorialRoutines
