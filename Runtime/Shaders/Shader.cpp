/*
 * Turns shader text into run-time shaders, finds out on the current graphics device which sub
 * shaders can run, and lends the error shader's run-time shader to those left with nothing usable.
 * AwakeOnLoadingThread only marks a shader for parsing; AwakeAfterLoad, on the main thread, lists
 * it and parses it, and the first GetRuntimeShader call after that compiles its programs. Many
 * shaders may point at the one shared default run-time shader, so code that frees or replaces
 * m_Shader has to compare it with s_DefaultRuntimeShader first. GetDefault fills the shared slots,
 * and CleanupShaderLab empties them.
 */
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "Runtime/Core/Files/Compression.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderLabConvert.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace
{
    // Borrowed by each shader that has nothing usable of its own, and built by the error shader.
    // DestroyOwnedRuntimeShader leaves it alone; UnloadDefaultShaderLabShader deletes it after
    // clearing the pointers to it.
    ShaderLab::RuntimeShader* s_DefaultRuntimeShader = nullptr;
    Shader* s_DefaultShader = nullptr;
    Shader* s_ClearShader = nullptr;
    Shader::BuiltinShaderLookup s_BuiltinLookup = nullptr;
    // Instance IDs rather than pointers, so a shader destroyed between scheduling and processing
    // is looked up again and skipped, not dereferenced.
    std::vector<InstanceID> s_ReplacementQueue, s_RecheckQueue;
    // Live shaders, for the look-up by name when no resource manager or script mapper answers.
    // Main thread only: a shader read on the loading thread joins when it is integrated.
    std::vector<Shader*> s_LiveShaders;
    size_t s_ParsedShaders = 0;
    // One entry per device check, in order of compiling: a shader parsed again and checked again
    // appears twice.
    std::vector<std::string> s_CompiledShaderNames;

    // The shaders the engine holds on to stay through every unloading of unused assets.
    void MarkEngineShaders(void* context)
    {
        GarbageCollectContext& c = *static_cast<GarbageCollectContext*>(context);
        // Asks for the shader only if it is loaded already, since GetDefault could start a load in
        // the middle of marking.
        if (Shader* s = Shader::GetDefaultIfLoaded())
            MarkInstanceID(s->GetInstanceID(), c);
        if (s_ClearShader)
            MarkInstanceID(s_ClearShader->GetInstanceID(), c);
    }

    void KeepEngineShadersThroughUnloads()
    {
        // Called from both GetDefault and GetScreenClearShader, so the test keeps the callback
        // from being registered twice.
        CallbackArray<void*>& roots = GetEngineCallbacks().unloadUnusedAssetsMarkRoots;
        if (!roots.IsRegistered(&MarkEngineShaders))
            roots.Register(&MarkEngineShaders);
    }

    // Compares asset file names, not the names declared in the source; the first listed match
    // wins. FindLoadedShader is the search by declared name.
    Shader* FindLoadedShaderByAssetName(const char* name)
    {
        for (Shader* s : s_LiveShaders)
            if (std::strcmp(s->GetAssetName(), name) == 0)
                return s;
        return nullptr;
    }

    const char* const kBuiltinResourceFile = "library/orvan default resources";

    // Bounds on a stored sub-program blob's decompressed size.
    constexpr uint32_t kMaxSubProgramBlobSize = 128u * 1024u * 1024u;
    // Multiplied in 64 bits by the compressed size: 1000 stored bytes may claim up to 255000, and
    // a claim of 255001 is refused.
    constexpr uint64_t kMaxLZ4ExpansionRatio = 255;

    // A shader of the built-in resource file by its file name; searched says whether the file was there.
    Shader* FindInBuiltinResources(const char* name, bool& searched)
    {
        searched = false;
        PersistentManager* pm = GetPersistentManagerPtr();
        if (!pm)
            return nullptr;
        std::vector<int64_t> ids;
        std::vector<int32_t> classes;
        pm->GetLocalIdentifiersAndClassIDsInFile(kBuiltinResourceFile, ids, classes);
        // An empty ID list counts as a missing file, which lets LoadBuiltinShader stay quiet
        // instead of reporting each resource.
        searched = !ids.empty();
        // The two lists run in parallel, and the class is tested first so that only shader objects
        // are resolved.
        for (size_t i = 0; i < ids.size(); ++i)
            if (classes[i] == Shader::kClassID)
            {
                Shader* s = PPtr<Shader>::FromInstanceID(pm->GetInstanceIDFromPathAndLocalID(kBuiltinResourceFile, ids[i]));
                if (s && std::strcmp(s->GetAssetName(), name) == 0)
                    return s;
            }
        return nullptr;
    }

    // Tries the sources in turn: an installed lookup, the live shaders, the resource manager, then
    // the built-in file. Null means not found, and GetDefault and GetScreenClearShader do not
    // remember that, so their next call searches again.
    Shader* LoadBuiltinShader(const char* name)
    {
        // An installed lookup has the last word: when it finds nothing, the other sources are not
        // tried.
        if (s_BuiltinLookup)
        {
            Shader* found = s_BuiltinLookup(name);
            if (!found)
                ErrorString((std::string("The resource ") + name + " could not be loaded from the resource file!").c_str());
            return found;
        }
        if (Shader* loaded = FindLoadedShaderByAssetName(name))
            return loaded;
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        if (resources.IsReady() && resources.GetInstanceID(Shader::kClassID, name) != 0)
            return static_cast<Shader*>(resources.GetResource(Shader::kClassID, name));
        // Without a built-in resource file there is nothing to report per resource.
        bool searched = false;
        Shader* found = FindInBuiltinResources(name, searched);
        if (!found && searched)
            ErrorString((std::string("The resource ") + name + " could not be loaded from the resource file!").c_str());
        return found;
    }
}

