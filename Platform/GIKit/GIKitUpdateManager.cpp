// The update manager: its command ring and worker, the systems and probe sets,
// the solver and its tasks.
#include <cmath>
#include <new>

#include "Platform/GIKit/GIKit.h"

namespace Enlighten
{
// ---- solution spaces, systems, probe sets ----

SystemSolutionSpace::SystemSolutionSpace(const RadSystemCore& core, IGpuTexture* const textures[4])
    : m_Width(core.outputWidth), m_Height(core.outputHeight)
{
    // The space takes over one reference per texture and gives it back in its destructor, so the
    // caller must not release these after the space is made.
    for (int i = 0; i < 4; ++i)
        m_Textures[i] = textures[i];
    // One 32-bit texel per output texel, zeroed. Texels that no input point maps to keep this zero
    // through every solve.
    for (int i = 0; i < 2; ++i)
        m_Scratch[i].assign(size_t(m_Width) * size_t(m_Height), 0u);
}

SystemSolutionSpace::~SystemSolutionSpace()
{
    for (IGpuTexture* t : m_Textures)
        if (t)
            t->Release();
}

bool SystemSolutionSpace::HasPendingOutput() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_HasPending;
}

// Copies the finished scratch texels aside, so the solver can write the next solve while another
// thread commits this one. A second publish before a commit overwrites the first, and just the
// newest result reaches the textures.
void SystemSolutionSpace::Publish()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Pending[0] = m_Scratch[0];
    m_Pending[1] = m_Scratch[1];
    m_HasPending = true;
}

// Runs on the thread that calls Update, which keeps the texture writes off the worker. Without a
// new publish it returns at once and leaves the textures untouched.
void SystemSolutionSpace::CommitOutputs()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_HasPending)
        return;
    m_HasPending = false;
    for (int i = 0; i < 2; ++i)
    {
        IGpuTextureUpdater* u = m_Textures[i] ? m_Textures[i]->GetUpdater() : nullptr;
        uint8_t* base = u ? u->GetTexelPointer() : nullptr;
        if (!base)
            continue;
        u->OnOutputMarked();
        const int32_t pitch = u->GetRowPitch();
        // Rows are copied one by one because the texture's pitch may be wider than the image. With
        // width 100 and pitch 512, row 2 starts at byte 1024 in the texture but at texel 200 in
        // the pending data.
        for (int y = 0; y < m_Height; ++y)
            std::memcpy(base + size_t(y) * size_t(pitch), m_Pending[i].data() + size_t(y) * m_Width, size_t(m_Width) * 4);
        u->OnOutputWritten();
    }
}

// Each input point gets four floats in each array. Albedo starts at one and emissive at zero, so a
// system without material data still reflects its light. A null workspace leaves the arrays empty,
// and Solve skips such a system.
BaseSystem::BaseSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility)
    : m_Id(workspace ? workspace->systemId : GeoGuid()), m_Workspace(workspace), m_Visibility(visibility)
{
    const size_t n = workspace ? size_t(workspace->numPoints) * 4 : 0;
    m_Albedo.assign(n, 1.0f);
    m_Emissive.assign(n, 0.0f);
    m_InputLighting.assign(n, 0.0f);
}

BaseSystem::~BaseSystem() = default;

// Attaches without freeing the space held before. DestroySystem frees the one attached at that
// moment, so a replaced space has to be released separately.
void BaseSystem::SetSolutionSpace(SystemSolutionSpace* space)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Space = space;
}

SystemSolutionSpace* BaseSystem::GetSolutionSpace() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Space;
}

void BaseSystem::SetEnvironmentId(GeoGuid id)
{
    if (id != m_EnvironmentId)
        m_InputChanged = true;
    m_EnvironmentId = id;
}

// Copies the published values under each buffer's own lock, so a writer cannot change them midway.
// A null buffer, or one whose point count differs from the workspace, leaves the current values in
// place.
void BaseSystem::SetAlbedoData(SystemAlbedoData data)
{
    auto take = [](AlbedoBuffer* b, std::vector<float>& into) {
        if (!b)
            return;
        std::lock_guard<std::mutex> lock(*b->lock);
        if (size_t(b->numPoints) * 4 == into.size())
            std::memcpy(into.data(), b->published, into.size() * sizeof(float));
    };
    take(data.albedo, m_Albedo);
    take(data.emissive, m_Emissive);
    m_InputChanged = true;
}

void BaseSystem::CommitOutput()
{
    if (SystemSolutionSpace* s = GetSolutionSpace())
        s->CommitOutputs();
}

// Keeps the caller's pointers instead of copying the data, so both arrays must stay valid while
// the set is in use. Positions are read four floats apart, and the output receives 27 floats per
// probe.
BaseProbeSet::BaseProbeSet(const RadProbeSetCore* core, const float* positions, int, float* output)
    : m_Positions(positions), m_Id(core->probeSetId), m_Count(core->numProbes), m_Output(output)
{
}

// Hands a solve's coefficients over under the lock. The caller's output array is not touched until
// CommitOutput, so its reader sees changes just when Update runs.
void BaseProbeSet::Publish(const std::vector<float>& coefficients)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Pending = coefficients;
    m_HasPending = true;
}

void BaseProbeSet::CommitOutput()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_HasPending)
        return;
    m_HasPending = false;
    // 27 is nine coefficients for each of three colour channels. The size test keeps the copy
    // within the output array sized for m_Count probes.
    if (m_Output && m_Pending.size() == size_t(m_Count) * 27)
        std::memcpy(m_Output, m_Pending.data(), m_Pending.size() * sizeof(float));
    m_OutputChanged.store(true);
}

// ---- the solver ----

