// bench-deps: OrvanGame OrvanScriptingBindings OrvanLoading
// Saving the player record (30 heroes with items): SaveOps::Save (the text
// written to a fresh temporary file flushed to the device, the main file kept
// as the backup, the temporary file renamed over the main one and the folder
// flushed), against, in the same run, one FileStore::WriteText of the same text
// to the main name, that write followed by one fsync of the file (the least a
// write that survives a power cut costs), and the serialisation alone (Save
// includes it).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchPair.h"

#include "Game/AppServices/BackendSettings.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/System.h"

namespace
{
std::string& SaveFolder()
{
    static std::string folder;
    return folder;
}
OrvanEngine::Ref<OrvanEngine::String> SavePersistentPath() { return OrvanEngine::String::New(SaveFolder()); }

void SetUpSaveBench()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    OrvanEngine::RegisterEngineScriptLibraryClasses();
    OrvanEngine::RegisterOrvanEngineScriptClasses();
    GetCoreScriptingClasses();
    SaveFolder() = (std::filesystem::temp_directory_path() / ("save-ops-bench-" + std::to_string(std::random_device{}()))).string();
    std::filesystem::create_directories(SaveFolder());
    OrvanEngine::RegisterInternalCall("OrvanEngine.Application::get_persistentDataPath", &SavePersistentPath);
    // No resources here: the save's time stamp is the device's, as without a server.
    Game::App::BackendSettings::SetForTesting(R"({"UseServerTime": false})");
}

Game::Player& SaveRecord()
{
    static const std::shared_ptr<Game::Player> record = [] {
        auto p = std::make_shared<Game::Player>();
        p->level = 30;
        for (int k = 0; k <= 6; ++k)
            p->SetCurrency(static_cast<Game::CurrencyKind>(k), 250.0 * k);
        for (int c = 0; c < 30; ++c)
        {
            auto hero = std::make_shared<Game::Character>();
            hero->PrototypeName = "hero_" + std::to_string(c);
            for (int s = 0; s < 8; ++s)
            {
                auto stack = std::make_shared<Game::ItemStack>();
                stack->ItemId = "item_" + std::to_string(s);
                stack->Count = s + 1;
                stack->ItemLevel = c + s;
                hero->Items.Stacks.push_back(stack);
            }
            p->characters.push_back(hero);
        }
        return p;
    }();
    return *record;
}

// The file system's waits are part of a save's cost: both sides are timed by the wall clock.
void BM_Pair_SaveOpsVsOneWriteText(benchmark::State& state)
{
    SetUpSaveBench();
    Game::Player& record = SaveRecord();
    const std::string text = Game::PlayerJson::Write(record);
    benchpair::RunPair(
        state, 1, [&] { Game::SaveOps::Save(&record); },
        [&] { benchmark::DoNotOptimize(Game::FileStore::WriteText(text, Game::PlayerSaveSettings::kPrimaryFileName, true, true)); },
        benchpair::Timing::Wall);
    state.counters["json_bytes"] = static_cast<double>(text.size());
}

void BM_Pair_SaveOpsVsOneWriteTextAndFsync(benchmark::State& state)
{
    SetUpSaveBench();
    Game::Player& record = SaveRecord();
    const std::string text = Game::PlayerJson::Write(record);
    const std::string path = Game::FileStore::GetPath(Game::PlayerSaveSettings::kPrimaryFileName);
    benchpair::RunPair(
        state, 1, [&] { Game::SaveOps::Save(&record); },
        [&] {
            benchmark::DoNotOptimize(Game::FileStore::WriteText(text, Game::PlayerSaveSettings::kPrimaryFileName, true, true));
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            benchmark::DoNotOptimize(::fsync(fd));
            ::close(fd);
        },
        benchpair::Timing::Wall);
}

void BM_Save_SerialisationAlone(benchmark::State& state)
{
    SetUpSaveBench();
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::PlayerJson::Write(SaveRecord()));
}
} // namespace

BENCHMARK(BM_Pair_SaveOpsVsOneWriteText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pair_SaveOpsVsOneWriteTextAndFsync)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save_SerialisationAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
