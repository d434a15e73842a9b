#pragma once
// The few screen widgets the loading view is made of, as small as it needs them
// until the interface library gives the screens their own: a fader of a canvas
// group's alpha, a text label and a coloured graphic. Its bar is the
// presentation kit's AnimatedSlider over a real slider.
#include <string>

#include "ScriptApi/Color.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::Ui
{
class CanvasFader : public OrvanEngine::MonoBehaviour
{
public:
    float Alpha = 1.0f;
    // Routines that move the alpha to 1 or 0 over the duration, by the frame time.
    OrvanEngine::Enumerator FadeIn(float duration) { return FadeTo(1.0f, duration); }
    OrvanEngine::Enumerator FadeOut(float duration) { return FadeTo(0.0f, duration); }
    void SetHidden(bool hidden) { Alpha = hidden ? 0.0f : 1.0f; }

private:
    OrvanEngine::Enumerator FadeTo(float target, float duration);
};

class TextLabel : public OrvanEngine::MonoBehaviour
{
public:
    std::string Text;
    void set_text(std::string text) { Text = std::move(text); }
};

class ColourGraphic : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Color Colour{1, 1, 1, 1};
    void set_color(const OrvanEngine::Color& colour) { Colour = colour; }
};
} // namespace Game::Ui
