#pragma once
// The speech bubbles' data as it enters the bundle: the lines' table (each key once, each
// line a text of Localization/en.json) and, in prefabs, the presenter's timing and pool and
// each source's chance, key (one the table has) and anchor.
#include <string>

bool CheckSpeechBubbleTexts(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
// True for a prefab without a presenter or a source.
bool CheckPrefabSpeechBubbles(const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
