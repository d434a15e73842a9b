/*
 * Resolves shader names to shader objects, including names from an older naming scheme.
 * m_ObjectToName is the map that gets serialized; m_NameToObject is an index derived from it and
 * has to be rebuilt after each change. FindShader searches the index by exact name, then by legacy
 * alias. FindShaderForLoad serves shaders that refer to others while loading: it picks from a
 * given dependency list when baked, and otherwise asks the mapper or, without one, a fallback
 * lookup. It parses what it finds and puts back the current shader name, which nested parsing may
 * change.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace
{
    // Names whose new form is the old one behind a common prefix: "Decal" becomes "Legacy
    // Shaders/Decal".
    const char* const kLegacyPrefixed[] = {
        "Diffuse", "Bumped Specular", "Bumped Diffuse", "VertexLit", "Parallax Specular", "Parallax Diffuse", "Specular", "Diffuse Detail", "Decal",
        "Reflective/Bumped Diffuse", "Reflective/VertexLit", "Reflective/Parallax Specular", "Reflective/Parallax Diffuse", "Reflective/Specular",
        "Reflective/Diffuse", "Reflective/Bumped VertexLit", "Reflective/Bumped Specular", "Reflective/Bumped Unlit", "Self-Illumin/Bumped Diffuse",
        "Self-Illumin/Parallax Specular", "Self-Illumin/Parallax Diffuse", "Self-Illumin/Specular", "Self-Illumin/Diffuse",
        "Self-Illumin/Bumped Specular", "Self-Illumin/VertexLit", "Transparent/Bumped Diffuse", "Transparent/VertexLit",
        "Transparent/Parallax Specular", "Transparent/Parallax Diffuse", "Transparent/Specular", "Transparent/Diffuse",
        "Transparent/Bumped Specular", "Transparent/Cutout/VertexLit", "Transparent/Cutout/Soft Edge Unlit", "Transparent/Cutout/Specular",
        "Transparent/Cutout/Diffuse", "Transparent/Cutout/Bumped Specular", "Transparent/Cutout/Bumped Diffuse"};
    // Old and new names that differ by more than the prefix. The leading space in keys such as "
    // VertexLit" is part of the name; trimming it would stop the match, since names are compared
    // whole.
    const std::pair<const char*, const char*> kLegacyRenamed[] = {
        {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {" VertexLit", "Legacy Shaders/VertexLit"},
        {" Diffuse", "Legacy Shaders/Diffuse"},
        {" Glossy", "Legacy Shaders/Specular"},
        {" Bumped", "Legacy Shaders/Bumped Diffuse"},
        {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
        {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
        {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
        {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
        {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
        {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
        {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
        {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
        {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
        {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
        {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
        {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
        {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
        {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
        {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
        {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
        {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
        {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
        {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
        {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
        {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
        {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
        {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
        {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
        {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
        {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
        {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
        {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
        {" Decal", "Legacy Shaders/Decal"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
    };
    // Consulted when no ScriptMapper exists; while it is null, Shader::FindLoadedShader is used
    // instead.
    ScriptMapper::FallbackLookup s_Fallback = nullptr;

    // Accepts a shader declared under either name: a request for " Glossy" also matches one
    // declared as "Legacy Shaders/Specular". The alias may be null, which leaves the exact
    // comparison.
    bool MatchesName(Shader* shader, const std::string& name, const char* alias)
    {
        const std::string declared = shader->GetName();
        return declared == name || (alias && declared == alias);
    }

    void EnsureParsed(Shader* shader)
    {
        if (!shader->NeedsParsing())
            return;
        // CurrentShaderName gives access to one shared slot, and this can run while another shader
        // is being loaded. The name is copied, not held by reference, so that it can be put back
        // after the parse.
        const std::string saved = ShaderLab::CurrentShaderName();
        shader->ParseIfNeeded();
        ShaderLab::CurrentShaderName() = saved;
    }
}

const char* LookupLegacyShaderName(const std::string& name)
{
    // Built on the first call and not changed afterwards, so the c_str pointers handed out below
    // stay valid for later callers.
    static std::vector<std::pair<std::string, std::string>> table = [] {
        std::vector<std::pair<std::string, std::string>> t;
        for (const char* n : kLegacyPrefixed)
            t.emplace_back(n, std::string("Legacy Shaders/") + n);
        for (const auto& r : kLegacyRenamed)
            t.emplace_back(r.first, r.second);
        return t;
    }();
    for (const auto& row : table)
        if (row.first == name)
            return row.second.c_str();
    // Names already in the new form are not keys, so "Legacy Shaders/Diffuse" ends here with null.
    return nullptr;
}

// Null when the manager does not exist, a case FindShaderForLoad handles.
ScriptMapper* GetScriptMapper() { return static_cast<ScriptMapper*>(GetManagerIfExists(kScriptMapper)); }

bool ScriptMapper::NameLess::operator()(const core::string& a, const core::string& b) const
{
    // Compares raw bytes over the shared length, then puts the shorter name first: "Decal" sorts
    // before "Decal2". With an empty name n is 0, memcmp gives 0 and the sizes decide. Equal names
    // yield false both ways, as an ordered container requires.
    const size_t n = std::min(a.size(), b.size());
    const int c = std::memcmp(a.c_str(), b.c_str(), n);
    return c != 0 ? c < 0 : a.size() < b.size();
}

ScriptMapper::ScriptMapper(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
ScriptMapper::~ScriptMapper() = default;

void ScriptMapper::SetFallbackLookup(FallbackLookup lookup) { s_Fallback = lookup; }

void ScriptMapper::AddShader(Shader* shader, const std::string& name)
{
    // emplace keeps an existing entry, so adding the same shader again under another name leaves
    // its first name in place.
    m_ObjectToName.emplace(PPtr<Shader>(shader), core::string(name.c_str()));
    RebuildNameMap();
}

void ScriptMapper::RebuildNameMap()
{
    // Starting from empty keeps stale names out of the index. The cost is a full pass for each
    // AddShader: adding three shaders to an empty mapper makes 1 + 2 + 3 = 6 insertions.
    m_NameToObject.clear();
    for (const auto& e : m_ObjectToName)
        m_NameToObject.emplace(e.second, e.first);
}

Shader* ScriptMapper::FindShader(const std::string& name)
{
    auto find = [&](const std::string& n) -> Shader* {
        Shader* result = nullptr;
        auto range = m_NameToObject.equal_range(core::string(n.c_str()));
        for (auto it = range.first; it != range.second; ++it)
        {
            Shader* s = it->second;
            if (!s)
                continue;
            // The first live shader is taken whatever its flags; a later one replaces it unless
            // all bits of 61 are set in its flags. With flags 61, 0, 61 the second wins, with 0, 0
            // the last, and with 61, 61 the first.
            if (!result || (s->GetHideFlags() & 61) != 61)
                result = s;
        }
        return result;
    };
    if (Shader* s = find(name))
        return s;
    // Tried after the exact name, so a shader mapped under the old name itself takes precedence.
    // The alias is looked up once and not translated again.
    if (const char* alias = LookupLegacyShaderName(name))
        return find(alias);
    return nullptr;
}

// When baked, dependencies is the complete set of candidates and is left unchanged; otherwise it
// is an output that gains the shader found. Returns null if no name matches.
Shader* ScriptMapper::FindShaderForLoad(const std::string& name, std::vector<int32_t>& dependencies, bool baked)
{
    const std::string saved = ShaderLab::CurrentShaderName();
    Shader* result = nullptr;
    if (baked)
    {
        const char* alias = LookupLegacyShaderName(name);
        for (int32_t id : dependencies)
        {
            Shader* s = PPtr<Shader>::FromInstanceID(id);
            if (!s)
                continue;
            // The comparison uses the declared name, so a candidate is parsed before it is asked
            // for its name. The first match in list order wins.
            EnsureParsed(s);
            if (MatchesName(s, name, alias))
            {
                result = s;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapper())
        result = mapper->FindShader(name);
    else
    {
        // Unlike FindShader, these lookups are not relied on to know legacy names, so the alias is
        // tried here as a second step.
        result = s_Fallback ? s_Fallback(name) : Shader::FindLoadedShader(name);
        if (!result)
            if (const char* alias = LookupLegacyShaderName(name))
                result = s_Fallback ? s_Fallback(alias) : Shader::FindLoadedShader(alias);
    }
    ShaderLab::CurrentShaderName() = saved;
    if (result)
    {
        EnsureParsed(result);
        // Appends the ID once and keeps the order: with {12, 40}, finding 40 changes nothing and
        // finding 57 gives {12, 40, 57}. A baked result came from the list, so it needs no search.
        if (!baked && std::find(dependencies.begin(), dependencies.end(), result->GetInstanceID()) == dependencies.end())
            dependencies.push_back(result->GetInstanceID());
    }
    return result;
}

template <class TransferFunction>
void ScriptMapper::TransferShaderMap(TransferFunction& transfer)
{
    typedef std::map<PPtr<Shader>, core::string, ReferenceLess> Map;
    if constexpr (TransferFunction::kIsReading)
    {
        // Reading replaces the current entries instead of merging with them, then rebuilds the
        // index to match.
        Map read;
        transfer.Transfer(read, "m_ObjectToName");
        m_ObjectToName.clear();
        for (auto& e : read)
            m_ObjectToName.emplace(e.first, e.second);
        RebuildNameMap();
    }
    else if constexpr (TransferFunction::kIsRemapping)
    {
        Map remapped;
        // Map keys are const and determine the order, so references cannot be remapped in place.
        // Each key is copied, passed through the transfer and inserted into a new map. If two keys
        // become the same reference, the first one's name is kept.
        for (auto e : m_ObjectToName)
        {
            PPtr<Shader> p = e.first;
            transfer.Transfer(p, "first");
            remapped.emplace(p, e.second);
        }
        m_ObjectToName.swap(remapped);
        // The index holds its own copies of the references, which would still be the old ones
        // without this.
        RebuildNameMap();
    }
    else
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
}

namespace
{
    struct ScriptMapperShaders
    {
        // Borrowed for the length of one Transfer call. The wrapper adds a nesting level, so the
        // map is stored as m_ObjectToName inside m_Shaders.
        ScriptMapper* self;
        static const char* GetTypeString() { return "NameToObjectMap"; }
        template <class T>
        void Transfer(T& t)
        {
            self->TransferShaderMap(t);
        }
    };
}

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The map is left out when the flag bit is set and m_PreloadShaders is false; with the bit
    // clear, or with preloading on, it is transferred. Skipping leaves both maps in memory as they
    // were.
    const bool skipMap = (transfer.GetFlags() & 0x02000000u) != 0 && !m_PreloadShaders;
    if (!skipMap)
    {
        ScriptMapperShaders shaders{this};
        transfer.Transfer(shaders, "m_Shaders");
    }
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
    // Pads after the preload flag so that the next data starts on an aligned boundary. Reading and
    // writing share this code, which keeps their layouts in step.
    transfer.Align();
}

ORVAN_IMPLEMENT_SERIALIZE(ScriptMapper)
