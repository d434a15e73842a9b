#include "Game/Gameplay/Player/ModeState.h"

namespace Game
{
void ModeRunRecord::Describe(JsonFields<ModeRunRecord>& f)
{
    f("id", &ModeRunRecord::id)("floorIndex", &ModeRunRecord::floorIndex)("currencies", &ModeRunRecord::currencies)(
        "useCount", &ModeRunRecord::useCount)("runFlag", &ModeRunRecord::runFlag)("option", &ModeRunRecord::option)(
        "offerCount", &ModeRunRecord::offerCount)("amountSteps", &ModeRunRecord::amountSteps)("budget", &ModeRunRecord::budget)(
        "state", &ModeRunRecord::state)("progressCounter", &ModeRunRecord::progressCounter)("total", &ModeRunRecord::total)("slots", &ModeRunRecord::slots)(
        "adViewsKind3", &ModeRunRecord::adViewsKind3)("adViewsKind4", &ModeRunRecord::adViewsKind4)(
        "firstModifiers", &ModeRunRecord::firstModifiers)("secondModifiers", &ModeRunRecord::secondModifiers);
}

void ModeState::Describe(JsonFields<ModeState>& f)
{
    f("runs", &ModeState::runs)("activeRunId", &ModeState::activeRunId)("completedIds", &ModeState::completedIds)(
        "lastCompletedSequence", &ModeState::lastCompletedSequence)("rankingPlace", &ModeState::rankingPlace)(
        "previousRankingPlace", &ModeState::previousRankingPlace)("lastRunId", &ModeState::lastRunId)("seenIds", &ModeState::seenIds)(
        "points", &ModeState::points)("tier", &ModeState::tier)("displayValue", &ModeState::displayValue)(
        "tierAtRunStart", &ModeState::tierAtRunStart)("runIdleSeconds", &ModeState::runIdleSeconds)(
        "lastIdleCollection", &ModeState::lastIdleCollection);
}

void ModeState::Initialize() { SetActiveRun(activeRunId); }

void ModeState::SetActiveRun(const NullableText& id)
{
    activeRunId = id;
    m_ActiveRun = nullptr;
    if (id && !id->empty())
        if (const ModeRunRecordRef* run = runs.TryGet(*id))
            m_ActiveRun = *run;
}

void ModeState::AddRunBudget(int64_t seconds)
{
    if (m_ActiveRun)
        m_ActiveRun->budget += seconds;
}
} // namespace Game
