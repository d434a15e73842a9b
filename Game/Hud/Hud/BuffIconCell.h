#pragma once
// One icon of the HUD's buff row: the buff's icon, a clock that fills as the buff
// runs out, and a caption with its stack count or percentage. Cells are pooled:
// the menu side's set-up makes the pool, the HUD takes a cell per shown buff of
// the active hero and gives it back when the buff goes.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Generic/ObjectPool.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Buff;
class BuffService;
} // namespace Game

namespace Game::Hud
{
// What the cell shows of a buff: the clock's fill and the caption (empty: hidden).
float BuffClockFill(bool permanent, float remaining, float duration);
// stacks: the buff service's count of the source's buffs; summed: their summed amount.
std::string BuffCaption(bool showsStacks, bool showsPercent, int32_t stacks, float summed, float amount, float multiplier);

class BuffIconCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Ui/HudBuffIcon";
    static constexpr const char* kSheet = "HudSheet";

    // Set in the prefab.
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ClockFill;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Caption;

    void Awake();
    // The cell holds the buff weakly: one the service has dropped shows nothing.
    void Bind(const std::shared_ptr<Buff>& buff);
    void Unbind();
    void Update();
    // The clock and the caption, from the buff and the service's counts.
    void Refresh(const BuffService* service);

    std::shared_ptr<Buff> get_Buff() const { return m_Buff.lock(); }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Rect() const { return m_Rect; }
    float get_Fill() const { return m_Fill; }
    const std::string& get_CaptionText() const { return m_Caption; }

private:
    std::weak_ptr<Buff> m_Buff;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    float m_Fill = 0;
    std::string m_Caption;
};

// The pool's factory: a cell from the prefab, inactive, under the persistent root.
class BuffIconCellFactory final : public IPoolFactory<OrvanEngine::Ref<BuffIconCell>>
{
public:
    BuffIconCellFactory(std::string path, int32_t layer) : m_Objects(std::move(path), layer) {}
    OrvanEngine::Ref<BuffIconCell> Create() override;
    void ReleaseResources() override { m_Objects.ReleaseResources(); }
    void Recycle(const OrvanEngine::Ref<BuffIconCell>& cell) override;
    void Destroy(const OrvanEngine::Ref<BuffIconCell>& cell) override;

private:
    Ui::CellPoolFactory m_Objects;
};

using BuffIconPool = ObjectPool<OrvanEngine::Ref<BuffIconCell>>;

// The run's pool (size 8, growth 1, no prewarm), made by the menu side's set-up.
struct BuffIconPools
{
    static constexpr int32_t kSize = 8;
    static std::shared_ptr<BuffIconPool>& Current();
    static std::shared_ptr<BuffIconPool> Make(int32_t layer);
};

void RegisterBuffIconClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
