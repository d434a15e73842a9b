// bench-deps: OrvanGame OrvanScriptingBindings OrvanLoading OpenSSL::Crypto
// The player record's save and load, for a record of 50 characters and 500 item
// stacks: written as JSON, encrypted and stored through the file store, then read,
// decrypted and parsed back into a record by the save loader. Against, in the same
// run, the document library's writer and reader of the same text with the EVP
// calls made directly and one file write and read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Utilities/Storage/DataCipherSettings.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/System.h"
#include "bench/BenchPair.h"

namespace
{
// Ten stacks for each of 50 characters give the record's 500: three of each ten go into equipment
// slots and seven into the backpack, so 150 are equipped and 350 carried. The character count is
// also what each loaded record is checked against.
constexpr int kCharacters = 50;
constexpr int kStacksPerCharacter = 10;

// Shared by the set-up, the persistent-path call and the reference's file. It holds no path until
// SetUpOnce has run, so nothing may ask for a path before that.
std::string& Folder()
{
    static std::string folder;
    return folder;
}
// Builds a new script string from Folder() at each call, so it follows whatever SetUpOnce stored
// there.
OrvanEngine::Ref<OrvanEngine::String> PersistentPath() { return OrvanEngine::String::New(Folder()); }

// The benchmark library may enter a benchmark function several times while it settles the
// iteration count. The guard keeps the class registration and the folder to one per process.
void SetUpOnce()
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
    // The random number in the name keeps two runs on one machine out of each other's save files.
    Folder() = (std::filesystem::temp_directory_path() / ("player-save-bench-" + std::to_string(std::random_device{}()))).string();
    std::filesystem::create_directories(Folder());
    // Registered after the folder is named and created, so a call through it gets a usable path.
    RegisterInternalCall("OrvanEngine.Application::get_persistentDataPath", &PersistentPath);
}

// Heroes with statistics, abilities, a full backpack and three equipped items.
Game::PlayerRef MakeRecord()
{
    auto p = std::make_shared<Game::Player>();
    p->version = 9;
    p->level = 40;
    p->flags = {"feature.heroes", "feature.shop", "tutorial.done"};
    // Amounts rise with the kind: 0 for kind 0, 1000.5 for kind 1, up to 6003 for kind 6.
    for (int k = 0; k <= 6; ++k)
        p->SetCurrency(static_cast<Game::CurrencyKind>(k), 1000.5 * k);
    for (int c = 0; c < kCharacters; ++c)
    {
        auto hero = std::make_shared<Game::Character>();
        hero->PrototypeName = "hero_" + std::to_string(c);
        // The remainders vary the values between heroes: hero 13 gets rank 6, and its three
        // ability entries pair 1, 2 and 3 with 13 % 5 = 3.
        hero->Rank = c % 7;
        hero->AbilityIds = {11, 1, 14};
        for (int a = 0; a < 3; ++a)
            hero->Abilities.push_back(std::make_shared<Game::AbilityEntry>(Game::AbilityEntry{a + 1, c % 5}));
        hero->Stats.CompletedCount = c;
        hero->Stats.DefeatsByKind.Set("Beast", c * 3);
        hero->Stats.DamageByKind.Set("Melee", c * 12.5);
        for (int s = 0; s < kStacksPerCharacter; ++s)
        {
            auto stack = std::make_shared<Game::ItemStack>();
            stack->ItemId = "item_" + std::to_string(s);
            stack->Count = s + 1;
            stack->ItemLevel = c + s;
            stack->UpgradeLevel = s % 4;
            // Two modifiers under neighbouring keys, so they never collide within a stack: stack 4
            // holds 2.0 under key 4 and 1.25 under key 5.
            stack->RolledModifiers.Add(s, 0.5f * s);
            stack->RolledModifiers.Add(s + 1, 1.25f);
            // The first three stacks fill slots of kinds 0, 1 and 2. A stack goes either to a slot
            // or to the backpack, not to both, so no stack is written twice.
            if (s < 3)
            {
                auto slot = std::make_shared<Game::EquipmentSlot>(static_cast<Game::EquipmentSlotKind>(s));
                slot->Stack = stack;
                hero->EquipmentSlots.push_back(slot);
            }
            else
                hero->Items.Stacks.push_back(stack);
        }
        p->characters.push_back(hero);
    }
    return p;
}

