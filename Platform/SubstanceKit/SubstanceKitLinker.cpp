/*
 * Parses assemblies and links selected outputs of their graphs into the text block the engine
 * loads. A handle gathers state over several calls: the pushed graphs under UIDs unique in the
 * handle, the outputs made from channel tables, the constants and the selection. A link reads
 * these without changing them, so another selection can be linked afterwards. The block is kept in
 * the context, which handles may share, and the next link through that context replaces it. Two
 * process-wide counters track pushes and links.
 */
#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Platform/SubstanceKit/SubstanceKitGraph.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace SubstanceKitGraph
{
bool IsValidInputType(uint32_t type) { return type <= 5 || (type >= 8 && type <= 10); }

uint32_t ComponentCount(uint32_t type)
{
    // Indexed by type; 0 for an image (5) and for the numbers that are no type (6 and 7), so a
    // loop over the components does nothing there. Type 9 has 3.
    static const uint32_t kCounts[11] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};
    return type < 11 ? kCounts[type] : 0;
}

// Works in two passes: the first reads lines into graphs, the second checks references, so an
// output may name an input that stands later in its graph. On failure the vector may hold what was
// read so far.
bool ParseAssembly(const char* bytes, size_t size, std::vector<Graph>& graphs)
{
    graphs.clear();
    if (!bytes || size == 0)
        return false;
    std::istringstream in(std::string(bytes, size));
    std::string line;
    bool header = false;
    // One set for the inputs and outputs of all graphs, so a UID may not recur anywhere in the
    // assembly.
    std::set<uint32_t> uids;
    while (std::getline(in, line))
    {
        // Cut off before the words are read, so a line with only a comment counts as blank and may
        // even precede the header.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (!header)
        {
            int version = 0;
            if (word != "sbsasm" || !(words >> version) || version != 1)
                return false;
            header = true;
            continue;
        }
        if (word == "graph")
        {
            Graph g;
            if (!(words >> g.name))
                return false;
            graphs.push_back(g);
            continue;
        }
        if (graphs.empty())
            return false;
        // Fetched anew for each line, since adding a graph may move the earlier ones in memory.
        Graph& g = graphs.back();
        if (word == "input")
        {
            Input i;
            if (!(words >> i.uid >> i.identifier >> i.type >> i.value[0] >> i.value[1] >> i.value[2] >> i.value[3]) || !IsValidInputType(i.type))
                return false;
            if (i.uid == 0 || !uids.insert(i.uid).second)
                return false;
            g.inputs.push_back(i);
        }
        else if (word == "output")
        {
            Node n;
            std::string kind;
            if (!(words >> n.uid >> kind))
                return false;
            if (kind == "flat")
            {
                n.kind = kFlat;
                if (!(words >> n.refs[0]))
                    return false;
            }
            else if (kind == "checker")
            {
                n.kind = kChecker;
                if (!(words >> n.refs[0] >> n.refs[1] >> n.refs[2]))
                    return false;
            }
            else if (kind == "image")
            {
                n.kind = kImage;
                if (!(words >> n.refs[0]))
                    return false;
            }
            else
                return false;
            if (n.uid == 0 || !uids.insert(n.uid).second)
                return false;
            g.nodes.push_back(n);
        }
        else
            return false;
    }
    // Reached without a header when the text holds only blanks and comments.
    if (!header)
        return false;
    // References name inputs of the node's own graph.
    for (Graph& g : graphs)
        for (Node& n : g.nodes)
        {
            // The refs a kind does not use stay 0 and are not looked up.
            const int used = n.kind == kChecker ? 3 : 1;
            // An image node reads an image input; the others read values, never an image.
            for (int r = 0; r < used; ++r)
                if (std::none_of(g.inputs.begin(), g.inputs.end(), [&](const Input& i) { return i.uid == n.refs[r] && (i.type == 5) == (n.kind == kImage); }))
                    return false;
            // Searched after reading, so the size input may stand below the outputs it sizes; if
            // several carry the name, the last one counts.
            for (const Input& i : g.inputs)
                if (i.identifier == "$outputsize")
                    n.sizeInput = i.uid;
        }
    return true;
}
}

