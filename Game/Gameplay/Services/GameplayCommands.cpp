/*
 * Defines console commands and the table that registers them. A command's constructor checks its
 * words and captures its targets, so bad input raises before anything is started; Execute later
 * passes the stored values to a slot of ConsoleOperations, a shared set of replaceable functions.
 * Run wraps Execute in a routine the coroutine service can step. The keywords listed here are
 * found by the console only after RegisterAll has run, unless another class registered them first.
 */
#include "Game/Gameplay/Services/GameplayCommands.h"

#include <array>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorCommands.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/SettingsOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Utilities/Localization/TextLocalizer.h"

namespace Game
{
namespace
{
using CommandWords = std::vector<std::string>;

// The cast gives null both when no game is registered and when the registered one is not a
// GameModel, so one check covers the two cases.
GameModel& CommandModel() { return Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())); }
// Commands hold the player they were built for while they wait.
std::shared_ptr<Player> CommandPlayer() { return CommandModel().player; }

// A required word: a missing one refuses the command with its usage.
const std::string& UsageWord(const CommandWords& w, size_t index, const std::string& usage)
{
    // The index counts the words after the keyword, so 0 is the first argument. Words past the
    // ones a command asks for are not looked at.
    if (index >= w.size())
        ThrowArgument(usage);
    return w[index];
}
// A required whole number: a missing word or one that is no whole number refuses the command with its usage.
int32_t UsageInt(const CommandWords& w, size_t index, const std::string& usage)
{
    int32_t value = 0;
    if (!TryParseInt32(UsageWord(w, index, usage), value))
        ThrowArgument(usage);
    return value;
}
const char* const kTimedEntryUsage = "usage: completemission N, or completemission unlocks|features N";
const char* const kDailyGoalUsage = "usage: tug N, or tug first|second N";

// Calls an operation through its slot. An empty slot raises an error that names the operation, as
// in "No operation is published for the console's hit.", rather than the less telling error
// std::function itself would throw.
template <class F, class... A>
void RunSlot(const std::function<F>& slot, const char* operation, A&&... args)
{
    if (!slot)
        ThrowNullReference(std::string("No operation is published for the console's ") + operation + ".");
    slot(std::forward<A>(args)...);
}

// Fills two slots only; the others keep what default construction gives them until some other code
// assigns them.
ConsoleOperations BuiltInOperations()
{
    ConsoleOperations o;
    // In the hub only; saved, then the app reloads.
    o.SetLanguage = &SettingsOps::SetLanguage;
    // The name is set before the event is raised, so listeners already see the new one. Without an
    // event hub the rename still takes place, just unannounced.
    o.RenamePlayer = [](Player* player, const std::string& name) {
        Deref(player).set_Name(name);
        if (IGameEvents* events = ServiceRegistry::get_Events())
            events->RaisePlayerNameChanged(player);
    };
    return o;
}

// The position in this list is the numeric value of the language, so entries must not be sorted,
// inserted or removed on their own: "Afrikaans" is 0, "English" 10 and "Unknown" 42. Both
// conversions below depend on that.
constexpr std::array<const char*, 43> kLanguageNames = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish", "Dutch", "English",
    "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian", "Icelandic", "Indonesian", "Italian",
    "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian",
    "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown"};
} // namespace

const char* SystemLanguageName(OrvanEngine::SystemLanguage language)
{
    // A negative value turns into a very large size_t, so the single upper bound check rejects
    // values on both sides of the range.
    const auto i = static_cast<size_t>(language);
    return i < kLanguageNames.size() ? kLanguageNames[i] : "";
}

// The comparison is exact, case included. The language command raises only the first letter
// beforehand, so "german" is found as 15, while "serbocroatian" becomes "Serbocroatian" and
// matches nothing.
std::optional<OrvanEngine::SystemLanguage> ParseSystemLanguage(std::string_view name)
{
    for (size_t i = 0; i < kLanguageNames.size(); ++i)
        if (name == kLanguageNames[i])
            return static_cast<OrvanEngine::SystemLanguage>(i);
    return std::nullopt;
}

