#pragma once
// The cheat menu's profiles (Config/CheatProfiles.json): the game's own rules
// (Game/Screens/Cheats/CheatProfileRules.h) on the file as written, each whole
// number read without overflow; with the resource folder, every item id is one
// of the item tables' and every title key is in the English, Turkish and Arabic tables.
#include <string>

bool CheckCheatProfiles(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
