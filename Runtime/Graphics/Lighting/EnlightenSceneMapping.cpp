/*
 * Answers queries over the lists that tie renderers, real-time GI systems, lightmap atlases and
 * terrain chunks together, and splices whole scenes into and out of those lists. Entries refer to
 * each other by index, so AppendScene and RemoveScene renumber the stored indices as they move
 * entries, then rebuild the renderer lookup. Hash queries scan the systems in order, while the
 * renderer query searches the sorted lookup and needs BuildRendererLookup to have run since the
 * renderer list last changed. Misses are reported by values such as null, -1 or a default hash.
 * Returned pointers go stale once the lists change.
 */
#include "Runtime/Graphics/Lighting/EnlightenSceneMapping.h"

#include <algorithm>

#include "Runtime/Core/Math/Vector4.h"

// Gives the first of the system's consecutive entries in m_Renderers; GetRendererCountOfSystem
// tells how many follow on from it.
const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformationOfSystem(int system) const
{
    if (system < 0 || static_cast<size_t>(system) >= m_Systems.size())
        return nullptr;
    const uint32_t index = m_Systems[static_cast<size_t>(system)].rendererIndex;
    return index < m_Renderers.size() ? &m_Renderers[index] : nullptr;
}

uint32_t EnlightenSceneMapping::GetRendererCountOfSystem(int system) const
{
    if (system < 0 || static_cast<size_t>(system) >= m_Systems.size())
        return 0;
    return m_Systems[static_cast<size_t>(system)].rendererSize;
}

