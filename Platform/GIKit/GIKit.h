#pragma once
// The real-time GI kit the engine's GI module is written against: an allocator,
// a stream interface its readers consume, the precomputed blocks of a system
// (input workspace, visibility, radiosity core, cluster material data, RGBX
// image) and of a probe set, the albedo and emissive buffers, and a
// multithreaded update manager that takes commands through a ring, solves on a
// thread group the caller supplies and writes its output through texture
// updaters the caller supplies.
//
// The solver is small: per output texel, the direct light of every light plus
// the environment seen by the texel's normal, times the texel's albedo, plus its
// emission; per probe, the same light projected onto nine SH coefficients per
// channel. It is written so results are easy to derive by hand (GIKitSolver.h).
//
// Threads: every operation of the update manager is called from one thread (the
// caller's main thread). Commands run on the manager's worker thread (or at once
// on the caller, when the manager was made without one); solving runs as tasks
// on the thread group. Results are held inside the kit until the update step
// commits them on the calling thread, so nothing the caller reads is written by
// another thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace Geo
{
struct GeoGuid
{
    uint64_t A = 0, B = 0;
    friend bool operator==(const GeoGuid& a, const GeoGuid& b) { return a.A == b.A && a.B == b.B; }
    friend bool operator!=(const GeoGuid& a, const GeoGuid& b) { return !(a == b); }
    friend bool operator<(const GeoGuid& a, const GeoGuid& b) { return a.A != b.A ? a.A < b.A : a.B < b.B; }
};
static_assert(sizeof(GeoGuid) == 16);

// The kit's stream. Read and Write count elements.
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    virtual size_t Write(const void* data, size_t size, size_t count) = 0;
    virtual size_t Read(void* data, size_t size, size_t count) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsOk() const = 0;
};

// A stream over a byte vector (the writers' target and the tests' source).
class MemoryStream final : public IGeoStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    size_t Write(const void* data, size_t size, size_t count) override;
    size_t Read(void* data, size_t size, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override { m_Position = position; return true; }
    bool IsEof() const override { return m_Position >= m_Bytes.size(); }
    bool IsOk() const override { return m_Ok; }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Position = 0;
    bool m_Ok = true;
};

class IGeoAllocator
{
public:
    virtual ~IGeoAllocator() = default;
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Free(void* p) = 0;
};

// The standard allocator: aligned blocks from the functions given (the C
// library's when none).
class AnsiAllocator final : public IGeoAllocator
{
public:
    using AllocateFunction = void* (*)(size_t size, size_t alignment);
    using FreeFunction = void (*)(void* p);
    AnsiAllocator(AllocateFunction allocate = nullptr, FreeFunction free = nullptr) : m_Allocate(allocate), m_Free(free) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Free(void* p) override;

private:
    AllocateFunction m_Allocate;
    FreeFunction m_Free;
};

// The installed allocator (none: the C library's).
void SetAllocator(IGeoAllocator* allocator);
IGeoAllocator* GetAllocator();
void* GeoAlloc(size_t size, size_t alignment = 16);
void GeoFree(void* p);

// Where the kit's reports go (none: dropped). Severity 0 warning, 1 error.
using LogHandler = void (*)(int severity, const char* message);
void SetLogHandler(LogHandler handler);
void Log(int severity, const char* message);
} // namespace Geo

