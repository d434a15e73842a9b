/*
 * Keeps one process-wide table of console commands and turns a typed line into a running
 * operation. Select splits the line and looks up its first word; Submit gives the remaining words
 * to the entry's factory and hands the result to the coroutine service. Register uses the same
 * lookup, so a keyword differing only in case counts as taken.
 */
#include "Game/Gameplay/Services/ConsoleCommand.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace Game
{
namespace
{
std::vector<ConsoleCommands::Entry>& Commands()
{
    // Created on first use and never deleted, so static initialisers in other source files can
    // register in whatever order they run.
    static auto* all = new std::vector<ConsoleCommands::Entry>();
    return *all;
}
const ConsoleCommands::Entry* FindCommand(std::string_view word)
{
    const std::string key = ToLowerInvariant(word);
    for (const ConsoleCommands::Entry& e : Commands())
        if (ToLowerInvariant(e.Attribute.get_Keyword()) == key)
            return &e;
    return nullptr;
}
} // namespace

void ConsoleCommands::Register(ConsoleCommandAttribute attribute, std::string className, Factory create)
{
    if (FindCommand(attribute.get_Keyword()))
        ThrowArgument("A console command already has the keyword " + attribute.get_Keyword());
    Commands().push_back({std::move(attribute), std::move(className), std::move(create)});
}

void ConsoleCommands::Unregister(std::string_view keyword)
{
    const std::string key = ToLowerInvariant(keyword);
    auto& all = Commands();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Entry& e) { return ToLowerInvariant(e.Attribute.get_Keyword()) == key; }), all.end());
}

std::optional<ConsoleCommands::Selection> ConsoleCommands::Select(std::string_view line)
{
    std::vector<std::string> words = Split(line, ' ');
    const Entry* command = FindCommand(words.front());
    if (!command)
        return std::nullopt;
    words.erase(words.begin());
    // Command points into the table's vector, so the selection must be used before the table is
    // next changed.
    return Selection{command, std::move(words)};
}

bool ConsoleCommands::Submit(std::string_view line, ICoroutineService& coroutines)
{
    std::optional<Selection> s = Select(line);
    if (!s)
        return false;
    try
    {
        GameOperationRef op = s->Command->Create(s->Words);
        Deref(op.get());
        coroutines.RunDelayed(op, 0.0f);
    }
    catch (const OrvanEngine::ScriptException&)
    {
    }
    // True means the word was known, not that the command ran: a caught error also ends here.
    return true;
}

const std::vector<ConsoleCommands::Entry>& ConsoleCommands::All() { return Commands(); }
void ConsoleCommands::Replace(std::vector<Entry> entries) { Commands() = std::move(entries); }
} // namespace Game
