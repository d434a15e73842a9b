/*
 * The tests follow an event through the pipeline stage by stage: the job worker alone, the
 * producer that fills blocks, a block's folder on disk, and the dispatcher that posts archived
 * folders and deletes them. The producer and dispatcher fixtures run a real worker and real files,
 * while time and server answers are scripted. Work is asynchronous, so a test acts, waits with
 * Settle or Frames, and then looks. The folder is what joins the stages: "e" holds one event per
 * line, "s" the header, and the name starts with an id built from time and counter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Runtime/Analytics/CloudJobScheduler.h"
#include "Runtime/Analytics/CloudServiceEvent.h"
#include "Runtime/Analytics/DataBlock.h"
#include "Runtime/Analytics/DataDispatcher.h"
#include "Runtime/Analytics/DataProducer.h"
#include "Runtime/Analytics/Tests/PipelineTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"

using OrvanEngine::CloudWebService::ArchiveFolderName;
using OrvanEngine::CloudWebService::CloudJobScheduler;
using OrvanEngine::CloudWebService::DataBlock;
using OrvanEngine::CloudWebService::DataBlockIdOf;
using OrvanEngine::CloudWebService::DataDispatcher;
using OrvanEngine::CloudWebService::DataProducer;
using OrvanEngine::CloudWebService::DispatchConfig;
using OrvanEngine::CloudWebService::EventEntry;
using OrvanEngine::CloudWebService::IDataProducerListener;
using OrvanEngine::CloudWebService::kEventCloseBlockFlag;
using OrvanEngine::CloudWebService::kEventSaveBlockFlag;
using OrvanEngine::CloudWebService::kMaxArchivedEventsFileSize;
using OrvanEngine::CloudWebService::NextBlockCounter;
using analytics_test::RecordedPost;
using analytics_test::ScriptedRestClient;
using analytics_test::TestClock;
using analytics_test::WaitForWorker;

namespace
{
// A file that cannot be opened reads as an empty string.
std::string ReadPipelineFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool PipelinePathExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

struct JobLog
{
    CloudJobScheduler* scheduler = nullptr;
    std::vector<int> order;   // touched only by the worker until Stop returns
    int nextChild = 100;
};

// A job gets a single void pointer and its lambda captures nothing, so the log, the id and the
// spawn switch all travel in this record.
struct JobArg
{
    JobLog* log;
    int id;
    bool spawn;
};
}

// Fifty numbered jobs prove the order, and the last one starts a chain of two more to prove that
// stopping waits for work that jobs add themselves.
TEST(CloudJobScheduler, RunsJobsInOrderOnOneNamedWorkerAndStopDrainsEverything)
{
    CloudJobScheduler s;
    EXPECT_FALSE(s.ScheduleJob([](void*) {}, nullptr)) << "stopped";
    ASSERT_TRUE(s.Start());
    const Thread* worker = s.GetWorker();
    EXPECT_FALSE(s.Start()) << "a second start keeps the first thread";
    EXPECT_EQ(s.GetWorker(), worker);
    EXPECT_STREQ(worker->GetName(), "Worker Thread");
    EXPECT_EQ(worker->GetTempAllocatorSize(), 32u * 1024u);
    EXPECT_EQ(worker->GetPriority(), kBelowNormalPriority);

    JobLog log;
    log.scheduler = &s;
    std::vector<JobArg> args;
    for (int i = 0; i < 50; ++i)
        args.push_back({&log, i, i == 49});
    auto job = [](void* p) {
        JobArg* a = static_cast<JobArg*>(p);
        a->log->order.push_back(a->id);
        if (a->spawn)
        {
            // Scheduled during the drain: it still runs before Stop returns, and so does its own child.
            static JobArg child{nullptr, 0, false};
            // Both records are static because the spawning job returns before its child runs, so
            // locals would dangle. Being static also lets the inner lambda name grandChild without
            // a capture.
            static JobArg grandChild{nullptr, 0, false};
            // Assigned separately, since a static's initialiser runs only once and the log pointer
            // belongs to this run.
            child = {a->log, 1000, false};
            grandChild = {a->log, 1001, false};
            a->log->scheduler->ScheduleJob(
                [](void* q) {
                    JobArg* c = static_cast<JobArg*>(q);
                    c->log->order.push_back(c->id);
                    c->log->scheduler->ScheduleJob([](void* r) { static_cast<JobArg*>(r)->log->order.push_back(1001); }, &grandChild);
                },
                &child);
        }
    };
    // Pointers are handed out only after the vector is complete, because a later push_back could
    // move the elements.
    for (JobArg& a : args)
        ASSERT_TRUE(s.ScheduleJob(job, &a));
    // Job 49 may run before or during this call depending on timing; the checks below hold either
    // way.
    ASSERT_TRUE(s.Stop());
    EXPECT_FALSE(s.Stop());
    // Jobs 0 to 49 plus child 1000 and grandchild 1001 make 52 entries.
    ASSERT_EQ(log.order.size(), 52u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(log.order[size_t(i)], i);
    EXPECT_EQ(log.order[50], 1000);
    EXPECT_EQ(log.order[51], 1001);
    EXPECT_FALSE(s.ScheduleJob(job, &args[0]));

    // A stopped scheduler starts again with a new worker.
    ASSERT_TRUE(s.Start());
    std::atomic<int> ran{0};
    s.ScheduleJob([](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &ran);
    // The count is final once Stop returns, so no separate wait is needed.
    s.Stop();
    EXPECT_EQ(ran.load(), 1);
}

namespace
{
// The vectors have no lock, so tests read them only after Settle.
struct ListenerLog : IDataProducerListener
{
    std::vector<std::string> saved;
    std::vector<std::vector<std::string>> ready;
    bool takeBlocks = false;
    void OnBlockSaved(DataBlock& b) override { saved.push_back(b.name); }
    void OnBlockReady(DataBlock& b) override
    {
        std::vector<std::string> texts;
        // Copies the texts, because the entries belong to the block and may be gone once it is
        // reset.
        for (const EventEntry* e : b.events)
            texts.push_back(e->text);
        ready.push_back(texts);
        // Marks the block as a dispatcher holding it would, which keeps the producer from filling
        // it again.
        if (takeBlocks)
        {
            b.dispatching = 1;
            b.inUse = 1;
        }
    }
};

struct ProducerFixture
{
    std::string folder = NewTestFolder("producer");
    CloudJobScheduler scheduler;
    DataProducer producer;
    ListenerLog listener;
    TestClock clock;
    ProducerFixture()
    {
        scheduler.Start();
        producer.Init(folder, &scheduler);
        producer.SetListener(&listener);
    }
    // The listener is declared after the producer and so is destroyed before it. Shutting down and
    // draining the worker here ensures that no callback reaches a destroyed listener and no job
    // reads the time after the clock is gone.
    ~ProducerFixture()
    {
        producer.Shutdown();
        scheduler.Stop();
    }
    // Create hands the caller one reference, and Release gives it back after the add. An accepted
    // event lives on through the producer's own reference; a refused one is freed here.
    void Add(const char* text, uint32_t flags = 0)
    {
        EventEntry* e = EventEntry::Create(text, flags);
        producer.AddEvent(e);
        e->Release();
    }
    void Settle() { WaitForWorker(scheduler); }
    // Directory order is unspecified, so callers compare counts or contents, or index a result
    // only when its position does not matter.
    std::vector<std::string> ArchivedFolders()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
};
}

// Walks the states from uninitialised to ready to shut down and checks that each call out of turn
// returns false without side effects.
TEST(DataProducer, StatesRefuseCallsOutOfTurn)
{
    CloudJobScheduler s;
    DataProducer p;
    EventEntry* e = EventEntry::Create("{}", 0);
    EXPECT_FALSE(p.Start("h", 1, 1));
    EXPECT_FALSE(p.ScheduleFlush());
    EXPECT_FALSE(p.AddEvent(e));
    // Init needs neither an existing folder nor a started scheduler.
    ASSERT_TRUE(p.Init("/nonexistent", &s));
    EXPECT_FALSE(p.Init("/nonexistent", &s));
    EXPECT_FALSE(p.AddEvent(e)) << "ready";
    EXPECT_FALSE(p.Pause(false));
    EXPECT_FALSE(p.Stop());
    EXPECT_TRUE(p.Shutdown());
    EXPECT_FALSE(p.Shutdown());
    // The refused adds took no reference: the count is still the one from Create.
    EXPECT_EQ(e->referenceCount.load(), 1u);
    e->Release();
}

TEST(DataProducer, BlocksCloseWhenFullOrAskedAndCarryTheHeaderOfTheirOpening)
{
    ProducerFixture f;
    // At three events per block, "a", "b" and "c" fill the first block and "d" opens the second.
    // "close" is stored there before its flag closes it, so that block ends with two events.
    ASSERT_TRUE(f.producer.Start("{\"s\":1}", 3, 300));
    for (const char* t : {"a", "b", "c", "d"})
        f.Add(t);
    f.Add("close", kEventCloseBlockFlag);
    f.Settle();
    ASSERT_EQ(f.listener.ready.size(), 2u);
    EXPECT_EQ(f.listener.ready[0], (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(f.listener.ready[1], (std::vector<std::string>{"d", "close"})) << "a close-flag event closes its block";

    // Pause with flush closes the current block; later events open a new one with the same header.
    f.Add("p1");
    f.Settle();
    // The block holds only "p1", far from full, so it is the flush that makes it the third ready
    // block.
    ASSERT_TRUE(f.producer.Pause(true));
    f.Settle();
    ASSERT_EQ(f.listener.ready.size(), 3u);
    // Accepted without a new Start: a pause does not end the session.
    f.Add("p2", kEventCloseBlockFlag);
    f.Settle();
    ASSERT_EQ(f.listener.ready.size(), 4u);
    EXPECT_EQ(f.listener.ready[3], (std::vector<std::string>{"p2"}));
    // Each closed block was saved under its own folder with its header.
    const std::vector<std::string> folders = f.ArchivedFolders();
    // One folder per block: a-b-c, d-close, p1 and p2. This listener deletes nothing, so all four
    // remain.
    ASSERT_EQ(folders.size(), 4u);
    for (const std::string& name : folders)
        EXPECT_EQ(ReadPipelineFile(f.folder + "/" + name + "/s"), "{\"s\":1}");
}

// A limit of zero behaves like one: "x" and "y" each close a block of their own.
TEST(DataProducer, ZeroPerBlockClosesAfterEachEventAndCountersDifferWithinASecond)
{
    ProducerFixture f;
    ASSERT_TRUE(f.producer.Start("", 0, 300));
    f.Add("x");
    f.Add("y");
    f.Settle();
    ASSERT_EQ(f.listener.ready.size(), 2u);
    const std::vector<std::string> folders = f.ArchivedFolders();
    ASSERT_EQ(folders.size(), 2u);
    // The test clock stands still, so the time part of both names is equal and the counter has to
    // tell them apart.
    EXPECT_NE(folders[0], folders[1]) << "same second, consecutive counters";
}

TEST(DataProducer, SaveFlagSavesAtOnceAndReportsTheFirstSaveOfAOneEventBlock)
{
    ProducerFixture f;
    ASSERT_TRUE(f.producer.Start("h", 10, 300));
    f.Add("device", kEventSaveBlockFlag);
    f.Add("second", kEventSaveBlockFlag);
    f.Settle();
    // Both adds rewrite the events file, but the listener hears only of the save made while the
    // block held a single event. The second event finds two in the block and is saved silently.
    ASSERT_EQ(f.listener.saved.size(), 1u);
    // Saving does not close: with a limit of ten the block is still filling.
    EXPECT_TRUE(f.listener.ready.empty());
    EXPECT_EQ(ReadPipelineFile(f.folder + "/" + f.listener.saved[0] + "/e"), "(2)device\n(2)second\n");
}

TEST(DataProducer, TheTimerCountsFromTheFrameThatFirstSawTheBlock)
{
    ProducerFixture f;
    ASSERT_TRUE(f.producer.Start("h", 10, 30));
    f.Add("t");
    // The event must be in a block before the timer looks, or the first check would see nothing to
    // time.
    f.Settle();
    f.producer.CheckTimer();   // first sight
    // With a limit of 30 s, the first check at T starts the count. T+29 leaves the block open and
    // T+30 closes it; time before that first check does not count.
    f.clock.Advance(29);
    f.producer.CheckTimer();
    f.Settle();
    EXPECT_TRUE(f.listener.ready.empty());
    f.clock.Advance(1);
    f.producer.CheckTimer();
    f.Settle();
    ASSERT_EQ(f.listener.ready.size(), 1u);
    EXPECT_EQ(f.listener.ready[0], (std::vector<std::string>{"t"}));
}

TEST(DataProducer, StopSavesTheLastBlockWithoutHandingItOver)
{
    ProducerFixture f;
    ASSERT_TRUE(f.producer.Start("h", 10, 300));
    f.Add("late1");
    f.Add("late2");
    // Called while the two adds may still be queued on the worker; both must reach the file all
    // the same.
    ASSERT_TRUE(f.producer.Stop());
    f.Settle();
    // The listener is not told, so the folder on disk is the only trace of the last block and a
    // later scan has to find it.
    EXPECT_TRUE(f.listener.ready.empty());
    const std::vector<std::string> folders = f.ArchivedFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(ReadPipelineFile(f.folder + "/" + folders[0] + "/e"), "late1\nlate2\n");
    EXPECT_EQ(f.producer.GetCurrentSlot(), DataProducer::kNoBlock);
}

// Each event closes its own block and the listener holds on to it, so "1" to "4" use up the four
// slots. "5" finds none free and is neither reported nor archived.
TEST(DataProducer, AllFourBlocksHeldDropsTheEvent)
{
    ProducerFixture f;
    f.listener.takeBlocks = true;   // the dispatcher keeps every block it is given
    ASSERT_TRUE(f.producer.Start("h", 1, 300));
    for (const char* t : {"1", "2", "3", "4", "5"})
        f.Add(t);
    f.Settle();
    EXPECT_EQ(f.listener.ready.size(), 4u);
    EXPECT_EQ(f.ArchivedFolders().size(), 4u);
    // Undoes the listener's hold by hand, as no dispatcher is here to give the blocks back, before
    // the fixture shuts the producer down.
    for (uint32_t i = 0; i < DataProducer::kBlockCount; ++i)
        f.producer.GetBlock(i).Reset();
}

namespace
{
// Works on a block directly on the test thread, with no worker. The block's folder is the parent
// directory; each archive is a subfolder named after the block.
struct ArchiveFixture
{
    std::string folder = NewTestFolder("archive");
    DataBlock block;
    char buffer[2048];
    ArchiveFixture() { block.folder = folder; }
    void Add(DataBlock& b, const std::string& text, uint32_t flags)
    {
        EventEntry* e = EventEntry::Create(text, flags);
        b.Append(e);
        e->Release();
    }
};
}

TEST(DataBlockArchive, SavesFlagsAndRewritesShorterContentWhole)
{
    ArchiveFixture f;
    TestClock clock;
    f.block.header = "{\"appid\":\"a\"}";
    // Non-zero flags are written as a number in parentheses before the text, and zero flags write
    // no prefix. Flags 2, 0 and 1 give "(2){...}", "{...}" and "(1){...}".
    f.Add(f.block, "{\"type\":\"deviceInfo\"}", 2);
    f.Add(f.block, "{\"type\":\"custom\"}", 0);
    f.Add(f.block, "{\"type\":\"third\"}", 1);
    ASSERT_TRUE(f.block.Save());
    EXPECT_EQ(f.block.dirty, 0);
    // The nine extra characters are a dot and eight more, as in "170000000000042.0badf00d".
    ASSERT_EQ(f.block.name.size(), std::to_string(f.block.id).size() + 9);
    EXPECT_EQ(f.block.name, ArchiveFolderName(f.block.id, f.block.header));
    // The id is time * 100000 + counter, so the division drops the counter: 170000000000042 gives
    // 1700000000, with 42 left over.
    EXPECT_EQ(f.block.id / 100000u, analytics_test::TestNow());
    const std::string dir = f.folder + "/" + f.block.name;
    EXPECT_EQ(ReadPipelineFile(dir + "/e"), "(2){\"type\":\"deviceInfo\"}\n{\"type\":\"custom\"}\n(1){\"type\":\"third\"}\n");
    EXPECT_EQ(ReadPipelineFile(dir + "/s"), "{\"appid\":\"a\"}");
    // One event remains, so the new file is shorter than the old one. Any leftover tail would show
    // up as extra lines in the comparison.
    f.block.RemoveFirst(2);
    ASSERT_TRUE(f.block.Save());
    EXPECT_EQ(ReadPipelineFile(dir + "/e"), "(1){\"type\":\"third\"}\n");

    // Save does not create a missing parent folder. On failure the block stays dirty, so its
    // unsaved state is not lost.
    DataBlock missing;
    missing.folder = f.folder + "/not-there";
    f.Add(missing, "x", 0);
    missing.dirty = 1;
    EXPECT_FALSE(missing.Save());
    EXPECT_EQ(missing.dirty, 1);
}

TEST(DataBlockArchive, LoadsLinesAcrossBufferChunksAndOddLines)
{
    ArchiveFixture f;
    const std::string dir = f.folder + "/170000000000042.0badf00d";
    std::filesystem::create_directories(dir);
    std::string lines;
    std::vector<std::string> expected;
    // Padding of 0 to 36 characters varies the line lengths, so line ends and prefixes fall at
    // different places relative to the 2048-byte buffer.
    for (int i = 0; i < 90; ++i)
    {
        const std::string text = "{\"type\":\"custom\",\"i\":" + std::to_string(i) + ",\"pad\":\"" + std::string(size_t(i % 37), 'x') + "\"}";
        lines += (i % 3 == 0 ? "(" + std::to_string(i) + ")" : std::string()) + text + "\n";
        if (i % 10 == 0)
            lines += "\n";   // empty lines are skipped
        expected.push_back(text);
    }
    // Four endings: "(5)" is an event with flags and empty text, "(x)" is no number and stays in
    // the text, "(7" never closes and stays too, and "unfinished" has no line end and is dropped.
    // That leaves three events more than expected holds.
    lines += "(5)\n(x)kept whole\n(7\nunfinished";
    // More than two full buffers, so loading needs at least three reads.
    ASSERT_GT(lines.size(), 2048u * 2);
    std::ofstream(dir + "/e", std::ios::binary) << lines;
    std::ofstream(dir + "/s", std::ios::binary) << "{\"h\":1}";

    ASSERT_TRUE(f.block.Load("170000000000042.0badf00d", f.buffer, sizeof f.buffer));
    EXPECT_EQ(f.block.id, 170000000000042ull);
    EXPECT_EQ(f.block.time, 1700000000u);
    EXPECT_EQ(f.block.counter, 42u);
    EXPECT_EQ(f.block.header, "{\"h\":1}");
    ASSERT_EQ(f.block.events.size(), expected.size() + 3);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(f.block.events[i]->text, expected[i]);
        EXPECT_EQ(f.block.events[i]->flags, i % 3 == 0 ? uint32_t(i) : 0u);
    }
    const size_t n = expected.size();
    EXPECT_EQ(f.block.events[n]->flags, 5u);
    EXPECT_EQ(f.block.events[n]->text, "");
    EXPECT_EQ(f.block.events[n + 1]->flags, 0u);
    EXPECT_EQ(f.block.events[n + 1]->text, "(x)kept whole");
    EXPECT_EQ(f.block.events[n + 2]->text, "(7") << "no closing parenthesis: the whole line";
}

// Either file alone is enough to load, but an empty events file with no header counts as nothing.
// One byte over the size limit refuses the whole folder, even with a good header beside it.
TEST(DataBlockArchive, PartialFoldersLoadFromEitherFileAndOversizedEventsDoNot)
{
    struct Case
    {
        const char* name;
        bool writeEvents, writeHeader;
        uint64_t eventsSize;
        bool loads;
    };
    const Case cases[] = {
        {"only-header", false, true, 0, true},
        {"only-events", true, false, 3, true},
        {"neither", false, false, 0, false},
        {"empty-events", true, false, 0, false},
        {"oversized", true, true, kMaxArchivedEventsFileSize + 1, false},
    };
    for (const Case& c : cases)
    {
        ArchiveFixture f;
        const std::string dir = f.folder + "/" + c.name;
        std::filesystem::create_directories(dir);
        if (c.writeEvents)
        {
            std::ofstream out(dir + "/e", std::ios::binary);
            std::string line = "ab\n";
            // Size minus one letters plus the line end gives exactly eventsSize bytes, here the
            // limit plus one.
            if (c.eventsSize > 3)
                line = std::string(size_t(c.eventsSize) - 1, 'z') + "\n";
            if (c.eventsSize > 0)
                out << line;
        }
        if (c.writeHeader)
            std::ofstream(dir + "/s", std::ios::binary) << "{}";
        EXPECT_EQ(f.block.Load(c.name, f.buffer, sizeof f.buffer), c.loads) << c.name;
        EXPECT_EQ(f.block.id, 0u) << "a name without digits: " << c.name;
        f.block.Reset();
    }
}

TEST(DataBlockArchive, DeleteRemovesTheFolderAndTheMarkerIsSeen)
{
    ArchiveFixture f;
    f.block.header = "h";
    f.Add(f.block, "e1", 0);
    ASSERT_TRUE(f.block.Save());
    const std::string name = f.block.name;
    EXPECT_FALSE(f.block.HasDeleteMarker(name));
    f.block.WriteDeleteMarker(name);
    EXPECT_TRUE(f.block.HasDeleteMarker(name));
    EXPECT_TRUE(f.block.Delete(name));
    EXPECT_FALSE(PipelinePathExists(f.folder + "/" + name));
    EXPECT_EQ(f.block.deletion.eventsDeleted, 0) << "cleared at the start, untouched when the folder went";
    // A folder that does not exist counts as deleted, so repeating a deletion does no harm.
    EXPECT_TRUE(f.block.Delete("never-was"));
}

namespace
{
struct DispatchFixture
{
    std::string folder = NewTestFolder("dispatch");
    TestClock clock;
    CloudJobScheduler scheduler;
    ScriptedRestClient client;
    // Takes the client's address, so the client is declared first and outlives the dispatcher.
    DataDispatcher dispatcher{&client};
    DispatchConfig config;
    char buffer[2048];

    DispatchFixture()
    {
        scheduler.Start();
        dispatcher.Init(folder, buffer, sizeof buffer, &scheduler);
        config.url = "http://127.0.0.1:9/v1/events";
        // Short, distinct steps let a test tell from GetWaitSeconds which entry was used.
        config.retryDelays = {1, 2, 30};
    }
    // The config and buffer are declared after the dispatcher and are destroyed first. Both must
    // stay valid until the dispatcher is shut down and the worker has stopped.
    ~DispatchFixture()
    {
        dispatcher.Shutdown();
        scheduler.Stop();
    }
    // An archived folder of n events from the given time.
    std::string Archive(int n, uint32_t time, const std::string& header = "{\"appid\":\"a\"}")
    {
        DataBlock b;
        b.folder = folder;
        b.header = header;
        for (int i = 0; i < n; ++i)
        {
            EventEntry* e = EventEntry::Create("{\"i\":" + std::to_string(i) + "}", 0);
            b.Append(e);
            e->Release();
        }
        // Time, counter and id are set by hand so that a folder can be dated in the past. Time
        // 1700000000 with counter 42 gives 170000000000042, which needs the 64-bit cast.
        b.time = time;
        b.counter = NextBlockCounter();
        b.id = uint64_t(time) * 100000u + b.counter;
        EXPECT_TRUE(b.Save());
        return b.name;
    }
    // Frames: the main thread's poll, then the worker catches up.
    void Frames(int count)
    {
        // One frame may only take an answer or only send the next body, and a job may schedule
        // another behind the wait. Tests therefore ask for more frames than they expect posts.
        for (int i = 0; i < count; ++i)
        {
            dispatcher.Update();
            WaitForWorker(scheduler);
        }
    }
    size_t ArchivedCount()
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
            ++n;
        return n;
    }
};

int EventCountOf(const RecordedPost& p) { return std::stoi(p.Header("event_count")); }
}

// Seventy events at thirty per body make posts of 30, 30 and 10.
TEST(DataDispatcher, SplitsABlockIntoBodiesOfTheConfiguredSizeAndDeletesItsFolder)
{
    DispatchFixture f;
    f.Archive(70, analytics_test::TestNow());
    f.config.maxEventsPerPost = 30;
    ASSERT_TRUE(f.dispatcher.Start(&f.config));
    f.Frames(6);
    const std::vector<RecordedPost> posts = f.client.Posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(EventCountOf(posts[0]), 30);
    EXPECT_EQ(EventCountOf(posts[1]), 30);
    EXPECT_EQ(EventCountOf(posts[2]), 10);
    for (const RecordedPost& p : posts)
    {
        // The count includes the current try, so a first attempt says "1".
        EXPECT_EQ(p.Header("data_retry_count"), "1");
        EXPECT_EQ(p.Header("Accept"), "*/*");
        EXPECT_EQ(p.Header("Content-Type"), "application/json");
        // The id is computed from the body alone, so equal bodies carry equal ids.
        EXPECT_EQ(p.Header("data_block_id"), DataBlockIdOf(p.body));
        EXPECT_EQ(p.Header("data_block_id").size(), 32u);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(p.body.rfind("{\"header\":{\"appid\":\"a\"},\"events\":[", 0), 0u);
    }
    // The first body ends with event 29. The third starts at 60, followed by a comma because 61 to
    // 69 come after it.
    EXPECT_NE(posts[0].body.find("{\"i\":29}]}"), std::string::npos);
    EXPECT_NE(posts[2].body.find("{\"i\":60},"), std::string::npos);
    EXPECT_EQ(f.client.Url(), f.config.url);
    EXPECT_EQ(f.ArchivedCount(), 0u);
}

