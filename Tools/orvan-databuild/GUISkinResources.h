#pragma once
// The default GUI skin for the built-in resource file: its description
// (GUI/GameSkin.guiskin.json under the assets folder), checked and kept as text
// under the built-in table's name, and each face's image made from its colours
// as the table's "GameSkin/<image>" texture. A face whose image the table does not
// name is refused naming the file and the field.
#include <string>

class SerializedFileBuilder;

extern const char* const kGUISkinDescriptionFile;

// True without a description in the assets folder (the player then has no default skin).
bool AddBuiltinGUISkinToResources(SerializedFileBuilder& builder, const std::string& assetsFolder, std::string& error);
