/*
 * Carries generation jobs for procedural materials from the main thread to a worker and brings the
 * resulting images back. QueueSubstance copies a material into a job and posts it to
 * m_RequestBuffer. Update swaps that buffer with m_WorkerBuffer, and ProcessWorkerBuffer computes
 * the jobs and posts commands to m_ResultBuffer under a spin lock. A later Update applies those
 * results, and IntegrateOutputs uploads the images. Jobs, images and error texts travel as raw
 * pointers inside commands, so whoever takes a command out must free or pass on what it carries.
 * Three atomic counts (commands, outputs, fences) tell WaitForProcessing when everything has
 * drained, so Update has to keep running for work to finish.
 */
#include "Runtime/Procedural/SubstanceSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"

namespace
{
SubstanceSystem* g_SubstanceSystem = nullptr;
std::mutex g_RegistrationMutex;
constexpr size_t kKeptBufferCommands = 32;
constexpr size_t kIntegratedPerUpdate = 40;

void* KitMalloc(size_t size, size_t alignment) { return SubstanceSystem::OnMalloc(size, alignment); }

template <class T>
T* PayloadPointer(uint64_t word)
{
    return reinterpret_cast<T*>((uintptr_t)word);
}

// Squeezes all image fields but the pixel pointer into one payload word, so that an output fits a
// command's three words. Width takes bits 0-15, height bits 16-31, and four single bytes follow.
// For example 512 x 256 with format 5 gives 0x0000000501000200 when the other fields are zero.
// UnpackImage must mirror any change of layout.
uint64_t PackImage(const SubstanceOutputImage& image)
{
    return (uint64_t)image.width | ((uint64_t)image.height << 16) | ((uint64_t)image.format << 32) | ((uint64_t)image.channelOrder << 40) |
           ((uint64_t)image.mipCount << 48) | ((uint64_t)image.unused << 56);
}

SubstanceOutputImage UnpackImage(uint64_t pixels, uint64_t word)
{
    SubstanceOutputImage image;
    image.pixels = PayloadPointer<void>(pixels);
    image.width = (uint16_t)word;
    image.height = (uint16_t)(word >> 16);
    image.format = (uint8_t)(word >> 32);
    image.channelOrder = (uint8_t)(word >> 40);
    image.mipCount = (uint8_t)(word >> 48);
    image.unused = (uint8_t)(word >> 56);
    return image;
}

// Empties a buffer but keeps its storage for reuse, unless it held more than 32 commands. Then the
// swap with a temporary gives the memory back, which clear() alone would not do.
void ClearProcessedBuffer(SubstanceSystem::CommandBuffer& buffer)
{
    if (buffer.size() > kKeptBufferCommands)
        SubstanceSystem::CommandBuffer().swap(buffer);
    else
        buffer.clear();
}

// Materials are passed around by ID because one can be destroyed while its job is away. The result
// is null when the object is gone or is of another type, so callers have to test it.
ProceduralMaterial* FindProceduralMaterial(InstanceID id) { return dynamic_cast<ProceduralMaterial*>(FindObjectByInstanceID(id)); }
}

SubstanceSystem* GetSubstanceSystem() { return g_SubstanceSystem; }
void SetSubstanceSystem(SubstanceSystem* system) { g_SubstanceSystem = system; }

SubstanceSystem::SubstanceSystem(bool ownWorker) : m_OwnWorker(ownWorker)
{
    substanceContextInit(&m_KitContext, &KitMalloc, &SubstanceSystem::OnKitOutput);
    // The thread starts in the constructor body, after the kit context exists and every member is
    // initialised. Started from the initialiser list it could run before the members declared
    // after m_Worker were constructed.
    if (m_OwnWorker)
        m_Worker = std::thread([this] { WorkerLoop(); });
}