float SampleFalloff(const FalloffTable*, float s)
{
    // s is the squared distance over the squared range, so 0.64 is 80 percent of the range. From
    // there a linear fade brings the curve to zero at s = 1 and avoids a visible edge. At s = 0.82
    // the base value 1 / 21.5 = 0.0465 is halved to about 0.023.
    constexpr float kFadeStart = 0.64000005f;
    if (s > 1.0f)
        return 0.0f;
    const float a = 1.0f / (1.0f + 25.0f * s);
    return s < kFadeStart ? a : a * (1.0f - (s - kFadeStart) / 0.35999995f);
}

// Sums the unshadowed light of every record at point p with normal n. Each light gives a unit
// vector L towards it and a factor for distance and cone; the cosine between L and the normal does
// the rest. No albedo is applied here.
void ComputeDirectLight(const std::map<GeoGuid, LightRecord>& lights, const float p[3], const float n[3], float out[3])
{
    out[0] = out[1] = out[2] = 0;
    for (const auto& entry : lights)
    {
        const LightRecord& l = entry.second;
        float L[3];
        float factor = 1.0f;
        if (l.kind == 2)
        {
            // Kind 2 has no position, so distance and range play no part. The direction is used as
            // it stands and must have unit length, or the brightness scales with it.
            L[0] = -l.direction[0], L[1] = -l.direction[1], L[2] = -l.direction[2];
        }
        else
        {
            L[0] = l.position[0] - p[0], L[1] = l.position[1] - p[1], L[2] = l.position[2] - p[2];
            const float d2 = L[0] * L[0] + L[1] * L[1] + L[2] * L[2];
            // A light exactly at the point has no direction, and the division by d below would
            // give NaN. A range of zero would likewise divide by zero in the falloff argument.
            if (d2 <= 0 || l.range <= 0)
                continue;
            const float d = std::sqrt(d2);
            for (float& c : L)
                c /= d;
            factor = SampleFalloff(l.falloff, d2 / (l.range * l.range));
            if (l.kind == 0)
            {
                // L points to the light and the light's direction points away from it, hence the
                // minus sign: the value is 1 on the cone's axis.
                const float cosAngle = -(L[0] * l.direction[0] + L[1] * l.direction[1] + L[2] * l.direction[2]);
                const float cosOuter = std::cos(l.outerAngle * 0.5f), cosInner = std::cos(l.innerAngle * 0.5f);
                // The angles are full cone angles in radians, halved above. With half angles of 30
                // and 60 degrees, a point at 45 degrees gets (0.707 - 0.5) / (0.866 - 0.5) = 0.57.
                // If the inner cone is not narrower than the outer one, a hard edge replaces the
                // ramp and its division.
                float cone = cosInner > cosOuter ? (cosAngle - cosOuter) / (cosInner - cosOuter) : (cosAngle >= cosOuter ? 1.0f : 0.0f);
                factor *= cone < 0 ? 0 : cone > 1 ? 1 : cone;
            }
        }
        const float lambert = n[0] * L[0] + n[1] * L[1] + n[2] * L[2];
        if (lambert <= 0 || factor <= 0)
            continue;
        for (int c = 0; c < 3; ++c)
            out[c] += l.colour[c] * lambert * factor;
    }
}

namespace
{
// The order is +X, -X, +Y, -Y, +Z, -Z. It has to match the order of the faces in the environment
// data, because the same index selects the axis here and the mean in FaceMeans.
const float kAxes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Averages each cube face into one colour. The data is face after face with four floats per texel,
// the fourth ignored: at resolution 2, texel 3 of face 1 starts at (1 * 4 + 3) * 4 = 28. Missing
// or short data gives zero means, so callers need no test of their own. The sums are doubles so
// that large faces do not lose small values.
void FaceMeans(const std::vector<float>& env, int32_t res, float means[6][3])
{
    const size_t texels = size_t(res) * size_t(res);
    for (int f = 0; f < 6; ++f)
    {
        double sum[3] = {0, 0, 0};
        for (size_t i = 0; texels && env.size() >= 6 * texels * 4 && i < texels; ++i)
            for (int c = 0; c < 3; ++c)
                sum[c] += env[(f * texels + i) * 4 + c];
        for (int c = 0; c < 3; ++c)
            means[f][c] = texels && env.size() >= 6 * texels * 4 ? float(sum[c] / double(texels)) : 0.0f;
    }
}

// Evaluates the nine real spherical harmonics of bands 0 to 2, in the order 1, y, z, x, xy, yz,
// 3z²-1, xz, x²-y². The direction must have unit length; the constant terms are wrong for any
// other. Readers of the probe output depend on this order.
void ShBasis(const float d[3], float y[9])
{
    y[0] = 0.282095f;
    y[1] = 0.488603f * d[1];
    y[2] = 0.488603f * d[2];
    y[3] = 0.488603f * d[0];
    y[4] = 1.092548f * d[0] * d[1];
    y[5] = 1.092548f * d[1] * d[2];
    y[6] = 0.315392f * (3.0f * d[2] * d[2] - 1.0f);
    y[7] = 1.092548f * d[0] * d[2];
    y[8] = 0.546274f * (d[0] * d[0] - d[1] * d[1]);
}

uint8_t ToByte(float v)
{
    // The clamp has to come first, since converting an out-of-range float to a byte is undefined.
    // Adding 0.5 rounds to nearest: 0.5 becomes 128.
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    return uint8_t(v * 255.0f + 0.5f);
}
} // namespace

// Blends the means of the faces the normal looks towards, weighted by cosine and divided by the
// total weight. For the normal (0.6, 0.8, 0) the weights 0.6 and 0.8 give +X 43 percent and +Y 57
// percent. SolveContext::RunPiece repeats this blend with means computed once per system, so a
// change must be made in both.
void ComputeEnvironmentLight(const std::vector<float>& env, int32_t res, const float n[3], float out[3])
{
    out[0] = out[1] = out[2] = 0;
    if (res <= 0 || env.empty())
        return;
    float means[6][3];
    FaceMeans(env, res, means);
    float total = 0;
    for (int f = 0; f < 6; ++f)
    {
        const float w = n[0] * kAxes[f][0] + n[1] * kAxes[f][1] + n[2] * kAxes[f][2];
        if (w <= 0)
            continue;
        total += w;
        for (int c = 0; c < 3; ++c)
            out[c] += w * means[f][c];
    }
    if (total > 0)
        for (int c = 0; c < 3; ++c)
            out[c] /= total;
}

