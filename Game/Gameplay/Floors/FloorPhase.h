#pragma once
// The phases of a floor in play, as the floor state keeps them (an integer) and
// events 7 and 8 carry them. The console names them by member.
#include "Game/Base/Enum.h"

namespace Game
{
#define GAME_FLOOR_PHASE(X)                                                                                                   \
    X(None, 0) X(Start, 1) X(Intro, 2) X(Skip, 3) X(Fight, 4) X(Advance, 5) X(Reward, 6) X(Finish, 7) X(Return, 8) X(Pause, 9) \
        X(Outro, 10) X(Leave, 11)
GAME_ENUM(FloorPhase, "Game.FloorPhase", false, GAME_FLOOR_PHASE)
} // namespace Game