SubstanceSystem::~SubstanceSystem()
{
    // The worker has to be joined before anything below is touched, as the buffers are then read
    // without a lock. m_Quit is set before the signal because WorkerLoop tests it right after
    // waking; a buffer handed over but not begun is left for the loop below to free.
    if (m_Worker.joinable())
    {
        m_Quit.store(true);
        m_WorkerSemaphore.Signal();
        m_Worker.join();
    }
    // Jobs still queued are dropped with their images.
    for (CommandBuffer* buffer : {&m_RequestBuffer, &m_WorkerBuffer, &m_ResultBuffer})
        for (const Command& c : *buffer)
        {
            // These are the codes whose first payload word owns a job. A new command that carries
            // an owned pointer needs a branch here too, or its memory leaks when the system goes
            // away with commands still queued.
            if (c.code == kReleaseJob || c.code == kComputeJob || c.code == kAddLoadingJob || c.code == kApplyAndCompute || c.code == kApplyJob)
                DestroyJob(PayloadPointer<ProceduralMaterialData>(c.payload[0]));
            else if (c.code == kOutput)
                FreeImage(PayloadPointer<void>(c.payload[1]));
            else if (c.code == kError)
                delete[] PayloadPointer<char>(c.payload[2]);
            else if (c.code == kReleaseKitObject)
                substanceHandleRelease(PayloadPointer<SubstanceHandle>(c.payload[0]));
        }
    for (ProceduralMaterialData* job : m_PendingLoadingJobs)
        DestroyJob(job);
    for (auto& entry : m_Integration)
        for (OutputRecord& r : entry.second)
            FreeImage(r.image.pixels);
    // Compute clears this map once its images have moved into kOutput commands, so nothing freed
    // here was already freed with the buffers above.
    for (auto& o : m_CurrentOutputs)
        FreeImage(o.second.pixels);
    if (g_SubstanceSystem == this)
        g_SubstanceSystem = nullptr;
    // Released last, after the handles that were still waiting in kReleaseKitObject commands.
    substanceContextRelease(m_KitContext);
}

// Raises any alignment below 16 to 16. Kit images are later freed through FreeImage, so both must
// keep using the same memory label. A failed allocation is logged and still returned as null.
void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    void* p = ORVAN_MALLOC_ALIGNED(kMemSubstance, size, alignment < 16 ? 16 : alignment);
    if (!p)
    {
        char message[120];
        snprintf(message, sizeof(message), "Could not allocate %d bytes in OnMalloc (SubstanceSystem)", (int)size);
        ErrorString(message);
    }
    return p;
}

void SubstanceSystem::FreeImage(void* pixels)
{
    if (pixels)
        ORVAN_FREE(kMemSubstance, pixels);
}

// ---------------------------------------------------------------- command buffers

void SubstanceSystem::Post(CommandBuffer& buffer, int32_t code, uint64_t a, uint64_t b, uint64_t c)
{
    // Capacity grows 1, 2, 4, 8 and so on. Post itself takes no lock: the request buffer is filled
    // by the main thread, while for m_ResultBuffer the caller must already hold the result lock.
    if (buffer.size() == buffer.capacity())
        buffer.reserve(buffer.empty() ? 1 : buffer.size() * 2);
    Command command;
    command.code = code;
    command.payload[0] = a;
    command.payload[1] = b;
    command.payload[2] = c;
    buffer.push_back(command);
    m_PendingCommands.fetch_add(1);
}

// A spin lock that does not nest: a thread that already holds it and calls PostResult or PostError
// would spin forever. Code that posts several results therefore locks once and calls Post
// directly.
void SubstanceSystem::LockResults()
{
    int32_t expected = 0;
    while (!m_ResultLock.compare_exchange_weak(expected, 1))
    {
        // A failed exchange writes the value it found into expected. Without this reset the next
        // try would compare 1 with 1, succeed, and enter while another thread still holds the
        // lock.
        expected = 0;
        std::this_thread::yield();
    }
}

void SubstanceSystem::UnlockResults() { m_ResultLock.store(0); }

void SubstanceSystem::PostResult(int32_t code, uint64_t a, uint64_t b, uint64_t c)
{
    LockResults();
    Post(m_ResultBuffer, code, a, b, c);
    UnlockResults();
}

// Copies the text, terminator included, so the caller's buffer may go away at once. The copy
// belongs to the command and is deleted after ProcessResult has logged it, or by the destructor.
void SubstanceSystem::PostError(const char* text, InstanceID material, uint32_t code)
{
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    PostResult(kError, (uint64_t)(uint32_t)material, code, (uint64_t)(uintptr_t)copy);
}

// ---------------------------------------------------------------- main thread

ProceduralMaterialData* SubstanceSystem::MakeJob(ProceduralMaterial& material)
{
    ProceduralMaterialData* job = new ProceduralMaterialData();
    job->CopyFromMaterial(material);
    return job;
}

void SubstanceSystem::DestroyJob(ProceduralMaterialData* job) { delete job; }