namespace Enlighten
{
using Geo::GeoGuid;

// Block magics: four bytes at the start of each serialised block, then the
// version 1. See GIKitBlocks.cpp for the layouts.
constexpr uint32_t kInputWorkspaceMagic = 0x31575749;   // "IWW1"
constexpr uint32_t kRadSystemCoreMagic = 0x31435352;    // "RSC1"
constexpr uint32_t kRadProbeSetCoreMagic = 0x31435052;  // "RPC1"
constexpr uint32_t kClusterMaterialMagic = 0x31574143;  // "CAW1"
constexpr uint32_t kRGBXTextureMagic = 0x31424752;      // "RGB1"
constexpr uint32_t kBlockVersion = 1;
// Upper bound on any count or size a block may state.
constexpr uint32_t kMaxBlockElements = 1u << 24;

// One sample point per output texel: the surface the texel stands for.
struct InputPoint
{
    float position[3];
    float normal[3];
    int32_t texelX, texelY;   // in the system's output
};
static_assert(sizeof(InputPoint) == 32);

struct InputWorkspace
{
    GeoGuid systemId;
    int32_t outputWidth = 0, outputHeight = 0;
    int32_t numPoints = 0;
    InputPoint* points = nullptr;   // in the same block
};

struct PrecomputedVisibilityData
{
    uint32_t length = 0;
    uint8_t* data = nullptr;   // in the same block
};

// The first 16 bytes are the system's GUID.
struct RadSystemCore
{
    GeoGuid systemId;
    int32_t outputWidth = 0, outputHeight = 0;
    int32_t albedoWidth = 0, albedoHeight = 0;
};

// The first 16 bytes are the probe set's GUID.
struct RadProbeSetCore
{
    GeoGuid probeSetId;
    int32_t numProbes = 0;
};

// Which renderer instance covers each albedo texel (-1 none).
struct ClusterAlbedoWorkspaceMaterialData
{
    GeoGuid systemId;
    int32_t width = 0, height = 0;
    int32_t numInstances = 0;
    GeoGuid* instances = nullptr;    // in the same block
    int32_t* texelInstance = nullptr;  // width x height, in the same block
};

class GeoRGBXTexture
{
public:
    static GeoRGBXTexture* Create();
    // False (and the kit's report) for another object or a short stream.
    bool Read(Geo::IGeoStream& stream, uint32_t sections);
    void Release();
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    const uint32_t* GetTexels() const { return m_Texels; }

private:
    int32_t m_Width = 0, m_Height = 0;
    uint32_t* m_Texels = nullptr;
};

// Readers: the block, allocated through the kit's allocator (one allocation,
// freed with Geo::GeoFree), or null with the kit's report.
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t sections);
RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t sections);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t sections);
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream);
PrecomputedVisibilityData* ReadPrecomputedVisibilityData(Geo::IGeoStream& stream);

// Writers, for the tools that make a scene's GI data and for tests.
struct InputWorkspaceDescription
{
    GeoGuid systemId;
    int32_t outputWidth = 0, outputHeight = 0;
    std::vector<InputPoint> points;
};
void WriteInputWorkspace(Geo::IGeoStream& stream, const InputWorkspaceDescription& workspace);
void WriteRadSystemCore(Geo::IGeoStream& stream, const RadSystemCore& core);
void WriteRadProbeSetCore(Geo::IGeoStream& stream, const RadProbeSetCore& core);
struct ClusterMaterialDescription
{
    GeoGuid systemId;
    int32_t width = 0, height = 0;
    std::vector<GeoGuid> instances;
    std::vector<int32_t> texelInstance;
};
void WriteClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, const ClusterMaterialDescription& data);
void WritePrecomputedVisibilityData(Geo::IGeoStream& stream, const std::vector<uint8_t>& bytes);
void WriteRGBXTexture(Geo::IGeoStream& stream, int32_t width, int32_t height, const std::vector<uint32_t>& texels);

// Albedo and emission, one linear RGB value per input point.
struct DynamicMaterialWorkspace
{
    int32_t numInstances = 0;
    struct Instance
    {
        int32_t dynamic;   // 1: the emission is the colour below, not the texture's
        float colour[4];
    }* instances = nullptr;   // in the same block
};
struct AlbedoBuffer
{
    int32_t numPoints = 0;
    float* values = nullptr;      // 4 per point, written by the caller's thread
    float* published = nullptr;   // the copy the solver takes, made by UpdateAlbedoBuffer
    std::mutex* lock = nullptr;
};
using EmissiveBuffer = AlbedoBuffer;

