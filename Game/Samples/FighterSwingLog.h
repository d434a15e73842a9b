#pragma once
// The time trigger on the fighter controller's Attack machine: once a swing, when
// the attack state's normalized time reaches the trigger time, it logs
// "Fight: swing <name> at <trigger time> state t <state's time>" for the character
// the look is dressed for, while the fight is watched (console word "fight"). It
// fires only while the attack machine's hash is the triggers' current id, which
// the animation driver sets when it starts listening.
#include "Game/Presentation/Animation/StateTimeTriggerBehaviour.h"

namespace Game
{
class FighterSwingLog : public StateTimeTriggerBehaviour
{
public:
    void OnTriggered(float time) override;
};
} // namespace Game