// Chooses between three requests: with a kit handle, a release job or a compute job; without one,
// a loading job. Broken materials are ignored. Requests still in m_RequestBuffer are merged with
// new ones, but those already handed to the worker are not looked at.
void SubstanceSystem::QueueSubstance(ProceduralMaterial& material, bool release)
{
    ProceduralMaterialData& data = material.GetData();
    if (data.Has(ProceduralMaterialData::kBroken))
        return;
    material.CheckNotFrozen("QueueSubstance");
    if (SubstanceHandle* handle = data.GetKitHandle())
    {
        if (release)
        {
            DropPendingImages(handle);
            // Release jobs are matched by linked data and not by material, because the job acts
            // only on the linked data's budget. Two materials sharing it need just one.
            for (const Command& c : m_RequestBuffer)
                if (c.code == kReleaseJob && PayloadPointer<ProceduralMaterialData>(c.payload[0])->linkedData == data.linkedData)
                    return;
            Post(m_RequestBuffer, kReleaseJob, (uint64_t)(uintptr_t)MakeJob(material));
        }
        else
        {
            for (const Command& c : m_RequestBuffer)
                if (c.code == kComputeJob && PayloadPointer<ProceduralMaterialData>(c.payload[0])->owner == material.GetInstanceID())
                {
                    // The queued job takes over the newest values, so ten changes before the next
                    // handover cost one computation. That job will count off only one generation,
                    // so the count for this merged request is taken back here.
                    PayloadPointer<ProceduralMaterialData>(c.payload[0])->CopyFromMaterial(material);
                    --material.PendingGenerations();
                    return;
                }
            Post(m_RequestBuffer, kComputeJob, (uint64_t)(uintptr_t)MakeJob(material));
        }
        return;
    }
    const int behaviour = data.loadingBehavior;
    // The flag has to be set before QueueLoadingJob copies the material into a job, since Rescan
    // reads it from the copy to decide whether these two behaviours are computed at all.
    if (behaviour == ProceduralMaterialData::kNoGeneration || behaviour == ProceduralMaterialData::kNoGenerationCached)
        data.flags |= ProceduralMaterialData::kGenerationRequested;
    if (QueueLoadingJob(material) && behaviour != ProceduralMaterialData::kBakeAndDiscard)
        --material.PendingGenerations();
}

// Returns true only if a loading job for this material was already waiting in the request buffer.
// False covers both a newly posted job and a refusal because the material is broken or already has
// a handle.
bool SubstanceSystem::QueueLoadingJob(ProceduralMaterial& material)
{
    const ProceduralMaterialData& data = material.GetData();
    if (data.Has(ProceduralMaterialData::kBroken) || data.GetKitHandle())
        return false;
    for (const Command& c : m_RequestBuffer)
        if (c.code == kAddLoadingJob && PayloadPointer<ProceduralMaterialData>(c.payload[0])->owner == material.GetInstanceID())
            return true;
    Post(m_RequestBuffer, kAddLoadingJob, (uint64_t)(uintptr_t)MakeJob(material));
    // Only counted here: Update turns any number of these into a single kRescan, so five materials
    // loaded in one frame are packed and answered together.
    m_RescanRequests.fetch_add(1);
    return false;
}

void SubstanceSystem::ApplyInputValue(ProceduralMaterial& material, SubstanceInput* input, const SubstanceValue& value)
{
    if (!material.GetData().Has(ProceduralMaterialData::kBroken))
        material.ApplyInputValue(input, value);
}

void SubstanceSystem::Update(int flags)
{
    // Posted after the kAddLoadingJob commands that asked for it. The worker goes through the
    // buffer in order, so the jobs are in m_PendingLoadingJobs by the time Rescan runs.
    if (m_RescanRequests.exchange(0) > 0)
        Post(m_RequestBuffer, kRescan);

    int32_t unlocked = 0;
    // Tries the lock once and leaves the results for the next update if the worker is posting, so
    // the main thread does not stall. The lock stays held during ProcessResult, so nothing called
    // from there may post a result.
    if (m_ResultLock.compare_exchange_strong(unlocked, 1))
    {
        for (size_t i = 0; i < m_ResultBuffer.size(); ++i)
        {
            const Command command = m_ResultBuffer[i];
            ProcessResult(command);
            // Counted off only after processing. A result that queues a new request has raised the
            // count by then, so it does not touch zero between the two steps.
            m_PendingCommands.fetch_sub(1);
        }
        ClearProcessedBuffer(m_ResultBuffer);
        UnlockResults();
        if (m_ResultWaiter.exchange(0) != 0)
            m_ResultSemaphore.Signal();
    }

    int32_t idle = 0;
    // m_RequestHandover says who may touch m_WorkerBuffer: at 0 the main thread may swap it, at 1
    // it belongs to the processing side until ProcessWorkerBuffer stores 0. While it is 1, new
    // requests pile up in m_RequestBuffer. This step must follow UnlockResults, because without a
    // worker thread the jobs run right here and take the result lock themselves.
    if (!m_RequestBuffer.empty() && m_RequestHandover.compare_exchange_strong(idle, 1))
    {
        m_RequestBuffer.swap(m_WorkerBuffer);
        if (m_OwnWorker)
            m_WorkerSemaphore.Signal();
        else
            ProcessWorkerBuffer();
    }

    ServeTextureInput();

    // Animation stands still while WaitForProcessing runs, or when bit 0 of flags is set. IDs
    // whose material no longer exists are dropped from the list on the way.
    if (!m_Waiting && !(flags & 1))
    {
        const TimeManager* time = GetTimeManagerIfExists();
        const float now = time ? (float)time->GetCurTime() : 0.0f;
        for (size_t i = 0; i < m_Animated.size();)
        {
            if (ProceduralMaterial* material = FindProceduralMaterial(m_Animated[i]))
            {
                material->UpdateAnimation(now);
                ++i;
            }
            else
                m_Animated.erase(m_Animated.begin() + (ptrdiff_t)i);
        }
    }
    IntegrateOutputs();
}