Shader::Shader(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode), m_SubProgramBlob(kMemDynamicArray)
{
    // A shader made on the loading thread touches no process-wide state: it has no
    // run-time shader until its parse on the main thread, and joins the list there.
    if (mode == kCreateObjectFromNonMainThread)
        return;
    ShaderLab::EnsureGlobalMaximumLOD();
    // Borrowed, and null as long as GetDefault has not produced a default yet; SetupRuntimeShader
    // copes with both.
    m_Shader = s_DefaultRuntimeShader;
    List();
    SetupRuntimeShader();
}

// The deletion thread runs this after CleanupBeforeDestroy, which left the list and the
// process-wide slots on the main thread; only a shader that was never registered gets here listed.
Shader::~Shader()
{
    if (m_Listed)
        Unlist();
    DestroyOwnedRuntimeShader();
}

// Safe to repeat: the constructor, AwakeAfterLoad and GetDefault may each call it for the same
// shader, and m_Listed prevents a second entry.
void Shader::List()
{
    if (m_Listed)
        return;
    s_LiveShaders.push_back(this);
    m_Listed = true;
}

void Shader::Unlist()
{
    // The slots are plain pointers, so they are emptied before the object goes; the next
    // GetDefault or GetScreenClearShader call loads again.
    if (s_DefaultShader == this)
        s_DefaultShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
    s_LiveShaders.erase(std::remove(s_LiveShaders.begin(), s_LiveShaders.end(), this), s_LiveShaders.end());
    m_Listed = false;
}

// Leaves m_Shader null, not set to the default, so a caller that keeps the shader alive must
// assign a new one. A second call finds only null pointers and does nothing, which is why the
// destructor may repeat it after CleanupBeforeDestroy.
void Shader::DestroyOwnedRuntimeShader()
{
    if (m_Shader && m_Shader != s_DefaultRuntimeShader)
        delete m_Shader;
    delete m_Failed;
    m_Failed = nullptr;
    m_ProgramsUnchecked = false;
    m_Shader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

// May compile programs, because GetRuntimeShader runs a pending device check first. The error
// shader itself also answers false once its own run-time shader has become the shared default.
bool Shader::IsSupported() const
{
    ShaderLab::RuntimeShader* rs = GetRuntimeShader();
    return rs && rs != s_DefaultRuntimeShader;
}

int Shader::GetActiveSubShaderIndex() const
{
    ShaderLab::RuntimeShader* rs = GetRuntimeShader();
    return rs ? rs->activeSubShader : 0;
}

void Shader::CheckProgramsOnDevice() const
{
    // Logically const: the answers are the ones a compile at load gave.
    Shader& self = const_cast<Shader&>(*this);
    // Cleared before the work starts, so a call to GetRuntimeShader made during the check returns
    // m_Shader instead of entering here again.
    self.m_ProgramsUnchecked = false;
    ShaderLab::RuntimeShader* rs = m_Shader;
    if (!rs || rs == s_DefaultRuntimeShader)
        return;
    s_CompiledShaderNames.emplace_back(m_DeclaredName.c_str());
    // The messages of passes and sub shaders name the shader being checked.
    std::string& current = ShaderLab::CurrentShaderName();
    // A check can be triggered while another shader's name is current, so that name is put back
    // afterwards.
    const std::string saved = current;
    current = m_DeclaredName.c_str();
    const bool changed = rs->CompileFirstVariants();
    current = saved;
    // Nothing was removed, so the setup done after the parse and the cached shadow caster still
    // hold.
    if (!changed)
        return;
    if (rs->GetSubShaderCount() == 0)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", m_DeclaredName.c_str());
        // Parked instead of deleted, and m_Shader moves to the shared default. Parse or
        // DestroyOwnedRuntimeShader frees it later.
        self.m_Failed = rs;
        self.m_Shader = s_DefaultRuntimeShader;
        self.SetupRuntimeShader();
        return;
    }
    // Sub shaders or passes have gone, so the setup is repeated and the cached caster, which may
    // point at a removed pass, is searched for again.
    rs->PostLoadSetup(true);
    self.FindFirstShadowCasterPass();
}

