/*
 * Builds one inactive decoration object per layout text and moves these objects to battlefield
 * anchors as the fight moves. Awake gathers the names, Start builds the objects under those names,
 * and the event handlers bound in OnEnable then show and hide them. Two name and spot pairs carry
 * the state: the current decoration and the one before it. A move hides the previous pair, copies
 * the current one into its place and only then draws a new layout, because the draw leaves out the
 * previous name.
 */
#include "Game/Gameplay/Floors/SpotDecorations.h"

#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/System.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
void SpotDecorations::Awake()
{
    // Assets in the folder that are not texts are passed over. Only names are kept here; the
    // objects follow in Start.
    for (const OrvanEngine::Ref<OrvanEngine::Object>& asset : ResourceUtil::LoadAll(kLayoutFolder))
        if (OrvanEngine::Ref<OrvanEngine::TextAsset> text = SoftCast<OrvanEngine::TextAsset>(asset))
            m_LayoutNames.push_back(text->get_name()->ToUTF8());
}

void SpotDecorations::Start()
{
    for (const std::string& name : m_LayoutNames)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(std::string(kNamePrefix) + name);
        go->get_transform()->SetParent(get_transform(), false);
        OrvanEngine::Ref<PrefabLayoutLoader> layout = go->AddComponent<PrefabLayoutLoader>();
        layout->cachedTransform = go->get_transform();
        layout->folder = OrvanEngine::String::New(kLayoutFolder);
        layout->layoutName = OrvanEngine::String::New(name);
        // Folder, name and transform are set first, as Rebuild takes no arguments that could tell
        // it which layout to build.
        layout->Rebuild();
        // A name listed twice is the dictionary's argument error.
        m_Decorations.Add(name, layout);
        go->SetActive(false);
    }
}

void SpotDecorations::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<SpotDecorations> self(this);
    events.add_GameReady(GameEvent000Handler::Bind<&SpotDecorations::OnGameReady>(self));
    events.add_FloorSceneLoaded(GameEvent005Handler::Bind<&SpotDecorations::ShowAtBattlefield>(self));
    events.add_FloorExited(GameEvent004Handler::Bind<&SpotDecorations::OnFloorExited>(self));
    events.add_CharacterSpawned(GameEvent010Handler::Bind<&SpotDecorations::FollowCharacter>(self));
}

void SpotDecorations::OnDisable()
{
    // Unlike in OnEnable, a missing event hub is no error here: there is nothing left to
    // unsubscribe from.
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    // The handlers are bound afresh for the removal, which therefore depends on two handlers of
    // the same object and method comparing equal.
    const OrvanEngine::Ref<SpotDecorations> self(this);
    events->remove_GameReady(GameEvent000Handler::Bind<&SpotDecorations::OnGameReady>(self));
    events->remove_FloorSceneLoaded(GameEvent005Handler::Bind<&SpotDecorations::ShowAtBattlefield>(self));
    events->remove_FloorExited(GameEvent004Handler::Bind<&SpotDecorations::OnFloorExited>(self));
    events->remove_CharacterSpawned(GameEvent010Handler::Bind<&SpotDecorations::FollowCharacter>(self));
}

int32_t SpotDecorations::NearestSpot(const Battlefield& field, OrvanEngine::Vector3 point)
{
    int32_t best = kNoSpot;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < field.anchors.size(); ++i)
    {
        const float d = OrvanEngine::Vector3::Distance(field.anchors[i].get_Position(), point);
        // With distances 4, 2 and 2 the result is index 1, since a later equal distance does not
        // replace the best one.
        if (d < bestDistance)
        {
            best = static_cast<int32_t>(i);
            bestDistance = d;
        }
    }
    return best;
}

std::string SpotDecorations::PickName() const
{
    if (m_LayoutNames.empty())
        return {};
    // Drawn among the others: a folder of one layout repeats it rather than drawing for ever.
    std::vector<const std::string*> others;
    // Each layout has a single object, so drawing the previous name would move the decoration that
    // is meant to stay standing. After HideAll the previous name is empty and excludes no named
    // layout.
    for (const std::string& name : m_LayoutNames)
        if (name != m_PreviousName)
            others.push_back(&name);
    if (others.empty())
        return m_LayoutNames[static_cast<size_t>(OrvanEngine::Random::RangeInt(0, static_cast<int32_t>(m_LayoutNames.size())))];
    return *others[static_cast<size_t>(OrvanEngine::Random::RangeInt(0, static_cast<int32_t>(others.size())))];
}

