/*
 * Flies pooled icons across the screen to a target and reports the share of an amount each one
 * brings. FlyingIconPresets hands out a filled copy of a preset, and the free functions near the
 * end work out the icon count, durations and spread for it. Launch turns such values into a batch
 * of slots, and Advance moves them every frame, returns landed icons to their pool and calls the
 * batch's callback. The currency counters show the player's amount less what is still in flight,
 * so the number grows as icons land.
 */
#include "Game/Hud/Hud/FlyingIcons.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::Hud
{
// The ends may come in either order: Range(50, 30) yields 30 to 50. Launch and FlightSpread rely
// on this.
float IconRandom::Range(float a, float b)
{
    // 24 bits: every value of [0, 1] a float can tell apart near 1, both ends reachable.
    const float u = static_cast<float>(m_Stream() >> 8) / 16777215.0f;
    return a + (b - a) * u;
}

// The upper end is left out: RangeInt(0, 2) gives 0 or 1, and RangeInt(-3, 3) gives -3 to 2. An
// empty range returns min without drawing from the stream.
int32_t IconRandom::RangeInt(int32_t min, int32_t max)
{
    if (max <= min)
        return min;
    // Subtracted in 64 bits because the distance can exceed an int: from -2000000000 to 2000000000
    // it is 4000000000, which still fits an unsigned 32-bit value.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    return static_cast<int32_t>(static_cast<int64_t>(min) + m_Stream() % span);
}

// Written out by hand so that a copy aims at where the target is now, not where it was when the
// preset was set up. A field added to the class must be added to this list too, or copies will not
// carry it over.
FlyingIconPreset::FlyingIconPreset(const FlyingIconPreset& other)
    : amount(other.amount), sprites(other.sprites), overlaySprite(other.overlaySprite), colour(other.colour), grey(other.grey), startX(other.startX),
      startY(other.startY), targetX(other.targetX), targetY(other.targetY), scaleMin(other.scaleMin), scaleMax(other.scaleMax), duration(other.duration),
      alternateLayer(other.alternateLayer), onArrived(other.onArrived), spread(other.spread), exactCount(other.exactCount), minCount(other.minCount),
      target(other.target), targetCamera(other.targetCamera)
{
    UpdateTargetScreenPoint();
}

void FlyingIconPreset::UpdateTargetScreenPoint()
{
    // Without a target object the point set by hand stays in force.
    if (!target)
        return;
    const OrvanEngine::Vector2 p = OrvanEngine::RectTransformUtility::WorldToScreenPoint(targetCamera, target->get_position());
    targetX = p.x;
    targetY = p.y;
}

namespace
{
class FlightFactory final : public IPoolFactory<std::shared_ptr<FlyingIconBatch>>
{
public:
    std::shared_ptr<FlyingIconBatch> Create() override { return std::make_shared<FlyingIconBatch>(); }
    void ReleaseResources() override {}
    void Recycle(const std::shared_ptr<FlyingIconBatch>& flight) override
    {
        // Dropping the callback also lets go of whatever it captured, so an idle batch in the pool
        // keeps nothing alive.
        flight->onArrived = nullptr;
        flight->Clear();
    }
    // Nothing to do, as the shared pointer frees the batch.
    void Destroy(const std::shared_ptr<FlyingIconBatch>&) override {}
};

using IconPool = ObjectPool<OrvanEngine::Ref<OrvanEngine::GameObject>>;

// Used only for the layer's own pool, when no shared icon pool is registered.
constexpr const char* kFlyingIconPrefab = "Ui/FlyingIcon";
} // namespace

void FlyingIconLayer::Initialize(const OrvanEngine::Ref<OrvanEngine::Camera>& camera)
{
    m_Camera = camera;
    // Null when the layer's transform is not a RectTransform; icons are then neither parented nor
    // placed.
    m_Container = get_transform().As<OrvanEngine::RectTransform>();
    m_FlightPool = std::make_shared<ObjectPool<std::shared_ptr<FlyingIconBatch>>>(std::make_shared<FlightFactory>(), 1, PoolGrowth::AddOne, false);
}

// Takes an icon from the registered pool, or from a private one made on first need, and dresses it
// completely. A pooled icon still carries the look of its last flight, so the sprite, colour,
// material and overlay state are all written again.
OrvanEngine::Ref<FlyingIcon> FlyingIconLayer::CreateIcon(int32_t siblingIndex, const std::vector<OrvanEngine::Ref<OrvanEngine::Sprite>>& sprites,
                                                         const OrvanEngine::Ref<OrvanEngine::Sprite>& overlaySprite, bool grey, OrvanEngine::Color colour)
{
    std::shared_ptr<IconPool> pool = Ui::ServiceRegistry::Get<IconPool>(Ui::UiService::FlyingIconPool);
    if (!pool)
    {
        if (!m_OwnIconPool)
            m_OwnIconPool = std::make_shared<IconPool>(std::make_shared<Ui::CellPoolFactory>(kFlyingIconPrefab, Core::Layers::Layer00), 1, PoolGrowth::AddOne, false);
        pool = m_OwnIconPool;
    }
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = pool->Get();
    OrvanEngine::Ref<FlyingIcon> icon = go->GetComponent<FlyingIcon>();
    if (!icon)
        icon = go->AddComponent<FlyingIcon>();
    const OrvanEngine::Ref<OrvanEngine::Transform> t = go->get_transform();
    if (m_Container)
        t->SetParent(m_Container, false);
    // -1 puts the icon on top of its siblings; any other negative index is raised to 0, the
    // bottom.
    if (siblingIndex == -1)
        t->SetAsLastSibling();
    else
        t->SetSiblingIndex(std::max(0, siblingIndex));
    OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
    // An empty list is logged but the icon is still made, with no sprite, so its share of the
    // amount arrives all the same.
    if (sprites.empty())
        LogError(kNoSpriteError);
    else
        sprite = sprites[static_cast<size_t>(m_Random.RangeInt(0, static_cast<int32_t>(sprites.size())))];
    // A null material is set on purpose when the icon is not grey: it takes off the disabled
    // material an earlier flight may have left.
    const OrvanEngine::Ref<OrvanEngine::Material> material = grey ? Ui::ServiceRegistry::get_DisabledMaterial() : OrvanEngine::Ref<OrvanEngine::Material>();
    if (icon->Icon)
    {
        icon->Icon->set_sprite(sprite);
        icon->Icon->set_color(colour);
        icon->Icon->set_material(material);
    }
    if (icon->Overlay)
    {
        icon->Overlay->set_sprite(overlaySprite);
        // Off, not merely disabled, without an overlay: an inactive object is not moved with the icon.
        icon->Overlay->get_gameObject()->SetActive(static_cast<bool>(overlaySprite));
        if (overlaySprite)
        {
            icon->Overlay->set_color(colour);
            icon->Overlay->set_material(material);
        }
    }
    go->SetActive(true);
    return icon;
}

void FlyingIconLayer::ReleaseIcon(FlyingIconSlot& slot)
{
    if (const OrvanEngine::Ref<FlyingIcon> icon = slot.icon.As<FlyingIcon>())
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = icon->get_gameObject();
        std::shared_ptr<IconPool> pool = Ui::ServiceRegistry::Get<IconPool>(Ui::UiService::FlyingIconPool);
        if (!pool)
            pool = m_OwnIconPool;
        if (pool && go)
            pool->Release(go);
        else if (go)
            go->SetActive(false);
    }
    // The slot stays in its batch until the last icon has landed, so its references are cleared
    // here; the icon may already be flying for another batch.
    slot.icon = nullptr;
    slot.transform = nullptr;
}

