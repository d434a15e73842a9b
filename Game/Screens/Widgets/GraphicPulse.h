#pragma once
// A graphic that pulses once: from clear to the colour it had at set-up and back,
// each half eased over half the duration (unscaled time) after a delay, then hidden.
// It is the flash with the graphic's own colour as its peak.
#include <cstdint>

#include "Game/Screens/Widgets/GraphicFlash.h"

namespace Game
{
class GraphicPulse : public GraphicFlash
{
public:
    // The graphic of the same object; its colour is the peak.
    void Awake();
    // The mode is not used.
    void Play(int32_t easeIn, int32_t easeOut, int32_t mode, float duration, float delay);
    bool get_IsPlaying() const { return get_IsFlashing(); }
};

void RegisterGraphicPulseClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
