#pragma once
// A scene object that waits a number of frames, then moves once by an offset
// and stays there (samples whose frames must show a settled scene before and after).
#include <string>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Mover : public OrvanEngine::MonoBehaviour
{
public:
    int32_t delay = 30;   // frames before the move
    OrvanEngine::Vector3 offset{0.0f, 0.0f, 0.0f};
    int32_t framesSeen = 0;

    void Update();

    // "Mover: <name> moved to (x, y, z)"
    static std::string MovedText(const std::string& name, const OrvanEngine::Vector3& position);
};
} // namespace Game
