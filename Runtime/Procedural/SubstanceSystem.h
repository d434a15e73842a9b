#pragma once
// The service through which procedural materials are generated away from the
// main thread: requests go to a worker in one command buffer, results come back
// in another, and the main thread's update integrates the generated images into
// their textures (at most 40 materials an update). No start-up step makes it:
// GetSubstanceSystem() is none unless a test (or the player's test hook) sets one.
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Procedural/ProceduralTypes.h"

class ImageView;
class ProceduralMaterial;
struct SubstanceContext;

class SubstanceSystem
{
public:
    enum CommandCode : int32_t
    {
        kRegisterMaterial = 0,
        kReleaseJob = 1,
        kError = 2,
        kRescan = 3,
        kNothing = 4,
        kEnableComputation = 5,
        kComputeJob = 6,
        kRequeue = 7,
        kAddLoadingJob = 8,
        kApplyAndCompute = 9,
        kReleaseKitObject = 10,
        kApplyJob = 11,
        kOutput = 12,
        kWaitFence = 13,
        kJobDone = 14,
    };
    struct Command
    {
        int32_t code = kNothing;
        uint64_t payload[3] = {0, 0, 0};
    };
    typedef std::vector<Command> CommandBuffer;
    struct Progress
    {
        float* value = nullptr;
        float scale = 1, total = 0, done = 0;
    };
    struct OutputRecord
    {
        InstanceID texture;
        SubstanceOutputImage image;
    };

    // With a worker thread of its own, or (false) processing each handed-over
    // request buffer at once on the thread that hands it over.
    explicit SubstanceSystem(bool ownWorker);
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    void QueueSubstance(ProceduralMaterial& material, bool release);
    bool QueueLoadingJob(ProceduralMaterial& material);
    void Update(int flags);
    bool IsProcessing() const;
    void WaitForProcessing(Progress* progress = nullptr);
    void PostError(const char* text, InstanceID material, uint32_t code);
    void ApplyInputValue(ProceduralMaterial& material, SubstanceInput* input, const SubstanceValue& value);
    void AddCachedOutputs(const SubstanceOutputMap& outputs);
    void DropPendingImages(SubstanceHandle* handle);
    void SetActiveHandle(SubstanceLinkedData* data);
    void ReleaseHandle(SubstanceLinkedData* data);
    void ReleaseKitObject(SubstanceHandle* handle);
    void RegisterMaterial(SubstanceHandle* handle, InstanceID material);
    void UnregisterMaterial(SubstanceHandle* handle, InstanceID material);
    void AddAnimatedMaterial(ProceduralMaterial& material);
    void RemoveAnimatedMaterial(InstanceID material);
    void SetMemoryBudget(SubstanceLinkedData* data, bool active);
    static void* OnMalloc(size_t size, size_t alignment);
    static void FreeImage(void* pixels);

    SubstanceContext* GetKitContext() const { return m_KitContext; }
    int32_t GetLoadGeneration() const { return m_LoadGeneration.load(); }
    void IncrementLoadGeneration() { m_LoadGeneration.fetch_add(1); }
    std::map<uint32_t, ProceduralOutputDescription>& GetOutputBookkeeping() { return m_OutputBookkeeping; }
    SubstanceLinkedData* GetBudgetOwner() const { return m_BudgetOwner.load(); }
    int32_t GetProcessorUsage() const { return m_ProcessorUsage; }
    void SetProcessorUsageForTesting(int32_t usage) { m_ProcessorUsage = usage; }
    void SetProcessorCountForTesting(int count) { m_ProcessorCount = count; }
    const std::vector<InstanceID>& GetAnimatedMaterials() const { return m_Animated; }
    int32_t GetPendingCommandCount() const { return m_PendingCommands.load(); }
    void SetComputationEnabled(bool enabled) { m_ComputationEnabled.store(enabled ? 1 : 0); }
    // Worker side: every command of the handed-over request buffer, then the buffer is given back.
    void ProcessWorkerBuffer();
    // Worker side: a texture's pixels for a material's image input, read on the
    // main thread by its next update (at once when there is no worker thread);
    // opaque red when the texture cannot give them.
    void RequestTextureInput(InstanceID material, InstanceID texture, ImageView& destination);

private:
    void Post(CommandBuffer& buffer, int32_t code, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0);
    void PostResult(int32_t code, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0);
    void LockResults();
    void UnlockResults();
    void ProcessResult(const Command& command);
    void ProcessRequest(const Command& command);
    void Rescan();
    void Compute(ProceduralMaterialData* job);
    void ApplyJob(ProceduralMaterialData* job);
    void DestroyJob(ProceduralMaterialData* job);
    ProceduralMaterialData* MakeJob(ProceduralMaterial& material);
    void IntegrateOutputs();
    void ServeTextureInput();
    // The job's image inputs: each texture's pixels, read through a texture-input request, as
    // the kit's image descriptors (none for an input without a texture).
    void LoadInputImages(ProceduralMaterialData& job);
    static void OnKitOutput(SubstanceHandle* handle, uint32_t outputUID, const struct SubstanceKitImage& image, void* userData);
    void WorkerLoop();

    SubstanceContext* m_KitContext = nullptr;
    std::atomic<int32_t> m_LoadGeneration{0};
    std::map<uint32_t, ProceduralOutputDescription> m_OutputBookkeeping;
    Semaphore m_WorkerSemaphore;
    Semaphore m_ResultSemaphore;
    std::atomic<int32_t> m_PendingCommands{0};
    std::atomic<int32_t> m_RequestHandover{0};
    CommandBuffer m_RequestBuffer, m_WorkerBuffer, m_ResultBuffer;
    std::atomic<int32_t> m_ResultLock{0};
    std::atomic<int32_t> m_ResultWaiter{0};
    std::atomic<int32_t> m_RescanRequests{0};
    std::vector<ProceduralMaterialData*> m_PendingLoadingJobs;
    ProceduralMaterialData* m_JobBeingComputed = nullptr;
    SubstanceOutputMap m_CurrentOutputs;
    std::map<InstanceID, std::vector<OutputRecord>> m_Integration;
    std::atomic<int32_t> m_PendingOutputs{0};
    std::atomic<int32_t> m_PendingFences{0};
    std::atomic<int32_t> m_ComputationEnabled{1};
    std::vector<InstanceID> m_Animated;
    std::atomic<SubstanceLinkedData*> m_BudgetOwner{nullptr};
    int32_t m_ProcessorUsage = 0;
    int m_ProcessorCount = 0; // 0: the machine's
    bool m_Waiting = false;
    std::map<SubstanceHandle*, std::set<InstanceID>> m_Registrations;
    bool m_OwnWorker = false;
    std::atomic<bool> m_Quit{false};
    std::thread m_Worker;
    int32_t m_JobsFinished = 0;
    InstanceID m_TextureInputMaterial = 0, m_TextureInputTexture = 0;
    ImageView* m_TextureInputDestination = nullptr;
    std::atomic<int32_t> m_TextureInputRequested{0};
};

SubstanceSystem* GetSubstanceSystem();
// Tests and the player's test hook; the caller owns the system.
void SetSubstanceSystem(SubstanceSystem* system);
