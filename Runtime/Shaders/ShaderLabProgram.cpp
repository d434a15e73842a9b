// Stage programs and their keyword variants, and the reader/writer spin lock.
#include <algorithm>
#include <climits>
#include <thread>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace ShaderLab
{
// The lock word is 0 when free, a positive count while readers hold it and -15 while a writer
// does. The first exchange covers the free lock; the loop handles the rest.
void SpinRWLock::ReadLock()
{
    int64_t expected = 0;
    if (m_Word.compare_exchange_strong(expected, 1, std::memory_order_acquire))
        return;
    for (;;)
    {
        int64_t value = m_Word.load(std::memory_order_relaxed);
        // Expecting 0 instead of -15 makes the exchange fail until the writer has left, so a
        // reader cannot count itself in on top of a writer. With two readers inside, the loop goes
        // from 2 to 3.
        if (value == -15)
            value = 0;
        if (m_Word.compare_exchange_weak(value, value + 1, std::memory_order_acquire))
            return;
        std::this_thread::yield();
    }
}

// A writer gets in only when the word is exactly 0, so it waits for all readers to leave. The lock
// is not recursive: a thread that asks for it while already holding it for reading would wait for
// itself.
void SpinRWLock::WriteLock()
{
    for (;;)
    {
        int64_t expected = 0;
        if (m_Word.compare_exchange_weak(expected, -15, std::memory_order_acquire))
            return;
        std::this_thread::yield();
    }
}

// ---------------------------------------------------------------- sub-programs

SubProgram::SubProgram(int programType, const std::vector<uint8_t>& code, const ShaderKeywordSet& keywords, const std::string& name)
    : m_Keywords(keywords), m_ProgramType(programType), m_Code(code), m_Name(name)
{
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram)
    {
        // The device destroys what it created; once it is gone, the object is deleted directly.
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DestroyGpuProgram(m_GpuProgram);
        else
            delete m_GpuProgram;
    }
}

// Builds the GPU program on first use and returns at once when it exists. Without a device, or
// when the device returns null, the source is kept, so a later call can try again.
void SubProgram::CreateGpuProgram()
{
    if (m_GpuProgram)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!device)
        return;
    GpuProgramParameters params;
    ChannelAssignments channels;
    GpuProgramCreationOutput output{&channels, &params, m_Name.c_str()};
    // An empty body (the fragment half of a combined program) creates a program without code.
    std::string source(m_Code.begin(), m_Code.end());
    GpuProgram* program = device->CreateGpuProgram(m_ProgramType, m_Code.empty() ? nullptr : source.c_str(), &output);
    if (program && program->IsSupported())
        device->SetGpuProgramName(program, m_Name.c_str());
    // The program may have been set while the device was creating this one; the first stays and
    // the newcomer is destroyed.
    if (m_GpuProgram)
    {
        if (program)
            device->DestroyGpuProgram(program);
        return;
    }
    m_GpuProgram = program;
    if (!program)
        return;
    if (m_PropertyList)
    {
        // Keeps the list sorted and free of duplicates, which lower_bound relies on. Literals and
        // built-in names fall outside the accepted range and are skipped.
        auto insert = [&](int32_t name) {
            if (name < 0 || name > 0x3FFFFFFF)
                return;
            auto it = std::lower_bound(m_PropertyList->begin(), m_PropertyList->end(), name);
            if (it == m_PropertyList->end() || *it != name)
                m_PropertyList->insert(it, name);
        };
        for (const ValueParameter& p : params.valueParams)
            insert(p.nameID);
        for (const TextureParameter& t : params.textureParams)
            insert(t.nameID);
        for (const BufferParameter& b : params.bufferParams)
            insert(b.nameID);
        for (const ConstantBufferParameters& cb : params.constantBuffers)
            for (const ValueParameter& p : cb.params)
                insert(p.nameID);
    }
    // The device's reflection replaces the layout the data described; Metal reflects
    // nothing, so its programs keep the entry's layout.
    const bool reflected = m_ProgramType != kShaderGpuProgramMetalVS && m_ProgramType != kShaderGpuProgramMetalFS;
    if (!m_Code.empty() && reflected)
        m_Params = params;
    // Channels the device left empty do not overwrite those already stored.
    if (channels.inputMask || channels.channelMask)
        m_Channels = channels;
    // The source is freed once a program object exists, even an unsupported one, so it cannot be
    // built again from here.
    m_Code.clear();
    m_Code.shrink_to_fit();
    m_Name.clear();
}

