#pragma once
// What the language font table (Config/LanguageFonts.json) may hold, shared by the game, which
// leaves a refused row out, and the data builder, which refuses the file.
#include <cstdint>
#include <string>

namespace Game::LanguageFontRules
{
inline constexpr const char* kTablePath = "Config/LanguageFonts";
// Fonts are named by their resource path; the data holds them as system font descriptions.
inline constexpr const char* kFontSuffix = ".systemfont.json";
// The engine's languages run from 0 to 41; 42 is none.
inline constexpr int32_t kLanguageCount = 42;

// Why a row is refused (its font file is the builder's to find); empty when it is not.
inline std::string RowProblem(int32_t language, const std::string& font)
{
    if (language < 0 || language >= kLanguageCount)
        return "language " + std::to_string(language) + " is not a language from 0 to " + std::to_string(kLanguageCount - 1);
    if (font.empty() || font.find("..") != std::string::npos || font[0] == '/')
        return "font \"" + font + "\" is not a resource path";
    return std::string();
}
} // namespace Game::LanguageFontRules
