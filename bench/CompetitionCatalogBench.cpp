// bench-deps: OrvanGame OrvanScriptingBindings
// One refresh of the competition catalog from its record store: 100
// competitions with 50 participants each, half of them joined (the player among
// the participants, the run's state from the server's status), then every
// joined competition's medal for the player and the offer. Against, in the same
// run, the same computation over plain vectors: the participants copied and
// std::sort-ed by score and name, the state table, the medal and the offer scan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPair.h"

#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"

namespace
{
constexpr int kEntries = 100;
constexpr int kParticipants = 50;

// Everything follows from n, so each run sees the same records. The player "Me" is the first
// participant of even records only, which are the ones joined below.
Game::CompetitionRecord CatalogBenchRecord(int n)
{
    Game::CompetitionRecord r;
    r.Definition.Id = "cup-" + std::to_string(n);
    // Only seven start times exist, so many records tie and the order by id decides between them.
    // The starts lie at most six hours apart, less than the 600 minutes each one lasts.
    r.Definition.StartTime = 2000000000 + (n % 7) * 3600;
    r.Definition.DurationMinutes = 600;
    r.Definition.Featured = n % 13 == 5;
    r.Status = n % 4;
    // 37 and 101 share no factor, so the 50 scores within a record are all different and arrive
    // unsorted. "Me", at i = 0, scores n itself: 42 in cup-42.
    for (int i = 0; i < kParticipants; ++i)
        r.Participants.push_back(Game::CompetitionParticipant{i == 0 && n % 2 == 0 ? "Me" : "p" + std::to_string(i), "", (i * 37 + n) % 101});
    return r;
}

struct PlainCompetition
{
    std::string id;
    int64_t start = 0, end = 0;
    bool featured = false;
    int32_t status = 0;
    std::vector<Game::CompetitionParticipant> participants;
};

void BM_Pair_CatalogRefreshAgainstPlainVectors(benchmark::State& s)
{
    auto player = std::make_shared<Game::Player>();
    player->name = std::string("Me");
    auto catalog = std::make_shared<Game::App::CompetitionCatalog>();
    // The lambda holds a bare pointer. It stays valid because player is declared before the
    // catalog and so is destroyed after it.
    catalog->CurrentPlayer = [p = player.get()] { return p; };
    // Initialised already: a refresh reads no files.
    catalog->Initialised = true;
    catalog->Synchronised = true;
    std::vector<PlainCompetition> plain;
    for (int n = 0; n < kEntries; ++n)
    {
        Game::CompetitionRecord r = CatalogBenchRecord(n);
        if (n % 2 == 0)
        {
            auto run = std::make_shared<Game::ModeRunRecord>();
            run->id = r.Definition.Id;
            run->points = r.Participants[0].Score;
            // The states the server's statuses lead to: a refresh moves none (and logs nothing).
            static const int32_t kSettled[] = {4, 1, 2, 5};
            // Indexed by the server status. Joined records have an even n, so their status is 0 or
            // 2 and their state 4 or 2.
            run->state = kSettled[r.Status];
            player->modeState.runs.Set(run->id, run);
        }
        plain.push_back(PlainCompetition{r.Definition.Id, r.Definition.StartTime, r.Definition.GetEndTime(), r.Definition.Featured, r.Status, r.Participants});
        // The plain copy and this id are both taken before the record is moved. Reading the id in
        // the same call as the move would depend on the order in which arguments are evaluated.
        const std::string id = r.Definition.Id;
        catalog->Records.Set(id, std::move(r));
    }
    // An untimed first refresh, so that the rounds measure a repeated one with the entries already
    // built.
    catalog->Refresh();
    std::vector<int32_t> plainStates;
    for (const PlainCompetition& c : plain)
        plainStates.push_back(c.status == 0 ? 4 : c.status == 1 ? 1 : c.status == 2 ? 2 : 5);
    benchpair::RunPair(
        s, 1,
        [&] {
            catalog->Refresh();
            int64_t medals = 0;
            for (const auto& [id, entry] : catalog->Entries)
                if (entry->HasRun())
                    medals += entry->GetMedal(entry->PlayerParticipant ? entry->PlayerParticipant->Score : 0);
            Game::ModeContentEntry* offer = catalog->PickOffer();
            benchmark::DoNotOptimize(medals);
            benchmark::DoNotOptimize(offer);
        },
        [&] {
            int64_t medals = 0;
            std::vector<const PlainCompetition*> order;
            order.reserve(plain.size());
            for (size_t i = 0; i < plain.size(); ++i)
            {
                const PlainCompetition& c = plain[i];
                // The copy is part of the measured work and also leaves c.participants unsorted:
                // sorting in place would hand later rounds an already sorted list.
                std::vector<Game::CompetitionParticipant> sorted = c.participants;
                std::sort(sorted.begin(), sorted.end(), Game::CompetitionParticipant::Before);
                int32_t& state = plainStates[i];
                const bool joined = i % 2 == 0;
                if (joined)
                {
                    // Statuses 0 to 2 only move a run still in state 0; status 3 turns 4 into 5
                    // and 0 into 2 and leaves other states alone. The states are settled before
                    // the run, so the tests are paid for but change nothing.
                    if (c.status == 0 && state == 0)
                        state = 4;
                    else if (c.status == 1 && state == 0)
                        state = 1;
                    else if (c.status == 2 && state == 0)
                        state = 2;
                    else if (c.status == 3)
                        state = state == 4 ? 5 : (state == 0 ? 2 : state);
                    const auto me = std::find_if(sorted.begin(), sorted.end(), [](const Game::CompetitionParticipant& p) { return p.Name == "Me"; });
                    medals += Game::CompetitionParticipant::GetMedal(sorted, me == sorted.end() ? 0 : me->Score);
                }
                order.push_back(&c);
            }
            // Ids compare as text, so of two records with the same start cup-14 comes before
            // cup-7.
            std::sort(order.begin(), order.end(), [](const PlainCompetition* a, const PlainCompetition* b) { return a->start != b->start ? a->start < b->start : a->id < b->id; });
            const PlainCompetition* best = nullptr;
            for (size_t k = 0; k < order.size(); ++k)
            {
                const PlainCompetition* c = order[k];
                // The position in plain is recovered from the pointer, which requires that plain
                // does not grow or get reordered during the run.
                const size_t index = static_cast<size_t>(c - plain.data());
                // Joined records are passed over, and odd ones have status 1 or 3, so the
                // candidates are those with n % 4 == 1.
                if (index % 2 == 0 || (c->status != 0 && c->status != 1))
                    continue;
                if (!best)
                {
                    best = c;
                    if (c->featured)
                        break;
                    continue;
                }
                // Whichever of the two ends first, the other must start before that end. The first
                // candidate, cup-21, is not featured; cup-57 starts 3600 later, still before
                // cup-21 ends, and is featured, so it replaces it and ends the scan.
                const bool overlaps = c->end < best->end ? best->start < c->end : c->start < best->end;
                if (overlaps && c->featured)
                {
                    best = c;
                    break;
                }
            }
            benchmark::DoNotOptimize(medals);
            benchmark::DoNotOptimize(best);
        });
}
BENCHMARK(BM_Pair_CatalogRefreshAgainstPlainVectors)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