// ---------------------------------------------------------------- programs

Program::Program(int expectedVariants, int type) : ThreadSharedObject(kMemShader), programType(type)
{
    // A negative count cast to size_t would become a huge reservation, so it is raised to 0.
    m_SubPrograms.reserve(static_cast<size_t>(std::max(expectedVariants, 0)));
    m_KeywordSets.reserve(static_cast<size_t>(std::max(expectedVariants, 0)));
}

Program::~Program()
{
    for (SubProgram* s : m_SubPrograms)
        delete s;
}

// Takes ownership of the variant. On false it has been deleted and only its keyword set is
// remembered as unsupported. A variant not compiled yet is accepted without judgement, and a null
// device accepts them all.
bool Program::AddSubProgram(SubProgram* subProgram)
{
    m_HasHadSubPrograms = true;
    GfxDevice* device = GetUncheckedGfxDevice();
    const bool nullDevice = !device || device->GetRenderer() == kGfxRendererNull;
    if (!subProgram->GetGpuProgram() || subProgram->GetGpuProgram()->IsSupported() || nullDevice)
    {
        // m_SubPrograms and m_KeywordSets run in parallel: index i in one belongs to index i in
        // the other, so they must grow and shrink together.
        m_SubPrograms.push_back(subProgram);
        m_KeywordSets.push_back(subProgram->GetKeywords());
        return true;
    }
    m_Lock.WriteLock();
    m_Unsupported.push_back(subProgram->GetKeywords());
    m_Lock.WriteUnlock();
    delete subProgram;
    return false;
}

// Compiles the marked variant and drops it if the device rejects it. The mark is cleared first, so
// a second call does nothing. A variant that got no GPU program is kept here, unlike in
// FindSubProgram.
void Program::CompileFirstVariant()
{
    SubProgram* first = m_FirstVariant;
    m_FirstVariant = nullptr;
    if (!first)
        return;
    first->CreateGpuProgram();
    GfxDevice* device = GetUncheckedGfxDevice();
    const bool nullDevice = !device || device->GetRenderer() == kGfxRendererNull;
    if (!first->GetGpuProgram() || first->GetGpuProgram()->IsSupported() || nullDevice)
        return;
    // Erased in place: the variants after it keep their order, which breaks ties between equal matches.
    const auto it = std::find(m_SubPrograms.begin(), m_SubPrograms.end(), first);
    if (it == m_SubPrograms.end())
        return;
    // The index comes from the iterator into m_SubPrograms, so this erase has to come before that
    // iterator is invalidated.
    m_KeywordSets.erase(m_KeywordSets.begin() + (it - m_SubPrograms.begin()));
    m_SubPrograms.erase(it);
    // Cached answers may point to the variant about to be deleted.
    m_Cache.clear();
    AddUnsupportedSet(first->GetKeywords());
    delete first;
}

