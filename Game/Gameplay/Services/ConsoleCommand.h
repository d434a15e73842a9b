#pragma once
// Commands of the debug console: a class marked with a keyword is an operation
// built from the words typed after it. A line is split at every space (two
// spaces give an empty word); its first word, lower-cased, picks the command,
// matched without regard to case; the rest become the command's words.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class ConsoleCommandAttribute
{
public:
    explicit ConsoleCommandAttribute(std::string keyword) : m_Keyword(std::move(keyword)) {}
    const std::string& get_Keyword() const { return m_Keyword; }
    void set_Keyword(std::string keyword) { m_Keyword = std::move(keyword); }

private:
    std::string m_Keyword;
};

struct ConsoleCommands
{
    // Makes the command from its words (it may reject them with an error).
    using Factory = std::function<GameOperationRef(const std::vector<std::string>& words)>;
    struct Entry
    {
        ConsoleCommandAttribute Attribute;
        std::string ClassName;
        Factory Create;
    };
    struct Selection
    {
        const Entry* Command = nullptr;
        std::vector<std::string> Words;
    };

    // A keyword already taken (compared lower-cased) is the argument error.
    static void Register(ConsoleCommandAttribute attribute, std::string className, Factory create);
    static void Unregister(std::string_view keyword);
    // None when the first word names no command.
    static std::optional<Selection> Select(std::string_view line);
    // Builds the command and runs it at once; false for an unknown word. An
    // error on the way is dropped (the console stays usable).
    static bool Submit(std::string_view line, ICoroutineService& coroutines);
    static const std::vector<Entry>& All();
    // The whole table replaced (tests keep what the process registered and put it back).
    static void Replace(std::vector<Entry> entries);
};

// Registers T (constructible from the words) under the keyword at start-up.
#define GAME_CONSOLE_COMMAND(T, keyword)                                                                                            \
    static const bool game_console_command_##T = [] {                                                                               \
        ::Game::ConsoleCommands::Register(::Game::ConsoleCommandAttribute(keyword), #T,                                             \
                                          [](const std::vector<std::string>& words) { return std::make_shared<T>(words); });         \
        return true;                                                                                                                \
    }()
} // namespace Game