// Answers true when in doubt. Only a default that belongs to the error shader in the slot and has
// no cached caster proves that falling back cannot add one; a wrong true costs an early compile, a
// wrong false would hide a caster.
bool Shader::ErrorShaderMayCastShadows()
{
    if (!s_DefaultRuntimeShader)
        return false;
    const Shader* error = s_DefaultShader;
    return !error || error->m_Shader != s_DefaultRuntimeShader || error->m_ShadowCasterPass;
}

ShaderLab::Pass* Shader::GetShadowCasterPass() const
{
    // Checking the programs only removes passes: a shader without a caster as parsed has none after,
    // unless the error shader stands in for it and has one.
    if (m_ProgramsUnchecked && (m_ShadowCasterPass || ErrorShaderMayCastShadows()))
        CheckProgramsOnDevice();
    return m_ShadowCasterPass;
}

// Replaces the current run-time shader with one built from the script. Failure leaves the shared
// default, which may itself be null. The shadow caster is not searched for here: ParseIfNeeded
// calls SetupRuntimeShader straight afterwards.
void Shader::Parse()
{
    m_NeedsParsing = false;
    if (m_Shader != s_DefaultRuntimeShader)
        DestroyOwnedRuntimeShader();
    // Needed when the device check had already switched m_Shader to the default: the branch above
    // is then skipped, and the failed run-time shader would leak.
    delete m_Failed;
    m_Failed = nullptr;
    ShaderErrors errors;
    std::unique_ptr<ShaderLab::ParserShader> parsed;
    GfxDevice* device = GetUncheckedGfxDevice();
    const int renderer = device ? device->GetRenderer() : kGfxRendererNull;
    const core::string& script = GetScript();
    m_Shader = ShaderLab::CreateShaderFromSource(script.c_str(), script.size(), m_Dependencies, m_ShaderIsBaked ? 1 : 0, &parsed, errors, renderer, this);
    // The decompressed programs serve a single parse. After this GetSubProgramBlobEntry refuses
    // each index, and a later parse works from the text alone unless a new blob is set.
    m_SubProgramBlob.clear_dealloc();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    // The conversion leaves the declared name in a process-wide string; it is copied before
    // another shader overwrites it, and even when the parse failed, for the warning below.
    m_DeclaredName = ShaderLab::CurrentShaderName().c_str();
    if (!m_Shader)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", m_DeclaredName.c_str());
        m_Shader = s_DefaultRuntimeShader;
    }
    // Without a device nothing is compiled before the first draw, which then decides per variant.
    m_ProgramsUnchecked = m_Shader && m_Shader != s_DefaultRuntimeShader && device;
    if (m_Shader && m_Shader != s_DefaultRuntimeShader)
        ++s_ParsedShaders;
}

// Parses when marked to do so or when there is no run-time shader, as after
// UnloadDefaultShaderLabShader. A nested call during the parse returns at once, so its caller may
// still see a null m_Shader.
void Shader::ParseIfNeeded()
{
    if (m_Parsing)
        return;
    if (m_NeedsParsing || !m_Shader)
    {
        m_Parsing = true;
        // Resets the flag on leaving the block by whatever route, an exception included; a flag
        // left set would block later parses of this shader.
        struct Done
        {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_Parsing};
        Parse();
        SetupRuntimeShader();
    }
}

