#pragma once
// What the interface style and the stat descriptor table need of the screens'
// sprite cache, the reward ceremony presenter and the reward record: the
// smallest interfaces those subsystems implement, published here. One not
// published yet reads as the null-reference error where it is needed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Game/Config/SpriteRef.h"
#include "Game/Events/GameEventList.h"
#include "ScriptApi/Object.h"

namespace Game
{
struct ContentDefinition;

// The sprite cache: the loaded sprite a reference names (null when its sheet has none).
class ILoadedSprites
{
public:
    virtual ~ILoadedSprites() = default;
    virtual OrvanEngine::Ref<OrvanEngine::Object> GetLoadedSpriteByRef(const SpriteRef& sprite) = 0;
};

// The ceremony presenter: the amount text it shows for a definition (none or empty: no amount).
class IRewardAmountTexts
{
public:
    virtual ~IRewardAmountTexts() = default;
    virtual std::optional<std::string> GetAmountText(const ContentDefinition& definition) = 0;
};

// The reward record's parts its presentation is chosen by.
class IRewardFrameFacts
{
public:
    virtual ~IRewardFrameFacts() = default;
    virtual int32_t GetType(const Reward& reward) = 0;
    virtual std::string GetSourceId(const Reward& reward) = 0;
    virtual int32_t GetFrameKind(const Reward& reward) = 0;
};

struct PresentationSeams
{
    static std::shared_ptr<ILoadedSprites>& Sprites();
    static std::shared_ptr<IRewardAmountTexts>& AmountTexts();
    static std::shared_ptr<IRewardFrameFacts>& RewardFrames();
};
} // namespace Game
