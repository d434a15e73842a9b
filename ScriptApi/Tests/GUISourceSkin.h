#pragma once
// The default skin for GUI tests and benchmarks, which run without the built-in
// resources: the description the data builder would keep, read from the source tree.
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/IMGUI/GUIDefaultSkin.h"

inline bool ReadSourceGUISkin(std::string& text)
{
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/GUI/GameSkin.guiskin.json", std::ios::binary);
    if (!in)
        return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

inline void UseSourceGUISkin() { SetDefaultGUISkinSource(&ReadSourceGUISkin); }