void Shader::SetupRuntimeShader()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (!m_Shader)
        return;
    m_Shader->PostLoadSetup();
    FindFirstShadowCasterPass();
}

// Takes the first sub shader that has a caster, not necessarily the active one. It reads m_Shader
// directly, so it never triggers the device check that itself calls this method.
void Shader::FindFirstShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (!m_Shader)
        return;
    for (int s = 0; s < m_Shader->GetSubShaderCount(); ++s)
    {
        const int p = m_Shader->GetSubShader(s).FindShadowCasterPass();
        if (p >= 0)
        {
            m_ShadowCasterPass = m_Shader->GetSubShader(s).GetPass(p);
            m_ShadowCasterPassIndex = p;
            return;
        }
    }
}

// Looks in the given sub shader only, unlike GetShadowCasterPass. Since passIndex is 0 both for a
// caster in pass 0 and for none, callers must test the returned pointer.
ShaderLab::Pass* Shader::GetShadowCasterPassToUse(int subShaderIndex, int& passIndex) const
{
    passIndex = 0;
    ShaderLab::RuntimeShader* rs = GetRuntimeShader();
    if (!rs || subShaderIndex < 0 || subShaderIndex >= rs->GetSubShaderCount())
        return nullptr;
    const ShaderLab::SubShader& s = rs->GetSubShader(subShaderIndex);
    if (s.shadowCasterPass >= 0)
    {
        passIndex = s.shadowCasterPass;
        return s.GetPass(s.shadowCasterPass);
    }
    return nullptr;
}

// Mode 1 disables batching outright; mode 2 does so only while a LOD fade is running. With mode 2,
// a lodFade of 0 gives false and 0.5 gives true.
bool Shader::IsBatchingDisabled(float lodFade) const
{
    ShaderLab::RuntimeShader* rs = GetRuntimeShader();
    const int mode = rs ? rs->disableBatching : 0;
    return mode == 1 || (mode == 2 && lodFade != 0.0f);
}

int Shader::GetSubShaderWithTagValue(int tagId, int valueId) const
{
    ShaderLab::RuntimeShader* rs = GetRuntimeShader();
    if (!rs)
        return -1;
    for (int i = 0; i < rs->GetSubShaderCount(); ++i)
    {
        const ShaderTagMap& t = rs->GetSubShader(i).tags;
        auto it = t.find(tagId);
        if (it != t.end() && it->second == valueId)
            return i;
    }
    return -1;
}

// Maps the dependency's name to a shader name in the run-time shader, then looks that up.
// m_Dependencies is passed by reference, so the lookup can add to this shader's list.
Shader* Shader::GetDependency(const std::string& name)
{
    if (!m_Shader)
        return nullptr;
    const std::string* shaderName = m_Shader->FindDependency(name);
    if (!shaderName || shaderName->empty())
        return nullptr;
    return ScriptMapper::FindShaderForLoad(*shaderName, m_Dependencies, m_ShaderIsBaked);
}

// The blob starts with a 4-byte entry count, followed by 8 bytes per entry: offset, then length,
// with offsets counted from the start of the blob. On failure bytes is null and size 0. The
// returned pointer refers into m_SubProgramBlob and dies when the blob is cleared or replaced.
bool Shader::GetSubProgramBlobEntry(int index, const uint8_t*& bytes, uint32_t& size) const
{
    bytes = nullptr;
    size = 0;
    const uint64_t total = m_SubProgramBlob.size();
    if (total < 4 || index < 0)
        return false;
    uint32_t count = 0;
    std::memcpy(&count, m_SubProgramBlob.data(), 4);
    // The count comes from the data, so the table itself is checked against the real size too.
    // Index 1 needs 4 + 8 * 2 = 20 bytes; in a 16-byte blob it is refused even if the count says
    // 2.
    if (static_cast<uint32_t>(index) >= count || 4 + 8 * (static_cast<uint64_t>(index) + 1) > total)
        return false;
    uint32_t offset = 0, length = 0;
    // Copied rather than read through a cast pointer, as the byte buffer promises no alignment.
    // For index 1 the offset sits at byte 12 and the length at byte 16.
    std::memcpy(&offset, m_SubProgramBlob.data() + 4 + 8 * index, 4);
    std::memcpy(&length, m_SubProgramBlob.data() + 8 + 8 * index, 4);
    // An entry reaching past the blob is refused: its bytes would be read from beyond the buffer.
    if (static_cast<uint64_t>(offset) + length > total)
        return false;
    bytes = m_SubProgramBlob.data() + offset;
    size = length;
    return true;
}

