#pragma once
// Small scene components and records of the utilities layer: a box-shaped area
// marker, a catalogue asset looked up by kind, a component that removes its own
// object, a component that moves a named child once, one that faces back along
// its way, the event entries the online operations collect in batches, a
// service whose gameplay handlers do nothing, a reward line of a promotion, the
// platform's icon badge and rating prompt, a count-scaled balance value and the
// scene markers' shared layout.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/GameEvents.h"
#include "Game/Utilities/EventEntries.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class BoxArea : public OrvanEngine::MonoBehaviour
{
public:
    float angle = 90.0f;
    float spacing = 0.009f;
    int32_t layers = -1;
    // The axis-aligned world bounds of the object's own scaled, turned unit box.
    OrvanEngine::Bounds GetWorldBounds() const;
    // The editor's gizmo pass: that box as a wire cube.
    void DrawGizmo();
};

class KindValueCatalog : public OrvanEngine::ScriptableObject
{
public:
    struct Entry
    {
        int32_t kind = 0;
        int32_t value = 0;
    };
    OrvanEngine::Ref<OrvanEngine::Array<Entry>> entries;
    static constexpr const char* kMissingFormat = "No catalogue entry of kind {0}";
    // The first entry of the kind; none (and one logged error) without one.
    std::optional<Entry> Find(int32_t kind) const;
};

class SelfDestroyer : public OrvanEngine::MonoBehaviour
{
public:
    void DestroySelf();
};

class ChildOffsetPlacer : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Vector2 offset{0.0f, 0.0f};
    bool applied = false;
    static constexpr const char* kChildSuffix = "Content";
    void Apply();
    void Start() { Apply(); }
};

class MotionFacing : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Vector3 lastPosition{0.0f, 0.0f, 0.0f};
    void Start();
    void Update();
};

// The operations the event sink is reached through.
class IEventSinkService
{
public:
    virtual ~IEventSinkService() = default;
    virtual OrvanEngine::Enumerator Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void Subscribe() = 0;
    virtual void Unsubscribe() = 0;
};

// The child the sink keeps under its transform.
class EventSinkRelay : public OrvanEngine::MonoBehaviour
{
};

class EventSinkService : public Core::CoroutineHost, public IEventSinkService
{
public:
    const OrvanEngine::Ref<OrvanEngine::Object>& get_Source() const { return m_Source; }
    void set_Source(OrvanEngine::Ref<OrvanEngine::Object> source) { m_Source = std::move(source); }
    const OrvanEngine::Ref<EventSinkRelay>& get_Relay() const { return m_Relay; }
    void set_Relay(OrvanEngine::Ref<EventSinkRelay> relay) { m_Relay = std::move(relay); }

    // One step: the relay child under the cached transform.
    OrvanEngine::Enumerator Initialize() override;
    void Shutdown() override;
    // Events 16, 23 and 21 of the gameplay hub, in this order.
    void Subscribe() override;
    void Unsubscribe() override;

    void OnDamageDealt(Character*, Character*, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource) {}
    void OnCharacterHealed(Character*, double, bool) {}
    void OnAttackFinished(Character*, Character*, OrvanEngine::Vector3, int32_t) {}

private:
    OrvanEngine::Ref<OrvanEngine::Object> m_Source;
    OrvanEngine::Ref<EventSinkRelay> m_Relay;
};

// A plain image widget: the sprite it shows.
class SpriteImage : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Object> sprite;
    void set_sprite(OrvanEngine::Ref<OrvanEngine::Object> value) { sprite = std::move(value); }
};

// A plain text widget.
class TextLine : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::String> text = OrvanEngine::String::New("");
    void set_text(const std::string& value) { text = OrvanEngine::String::New(value); }
};

class Item;

// The reward preview text of an offer item; promotions put theirs in place.
struct RewardPreview
{
    static std::function<std::string(const Item&)>& ItemText();
    // A missing item is the null-reference error.
    static std::string GetItemText(const Item* item);
};

class RewardItemView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<SpriteImage> icon;
    OrvanEngine::Ref<TextLine> label;
    void Show(const Item* item);
};

// The game's native functions of the home screen; a build without them does nothing.
class AppIconBadge : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kSetNumberCall = "Game.AppIconBadge::NativeSetIconBadgeNumber";
    static void SetNumber(int32_t number);
    static void SetBadge(int32_t number) { SetNumber(number); }
};

struct StoreReview
{
    static constexpr const char* kRequestCall = "Game.StoreReview::NativeRequestStoreReview";
    static constexpr const char* kAvailableCall = "Game.StoreReview::NativeIsStoreReviewAvailable";
    static void Request();
    static bool IsSupported();
    void RequestPrompt() { Request(); }
    bool IsPromptSupported() const { return IsSupported(); }
};

// The balance's base value plus its step value for each counted thing.
struct CountScaledValue
{
    int32_t count = 0;
    double Get() const;
};

// The layout both scene marker bases share; their drawing hooks draw nothing.
template <int Kind>
class SceneMarker : public OrvanEngine::MonoBehaviour
{
public:
    int32_t shape = 1;
    OrvanEngine::Vector3 offset{0.0f, 0.0f, 0.0f};
    OrvanEngine::Color colour{1.0f, 1.0f, 1.0f, 0.7f};
    void OnDrawGizmos() {}
    void OnDrawGizmosSelected() {}
};
// Markers of list cells and of gameplay objects.
class CellMarker : public SceneMarker<0>
{
};
class ObjectMarker : public SceneMarker<1>
{
};
} // namespace Game