void SpotDecorations::ShowAt(const std::string& name, const Battlefield& field, int32_t spot)
{
    // Without layouts the drawn name is empty and finds no decoration, so nothing is shown;
    // ShowNewAt records the spot all the same.
    OrvanEngine::Ref<PrefabLayoutLoader>* decoration = m_Decorations.TryGet(name);
    if (!decoration || spot == kNoSpot)
        return;
    const OrvanEngine::Vector3 p = At(field.anchors, spot).get_Position();
    OrvanEngine::Ref<OrvanEngine::GameObject> go = (*decoration)->get_gameObject();
    go->get_transform()->set_position(p);
    go->SetActive(true);
    Log(std::string(kLogPrefix) + name + " at " + ToText(p.x) + ", " + ToText(p.y) + ", " + ToText(p.z));
}

// Works on either pair through the references and resets name and spot together, so that kNoSpot
// alone tells that a pair is unused.
void SpotDecorations::Hide(std::string& name, int32_t& spot)
{
    if (spot == kNoSpot)
        return;
    if (OrvanEngine::Ref<PrefabLayoutLoader>* decoration = m_Decorations.TryGet(name))
        (*decoration)->get_gameObject()->SetActive(false);
    name.clear();
    spot = kNoSpot;
}

void SpotDecorations::HideCurrent() { Hide(m_CurrentName, m_CurrentSpot); }
void SpotDecorations::HidePrevious() { Hide(m_PreviousName, m_PreviousSpot); }

void SpotDecorations::HideAll()
{
    // After OnGameReady both pairs can name the same decoration; switching it off twice changes
    // nothing.
    HidePrevious();
    HideCurrent();
}

void SpotDecorations::KeepAsPrevious()
{
    // This only copies the record and leaves the objects as they are. The old previous pair is
    // overwritten, which is why FollowCharacter hides it first.
    m_PreviousName = m_CurrentName;
    m_PreviousSpot = m_CurrentSpot;
}

void SpotDecorations::ShowNewAt(const Battlefield& field, int32_t spot)
{
    const std::string name = PickName();
    ShowAt(name, field, spot);
    m_CurrentName = name;
    m_CurrentSpot = spot;
}

void SpotDecorations::ShowAtBattlefield(Battlefield* field)
{
    Battlefield& f = Deref(field);
    const int32_t spot = NearestSpot(f, At(f.anchors, f.startIndex).get_Position());
    if (spot == kNoSpot)
        return;
    ShowNewAt(f, spot);
}

void SpotDecorations::FollowCharacter(Character* character)
{
    Character& c = Deref(character);
    if (c.IsHero)
        return;
    FloorState& floor = Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor());
    Battlefield& field = Deref(floor.battlefield.get());
    const int32_t spot = NearestSpot(field, c.GetPosition());
    // A character arriving near the anchor already dressed changes nothing, so several arrivals at
    // one place do not draw again.
    if (spot == m_CurrentSpot)
        return;
    // The order matters. With A previous at anchor 3, B current at 5 and the fight moving to 7, A
    // is hidden, B becomes the previous one, and the draw for 7 leaves out B unless it is the only
    // layout.
    HidePrevious();
    KeepAsPrevious();
    ShowNewAt(field, spot);
}

// A floor left takes its decorations with it; a loaded game keeps what stands as the one before.
void SpotDecorations::OnFloorExited(FloorState*) { HideAll(); }
void SpotDecorations::OnGameReady() { KeepAsPrevious(); }

void RegisterSpotDecorationClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // Just the four engine callbacks are registered by name; the event handlers are bound directly
    // in OnEnable.
    img.Class<SpotDecorations>("Game", "SpotDecorations")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &SpotDecorations::Awake)
        .Method("Start", &SpotDecorations::Start)
        .Method("OnEnable", &SpotDecorations::OnEnable)
        .Method("OnDisable", &SpotDecorations::OnDisable);
}
} // namespace Game