uint32_t EncodeRGBM(const float rgb[3])
{
    float m = std::fmax(std::fmax(rgb[0], rgb[1]), rgb[2]) / kRGBMRange;
    // Colours brighter than kRGBMRange are cut to the range, channel by channel, which can shift
    // their hue.
    m = m > 1 ? 1 : m;
    // Rounding the multiplier up keeps scale at or above the largest channel, so no channel is
    // clipped by the rounding. A maximum of half the range gives 127.5, stored as 128; the channel
    // becomes 254, and decoding returns 0.49999 of the range.
    const uint8_t mb = uint8_t(std::ceil(m * 255.0f));
    uint8_t bytes[4] = {0, 0, 0, mb};
    // For black the multiplier is zero, and the division by scale has to be skipped.
    if (mb)
    {
        const float scale = kRGBMRange * (mb / 255.0f);
        for (int c = 0; c < 3; ++c)
            bytes[c] = ToByte(rgb[c] / scale);
    }
    uint32_t texel;
    // Copying the bytes fixes their order in memory as red, green, blue, multiplier, whatever the
    // processor's byte order.
    std::memcpy(&texel, bytes, 4);
    return texel;
}

void DecodeRGBM(uint32_t texel, float rgb[3])
{
    uint8_t b[4];
    std::memcpy(b, &texel, 4);
    for (int c = 0; c < 3; ++c)
        rgb[c] = (b[c] / 255.0f) * (b[3] / 255.0f) * kRGBMRange;
}

namespace
{
// Shared state for the solve of one system. Tasks on several threads use the same object and claim
// points through nextPoint, so each point is worked on once without a lock. It lives on Solve's
// stack, so every task must be finished before Solve moves on.
struct SolveContext
{
    BaseSystem* system;
    SystemSolutionSpace* space;
    const UpdateManagerWorker* worker;
    float envMeans[6][3];
    std::atomic<int32_t> nextPoint{0};
    static constexpr int32_t kPointsPerPiece = 64;

    // Claims and lights the next piece of points. It returns true while points remain after its
    // own piece, and callers repeat it until it returns false.
    bool RunPiece()
    {
        const InputWorkspace* ws = system->GetInputWorkspace();
        // Claiming comes before the range test, so two threads never get the same piece. With 150
        // points the pieces start at 0, 64 and 128; a later claim gets 192 and stops.
        const int32_t first = nextPoint.fetch_add(kPointsPerPiece);
        if (!ws || first >= ws->numPoints)
            return false;
        const int32_t last = first + kPointsPerPiece < ws->numPoints ? first + kPointsPerPiece : ws->numPoints;
        const UpdateManagerWorkerProperties& props = worker->m_Properties;
        // A system takes environment light just when its id equals that of the one environment the
        // worker holds.
        const bool hasEnvironment = worker->m_EnvironmentResolution > 0 && system->GetEnvironmentId() == worker->m_EnvironmentId;
        for (int32_t i = first; i < last; ++i)
        {
            const InputPoint& pt = ws->points[i];
            // A point outside the output has no texel to light.
            if (pt.texelX < 0 || pt.texelY < 0 || pt.texelX >= space->GetWidth() || pt.texelY >= space->GetHeight())
                continue;
            float direct[3], env[3] = {0, 0, 0};
            ComputeDirectLight(worker->m_Lights, pt.position, pt.normal, direct);
            if (hasEnvironment)
            {
                float total = 0;
                for (int f = 0; f < 6; ++f)
                {
                    const float w = pt.normal[0] * kAxes[f][0] + pt.normal[1] * kAxes[f][1] + pt.normal[2] * kAxes[f][2];
                    if (w <= 0)
                        continue;
                    total += w;
                    for (int c = 0; c < 3; ++c)
                        env[c] += w * envMeans[f][c];
                }
                if (total > 0)
                    for (float& c : env)
                        c /= total;
            }
            float out[3];
            for (int c = 0; c < 3; ++c)
            {
                const float in = direct[c] + env[c];
                // Stored before albedo and scaling: this is the light arriving at the point, and
                // it is what the CopyInputLightingBufferInfo command hands out.
                system->m_InputLighting[size_t(i) * 4 + c] = in;
                // bounceScale affects the reflected part but not the emissive part, while
                // indirectOutputScale affects both. Input 2, albedo 0.5, emissive 0.25, bounce
                // scale 1 and output scale 2 give (1 + 0.25) * 2 = 2.5.
                out[c] = (in * system->m_Albedo[size_t(i) * 4 + c] * props.bounceScale + system->m_Emissive[size_t(i) * 4 + c]) *
                         props.indirectOutputScale;
            }
            system->m_InputLighting[size_t(i) * 4 + 3] = 1.0f;
            const size_t texel = size_t(pt.texelY) * size_t(space->GetWidth()) + size_t(pt.texelX);
            space->Scratch(0)[texel] = EncodeRGBM(out);
            // The direction the strongest light comes from; the normal without light.
            float dir[3] = {pt.normal[0], pt.normal[1], pt.normal[2]};
            // Strength is the sum of the three channels. A light must beat zero to count, and on a
            // tie the first in key order stays.
            float best = 0;
            for (const auto& e : worker->m_Lights)
            {
                // A map with a single light lets ComputeDirectLight apply the same falloff, cone
                // and cosine as the real lighting. It is built for each light at each point, so
                // the cost grows with both.
                std::map<GeoGuid, LightRecord> one{e};
                float c[3];
                ComputeDirectLight(one, pt.position, pt.normal, c);
                const float s = c[0] + c[1] + c[2];
                if (s > best)
                {
                    best = s;
                    const LightRecord& l = e.second;
                    if (l.kind == 2)
                        dir[0] = -l.direction[0], dir[1] = -l.direction[1], dir[2] = -l.direction[2];
                    else
                    {
                        float L[3] = {l.position[0] - pt.position[0], l.position[1] - pt.position[1], l.position[2] - pt.position[2]};
                        const float d = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
                        for (int k = 0; k < 3; ++k)
                            dir[k] = d > 0 ? L[k] / d : 0;
                    }
                }
            }
            // Maps each component from -1..1 to a byte: -1 becomes 0, 0 becomes 128 and 1 becomes
            // 255. A reader has to undo this with 2 * v - 1.
            const uint8_t bytes[4] = {ToByte(dir[0] * 0.5f + 0.5f), ToByte(dir[1] * 0.5f + 0.5f), ToByte(dir[2] * 0.5f + 0.5f), 255};
            std::memcpy(&space->Scratch(1)[texel], bytes, 4);
        }
        return last < ws->numPoints;
    }
};
} // namespace

