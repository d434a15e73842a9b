#pragma once
// A scene object that walks a fixed step every frame and reports where it is
// every few frames from a coroutine.
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Patrol : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Vector3 step{0.1f, 0.0f, 0.0f};   // world units per frame
    int32_t reportEvery = 5;                        // frames between reports
    int32_t reports = 2;
    bool groundReported = false;   // the controller's first ground contact was logged

    void Update();
    OrvanEngine::Enumerator Start();

    // "Patrol: <name> at (x, y, z), report <n>"
    static std::string ReportText(const std::string& name, const OrvanEngine::Vector3& position, int32_t report);
};
} // namespace Game
