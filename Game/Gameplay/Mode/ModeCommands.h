#pragma once
// The survival mode's operations and console words: "mode on" / "mode off" run
// the set-mode operation (the controller switched on the mode registry);
// "modejump CYCLE CHAPTER SECTION ENTRY" (1-based) reaches the jump command
// through the debug command hook; "defeatall" has the active hero defeat every
// opponent on the floor; "announce STAGE" shows the stage banner between stages
// and "moderesults" opens the results of the run, as the end of a run does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Delegate.h"
#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class ModeRun;

class SetModeOperation final : public IGameOperation
{
public:
    explicit SetModeOperation(bool value) : m_Value(value) {}
    // "on" or "off"; anything else is the argument error.
    explicit SetModeOperation(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    bool m_Value;
};

// The debug content's command hook: handlers of the typed words.
class IModeCommandHook
{
public:
    using Handler = Delegate<void(const std::vector<std::string>&)>;
    virtual ~IModeCommandHook() = default;
    virtual void Add(const Handler& handler) = 0;
    virtual void Remove(const Handler& handler) = 0;
};

// The console's hook: the words of every "modejump" line go to its handlers.
class ConsoleCommandHook final : public IModeCommandHook
{
public:
    void Add(const Handler& handler) override { m_Event += handler; }
    void Remove(const Handler& handler) override { m_Event -= handler; }
    void Raise(const std::vector<std::string>& words) { m_Event.Raise(words); }
    int32_t Count() const { return m_Event.Count(); }
    static const std::shared_ptr<ConsoleCommandHook>& Current();

private:
    Event<const std::vector<std::string>&> m_Event;
};

class ModeJumpCommand
{
public:
    static constexpr const char* kLogPrefix = "Mode jump: ";
    ModeJumpCommand(std::shared_ptr<ModeRun> run, IModeCommandHook* hook);
    ~ModeJumpCommand();
    void Dispose();
    void Execute(const std::vector<std::string>& args);
    // Not while a menu opens or a tutorial runs; else whether a run is active
    // (no controller: the null-reference error).
    static bool CanJump();

private:
    std::shared_ptr<ModeRun> m_Run;
    IModeCommandHook* m_Hook;
};

struct ModeCommands
{
    static void RegisterAll();
};
} // namespace Game