using namespace SubstanceKitGraph;

struct SubstanceLinkerContext
{
    SubstanceUIDCollisionCallback collision = nullptr;
    std::string linked;   // the last link's bytes
};

namespace
{
// Atomic because linkers on different threads share the counters.
std::atomic<uint32_t> g_LinkerPushes{0};
std::atomic<uint32_t> g_LinkerLinks{0};

struct LinkerShuffled
{
    uint32_t uid;
    uint32_t format;
    int32_t mipmaps;
    SubstanceChannelTable table;
};
}

struct SubstanceLinkerHandle
{
    SubstanceLinkerContext* context = nullptr;
    std::vector<Graph> instances;   // every graph of every pushed assembly, renamed
    // Every UID taken in this handle, by inputs, nodes and shuffled outputs alike; new ones are
    // chosen against it.
    std::set<uint32_t> used;
    std::vector<LinkerShuffled> shuffled;
    // Four integers for each fixed input; setting the same input again replaces them.
    std::map<uint32_t, std::vector<int32_t>> constants;
    std::set<uint32_t> selected;

    // One past the highest UID in use, or 1 when there is none. At the top of the 32-bit range the
    // sum wraps to 0, which is no valid UID, and the search goes on from 1: with 1 and 4294967295
    // used, it returns 2.
    uint32_t NextFreeUID()
    {
        uint32_t uid = used.empty() ? 1 : *used.rbegin() + 1;
        while (used.count(uid) || uid == 0)
            ++uid;
        return uid;
    }
    // Sees only nodes of pushed graphs, not shuffled outputs. The pointers reach into instances,
    // so they hold only until the next push, which may move the graphs.
    const Node* FindNode(uint32_t uid, const Graph** owner = nullptr) const
    {
        for (const Graph& g : instances)
            for (const Node& n : g.nodes)
                if (n.uid == uid)
                {
                    if (owner)
                        *owner = &g;
                    return &n;
                }
        return nullptr;
    }
    bool HasInput(uint32_t uid) const
    {
        for (const Graph& g : instances)
            for (const Input& i : g.inputs)
                if (i.uid == uid)
                    return true;
        return false;
    }
};

uint32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t)
{
    if (!context || version != kSubstanceLinkerVersion)
        return kSubstanceBadArgument;
    *context = new SubstanceLinkerContext();
    return kSubstanceOK;
}

uint32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, SubstanceUIDCollisionCallback callback)
{
    if (!context || kind != kSubstanceLinkerCallbackUIDCollision)
        return kSubstanceBadArgument;
    context->collision = callback;
    return kSubstanceOK;
}

uint32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (!handle || !context)
        return kSubstanceBadArgument;
    *handle = new SubstanceLinkerHandle();
    (*handle)->context = context;
    return kSubstanceOK;
}

