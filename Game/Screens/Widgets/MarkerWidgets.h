#pragma once
// Small components of screen prefabs: a particle player on real time (it keeps
// moving while the game's time scale is 0), a label with an on and an off object,
// an item list, a view that records its items' places, and a plain marker.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Screens/Widgets/ShowHideWidget.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class UnscaledParticlePlayer : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
    void Play() { m_Playing = true; }
    // Stopped, rewound to its start and emptied: the next play starts from the beginning.
    void Stop();
    bool get_IsPlaying() const { return m_Playing; }
    void Update();
    // One frame of real time while playing.
    void Step(float unscaledDeltaTime);
    const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& get_Particles() const { return m_Particles; }

private:
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> m_Particles;
    bool m_Playing = false;
};

class LabelStateWidget : public ShowHideWidget
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::GameObject> OffObject;
    OrvanEngine::Ref<OrvanEngine::GameObject> OnObject;

    void SetText(const std::string& text);
    // Exactly one of the two objects shows.
    void SetState(bool on);
};

class ItemListWidget : public OrvanEngine::MonoBehaviour
{
public:
    std::vector<OrvanEngine::Ref<OrvanEngine::Component>> Items;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::Component> Extra;

    int32_t get_Count() const { return static_cast<int32_t>(Items.size()); }
    // The list's own bounds check: an index outside it is the index-out-of-range error.
    const OrvanEngine::Ref<OrvanEngine::Component>& GetItem(int32_t index) const { return Items.at(static_cast<size_t>(index)); }
    void SetLabel(const std::string& text);
};

class PositionRecordingView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> Particles;
    std::vector<OrvanEngine::Ref<OrvanEngine::Transform>> ListedItems;
    int32_t Value = 0;
    OrvanEngine::Ref<OrvanEngine::Component> First, Second, Third, Fourth;
    OrvanEngine::Vector4 Area{};

    // Recorded position i is listed item i's local position at start-up.
    void Start();
    void StopEffect();
    const std::vector<OrvanEngine::Vector3>& get_RecordedPositions() const { return m_Recorded; }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Rect() const { return m_Rect; }
    void set_Rect(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect) { m_Rect = rect; }

private:
    std::vector<OrvanEngine::Vector3> m_Recorded;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
};

// Marks its object for the screen that looks it up.
class MarkerBehaviour : public OrvanEngine::MonoBehaviour
{
};
} // namespace Game
