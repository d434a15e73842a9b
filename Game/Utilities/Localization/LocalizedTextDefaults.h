#pragma once
// The catalogue of display-text keys. Game code names a text by its field here,
// never by writing the key out:
//
//     LocalizedText::Get(LocalizedTextDefaults::Welcome(), TextContext().Set("name", hero));
//
// The first read of any field registers every key's built-in default text with
// LocalizedText::AddDefault, in catalogue order, once per run: a default fills
// only a key the active table lacks at that moment, and a later change of
// language drops the defaults with the rest of the table.
#include <string>

namespace Game
{
// X(Field, key, default text). Placeholders as in the language tables.
#define GAME_LOCALIZED_TEXT_DEFAULTS(X)                                        \
    X(Welcome, "Game.Welcome", "Welcome to the tower, $name$!")               \
    X(FloorReached, "Game.FloorReached", "Floor $floor$ of $total$ reached")   \
    X(Coins, "Game.Coins", "You have $amount$ coins")                          \
    X(Loading, "Game.Loading", "Loading...")                                   \
    X(QuitQuestion, "Game.QuitQuestion", "Leave the tower?")                   \
    X(LanguageChanged, "Settings.LanguageChanged", "The game restarts in $language$") \
    X(Ok, "Common.Ok", "OK")                                                   \
    X(Cancel, "Common.Cancel", "Cancel")                                       \
    X(Close, "Common.Close", "Close")                                          \
    X(NoBadge, "Common.NoBadge", "")

struct LocalizedTextDefaults
{
#define GAME_LOCALIZED_TEXT_FIELD(Field, Key, Text) static const std::string& Field();
    GAME_LOCALIZED_TEXT_DEFAULTS(GAME_LOCALIZED_TEXT_FIELD)
#undef GAME_LOCALIZED_TEXT_FIELD
    static int Count();
};
} // namespace Game