// Binary search, valid while m_RendererLookup is sorted by ID. A renderer listed several times
// yields its entry with the lowest index.
const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformation(InstanceID renderer) const
{
    const auto at = std::lower_bound(m_RendererLookup.begin(), m_RendererLookup.end(), renderer,
                                     [](const std::pair<int32_t, int32_t>& p, int32_t id) { return p.first < id; });
    // lower_bound stops at the first ID not below the wanted one, so equality still has to be
    // tested. The index is checked too, since the lookup is a separate list that can lag behind
    // m_Renderers.
    if (at == m_RendererLookup.end() || at->first != renderer || static_cast<size_t>(at->second) >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[static_cast<size_t>(at->second)];
}

Hash128 EnlightenSceneMapping::GetInputSystemHashOfRenderer(InstanceID renderer) const
{
    const EnlightenRendererInformation* entry = GetRendererInformation(renderer);
    if (!entry || entry->systemId < 0 || static_cast<size_t>(entry->systemId) >= m_Systems.size())
        return Hash128();
    return m_Systems[static_cast<size_t>(entry->systemId)].inputSystemHash.value;
}

// One hash per system in system order, so out[i] belongs to m_Systems[i] and equal hashes are
// repeated.
void EnlightenSceneMapping::GetRadiositySystemHashes(std::vector<Hash128>& out) const
{
    out.clear();
    for (const EnlightenSystemInformation& s : m_Systems)
        out.push_back(s.radiositySystemHash.value);
}

void EnlightenSceneMapping::GetProbesetHashes(std::vector<Hash128>& out) const
{
    out.clear();
    for (const SettingsHash128& h : m_Probesets)
        out.push_back(h.value);
}

// A chunk entry holds no renderer of its own: the terrain is recognised by the first renderer
// entry of its first system. The first match wins.
TerrainChunksFound EnlightenSceneMapping::FindTerrainChunks(InstanceID renderer) const
{
    TerrainChunksFound r;
    for (const EnlightenTerrainChunksInformation& c : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetRendererInformationOfSystem(c.firstSystemId);
        if (first && first->renderer.GetInstanceID() == renderer)
        {
            r.found = true;
            r.firstSystem = c.firstSystemId;
            r.numChunksInX = c.numChunksInX;
            r.numChunksInY = c.numChunksInY;
            return r;
        }
    }
    return r;
}

Hash128 EnlightenSceneMapping::GetInstanceHash(InstanceID renderer) const
{
    // Terrain is tried first, so a chunked terrain gets the hash stored with its first chunk's
    // system, whichever of its entries the lookup would find.
    const TerrainChunksFound chunks = FindTerrainChunks(renderer);
    if (chunks.found)
    {
        const EnlightenRendererInformation* first = GetRendererInformationOfSystem(chunks.firstSystem);
        return first ? first->instanceHash.value : Hash128();
    }
    const EnlightenRendererInformation* entry = GetRendererInformation(renderer);
    return entry ? entry->instanceHash.value : Hash128();
}

// Writes scale x, scale y, offset x, offset y of the chunk whose system has this hash. On false,
// out is left untouched. If several chunks share the hash, the lowest numbered one is used.
bool EnlightenSceneMapping::GetTerrainChunkScaleOffset(InstanceID renderer, const Hash128& inputSystemHash, float out[4]) const
{
    for (const EnlightenTerrainChunksInformation& c : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetRendererInformationOfSystem(c.firstSystemId);
        if (!first || first->renderer.GetInstanceID() != renderer || c.numChunksInX <= 0 || c.numChunksInY <= 0)
            continue;
        // Stored chunk counts may be large: their product is taken in 64 bits and the walk stops at the list's end.
        const int64_t chunks = static_cast<int64_t>(c.numChunksInX) * c.numChunksInY;
        for (int64_t j = 0; j < chunks; ++j)
        {
            // A terrain's chunks occupy consecutive systems from firstSystemId, so chunk j is
            // system firstSystemId + j.
            const int64_t system = c.firstSystemId + j;
            if (system < 0 || static_cast<uint64_t>(system) >= m_Systems.size())
                break;
            if (m_Systems[static_cast<size_t>(system)].inputSystemHash.value != inputSystemHash)
                continue;
            const float nx = static_cast<float>(c.numChunksInX), ny = static_cast<float>(c.numChunksInY);
            out[0] = 1.0f / nx;
            out[1] = 1.0f / ny;
            // Chunks are numbered row by row along x. With 4 x 2 chunks, j = 5 is column 1 of row
            // 1: scale (0.25, 0.5), offset (0.25, 0.5).
            out[2] = static_cast<float>(j % c.numChunksInX) / nx;
            out[3] = static_cast<float>(j / c.numChunksInX) / ny;
            return true;
        }
    }
    return false;
}

// Compares the hash with each terrain's first system alone, so the hash of a later chunk does not
// find its terrain here.
TerrainChunksFound EnlightenSceneMapping::GetTerrainChunkCounts(const Hash128& inputSystemHash) const
{
    TerrainChunksFound r;
    for (const EnlightenTerrainChunksInformation& c : m_TerrainChunks)
        if (c.firstSystemId >= 0 && static_cast<size_t>(c.firstSystemId) < m_Systems.size() &&
            m_Systems[static_cast<size_t>(c.firstSystemId)].inputSystemHash.value == inputSystemHash)
        {
            r.found = true;
            r.firstSystem = c.firstSystemId;
            r.numChunksInX = c.numChunksInX;
            r.numChunksInY = c.numChunksInY;
            return r;
        }
    return r;
}

// Linear, because the position in m_Systems is itself the system's number and the list cannot be
// sorted by hash. The lowest index wins among equal hashes.
int EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash.value == inputSystemHash)
            return static_cast<int>(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    const int i = FindSystemIndex(inputSystemHash);
    return i < 0 ? nullptr : &m_Systems[static_cast<size_t>(i)];
}

