// Tags, errors, queues, sub-shaders and the run-time shader's set-up.
#include "Runtime/Shaders/ShaderLabRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

// ---------------------------------------------------------------- errors

bool ShaderErrors::Record::operator<(const Record& o) const
{
    // Errors sort before warnings, then file, line, platform and message decide. programError
    // takes no part, so records that differ only there are equal to this ordering.
    if (warning != o.warning)
        return !warning;
    if (int c = std::strcmp(file.c_str(), o.file.c_str()))
        return c < 0;
    if (line != o.line)
        return line < o.line;
    if (platform != o.platform)
        return platform < o.platform;
    return message < o.message;
}

void ShaderErrors::AddError(std::string_view message, int line, bool warning, bool programError)
{
    Record r;
    r.message.assign(message.data(), message.size());
    r.line = line;
    r.warning = warning;
    r.programError = programError;
    m_Records.insert(r);
}

// Drops all records except those marked as program errors. erase returns the following iterator,
// which keeps the loop valid.
void ShaderErrors::Cleanup()
{
    for (auto it = m_Records.begin(); it != m_Records.end();)
        it = it->programError ? std::next(it) : m_Records.erase(it);
}

bool ShaderErrors::HasErrors() const
{
    for (const Record& r : m_Records)
        if (!r.warning)
            return true;
    return false;
}

// ---------------------------------------------------------------- tags

namespace
{
    // Makes tags case-insensitive: "Queue" and "QUEUE" are one entry with one id. The first
    // spelling registered is the one kept.
    struct CaseLess
    {
        bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
    };
    std::map<std::string, int32_t, CaseLess>* s_Tags = nullptr;
    // The position becomes the id: LIGHTMODE is 0, "true" is 6, QUEUE is 7 and PASSFLAGS is 12.
    // Inserting an entry in the middle would shift the ids after it.
    const char* const kPresetTags[] = {"LIGHTMODE", "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex", "VertexLM", "VertexLMRGBM", "true",
                                       "QUEUE", "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT", "PASSFLAGS"};
}

void ShaderTagRegistry::Initialize()
{
    if (s_Tags)
        return;
    s_Tags = new std::map<std::string, int32_t, CaseLess>;
    // The map's size is read before the insertion, so ids run from 0 without gaps and the first
    // tag added later gets 13.
    for (const char* t : kPresetTags)
        s_Tags->emplace(t, static_cast<int32_t>(s_Tags->size()));
}

void ShaderTagRegistry::Cleanup()
{
    delete s_Tags;
    s_Tags = nullptr;
}

// Returns the id of a text, registering it if it is new. Tag names and tag values share this one
// id space, which is why a value can be turned back into text with GetTagName.
int32_t ShaderTagRegistry::GetTagId(const std::string& text)
{
    Initialize();
    auto it = s_Tags->find(text);
    if (it != s_Tags->end())
        return it->second;
    const int32_t id = static_cast<int32_t>(s_Tags->size());
    s_Tags->emplace(text, id);
    return id;
}

// The map is ordered by text, so finding an id means walking all entries. The text comes back in
// its first registered spelling, which is why callers compare without regard to case.
std::string ShaderTagRegistry::GetTagName(int32_t id)
{
    Initialize();
    for (const auto& e : *s_Tags)
        if (e.second == id)
            return e.first;
    return "<unknown tag>";
}

