/*
 * Implements three console words as operations that run as coroutines. Each constructor parses the
 * typed words and throws on the malformed ones it tests for, and Run then copies the parsed fields
 * into a coroutine that yields once per frame until its condition is met. The buff word applies a
 * timed buff and follows it to its end, while the other two wait, for frames or for a logged text,
 * and then pass their stored line to StartupConsole::RunLines. RegisterAll ties the words to
 * factories for these operations.
 */
#include "Game/Gameplay/Combat/CombatCommands.h"

#include <limits>
#include <memory>
#include <set>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Floors/FloorCommands.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "ScriptApi/Application.h"

namespace Game
{
namespace
{
void LogBuffLine(const std::string& text) { Log(std::string(TimedBuffCommand::kLogPrefix) + text); }

FloorState* FloorInPlay()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}

// The active hero once it stands on a floor; none before.
Character* HeroOnFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = FloorInPlay();
    Player* player = model ? model->get_Player() : nullptr;
    // The empty list is ruled out first, so the active character is asked for only when the player
    // has at least one.
    if (!floor || !floor->battlefield || !player || player->characters.empty())
        return nullptr;
    return player->get_ActiveCharacter();
}

std::string PhaseText(const FloorState* floor) { return floor ? EnumText(static_cast<FloorPhase>(floor->phase)) : std::string("none"); }
} // namespace

TimedBuffCommand::TimedBuffCommand(const std::vector<std::string>& words) : m_Seconds(0)
{
    // The service would run a span of 0 or less as a tenth of a second (and the log would
    // announce the typed one); past a float's range it would be infinite, not a span.
    const double seconds = ConsoleWords::Number(words, 0);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with 0 and negative spans.
    if (!(seconds > 0.0) || seconds > static_cast<double>(std::numeric_limits<float>::max()))
        ThrowArgumentOutOfRange("'" + words[0] + "' is no span of seconds (a number above 0 a float holds).");
    m_Seconds = static_cast<float>(seconds);
    if (words.size() > 1)
        m_Icon = words[1];
    if (words.size() > 2)
    {
        // The two flags exclude each other, since one word sets them. "buff 5 shield percent"
        // gives 5 seconds, the icon "shield" and m_Percent alone.
        m_Stacks = words[2] == "stacks";
        m_Percent = words[2] == "percent";
        if (!m_Stacks && !m_Percent)
            ThrowArgument("'" + words[2] + "' is neither stacks nor percent; buff SECONDS [ICON [stacks|percent]]");
    }
    if (words.size() > 3)
        ThrowArgument("'" + words[3] + "' is one word too many; buff SECONDS [ICON [stacks|percent]]");
}

OrvanEngine::Enumerator TimedBuffCommand::Run()
{
    // The lambda captures nothing and takes the fields as parameters. Its closure dies with this
    // statement, but parameters are copied into the coroutine's own frame, so the routine doesn't
    // depend on this operation object staying alive.
    return [](float seconds, std::string icon, bool stacks, bool percent) -> OrvanEngine::Enumerator {
        Character* hero = nullptr;
        // The look-up sits in the loop condition, so a hero already on a floor costs no frame.
        // Otherwise it is tried once per frame, 600 times at most.
        for (int32_t i = 0; i < kWaitFrames && !(hero = HeroOnFloor()); ++i)
            co_yield nullptr;
        if (!hero)
        {
            LogWarning(std::string(kLogPrefix) + "no hero stands on a floor");
            co_return;
        }
        BuffService* service = &BuffService::Current();
        auto buff = std::make_shared<Buff>();
        buff->Tag = "console";
        buff->Stat = static_cast<int32_t>(StatKind::MoveSpeed);
        buff->Value = 0.1f;
        buff->Duration = seconds;
        buff->IconName = icon;
        buff->ShowStacks = stacks;
        // The console's buffs of one icon are stacks of one source.
        static std::set<std::string> s_Icons;
        // A set doesn't move its elements, so the address of the stored string stays valid as a
        // key. Inserting a known icon returns the existing element, which gives equal icons the
        // same key. Without an icon the key is left as it was.
        if (!icon.empty())
            buff->Source.Key = &*s_Icons.insert(icon).first;
        buff->ShowPercent = percent;
        service->AddBuff(hero, buff);
        int32_t phase = Deref(FloorInPlay()).phase;
        LogBuffLine("a buff of " + ToText(seconds) + " s is on " + hero->Name + " in phase " + PhaseText(FloorInPlay()));
        int32_t frames = 0, playFrames = 0;
        while (!buff->Removed)
        {
            // The frame passes before the service is compared, so a replacement during that frame
            // is noticed before the buff is read again. The shared pointer keeps the record
            // readable even after the service drops it.
            co_yield nullptr;
            // A restart made a new service: this buff is gone with the old one.
            if (dynamic_cast<BuffService*>(ServiceRegistry::get_BuffService()) != service)
            {
                LogWarning(std::string(kLogPrefix) + "the buff service was replaced");
                co_return;
            }
            ++frames;
            const FloorState* floor = FloorInPlay();
            if (floor && floor->phase == static_cast<int32_t>(FloorPhase::Fight))
                ++playFrames;
            // A missing floor counts as phase -1, so leaving the floor is logged as a change too,
            // with the text "none".
            const int32_t now = floor ? floor->phase : -1;
            if (now != phase)
            {
                phase = now;
                LogBuffLine("phase " + PhaseText(floor) + " with " + ToText(buff->Remaining) + " s left");
            }
        }
        LogBuffLine("the buff of " + ToText(seconds) + " s ended after " + std::to_string(frames) + " frames, " + std::to_string(playFrames) + " of them in play");
    }(m_Seconds, m_Icon, m_Stacks, m_Percent);
}

