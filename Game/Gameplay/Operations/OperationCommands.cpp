#include "Game/Gameplay/Operations/OperationCommands.h"

#include "Game/Gameplay/Services/ConsoleCommand.h"

namespace Game
{
void OperationCommands::RegisterAll()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
}
} // namespace Game