// The index argument is ignored because the context's counter divides the work, not the thread
// number. The result tells whether another call can find more points.
bool RunWorkerTask(void* context, int32_t)
{
    return static_cast<SolveContext*>(context)->RunPiece();
}

// ---- the worker and its commands ----

void UpdateManagerWorker::Submit(const CommandRecord& record)
{
    // Without a worker thread the command runs here, on the caller's thread, and its effects are
    // complete when Submit returns.
    if (!m_Threaded)
    {
        record.run(*this, record.payload);
        return;
    }
    std::unique_lock<std::mutex> lock(m_RingLock);
    // A full ring blocks the caller until the worker takes a command out. If the worker is held,
    // that lasts until the hold is lifted.
    m_RingSpace.wait(lock, [&] { return m_Count < kRingSize; });
    // The next free slot lies m_Count places after the head and wraps around. With the head in the
    // last slot and two commands waiting, the new one goes into slot 1.
    m_Ring[(m_Head + m_Count) % kRingSize] = record;
    ++m_Count;
    m_RingSignal.notify_one();
}

void UpdateManagerWorker::WorkerLoop()
{
    for (;;)
    {
        CommandRecord record;
        {
            std::unique_lock<std::mutex> lock(m_RingLock);
            // Holding stops the worker from taking commands. A quit takes effect once the ring is
            // empty, so commands queued before Stop still run.
            m_RingSignal.wait(lock, [&] { return (m_Count > 0 && !m_Held) || (m_Quit && m_Count == 0); });
            if (m_Count == 0)
                return;
            record = m_Ring[m_Head];
            m_Head = (m_Head + 1) % kRingSize;
            --m_Count;
            m_RingSpace.notify_one();
        }
        // The command runs after the ring lock is released, so other threads can go on queueing
        // during a long solve.
        record.run(*this, record.payload);
    }
}

