#pragma once
// The window's keyboard as the device's hardware keyboard: a key of the window's
// events (its SDL key code) as the engine's key code, 0 for one the engine has no
// code for. The back key of the game is Escape (27).
namespace pal
{
    namespace WindowKeys
    {
        int EngineKeyCode(int windowKey);
    }
}