// Turns a queue name with an optional offset into a number: "Geometry+10" gives 2000 + 10 = 2010
// and "Transparent-5" gives 2995. On failure queue is left untouched, and callers set their own
// default.
bool ParseRenderQueue(const std::string& text, int& queue)
{
    static const std::pair<const char*, int> kQueues[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    for (const auto& q : kQueues)
    {
        const size_t n = std::strlen(q.first);
        if (upper.compare(0, n, q.first) != 0)
            continue;
        if (upper.size() == n)
        {
            queue = q.second;
            return true;
        }
        const char* rest = upper.c_str() + n;
        char* end = nullptr;
        const long number = std::strtol(rest, &end, 10);
        // strtol accepts the sign and ignores trailing text, but without digits end stays at rest
        // and the text is refused. "Geometry + 1" fails this way, because a space follows the
        // sign.
        if (end != rest)
        {
            queue = q.second + static_cast<int>(number);
            return true;
        }
    }
    return false;
}

namespace ShaderLab
{
// ---------------------------------------------------------------- light modes

namespace
{
    const char* const kLightModeNames[kLightModeCount] = {"ALWAYS",       "VERTEX",        "VERTEXLM",       "VERTEXLMRGBM", "FORWARDBASE",
                                                          "FORWARDADD",   "PREPASSBASE",   "PREPASSFINAL",   "SHADOWCASTER", "SHADOWCOLLECTOR",
                                                          "DEFERRED",     "META",          "MOTIONVECTORS"};
    // Maps each light mode to a render path from 0 to 5; 6 marks modes that belong to no path. The
    // order must match kLightModeNames: FORWARDBASE and FORWARDADD share path 2, DEFERRED is 4.
    const int kLightModeGroups[kLightModeCount] = {6, 0, 1, 1, 2, 2, 3, 3, 6, 6, 4, 6, 5};

    // Made when the runtime initialises; on first use in code that runs before.
    StaticObjectHolder<std::string> s_CurrentShaderName(kMemShader, 16, "Shaders", "CurrentShaderName", kStaticObjectCreateOnInit, 0);
    int s_GlobalMaximumLOD = 2147483647;
    bool s_GlobalMaximumLODSet = false;
}

// Out-of-range modes give an empty name, and the next function gives group 6 for them, so callers
// need no check of their own.
const char* GetLightModeName(int mode) { return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : ""; }
int GetLightModePathGroup(int mode) { return mode >= 0 && mode < kLightModeCount ? kLightModeGroups[mode] : 6; }
// The mask has bits 1 to 7, 10 and 12 set, exactly the modes whose group is not 6. It has to
// change together with kLightModeGroups.
bool IsLightModePathSpecific(int mode) { return mode >= 0 && mode < kLightModeCount && ((0x14FE >> mode) & 1); }

// The name messages use for the shader being worked on. The string is created if absent, so this
// also works before InitializeModule; CleanupModule ends the life of the reference returned.
std::string& CurrentShaderName()
{
    if (!s_CurrentShaderName.Exists())
        s_CurrentShaderName.Create();
    return *s_CurrentShaderName.Get();
}

int GetGlobalMaximumLOD() { return s_GlobalMaximumLOD; }
void SetGlobalMaximumLOD(int lod) { s_GlobalMaximumLOD = lod; }
// Lifts the limit to the largest int the first time, then leaves it alone until
// ResetGlobalMaximumLODOnce clears the flag. A limit set before that first call is overwritten.
void EnsureGlobalMaximumLOD()
{
    if (!s_GlobalMaximumLODSet)
    {
        s_GlobalMaximumLOD = 2147483647;
        s_GlobalMaximumLODSet = true;
    }
}
void ResetGlobalMaximumLODOnce() { s_GlobalMaximumLODSet = false; }

// Sets up the tables shader loading relies on. The name string is touched last so that it exists
// from here on.
void InitializeModule()
{
    ShaderKeywords::Initialize();
    ShaderTagRegistry::Initialize();
    FastPropertyName::StartupTable();
    CurrentShaderName();
}

void CleanupModule()
{
    ShaderTagRegistry::Cleanup();
    FastPropertyName::ShutdownTable();
    s_CurrentShaderName.Destroy();
}


// ---------------------------------------------------------------- sub-shaders

SubShader::~SubShader()
{
    // Gives up this sub-shader's share only; clones hold references to the same passes.
    for (Pass* p : m_Passes)
        p->Release();
}

// Makes a second sub-shader around the same Pass objects, adding a reference for each. A change to
// a pass is therefore seen by both, while the pass lists can be cut down separately. The fields
// not copied are the ones Setup works out.
SubShader* SubShader::Clone() const
{
    SubShader* s = new SubShader;
    for (Pass* p : m_Passes)
    {
        p->AddRef();
        s->m_Passes.push_back(p);
    }
    s->tags = tags;
    s->lod = lod;
    // Has to be copied because Setup can only turn it off, not work it out from scratch.
    s->castsShadows = castsShadows;
    s->shadowCasterPass = shadowCasterPass;
    return s;
}

// Adds a reference to each match before handing it out, so the caller must release the passes it
// receives.
void SubShader::FindPassesByName(const std::string& name, std::vector<Pass*>& out) const
{
    for (Pass* p : m_Passes)
        if (p->name == name)
        {
            p->AddRef();
            out.push_back(p);
        }
}

// Index of the first pass tagged as shadow caster, or -1. The tag text is compared, so any letter
// case counts.
int SubShader::FindShadowCasterPass() const
{
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        auto it = m_Passes[i]->tags.find(ShaderTagRegistry::kLightMode);
        if (it != m_Passes[i]->tags.end() && strcasecmp(ShaderTagRegistry::GetTagName(it->second).c_str(), "SHADOWCASTER") == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Removes the passes this device cannot run, together with those that make no sense without them.
// False means the whole sub-shader is unusable and should be dropped; the list may then be only
// partly processed.
bool SubShader::RemoveUnsupportedPasses(bool parseTags)
{
    uint32_t removedModes = 0, removedPaths = 0;
    bool removed = false;
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* p = m_Passes[i];
        // Tags are parsed before the check because the removal below needs lightMode. The recheck
        // after compilation passes false, since the modes are known by then.
        if (parseTags)
            p->ParseLightModeTags();
        if (p->CheckSupported())
        {
            ++i;
            continue;
        }
        auto tag = p->tags.find(ShaderTagRegistry::kLightMode);
        // A pass without a light mode, or with one of the vertex modes, is one the sub-shader
        // cannot do without, so losing it loses the sub-shader.
        if (tag == p->tags.end() || tag->second == ShaderTagRegistry::kVertex || tag->second == ShaderTagRegistry::kVertexLM ||
            tag->second == ShaderTagRegistry::kVertexLMRGBM)
            return false;
        // Notes the lost mode and, where it belongs to a path, the lost path. Group 6 is not
        // recorded, so losing a shadow caster does not take META or ALWAYS passes with it.
        removedModes |= 1u << p->lightMode;
        if (IsLightModePathSpecific(p->lightMode))
            removedPaths |= 1u << GetLightModePathGroup(p->lightMode);
        p->Release();
        m_Passes.erase(m_Passes.begin() + static_cast<ptrdiff_t>(i));
        removed = true;
    }
    if (removed)
    {
        // Half a render path is of no use: if FORWARDADD was removed, bit 2 is set in removedPaths
        // and a supported FORWARDBASE goes as well.
        for (size_t i = 0; i < m_Passes.size();)
        {
            Pass* p = m_Passes[i];
            if ((removedModes >> p->lightMode) & 1 || (removedPaths >> GetLightModePathGroup(p->lightMode)) & 1)
            {
                p->Release();
                m_Passes.erase(m_Passes.begin() + static_cast<ptrdiff_t>(i));
            }
            else
                ++i;
        }
        // Removing passes shifts the indices after them, so a stored shadow caster index has to be
        // found again.
        if (shadowCasterPass >= 0)
            shadowCasterPass = FindShadowCasterPass();
    }
    if (!m_Passes.empty())
        return true;
    PrintConsole("WARNING: Shader ");
    PrintConsole("Unsupported: '%s' - All passes removed\n", CurrentShaderName().c_str());
    return false;
}

// Derives the sub-shader's summary from its passes and tags. It reads lightMode and passFlags, so
// ParseLightModeTags must have run on the passes. Most fields are reset first, which allows
// calling it again after passes were removed; quiet suppresses the repeated queue error.
void SubShader::Setup(bool quiet)
{
    renderPathMask = 0;
    forwardAddShadowSupport = false;
    usesClassicPath = false;
    hasForwardAdd = false;
    forwardBaseOnlyDirectional = false;
    bool hasAlways = false;
    for (Pass* p : m_Passes)
    {
        const int mode = p->lightMode;
        if (IsLightModePathSpecific(mode))
            renderPathMask |= 1 << GetLightModePathGroup(mode);
        // Bits 0, 2 and 3 of the mask: the vertex, forward and prepass groups.
        if (renderPathMask & (1 | 4 | 8))
            usesClassicPath = true;
        if (mode == kLightModeAlways)
            hasAlways = true;
        else if (mode == kLightModeForwardBase && (p->passFlags & 2))
            forwardBaseOnlyDirectional = true;
        else if (mode == kLightModeForwardAdd)
        {
            hasForwardAdd = true;
            // The mere presence of the tag counts, whatever its value. Without it, one stage with
            // shadow variants is enough.
            bool shadows = p->tags.count(ShaderTagRegistry::kShadowSupport) != 0;
            for (int slot = 0; slot < kShaderStageCount && !shadows; ++slot)
                if (Program* prog = p->state.GetProgram(slot))
                    shadows = prog->HasShadowVariants();
            if (shadows)
                forwardAddShadowSupport = true;
        }
    }
    // A sub-shader with ALWAYS passes but no path-specific ones serves paths 0 and 2, since 5 = 1
    // + 4.
    if (renderPathMask == 0 && hasAlways)
        renderPathMask = 5;
    shadowCasterPass = FindShadowCasterPass();
    if (auto it = tags.find(ShaderTagRegistry::kForceNoShadowCasting); it != tags.end() && it->second == ShaderTagRegistry::kTrue)
        castsShadows = false;
    // -1 means the sub-shader names no valid queue; GetSubShaderRenderQueue then uses the shader's
    // own.
    renderQueue = -1;
    if (auto it = tags.find(ShaderTagRegistry::kQueue); it != tags.end())
    {
        const std::string text = ShaderTagRegistry::GetTagName(it->second);
        if (!ParseRenderQueue(text, renderQueue))
        {
            if (!quiet)
                ErrorString(("Undefined Queue: '" + text + "'").c_str());
            renderQueue = -1;
        }
    }
}

// ---------------------------------------------------------------- the run-time shader

RuntimeShader::RuntimeShader() : defaultProperties(ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader)) {}

// Sub-shaders set aside in m_Removed are still owned and are deleted along with the active ones.
RuntimeShader::~RuntimeShader()
{
    defaultProperties->Release();
    for (SubShader* s : m_Removed)
        delete s;
    for (SubShader* s : m_SubShaders)
        delete s;
}

// Appends copies of the fallback shader's sub-shaders behind this shader's own, so that
// PostLoadSetup, which searches from the front, prefers the shader's own. This must precede
// ResolveDependencies, which filters the list and collects state properties from what it finds
// there.
void RuntimeShader::ResolveFallback(std::vector<int32_t>& deps, uint32_t flags)
{
    if (fallbackName.empty())
        return;
    Shader* fallback = ScriptMapper::FindShaderForLoad(fallbackName, deps, (flags & 1) != 0);
    // A shader that names itself as fallback is refused; cloning its list into itself would make
    // the list grow while the loop runs over it.
    if (fallback && fallback->GetRuntimeShader() && fallback->GetRuntimeShader() != this)
    {
        RuntimeShader* rs = fallback->GetRuntimeShader();
        for (int i = 0; i < rs->GetSubShaderCount(); ++i)
            m_SubShaders.push_back(rs->GetSubShader(i).Clone());
    }
    else if (fallback)
        PrintConsole("Shader '%s': failed to set fallback shader '%s'\n", CurrentShaderName().c_str(), fallbackName.c_str());
    else
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", CurrentShaderName().c_str(), fallbackName.c_str());
}

// Looks up the named dependencies, where a missing one only produces a message, and then settles
// the sub-shader list.
void RuntimeShader::ResolveDependencies(std::vector<int32_t>& deps, uint32_t flags)
{
    for (const auto& d : dependencies)
        if (!ScriptMapper::FindShaderForLoad(d.second, deps, (flags & 1) != 0))
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", CurrentShaderName().c_str(), d.first.c_str(), d.second.c_str());
    RemoveUnsupportedSubShaders();
    DestroyRemovedSubShaders();
    // Runs after the removal, so that stateProperties, and with it the state key, covers only
    // passes that remain.
    for (SubShader* s : m_SubShaders)
        for (int i = 0; i < s->GetPassCount(); ++i)
            s->GetPass(i)->state.CollectStateProperties(*defaultProperties, stateProperties);
}

// Takes unusable sub-shaders out of the list but keeps them in m_Removed. They stay alive until
// DestroyRemovedSubShaders, so pointers such as m_ActiveBeforeCheck can still be compared.
void RuntimeShader::RemoveUnsupportedSubShaders(bool parseTags)
{
    std::vector<SubShader*> removedNow;
    // Going backwards means an erase does not shift entries still to be visited. Inserting at the
    // front of removedNow restores the list's order.
    for (int i = static_cast<int>(m_SubShaders.size()) - 1; i >= 0; --i)
        if (!m_SubShaders[i]->RemoveUnsupportedPasses(parseTags))
        {
            removedNow.insert(removedNow.begin(), m_SubShaders[i]);
            m_SubShaders.erase(m_SubShaders.begin() + i);
        }
    m_Removed.insert(m_Removed.end(), removedNow.begin(), removedNow.end());
}

void RuntimeShader::DestroyRemovedSubShaders()
{
    for (SubShader* s : m_Removed)
        delete s;
    m_Removed.clear();
}

// Compiles a first variant for each normal pass and drops what turns out not to work. True means
// sub-shaders or passes were removed; activeSubShader and pathSubShader are then out of date until
// PostLoadSetup runs again.
bool RuntimeShader::CompileFirstVariants()
{
    bool missing = false;
    for (SubShader* s : m_SubShaders)
        for (int i = 0; i < s->GetPassCount(); ++i)
        {
            Pass* p = s->GetPass(i);
            if (p->type != Pass::kNormal)
                continue;
            p->state.CompileFirstVariants();
            missing = missing || p->state.HasMissingProgram();
        }
    if (!missing)
        return false;
    // Remembered so that PostLoadSetup can tell whether a different sub-shader has become active
    // and its queue error is still to be reported.
    m_ActiveBeforeCheck = m_SubShaders.empty() ? nullptr : m_SubShaders[activeSubShader];
    // Counting sub-shaders and passes together reveals any removal: two sub-shaders with three
    // passes each give 8, and losing one pass gives 7.
    size_t before = m_SubShaders.size();
    for (const SubShader* s : m_SubShaders)
        before += static_cast<size_t>(s->GetPassCount());
    RemoveUnsupportedSubShaders(false);
    size_t after = m_SubShaders.size();
    for (const SubShader* s : m_SubShaders)
        after += static_cast<size_t>(s->GetPassCount());
    return after != before;
}

// Chooses the active sub-shader and one sub-shader per render path, then reads the shader-wide
// settings from the active one's tags. It can be repeated after removals; recheck silences
// messages already given.
void RuntimeShader::PostLoadSetup(bool recheck)
{
    usesClassicPath = false;
    for (SubShader* s : m_SubShaders)
    {
        s->Setup(recheck);
        usesClassicPath = usesClassicPath || s->usesClassicPath;
    }
    // A shader's own limit replaces the global one; -1 means it has none.
    const int limit = maximumLOD == -1 ? GetGlobalMaximumLOD() : maximumLOD;
    int active = -1;
    for (int j = 0; j < 6; ++j)
    {
        pathSubShader[j] = -1;
        for (int i = 0; i < static_cast<int>(m_SubShaders.size()); ++i)
        {
            const SubShader& s = *m_SubShaders[i];
            if (s.GetPassCount() == 0 || s.lod > limit)
                continue;
            // The first sub-shader that has passes and fits the LOD limit becomes active,
            // whichever path it serves. That is settled in the first round, as the test comes
            // before the path check.
            if (active < 0)
                active = i;
            if (s.renderPathMask & (1 << j))
            {
                pathSubShader[j] = i;
                break;
            }
        }
    }
    // A path from 2 up is dropped if a lower path is served by an earlier sub-shader, so list
    // order outranks path. With path 0 at sub-shader 0 and path 2 at sub-shader 1, path 2 becomes
    // -1. Entries already dropped are negative and no longer count.
    for (int j = 2; j < 6; ++j)
        if (pathSubShader[j] >= 0)
            for (int k = 0; k < j; ++k)
                if (pathSubShader[k] >= 0 && pathSubShader[k] < pathSubShader[j])
                {
                    pathSubShader[j] = -1;
                    break;
                }
    // With no sub-shader in range index 0 is used, so that indexing a non-empty list stays valid.
    activeSubShader = active < 0 ? 0 : active;
    renderQueue = 2000;
    ignoreProjector = false;
    disableBatching = 0;
    if (m_SubShaders.empty())
        return;
    const SubShader& a = *m_SubShaders[activeSubShader];
    if (auto it = a.tags.find(ShaderTagRegistry::kQueue); it != a.tags.end())
    {
        const std::string text = ShaderTagRegistry::GetTagName(it->second);
        if (!ParseRenderQueue(text, renderQueue))
        {
            // On a recheck the message appears only if the active sub-shader has changed, since
            // the earlier one was already reported.
            if (!recheck || &a != m_ActiveBeforeCheck)
                ErrorString(("Undefined Queue: '" + text + "'").c_str());
            renderQueue = 2000;
        }
    }
    if (auto it = a.tags.find(ShaderTagRegistry::kIgnoreProjector); it != a.tags.end())
        ignoreProjector = it->second == ShaderTagRegistry::kTrue;
    // Looked up once and kept. "true" finds the preset entry, while the other two texts are
    // registered here if no shader has used them yet.
    static const int32_t kDisableBatching = ShaderTagRegistry::GetTagId("DisableBatching");
    static const int32_t kTrueText = ShaderTagRegistry::GetTagId("true");
    static const int32_t kLodFading = ShaderTagRegistry::GetTagId("LodFading");
    if (auto it = a.tags.find(kDisableBatching); it != a.tags.end())
        disableBatching = it->second == kTrueText ? 1 : it->second == kLodFading ? 2 : 0;
}

// Returns the id of a tag's value, or -1 if the tag is absent. With activeOnly just the active
// sub-shader is asked; otherwise the first sub-shader that has the tag answers.
int RuntimeShader::GetTag(int32_t nameId, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (activeOnly)
    {
        const ShaderTagMap& t = m_SubShaders[activeSubShader]->tags;
        auto it = t.find(nameId);
        return it == t.end() ? -1 : it->second;
    }
    for (const SubShader* s : m_SubShaders)
        if (auto it = s->tags.find(nameId); it != s->tags.end())
            return it->second;
    return -1;
}

int RuntimeShader::GetSubShaderRenderQueue(int index) const
{
    const int q = m_SubShaders[index]->renderQueue;
    return q != -1 ? q : renderQueue;
}

const std::string* RuntimeShader::FindDependency(const std::string& name) const
{
    for (const auto& d : dependencies)
        if (d.first == name)
            return &d.second;
    return nullptr;
}

// Prepares the entry for a key in all passes, so that Apply finds it there instead of falling back
// to the pass's first entry.
void RuntimeShader::EnsureStateObjects(int key, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    for (SubShader* s : m_SubShaders)
        for (int i = 0; i < s->GetPassCount(); ++i)
            s->GetPass(i)->state.EnsureStateObjects(key, local, global);
}

std::vector<std::string> GetDevicePlatformNames()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!device)
        return {};
    switch (device->GetRenderer())
    {
        case kGfxRendererOpenGLES20: return {"gles "};
        case kGfxRendererOpenGLES3x:
        case kGfxRendererOpenGLCore:
            return GetGfxDeviceCaps().contextLevel == 1 ? std::vector<std::string>{"gles "} : std::vector<std::string>{"gles3 "};
        case kGfxRendererMetal: return {"metal "};
        default: return {};
    }
}