TEST(DataDispatcher, ClientErrorsDropTheBatchAndServerErrorsResendItAfterTheDelay)
{
    DispatchFixture f;
    f.Archive(2, analytics_test::TestNow());
    f.config.maxEventsPerPost = 1;
    // 404 answers event 0, both 500s answer event 1, and the then empty script answers 200. Four
    // posts result: event 0 once and event 1 three times.
    f.client.Script({404, 500, 500});
    ASSERT_TRUE(f.dispatcher.Start(&f.config));
    f.Frames(3);
    std::vector<RecordedPost> posts = f.client.Posts();
    ASSERT_EQ(posts.size(), 2u) << "the 404 batch is dropped, the next one goes out";
    EXPECT_NE(posts[0].body.find("{\"i\":0}"), std::string::npos);
    EXPECT_NE(posts[1].body.find("{\"i\":1}"), std::string::npos);
    // The 500 waits the second delay (2 s), not the first.
    EXPECT_EQ(f.dispatcher.GetWaitSeconds(), 2u);
    // One second of the two has passed, so frames alone must not resend.
    f.clock.Advance(1);
    f.Frames(2);
    EXPECT_EQ(f.client.Posts().size(), 2u);
    f.clock.Advance(1);
    f.Frames(2);
    posts = f.client.Posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[2].body, posts[1].body);
    EXPECT_EQ(posts[2].Header("data_block_id"), posts[1].Header("data_block_id"));
    EXPECT_EQ(posts[2].Header("data_retry_count"), "2");
    // The next failure climbs to the last delay and stays there.
    EXPECT_EQ(f.dispatcher.GetWaitSeconds(), 30u);
    f.clock.Advance(30);
    f.Frames(3);
    ASSERT_EQ(f.client.Posts().size(), 4u);
    // Third try of the same batch. The exhausted script lets it succeed, after which the folder
    // can go.
    EXPECT_EQ(f.client.Posts()[3].Header("data_retry_count"), "3");
    f.Frames(2);
    EXPECT_EQ(f.ArchivedCount(), 0u);
}