uint32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size)
{
    if (!handle)
        return kSubstanceBadArgument;
    std::vector<Graph> graphs;
    // Parsed into a local vector first, so bad text leaves the handle unchanged.
    if (!ParseAssembly(static_cast<const char*>(bytes), size, graphs))
        return kSubstanceBadData;
    g_LinkerPushes.fetch_add(1);
    // A UID already in the link is renamed; the caller hears of every rename.
    std::map<uint32_t, uint32_t> renamed;
    // All UIDs of the new assembly, gathered up front so that a fresh UID cannot take a number
    // that a later record of the same assembly still carries.
    std::set<uint32_t> own;
    for (const Graph& g : graphs)
    {
        for (const Input& i : g.inputs)
            own.insert(i.uid);
        for (const Node& n : g.nodes)
            own.insert(n.uid);
    }
    auto rename = [&](uint32_t uid, uint32_t kind) {
        if (!handle->used.count(uid))
            return uid;
        // With 1 and 2 used and an assembly holding 2 and 3, the 2 becomes 4: the next free UID
        // would be 3, but the assembly's own 3 keeps it.
        uint32_t fresh = handle->NextFreeUID();
        while (own.count(fresh) || handle->used.count(fresh))
            ++fresh;
        renamed[uid] = fresh;
        handle->used.insert(fresh);
        if (handle->context->collision)
            handle->context->collision(kind, uid, fresh);
        return fresh;
    };
    // All inputs are renamed before the first node, because the next loop translates the nodes'
    // references through the map built here.
    for (Graph& g : graphs)
        for (Input& i : g.inputs)
            i.uid = rename(i.uid, 1);
    for (Graph& g : graphs)
        for (Node& n : g.nodes)
        {
            n.uid = rename(n.uid, 0);
            for (uint32_t& r : n.refs)
                if (renamed.count(r))
                    r = renamed[r];
            // A size input of 0 is never in the map, since parsed UIDs are non-zero, so "none"
            // stays "none".
            if (renamed.count(n.sizeInput))
                n.sizeInput = renamed[n.sizeInput];
        }
    for (const Graph& g : graphs)
    {
        for (const Input& i : g.inputs)
            handle->used.insert(i.uid);
        for (const Node& n : g.nodes)
            handle->used.insert(n.uid);
        handle->instances.push_back(g);
    }
    return kSubstanceOK;
}

uint32_t substanceLinkerHandleCreateOutputShuffled(SubstanceLinkerHandle* handle, uint32_t* newUID, uint32_t pixelFormat, int32_t mipmaps,
                                                   uint32_t, const SubstanceChannelTable* table)
{
    if (!handle || !newUID || !table)
        return kSubstanceBadArgument;
    if (pixelFormat != 0)
        return kSubstanceUnsupportedFormat;
    // The lookup covers nodes alone, so a table cannot draw on another shuffled output.
    for (const SubstanceChannel& c : table->channels)
        if (!handle->FindNode(c.sourceUID) || c.sourceChannel > 3)
            return kSubstanceUnknownUID;
    LinkerShuffled s{handle->NextFreeUID(), pixelFormat, mipmaps, *table};
    // Marked as used at once, so an assembly pushed later with the same UID is renamed.
    handle->used.insert(s.uid);
    handle->shuffled.push_back(s);
    *newUID = s.uid;
    return kSubstanceOK;
}

uint32_t substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t uid, const int32_t value[4])
{
    if (!handle || !value)
        return kSubstanceBadArgument;
    if (!handle->HasInput(uid))
        return kSubstanceUnknownUID;
    // Kept beside the graphs; the link writes these four in place of the input's own values.
    handle->constants[uid].assign(value, value + 4);
    return kSubstanceOK;
}

uint32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t uid)
{
    if (!handle)
        return kSubstanceBadArgument;
    if (mode == kSubstanceSelectNone && uid == 0)
    {
        handle->selected.clear();
        return kSubstanceOK;
    }
    if (mode != kSubstanceSelectOutput)
        return kSubstanceBadArgument;
    const bool shuffledOutput = std::any_of(handle->shuffled.begin(), handle->shuffled.end(), [&](const LinkerShuffled& s) { return s.uid == uid; });
    if (!shuffledOutput && !handle->FindNode(uid))
        return kSubstanceUnknownUID;
    handle->selected.insert(uid);
    return kSubstanceOK;
}

