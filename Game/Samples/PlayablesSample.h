#pragma once
// The director sample: builds a small generic-mixer tree through the script API
// at start (connect, weights, replacing the inputs, disconnect, destroy) and
// logs "PlayablesSample: ..." lines with what the graph answers, the handle
// errors it provokes caught and logged by their message.
#include <string>

#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class PlayablesSample : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
    void Update();

private:
    OrvanEngine::Experimental::Director::Playable m_Leaf;
    int32_t m_Updates = 0;
};
} // namespace Game