void FlyingIconLayer::Place(FlyingIconSlot& slot, OrvanEngine::Vector2 point)
{
    if (!slot.transform)
        return;
    OrvanEngine::Vector3 world;
    // The screen point is projected onto the container's plane. If that fails, the icon stays
    // where it is for this frame.
    if (m_Container && OrvanEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(m_Container, point, m_Camera, world))
        slot.transform->set_position(world);
}

// Starts a batch and returns at once; Advance does the flying. All the random values come from one
// stream in a fixed order, so moving or adding a draw changes every later one.
void FlyingIconLayer::Launch(const std::vector<OrvanEngine::Ref<OrvanEngine::Sprite>>& sprites, const OrvanEngine::Ref<OrvanEngine::Sprite>& overlaySprite,
                             bool grey, int32_t count, bool alternateLayer, FlyingIconArrived onArrived, int32_t siblingIndex, OrvanEngine::Color colour,
                             OrvanEngine::Vector2 start, OrvanEngine::Vector2 target, double amount, OrvanEngine::Vector2 durationRange,
                             OrvanEngine::Vector2 scaleRange, float spread)
{
    // Passes on the camera already held, so a launch before Initialize gets its pool without
    // losing the camera.
    if (!m_FlightPool)
        Initialize(m_Camera);
    std::shared_ptr<FlyingIconBatch> flight = m_FlightPool->Get();
    // The count clamped to 0..48 and whole shares, what is left to the last one: the flight carries the whole amount.
    flight->Prepare(count, amount);
    const float width = static_cast<float>(OrvanEngine::Screen::get_width());
    for (int32_t i = 0; i < flight->count; ++i)
    {
        FlyingIconSlot& slot = flight->Slot(i);
        const OrvanEngine::Ref<FlyingIcon> icon = CreateIcon(siblingIndex, sprites, overlaySprite, grey, colour);
        slot.icon = icon;
        slot.transform = icon->get_transform();
        const float scale = m_Random.Range(scaleRange.x, scaleRange.y);
        slot.transform->set_localScale(OrvanEngine::Vector3(scale, scale, scale));
        slot.startX = start.x, slot.startY = start.y;
        slot.endX = target.x, slot.endY = target.y;
        Place(slot, start);
        // A lone icon flies upright. The identity has to be set, because the pooled object may
        // still have the tilt of an earlier flight.
        if (flight->count == 1)
            slot.transform->set_localRotation(OrvanEngine::Quaternion::get_identity());
        else
            slot.transform->set_localRotation(OrvanEngine::Quaternion::Euler(0, 0, m_Random.Range(-10.0f, 10.0f)));
        // The arc bends to one side of the straight line, by up to the spread (in the reference width's pixels).
        const OrvanEngine::Vector2 d = target - start;
        const bool left = m_Random.RangeInt(0, 2) == 1;
        // Both choices are the path turned by a quarter: for a path of (300, 400), left is (-400,
        // 300) and right is (400, -300). Scaled to length 1, left becomes (-0.8, 0.6) before the
        // random length is applied.
        OrvanEngine::Vector2 p = left ? OrvanEngine::Vector2(-d.y, d.x) : OrvanEngine::Vector2(d.y, -d.x);
        // The width ratio keeps the bend in proportion: on a screen twice the reference width, a
        // spread of 100 allows up to 200 pixels.
        p = p.get_normalized() * m_Random.Range(0.0f, width / kReferenceWidth * spread);
        slot.arcX = p.x;
        // The sign of p.x does not matter, since Range takes its ends in either order.
        slot.arcY = m_Random.Range(p.x, -p.x);
        slot.duration = m_Random.Range(durationRange.x, durationRange.y);
        slot.elapsed = 0;
        slot.arrived = false;
    }
    flight->callbackFlag = alternateLayer;
    flight->onArrived = std::move(onArrived);
    flight->serial = ++m_Launches;
    m_Flights.push_back(std::move(flight));
}