uint32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const uint8_t** bytes, size_t* size)
{
    if (!handle || !bytes || !size)
        return kSubstanceBadArgument;
    if (handle->selected.empty())
        return kSubstanceNothingSelected;
    // The outputs of the block: the selected shuffled ones, those made from a selected
    // output, and a selected output that nothing was made from as it is.
    std::vector<LinkerShuffled> outputs;
    for (const LinkerShuffled& s : handle->shuffled)
    {
        // One selected source is enough: an output with red from one node and alpha from another
        // is taken when either is selected.
        bool take = handle->selected.count(s.uid) != 0;
        for (const SubstanceChannel& c : s.table.channels)
            take = take || handle->selected.count(c.sourceUID) != 0;
        if (take)
            outputs.push_back(s);
    }
    for (uint32_t uid : handle->selected)
    {
        if (!handle->FindNode(uid))
            continue;
        // If some shuffled output reads this node, the loop above has already taken it, and the
        // node gets no output of its own.
        const bool madeFrom = std::any_of(handle->shuffled.begin(), handle->shuffled.end(), [&](const LinkerShuffled& s) {
            return std::any_of(std::begin(s.table.channels), std::end(s.table.channels), [&](const SubstanceChannel& c) { return c.sourceUID == uid; });
        });
        if (!madeFrom)
        {
            // Passes the node through under its own UID: each channel reads itself, and levelsUsed
            // stays 0, so the engine skips the level mapping.
            LinkerShuffled plain{uid, 0, 1, {}};
            for (uint32_t c = 0; c < 4; ++c)
                plain.table.channels[c] = {uid, c, 0, 1};
            outputs.push_back(plain);
        }
    }
    // Graphs that own a source are written with all their inputs, but only with the nodes that are
    // read.
    std::set<const Graph*> graphs;
    std::set<uint32_t> nodes;
    for (const LinkerShuffled& s : outputs)
        for (const SubstanceChannel& c : s.table.channels)
        {
            const Graph* owner = nullptr;
            if (handle->FindNode(c.sourceUID, &owner))
            {
                graphs.insert(owner);
                nodes.insert(c.sourceUID);
            }
        }
    std::ostringstream out;
    out << "sbslnk 1\n";
    char number[64];
    auto value = [&](float v) {
        // Nine significant digits bring a float back exactly when it is read: 0.1f is written as
        // 0.100000001.
        snprintf(number, sizeof(number), " %.9g", v);
        out << number;
    };
    // Inputs in the order of the pushes, constants apart.
    for (const Graph& g : handle->instances)
    {
        // Compared by address, which holds because instances does not change during the link.
        if (!graphs.count(&g))
            continue;
        for (const Input& i : g.inputs)
        {
            auto constant = handle->constants.find(i.uid);
            // The engine gives an index to "input" lines only, so fixing an input moves the later
            // ones down: with the first of three fixed, the second gets index 0.
            out << (constant == handle->constants.end() ? "input " : "const ") << i.uid << ' ' << i.type;
            for (int k = 0; k < 4; ++k)
                value(constant == handle->constants.end() ? i.value[k] : (float)constant->second[(size_t)k]);
            out << '\n';
        }
        for (const Node& n : g.nodes)
            if (nodes.count(n.uid))
                out << "node " << n.uid << ' ' << n.kind << ' ' << n.refs[0] << ' ' << n.refs[1] << ' ' << n.refs[2] << ' ' << n.sizeInput << '\n';
    }
    for (const LinkerShuffled& s : outputs)
    {
        out << "out " << s.uid << ' ' << s.format << ' ' << s.mipmaps;
        for (const SubstanceChannel& c : s.table.channels)
        {
            out << ' ' << c.sourceUID << ' ' << c.sourceChannel;
            value(c.levelAt0);
            value(c.levelAt1);
        }
        out << ' ' << s.table.levelsUsed << '\n';
    }
    // Stored before the pointers are taken, so the bytes outlive this call and the handle.
    handle->context->linked = out.str();
    g_LinkerLinks.fetch_add(1);
    *bytes = reinterpret_cast<const uint8_t*>(handle->context->linked.data());
    *size = handle->context->linked.size();
    return kSubstanceOK;
}

uint32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    delete handle;
    return kSubstanceOK;
}

uint32_t substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    delete context;
    return kSubstanceOK;
}

uint32_t substanceLinkerPushCount() { return g_LinkerPushes.load(); }
uint32_t substanceLinkerLinkCount() { return g_LinkerLinks.load(); }
