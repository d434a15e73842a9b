#pragma once
// A sample scene's component that builds, at start, one overlay canvas of UI
// graphics through the library's own components: a half-transparent panel, an
// opaque image, a half-filled image, a raw image of a 2 x 2 texture, an image
// clipped by a rectangular mask, images under stencil masks (one drawn, one hidden,
// two nested, one over a material without stencil properties), a label with an
// outline and one with a shadow, and the default controls recoloured: a button
// normal and one held pressed, a toggle on and one off, a slider, a scrollbar, an
// input field with text, two scroll views whose content reaches beyond them (one
// masked by its stencil mask, one by a rectangular mask) and an open dropdown. Each
// sits at a fixed pixel rectangle (from the screen's bottom left) that the player's
// frame is checked at.
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine::UI
{
class GraphicsSample : public MonoBehaviour
{
public:
    void Start();
};
} // namespace OrvanEngine::UI