void SubstanceSystem::RequestTextureInput(InstanceID material, InstanceID texture, ImageView& destination)
{
    m_TextureInputMaterial = material;
    m_TextureInputTexture = texture;
    m_TextureInputDestination = &destination;
    // Set after the three fields above, so a thread that sees 1 also sees a complete request. The
    // destination's memory belongs to the caller and must stay valid until the request has been
    // served.
    m_TextureInputRequested.store(1);
    // The main thread is the one that serves requests, so it would wait for itself if it went on
    // to the loop below.
    if (!m_OwnWorker || Thread::CurrentThreadIsMainThread())
    {
        ServeTextureInput();
        return;
    }
    // The result semaphore also wakes a poster waiting for the result lock, so
    // only a cleared request ends the wait.
    while (m_TextureInputRequested.load() != 0)
        m_ResultSemaphore.WaitForSignal();
}

void SubstanceSystem::ServeTextureInput()
{
    int32_t requested = 1;
    if (!m_TextureInputRequested.compare_exchange_strong(requested, 0))
        return;
    ImageView& destination = *m_TextureInputDestination;
    m_TextureInputDestination = nullptr;
    const Texture* texture = dynamic_cast<const Texture*>(FindObjectByInstanceID(m_TextureInputTexture));
    if (texture && texture->ExtractImage(destination, kImageBlitBilinear, true, 0))
    {
        if (texture->GetUsageMode() == 3)
            UnpackNormalMap(destination);
        FlipImageY(destination);
    }
    else
    {
        // A missing texture is replaced without a message. Only a texture that exists but cannot
        // be extracted is reported, with a text that depends on whether its data is in memory.
        if (texture)
        {
            const ProceduralMaterial* material = FindProceduralMaterial(m_TextureInputMaterial);
            const Texture2D* texture2D = dynamic_cast<const Texture2D*>(texture);
            const bool inRAM = texture2D && texture2D->GetSharedTextureData() && texture2D->GetSharedTextureData()->HasData();
            char message[512];
            std::snprintf(message, sizeof message,
                          inRAM ? "ProceduralMaterial(%s): Texture input is compressed in undecompressable format, you should switch it to RAW, then "
                                  "reimport the material"
                                : "ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), try a reimport",
                          material ? material->GetName() : "");
            ErrorStringObject(message, m_TextureInputTexture);
        }
        ClearImage(destination, ColorRGBA32(255, 0, 0, 255), 3);
    }
    m_ResultSemaphore.Signal();
}

