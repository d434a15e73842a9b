/*
 * Takes the graphic's own colour and alpha as the flash's peak at wake-up and leaves each play to
 * the flash it derives from.
 */
#include "Game/Screens/Widgets/GraphicPulse.h"

#include "ScriptApi/GameObject.h"

namespace Game
{
void GraphicPulse::Awake()
{
    GraphicFlash::Awake();
    if (const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& graphic = get_Graphic())
    {
        const OrvanEngine::Color c = graphic->get_color();
        Red = c.r, Green = c.g, Blue = c.b, PeakAlpha = c.a;
    }
}

void GraphicPulse::Play(int32_t easeIn, int32_t easeOut, int32_t, float duration, float delay)
{
    // No graphic yet means the set-up has not run, so it runs here first.
    if (!get_Graphic())
        Awake();
    Flash(easeIn, easeOut, duration, delay);
}

void RegisterGraphicPulseClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<GraphicPulse>("Game", "GraphicPulse").Base<GraphicFlash>().Method("Awake", &GraphicPulse::Awake);
}
} // namespace Game
