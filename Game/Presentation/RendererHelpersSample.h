#pragma once
// The renderer helpers' sample scene: a tinted particle stream (blue from a value
// handed in at frame 30), two overlapping
// quads whose order a sorting setter decides (and keeps after the sample moves it
// at frame 20), and an overlay the back key sends to its exit state, then closes.
// The sample brings the localiser and the menu input the overlay needs.
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class RendererHelpersSample : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kMoveFrame = 20;
    static constexpr int32_t kMovedOrder = -7;
    static constexpr int32_t kRecolourFrame = 30;
    void Awake();
    void Update();
    void OnDestroy();

private:
    int32_t m_Frame = 0;
    bool m_OwnInput = false;
};
} // namespace Game