struct TextureParams
{
    const void* texels = nullptr;   // RGBA, 4 bytes a texel
    int32_t width = 0, height = 0, pitch = 0;
};

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* material);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* material, void* memory);
size_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);
// Destroys what the create operations built inside their memory (the memory stays the caller's).
void DestroyAlbedoBuffer(AlbedoBuffer* buffer);
// Kind 1: the albedo and emission textures' size.
bool GetTextureSize(const RadSystemCore* core, int kind, int32_t& width, int32_t& height);

bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* material,
                                       const TextureParams& texture, int samples, AlbedoBuffer* buffer, const InputWorkspace* points);
bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* material,
                                         const TextureParams& texture, int samples, EmissiveBuffer* buffer, float maxValue,
                                         const InputWorkspace* points);
// Publish the buffer's values to the solver (copies; the caller may rewrite them afterwards).
bool UpdateAlbedoBuffer(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* material, AlbedoBuffer* buffer);
bool UpdateEmissiveBuffer(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* material, EmissiveBuffer* buffer);
size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* material);
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* material,
                                         const GeoGuid& instance, uint64_t maskA, uint64_t maskB, void* lookup);
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* material,
                               const GeoGuid& instance, uint64_t maskA, uint64_t maskB, const float colour[4], void* lookup);

// ---- output ----

// Texture format 3: RGBA, 4 bytes a texel.
constexpr int32_t kTextureFormatRGBA8 = 3;
// Irradiance output 6: RGBM, range 5, in texture format 3.
constexpr int32_t kIrradianceOutputRGBM = 6;
constexpr float kRGBMRange = 5.0f;

class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() = default;
    virtual uint8_t* GetTexelPointer() = 0;
    virtual int32_t GetRowPitch() const = 0;
    virtual int32_t GetSlicePitch() const = 0;
    virtual int32_t GetQuery() const = 0;
    virtual void OnOutputWritten() = 0;
    virtual void OnNotification1() = 0;
    virtual void OnOutputMarked() = 0;
    virtual void OnNotification3() = 0;
    virtual bool AcceptsFormat(int32_t format) const = 0;
};
class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() = default;
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};

// The solved output of one system: texture 0 irradiance (RGBM), texture 1 the
// direction the light comes from (xyz * 0.5 + 0.5, alpha 255).
class SystemSolutionSpace
{
public:
    SystemSolutionSpace(const RadSystemCore& core, IGpuTexture* const textures[4]);
    ~SystemSolutionSpace();
    bool HasPendingOutput() const;
    // Writes the pending output through the updaters.
    void CommitOutputs();
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // The solver's side: the output it writes, then Publish.
    std::vector<uint32_t>& Scratch(int index) { return m_Scratch[index]; }
    void Publish();

private:
    int32_t m_Width, m_Height;
    IGpuTexture* m_Textures[4];
    std::vector<uint32_t> m_Scratch[2];
    std::vector<uint32_t> m_Pending[2];
    mutable std::mutex m_Lock;
    bool m_HasPending = false;
};

struct SystemAlbedoData
{
    void* reserved0 = nullptr;
    void* reserved1 = nullptr;
    AlbedoBuffer* albedo = nullptr;
    EmissiveBuffer* emissive = nullptr;
    void* transparency = nullptr;
    int32_t flags = 1;
};

class BaseSystem
{
public:
    BaseSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility);
    virtual ~BaseSystem();
    const GeoGuid& GetId() const { return m_Id; }
    const InputWorkspace* GetInputWorkspace() const { return m_Workspace; }

    // Caller's thread (the solver reads them under the system's lock).
    void SetSolutionSpace(SystemSolutionSpace* space);
    SystemSolutionSpace* GetSolutionSpace() const;

    // Set-parameter setters (run by the worker).
    void SetEnvironmentId(GeoGuid id);
    void SetAlbedoData(SystemAlbedoData data);
    GeoGuid GetEnvironmentId() const { return m_EnvironmentId; }

    // The update step commits solved output through this (on the caller's thread).
    virtual void CommitOutput();

    // Worker's side.
    int32_t m_UpdateCounter = 0;
    bool m_InputChanged = true;
    std::vector<float> m_Albedo;     // 4 per point, linear
    std::vector<float> m_Emissive;   // 4 per point, linear
    std::vector<float> m_InputLighting;   // 4 per point: the last solve's light arriving at each point