// Uploads finished images, taking materials in order of ID. The limit of 40 counts materials and
// not images, so one with six outputs counts once, and whatever is left waits for the next update.
// Entries of vanished materials also count towards the limit.
void SubstanceSystem::IntegrateOutputs()
{
    size_t integrated = 0;
    while (!m_Integration.empty() && integrated < kIntegratedPerUpdate)
    {
        auto entry = m_Integration.begin();
        std::vector<OutputRecord> records;
        // The records are moved out and the entry erased before any engine code runs, so no
        // iterator or reference into m_Integration is held during the uploads.
        records.swap(entry->second);
        const InstanceID id = entry->first;
        m_Integration.erase(entry);
        ++integrated;
        ProceduralMaterial* material = FindProceduralMaterial(id);
        if (!material)
        {
            for (OutputRecord& r : records)
                FreeImage(r.image.pixels);
            m_PendingOutputs.fetch_sub((int32_t)records.size());
            continue;
        }
        for (OutputRecord& r : records)
        {
            // Uploading may run script-free engine code only; the texture is looked up again each time.
            if (ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(FindObjectByInstanceID(r.texture)))
                texture->UploadGeneratedOutput(r.image);
            FreeImage(r.image.pixels);
            r.image.pixels = nullptr;
            m_PendingOutputs.fetch_sub(1);
        }
        // Looked up again because the uploads may have destroyed the material; the pointer from
        // before the loop must not be used.
        material = FindProceduralMaterial(id);
        if (!material)
            continue;
        ProceduralMaterialData& data = material->GetData();
        if (data.Has(ProceduralMaterialData::kLinked))
        {
            data.flags &= ~ProceduralMaterialData::kLinked;
            if (data.linkedData)
                data.linkedData->DropUse();
        }
        // One generation is counted off per entry, however many images it had. This matches
        // Compute, which posts kJobDone only when it has no outputs to deliver because the job
        // failed.
        --material->PendingGenerations();
    }
    if (integrated > 0 && m_PendingOutputs.load() == 0)
    {
        // Raised before the command is posted, so IsProcessing stays true until the fence has been
        // through a request buffer. As the handover in this Update is already over, that takes at
        // least one more update.
        m_PendingFences.fetch_add(1);
        const uint32_t fence = IsGfxDevice() ? GetGfxDevice().InsertCPUFence() : 0;
        Post(m_RequestBuffer, kWaitFence, fence);
    }
}

void SubstanceSystem::ProcessResult(const Command& command)
{
    switch (command.code)
    {
        case kRegisterMaterial:
            RegisterMaterial(PayloadPointer<SubstanceHandle>(command.payload[0]), (InstanceID)command.payload[1]);
            break;
        case kError:
        {
            const char* text = PayloadPointer<const char>(command.payload[2]);
            const InstanceID id = (InstanceID)(uint32_t)command.payload[0];
            ProceduralMaterial* material = FindProceduralMaterial(id);
            char message[600];
            snprintf(message, sizeof(message), "%s Material(%s) Error Code (%u)", text, material ? material->GetName() : "INVALID",
                     (unsigned)command.payload[1]);
            ErrorStringObject(message, id);
            delete[] text;
            break;
        }
        case kEnableComputation:
            m_ComputationEnabled.store(1);
            break;
        case kRequeue:
            if (ProceduralMaterial* material = FindProceduralMaterial((InstanceID)(uint32_t)command.payload[0]))
                QueueSubstance(*material, true);
            break;
        case kApplyAndCompute:
        case kApplyJob:
        {
            ProceduralMaterialData* job = PayloadPointer<ProceduralMaterialData>(command.payload[0]);
            // The ID is copied first because ApplyJob deletes the job. The material is then looked
            // up afresh before the compute request is queued.
            const InstanceID id = job->owner;
            ApplyJob(job);
            ++m_JobsFinished;
            if (command.code == kApplyAndCompute)
                if (ProceduralMaterial* material = FindProceduralMaterial(id))
                    QueueSubstance(*material, false);
            break;
        }
        case kOutput:
        {
            // The first word holds the material ID in its upper half and the texture ID in its
            // lower half, as packed in Compute. From here on m_Integration owns the pixels.
            const InstanceID material = (InstanceID)(uint32_t)(command.payload[0] >> 32);
            const InstanceID texture = (InstanceID)(uint32_t)command.payload[0];
            m_Integration[material].push_back({texture, UnpackImage(command.payload[1], command.payload[2])});
            m_PendingOutputs.fetch_add(1);
            break;
        }
        case kJobDone:
            if (ProceduralMaterial* material = FindProceduralMaterial((InstanceID)(uint32_t)command.payload[0]))
                --material->PendingGenerations();
            ++m_JobsFinished;
            break;
        default:
            // A request code in the result buffer, or an unknown one: nothing to do.
            break;
    }
}

// Ends the job's life whether or not its material still exists.
void SubstanceSystem::ApplyJob(ProceduralMaterialData* job)
{
    if (ProceduralMaterial* material = FindProceduralMaterial(job->owner))
        material->ApplyProcessedData(*job);
    DestroyJob(job);
}

// Work moves from one count to the next without a gap: a kOutput command raises m_PendingOutputs
// before it is itself counted off.
bool SubstanceSystem::IsProcessing() const { return m_PendingCommands.load() > 0 || m_PendingOutputs.load() > 0 || m_PendingFences.load() > 0; }