// Adds a sideways arc to a straight line. The sine is 0 at the start, 1 halfway and 0 again at the
// end, so the arc never moves the two end points. Easing shapes only the progress along the line;
// the arc follows plain time. A duration of 0 or less counts as finished.
OrvanEngine::Vector2 FlyingIconLayer::PointAt(const FlyingIconSlot& slot, int32_t easing)
{
    const float t = slot.duration > 0.0f ? std::clamp(slot.elapsed / slot.duration, 0.0f, 1.0f) : 1.0f;
    const float e = Easing::Evaluate(easing, t);
    return OrvanEngine::Vector2::Lerp(OrvanEngine::Vector2(slot.startX, slot.startY), OrvanEngine::Vector2(slot.endX, slot.endY), e) +
           OrvanEngine::Vector2(slot.arcX, slot.arcY) * std::sin(t * 3.14159265f);
}

void FlyingIconLayer::Update() { Advance(OrvanEngine::Time::get_unscaledDeltaTime()); }

void FlyingIconLayer::Advance(float delta)
{
    // Goes from the back, so erasing a finished batch does not shift those still to be visited. A
    // batch launched by a callback is appended behind this index and first moves at the next call.
    for (size_t k = m_Flights.size(); k-- > 0;)
    {
        // The callback may launch a flight of its own: hold this one.
        const std::shared_ptr<FlyingIconBatch> flight = m_Flights[k];
        int32_t arrivedNow = 0;
        double sum = 0;
        bool all = true;
        for (int32_t i = 0; i < flight->count; ++i)
        {
            FlyingIconSlot& slot = flight->Slot(i);
            if (slot.arrived)
                continue;
            slot.elapsed += delta;
            Place(slot, PointAt(slot, flight->easing));
            // An icon whose time is exactly up is drawn on its target for this frame and lands on
            // a later one.
            if (slot.duration < slot.elapsed)
            {
                slot.arrived = true;
                ReleaseIcon(slot);
                // Shares are paid in order of landing, not by slot: durations differ, so slot 4
                // may land first and bring the first share. The last share, which holds the
                // remainder, thus comes with the last icon.
                if (flight->arrivedCount < static_cast<int32_t>(flight->amounts.size()))
                    sum += flight->amounts[static_cast<size_t>(flight->arrivedCount)];
                ++flight->arrivedCount;
                ++arrivedNow;
            }
            else
                all = false;
        }
        // One call covers all icons of the batch that landed in this frame. They are already
        // counted as arrived, so a counter refreshed inside the callback no longer holds their
        // amounts back.
        if (arrivedNow > 0 && flight->onArrived)
            flight->onArrived(arrivedNow, flight->count, flight->callbackFlag, sum);
        if (all)
        {
            // Searched for again instead of using an earlier position, because the callback may
            // have changed the list. The batch goes back to the pool only now, after its last
            // callback.
            const auto at = std::find(m_Flights.begin(), m_Flights.end(), flight);
            if (at != m_Flights.end())
                m_Flights.erase(at);
            if (m_FlightPool)
                m_FlightPool->Release(flight);
        }
    }
}

