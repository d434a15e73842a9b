#pragma once
// Gains fly to the HUD: small pooled icons leave the screen point where the gain
// happened and arc to the counter that counts it; the counter takes the amount in
// shares as they land. A layer flies the icons, the presets say what flies where,
// and the directory finds the HUD's counters by their currency kind.
//
// The flights draw from a random stream of their own: icons launched during a
// fight leave the fight's rolls (the engine's random state) as they were.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/Generic/ObjectPool.h"
#include "Game/Hud/Hud/UiPulse.h"
#include "Game/Screens/Widgets/ScalePunch.h"
#include "Game/Screens/ScreenRecords.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::Hud
{
// A uniform stream with the engine's range rules (floats: both ends in; ints: the upper excluded).
class IconRandom
{
public:
    explicit IconRandom(uint32_t seed) : m_Stream(seed) {}
    float Range(float a, float b);
    int32_t RangeInt(int32_t min, int32_t max);

private:
    std::mt19937 m_Stream;
};

// Told once per frame in which icons of a flight landed.
using FlyingIconArrived = std::function<void(int32_t arrivedNow, int32_t iconCount, bool alternateLayer, double amount)>;

// The pooled icon: its image and a second image over it.
class FlyingIcon : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Overlay;
};

struct FlyingIconPreset
{
    double amount = 0;
    std::vector<OrvanEngine::Ref<OrvanEngine::Sprite>> sprites;
    OrvanEngine::Ref<OrvanEngine::Sprite> overlaySprite;
    OrvanEngine::Color colour{1, 1, 1, 1};
    bool grey = false;
    float startX = 0, startY = 0;
    float targetX = 0, targetY = 0;
    float scaleMin = 0.6f, scaleMax = 0.6f;
    float duration = 0.9f;
    bool alternateLayer = false;
    FlyingIconArrived onArrived;
    float spread = 0;
    bool exactCount = false;
    int32_t minCount = 0;
    OrvanEngine::Ref<OrvanEngine::Transform> target;
    // The camera of the canvas the target sits on (none for an overlay canvas).
    OrvanEngine::Ref<OrvanEngine::Camera> targetCamera;

    FlyingIconPreset() = default;
    // A copy lands where its target is now.
    FlyingIconPreset(const FlyingIconPreset& other);
    FlyingIconPreset& operator=(const FlyingIconPreset&) = default;
    void UpdateTargetScreenPoint();
};

class FlyingIconLayer : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kReferenceWidth = 1242.0f;
    static constexpr const char* kNoSpriteError = "Flying icons: a flight was launched without sprites";

    void Initialize(const OrvanEngine::Ref<OrvanEngine::Camera>& camera);
    // A flight of count icons (0 to 48) carrying amount, from start to target (screen points), in a pooled batch record.
    void Launch(const std::vector<OrvanEngine::Ref<OrvanEngine::Sprite>>& sprites, const OrvanEngine::Ref<OrvanEngine::Sprite>& overlaySprite, bool grey,
                int32_t count, bool alternateLayer, FlyingIconArrived onArrived, int32_t siblingIndex, OrvanEngine::Color colour, OrvanEngine::Vector2 start,
                OrvanEngine::Vector2 target, double amount, OrvanEngine::Vector2 durationRange, OrvanEngine::Vector2 scaleRange, float spread);
    void Update();
    // One frame of the flights, the last first.
    void Advance(float delta);
    bool IsBusy() const { return !m_Flights.empty(); }
    int32_t get_ActiveCount() const { return static_cast<int32_t>(m_Flights.size()); }
    // Icons still in the air bring nothing any more (the counters were reset from the model).
    void ClearPendingAmounts();
    // What the flights in the air still carry.
    double get_PendingAmount() const;
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Container() const { return m_Container; }
    void set_Container(const OrvanEngine::Ref<OrvanEngine::RectTransform>& container) { m_Container = container; }
    const std::vector<std::shared_ptr<FlyingIconBatch>>& get_Flights() const { return m_Flights; }
    // Where an icon of a flight is now, as a screen point.
    static OrvanEngine::Vector2 PointAt(const FlyingIconSlot& slot, int32_t easing);
    IconRandom& get_Random() { return m_Random; }