// Each answer is one line on the main thread's log, the try it answered included, and the
// dispatch going idle after its posts is one more.
TEST(DataDispatcher, LogsEachPostsAnswerOnTheMainThreadAndWhenNothingIsLeft)
{
    // Declared before the fixture, so it is destroyed after it and also captures the shutdown.
    LogCapture log;
    DispatchFixture f;
    f.Archive(2, analytics_test::TestNow());
    f.config.maxEventsPerPost = 1;
    // The first event gets 500, then 404 on its second try, which drops it. The second event gets
    // 200 on its first try, so two events make three posts.
    f.client.Script({500, 404, 200});
    ASSERT_TRUE(f.dispatcher.Start(&f.config));
    f.Frames(3);
    f.clock.Advance(2);
    f.Frames(6);
    ASSERT_EQ(f.client.Posts().size(), 3u);
    EXPECT_TRUE(log.ExpectMessages({"Analytics: events post (try 1) not delivered (500), next try in 2 s",
                                    "Analytics: events post (try 2) refused (404)", "Analytics: events post (try 1) delivered (200)",
                                    "Analytics: no closed block left to post"}));
    for (const CapturedLogRecord& r : log.Records())
        EXPECT_TRUE(r.isMainThread) << r.message;
    // Further polls with nothing to send must not repeat the "no closed block left" line.
    f.Frames(3);
    EXPECT_EQ(log.Count(), 4u) << "an idle dispatch says nothing more";
}

