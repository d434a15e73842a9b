#pragma once
// A sample scene object that uses the small scene parts the way their users
// would: it reads a box area's world bounds, looks a kind up in a catalogue
// asset, has a self-destroyer remove its object and initialises an event sink
// through the service's interface, subscribing it to a gameplay event hub of the
// sample's own (when none is registered) and raising the three events it listens
// to; its OnGUI counts the presses and releases the GUI pass hands it. What it saw stays in public fields, so the scene's own checks read it by
// member path, and each step is logged.
#include <cstdint>
#include <string>

#include "Game/Utilities/SmallComponents.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class SmallPartsSample : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<BoxArea> area;
    OrvanEngine::Bounds areaBounds;
    OrvanEngine::Ref<KindValueCatalog> catalog;
    int32_t kind = 0;
    int32_t catalogValue = -1;
    OrvanEngine::Ref<SelfDestroyer> doomed;
    // Set once the destroyed object is gone (destruction lands at the frame's end).
    bool doomedGone = false;
    OrvanEngine::Ref<EventSinkService> sink;
    // The sink's handlers in the hub's three chains after Subscribe, the events
    // raised through them, and the handlers left after Unsubscribe.
    int32_t sinkHandlers = -1;
    int32_t sinkEventsRaised = 0;
    int32_t sinkHandlersLeft = -1;
    // Presses and releases the engine's GUI pass handed to OnGUI.
    int32_t guiPresses = 0;
    int32_t guiReleases = 0;

    void Start();
    void Update();
    void OnDestroy();
    void OnGUI();

    static constexpr const char* kPrefix = "SmallPartsSample: ";

private:
    void ExerciseSinkEvents();

    bool m_Destroying = false;
    bool m_OwnsHub = false;
};
} // namespace Game