namespace
{
// Commands travel as raw bytes: each Run copies its payload into a local object with memcpy. They
// must therefore stay trivially copyable, holding plain values and pointers and no members such as
// vectors or strings.
struct ManagerCommand
{
    MultithreadCpuUpdateManager* manager;
};

struct UpdateCommand : ManagerCommand
{
    static void Run(UpdateManagerWorker&, const void* payload)
    {
        UpdateCommand c;
        std::memcpy(&c, payload, sizeof(c));
        c.manager->Solve();
    }
};

// Lives on the stack of FlushCommands, which waits for done.
struct FlushEvent
{
    std::mutex lock;
    std::condition_variable signal;
    bool done = false;
};
struct FlushCommand
{
    FlushEvent* event;
    static void Run(UpdateManagerWorker&, const void* payload)
    {
        FlushCommand c;
        std::memcpy(&c, payload, sizeof(c));
        // The flag and the notification stay under the lock. The waiter cannot see done and
        // destroy the event before this thread has finished using its condition variable.
        std::lock_guard<std::mutex> lock(c.event->lock);
        c.event->done = true;
        c.event->signal.notify_all();
    }
};

// Destroys a system together with the solution space still attached to it. The objects were built
// with placement new in GeoAlloc memory, so they need an explicit destructor call and GeoFree;
// delete would not match.
void DestroySystem(BaseSystem* s)
{
    if (!s)
        return;
    if (SystemSolutionSpace* space = s->GetSolutionSpace())
    {
        s->SetSolutionSpace(nullptr);
        space->~SystemSolutionSpace();
        Geo::GeoFree(space);
    }
    s->~BaseSystem();
    Geo::GeoFree(s);
}

void DestroyProbeSet(BaseProbeSet* p)
{
    if (!p)
        return;
    p->~BaseProbeSet();
    Geo::GeoFree(p);
}

struct AddSystemCommand
{
    BaseSystem* system;
    static void Run(UpdateManagerWorker& w, const void* payload)
    {
        AddSystemCommand c;
        std::memcpy(&c, payload, sizeof(c));
        std::lock_guard<std::mutex> lock(w.m_TableLock);
        // An unknown id creates a null slot here. A different system with the same id is destroyed
        // and replaced, while adding the same pointer twice changes nothing. From now on the table
        // owns the system.
        BaseSystem*& slot = w.m_Systems[c.system->GetId()];
        if (slot && slot != c.system)
            DestroySystem(slot);
        slot = c.system;
    }
};

// One command removes either kind of object: a nonzero probeSet selects the probe set table, zero
// the system table. An unknown id is ignored.
struct RemoveInfo
{
    GeoGuid guid;
    int32_t flag;
    int32_t probeSet;
    static void Run(UpdateManagerWorker& w, const void* payload)
    {
        RemoveInfo c;
        std::memcpy(&c, payload, sizeof(c));
        std::lock_guard<std::mutex> lock(w.m_TableLock);
        if (c.probeSet)
        {
            auto it = w.m_ProbeSets.find(c.guid);
            if (it != w.m_ProbeSets.end())
            {
                DestroyProbeSet(it->second);
                w.m_ProbeSets.erase(it);
            }
            return;
        }
        auto it = w.m_Systems.find(c.guid);
        if (it != w.m_Systems.end())
        {
            DestroySystem(it->second);
            w.m_Systems.erase(it);
        }
    }
};

struct ReleaseSystemSolutionSpacesInfo
{
    SystemSolutionSpace* spaces[4];
    int32_t count;
    static void Run(UpdateManagerWorker& w, const void* payload)
    {
        ReleaseSystemSolutionSpacesInfo c;
        std::memcpy(&c, payload, sizeof(c));
        std::lock_guard<std::mutex> lock(w.m_TableLock);
        for (int i = 0; i < c.count; ++i)
        {
            SystemSolutionSpace* space = c.spaces[i];
            if (!space)
                continue;
            // The space is detached from every system that uses it before it is freed. Otherwise a
            // later solve, or DestroySystem, would use the freed pointer.
            for (auto& s : w.m_Systems)
                if (s.second->GetSolutionSpace() == space)
                    s.second->SetSolutionSpace(nullptr);
            space->~SystemSolutionSpace();
            Geo::GeoFree(space);
        }
    }
};

struct AddProbeSetCommand
{
    BaseProbeSet* probeSet;
    static void Run(UpdateManagerWorker& w, const void* payload)
    {
        AddProbeSetCommand c;
        std::memcpy(&c, payload, sizeof(c));
        std::lock_guard<std::mutex> lock(w.m_TableLock);
        // Same ownership rule as for systems: the table takes the set over and destroys a
        // different set held under the same id.
        BaseProbeSet*& slot = w.m_ProbeSets[c.probeSet->GetId()];
        if (slot && slot != c.probeSet)
            DestroyProbeSet(slot);
        slot = c.probeSet;
    }
};

struct RemoveLightCommand
{
    GeoGuid key;
    static void Run(UpdateManagerWorker& w, const void* payload)
    {
        RemoveLightCommand c;
        std::memcpy(&c, payload, sizeof(c));
        std::lock_guard<std::mutex> lock(w.m_TableLock);
        w.m_Lights.erase(c.key);
    }
};

struct WorkerPropertiesCommand
{
    UpdateManagerWorkerProperties properties;
    static void Run(UpdateManagerWorker& w, const void* payload)
    {
        WorkerPropertiesCommand c;
        std::memcpy(&c, payload, sizeof(c));
        std::lock_guard<std::mutex> lock(w.m_TableLock);
        w.m_Properties = c.properties;
    }
};

// The worker holds one environment at a time, so this replaces the current one even if the ids
// differ.
struct UpdateEnvironmentInfo
{
    GeoGuid guid;
    int32_t resolution;
    float* values;   // a kit copy, freed here
    static void Run(UpdateManagerWorker& w, const void* payload)
    {
        UpdateEnvironmentInfo c;
        std::memcpy(&c, payload, sizeof(c));
        std::lock_guard<std::mutex> lock(w.m_TableLock);
        w.m_EnvironmentId = c.guid;
        w.m_EnvironmentResolution = c.resolution;
        // Six faces of four floats per texel; resolution 16 gives 6144 floats. The count must
        // agree with the allocation in EnqueueUpdateEnvironment.
        w.m_Environment.assign(c.values, c.values + size_t(6) * c.resolution * c.resolution * 4);
        Geo::GeoFree(c.values);
    }
};

struct RemoveEnvironmentCommand
{
    GeoGuid guid;
    static void Run(UpdateManagerWorker& w, const void* payload)
    {
        RemoveEnvironmentCommand c;
        std::memcpy(&c, payload, sizeof(c));
        std::lock_guard<std::mutex> lock(w.m_TableLock);
        // A remove for an environment that has since been replaced does nothing. Resolution zero
        // is the mark for no environment that the solver and HasEnvironment test; the id itself
        // stays.
        if (c.guid == w.m_EnvironmentId)
        {
            w.m_EnvironmentResolution = 0;
            w.m_Environment.clear();
        }
    }
};

struct MarkAllInputsChangedCommand
{
    int32_t unused;
    static void Run(UpdateManagerWorker& w, const void*)
    {
        std::lock_guard<std::mutex> lock(w.m_TableLock);
        for (auto& s : w.m_Systems)
            s.second->m_InputChanged = true;
    }
};

// The counter sets how many solves an object still takes part in: 0 means none, 3 means the next
// three, and a negative value never runs out. It reaches the objects in the tables when the
// command runs; ones added later keep their own value.
struct SetUpdateCountersCommand
{
    int32_t counter;
    static void Run(UpdateManagerWorker& w, const void* payload)
    {
        SetUpdateCountersCommand c;
        std::memcpy(&c, payload, sizeof(c));
        std::lock_guard<std::mutex> lock(w.m_TableLock);
        for (auto& s : w.m_Systems)
            s.second->m_UpdateCounter = c.counter;
        for (auto& p : w.m_ProbeSets)
            p.second->m_UpdateCounter = c.counter;
    }
};
} // namespace

