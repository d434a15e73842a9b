/*
 * Strikes the hostiles around an anchor at a fixed interval and keeps a visual effect on each one
 * struck until it leaves the range. StrikeTicker passes the frame time to Tick, which gathers
 * time, finds the targets, hits them when the interval is full and then releases those who left.
 * HitList holds the characters whose effect is showing, so MarkHit and Release must change the
 * list and the effect together.
 */
#include "Game/Gameplay/Combat/StrikeTicking.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
void StrikeRecord::Tick(float elapsed)
{
    FloorState& floor = Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor());
    // Outside the fight no time gathers and the marks stay as they are.
    if (floor.phase != static_cast<int32_t>(FloorPhase::Fight))
        return;
    CurrentValue += elapsed;
    const std::vector<Character*> targets = FindTargets();
    HitAll(targets);
    // Runs on every fight tick, also on those without a hit, so an effect ends when its character
    // leaves and not at the next strike.
    ReleaseAll(GetDeparted(targets));
}

std::vector<Character*> StrikeRecord::FindTargets()
{
    FloorState& floor = Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor());
    // No targets means that Tick releases every marked character.
    if (!floor.battlefield)
        return {};
    const OrvanEngine::Vector3 centre = Deref(Anchor).get_position();
    return BattlefieldQueries::FindHostilesInRange(*floor.battlefield, Deref(Source), centre.x, centre.z, SecondValue);
}

void StrikeRecord::HitAll(const std::vector<Character*>& targets)
{
    // With an interval of 0.5 and 1.2 gathered, this call hits once and leaves 0.7, so the next
    // tick hits again.
    if (CurrentValue < FirstValue)
        return;
    for (Character* c : targets)
        Hit(Deref(c));
    // One interval a call, however much time has gathered.
    CurrentValue -= FirstValue;
}

void StrikeRecord::Hit(Character& c)
{
    CombatOps::ApplyHit(Source, &c, false, 3, Kind, Amount);
    MarkHit(c);
}

void StrikeRecord::MarkHit(Character& c)
{
    if (IsMarked(c))
        return;
    Deref(Effects.get()).Show(Count, c.get_Transform(), -1, 1, 1);
    HitList.push_back(&c);
}

// A Count of 0 reports everyone as marked, so MarkHit shows no effect and lists nobody while the
// hits still land.
bool StrikeRecord::IsMarked(const Character& c) const { return Count == 0 || std::find(HitList.begin(), HitList.end(), &c) != HitList.end(); }

std::vector<Character*> StrikeRecord::GetDeparted(const std::vector<Character*>& targets) const
{
    // A separate list, so that Release can erase from HitList while ReleaseAll walks the result.
    std::vector<Character*> departed;
    for (Character* c : HitList)
        if (std::find(targets.begin(), targets.end(), c) == targets.end())
            departed.push_back(c);
    return departed;
}

void StrikeRecord::ReleaseDeparted(const std::vector<Character*>& targets) { ReleaseAll(GetDeparted(targets)); }

void StrikeRecord::ReleaseAll(const std::vector<Character*>& characters)
{
    for (Character* c : characters)
        Release(Deref(c));
}

void StrikeRecord::Release(Character& c)
{
    Deref(Effects.get()).Stop(Count, c);
    std::erase(HitList, &c);
}

void StrikeRecord::Clear()
{
    // Copied because Release erases from HitList, which would invalidate a loop running over it.
    const std::vector<Character*> marked = HitList;
    ReleaseAll(marked);
    HitList.clear();
}

// The frame's delta time is what Tick gathers, so the strike's interval is in seconds.
void StrikeTicker::Update() { Deref(m_Strike.get()).Tick(OrvanEngine::Time::get_deltaTime()); }

void RegisterStrikeTickerClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<StrikeTicker>("Game", "StrikeTicker").Base<OrvanEngine::MonoBehaviour>().Method("Update", &StrikeTicker::Update);
}
} // namespace Game
