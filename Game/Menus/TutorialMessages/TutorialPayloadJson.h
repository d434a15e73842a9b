#pragma once
// The authored form of the routine assets (TutorialRoutinesData, JSON text):
//   {"routines": [{"name": N, "requirements": [P...], "tasks": [P...], "followUps": [P...]}]}
// (the follow-ups, tasks started once the tasks have finished, may be left out)
// with each payload P
//   {"type": T, "strings": [{"key", "value"}], "integers": [{"key", "value", "constant"}],
//    "floats": [{"key", "value"}], "booleans": [{"key", "value"}],
//    "enums": [{"key", "enum", "value"}], "nested": [{"key", "value": P}]}
// An enum entry becomes the string entry PayloadEnum reads ("key@Enum" = member name).
#include <memory>
#include <string>
#include <vector>

#include "Game/Menus/TutorialMessages/MessagePayload.h"

namespace Game
{
class JsonIn;

struct TutorialRoutineText
{
    std::string Name;
    std::vector<std::shared_ptr<MessagePayload>> Requirements;
    std::vector<std::shared_ptr<MessagePayload>> Tasks;
    std::vector<std::shared_ptr<MessagePayload>> FollowUps;
};

// A malformed text is the format error naming the path and the field.
std::vector<TutorialRoutineText> ReadTutorialRoutineTexts(const std::string& text, const std::string& path);
std::shared_ptr<MessagePayload> ReadTutorialPayload(const JsonIn& in, const std::string& where);
} // namespace Game