// ---------------------------------------------------------------- parameter values

int64_t MakeLookupCode(int source, int index) { return (static_cast<int64_t>(source) << 32) | static_cast<uint32_t>(index); }

namespace
{
    // Shared answers for values that do not exist. Sixteen floats are enough for a single matrix,
    // so a caller may read one element of any kind from them.
    const float kZero[16] = {};
    const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Finds a value and reports where it came from: built-in values first, then the local sheet,
    // then the global one. The result is not null; a missing value yields zeros, or the identity
    // for matrices. The pointer refers to the sheet's or the device's own storage, so it must not
    // outlive them.
    const float* FindValue(int kind, const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, int64_t* code, int* arraySize)
    {
        int dummyArray = 1;
        int& array = arraySize ? *arraySize : dummyArray;
        int64_t dummyCode = 0;
        int64_t& c = code ? *code : dummyCode;
        const float* fallback = kind == ShaderPropertySheet::kMatrix ? kIdentity : kZero;
        if (name == -1)
        {
            // The packed form of source 3 with index -1, for a parameter that has no name. The
            // test has to come first: -1 has its top two bits set and would otherwise look like a
            // built-in name.
            c = 0x3FFFFFFFFll;
            array = 1;
            return fallback;
        }
        if (FastPropertyName::IsBuiltin(name))
        {
            // The top two bits tell the kind, 1 for vectors, 2 for matrices and 3 for textures;
            // the low 30 bits are the index.
            const uint32_t tag = static_cast<uint32_t>(name) >> 30;
            const int index = static_cast<int>(static_cast<uint32_t>(name) & 0x3FFFFFFFu);
            GfxDevice* device = GetUncheckedGfxDevice();
            c = MakeLookupCode(2, index);
            if (device && tag == 1 && index < kBuiltinVectorCount)
            {
                array = std::max<int>(1, GetBuiltinVectorArraySize(index));
                return device->GetBuiltinValues().vectors[index].GetPtr();
            }
            if (device && tag == 2 && index < kBuiltinMatrixCount)
            {
                array = std::max<int>(1, GetBuiltinMatrixArraySize(index));
                return device->GetBuiltinValues().matrices[index].GetPtr();
            }
            array = 1;
            return fallback;
        }
        for (int source = 0; source < 2; ++source)
        {
            const ShaderPropertySheet* sheet = source == 0 ? local : global;
            if (!sheet)
                continue;
            const int i = sheet->FindPropertyIndex(name, kind);
            if (i >= 0)
            {
                // The index is stored relative to the start of its kind. If the vectors begin at 5
                // and the property sits at 7, the index is 2: code 0x2 from the local sheet,
                // 0x100000002 from the global one.
                c = MakeLookupCode(source, i - sheet->RangeStart(kind));
                array = ShaderPropertySheet::ArraySizeOf(sheet->DescriptorAt(i));
                // A size of 0 marks a plain value, which counts as one element.
                if (array == 0)
                    array = 1;
                return sheet->FloatPtrAt(i);
            }
        }
        c = MakeLookupCode(4, -1);
        array = 1;
        return fallback;
    }

