#pragma once
// Finds an installed font by family name and traits. Answers only when the match
// really is of the family asked for, so that a miss stays a miss: fontconfig
// itself always returns its nearest font.
#include <string>
#include <vector>

struct SystemFontMatch
{
    std::string postScriptName;
    std::string familyName;
    std::string styleName;
    std::string path;   // empty: no such font
    int faceIndex = 0;
    bool bold = false;
    bool italic = false;
};

// Empty strings (and an empty path) when nothing matches.
SystemFontMatch LookupSystemFont(const char* familyName, bool bold, bool italic);

// From now on only the fonts in these folders exist (tests); an empty list
// returns to the system's configuration.
void SetSystemFontFoldersForTesting(const std::vector<std::string>& folders);
// How many lookups reached fontconfig (tests check that misses are cached).
int GetSystemFontLookupCount();
