#pragma once
// The tutorial routine assets (Tutorial/*.json): every type name one the game's
// message factory has, every enum member one its type has, every constant name
// a balance constant.
#include <string>

// With the resource folder, a message task's text key must be in every language table and
// the prototype it previews in the character table.
bool CheckTutorialRoutines(const std::string& bytes, std::string& reason, const std::string& resourcesRoot = std::string());
// The highlight configurations (Config/HighlightConfigurations.json): each entry's element one of
// 1 to 36, its routine one of the routine assets', its text key in the language table, side 0 or 1.
bool CheckHighlightConfigurations(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
// The start settings (Config/StartSettings.json): the start mode a whole number, the intro level a floor.
bool CheckStartSettings(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
// The mode's introduction (Config/ModeIntro.json): a title key, a text key and at most four entry keys,
// each in the English, Turkish and Arabic tables.
bool CheckModeIntro(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
// The screens' timings (Config/UiTiming.asset.json): the five durations, each 0 to 60 s, and nothing else.
bool CheckUiTiming(const std::string& bytes, std::string& reason);
// Config/LoadingTips.asset.json: a list asset of localisation keys every language has.
bool CheckLoadingTips(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
