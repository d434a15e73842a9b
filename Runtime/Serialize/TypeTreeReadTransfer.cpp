/*
 * Finds each field the walk asks for in the stored tree and works out where its bytes lie, since
 * stored order, sizes and names may differ. BeginField searches the open node's children, stepping
 * over the data of those it passes, and pushes the match on a stack that EndField pops. A second
 * stack tracks the next element of each open array. SetupReadTypeTree must come first, and
 * positions are absolute in the stream.
 */
#include "Runtime/Serialize/TypeTreeReadTransfer.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/TransferRegistries.h"

namespace
{
bool IsVariableOrAligned(const TypeTreeNode& n)
{
    // The length of such a node depends on its data or on where it starts, so its elements cannot
    // be reached by multiplying.
    return n.byteSize == -1 || (n.metaFlags & (kAlignBytesFlag | kAnyChildAlignedFlag)) != 0;
}

// Nesting deeper than any real layout means the tree is damaged.
constexpr int kMaxStepDepth = 64;
} // namespace

TypeTreeReadTransfer::TypeTreeReadTransfer() : m_Entries(kMemTempAlloc), m_Arrays(kMemTempAlloc)
{
    m_Entries.reserve(64);
    m_Arrays.reserve(64);
}

CachedReader& TypeTreeReadTransfer::SetupReadTypeTree(TypeTreeIterator storedRoot, uint32_t basePosition, uint32_t dataSize,
                                                      uint32_t flags, MemoryLabel label)
{
    m_StoredRoot = storedRoot;
    m_BasePosition = basePosition;
    m_DataSize = dataSize;
    m_Flags = flags;
    SetMemoryLabel(label);
    // With the stack empty, the next BeginField opens the stored root.
    m_Entries.clear();
    m_Arrays.clear();
    return m_Cache;
}

int32_t TypeTreeReadTransfer::ReadStoredCount(uint32_t position)
{
    int32_t count = 0;
    m_Cache.ReadAt(count, static_cast<int64_t>(position));
    if (ConvertsEndianess())
        count = SwapBytes(count);
    return count;
}

// Tells whether that many elements can lie between the position and the end of the data, before
// anything is sized or looped by the count. Dividing the bytes left avoids an overflowing product:
// with 10 left and elements of 4, a count of 2 passes and 3 fails.
bool TypeTreeReadTransfer::CountFits(int32_t count, uint32_t position, int32_t elementSize)
{
    if (m_Cache.HasError())
        return false;
    const int64_t end = static_cast<int64_t>(m_BasePosition) + m_DataSize;
    const int64_t left = end - static_cast<int64_t>(position);
    const int64_t size = elementSize > 0 ? elementSize : 1;
    if (count < 0 || left < 0 || static_cast<int64_t>(count) > left / size)
    {
        m_Cache.CheckRange(position, count < 0 ? -1 : static_cast<int64_t>(count) * size);
        return false;
    }
    return true;
}

int32_t TypeTreeReadTransfer::ElementMinSize(TypeTreeIterator element)
{
    const uint32_t size = MinStoredByteSize(element);
    // Zero becomes 1, so that even elements without a known minimum keep the count within the
    // bytes left.
    return size == 0 ? 1 : size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(size);
}

bool TypeTreeReadTransfer::StepOverElements(TypeTreeIterator element, int32_t count, uint32_t& position)
{
    const TypeTreeNode& e = element.GetNode();
    // Elements of no bytes (a script class without serialized fields) step over nothing.
    if (e.byteSize == 0 && !IsVariableOrAligned(e))
        return count >= 0 || CountFits(count, position, 1);
    // Fixed elements are skipped in one move: 3 of 12 bytes advance the position by 36.
    if (!IsVariableOrAligned(e))
    {
        if (!CountFits(count, position, e.byteSize))
            return false;
        position += static_cast<uint32_t>(count) * static_cast<uint32_t>(e.byteSize);
        return true;
    }
    // The count is bounded by the smallest possible element first, so a damaged one cannot start a
    // huge loop.
    if (!CountFits(count, position, ElementMinSize(element)))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!StepOver(element, position))
            return false;
    return true;
}

