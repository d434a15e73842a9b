// bench-deps: OrvanGame
// The parked notifications' file: 1,000 records written (to a temporary name,
// then renamed) and read back (every count and size checked against the bytes
// left), against a plain buffered writer and reader of the same bytes, in the
// same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchPair.h"
#include "Game/Online/StoredNotification.h"

namespace
{
using Game::Online::StoredNotification;
using Game::Online::StoredNotificationFile;

std::vector<StoredNotification> ThousandRecords()
{
    std::vector<StoredNotification> records;
    for (int i = 0; i < 1000; ++i)
    {
        StoredNotification r;
        r.AlertAction = "The tower awaits";
        r.AlertBody = "Your heroes rested: floor " + std::to_string(i) + " is waiting.";
        r.FireUnixTime = 1800000000 + i * 60;
        r.RepeatInterval = i % 3 ? 0 : 16;
        r.UserInfo = {{"id", std::to_string(i)}, {"key", "notify.day"}};
        r.BadgeNumber = 1;
        records.push_back(std::move(r));
    }
    return records;
}

std::string BenchPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void ParkedRecordsWriteAndReadVsPlainFile(benchmark::State& state)
{
    const std::vector<StoredNotification> records = ThousandRecords();
    const std::string ours = BenchPath("orvan-bench-parked.bin");
    const std::string plain = BenchPath("orvan-bench-plain.bin");
    const std::vector<uint8_t> bytes = StoredNotificationFile::Encode(records);
    benchpair::RunPair(
        state, 1,
        [&] {
            StoredNotificationFile::Save(ours, records);
            benchmark::DoNotOptimize(StoredNotificationFile::Load(ours).size());
        },
        [&] {
            // The same bytes through a plain buffered write and read.
            {
                std::ofstream out(plain, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
            std::ifstream in(plain, std::ios::binary);
            const std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            benchmark::DoNotOptimize(back.size());
        });
    std::remove(ours.c_str());
    std::remove(plain.c_str());
}
BENCHMARK(ParkedRecordsWriteAndReadVsPlainFile);
} // namespace

BENCHMARK_MAIN();