    bool Fits(int dimension, int entryDimension) { return dimension == kTexDimAny || dimension == entryDimension; }

    // Resolves a built-in texture name. It fails without a device, for an empty entry or for a
    // wrong dimension, and then leaves id unchanged.
    bool BuiltinTexture(int32_t name, int dimension, int32_t& id)
    {
        if (!FastPropertyName::IsBuiltin(name) || (static_cast<uint32_t>(name) >> 30) != 3)
            return false;
        const int index = static_cast<int>(static_cast<uint32_t>(name) & 0x3FFFFFFFu);
        GfxDevice* device = GetUncheckedGfxDevice();
        if (!device || index >= kBuiltinTextureCount)
            return false;
        const BuiltinTextureEntry& e = device->GetBuiltinValues().textures[index];
        if (e.textureID == 0 || !Fits(dimension, e.dimension))
            return false;
        id = static_cast<int32_t>(e.textureID);
        return true;
    }
}

const float* FindFloatProperty(const ShaderPropertySheet* l, const ShaderPropertySheet* g, int32_t n, int64_t* c, int* a)
{
    return FindValue(ShaderPropertySheet::kFloat, l, g, n, c, a);
}
const float* FindVectorProperty(const ShaderPropertySheet* l, const ShaderPropertySheet* g, int32_t n, int64_t* c, int* a)
{
    return FindValue(ShaderPropertySheet::kVector, l, g, n, c, a);
}
const float* FindMatrixProperty(const ShaderPropertySheet* l, const ShaderPropertySheet* g, int32_t n, int64_t* c, int* a)
{
    return FindValue(ShaderPropertySheet::kMatrix, l, g, n, c, a);
}

