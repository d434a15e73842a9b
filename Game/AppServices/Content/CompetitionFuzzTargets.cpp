/*
 * Feeds raw bytes to the two competition readers, then runs a catalog entry's queries on the
 * exchange records that were accepted. Input the readers refuse with an exception ends the run
 * quietly, as refusal is a normal outcome.
 */
#include "Game/AppServices/Content/CompetitionFuzzTargets.h"

#include <string>
#include <string_view>

#include "Game/AppServices/Content/Competitions.h"

namespace Game::App::Fuzz
{
void ExchangeAnswer(const uint8_t* data, size_t size)
{
    OrderedDict<std::string, CompetitionRecord> records;
    try
    {
        records = ReadCompetitionAnswer(JsonRead<JsonValue>(std::string_view(reinterpret_cast<const char*>(data), size)));
    }
    catch (const std::exception&)
    {
        return;
    }
    const CompetitionInfo* previous = nullptr;
    for (const auto& [id, record] : records)
    {
        // Without a player there is no run, so IsActive is false and the constructor skips the
        // record's feed; it is merged by hand below for that reason.
        ModeContentEntry entry(record, nullptr, true);
        entry.GetScore();
        entry.GetMedal(0);
        entry.CountClaimableTiers();
        entry.GetSecondsLeft(1800000000);
        entry.Definition.GetSecondsUntilStart(1800000000);
        entry.Definition.GetSecondsUntilEnd(INT64_MIN);
        entry.Definition.GetHighestThreshold();
        entry.Definition.FillTierSteps();
        entry.Feed.Merge(record.Feed, true);
        entry.Feed.GetLatest();
        while (entry.Feed.TakeOtherPending())
        {
        }
        if (previous)
        {
            entry.Definition.Overlaps(*previous);
            entry.Definition.CompareTo(previous);
        }
        // Points into records, which outlives the loop, and not into the entry, which is destroyed
        // at the end of each pass.
        previous = &record.Definition;
    }
}

void RecordCache(const uint8_t* data, size_t size)
{
    try
    {
        const OrderedDict<std::string, CompetitionRecord> records = ReadCompetitionCache(std::string(reinterpret_cast<const char*>(data), size));
        const std::string written = WriteCompetitionCache(records);
        ReadCompetitionCache(written);
    }
    catch (const std::exception&)
    {
    }
}
} // namespace Game::App::Fuzz
