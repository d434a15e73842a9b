#pragma once
// Checks of the game's own data files as the builder reads them: what the game
// would refuse, fall back from or trip over at run time is refused here, the
// reason naming the member or row and the value (the caller adds the file).
//   Config/GameConfig<N>.json   every balance member is one the game has, with a
//                               value of its type; the level-up price
//                               (ExponentialBase) is above 0 and does not fall
//                               (ExponentialGrowth at least 1)
//   Localization/<lang>.json    every text is a string, every key of the
//                               code's text catalogue has one, and so has every
//                               key of the other language tables
//   Config/Characters.tsv,      the number columns hold numbers, the enum cells
//   Config/Companions.tsv       name members (a perk's name before a modifier's '=');
//                               a character's special kind is 19 or 20, with an AI
//                               type of 14 or more and its ability kind as parameter
//   Config/ModeStages.tsv       each stage's enemy count range is ordered, a stage
//                               without a boss has enemies to defeat, and each boss
//                               is a prototype of Config/Characters.tsv
//   Config/FloorRewards.tsv     each row names a floor, a currency a floor pays
//                               and an amount above 0
//   Config/CardOffers.json      prices and chance in range, at least three cards, each
//                               with an id of its own, a perk effect, a sprite of the
//                               rewards sheet, a text key and finite values
//   Config/ServiceSettings.json every address is an absolute http(s) URL, every
//                               environment has a name and no name is repeated
//   Texts/WordFilter.txt        no line is empty (a last line feed aside) and
//                               none holds a carriage return
//   Config/GameConfig<N>.json   also: Balance.SyncInterval is above 0
//   Config/GameAudio.json,      see SoundDataChecks.h
//   sound components of prefabs
//   <any>.prefab.json           a scene camera (Game.SceneCamera) has its Camera
//                               beside it and a Game.BackgroundCamera below it;
//                               a health bar (Game.FloatingHealthBar) names its
//                               three groups and three sliders;
//                               a reward indicator (Game.RewardIndicator) names
//                               its 14 parts and each group node has a renderer;
//                               a preview camera's framings have three finite
//                               offset numbers and no key twice
//                               (and see CharacterViewChecks.h: material tables
//                               and view preset tables)
#include <string>

// True when `relative` (the path under Resources/) passes or is no game data file.
// `resourcesRoot` (the Resources folder) lets a file be checked against the files it names.
bool CheckGameData(const std::string& relative, const std::string& bytes, std::string& reason, const std::string& resourcesRoot = std::string());
// An animator state's effect behaviour that names a popup names a prefab under Effects/Popups/.
bool CheckEffectStateBehaviour(const std::string& className, const std::string& fields, const std::string& resourcesRoot, std::string& reason);
