#include "Game/Bootstrap/UiServiceRegistry.h"

#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Events/UiEvents.h"

namespace Game::Ui
{
namespace
{
std::shared_ptr<IUiEvents>& Hub()
{
    // Never destroyed: readers may run while the process exits.
    static auto* hub = new std::shared_ptr<IUiEvents>();
    return *hub;
}
std::shared_ptr<ISpriteCache>& Sprites()
{
    static auto* cache = new std::shared_ptr<ISpriteCache>();
    return *cache;
}
std::shared_ptr<InputController>& Input()
{
    static auto* input = new std::shared_ptr<InputController>();
    return *input;
}
std::shared_ptr<RatingPrompt>& Rating()
{
    static auto* prompt = new std::shared_ptr<RatingPrompt>();
    return *prompt;
}
} // namespace

void InputController::SetInputOverride(int32_t slot, int32_t value)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    m_Slots[slot] = value;
    m_InputEnabled = true;
    for (int32_t v : m_Slots)
        if (v == 2)
            m_InputEnabled = false;
}

int32_t InputController::GetInputOverride(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? m_Slots[slot] : 0; }

InputController* ServiceRegistry::get_Input() { return Input().get(); }
void ServiceRegistry::set_Input(std::shared_ptr<InputController> input) { Input() = std::move(input); }
RatingPrompt* ServiceRegistry::get_RatingPrompt() { return Rating().get(); }
void ServiceRegistry::set_RatingPrompt(std::shared_ptr<RatingPrompt> prompt) { Rating() = std::move(prompt); }

ISpriteCache* ServiceRegistry::get_SpriteCache() { return Sprites().get(); }
void ServiceRegistry::set_SpriteCache(std::shared_ptr<ISpriteCache> cache) { Sprites() = std::move(cache); }
IUiEvents* ServiceRegistry::get_Events() { return Hub().get(); }
void ServiceRegistry::set_Events(std::shared_ptr<IUiEvents> hub) { Hub() = std::move(hub); }
} // namespace Game::Ui