// Hands out a copy of a system's input lighting. The destination must stay valid until the command
// has run, so a caller flushes before reading it. Null there means an unknown id or a failed
// allocation; otherwise the copy belongs to the caller.
template <>
void WorkerFunctionParameterCommand<CopyInputLightingBufferInfo>::Run(UpdateManagerWorker& w, const void* payload)
{
    WorkerFunctionParameterCommand c;
    std::memcpy(&c, payload, sizeof(c));
    std::lock_guard<std::mutex> lock(w.m_TableLock);
    *c.info.destination = nullptr;
    auto it = w.m_Systems.find(c.info.system);
    if (it == w.m_Systems.end())
        return;
    const std::vector<float>& in = it->second->m_InputLighting;
    // The extra 16 bytes keep the request above zero for a system without points, so an empty
    // result still differs from an unknown system.
    auto* copy = static_cast<float*>(Geo::GeoAlloc(in.size() * sizeof(float) + 16, 16));
    if (copy)
        std::memcpy(copy, in.data(), in.size() * sizeof(float));
    *c.info.destination = copy;
}

// ---- the manager ----

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties) : m_Properties(properties)
{
    // Set before the thread starts, and the thread group is started first as well, because the
    // worker may run a solve as soon as it exists.
    m_Worker.m_Threaded = properties.workerThread;
    if (m_Properties.threadGroup)
        m_Properties.threadGroup->Start();
    if (m_Worker.m_Threaded)
        m_Worker.m_Thread = std::thread([this] {
            // Linux allows 15 characters for a thread name and refuses longer ones.
            pthread_setname_np(pthread_self(), "GIKitUpdate");
            m_Worker.WorkerLoop();
        });
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    // The worker has to be drained and joined first: queued commands may still add objects, and
    // Solve reads the tables without the lock.
    Stop();
    std::lock_guard<std::mutex> lock(m_Worker.m_TableLock);
    for (auto& s : m_Worker.m_Systems)
        DestroySystem(s.second);
    m_Worker.m_Systems.clear();
    for (auto& p : m_Worker.m_ProbeSets)
        DestroyProbeSet(p.second);
    m_Worker.m_ProbeSets.clear();
    if (m_Properties.threadGroup)
    {
        m_Properties.threadGroup->Release();
        m_Properties.threadGroup = nullptr;
    }
}

// Ends the object's life and frees its own memory, so it must have been built in GeoAlloc memory
// and the pointer is dead afterwards.
void MultithreadCpuUpdateManager::Release()
{
    this->~MultithreadCpuUpdateManager();
    Geo::GeoFree(this);
}

// Runs what is still queued, then ends the worker and the thread group. The joinable test lets the
// destructor call this again after an explicit Stop.
void MultithreadCpuUpdateManager::Stop()
{
    if (m_Worker.m_Thread.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(m_Worker.m_RingLock);
            m_Worker.m_Quit = true;
            // Lifting the hold together with the quit matters: a held worker with commands waiting
            // would never wake, and the join below would hang.
            m_Worker.m_Held = false;
            m_Worker.m_RingSignal.notify_all();
        }
        // The ring lock is released by now. The worker needs it to drain the ring, so joining
        // inside the block above would deadlock.
        m_Worker.m_Thread.join();
    }
    // The group stops after the worker, since the last queued solves may still hand it tasks.
    if (m_Properties.threadGroup)
        m_Properties.threadGroup->Stop();
    // Commands after a stop run at once.
    m_Worker.m_Threaded = false;
}

// Lets commands pile up without running them. A command already taken from the ring still runs to
// its end.
void MultithreadCpuUpdateManager::HoldWorker(bool hold)
{
    std::lock_guard<std::mutex> lock(m_Worker.m_RingLock);
    m_Worker.m_Held = hold;
    m_Worker.m_RingSignal.notify_all();
}

// Returns when every command queued before the call has run, because the ring keeps their order.
// It must not be called from the worker itself, which would then wait for its own answer, nor
// while the worker is held.
void MultithreadCpuUpdateManager::FlushCommands()
{
    if (!m_Worker.QueuesCommands())
        return;
    FlushEvent event;
    m_Worker.Enqueue(FlushCommand{&event});
    std::unique_lock<std::mutex> lock(event.lock);
    event.signal.wait(lock, [&] { return event.done; });
}

// Counts solves that are queued or running: Update raises the number and Solve lowers it at its
// end.
bool MultithreadCpuUpdateManager::IsBusy() const { return m_InFlight.load() >= m_AllowedInFlight.load(); }

void MultithreadCpuUpdateManager::Update()
{
    // When the limit is reached no new solve is queued, so a slow solver does not build up a
    // backlog. The commit below still happens.
    if (!IsBusy())
    {
        // Raised before the command is queued, because the worker may finish the solve, and lower
        // the count, before Enqueue returns.
        m_InFlight.fetch_add(1);
        UpdateCommand c;
        c.manager = this;
        m_Worker.Enqueue(c);
    }
    // A held worker would never answer the flush.
    if (m_Lockstep && !m_Worker.m_Held)
        FlushCommands();
    // The lock keeps the worker's commands from destroying a system or probe set during the
    // commit. Outside lockstep, what is committed here usually comes from a solve queued by an
    // earlier Update.
    std::lock_guard<std::mutex> lock(m_Worker.m_TableLock);
    for (auto& s : m_Worker.m_Systems)
        s.second->CommitOutput();
    for (auto& p : m_Worker.m_ProbeSets)
        p.second->CommitOutput();
}