// Commands look their slot up here when they execute, not when they are built, so a slot assigned
// in between is the one that gets called.
ConsoleOperations& ConsoleOperations::Get()
{
    static auto* slots = new ConsoleOperations(BuiltInOperations());
    return *slots;
}
// Assigns into the existing object, so references obtained from Get stay valid, but every slot
// published since start-up is replaced along with the rest.
void ConsoleOperations::Reset() { Get() = BuiltInOperations(); }

// The command is passed as a parameter and not captured: a coroutine's parameters are copied into
// its frame, whereas captures live in the lambda object, which is gone as soon as this return
// statement ends.
OrvanEngine::Enumerator GameplayCommand::Run()
{
    // Whoever runs the routine holds the command (the coroutine service does);
    // the fields are never changed, so one object may run any number of times.
    return [](GameplayCommand* self) -> OrvanEngine::Enumerator {
        self->Execute();
        // Makes the lambda a coroutine although it never yields; Execute does all its work in a
        // single step.
        co_return;
    }(this);
}

// ---- The commands ---------------------------------------------------------

AddModeScoreCommand::AddModeScoreCommand(const CommandWords& w) : Target(CommandPlayer()), Amount(UsageInt(w, 0, "usage: boost AMOUNT, a whole number")) {}
void AddModeScoreCommand::Execute() { RunSlot(ConsoleOperations::Get().AddModeScore, "mode score", Target.get(), Amount); }

// Lower-cased, then the first letter upper-cased; a word that names no tier is tier 0.
SetQualityTierCommand::SetQualityTierCommand(const CommandWords& w)
{
    QualityTier tier{};
    Tier = TryParseEnumName<QualityTier>(UpperFirst(ToLowerInvariant(UsageWord(w, 0, "usage: quality TIER"))), tier) ? tier : QualityTier::None;
}
void SetQualityTierCommand::Execute() { RunSlot(ConsoleOperations::Get().SetQualityTier, "quality tier", Tier); }

// A word that names no language is the system's none (42).
SetLanguageCommand::SetLanguageCommand(const CommandWords& w)
    : Language(ParseSystemLanguage(UpperFirst(UsageWord(w, 0, "usage: language LANGUAGE"))).value_or(OrvanEngine::SystemLanguage::Unknown))
{
}
void SetLanguageCommand::Execute() { RunSlot(ConsoleOperations::Get().SetLanguage, "language", Language); }

// Needs no words, and any that were typed are ignored rather than refused.
TestPendingRewardCommand::TestPendingRewardCommand(const CommandWords&) {}
void TestPendingRewardCommand::Execute() { RunSlot(ConsoleOperations::Get().AddTestPendingReward, "test pending reward"); }

SkipFloorCommand::SkipFloorCommand(const CommandWords&) {}
void SkipFloorCommand::Execute() { RunSlot(ConsoleOperations::Get().SkipFloor, "floor skip"); }

// From the first character of the floor's battlefield to the floor's active character.
ApplyHitCommand::ApplyHitCommand(const CommandWords& w)
{
    FloorState& floor = FloorCommands::InPlay();
    // Both characters are picked while the command is being built, so a change of active character
    // before Execute does not redirect the hit. Index 0 needs at least one character on the
    // battlefield.
    Attacker = At(floor.battlefield->characters, 0);
    Target = FloorState::GetActiveCharacter();
    Amount = UsageInt(w, 0, "usage: damage AMOUNT, a whole number");
}
void ApplyHitCommand::Execute() { RunSlot(ConsoleOperations::Get().ApplyHit, "hit", Attacker.get(), Target, Amount); }