// Made on first use and kept, so repeated entries into the benchmark save the same record and its
// making stays out of the timing. The benchmark asks for it after SetUpOnce.
const Game::PlayerRef& Record()
{
    static const Game::PlayerRef record = MakeRecord();
    return record;
}

// Encrypts or decrypts with the game's own key and initial vector. Each call initialises the
// context again, which is why one context can serve both directions and every round.
std::vector<uint8_t> Evp(EVP_CIPHER_CTX* ctx, bool encrypt, const uint8_t* data, size_t size)
{
    const auto& key = Game::DataCipherSettings::Key();
    const auto& iv = Game::DataCipherSettings::InitVector();
    // CBC padding adds 1 to 16 bytes, so one spare block is enough: 100 bytes become 112, and 96
    // also become 112.
    std::vector<uint8_t> out(size + 16);
    int n = 0, last = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0);
    EVP_CipherUpdate(ctx, out.data(), &n, data, static_cast<int>(size));
    EVP_CipherFinal_ex(ctx, out.data() + n, &last);
    // Update holds back what it cannot finish and Final writes it. Encrypting 100 bytes gives 96 +
    // 16 = 112; decrypting those 112 gives 96 + 4 = 100. Without the resize the spare bytes would
    // reach the file or the parser.
    out.resize(static_cast<size_t>(n + last));
    return out;
}

void BM_PlayerSaveAndLoadAgainstRapidJsonAndOneFile(benchmark::State& state)
{
    SetUpOnce();
    const Game::PlayerRef& record = Record();
    // Looked up after SetUpOnce and outside the timed work. The save is written by name but read
    // by this path, so both must lead to the same file.
    const std::string path = Game::FileStore::GetPath(Game::PlayerSaveSettings::kPrimaryFileName);
    size_t bytes = 0;
    auto ours = [&]
    {
        const std::string json = Game::PlayerJson::Write(*record);
        bytes = json.size();
        Game::FileStore::WriteText(json, Game::PlayerSaveSettings::kPrimaryFileName, true, true);
        Game::PlayerParseStatus status = Game::PlayerParseStatus::NotSet;
        Game::PlayerRef loaded = Game::PlayerSaveLoader::Parse(Game::FileStore::ReadTextAtPath(path, true), status);
        // Checked in every round: a null record or a wrong number of characters marks the
        // benchmark as failed, so a broken load cannot pass as a fast one.
        if (!loaded || loaded->characters.size() != kCharacters)
            state.SkipWithError("the record did not come back");
        benchmark::DoNotOptimize(loaded);
    };
    {
        // The same document: the library's DOM written, encrypted, written to a file in
        // one call; read in one call, decrypted and parsed into a DOM.
        rapidjson::Document document;
        // The reference starts from the record writer's own text, so both sides carry the same
        // content. This parse happens once, before the timing.
        const std::string text = Game::PlayerJson::Write(*Record());
        document.Parse(text.data(), text.size());
        // Hides the outer path: the reference lambda captures this one, while the lambda above
        // holds the save's path.
        const std::string path = Folder() + "/reference.json";
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        auto reference = [&]
        {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            document.Accept(writer);
            const std::vector<uint8_t> cipher = Evp(ctx, true, reinterpret_cast<const uint8_t*>(buffer.GetString()), buffer.GetSize());
            if (FILE* f = std::fopen(path.c_str(), "wb"))
            {
                std::fwrite(cipher.data(), 1, cipher.size(), f);
                std::fclose(f);
            }
            std::vector<uint8_t> read(cipher.size());
            if (FILE* f = std::fopen(path.c_str(), "rb"))
            {
                // Shrinks the buffer to what was really read, so a short read is not decrypted
                // together with leftover zero bytes.
                read.resize(std::fread(read.data(), 1, read.size(), f));
                std::fclose(f);
            }
            const std::vector<uint8_t> plain = Evp(ctx, false, read.data(), read.size());
            rapidjson::Document back;
            // The decrypted bytes have no terminating zero, so the length must be passed.
            back.Parse(reinterpret_cast<const char*>(plain.data()), plain.size());
            if (back.HasParseError() || !back.IsObject())
                state.SkipWithError("the reference document did not come back");
            benchmark::DoNotOptimize(back);
        };
        benchpair::RunPair(state, 1, ours, reference);
        // Freed only after the pair has run, since the reference lambda uses the context in each
        // round.
        EVP_CIPHER_CTX_free(ctx);
    }
    // The size of the JSON text before encryption, as left by the last save.
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlayerSaveAndLoadAgainstRapidJsonAndOneFile)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