void Shader::SetSubProgramBlob(const uint8_t* bytes, size_t size) { m_SubProgramBlob.assign(bytes, bytes + size); }

// Kept exactly as handed over and used by the writing branch of Transfer; the next parse reads the
// decompressed m_SubProgramBlob instead.
void Shader::SetCompressedBlob(const std::vector<uint8_t>& compressed, uint32_t decompressedSize)
{
    m_CompressedBlob = compressed;
    m_CompressedDecompressedSize = decompressedSize;
}

// Parses at once and, when a device exists, also compiles, because the result comes from
// IsSupported. False therefore means the new text ended on the default or on nothing. The second
// argument is ignored.
bool Shader::SetScript(const core::string& text, bool)
{
    m_Script = text;
    m_NeedsParsing = true;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ParseIfNeeded();
    return IsSupported();
}

void Shader::AwakeOnLoadingThread()
{
    // A shader read on the loading thread has no run-time shader yet (and must not read
    // the main thread's default one): its parse waits for the main thread.
    if (!m_Shader)
    {
        m_NeedsParsing = true;
        return;
    }
    // Only the borrowed default is let go, without deleting it, so that ParseIfNeeded builds a
    // shader from the loaded text. A run-time shader of its own is kept.
    if (m_Shader == s_DefaultRuntimeShader)
    {
        m_Shader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsParsing = true;
    }
}

void Shader::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    ShaderLab::EnsureGlobalMaximumLOD();
    // A shader built on the loading thread skipped this and the LOD setup in its constructor, so
    // both are made up for here, before the parse.
    List();
    ParseIfNeeded();
}

void Shader::CleanupBeforeDestroy()
{
    // Comes first, so that code walking the live list cannot reach a shader whose run-time shader
    // is already freed. It also clears m_Listed, so the destructor does not touch the list again.
    Unlist();
    DestroyOwnedRuntimeShader();
    Super::CleanupBeforeDestroy();
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsRemapping)
    {
        // Dependencies are held as bare instance IDs; each is wrapped in a PPtr so that the
        // remapper can change it, then stored back.
        for (int32_t& id : m_Dependencies)
        {
            PPtr<Shader> p = PPtr<Shader>::FromInstanceID(id);
            transfer.Transfer(p, "data");
            id = p.GetInstanceID();
        }
        return;
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        uint32_t decompressedSize = 0;
        transfer.Transfer(decompressedSize, "decompressedSize");
        std::vector<uint8_t> compressed;
        transfer.Transfer(compressed, "m_SubProgramBlob");
        transfer.Align();
        // The stored size is checked before anything is allocated for it: LZ4 expands a byte
        // to at most 255, and no sub-program table comes near the ceiling.
        if (!compressed.empty() && decompressedSize != 0 &&
            (decompressedSize > kMaxSubProgramBlobSize || uint64_t(decompressedSize) > uint64_t(compressed.size()) * kMaxLZ4ExpansionRatio))
        {
            ErrorStringObject(FormatString("Shader '%s': sub-program data claims %u bytes from %u compressed ones; the text alone is used.",
                                           NamedObject::GetName(), decompressedSize, static_cast<unsigned>(compressed.size()))
                                  .c_str(),
                              GetInstanceID());
        }
        else if (!compressed.empty() && decompressedSize != 0)
        {
            // The buffer holds garbage until decompression fills it, which is why the failure path
            // below must clear it.
            m_SubProgramBlob.resize_uninitialized(decompressedSize);
            IDecompressor* lz4 = CreateDecompressor(kCompressionLZ4HC, kMemTempAlloc);
            // outSize goes in as the room available and comes back as the bytes produced; a short
            // result counts as damage even if the call reports success.
            size_t inSize = compressed.size(), outSize = decompressedSize;
            const bool ok = lz4 && lz4->DecompressMemory(compressed.data(), inSize, m_SubProgramBlob.data(), outSize);
            if (lz4)
                DestroyDecompressor(lz4, kMemTempAlloc);
            // A blob that does not decompress to the size it claims is not used: its entries would be garbage.
            if (!ok || outSize != decompressedSize)
            {
                ErrorStringObject(FormatString("Shader '%s': sub-program data is damaged (%u of %u bytes); the text alone is used.",
                                               NamedObject::GetName(), static_cast<unsigned>(ok ? outSize : 0), decompressedSize)
                                      .c_str(),
                                  GetInstanceID());
                m_SubProgramBlob.clear_dealloc();
            }
        }
        std::vector<PPtr<Shader>> deps;
        transfer.Transfer(deps, "m_Dependencies");
        m_Dependencies.clear();
        for (const PPtr<Shader>& p : deps)
            m_Dependencies.push_back(p.GetInstanceID());
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
        transfer.Align();
    }
    else
    {
        // The engine writes no compiled programs: only the built-in shader tool hands a blob over.
        uint32_t decompressedSize = m_CompressedDecompressedSize;
        std::vector<uint8_t> compressed = m_CompressedBlob;
        transfer.Transfer(decompressedSize, "decompressedSize");
        transfer.Transfer(compressed, "m_SubProgramBlob");
        transfer.Align();
        std::vector<PPtr<Shader>> deps;
        for (int32_t id : m_Dependencies)
            deps.push_back(PPtr<Shader>::FromInstanceID(id));
        transfer.Transfer(deps, "m_Dependencies");
        bool baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
}