TEST(DataDispatcher, RetryDelaysBelowOneSecondWaitOneSecond)
{
    // Zero and negative delays are both raised to one second. Without that floor, the four frames
    // below would resend while the clock stands still.
    for (const std::vector<int32_t>& delays : {std::vector<int32_t>{0, 0}, std::vector<int32_t>{-5, -5}})
    {
        DispatchFixture f;
        f.Archive(1, analytics_test::TestNow());
        f.config.retryDelays = delays;
        f.client.Script({500});
        ASSERT_TRUE(f.dispatcher.Start(&f.config));
        f.Frames(4);
        EXPECT_EQ(f.client.Posts().size(), 1u) << "no resend within the same second";
        EXPECT_EQ(f.dispatcher.GetWaitSeconds(), 1u);
        f.clock.Advance(1);
        f.Frames(3);
        EXPECT_EQ(f.client.Posts().size(), 2u);
    }
}

TEST(DataDispatcher, PausesBeforeTheTwentyFirstBodyInARow)
{
    DispatchFixture f;
    f.Archive(25, analytics_test::TestNow());
    f.config.maxEventsPerPost = 1;
    ASSERT_TRUE(f.dispatcher.Start(&f.config));
    // Twenty-five frames would be enough for more posts, so stopping at twenty shows the pause and
    // not a lack of polls.
    f.Frames(25);
    std::vector<RecordedPost> posts = f.client.Posts();
    ASSERT_EQ(posts.size(), 20u);
    EXPECT_EQ(posts[19].Header("continuous_request"), "20");
    EXPECT_EQ(f.dispatcher.GetWaitSeconds(), 60u);
    // 59 of the 60 seconds are not enough; the next second releases the rest.
    f.clock.Advance(59);
    f.Frames(2);
    EXPECT_EQ(f.client.Posts().size(), 20u);
    f.clock.Advance(1);
    f.Frames(2);
    posts = f.client.Posts();
    // At least 21, because two frames may send more than one body once the pause is over.
    ASSERT_GE(posts.size(), 21u);
    // The run counter starts again after the pause, and the body counts as a first try because
    // waiting was not a failure.
    EXPECT_EQ(posts[20].Header("continuous_request"), "1");
    EXPECT_EQ(posts[20].Header("data_retry_count"), "1");
}