// Blocks until all three counts are zero. On the main thread it has to call Update itself, as that
// collects results and serves the texture reads the worker may be waiting for. On another thread
// it only sleeps and depends on the main thread's updates.
void SubstanceSystem::WaitForProcessing(Progress* progress)
{
    m_Waiting = true;
    if (progress)
        progress->total += (float)m_PendingLoadingJobs.size();
    int32_t finished = m_JobsFinished;
    while (IsProcessing())
    {
        if (Thread::CurrentThreadIsMainThread())
            Update(0);
        if (progress)
        {
            // Capped at the total, because compute jobs finish too while only loading jobs were
            // added to it. With total 4, done 2 and scale 1 the reported value is 0.5.
            progress->done = std::min(progress->done + (float)(m_JobsFinished - finished), progress->total);
            finished = m_JobsFinished;
            if (progress->value)
                *progress->value = progress->total == 0 ? 1.0f : progress->done * progress->scale / progress->total;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_Waiting = false;
}

// ---------------------------------------------------------------- the worker

void SubstanceSystem::WorkerLoop()
{
    for (;;)
    {
        m_WorkerSemaphore.WaitForSignal();
        if (m_Quit.load())
            return;
        ProcessWorkerBuffer();
    }
}

void SubstanceSystem::ProcessWorkerBuffer()
{
    for (size_t i = 0; i < m_WorkerBuffer.size(); ++i)
    {
        ProcessRequest(m_WorkerBuffer[i]);
        m_PendingCommands.fetch_sub(1);
    }
    ClearProcessedBuffer(m_WorkerBuffer);
    // Must come last: as soon as this is 0 the main thread may swap the buffer, so it has to be
    // emptied before.
    m_RequestHandover.store(0);
}

void SubstanceSystem::ProcessRequest(const Command& command)
{
    switch (command.code)
    {
        case kReleaseJob:
        {
            ProceduralMaterialData* job = PayloadPointer<ProceduralMaterialData>(command.payload[0]);
            // Puts the linked data's kit handle on its idle budget. The handle itself is not
            // released here.
            SetMemoryBudget(job->linkedData, false);
            DestroyJob(job);
            break;
        }
        case kRescan:
            Rescan();
            break;
        case kEnableComputation:
            m_ComputationEnabled.store(1);
            break;
        case kComputeJob:
            Compute(PayloadPointer<ProceduralMaterialData>(command.payload[0]));
            break;
        case kAddLoadingJob:
            m_PendingLoadingJobs.push_back(PayloadPointer<ProceduralMaterialData>(command.payload[0]));
            break;
        case kReleaseKitObject:
            substanceHandleRelease(PayloadPointer<SubstanceHandle>(command.payload[0]));
            break;
        case kWaitFence:
            // The device is the main thread's: a worker of its own only counts the fence off.
            if (!m_OwnWorker && IsGfxDevice())
                GetGfxDevice().WaitOnCPUFence((uint32_t)command.payload[0]);
            m_PendingFences.fetch_sub(1);
            break;
        default:
            break;
    }
}

// Answers all loading jobs gathered so far. Broken ones, and those of a no-generation behaviour
// without a generation request, are only applied; the others are applied and then queued for
// computing.
void SubstanceSystem::Rescan()
{
    // Done before taking the result lock, so that packing does not keep the main thread from
    // collecting results.
    if (!m_PendingLoadingJobs.empty())
        PackSubstances(m_PendingLoadingJobs);
    ProceduralMaterialData* last = nullptr;
    LockResults();
    for (ProceduralMaterialData* job : m_PendingLoadingJobs)
    {
        const int behaviour = job->loadingBehavior;
        const bool noGeneration = behaviour == ProceduralMaterialData::kNoGeneration || behaviour == ProceduralMaterialData::kNoGenerationCached;
        if (job->Has(ProceduralMaterialData::kBroken) || (!job->Has(ProceduralMaterialData::kGenerationRequested) && noGeneration))
            Post(m_ResultBuffer, kApplyJob, (uint64_t)(uintptr_t)job);
        else
        {
            Post(m_ResultBuffer, kApplyAndCompute, (uint64_t)(uintptr_t)job);
            if (!noGeneration)
                last = job;
        }
    }
    // Queued behind the jobs, so they have been applied before this release request is handled.
    // Reading the owner is still valid only because the lock is held: once it is released, the
    // main thread may apply and delete the jobs.
    if (last)
        Post(m_ResultBuffer, kRequeue, (uint64_t)(uint32_t)m_PendingLoadingJobs.back()->owner);
    UnlockResults();
    m_PendingLoadingJobs.clear();
}

void SubstanceSystem::Compute(ProceduralMaterialData* job)
{
    // With computation switched off the job still reports kJobDone, otherwise its material's
    // pending count would never go down.
    if (m_ComputationEnabled.load() < 1)
    {
        PostResult(kJobDone, (uint64_t)(uint32_t)job->owner);
        DestroyJob(job);
        return;
    }
    m_JobBeingComputed = job;
    m_CurrentOutputs.clear();
    LoadInputImages(*job);
    const bool worked = job->Compute(m_CurrentOutputs);
    const InstanceID owner = job->owner;
    LockResults();
    // The job is posted ahead of its images, so the material has its processed data before they
    // are integrated. The job now belongs to the result buffer, which is why owner was copied
    // beforehand.
    Post(m_ResultBuffer, kApplyJob, (uint64_t)(uintptr_t)job);
    if (worked)
        for (const auto& o : m_CurrentOutputs)
            Post(m_ResultBuffer, kOutput, ((uint64_t)(uint32_t)owner << 32) | (uint32_t)o.first, (uint64_t)(uintptr_t)o.second.pixels, PackImage(o.second));
    else
    {
        for (const auto& o : m_CurrentOutputs)
            FreeImage(o.second.pixels);
        Post(m_ResultBuffer, kJobDone, (uint64_t)(uint32_t)owner);
    }
    UnlockResults();
    // Only the map is emptied. Its pixels now belong to the kOutput commands or were freed above.
    m_CurrentOutputs.clear();
    m_JobBeingComputed = nullptr;
}

void SubstanceSystem::LoadInputImages(ProceduralMaterialData& job)
{
    // Read at the size of the job's outputs ("$outputsize", log2 of each side): the kit samples
    // the image at that size, so a larger read would only be thrown away.
    int log2w = 8, log2h = 8;
    // Without "$outputsize" the side is 2^8 = 256. The clamp keeps each side between 1 and 4096:
    // an input of (10, 9) gives 1024 x 512, which is 2,097,152 bytes at four bytes a pixel.
    for (const SubstanceInput& input : job.inputs)
        if (input.name == "$outputsize")
            log2w = std::clamp((int)input.value.scalar[0], 0, 12), log2h = std::clamp((int)input.value.scalar[1], 0, 12);
    const uint32_t width = 1u << log2w, height = 1u << log2h;
    for (SubstanceInputImage& image : job.inputImages)
    {
        // Clears what an earlier run left, so an input without a texture keeps an all-zero
        // descriptor and no pixels.
        std::memset(image.descriptor, 0, sizeof(image.descriptor));
        std::vector<uint8_t>().swap(image.pixels);
        if (!image.texture)
            continue;
        image.pixels.assign(size_t(width) * height * 4, 0);
        ImageView view((int)width, (int)height, (int)width * 4, kTexFormatRGBA32, image.pixels.data());
        RequestTextureInput(job.owner, image.texture, view);
        // The descriptor points into image.pixels, so that vector must not be resized or freed
        // until the job has been computed.
        const SubstanceKitInputImage d{image.pixels.data(), width, height, width * 4, 0, {}};
        std::memcpy(image.descriptor, &d, sizeof(d));
    }
}

// Takes ownership of the pixels the kit delivers and files them under the texture's ID for Compute
// to post. The system is found through the global pointer, so images are freed at once if none was
// set, and likewise if the output is not in the bookkeeping.
void SubstanceSystem::OnKitOutput(SubstanceHandle*, uint32_t outputUID, const SubstanceKitImage& image, void*)
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (!system)
    {
        FreeImage(image.pixels);
        return;
    }
    auto it = system->m_OutputBookkeeping.find(outputUID);
    if (it == system->m_OutputBookkeeping.end())
    {
        FreeImage(image.pixels);
        return;
    }
    SubstanceOutputImage out;
    out.pixels = image.pixels;
    out.width = image.width;
    out.height = image.height;
    out.format = image.format;
    out.channelOrder = image.channelOrder;
    out.mipCount = image.mipCount;
    // If a texture gets a second image, the first is freed before the entry is overwritten, as the
    // map holds the only pointer to it.
    auto existing = system->m_CurrentOutputs.find(it->second.instanceID);
    if (existing != system->m_CurrentOutputs.end())
        FreeImage(existing->second.pixels);
    system->m_CurrentOutputs[it->second.instanceID] = out;
}

// ---------------------------------------------------------------- services of the material code

void SubstanceSystem::AddCachedOutputs(const SubstanceOutputMap& outputs) { m_CurrentOutputs = outputs; }

void SubstanceSystem::RegisterMaterial(SubstanceHandle* handle, InstanceID material)
{
    std::lock_guard<std::mutex> lock(g_RegistrationMutex);
    m_Registrations[handle].insert(material);
}

void SubstanceSystem::UnregisterMaterial(SubstanceHandle* handle, InstanceID material)
{
    std::lock_guard<std::mutex> lock(g_RegistrationMutex);
    auto it = m_Registrations.find(handle);
    if (it != m_Registrations.end())
        it->second.erase(material);
}

void SubstanceSystem::DropPendingImages(SubstanceHandle* handle)
{
    // The IDs are copied so that the mutex is free during the calls below. It is not recursive, so
    // a material that came back to register or unregister itself would deadlock.
    std::vector<InstanceID> ids;
    {
        std::lock_guard<std::mutex> lock(g_RegistrationMutex);
        auto it = m_Registrations.find(handle);
        if (it != m_Registrations.end())
            ids.assign(it->second.begin(), it->second.end());
    }
    for (InstanceID id : ids)
        if (ProceduralMaterial* material = FindProceduralMaterial(id))
            material->ReleaseInputImages();
}

void SubstanceSystem::ReleaseHandle(SubstanceLinkedData* data)
{
    {
        std::lock_guard<std::mutex> lock(g_RegistrationMutex);
        m_Registrations.erase(data->kitHandle);
    }
    SubstanceLinkedData* expected = data;
    // Clears the budget owner only if it is this data; another owner stays in place.
    m_BudgetOwner.compare_exchange_strong(expected, nullptr);
}

void SubstanceSystem::ReleaseKitObject(SubstanceHandle* handle)
{
    // While a buffer is with the worker, its jobs may still use the handle. The release is then
    // queued and runs after that buffer is finished; otherwise it happens at once.
    if (Thread::CurrentThreadIsMainThread() && m_RequestHandover.load() == 1)
        Post(m_RequestBuffer, kReleaseKitObject, (uint64_t)(uintptr_t)handle);
    else
        substanceHandleRelease(handle);
}

void SubstanceSystem::AddAnimatedMaterial(ProceduralMaterial& material)
{
    if (!material.GetData().Has(ProceduralMaterialData::kAnimated))
        return;
    if (std::find(m_Animated.begin(), m_Animated.end(), material.GetInstanceID()) == m_Animated.end())
        m_Animated.push_back(material.GetInstanceID());
}

void SubstanceSystem::RemoveAnimatedMaterial(InstanceID material) { m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), material), m_Animated.end()); }