// Returns the index of the closest variant that is not excluded, or -1. The caller must hold
// m_Lock when passing m_Unsupported.
int Program::FindBestMatch(const ShaderKeywordSet& requested, const std::vector<ShaderKeywordSet>& excluded) const
{
    int best = -1;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < m_KeywordSets.size(); ++i)
    {
        const ShaderKeywordSet& set = m_KeywordSets[i];
        if (std::find(excluded.begin(), excluded.end(), set) != excluded.end())
            continue;
        int matched = 0, extra = 0;
        for (int w = 0; w < 2; ++w)
        {
            matched += __builtin_popcountll(set.words[w] & requested.words[w]);
            extra += __builtin_popcountll(set.words[w] & ~requested.words[w]);
        }
        // Each wanted keyword counts 1 and each unwanted one costs 16. For a request of {A, B},
        // the variant {A, B} scores 2, {A} 1, {} 0 and {A, C} -15, so missing a keyword is
        // preferred to adding one.
        const int score = matched - 16 * extra;
        // The strict comparison lets the earliest variant win a tie.
        if (score > bestScore)
        {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Finds the variant for a keyword set, compiling it on first use. Status 2 means the chosen
// variant failed and its sets are now banned; the pointer returned with it is not null, so callers
// must check the status first.
SubProgram* Program::FindSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& resolved, int& status)
{
    status = 0;
    resolved = requested;
    if (sourceProgramID == -1 && m_SubPrograms.empty())
        return nullptr;
    auto cached = m_Cache.find(requested);
    if (cached != m_Cache.end())
    {
        // A null answer is cached too, so a request without any match is not searched for again;
        // resolved then stays equal to requested.
        if (cached->second)
            resolved = cached->second->GetKeywords();
        return cached->second;
    }
    m_Lock.ReadLock();
    const int index = FindBestMatch(requested, m_Unsupported);
    SubProgram* result = index >= 0 ? m_SubPrograms[index] : nullptr;
    // The read lock has to be released before AddUnsupportedSet below, which takes the write lock
    // on the same object.
    m_Lock.ReadUnlock();
    if (result)
    {
        resolved = result->GetKeywords();
        result->CreateGpuProgram();
        GfxDevice* device = GetUncheckedGfxDevice();
        const bool nullDevice = !device || device->GetRenderer() == kGfxRendererNull;
        if ((!result->GetGpuProgram() || !result->GetGpuProgram()->IsSupported()) && !nullDevice)
        {
            AddUnsupportedSet(requested);
            AddUnsupportedSet(resolved);
            status = 2;
            return result;
        }
    }
    // Only settled answers are cached; a failed variant returned earlier, so the next call
    // searches again with the new bans.
    m_Cache[requested] = result;
    return result;
}

void Program::AddUnsupportedSet(const ShaderKeywordSet& set)
{
    m_Lock.WriteLock();
    if (std::find(m_Unsupported.begin(), m_Unsupported.end(), set) == m_Unsupported.end())
        m_Unsupported.push_back(set);
    m_Lock.WriteUnlock();
}

// Returns a copy, so callers can walk the sets without holding the lock.
std::vector<ShaderKeywordSet> Program::GetUnsupportedSets()
{
    m_Lock.ReadLock();
    std::vector<ShaderKeywordSet> copy = m_Unsupported;
    m_Lock.ReadUnlock();
    return copy;
}

bool Program::HasUnsupported(const std::vector<ShaderKeywordSet>& sets)
{
    for (const ShaderKeywordSet& s : m_KeywordSets)
        if (std::find(sets.begin(), sets.end(), s) != sets.end())
            return true;
    return false;
}

// Deletes each variant whose keywords are in the list. The cache goes first because it holds plain
// pointers to the variants.
void Program::RemoveSubPrograms(const std::vector<ShaderKeywordSet>& sets)
{
    m_Cache.clear();
    for (const ShaderKeywordSet& set : sets)
        for (size_t i = 0; i < m_SubPrograms.size();)
        {
            if (m_KeywordSets[i] == set)
            {
                if (m_SubPrograms[i] == m_FirstVariant)
                    m_FirstVariant = nullptr;
                delete m_SubPrograms[i];
                // The last variant fills the gap and i stays put, so the one moved in is examined
                // as well.
                m_SubPrograms[i] = m_SubPrograms.back();
                m_KeywordSets[i] = m_KeywordSets.back();
                m_SubPrograms.pop_back();
                m_KeywordSets.pop_back();
            }
            else
                ++i;
        }
}

// True if a variant uses keyword 5, 6 or 7. SubShader::Setup asks this of forward-add passes that
// lack the shadow tag.
bool Program::HasShadowVariants() const
{
    for (const ShaderKeywordSet& s : m_KeywordSets)
        if (s.IsEnabled(5) || s.IsEnabled(6) || s.IsEnabled(7))
            return true;
    return false;
}
}
