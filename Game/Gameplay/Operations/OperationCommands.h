#pragma once
// The console commands of the game's operations, registered once a process.
namespace Game
{
struct OperationCommands
{
    static void RegisterAll();
};
} // namespace Game
