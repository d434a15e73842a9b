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
    X(NoBadge, "Common.NoBadge", "")                                          \
    X(DefaultPlayerName, "Player.DefaultName", "Wanderer")                     \
    X(Rival1, "Ranking.Rival1", "Orsolya the Bold")                            \
    X(Rival2, "Ranking.Rival2", "Brannoc")                                     \
    X(Rival3, "Ranking.Rival3", "Ilse Thornwood")                              \
    X(Rival4, "Ranking.Rival4", "Mattis")                                      \
    X(Rival5, "Ranking.Rival5", "Kestrel")                                     \
    X(Rival6, "Ranking.Rival6", "Dunmore")                                     \
    X(Rival7, "Ranking.Rival7", "Wren")                                        \
    X(Rival8, "Ranking.Rival8", "Talvi")                                       \
    X(Rival9, "Ranking.Rival9", "Pim")                                         \
    X(HuntBossesDefeated, "Hunt.Stats.BossesDefeated", "Bosses defeated")      \
    X(HuntRunsCompleted, "Hunt.Stats.RunsCompleted", "Hunts completed")        \
    X(HuntHighestFloor, "Hunt.Stats.HighestFloor", "Highest floor")            \
    X(HuntValueTotal, "Hunt.Stats.ValueTotal", "Total value")                  \
    X(HuntFirstPlaces, "Hunt.Stats.FirstPlaces", "First places")               \
    X(HuntSecondPlaces, "Hunt.Stats.SecondPlaces", "Second places")            \
    X(HuntThirdPlaces, "Hunt.Stats.ThirdPlaces", "Third places")               \
    X(HuntPlayTime, "Hunt.Stats.PlayTime", "Time hunting")                     \
    X(HuntAugments, "Hunt.Stats.Augments", "Augments gathered")

struct LocalizedTextDefaults
{
#define GAME_LOCALIZED_TEXT_FIELD(Field, Key, Text) static const std::string& Field();
    GAME_LOCALIZED_TEXT_DEFAULTS(GAME_LOCALIZED_TEXT_FIELD)
#undef GAME_LOCALIZED_TEXT_FIELD
    static int Count();
};
} // namespace Game