// Sets the shares to zero but keeps the icons flying: they still land and still call back, with a
// sum of 0 for the cleared part.
void FlyingIconLayer::ClearPendingAmounts()
{
    for (const std::shared_ptr<FlyingIconBatch>& flight : m_Flights)
        std::fill(flight->amounts.begin(), flight->amounts.end(), 0.0);
}

// Adds up the shares not yet paid: with shares 3, 3 and 4 and one icon landed, 7 is pending.
double FlyingIconLayer::get_PendingAmount() const
{
    double pending = 0;
    for (const std::shared_ptr<FlyingIconBatch>& flight : m_Flights)
        for (size_t i = static_cast<size_t>(std::max(0, flight->arrivedCount)); i < flight->amounts.size(); ++i)
            pending += flight->amounts[i];
    return pending;
}

void CurrencyCounter::PunchWith(bool secondPunch)
{
    ++m_Punches;
    if (Pulse)
        Pulse->PulseOnce();
    if (FirstPunch)
        FirstPunch->Play();
    if (secondPunch && SecondPunch)
        SecondPunch->Play();
}

void CurrencyCounter::ShowAmount(double amount)
{
    // The raw amount is kept even when the unlimited text is shown, because AddAmount continues
    // from it.
    m_Shown = amount;
    // A value at the unlimited mark (the largest double, from a save) reads as the unlimited text.
    SetText(m_UnlimitedFrom > 0.0 && !(amount < m_UnlimitedFrom) ? FormatCounter(std::numeric_limits<double>::infinity()) : FormatCounter(amount));
}

void CurrencyCounter::SetText(std::string text)
{
    // The same text is not set again, which spares a new engine string and a label update.
    if (text == m_Text)
        return;
    m_Text = std::move(text);
    if (Label)
        Label->set_text(OrvanEngine::String::New(m_Text));
}

// Shows what the player owns less what is still flying: 500 owned with 120 in flight reads 380.
// With no game or no player it shows 0.
void CurrencyCounter::Refresh()
{
    double amount = 0;
    if (IGameModel* model = ServiceRegistry::get_Game())
        if (Player* player = model->get_Player())
            amount = player->GetCurrency(static_cast<CurrencyKind>(Kind));
    const double inFlight = InFlight ? InFlight() : 0.0;
    // Infinity minus infinity would be NaN, so when either value is not finite the owned amount is
    // shown as it is.
    ShowAmount(std::isfinite(amount) && std::isfinite(inFlight) ? amount - inFlight : amount);
}

