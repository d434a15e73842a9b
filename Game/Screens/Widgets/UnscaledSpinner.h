#pragma once
// Turns its rect about the screen's axis on the real frame time, so a busy mark
// keeps turning while the game is paused (time scale 0).
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"

namespace Game
{
class UnscaledSpinner : public OrvanEngine::MonoBehaviour
{
public:
    // Degrees a second; negative turns clockwise.
    float Speed = 0.0f;

    void Start();
    void Update();

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
};
} // namespace Game