ORVAN_IMPLEMENT_SERIALIZE(Shader)

// ---------------------------------------------------------------- process-wide shaders

void Shader::SetBuiltinShaderLookup(BuiltinShaderLookup lookup) { s_BuiltinLookup = lookup; }

// Loads the error shader on the first successful call and makes its run-time shader the shared
// default. Until then shaders without a usable one hold null.
Shader* Shader::GetDefault()
{
    if (s_DefaultShader)
        return s_DefaultShader;
    Shader* found = LoadBuiltinShader(kErrorShaderName);
    if (!found)
        return nullptr;
    found->List();
    // The slot is filled before the parse, so a GetDefault call made during the parse returns this
    // shader instead of loading it again.
    s_DefaultShader = found;
    KeepEngineShadersThroughUnloads();
    found->ParseIfNeeded();
    // The error shader's own run-time shader becomes what unusable shaders draw with, once this
    // device has compiled it.
    if (ShaderLab::RuntimeShader* own = found->GetRuntimeShader(); own && own != s_DefaultRuntimeShader)
    {
        // Shaders still on the old default, or on null if there was none, are moved over, so they
        // can draw without being parsed again.
        ShaderLab::RuntimeShader* previous = s_DefaultRuntimeShader;
        s_DefaultRuntimeShader = own;
        for (Shader* s : s_LiveShaders)
            if (s->m_Shader == previous && s != found)
                s->m_Shader = s_DefaultRuntimeShader;
    }
    return found;
}

Shader* Shader::GetDefaultIfLoaded() { return s_DefaultShader; }

// Loads without parsing; ApplyScreenClearPass parses before use.
Shader* Shader::GetScreenClearShader()
{
    if (!s_ClearShader)
    {
        s_ClearShader = LoadBuiltinShader(kClearShaderName);
        if (s_ClearShader)
        {
            s_ClearShader->List();
            KeepEngineShadersThroughUnloads();
        }
    }
    return s_ClearShader;
}

bool Shader::ApplyScreenClearPass(int pass, const ShaderPropertySheet* properties)
{
    Shader* shader = GetScreenClearShader();
    if (!shader || pass < 0 || pass > 7 || !IsGfxDevice())
        return false;
    shader->ParseIfNeeded();
    ShaderLab::RuntimeShader* rs = shader->GetRuntimeShader();
    // A clear shader that fell back to the error shader would paint the cleared area magenta.
    if (!rs || rs->GetSubShaderCount() == 0 || (rs == s_DefaultRuntimeShader && shader != s_DefaultShader))
        return false;
    // Taken after GetRuntimeShader has run the device check, so the active sub shader is one that
    // survived it.
    ShaderLab::SubShader& sub = rs->GetActiveSubShader();
    PassRenderContext* context = GetGlobalPassContext();
    if (sub.GetPassCount() != 8 || !context)
        return false;
    // Without a property sheet the shader's own defaults apply. A null result from ApplyPass is
    // reported as false, as is a failed check above.
    return sub.GetPass(pass)->ApplyPass(0, properties ? properties : rs->defaultProperties, *context, shader) != nullptr;
}