// Changes only the number on display, not the player's currency; the next Refresh replaces it.
void CurrencyCounter::AddAmount(double amount)
{
    if (std::isfinite(amount))
        ShowAmount(m_Shown + amount);
}

// Gathers the counters below this object, inactive ones included. The list is a snapshot: a
// counter added later is not found until this runs again.
void HudElementDirectory::Collect()
{
    Counters.clear();
    const OrvanEngine::ObjectArray<CurrencyCounter> found = get_gameObject()->GetComponentsInChildren<CurrencyCounter>(true);
    if (!found)
        return;
    for (int32_t i = 0; i < found.Length(); ++i)
        Counters.push_back(found[i]);
}

// The first match wins if two counters share a kind. The methods below that take a kind do nothing
// when it has no counter.
OrvanEngine::Ref<CurrencyCounter> HudElementDirectory::Find(int32_t kind) const
{
    for (const OrvanEngine::Ref<CurrencyCounter>& counter : Counters)
        if (counter && counter->Kind == kind)
            return counter;
    return nullptr;
}

void HudElementDirectory::Punch(int32_t kind)
{
    if (const OrvanEngine::Ref<CurrencyCounter> c = Find(kind))
        c->Punch();
}

void HudElementDirectory::Refresh(int32_t kind)
{
    if (const OrvanEngine::Ref<CurrencyCounter> c = Find(kind))
        c->Refresh();
}

void HudElementDirectory::RefreshAll()
{
    for (const OrvanEngine::Ref<CurrencyCounter>& counter : Counters)
        if (counter)
            counter->Refresh();
}

void HudElementDirectory::SetActive(int32_t kind, bool active)
{
    if (const OrvanEngine::Ref<CurrencyCounter> c = Find(kind))
        c->get_gameObject()->SetActive(active);
}

void HudElementDirectory::EnableUnlimitedDisplay(int32_t kind, double value)
{
    if (const OrvanEngine::Ref<CurrencyCounter> c = Find(kind))
        c->EnableUnlimitedDisplay(value);
}

void HudElementDirectory::AddAmount(int32_t kind, double amount)
{
    if (const OrvanEngine::Ref<CurrencyCounter> c = Find(kind))
        c->AddAmount(amount);
}

OrvanEngine::Ref<OrvanEngine::Transform> HudElementDirectory::GetTarget(int32_t kind) const
{
    const OrvanEngine::Ref<CurrencyCounter> c = Find(kind);
    return c ? c->GetTarget() : nullptr;
}

// Fills in only sizes, times and the least icon count. The targets are not set here, and Create
// returns null for a key until it has one.
FlyingIconPresets::FlyingIconPresets()
{
    // Key 0: coins, to counter 1, at least three icons.
    FlyingIconPreset& coins = m_Presets[0];
    coins.scaleMin = coins.scaleMax = 0.5f;
    coins.duration = 0.6f;
    coins.minCount = 3;
    FlyingIconPreset& gems = m_Presets[1];
    gems.scaleMin = 0.23f;
    gems.scaleMax = 0.32f;
    gems.duration = 0.7f;
    for (int32_t key : {2, 3, 4, 5})
    {
        m_Presets[static_cast<size_t>(key)].scaleMin = m_Presets[static_cast<size_t>(key)].scaleMax = 0.4f;
        m_Presets[static_cast<size_t>(key)].duration = 0.8f;
    }
}

std::unique_ptr<FlyingIconPreset> FlyingIconPresets::Create(int32_t key, bool alternateLayer, const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite, double amount,
                                                            float startX, float startY, float spread) const
{
    if (key < 0 || key >= kKeyCount || !m_Presets[static_cast<size_t>(key)].target)
        return nullptr;
    // The copy takes a fresh screen point from the target. The changes below touch only the copy,
    // so the table entry stays as it was for the next flight.
    auto preset = std::make_unique<FlyingIconPreset>(m_Presets[static_cast<size_t>(key)]);
    preset->amount = amount;
    preset->startX = startX;
    preset->startY = startY;
    preset->alternateLayer = alternateLayer;
    // A negative spread means that the preset's own value is kept.
    if (spread >= 0.0f)
        preset->spread = spread;
    // The given sprite replaces the preset's whole list, so each icon of the flight looks the
    // same.
    if (sprite)
        preset->sprites = {sprite};
    return preset;
}