LaterCommand::LaterCommand(const std::vector<std::string>& words) : m_Frames(ConsoleWords::Int(words, 0))
{
    ConsoleWords::At(words, 1);
    // The words are joined again with single spaces: "later 10 buff 5" gives 10 frames and the
    // line "buff 5". A count of 0 or less skips the wait entirely.
    for (size_t i = 1; i < words.size(); ++i)
        m_Line += (i > 1 ? " " : "") + words[i];
}

OrvanEngine::Enumerator LaterCommand::Run()
{
    return [](int32_t frames, std::string line) -> OrvanEngine::Enumerator {
        // Frames spent on a floor entry do not count: its scene loads as fast as the machine allows.
        for (int32_t i = 0; i < frames;)
        {
            // The yield comes before the test, so a frame is judged once it has passed. With 2
            // frames asked for and an entry under way at the first check, the line runs after the
            // third yield.
            co_yield nullptr;
            if (FloorCommands::EntriesUnderWay() == 0)
                ++i;
        }
        StartupConsole::RunLines({line}, Deref(ServiceRegistry::get_Coroutines()));
    }(m_Frames, m_Line);
}

WhenLoggedCommand::WhenLoggedCommand(const std::vector<std::string>& words)
{
    size_t then = 0;
    // The first "then" is the divider and later ones stay in the line, so waits can be nested:
    // "when Loaded then when Ready then buff 5" waits for "Loaded" and then runs "when Ready then
    // buff 5".
    while (then < words.size() && words[then] != kThen)
        ++then;
    // Covers three cases: no text before the divider, nothing after it, and no divider at all,
    // where the index has run to the end of the list.
    if (then == 0 || then + 1 >= words.size())
        ThrowArgument("when TEXT... then LINE...: a text to wait for and a line to run");
    for (size_t i = 0; i < words.size(); ++i)
        if (i < then)
            m_Text += (i > 0 ? " " : "") + words[i];
        else if (i > then)
            m_Line += (i > then + 1 ? " " : "") + words[i];
}

OrvanEngine::Enumerator WhenLoggedCommand::Run()
{
    return [](std::string text, std::string line) -> OrvanEngine::Enumerator {
        // The listener only notes the line: the console line runs from this routine, not
        // from inside whatever was logging.
        const auto seen = std::make_shared<bool>(false);
        // The flag is held by shared pointer because the callback keeps its own copy of the
        // captures; a plain local would leave the routine looking at a different flag.
        const OrvanEngine::Application::LogCallback listener(
            [seen, text](OrvanEngine::Ref<OrvanEngine::String> message, OrvanEngine::Ref<OrvanEngine::String>, OrvanEngine::LogType) {
                if (*seen || message.IsNullReference())
                    return;
                // "^TEXT" waits for a line starting with TEXT: outside text inside a line cannot pass for it.
                const std::string logged = OrvanEngine::ToUTF8(message);
                const bool anchored = !text.empty() && text[0] == '^';
                // Searching backwards from position 0 can match only at the start, which makes it
                // a prefix test. "^Buff: " accepts "Buff: a buff of" but not the same words
                // further inside a line. A lone "^" leaves an empty prefix, which matches any line
                // but the console's own.
                if (logged.rfind("Console: ", 0) != 0 && (anchored ? logged.rfind(text.substr(1), 0) == 0 : logged.find(text) != std::string::npos))
                    *seen = true;
            });
        // Removed however the routine ends, stopped with its host included.
        struct Unlisten
        {
            OrvanEngine::Application::LogCallback callback;
            ~Unlisten() { OrvanEngine::Application::remove_logMessageReceived(callback); }
        };
        OrvanEngine::Application::add_logMessageReceived(listener);
        const Unlisten unlisten{listener};
        while (!*seen)
            co_yield nullptr;
        // The listener is still attached while this runs, but the flag is already set, so whatever
        // the line logs is passed over.
        StartupConsole::RunLines({line}, Deref(ServiceRegistry::get_Coroutines()));
    }(m_Text, m_Line);
}

void CombatCommands::RegisterAll()
{
    // The factories run the constructors, so malformed words throw while the operation is being
    // created, before there is a routine to run.
    ConsoleCommands::Register(ConsoleCommandAttribute("buff"), "TimedBuffCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<TimedBuffCommand>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("later"), "LaterCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<LaterCommand>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("when"), "WhenLoggedCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<WhenLoggedCommand>(words); });
}
} // namespace Game