// Makes this data the budget owner and moves the previous owner to its idle budget, unless both
// share one kit handle, which would only be set twice. With null the owner is cleared and no
// budget changes.
void SubstanceSystem::SetActiveHandle(SubstanceLinkedData* data)
{
    SubstanceLinkedData* previous = m_BudgetOwner.exchange(nullptr);
    if (previous && data && previous->kitHandle != data->kitHandle)
        SetMemoryBudget(previous, false);
    SetMemoryBudget(data, true);
    m_BudgetOwner.store(data);
}

void SubstanceSystem::SetMemoryBudget(SubstanceLinkedData* data, bool active)
{
    if (!data || !data->kitHandle)
        return;
    uint8_t record[kSubstanceHardwareRecordSize] = {};
    const int processors = m_ProcessorCount > 0 ? m_ProcessorCount : (int)std::max(1u, std::thread::hardware_concurrency());
    // Fills 32 entries with 9 or 1. With usage 2 and 8 processors, entries 0 to 3 get 9 and the
    // rest 1; with usage 1 only entry 0 gets 9. The max keeps entry 0 at 9 on a single processor.
    for (int i = 0; i < 32; ++i)
        record[4 + i] = ((m_ProcessorUsage == 2 && i >= std::max(1, processors / 2)) || (m_ProcessorUsage == 1 && i > 0)) ? 1 : 9;
    uint64_t budget = SubstanceLinkedData::BudgetBytes(active ? data->budgetLevel : data->idleBudgetLevel);
    // An active budget of exactly 1 byte is replaced by 0x4000000, or 64 MiB; an idle budget of 1
    // is passed on as it is.
    if (active && budget == 1)
        budget = 0x4000000ull;
    std::memcpy(record + 72, &budget, sizeof(budget));
    if (substanceHandleSetHardwareResources(data->kitHandle, record) != 0)
        ErrorString("Failed to set substance memory budget");
    else if (substanceHandleApplyHardwareResources(data->kitHandle) != 0)
        ErrorString("Failed to update substance memory budget");
}