// Accepts null so that FindSystemAtlas can pass on a failed FindSystem unchecked.
const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (!system || system->atlasIndex < 0 || static_cast<size_t>(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[static_cast<size_t>(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindSystemAtlas(const Hash128& inputSystemHash) const
{
    return GetSystemAtlas(FindSystem(inputSystemHash));
}

void EnlightenSceneMapping::BuildRendererLookup()
{
    m_RendererLookup.clear();
    m_RendererLookup.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup.emplace_back(m_Renderers[i].renderer.GetInstanceID(), static_cast<int32_t>(i));
    // The stable sort keeps equal IDs in list order, and unique then keeps the first of each. IDs
    // 7, 3, 7 sort to {3,1}, {7,0}, {7,2} and end as {3,1}, {7,0}.
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(),
                     [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) { return a.first < b.first; });
    m_RendererLookup.erase(std::unique(m_RendererLookup.begin(), m_RendererLookup.end(),
                                       [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) { return a.first == b.first; }),
                           m_RendererLookup.end());
}

// The result is a position in m_SystemRanges, as RemoveScene expects, not a system index.
// RemoveScene treats the -1 of a miss as nothing to do.
int EnlightenSceneMapping::FindSceneRange(int32_t scene) const
{
    for (size_t i = 0; i < m_SystemRanges.size(); ++i)
        if (m_SystemRanges[i].scene == scene)
            return static_cast<int>(i);
    return -1;
}

// Credits all present systems to one scene. With no systems there is no range, and FindSceneRange
// then returns -1.
void EnlightenSceneMapping::ResetSceneRanges(int32_t scene)
{
    m_SystemRanges.clear();
    if (!m_Systems.empty())
        m_SystemRanges.push_back(SceneRange{scene, 0, static_cast<int32_t>(m_Systems.size())});
}

// Adds the other mapping's entries behind the present ones, so existing indices keep their meaning
// and just the new entries are renumbered.
void EnlightenSceneMapping::AppendScene(int32_t scene, const EnlightenSceneMapping& other)
{
    // The sizes before the inserts are both the start of each new block and the amount to add to
    // indices pointing into that list. With 10 renderers, 3 systems and 2 atlases present, an
    // added system with rendererIndex 4 and atlasIndex 0 gets 14 and 2.
    const size_t R = m_Renderers.size(), S = m_Systems.size(), T = m_SystemAtlases.size(), C = m_TerrainChunks.size();
    m_SystemRanges.push_back(SceneRange{scene, static_cast<int32_t>(S), static_cast<int32_t>(other.m_Systems.size())});
    m_Renderers.insert(m_Renderers.end(), other.m_Renderers.begin(), other.m_Renderers.end());
    m_Systems.insert(m_Systems.end(), other.m_Systems.begin(), other.m_Systems.end());
    m_SystemAtlases.insert(m_SystemAtlases.end(), other.m_SystemAtlases.begin(), other.m_SystemAtlases.end());
    m_TerrainChunks.insert(m_TerrainChunks.end(), other.m_TerrainChunks.begin(), other.m_TerrainChunks.end());
    for (size_t i = R; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += static_cast<int32_t>(S);
    for (size_t i = S; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += static_cast<uint32_t>(R);
        m_Systems[i].atlasIndex += static_cast<int32_t>(T);
    }
    for (size_t i = T; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += static_cast<int32_t>(S);
    for (size_t i = C; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += static_cast<int32_t>(S);
    BuildRendererLookup();
}

// Takes a position in m_SystemRanges and cuts that scene's block out of each indexed list. The
// result describes the atlas list: how atlas indices held elsewhere, in the old numbering, must
// move.
IndexShift EnlightenSceneMapping::RemoveScene(int k)
{
    if (k < 0 || static_cast<size_t>(k) >= m_SystemRanges.size())
        return IndexShift();
    const bool last = static_cast<size_t>(k) + 1 == m_SystemRanges.size();
    const SceneRange range = m_SystemRanges[static_cast<size_t>(k)];
    // A range that does not lie inside the lists (damaged or stale data) is only forgotten.
    const size_t f = static_cast<size_t>(std::max(range.first, 0));
    // Cuts the count off at the list's end: first 5 and count 4 in a list of 7 systems leave n =
    // 2.
    const size_t n = range.count > 0 ? std::min(static_cast<size_t>(range.count), m_Systems.size() > f ? m_Systems.size() - f : 0) : 0;
    const size_t e = f + n;
    m_SystemRanges.erase(m_SystemRanges.begin() + k);
    if (n == 0)
    {
        BuildRendererLookup();
        return IndexShift();
    }
    // The renderer block runs from the first system's first entry to the last system's last one,
    // which relies on renderers lying in system order. It has to be worked out before the systems
    // are erased; the clamps keep r0 <= r1 <= size.
    const size_t r0 = std::min<size_t>(m_Systems[f].rendererIndex, m_Renderers.size());
    const size_t r1 = std::clamp<size_t>(static_cast<size_t>(m_Systems[e - 1].rendererIndex) + m_Systems[e - 1].rendererSize, r0, m_Renderers.size());
    // Systems may use their atlases in any order, so the block is found from the lowest and
    // highest index. Atlas indices 3, 2, 3 give the block from 2 up to, not including, 4.
    int32_t a0 = m_Systems[f].atlasIndex, aMax = m_Systems[f].atlasIndex;
    for (size_t s = f; s < e; ++s)
    {
        a0 = std::min(a0, m_Systems[s].atlasIndex);
        aMax = std::max(aMax, m_Systems[s].atlasIndex);
    }
    const size_t atlasFirst = static_cast<size_t>(std::clamp<int32_t>(a0, 0, static_cast<int32_t>(m_SystemAtlases.size())));
    const size_t atlasEnd = static_cast<size_t>(std::clamp<int32_t>(aMax + 1, static_cast<int32_t>(atlasFirst), static_cast<int32_t>(m_SystemAtlases.size())));
    const int32_t atlasCount = static_cast<int32_t>(atlasEnd - atlasFirst);

    m_Renderers.erase(m_Renderers.begin() + static_cast<std::ptrdiff_t>(r0), m_Renderers.begin() + static_cast<std::ptrdiff_t>(r1));
    m_Systems.erase(m_Systems.begin() + static_cast<std::ptrdiff_t>(f), m_Systems.begin() + static_cast<std::ptrdiff_t>(e));
    m_SystemAtlases.erase(m_SystemAtlases.begin() + static_cast<std::ptrdiff_t>(atlasFirst),
                          m_SystemAtlases.begin() + static_cast<std::ptrdiff_t>(atlasEnd));

    // After the erase, the entries that lay behind the block start at r0, so the loop touches just
    // those. The loops below start at f, k and atlasFirst for the same reason.
    for (size_t i = r0; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= static_cast<int32_t>(n);
    for (size_t i = f; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= static_cast<uint32_t>(r1 - r0);
        m_Systems[i].atlasIndex -= atlasCount;
    }
    for (size_t i = static_cast<size_t>(k); i < m_SystemRanges.size(); ++i)
        m_SystemRanges[i].first -= static_cast<int32_t>(n);
    for (size_t i = atlasFirst; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= static_cast<int32_t>(n);
    // Chunks of the removed scene go; those behind it move down (one pass, order kept).
    size_t kept = 0;
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
    {
        EnlightenTerrainChunksInformation chunk = m_TerrainChunks[i];
        const uint32_t first = static_cast<uint32_t>(chunk.firstSystemId);
        // With systems 3 and 4 removed (f = 3, e = 5), a terrain starting at 4 is dropped, one at
        // 6 moves to 4 and one at 1 stays.
        if (first >= f && first < e)
            continue;
        if (first >= e)
            chunk.firstSystemId -= static_cast<int32_t>(n);
        m_TerrainChunks[kept++] = chunk;
    }
    m_TerrainChunks.resize(kept);
    BuildRendererLookup();
    // Nothing lay behind the last scene's block, so no atlas index held elsewhere has to move.
    if (last)
        return IndexShift();
    // first is in the numbering before the removal: with atlases 2 and 3 gone the shift is {4,
    // -2}, and old index 5 becomes 3.
    return IndexShift{static_cast<uint32_t>(atlasEnd), -atlasCount};
}

Vector4f GetRealtimeLightmapScaleOffset(const Vector4f* rendererDynamicST, bool hasAdditionalStreams, const EnlightenRendererInformation& entry)
{
    const MappingVector4& v = entry.dynamicLightmapSTInSystem;
    // A zero scale cannot be divided out, so the entry's own values are used then too.
    if (!rendererDynamicST || !hasAdditionalStreams || rendererDynamicST->x == 0.0f || rendererDynamicST->y == 0.0f)
        return Vector4f(v.x, v.y, v.z, v.w);
    const Vector4f& r = *rendererDynamicST;
    // Undoes the renderer's transform, then applies the entry's. In x, with entry scale 0.5 and
    // offset 0.25, and renderer scale 0.25 and offset 0.5, the result is scale 2 and offset -0.75:
    // mesh coordinate 1 is stored as 0.75, and 0.75 * 2 - 0.75 equals 1 * 0.5 + 0.25.
    return Vector4f(v.x / r.x, v.y / r.y, v.z - v.x * r.z / r.x, v.w - v.y * r.w / r.y);
}