// Advances the position past one node's data, recursing only where the size is not fixed or
// something inside is aligned. The depth limit is relative to the stored root, and on failure the
// position is left partway, so callers must drop it.
bool TypeTreeReadTransfer::StepOver(TypeTreeIterator node, uint32_t& position)
{
    if (m_Cache.HasError() || node.GetNode().depth > kMaxStepDepth + m_StoredRoot.GetNode().depth)
        return false;
    const TypeTreeNode& n = node.GetNode();
    if (n.byteSize != -1 && (n.metaFlags & kAnyChildAlignedFlag) == 0)
        position += static_cast<uint32_t>(n.byteSize);
    else if (n.isArray)
    {
        const int32_t count = ReadStoredCount(position);
        position += 4;
        // The first child describes the count and the second the element. Without an element node
        // only an empty array can be stepped over.
        TypeTreeIterator element = node.FirstChild().Next();
        if (element.IsNull())
            return count == 0;
        if (!StepOverElements(element, count, position))
            return false;
    }
    else
    {
        for (TypeTreeIterator c = node.FirstChild(); !c.IsNull(); c = c.Next())
            if (!StepOver(c, position))
                return false;
    }
    // Padding follows the node's own data and rounds the stream position up to a multiple of 4, so
    // 13 becomes 16 and 16 stays.
    if (n.metaFlags & kAlignBytesFlag)
        position = (position + 3) & ~3u;
    if (static_cast<int64_t>(position) > static_cast<int64_t>(m_BasePosition) + m_DataSize)
    {
        m_Cache.CheckRange(position, 0);
        return false;
    }
    return !m_Cache.HasError();
}

bool TypeTreeReadTransfer::MatchesName(TypeTreeIterator node, const char* name) const
{
    return std::strcmp(node.Name(), name) == 0;
}

// The lookup uses the type the walk expects of the parent, not the stored one, which is why
// OverrideCurrentTypeName affects it.
bool TypeTreeReadTransfer::MatchesRename(TypeTreeIterator node, const char* parentType, const char* name) const
{
    const dynamic_array<const char*>* olds = GetAllowedFieldRenames(parentType, name);
    if (!olds)
        return false;
    const char* stored = node.Name();
    for (const char* old : *olds)
        if (std::strcmp(stored, old) == 0)
            return true;
    return false;
}

int TypeTreeReadTransfer::BeginField(const char* name, const char* expectedType, ConversionFunction* place, bool forceDirect)
{
    if (place)
        *place = nullptr;
    m_DidReadLastField = false;

    // The root is opened even when its name differs; that is only logged. It answers 1 whatever
    // its stored type, so no conversion is looked up for it.
    if (m_Entries.empty())
    {
        if (std::strcmp(name, m_StoredRoot.Name()) != 0)
            ErrorString("name != m_OldBaseType.Name ()");
        Entry root{m_StoredRoot, expectedType, m_BasePosition, 1, m_BasePosition, m_StoredRoot.FirstChild()};
        m_Entries.push_back(root);
        return 1;
    }
    if (m_Cache.HasError())
        return 0;

    Entry& parent = m_Entries.back();
    TypeTreeIterator match;
    // The search resumes at the last match itself, not after it, so fields asked for in stored
    // order cost few steps and repeated requests for an array's element find the same node.
    uint32_t position = parent.lastChildPosition;
    // First from the last child found, then again from the first child (where renames count too).
    for (TypeTreeIterator c = parent.lastChild; !c.IsNull(); c = c.Next())
    {
        if (MatchesName(c, name))
        {
            match = c;
            break;
        }
        if (!StepOver(c, position))
            return 0;
    }
    if (match.IsNull())
    {
        // Fields asked for out of order are found by starting over at the parent's first child.
        // Trying old names only here lets an exact name further on win over a rename.
        position = parent.position;
        for (TypeTreeIterator c = parent.node.FirstChild(); !c.IsNull(); c = c.Next())
        {
            if (MatchesName(c, name) || MatchesRename(c, parent.expectedType, name))
            {
                match = c;
                break;
            }
            if (!StepOver(c, position))
                return 0;
        }
        if (match.IsNull())
            return 0;
    }
    // Stored before an element's offset is added below, so in an array it keeps pointing at the
    // first element.
    parent.lastChild = match;
    parent.lastChildPosition = position;

    // The count child is left out, as it is not an element and must not advance the index.
    if (parent.node.GetNode().isArray && match != parent.node.FirstChild() && !m_Arrays.empty())
    {
        ArrayEntry& array = m_Arrays.back();
        const int32_t i = array.nextIndex;
        const TypeTreeNode& e = match.GetNode();
        if (IsVariableOrAligned(e))
        {
            int32_t from = 0;
            uint32_t p = position;
            // Variable elements have to be walked, so the last one's start is remembered: going
            // from element 4 to 5 steps over one element instead of five. 0x7FFFFFFF means nothing
            // is remembered yet.
            if (array.rememberedIndex != 0x7FFFFFFF && i >= array.rememberedIndex)
            {
                from = array.rememberedIndex;
                p = static_cast<uint32_t>(array.rememberedPosition);
            }
            for (int32_t k = from; k < i; ++k)
                if (!StepOver(match, p))
                    return 0;
            array.rememberedIndex = i;
            array.rememberedPosition = static_cast<int32_t>(p);
            position = p;
        }
        else
            position += static_cast<uint32_t>(i) * static_cast<uint32_t>(e.byteSize);
        // Each lookup of the element moves on by one, so callers just ask for the same name again.
        ++array.nextIndex;
    }

    Entry entry{match, expectedType, position, 1, position, match.FirstChild()};
    // This may move the stack's storage, so the parent reference must not be used from here on.
    m_Entries.push_back(entry);

    const TypeTreeNode& stored = match.GetNode();
    if (forceDirect || std::strcmp(match.Type(), expectedType) == 0)
        return IsVariableOrAligned(stored) ? 1 : 2;
    // The field stays open on this path too, even when no conversion is found, and the caller
    // still has to close it.
    if (place)
        *place = FindTypeTreeConversion(match.Type(), expectedType);
    return -1;
}

