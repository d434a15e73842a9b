#pragma once
// A sample scene's component that builds, at start, one overlay canvas of default
// controls (a button, a toggle, a slider and a scroll view) with an event system,
// and logs every value they report, so a scripted run of touches can be checked
// against values worked out by hand.
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine::UI
{
class ControlsSample : public MonoBehaviour
{
public:
    void Start();

private:
    void Clicked();
    void Toggled(bool on);
    void Slid(float value);
    void Scrolled(Vector2 position);
    int32_t m_Clicks = 0;
};
} // namespace OrvanEngine::UI