float FindFloat(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name)
{
    return *FindFloatProperty(local, global, name, nullptr, nullptr);
}

// Returns the texture for a name, or 0. Built-in textures come first, then each sheet is tried in
// turn; a sheet's entry counts only if it has a texture of the wanted dimension.
int32_t FindTextureProperty(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, int dimension, int64_t* code)
{
    int64_t dummy = 0;
    int64_t& c = code ? *code : dummy;
    int32_t id = 0;
    if (BuiltinTexture(name, dimension, id))
    {
        c = MakeLookupCode(2, static_cast<int>(static_cast<uint32_t>(name) & 0x3FFFFFFFu));
        return id;
    }
    for (int source = 0; source < 2; ++source)
    {
        const ShaderPropertySheet* sheet = source == 0 ? local : global;
        if (!sheet)
            continue;
        const int i = sheet->FindPropertyIndex(name, ShaderPropertySheet::kTexture);
        if (i < 0)
            continue;
        const SheetTextureValue& v = *sheet->TextureAt(i);
        if (v.binding.textureID != 0 && Fits(dimension, v.binding.dimension))
        {
            c = MakeLookupCode(source, i - sheet->RangeStart(ShaderPropertySheet::kTexture));
            return v.binding.textureID;
        }
        // An empty or mismatched entry may name a built-in default. A default in the local sheet
        // is used before the global sheet is looked at.
        if (v.binding.defaultName != -1 && BuiltinTexture(v.binding.defaultName, dimension, id))
        {
            c = MakeLookupCode(2, static_cast<int>(static_cast<uint32_t>(v.binding.defaultName) & 0x3FFFFFFFu));
            return id;
        }
    }
    c = MakeLookupCode(4, -1);
    return 0;
}