void Shader::LoadDefaultShaders()
{
    GetDefault();
    GraphicsHelper::SetApplyClearPass(&Shader::ApplyScreenClearPass);
}

ShaderLab::RuntimeShader* Shader::GetDefaultRuntimeShader() { return s_DefaultRuntimeShader; }

// Clears the pointers of the borrowers before deleting, so none dangles and the error shader's
// destructor does not free it a second time. The shaders themselves stay alive, and with m_Shader
// null their next ParseIfNeeded parses again.
void Shader::UnloadDefaultShaderLabShader()
{
    ShaderLab::RuntimeShader* rs = s_DefaultRuntimeShader;
    s_DefaultRuntimeShader = nullptr;
    for (Shader* s : s_LiveShaders)
        if (s->m_Shader == rs)
        {
            s->m_Shader = nullptr;
            s->m_ShadowCasterPass = nullptr;
            s->m_ShadowCasterPassIndex = 0;
        }
    delete rs;
    s_DefaultShader = nullptr;
    s_ClearShader = nullptr;
}

void Shader::CleanupShaderLab()
{
    UnloadDefaultShaderLabShader();
    // After the slots are empty there is nothing to mark; loading either engine shader later
    // registers the callback again.
    GetEngineCallbacks().unloadUnusedAssetsMarkRoots.Unregister(&MarkEngineShaders);
    ShaderLab::ResetGlobalMaximumLODOnce();
    ShaderLab::CurrentShaderName().clear();
    s_ReplacementQueue.clear();
    s_RecheckQueue.clear();
}

void Shader::ScheduleErrorShaderReplacement(Shader* shader) { s_ReplacementQueue.push_back(shader ? shader->GetInstanceID() : 0); }
void Shader::ScheduleSubShaderRecheck(Shader* shader) { s_RecheckQueue.push_back(shader ? shader->GetInstanceID() : 0); }

// Rechecks run first because a shader that loses its last sub shader there joins the replacement
// queue handled right after.
void Shader::ProcessPendingShaderChanges()
{
    if (s_ReplacementQueue.empty() && s_RecheckQueue.empty())
        return;
    for (InstanceID id : s_RecheckQueue)
    {
        Shader* s = PPtr<Shader>::FromInstanceID(id);
        // GetRuntimeShader also runs a pending device check, which may itself switch the shader to
        // the default; the last test then skips it.
        if (!s || !s->GetRuntimeShader() || s->m_Shader == s_DefaultRuntimeShader)
            continue;
        s->m_Shader->RemoveUnsupportedSubShaders();
        // Removal can take a caster away but not add one, so a shader without one needs no new
        // search.
        if (s->m_ShadowCasterPass)
            s->FindFirstShadowCasterPass();
        if (s->m_Shader->GetSubShaderCount() == 0)
            s_ReplacementQueue.push_back(id);
    }
    // Swapping with a temporary empties the queue and releases its memory, which clear would keep.
    std::vector<InstanceID>().swap(s_RecheckQueue);
    for (InstanceID id : s_ReplacementQueue)
    {
        Shader* s = PPtr<Shader>::FromInstanceID(id);
        if (!s || s->m_Shader == s_DefaultRuntimeShader)
            continue;
        // Goes before the assignment, since it sets m_Shader to null; the shader then borrows the
        // default and owns nothing.
        s->DestroyOwnedRuntimeShader();
        s->m_Shader = s_DefaultRuntimeShader;
    }
    std::vector<InstanceID>().swap(s_ReplacementQueue);
}

Shader* Shader::FindBuiltinShader(const char* assetName) { return assetName ? LoadBuiltinShader(assetName) : nullptr; }

size_t Shader::GetParsedShaderCount() { return s_ParsedShaders; }

std::vector<std::string> Shader::GetCompiledShaderNames()
{
    // Sorts a copy, leaving the record itself in order of compiling.
    std::vector<std::string> names = s_CompiledShaderNames;
    std::sort(names.begin(), names.end());
    return names;
}

// The name is compared first, so IsSupported, which may compile programs, runs only for shaders
// that match. With two supported matches, the one listed later is returned.
Shader* Shader::FindLoadedShader(const std::string& name)
{
    Shader* result = nullptr;
    for (Shader* s : s_LiveShaders)
        if (s->m_DeclaredName == name.c_str() && s->IsSupported())
            result = s;
    return result;
}

int Shader::GetGlobalMaximumLOD() { return ShaderLab::GetGlobalMaximumLOD(); }