// Presets already handed out keep the callback they were copied with.
void FlyingIconPresets::SetCallback(int32_t key, FlyingIconArrived callback)
{
    if (key >= 0 && key < kKeyCount)
        m_Presets[static_cast<size_t>(key)].onArrived = std::move(callback);
}

// The keys do not follow the order of the kinds: 2 and 3 lead to keys 2 and 1. A kind without a
// key throws.
int32_t FlyingIconPresets::KeyForCurrency(int32_t kind)
{
    switch (kind)
    {
    case 1: return 0;
    case 2: return 2;
    case 3: return 1;
    case 4: return 3;
    default: ThrowArgument(std::string(kUnknownCurrencyPrefix) + EnumText(static_cast<CurrencyKind>(kind)));
    }
}

// Turns an amount into a number of icons. With 250, a maximum of 20 and a jitter of 3 the count is
// 17 to 22, as RangeInt leaves out its upper end. An exact count skips this cap but not the cuts
// below.
int32_t FlightIconCount(const FlyingIconPreset& preset, const IconCountRules& rules, IconRandom& random)
{
    // An amount beyond what an int holds (or not a number) flies the most icons a flight takes.
    const double amount = std::isfinite(preset.amount) ? std::clamp(preset.amount, 0.0, 1.0e6) : 1.0e6;
    int32_t count = static_cast<int32_t>(amount);
    if (!preset.exactCount && count > rules.maximum)
        count = rules.maximum + random.RangeInt(-rules.jitter, rules.jitter);
    // Applied before the cuts, so the result can end up lower: a minimum of 3 becomes 2 when
    // blocking.
    if (count < preset.minCount)
        count = preset.minCount;
    // The cuts build on each other and never go below 1: 20 icons become 15 when blocking, then 11
    // on device tier 2 or 8 on tier 1.
    const auto cut = [](int32_t c, double factor) { return std::max(1, static_cast<int32_t>(std::nearbyint(c * factor))); };
    if (rules.blocking)
        count = cut(count, 0.75);
    if (rules.deviceTier == 2)
        count = cut(count, 0.75);
    else if (rules.deviceTier == 1)
        count = cut(count, 0.5);
    return count;
}

// Several icons get a range so that they land one after another: 0.6 seconds becomes 0.48 to 0.84.
// A single icon keeps the exact time.
OrvanEngine::Vector2 FlightDurations(float duration, int32_t count)
{
    return count < 2 ? OrvanEngine::Vector2(duration, duration) : OrvanEngine::Vector2(duration * 0.8f, duration * 1.4f);
}

// A spread set in the preset wins and draws nothing from the stream. Otherwise it grows with the
// count: one icon gets 32 to 52, ten icons get 140 to 640.
float FlightSpread(float presetSpread, int32_t count, IconRandom& random)
{
    if (presetSpread > 0.0f)
        return presetSpread;
    return count < 2 ? 2.0f * count + random.Range(50.0f, 30.0f) : 4.0f * count + random.Range(100.0f, 600.0f);
}

void RegisterFlyingIconClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<FlyingIcon>("Game", "FlyingIcon").Base<MonoBehaviour>().Field("Icon", &FlyingIcon::Icon).Field("Overlay", &FlyingIcon::Overlay);
    img.Class<FlyingIconLayer>("Game", "FlyingIconLayer").Base<MonoBehaviour>().Method("Update", &FlyingIconLayer::Update);
    img.Class<CurrencyCounter>("Game", "CurrencyCounter")
        .Base<MonoBehaviour>()
        .Field("Kind", &CurrencyCounter::Kind)
        .Field("Label", &CurrencyCounter::Label)
        .Field("Target", &CurrencyCounter::Target)
        .Field("Pulse", &CurrencyCounter::Pulse)
        .Field("FirstPunch", &CurrencyCounter::FirstPunch)
        .Field("SecondPunch", &CurrencyCounter::SecondPunch);
    img.Class<HudElementDirectory>("Game", "HudElementDirectory").Base<MonoBehaviour>();
}
} // namespace Game::Hud
