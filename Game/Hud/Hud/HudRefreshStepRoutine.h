#pragma once
// The one step a tutorial message takes on the HUD once its window is closed: the
// side buttons are worked out again (what the message taught may have opened one).
// A routine of one advance; a second advance refreshes nothing.
#include <cstdint>

#include "ScriptApi/Coroutine.h"

namespace Game::Hud
{
class HudRefreshStepRoutine final : public OrvanEngine::ScriptObject, public OrvanEngine::IEnumerator
{
public:
    static constexpr const char* kRefreshLine = "HUD: the message's step refreshes the side buttons";

    // The first advance refreshes the HUD's side buttons (when there is a HUD) and ends the routine.
    bool MoveNext() override;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> get_Current() override { return nullptr; }
    void Dispose() { m_State = -1; }
    void Reset() override; // the not-supported error
    int32_t get_State() const { return m_State; }

private:
    int32_t m_State = 0;
};
} // namespace Game::Hud