void MultithreadCpuUpdateManager::Solve()
{
    // The worker is the only thread that changes the tables, so it reads them unlocked.
    IThreadGroup* group = m_Properties.threadGroup;
    for (auto& entry : m_Worker.m_Systems)
    {
        BaseSystem* system = entry.second;
        SystemSolutionSpace* space = system->GetSolutionSpace();
        // A system takes part once it has a nonzero counter, a space to write to and a workspace
        // with points.
        if (system->m_UpdateCounter == 0 || !space || !system->GetInputWorkspace())
            continue;
        SolveContext context;
        context.system = system;
        context.space = space;
        context.worker = &m_Worker;
        FaceMeans(m_Worker.m_Environment, m_Worker.m_EnvironmentResolution, context.envMeans);
        const int threads = group ? group->GetThreadCount() : 0;
        if (threads > 0)
        {
            // One task per thread, all pointing to the same context. The threads share the points
            // through its counter, so a slow thread simply claims fewer pieces.
            std::vector<TaskRecord> tasks(static_cast<size_t>(threads));
            for (int i = 0; i < threads; ++i)
                tasks[size_t(i)] = TaskRecord{&context, nullptr, i};
            group->RunTasks(tasks.data());
        }
        else
            while (context.RunPiece())
            {
            }
        // Published once all pieces are done, so a commit never shows a half-lit output.
        space->Publish();
        system->m_InputChanged = false;
        // Counts positive values down to zero. Negative ones are left alone and keep the system
        // solving for good.
        if (system->m_UpdateCounter > 0)
            --system->m_UpdateCounter;
    }
    for (auto& entry : m_Worker.m_ProbeSets)
    {
        BaseProbeSet* set = entry.second;
        if (set->m_UpdateCounter == 0)
            continue;
        float means[6][3];
        FaceMeans(m_Worker.m_Environment, m_Worker.m_EnvironmentResolution, means);
        const bool hasEnvironment = m_Worker.m_EnvironmentResolution > 0 && set->GetEnvironmentId() == m_Worker.m_EnvironmentId;
        std::vector<float> sh(size_t(set->GetProbeCount()) * 27, 0.0f);
        for (int p = 0; p < set->GetProbeCount(); ++p)
        {
            const float* pos = set->m_Positions + size_t(p) * 4;
            float* out = sh.data() + size_t(p) * 27;
            float y[9];
            if (hasEnvironment)
                for (int f = 0; f < 6; ++f)
                {
                    // Each face counts as one direction covering a sixth of the sphere, 4π / 6 or
                    // about 2.09. An environment of constant 1 gives the first coefficient 6 *
                    // 0.282095 * 2.0944 = 3.54.
                    ShBasis(kAxes[f], y);
                    // The 27 floats of a probe are grouped by channel: 0 to 8 red, 9 to 17 green,
                    // 18 to 26 blue. Green coefficient 2 is at index 11.
                    for (int k = 0; k < 9; ++k)
                        for (int c = 0; c < 3; ++c)
                            out[c * 9 + k] += means[f][c] * y[k] * (4.0f * 3.14159265f / 6.0f);
                }
            for (const auto& e : m_Worker.m_Lights)
            {
                const LightRecord& l = e.second;
                float L[3], factor = 1.0f;
                if (l.kind == 2)
                    L[0] = -l.direction[0], L[1] = -l.direction[1], L[2] = -l.direction[2];
                else
                {
                    L[0] = l.position[0] - pos[0], L[1] = l.position[1] - pos[1], L[2] = l.position[2] - pos[2];
                    const float d2 = L[0] * L[0] + L[1] * L[1] + L[2] * L[2];
                    // Same guards as in ComputeDirectLight, here for a light placed exactly on the
                    // probe or one without range.
                    if (d2 <= 0 || l.range <= 0)
                        continue;
                    const float d = std::sqrt(d2);
                    for (float& c : L)
                        c /= d;
                    factor = SampleFalloff(l.falloff, d2 / (l.range * l.range));
                }
                // A probe has no normal, so the light is stored as coming from one direction, with
                // no cosine term.
                ShBasis(L, y);
                for (int k = 0; k < 9; ++k)
                    for (int c = 0; c < 3; ++c)
                        out[c * 9 + k] += l.colour[c] * factor * y[k];
            }
        }
        set->Publish(sh);
        if (set->m_UpdateCounter > 0)
            --set->m_UpdateCounter;
    }
    m_Solves.fetch_add(1);
    // Lowered last, after everything is published and the solve is counted. A thread that sees the
    // manager idle can rely on both.
    m_InFlight.fetch_sub(1);
}

// Memory comes from GeoAlloc to match the GeoFree in DestroySystem. A failed allocation gives
// null, which AllocateSystem passes on.
BaseSystem* MultithreadCpuUpdateManager::CreateSystemObject(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility)
{
    void* p = Geo::GeoAlloc(sizeof(CpuSystem), 16);
    return p ? new (p) CpuSystem(workspace, visibility) : nullptr;
}

BaseSystem* MultithreadCpuUpdateManager::AllocateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility, int)
{
    if (!workspace)
        return nullptr;
    BaseSystem* s = CreateSystemObject(workspace, visibility);
    // A new system stays out of solves until its counter is set.
    if (s)
        s->m_UpdateCounter = 0;
    return s;
}

// Passes ownership to the worker; the caller must not free the system afterwards. True means the
// command was accepted, and with a worker thread the system may not be in the table yet.
bool MultithreadCpuUpdateManager::EnqueueAddSystem(BaseSystem* system)
{
    if (!system)
        return false;
    m_Worker.Enqueue(AddSystemCommand{system});
    return true;
}

void MultithreadCpuUpdateManager::EnqueueRemoveSystem(const GeoGuid& id, int flag) { m_Worker.Enqueue(RemoveInfo{id, flag, 0}); }

SystemSolutionSpace* MultithreadCpuUpdateManager::AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const textures[4],
                                                                              int32_t outputFormat)
{
    // The solver writes RGBM texels, so other output formats are refused, as are empty sizes.
    if (!core || outputFormat != kIrradianceOutputRGBM || core->outputWidth <= 0 || core->outputHeight <= 0)
        return nullptr;
    // The first two textures receive colour and direction, so they must be RGBA8 and writable by
    // the processor. CommitOutputs copies width * 4 bytes per row, so width 64 needs a pitch of at
    // least 256. On a null result no space exists, and the caller keeps its texture references.
    for (int i = 0; i < 2; ++i)
    {
        IGpuTextureUpdater* u = textures[i] ? textures[i]->GetUpdater() : nullptr;
        if (!u || !u->AcceptsFormat(kTextureFormatRGBA8) || !u->GetTexelPointer() || u->GetRowPitch() < core->outputWidth * 4)
            return nullptr;
    }
    void* p = Geo::GeoAlloc(sizeof(SystemSolutionSpace), 16);
    return p ? new (p) SystemSolutionSpace(*core, textures) : nullptr;
}