TEST(DataDispatcher, ExpiredFoldersAreDroppedAndCountedWithTheNextBody)
{
    DispatchFixture f;
    const uint32_t now = analytics_test::TestNow();
    f.config.sessionExpirySeconds = 3600;
    // An age equal to the limit is already expired: 3600 s is dropped and 3599 s is still sent.
    f.Archive(1, now - 3600);   // expired
    f.Archive(1, now - 3599);
    {
        // A name that is not a number never expires.
        DataBlock b;
        b.folder = f.folder;
        b.name = "zz-not-a-number";
        EventEntry* e = EventEntry::Create("{\"odd\":1}", 0);
        b.Append(e);
        e->Release();
        b.header = "h";
        ASSERT_TRUE(b.Save());
    }
    ASSERT_TRUE(f.dispatcher.Start(&f.config));
    f.Frames(6);
    // The count rides with the next body, whichever folder the listing gave first.
    f.Archive(1, now);
    // The dispatcher went idle after its scan and has to be told to look again.
    f.dispatcher.ScheduleDispatch();
    f.Frames(3);
    const std::vector<RecordedPost> posts = f.client.Posts();
    ASSERT_EQ(posts.size(), 3u);
    uint32_t dropped = 0;
    for (const RecordedPost& p : posts)
        dropped += uint32_t(std::stoul(p.Header("expired_session_dropped")));
    // The sum over all bodies is one, so the drop is reported once and not repeated in later
    // headers.
    EXPECT_EQ(dropped, 1u);
    EXPECT_EQ(f.ArchivedCount(), 0u);
}

