#include "Platform/Shell/WindowKeys.h"

#include <SDL2/SDL_keycode.h>

namespace pal
{
    namespace WindowKeys
    {
        int EngineKeyCode(int windowKey)
        {
            // The printable keys, Backspace, Tab, Return, Escape and Delete share their codes.
            if (windowKey == SDLK_BACKSPACE || windowKey == SDLK_TAB || windowKey == SDLK_RETURN || windowKey == SDLK_ESCAPE || windowKey == SDLK_DELETE)
                return windowKey;
            if (windowKey >= SDLK_SPACE && windowKey <= SDLK_z && !(windowKey >= 'A' && windowKey <= 'Z'))
                return windowKey;
            switch (windowKey)
            {
                // Its own key: held with Return, releasing one must not release the other.
                case SDLK_KP_ENTER: return 271;
                case SDLK_UP: return 273;
                case SDLK_DOWN: return 274;
                case SDLK_RIGHT: return 275;
                case SDLK_LEFT: return 276;
                case SDLK_INSERT: return 277;
                case SDLK_HOME: return 278;
                case SDLK_END: return 279;
                case SDLK_PAGEUP: return 280;
                case SDLK_PAGEDOWN: return 281;
                default: break;
            }
            if (windowKey >= SDLK_F1 && windowKey <= SDLK_F12)
                return 282 + (windowKey - SDLK_F1);
            return 0;
        }
    }
}