int32_t FindBufferProperty(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, int64_t* code)
{
    int64_t dummy = 0;
    int64_t& c = code ? *code : dummy;
    if (name == -1)
    {
        c = 0x3FFFFFFFFll;
        return 0;
    }
    for (int source = 0; source < 2; ++source)
    {
        const ShaderPropertySheet* sheet = source == 0 ? local : global;
        if (!sheet)
            continue;
        const int i = sheet->FindPropertyIndex(name, ShaderPropertySheet::kBuffer);
        // An entry holding 0 counts as unset, so the search goes on to the next sheet.
        if (i >= 0 && sheet->BufferAt(i) != 0)
        {
            c = MakeLookupCode(source, i - sheet->RangeStart(ShaderPropertySheet::kBuffer));
            return sheet->BufferAt(i);
        }
    }
    c = MakeLookupCode(4, -1);
    return 0;
}

ShaderPropertyLookup::Value SheetLookup::FindValue(int kind, int32_t nameID) const
{
    Value v;
    int64_t code = 0;
    int array = 1;
    v.data = ShaderLab::FindValue(kind, m_Local, m_Global, nameID, &code, &array);
    v.count = array;
    // Undoes MakeLookupCode: the high half is the source. The low half goes through int32_t, so
    // that 0xFFFFFFFF comes back as -1.
    v.source = static_cast<PropertySource>(code >> 32);
    v.sourceIndex = static_cast<int>(static_cast<int32_t>(code & 0xFFFFFFFF));
    return v;
}

