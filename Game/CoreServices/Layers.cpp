/*
 * Fills the layer numbers from the engine's layer names and builds the masks from them; it has to
 * run before other code reads either.
 */
#include "Game/CoreServices/Layers.h"

#include "ScriptApi/LayerMask.h"

namespace Game::Core
{
const std::array<std::string_view, Layers::kCount>& Layers::Names()
{
    static const std::array<std::string_view, kCount> names = {"Default",    "TransparentFX", "Ignore Raycast", "Floors", "Water",   "UI",
                                                               "Characters", "Effects",       "Walls",          "Projectiles", "Pickups",
                                                               "Triggers",   "Props",         "Highlights",     "Minimap",     "Obstacles",
                                                               "Hidden"};
    return names;
}

void Layers::Initialize()
{
    // Entry i here receives the number of entry i in Names, so both lists must keep the same order
    // and length.
    int32_t* const numbers[kCount] = {&Layer00, &Layer01, &Layer02, &Layer03, &Layer04, &Layer05, &Layer06, &Layer07, &Layer08,
                                      &Layer09, &Layer10, &Layer11, &Layer12, &Layer13, &Layer14, &Layer15, &Layer16};
    for (int32_t i = 0; i < kCount; ++i)
        *numbers[i] = OrvanEngine::LayerMask::NameToLayer(Names()[static_cast<size_t>(i)]);
    // The masks come after the loop because they read its numbers: with layers 2, 4 and 14 this
    // one is 4 + 16 + 16384 = 16404.
    Mask0 = Bit(Layer02) | Bit(Layer04) | Bit(Layer14);
    Mask1 = Mask0 | Bit(Layer09);
    Mask2 = Bit(Layer02) | Bit(Layer04) | Bit(Layer09);
    Mask3 = Bit(Layer09) | Bit(Layer15);
    Mask4 = Bit(Layer06);
    Mask5 = Bit(Layer09);
    Mask6 = Bit(Layer09) | Bit(Layer11);
    Mask7 = Bit(Layer02) | Bit(Layer06) | Bit(Layer09);
    Mask8 = Bit(Layer15);
}
} // namespace Game::Core