// An absence is some time away, or none: fewer than 0 minutes would leave a negative
// budget of away time and move the timers into the future.
SimulateAbsenceCommand::SimulateAbsenceCommand(const CommandWords& w)
{
    // Stricter than the commands that use UsageInt: exactly one word is accepted, so "afk 5 x" is
    // refused, and so is "afk  5" with two spaces, whose first word is empty. The parse writes
    // straight into Minutes, and the sign is tested only once it has succeeded; 0 passes and -1
    // does not.
    if (w.size() != 1 || !TryParseInt32(w[0], Minutes) || Minutes < 0)
        ThrowArgument("usage: afk MINUTES, a whole number of minutes from 0");
}
void SimulateAbsenceCommand::Execute() { RunSlot(ConsoleOperations::Get().SimulateAbsence, "absence", Minutes); }

AddRunProgressCommand::AddRunProgressCommand(const CommandWords& w) : Amount(UsageInt(w, 0, "usage: ascend AMOUNT, a whole number")) {}
void AddRunProgressCommand::Execute() { RunSlot(ConsoleOperations::Get().AddRunProgress, "run progress", Amount); }

// Only the form of the number is checked here. The published operation receives the index as
// typed, negative values included, and has to deal with the range itself.
JumpToFloorCommand::JumpToFloorCommand(const CommandWords& w) : FloorIndex(UsageInt(w, 0, "usage: floor N, a whole number")) {}
void JumpToFloorCommand::Execute() { RunSlot(ConsoleOperations::Get().JumpToFloor, "floor jump", FloorIndex); }

// One copy of the item at a level drawn from its definition's span, on the
// player's floor, for the active character.
AddItemCommand::AddItemCommand(const CommandWords& w) : Owner(CommandPlayer())
{
    // Owner shares the player, so the player whose address goes into the stack below lives at
    // least as long as this command.
    Player& player = Deref(Owner.get());
    Target = &Deref(player.get_ActiveCharacter());
    std::vector<std::string> ids;
    for (const ItemRef& i : Deref(ServiceRegistry::get_Inventory()).get_Items())
        if (i)
            ids.push_back(i->Id);
    // The id returned here, not the typed word, is what the lookup and the stack use from now on.
    const std::string id = ConsoleWords::CatalogueId(w, 0, ids, "usage: item ITEM [LEVEL], an item of the inventory");
    const ItemRef item = Deref(ServiceRegistry::get_Inventory()).GetItem(id);
    const ItemDefinition& d = Deref(item.get()).get_Definition();
    // The stack is made once, its drawn level included, so running the same command object again
    // hands over the same stack instead of drawing a new level.
    Stack = std::make_shared<ItemStack>(id, 1, 0, player.GetFloorNumber(false), &player, IntRange(d.MinLevel, d.MaxLevel).GetRandom());
}
void AddItemCommand::Execute() { RunSlot(ConsoleOperations::Get().AddItem, "item grant", Target, Stack); }

ToggleInputCommand::ToggleInputCommand(const CommandWords&) {}
void ToggleInputCommand::Execute() { RunSlot(ConsoleOperations::Get().ToggleInput, "input toggle"); }

FinishTimedEntryCommand::FinishTimedEntryCommand(const CommandWords& w) : Target(CommandPlayer())
{
    // The first word is either a group selector followed by the number, or the number itself. A
    // selector for group 1 and then "3" gives {1, 3, true}; "3" alone gives {-1, 3, false}, with
    // -1 meaning that no group was named. Selectors are matched with case, so a differently
    // spelled one is read as a number and refused with the usage.
    const std::string& first = UsageWord(w, 0, kTimedEntryUsage);
    if (first == ConsoleSelectorWords::kUnlockGroup0 || first == ConsoleSelectorWords::kUnlockGroup1)
        Choice = {first == ConsoleSelectorWords::kUnlockGroup0 ? 0 : 1, UsageInt(w, 1, kTimedEntryUsage), true};
    else
        Choice = {-1, UsageInt(w, 0, kTimedEntryUsage), false};
}
void FinishTimedEntryCommand::Execute() { RunSlot(ConsoleOperations::Get().FinishTimedEntry, "timed entry finish", Target.get(), Choice); }

