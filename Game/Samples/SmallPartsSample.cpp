/*
 * Start goes through up to four scene references in turn, skipping those left empty, and puts what
 * each one answers into public fields and the log. The event sink is driven through a gameplay hub
 * taken from the service registry; if the registry has none, the sample registers its own and
 * remembers that, so that OnDestroy clears it again. Destruction and GUI input show up later, so
 * Update and OnGUI pick up those results. Within the sink run the order is fixed: register a hub,
 * subscribe, count, raise, unsubscribe, count again.
 */
#include "Game/Samples/SmallPartsSample.h"

#include <cstdio>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
void SmallPartsLog(const std::string& text) { OrvanEngine::Debug::Log(OrvanEngine::String::New(SmallPartsSample::kPrefix + text)); }

std::string VectorText(const OrvanEngine::Vector3& v)
{
    // Trailing zeros go first, then a bare point: 2.500 gives "2.5" and 100.000 gives "100." and
    // then "100", the point shielding the zeros before it. A value such as -0.0001 prints as
    // "-0.000", is cut to "-0" and comes out as "0".
    auto number = [](float f) {
        // Three decimals: the turned corners carry rounding noise in the last bits.
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(f));
        std::string s = text;
        s.erase(s.find_last_not_of('0') + 1);
        if (s.ends_with('.'))
            s.pop_back();
        return s == "-0" ? std::string("0") : s;
    };
    return "(" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ")";
}
// A plain gameplay hub that can tell how many handlers its sink events hold.
class SmallPartsEventHub final : public IGameEvents
{
public:
    // One sum over three chains, so a handler left behind in any of them keeps the result above 0.
    int32_t SinkHandlers() const { return m_Chains.DamageDealt.Count() + m_Chains.CharacterHealed.Count() + m_Chains.AttackFinished.Count(); }

protected:
    GameEventChains& EventChains() override { return m_Chains; }

private:
    GameEventChains m_Chains;
};
} // namespace

void SmallPartsSample::ExerciseSinkEvents()
{
    // Stays null when a hub is already registered. The handler counts are then not taken, and
    // their default of -1 reads as "not measured" rather than as zero.
    std::shared_ptr<SmallPartsEventHub> own;
    if (!ServiceRegistry::get_Events())
    {
        own = std::make_shared<SmallPartsEventHub>();
        // Registered before the lookup below, which dereferences the registry's hub without a
        // check, and before Subscribe, so that the sink can find it.
        ServiceRegistry::set_Events(own);
        m_OwnsHub = true;
    }
    IGameEvents& events = *ServiceRegistry::get_Events();
    IEventSinkService& service = *sink;
    service.Subscribe();
    if (own)
        sinkHandlers = own->SinkHandlers();
    // The participants are null here and in the next two events, so handlers on the hub have to
    // cope with missing ones.
    events.RaiseDamageDealt(nullptr, nullptr, OrvanEngine::Vector3(0, 0, 0), 12.5, false, false, false, HitKind(), SkillKind(), HitSource());
    // Counts raises, not handler calls: one run adds three even if nothing is subscribed.
    ++sinkEventsRaised;
    events.RaiseCharacterHealed(nullptr, 4.0, false);
    ++sinkEventsRaised;
    events.RaiseAttackFinished(nullptr, nullptr, OrvanEngine::Vector3(0, 0, 0), 1);
    ++sinkEventsRaised;
    service.Unsubscribe();
    if (own)
        sinkHandlersLeft = own->SinkHandlers();
    SmallPartsLog("event sink handlers " + std::to_string(sinkHandlers) + ", events raised " + std::to_string(sinkEventsRaised) + ", handlers left " +
                  std::to_string(sinkHandlersLeft));
}

void SmallPartsSample::Start()
{
    if (area)
    {
        areaBounds = area->GetWorldBounds();
        SmallPartsLog("area " + area->get_gameObject()->get_name()->ToUTF8() + " centre " + VectorText(areaBounds.get_center()) + " size " +
                      VectorText(areaBounds.get_size()));
    }
    if (catalog)
    {
        // A kind without an entry leaves catalogValue as it was, -1 by default, and the log line
        // shows that value.
        if (const std::optional<KindValueCatalog::Entry> entry = catalog->Find(kind))
            catalogValue = entry->value;
        SmallPartsLog("catalogue kind " + std::to_string(kind) + " value " + std::to_string(catalogValue));
    }
    if (doomed)
    {
        // The name is read and logged before the object is told to destroy itself.
        SmallPartsLog("destroying " + doomed->get_gameObject()->get_name()->ToUTF8());
        doomed->DestroySelf();
        // Lets Update tell a reference that became empty through destruction from one that was
        // never assigned.
        m_Destroying = true;
    }
    if (sink)
    {
        // The sink is reached through its service interface, as its users do.
        IEventSinkService& service = *sink;
        // Start does not wait for this routine to finish; the relay's name and the events below
        // follow in the same call.
        StartCoroutine(service.Initialize());
        SmallPartsLog(std::string("event sink relay ") + (sink->get_Relay() ? sink->get_Relay()->get_gameObject()->get_name()->ToUTF8() : "missing"));
        ExerciseSinkEvents();
    }
}

void SmallPartsSample::OnDestroy()
{
    // A hub registered by someone else is left in place, as other users may still depend on it.
    if (m_OwnsHub)
        ServiceRegistry::ClearEvents();
    m_OwnsHub = false;
}

void SmallPartsSample::OnGUI()
{
    const OrvanEngine::Ref<OrvanEngine::Event> e = OrvanEngine::Event::get_current();
    if (!e)
        return;
    const OrvanEngine::EventType type = e->get_type();
    if (type == OrvanEngine::EventType::MouseDown)
    {
        ++guiPresses;
        const OrvanEngine::Vector2 at = e->get_mousePosition();
        SmallPartsLog("GUI press " + std::to_string(guiPresses) + " at (" + std::to_string(static_cast<int>(at.x)) + ", " +
                      std::to_string(static_cast<int>(at.y)) + ")");
    }
    else if (type == OrvanEngine::EventType::MouseUp)
    {
        ++guiReleases;
        SmallPartsLog("GUI release " + std::to_string(guiReleases));
    }
}

void SmallPartsSample::Update()
{
    // Waits for the reference to test empty after the request; doomedGone then closes the branch,
    // so the message is logged once.
    if (m_Destroying && !doomedGone && !doomed)
    {
        doomedGone = true;
        SmallPartsLog("destroyed object gone");
    }
}
} // namespace Game