void MultithreadCpuUpdateManager::EnqueueReleaseSolutionSpaces(SystemSolutionSpace* const* spaces, int count)
{
    // A command has room for four spaces, so longer lists are split: ten become commands of 4, 4
    // and 2. The spaces are freed when the worker runs them, not when this returns.
    for (int first = 0; first < count; first += 4)
    {
        ReleaseSystemSolutionSpacesInfo c{};
        c.count = count - first < 4 ? count - first : 4;
        for (int i = 0; i < c.count; ++i)
            c.spaces[i] = spaces[first + i];
        m_Worker.Enqueue(c);
    }
}

BaseProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, int, const float* positions, int coefficients,
                                                            float* output)
{
    // Nine coefficients is the one layout ShBasis produces. Positions may be missing just when
    // there are no probes to read.
    if (!core || !output || coefficients != 9 || (core->numProbes > 0 && !positions))
        return nullptr;
    void* p = Geo::GeoAlloc(sizeof(BaseProbeSet), 16);
    return p ? new (p) BaseProbeSet(core, positions, coefficients, output) : nullptr;
}

// Destroys the set at once on the calling thread, so it suits sets never handed to
// EnqueueAddProbeSet. A set in the table must go through EnqueueRemoveProbeSet, or the table keeps
// a dead pointer.
void MultithreadCpuUpdateManager::ReleaseProbeSet(BaseProbeSet* probeSet) { DestroyProbeSet(probeSet); }

bool MultithreadCpuUpdateManager::EnqueueAddProbeSet(BaseProbeSet* probeSet)
{
    if (!probeSet)
        return false;
    m_Worker.Enqueue(AddProbeSetCommand{probeSet});
    return true;
}

void MultithreadCpuUpdateManager::EnqueueRemoveProbeSet(const GeoGuid& id, int flag) { m_Worker.Enqueue(RemoveInfo{id, flag, 1}); }
void MultithreadCpuUpdateManager::EnqueueRemoveLight(const GeoGuid& key) { m_Worker.Enqueue(RemoveLightCommand{key}); }

bool MultithreadCpuUpdateManager::EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    if (!(properties.sixth > 0))
        return false;
    // Stored directly instead of through the queue, so the next IsBusy already uses it. The
    // minimum is 1, because with 0 the manager would count as busy for good and Update would never
    // queue a solve.
    m_AllowedInFlight.store(properties.maxUpdatesInFlight < 1 ? 1 : properties.maxUpdatesInFlight);
    m_Worker.Enqueue(WorkerPropertiesCommand{properties});
    return true;
}

void MultithreadCpuUpdateManager::EnqueueUpdateEnvironment(const GeoGuid& id, int32_t resolution, const float* values)
{
    if (resolution <= 0 || !values)
        return;
    // Computed in size_t because an int would overflow: resolution 10000 needs 2.4 billion floats.
    const size_t n = size_t(6) * size_t(resolution) * size_t(resolution) * 4;
    auto* copy = static_cast<float*>(Geo::GeoAlloc(n * sizeof(float), 16));
    if (!copy)
        return;
    // The worker reads the values later, so they are copied and the caller's array is free for
    // reuse on return. The command frees the copy. If the allocation fails, the current
    // environment stays.
    std::memcpy(copy, values, n * sizeof(float));
    m_Worker.Enqueue(UpdateEnvironmentInfo{id, resolution, copy});
}

void MultithreadCpuUpdateManager::EnqueueRemoveEnvironment(const GeoGuid& id) { m_Worker.Enqueue(RemoveEnvironmentCommand{id}); }
void MultithreadCpuUpdateManager::EnqueueMarkAllInputsChanged() { m_Worker.Enqueue(MarkAllInputsChangedCommand{0}); }
void MultithreadCpuUpdateManager::EnqueueSetUpdateCounters(int32_t counter) { m_Worker.Enqueue(SetUpdateCountersCommand{counter}); }

// Like the other getters below, this reads the table as it is now. Commands still in the ring are
// not counted, so flush first for an exact answer.
size_t MultithreadCpuUpdateManager::GetSystemCount()
{
    std::lock_guard<std::mutex> lock(m_Worker.m_TableLock);
    return m_Worker.m_Systems.size();
}
size_t MultithreadCpuUpdateManager::GetProbeSetCount()
{
    std::lock_guard<std::mutex> lock(m_Worker.m_TableLock);
    return m_Worker.m_ProbeSets.size();
}
size_t MultithreadCpuUpdateManager::GetLightCount()
{
    std::lock_guard<std::mutex> lock(m_Worker.m_TableLock);
    return m_Worker.m_Lights.size();
}
bool MultithreadCpuUpdateManager::HasEnvironment()
{
    std::lock_guard<std::mutex> lock(m_Worker.m_TableLock);
    return m_Worker.m_EnvironmentResolution > 0;
}
// Copies the record out, since a pointer into the map could dangle once the lock is released. When
// the key is unknown, out is left unchanged.
bool MultithreadCpuUpdateManager::FindLight(const GeoGuid& key, LightRecord& out)
{
    std::lock_guard<std::mutex> lock(m_Worker.m_TableLock);
    auto it = m_Worker.m_Lights.find(key);
    if (it == m_Worker.m_Lights.end())
        return false;
    out = it->second;
    return true;
}
UpdateManagerWorkerProperties MultithreadCpuUpdateManager::GetWorkerProperties()
{
    std::lock_guard<std::mutex> lock(m_Worker.m_TableLock);
    return m_Worker.m_Properties;
}
} // namespace Enlighten