private:
    OrvanEngine::Ref<FlyingIcon> CreateIcon(int32_t siblingIndex, const std::vector<OrvanEngine::Ref<OrvanEngine::Sprite>>& sprites,
                                           const OrvanEngine::Ref<OrvanEngine::Sprite>& overlaySprite, bool grey, OrvanEngine::Color colour);
    void ReleaseIcon(FlyingIconSlot& slot);
    void Place(FlyingIconSlot& slot, OrvanEngine::Vector2 point);

    OrvanEngine::Ref<OrvanEngine::Camera> m_Camera;
    std::shared_ptr<ObjectPool<std::shared_ptr<FlyingIconBatch>>> m_FlightPool;
    std::vector<std::shared_ptr<FlyingIconBatch>> m_Flights;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Container;
    // Icons come from the menu side's icon pool; without it (a bare HUD) from one of the layer's own.
    std::shared_ptr<ObjectPool<OrvanEngine::Ref<OrvanEngine::GameObject>>> m_OwnIconPool;
    IconRandom m_Random{97u};
    uint32_t m_Launches = 0;
};

// One counter of the HUD: the amount of a currency kind, and the object its icons land on.
class CurrencyCounter : public OrvanEngine::MonoBehaviour
{
public:
    int32_t Kind = 1;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::Transform> Target;
    // Played when something arrives (each may be left out).
    OrvanEngine::Ref<UiPulse> Pulse;
    OrvanEngine::Ref<ScalePunch> FirstPunch;
    OrvanEngine::Ref<ScalePunch> SecondPunch;

    virtual ~CurrencyCounter() = default;
    // An echo of the pulse, then the first and the second scale punch.
    virtual void Punch() { PunchWith(true); }
    // The model's amount at once, less what is still in the air towards the counter.
    virtual void Refresh();
    virtual void EnableUnlimitedDisplay(double value) { m_UnlimitedFrom = value; }
    virtual void AddAmount(double amount);
    virtual OrvanEngine::Ref<OrvanEngine::Transform> GetTarget() const { return Target; }

    // Set by whoever flies icons to the counter: what has not landed yet.
    std::function<double()> InFlight;
    double get_Shown() const { return m_Shown; }
    const std::string& get_Text() const { return m_Text; }
    int32_t get_Punches() const { return m_Punches; }

protected:
    void PunchWith(bool secondPunch);
    void ShowAmount(double amount);
    // What the counter's text reads (the level bar writes its level text here).
    void SetText(std::string text);

private:
    double m_Shown = 0;
    double m_UnlimitedFrom = 0;
    std::string m_Text;
    int32_t m_Punches = 0;
};

class HudElementDirectory : public OrvanEngine::MonoBehaviour
{
public:
    // The counters below the directory's object, in their order there.
    std::vector<OrvanEngine::Ref<CurrencyCounter>> Counters;
    void Collect();

    OrvanEngine::Ref<CurrencyCounter> Find(int32_t kind) const;
    void Punch(int32_t kind);
    void Refresh(int32_t kind);
    void RefreshAll();
    void SetActive(int32_t kind, bool active);
    void EnableUnlimitedDisplay(int32_t kind, double value);
    void AddAmount(int32_t kind, double amount);
    OrvanEngine::Ref<OrvanEngine::Transform> GetTarget(int32_t kind) const;
};

class FlyingIconPresets
{
public:
    static constexpr int32_t kKeyCount = 13;
    static constexpr const char* kUnknownCurrencyPrefix = "Flying icons: no preset flies the currency ";

    FlyingIconPresets();
    FlyingIconPreset& At(int32_t key) { return m_Presets.at(static_cast<size_t>(key)); }
    // A copy for one launch; none when the preset has no target (or the key is not one).
    std::unique_ptr<FlyingIconPreset> Create(int32_t key, bool alternateLayer, const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite, double amount, float startX,
                                             float startY, float spread) const;
    void SetCallback(int32_t key, FlyingIconArrived callback);
    // 1 -> 0, 2 -> 2, 3 -> 1, 4 -> 3; any other kind raises an error naming it.
    static int32_t KeyForCurrency(int32_t kind);

private:
    std::array<FlyingIconPreset, kKeyCount> m_Presets;
};

struct IconCountRules
{
    int32_t maximum = 10;
    int32_t jitter = 4;
    bool blocking = false;
    int32_t deviceTier = 3;
};

// How many icons a gain flies, and their time and arc width, as the HUD decides them.
int32_t FlightIconCount(const FlyingIconPreset& preset, const IconCountRules& rules, IconRandom& random);
OrvanEngine::Vector2 FlightDurations(float duration, int32_t count);
float FlightSpread(float presetSpread, int32_t count, IconRandom& random);

void RegisterFlyingIconClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