// The table is drawn: the second one when a draw in [0, 1] is at most 0.5.
GrantRunModifierCommand::GrantRunModifierCommand(const CommandWords& w)
    : Target(CommandPlayer()), Key(UpperFirst(UsageWord(w, 0, "usage: aug MODIFIER"))), Table(GameRandom::Value() <= 0.5f ? 1 : 0)
{
}
// Key and Table were fixed when the command was built, the random draw included, so a second run
// uses the same table. Level is not read from the words and keeps the value the class gives it.
void GrantRunModifierCommand::Execute() { RunSlot(ConsoleOperations::Get().GrantRunModifier, "run modifier", Target.get(), Key, Table, Level); }

RefreshDailyGoalCommand::RefreshDailyGoalCommand(const CommandWords& w) : Target(CommandPlayer())
{
    // Works like the timed entry choice but without the flag: "tug 4" gives {-1, 4}, and with a
    // list selector in front the number is taken from the second word instead.
    const std::string& first = UsageWord(w, 0, kDailyGoalUsage);
    if (first == ConsoleSelectorWords::kGoalList0 || first == ConsoleSelectorWords::kGoalList1)
        Choice = {first == ConsoleSelectorWords::kGoalList0 ? 0 : 1, UsageInt(w, 1, kDailyGoalUsage)};
    else
        Choice = {-1, UsageInt(w, 0, kDailyGoalUsage)};
}
void RefreshDailyGoalCommand::Execute() { RunSlot(ConsoleOperations::Get().RefreshDailyGoal, "daily goal refresh", Target.get(), Choice); }

RefreshChallengeBoardCommand::RefreshChallengeBoardCommand(const CommandWords&) : Target(CommandPlayer()) {}
void RefreshChallengeBoardCommand::Execute()
{
    // FinishedOnly cannot be typed; the class's own value is passed on.
    RunSlot(ConsoleOperations::Get().RefreshChallengeBoard, "challenge board refresh", Target.get(), FinishedOnly);
}

GrantUnlockableCommand::GrantUnlockableCommand(const CommandWords& w)
    : Target(CommandPlayer()), Name(UpperFirst(UsageWord(w, 0, "usage: petup NAME")))
{
}
// The words supply only the name, so Count is whatever the class sets.
void GrantUnlockableCommand::Execute() { RunSlot(ConsoleOperations::Get().GrantUnlockable, "unlockable grant", Target.get(), Name, Count); }

namespace
{
// The player's cards as their keys spell them.
std::vector<std::string> CardKeysOf(const Player* player)
{
    // No player gives an empty list, and null cards are skipped, so the caller can pass its target
    // on unchecked.
    std::vector<std::string> keys;
    if (player)
        for (const auto& card : player->upgradeCards.cards)
            if (card)
                keys.push_back(card->key);
    return keys;
}
} // namespace

// Name's initialiser reads Target, so Target has to be declared before Name in the class: members
// are initialised in declaration order, whatever order is written here.
RankUpCommand::RankUpCommand(const CommandWords& w)
    : Target(CommandPlayer()), Name(ConsoleWords::CatalogueId(w, 0, CardKeysOf(Target.get()), "usage: rankup CARD, a card the player holds"))
{
}
void RankUpCommand::Execute() { RunSlot(ConsoleOperations::Get().RankUp, "rank-up", Target.get(), Name, Reason); }

// The name as typed.
RenamePlayerCommand::RenamePlayerCommand(const CommandWords& w) : Target(CommandPlayer()), Name(UsageWord(w, 0, "usage: rename NAME")) {}
// One word is the whole name: "rename Red Fox" renames the player to "Red".
void RenamePlayerCommand::Execute() { RunSlot(ConsoleOperations::Get().RenamePlayer, "rename", Target.get(), Name); }

StartTimedEntryCommand::StartTimedEntryCommand(const CommandWords& w)
    : Target(CommandPlayer()), Index(UsageInt(w, 0, "usage: startmission N, a whole number"))
{
}
void StartTimedEntryCommand::Execute() { RunSlot(ConsoleOperations::Get().StartTimedEntry, "timed entry start", Target.get(), Index); }