ShaderPropertyLookup::Texture SheetLookup::FindTexture(int32_t nameID, int dimension) const
{
    Texture t;
    int64_t code = 0;
    t.textureID = static_cast<TextureID>(FindTextureProperty(m_Local, m_Global, nameID, dimension, &code));
    t.source = static_cast<PropertySource>(code >> 32);
    t.sourceIndex = static_cast<int>(static_cast<int32_t>(code & 0xFFFFFFFF));
    return t;
}

ShaderPropertyLookup::Value SheetLookup::FindBuffer(int32_t nameID) const
{
    Value v;
    int64_t code = 0;
    // The result has to point at something that outlives the call. Each thread has one slot, so
    // the pointer is good only until that thread's next FindBuffer.
    static thread_local int32_t s_Buffer = 0;
    s_Buffer = FindBufferProperty(m_Local, m_Global, nameID, &code);
    v.data = &s_Buffer;
    v.count = 1;
    v.source = static_cast<PropertySource>(code >> 32);
    v.sourceIndex = static_cast<int>(static_cast<int32_t>(code & 0xFFFFFFFF));
    return v;
}

// Writes the time-dependent built-in vectors, and some that depend on the colour space, into the
// device's values. Without a device it does nothing.
void SetTimeParams(float t)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!device)
        return;
    TimeManager* time = GetTimeManagerIfExists();
    // A negative t asks for the current time, or 0 if there is no time manager.
    if (t < 0)
        t = time ? static_cast<float>(time->GetCurTime()) : 0.0f;
    // Keeps the step between 0.005 and 0.2, so the reciprocals stored below stay between 5 and 200
    // and a zero step causes no division by zero.
    auto clampDt = [](float v) { return std::min(std::max(v, 0.005f), 0.2f); };
    const float dt = clampDt(time ? time->GetDeltaTime() : 0.0f);
    const float smooth = clampDt(time ? time->GetSmoothDeltaTime() : 0.0f);
    BuiltinShaderValues& b = device->GetBuiltinValues();
    b.vectors[70] = Vector4f(t / 20, t, 2 * t, 3 * t);
    b.vectors[71] = Vector4f(std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t));
    b.vectors[72] = Vector4f(std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t));
    const float pi = 3.14159265358979f;
    // Taking the remainder by pi keeps the numbers small however long the program runs: for t = 10
    // the first one is 10 - 3 * pi, about 0.575.
    b.vectors[73] = Vector4f(std::fmod(t, pi), std::fmod(2 * t, pi), std::fmod(3 * t, pi), std::fmod(4 * t, pi));
    b.vectors[74] = Vector4f(dt, 1 / dt, smooth, 1 / smooth);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const float g = linear ? 0.21404114f : 0.5f, k = linear ? 4.594794f : 2.0f, s = linear ? 0.04f : 0.2209163f;
    b.vectors[84] = Vector4f(g, g, g, 0.5f);
    b.vectors[85] = Vector4f(k, k, k, 2.0f);
    b.vectors[97] = Vector4f(s, s, s, 1 - s);
    b.vectors[86] = linear ? Vector4f(0.0396819152f, 0.458021790f, 0.00609653955f, 1) : Vector4f(0.22f, 0.707f, 0.071f, 0);
}
}