protected:
    GeoGuid m_Id;
    const InputWorkspace* m_Workspace;
    const PrecomputedVisibilityData* m_Visibility;
    GeoGuid m_EnvironmentId;
    SystemSolutionSpace* m_Space = nullptr;
    mutable std::mutex m_Lock;
};

class CpuSystem : public BaseSystem
{
public:
    using BaseSystem::BaseSystem;
};

class BaseProbeSet
{
public:
    BaseProbeSet(const RadProbeSetCore* core, const float* positions, int coefficients, float* output);
    virtual ~BaseProbeSet() = default;
    const GeoGuid& GetId() const { return m_Id; }
    void SetEnvironmentId(GeoGuid id) { m_EnvironmentId = id; }
    GeoGuid GetEnvironmentId() const { return m_EnvironmentId; }
    int32_t GetProbeCount() const { return m_Count; }
    // Whether output was committed since the last call.
    bool TakeOutputChanged() { return m_OutputChanged.exchange(false); }
    // The caller's thread: copies the pending SH to the output address.
    void CommitOutput();
    // Worker's side.
    void Publish(const std::vector<float>& coefficients);
    int32_t m_UpdateCounter = 0;
    const float* m_Positions;   // 4 floats per probe

private:
    GeoGuid m_Id;
    int32_t m_Count;
    float* m_Output;   // 27 floats per probe: 9 red, 9 green, 9 blue
    GeoGuid m_EnvironmentId;
    std::vector<float> m_Pending;
    bool m_HasPending = false;
    std::mutex m_Lock;
    std::atomic<bool> m_OutputChanged{false};
};

// Lights, as the caller queues them (the key is the light's GUID).
struct FalloffTable
{
    float values[16];
};
FalloffTable* CreateFalloffTable();   // kit defaults; Geo::GeoFree
struct LightRecord
{
    int32_t kind = 0;    // 0 spot, 1 point, 2 directional
    float position[4] = {};
    float direction[4] = {};
    float colour[4] = {};
    float range = 0;
    float outerAngle = 0, innerAngle = 0;
    const FalloffTable* falloff = nullptr;
    GeoGuid key;
};
struct Spotlight {};
struct PointLight {};
struct DirectionalLight {};

class UpdateManagerWorker;

// The record of a command in the ring: a run function and a copy of the command.
struct CommandRecord
{
    void (*run)(UpdateManagerWorker& worker, const void* payload) = nullptr;
    alignas(16) uint8_t payload[112];
};

template <class Object, class Value>
struct SetParameterCommand
{
    GeoGuid guid;
    void (Object::*setter)(Value);
    Value value;
    static void Run(UpdateManagerWorker& worker, const void* payload);
};

template <class Kind>
struct UpdateLightCommandGeneric
{
    LightRecord light;
    static void Run(UpdateManagerWorker& worker, const void* payload);
};

struct CopyInputLightingBufferInfo
{
    GeoGuid system;
    float** destination;   // receives a kit-allocated copy: 4 floats per input point
};
template <class Info>
struct WorkerFunctionParameterCommand
{
    Info info;
    static void Run(UpdateManagerWorker& worker, const void* payload);
};