TEST(DataDispatcher, MarkedFoldersAreNeverLoadedAndTheFillingBlockEndsTheScan)
{
    DispatchFixture f;
    const std::string marked = f.Archive(3, analytics_test::TestNow());
    // Only writes the marker; it neither loads nor holds the folder.
    DataBlock probe;
    probe.folder = f.folder;
    probe.WriteDeleteMarker(marked);
    ASSERT_TRUE(f.dispatcher.Start(&f.config));
    f.Frames(3);
    EXPECT_TRUE(f.client.Posts().empty());
    EXPECT_EQ(f.ArchivedCount(), 0u) << "only retried for deletion";

    const std::string filling = f.Archive(1, analytics_test::TestNow());
    f.Archive(1, analytics_test::TestNow());
    // Tells the dispatcher by name that this folder's block is still being filled, as the
    // producer's first save would.
    DataBlock saved;
    saved.name = filling;
    f.dispatcher.OnBlockSaved(saved);
    f.dispatcher.ScheduleDispatch();
    f.Frames(3);
    // The scan stops at the filling block only when it meets it; the listing order decides.
    for (const RecordedPost& p : f.client.Posts())
        EXPECT_EQ(p.body.find(filling), std::string::npos);
    // A block still being filled must keep its folder, whether or not the scan reached it.
    EXPECT_TRUE(PipelinePathExists(f.folder + "/" + filling));
}

TEST(DataDispatcher, StoppedWhileABodyIsInFlightTakesTheAnswerAfterTheNextStart)
{
    DispatchFixture f;
    f.Archive(2, analytics_test::TestNow());
    f.config.maxEventsPerPost = 1;
    ASSERT_TRUE(f.dispatcher.Start(&f.config));
    // Waits without Frames on purpose: Update would answer the request, and it has to be in flight
    // when Stop is called.
    WaitForWorker(f.scheduler);
    ASSERT_EQ(f.client.Posts().size(), 1u);
    ASSERT_TRUE(f.dispatcher.Stop());
    f.Frames(3);
    EXPECT_TRUE(f.client.HasPending()) << "not polled while stopped";
    ASSERT_TRUE(f.dispatcher.Start(&f.config));
    f.Frames(4);
    // Two posts for two events: the late answer settled the first body, so it was not sent again
    // after the restart.
    EXPECT_EQ(f.client.Posts().size(), 2u);
    EXPECT_EQ(f.ArchivedCount(), 0u);
}
