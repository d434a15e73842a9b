#include "Game/Screens/Widgets/UnscaledSpinner.h"

#include <cmath>

#include "ScriptApi/Time.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
void UnscaledSpinner::Start() { m_Rect = GetComponent<OrvanEngine::RectTransform>(); }

void UnscaledSpinner::Update()
{
    if (!m_Rect)
        return;
    const float angle = Speed * OrvanEngine::Time::get_unscaledDeltaTime();
    // A speed read from data that is not a number would poison the rotation for good.
    if (std::isfinite(angle))
        m_Rect->Rotate(OrvanEngine::Vector3::get_forward(), angle);
}
} // namespace Game