struct UpdateManagerWorkerProperties
{
    int32_t maxUpdatesInFlight = 1;
    float indirectOutputScale = 1.0f;
    float bounceScale = 0.9f;
    float temporalCoherenceThreshold = 1.0f;
    float fifth = 0.0625f;
    float sixth = 1.0f;
    int32_t seventh = 0;
    uint8_t flags[4] = {0, 0, 1, 1};
    uint8_t flag8 = 1;
    uint8_t flag9 = 0;
    uint8_t padding[2] = {};
};
static_assert(sizeof(UpdateManagerWorkerProperties) == 36);

struct TaskRecord
{
    void* context;
    class IStopQuery* stop;
    int32_t argument;
};
static_assert(sizeof(TaskRecord) == 24);
class IStopQuery
{
public:
    virtual ~IStopQuery() = default;
    virtual void Reserved0() {}
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual bool ShouldStop() = 0;
};
// The worker-task entry: runs one piece of the task; true while pieces remain.
bool RunWorkerTask(void* context, int32_t argument);

class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual ~IThreadGroup() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual int32_t GetThreadCount() const = 0;
    // One record per thread; returns when every thread finished its task.
    virtual void RunTasks(const TaskRecord* tasks) = 0;
};

struct UpdateManagerProperties
{
    int64_t first = 0;
    int64_t second = 0;
    int32_t third = 6, fourth = 6, fifth = 1, sixth = 1, seventh = 4, eighth = 0;
    int64_t ninth = 0;
    IThreadGroup* threadGroup = nullptr;
    int64_t further[2] = {};
    int64_t next = -1;
    int32_t nextInt = 0;
    uint8_t last = 0;
    // The stand-in's own switch: false runs every command at once on the caller.
    bool workerThread = true;
};

// The state the commands work on: the worker's tables.
class UpdateManagerWorker
{
public:
    bool QueuesCommands() const { return m_Threaded; }
    // Reserve, copy, commit and signal; or run at once when commands are not queued.
    template <class Command>
    void Enqueue(const Command& command)
    {
        static_assert(std::is_trivially_copyable_v<Command> && sizeof(Command) <= sizeof(CommandRecord::payload));
        CommandRecord record;
        record.run = &Command::Run;
        std::memcpy(record.payload, &command, sizeof(Command));
        Submit(record);
    }
    void Submit(const CommandRecord& record);

    // Tables (worker side).
    std::map<GeoGuid, BaseSystem*> m_Systems;
    std::map<GeoGuid, BaseProbeSet*> m_ProbeSets;
    std::map<GeoGuid, LightRecord> m_Lights;
    UpdateManagerWorkerProperties m_Properties;
    GeoGuid m_EnvironmentId;
    int32_t m_EnvironmentResolution = 0;
    std::vector<float> m_Environment;   // six faces
    std::mutex m_TableLock;             // guards the tables against the caller's commit and queries

private:
    friend class MultithreadCpuUpdateManager;
    void WorkerLoop();
    bool m_Threaded = true;
    std::mutex m_RingLock;
    std::condition_variable m_RingSignal;
    std::condition_variable m_RingSpace;
    static constexpr size_t kRingSize = 256;
    CommandRecord m_Ring[kRingSize];
    size_t m_Head = 0, m_Count = 0;
    bool m_Quit = false;
    bool m_Held = false;
    std::thread m_Thread;
};

class MultithreadCpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    virtual void Release();
    virtual ~MultithreadCpuUpdateManager();
    // Commits solved output, then queues one update step unless the allowed number is in flight.
    virtual void Update();
    // The system factory.
    virtual BaseSystem* CreateSystemObject(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility);

    void FlushCommands();
    void Stop();
    bool IsBusy() const;
    BaseSystem* AllocateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility, int flag);
    bool EnqueueAddSystem(BaseSystem* system);
    void EnqueueRemoveSystem(const GeoGuid& id, int flag);
    SystemSolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const textures[4], int32_t outputFormat);
    void EnqueueReleaseSolutionSpaces(SystemSolutionSpace* const* spaces, int count);
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int reserved, const float* positions, int coefficients, float* output);
    void ReleaseProbeSet(BaseProbeSet* probeSet);
    bool EnqueueAddProbeSet(BaseProbeSet* probeSet);
    void EnqueueRemoveProbeSet(const GeoGuid& id, int flag);
    void EnqueueRemoveLight(const GeoGuid& key);
    bool EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void EnqueueUpdateEnvironment(const GeoGuid& id, int32_t resolution, const float* values);
    void EnqueueRemoveEnvironment(const GeoGuid& id);
    void EnqueueMarkAllInputsChanged();
    void EnqueueSetUpdateCounters(int32_t counter);
    UpdateManagerWorker& GetWorker() { return m_Worker; }
    IThreadGroup* GetThreadGroup() const { return m_Properties.threadGroup; }

    // Lockstep: Update waits for the step it queued before committing, so what a frame
    // shows does not hang on how far the worker got (runs on a virtual clock replay).
    void SetLockstep(bool lockstep) { m_Lockstep = lockstep; }
    bool IsLockstep() const { return m_Lockstep; }
    // Stand-in only: a held worker takes no commands until let go (tests make it busy so).
    void HoldWorker(bool hold);
    // Counts for tests.
    uint64_t GetSolveCount() const { return m_Solves.load(); }
    size_t GetSystemCount();
    size_t GetProbeSetCount();
    size_t GetLightCount();
    bool HasEnvironment();
    bool FindLight(const GeoGuid& key, LightRecord& out);
    UpdateManagerWorkerProperties GetWorkerProperties();

    // The worker's update step (run by the queued command).
    void Solve();
    std::atomic<int32_t> m_InFlight{0};

protected:
    UpdateManagerProperties m_Properties;
    UpdateManagerWorker m_Worker;
    std::atomic<uint64_t> m_Solves{0};
    std::atomic<int32_t> m_AllowedInFlight{1};
    bool m_Lockstep = false;
};

// ---- the solver (GIKitSolver.cpp), shared with the tests' hand derivations ----
// The light arriving at a point with the given normal (linear RGB).
void ComputeDirectLight(const std::map<GeoGuid, LightRecord>& lights, const float position[3], const float normal[3], float out[3]);
// The environment seen by a normal: the six faces' mean values weighted by max(0, n . axis).
void ComputeEnvironmentLight(const std::vector<float>& environment, int32_t resolution, const float normal[3], float out[3]);
// RGBM with range 5 into RGBA bytes (red first).
uint32_t EncodeRGBM(const float rgb[3]);
void DecodeRGBM(uint32_t texel, float rgb[3]);
// The attenuation the falloff table stands for at the squared normalised distance.
float SampleFalloff(const FalloffTable* table, float squaredNormalisedDistance);

template <class Object, class Value>
void SetParameterCommand<Object, Value>::Run(UpdateManagerWorker& worker, const void* payload)
{
    SetParameterCommand command;
    std::memcpy(&command, payload, sizeof(command));
    std::lock_guard<std::mutex> lock(worker.m_TableLock);
    if constexpr (std::is_base_of_v<BaseSystem, Object>)
    {
        auto it = worker.m_Systems.find(command.guid);
        if (it != worker.m_Systems.end())
            (static_cast<Object*>(it->second)->*command.setter)(command.value);
    }
    else
    {
        auto it = worker.m_ProbeSets.find(command.guid);
        if (it != worker.m_ProbeSets.end())
            (static_cast<Object*>(it->second)->*command.setter)(command.value);
    }
}

template <class Kind>
void UpdateLightCommandGeneric<Kind>::Run(UpdateManagerWorker& worker, const void* payload)
{
    UpdateLightCommandGeneric command;
    std::memcpy(&command, payload, sizeof(command));
    std::lock_guard<std::mutex> lock(worker.m_TableLock);
    worker.m_Lights[command.light.key] = command.light;
    for (auto& s : worker.m_Systems)
        s.second->m_InputChanged = true;
}

} // namespace Enlighten
