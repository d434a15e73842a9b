#pragma once
// The hit effect a repeating strike shows on each character inside its area,
// and the behaviour that ticks a strike of its own every frame.
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Characters/Character.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class IStrikeEffects
{
public:
    virtual ~IStrikeEffects() = default;
    // Shows the effect on the transform (the effects' show operation, with -1, 1 and 1).
    virtual void Show(int32_t effectId, const OrvanEngine::Ref<OrvanEngine::Transform>& transform, int32_t a, int32_t b, int32_t c) = 0;
    virtual void Stop(int32_t effectId, Character& character) = 0;
};

// Drives one strike record by the frame time; set by the code that adds it.
class StrikeTicker : public OrvanEngine::MonoBehaviour
{
public:
    void set_Strike(std::shared_ptr<StrikeRecord> strike) { m_Strike = std::move(strike); }
    const std::shared_ptr<StrikeRecord>& get_Strike() const { return m_Strike; }
    void Update();

private:
    std::shared_ptr<StrikeRecord> m_Strike;
};

void RegisterStrikeTickerClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