// ---- Registration -----------------------------------------------------------

namespace
{
// The returned pointer must convert to GameOperationRef, so a row naming a class that is no
// operation, or one that cannot be built from words, fails to compile.
template <class T>
ConsoleCommands::Factory MakeCommandFactory()
{
    return [](const CommandWords& words) { return std::make_shared<T>(words); };
}
// The two names are plain pointers and are not copied, so they must point to text that lives as
// long as the table, as string literals do.
struct CommandRow
{
    const char* keyword;
    const char* className;
    ConsoleCommands::Factory create;
};
// The one list that both Keywords and RegisterAll read, so a new row shows up in the two together.
const std::vector<CommandRow>& CommandRows()
{
// #T turns the class name into text, which keeps the listed name in step with the class. Each row
// brings its own trailing comma, so rows stand side by side without separators.
#define GAME_COMMAND_ROW(T, keyword) {keyword, #T, MakeCommandFactory<T>()},
    static const std::vector<CommandRow> rows = {
        GAME_COMMAND_ROW(AddModeScoreCommand, "boost") GAME_COMMAND_ROW(SetQualityTierCommand, "quality")
        GAME_COMMAND_ROW(SetLanguageCommand, "language") GAME_COMMAND_ROW(TestPendingRewardCommand, "sendfbgift")
        GAME_COMMAND_ROW(SkipFloorCommand, "next") GAME_COMMAND_ROW(ApplyHitCommand, "damage")
        GAME_COMMAND_ROW(SimulateAbsenceCommand, "afk") GAME_COMMAND_ROW(AddRunProgressCommand, "ascend")
        GAME_COMMAND_ROW(JumpToFloorCommand, "floor") GAME_COMMAND_ROW(AddItemCommand, "item")
        GAME_COMMAND_ROW(ToggleInputCommand, "pause") GAME_COMMAND_ROW(FinishTimedEntryCommand, "completemission")
        GAME_COMMAND_ROW(GrantRunModifierCommand, "aug")
        GAME_COMMAND_ROW(RefreshDailyGoalCommand, "tug") GAME_COMMAND_ROW(RefreshChallengeBoardCommand, "petInspect")
        GAME_COMMAND_ROW(GrantUnlockableCommand, "petup") GAME_COMMAND_ROW(RankUpCommand, "rankup")
        GAME_COMMAND_ROW(RenamePlayerCommand, "rename") GAME_COMMAND_ROW(StartTimedEntryCommand, "startmission")
        // The floor's own operation: leave the current floor, keeping no characters.
        GAME_COMMAND_ROW(ObjectKindArgs, "temp2")};
#undef GAME_COMMAND_ROW
    return rows;
}
} // namespace

const std::vector<std::pair<const char*, const char*>>& GameplayCommands::Keywords()
{
    // Copied from the rows once, on the first call. This lists what the table offers, not what is
    // registered: a keyword taken by another class still appears here with this table's class
    // name.
    static const std::vector<std::pair<const char*, const char*>> keywords = [] {
        std::vector<std::pair<const char*, const char*>> k;
        for (const CommandRow& row : CommandRows())
            k.emplace_back(row.keyword, row.className);
        return k;
    }();
    return keywords;
}

// Select takes a whole line, which works because no keyword here contains a space. Without the
// check, Register would raise at the first taken keyword and the rows after it would be left out.
// With it, a second call adds nothing. Classes that bring their own keyword must register before
// this runs, or their Register raises instead.
void GameplayCommands::RegisterAll()
{
    // A keyword an operation's own class has taken stays with it.
    for (const CommandRow& row : CommandRows())
        if (!ConsoleCommands::Select(row.keyword))
            ConsoleCommands::Register(ConsoleCommandAttribute(row.keyword), row.className, row.create);
}
} // namespace Game
