#pragma once
// A scene's real-time GI folder, from a description beside the scene
// ("<scene>.gi.json"): each system a square grid of input points, one per output
// texel, written as the GI kit's chunk files.
#include <string>

// True without writing anything when there is no description; the folder is the
// scene's GI folder under the data folder.
bool WriteSceneGIData(const std::string& descriptionPath, const std::string& giFolder, std::string& error);