void TypeTreeReadTransfer::EndField()
{
    if (!m_Entries.empty())
        m_Entries.pop_back();
    // Only an absent field leaves this false; one closed without a fitting conversion still sets
    // it.
    m_DidReadLastField = true;
}

bool TypeTreeReadTransfer::BeginArrayField(const char* name, const char* expectedType, int32_t& count)
{
    // An array of another stored type is opened all the same. On false nothing is open, so
    // EndArrayField must not follow.
    if (BeginField(name, expectedType, nullptr, false) == 0)
        return false;
    ConversionFunction conversion = nullptr;
    const int r = BeginField("size", "int", &conversion, false);
    if (r > 0)
        count = ReadStoredCount(GetActivePosition());
    else if (r < 0 && conversion)
        conversion(&count, *this);
    // Without a stored count nothing was opened here, and the caller's count stands.
    if (r != 0)
        EndField();
    // Pushed after the count is read, so that elements looked up from now on use this array's
    // index and not an outer one's.
    m_Arrays.push_back(ArrayEntry{0, -1, 0x7FFFFFFF});
    return true;
}

void TypeTreeReadTransfer::EndArrayField()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndField();
}

// Reuses the open element entry for the next element. The child search has to restart as well, or
// fields would be read from the element before.
void TypeTreeReadTransfer::PlaceElement(uint32_t position)
{
    Entry& e = m_Entries.back();
    e.position = position;
    e.lastChildPosition = position;
    e.lastChild = e.node.FirstChild();
    if (!m_Arrays.empty())
        ++m_Arrays.back().nextIndex;
}

void TypeTreeReadTransfer::SetVersion(int version)
{
    if (!m_Entries.empty())
        m_Entries.back().expectedVersion = version;
}

bool TypeTreeReadTransfer::IsCurrentVersion() const
{
    if (m_Entries.empty())
        return true;
    // The expected version is 1 until the walk calls SetVersion inside the open field.
    return m_Entries.back().node.GetNode().version == m_Entries.back().expectedVersion;
}

bool TypeTreeReadTransfer::StoredVersionIs(int version) const
{
    return !m_Entries.empty() && m_Entries.back().node.GetNode().version == version;
}

bool TypeTreeReadTransfer::StoredVersionAtMost(int version) const
{
    return !m_Entries.empty() && m_Entries.back().node.GetNode().version <= version;
}

void TypeTreeReadTransfer::OverrideCurrentTypeName(const char* typeName)
{
    if (!m_Entries.empty())
        m_Entries.back().expectedType = typeName;
}

void TypeTreeReadTransfer::TransferTypelessDataHeader(int32_t& count, const char* name, uint32_t)
{
    int32_t stored = 0;
    if (!BeginArrayField(name, "TypelessData", stored))
    {
        count = 0;
        return;
    }
    // The array's position is that of its count, so the bytes begin 4 further on.
    const uint32_t dataPosition = GetActivePosition() + 4;
    if (!CountFits(stored, dataPosition, 1))
        stored = 0;
    count = stored;
    EndArrayField();
    // The reader stands right after the count.
    m_Cache.SetPosition(dataPosition);
}

// Reads from wherever the reader stands, so it must directly follow the header call that placed
// it.
void TypeTreeReadTransfer::TransferTypelessData(int32_t count, void* data)
{
    if (count > 0 && data)
        m_Cache.Read(data, static_cast<size_t>(count));
}
