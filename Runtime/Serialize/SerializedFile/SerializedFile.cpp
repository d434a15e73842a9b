/*
 * Opens a serialized file, keeps its parsed tables and answers lookups by local identifier.
 * InitializeRead sets up a byte source and hands it to ParseSerializedFile, which fills
 * m_Contents; the queries then work on those tables, and ReadObjectBytes goes back to the source
 * for the data. Lookups rely on the object table rising strictly by local identifier, which the
 * parser enforces. Read state for a type is made on first use by GetTypeState. The file is
 * reference counted from one, and the last Release destroys it together with its resource images.
 */
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"

#include <algorithm>

#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileTypeState.h"

namespace
{
class FileSerializedFileSource : public SerializedFileSource
{
public:
    bool Open(const std::string& path)
    {
        if (!m_File.OpenPath(path.c_str(), kFileOpenRead))
            return false;
        m_Length = m_File.GetFileLength();
        return true;
    }
    uint64_t GetLength() override { return m_Length; }
    bool ReadAt(uint64_t position, void* buffer, size_t size) override
    {
        // Compares by subtraction so that position + size cannot wrap: with length 100, position
        // 90 and size 20, the 10 bytes left are too few and the read is refused.
        if (position > m_Length || m_Length - position < size)
            return false;
        uint64_t got = 0;
        // A short read counts as a failure, so true means the whole buffer was filled.
        return m_File.ReadAt(position, size, buffer, &got) && got == size;
    }

private:
    FileAccessor m_File;
    uint64_t m_Length = 0;
};
} // namespace

std::unique_ptr<SerializedFileSource> OpenSerializedFileSource(const std::string& path)
{
    auto source = std::make_unique<FileSerializedFileSource>();
    if (!source->Open(path))
        return nullptr;
    return source;
}

SerializedFile* CreateSerializedFile()
{
    return ORVAN_NEW(SerializedFile, kMemSerialization)();
}

SerializedFile::SerializedFile() = default;
SerializedFile::~SerializedFile()
{
    for (ResourceImage*& image : m_ResourceImages)
    {
        if (image)
            ORVAN_DELETE(image, kMemFile);
        image = nullptr;
    }
}

void SerializedFile::SetResourceImage(int slot, ResourceImage* image)
{
    // The image belongs to the file from the call on, even when the slot is refused, so it is
    // deleted here instead of leaking.
    if (slot < 0 || slot >= 3)
    {
        if (image)
            ORVAN_DELETE(image, kMemFile);
        return;
    }
    if (m_ResourceImages[slot])
        ORVAN_DELETE(m_ResourceImages[slot], kMemFile);
    m_ResourceImages[slot] = image;
}

void SerializedFile::Release()
{
    // fetch_sub answers the count before the decrement, so 1 means this was the last holder. The
    // acquire-release order makes the other holders' writes visible before the destructor runs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        SerializedFile* self = this;
        ORVAN_DELETE(self, kMemSerialization);
    }
}

int32_t SerializedFile::InitializeRead(const std::string& path, uint32_t /*cacheBlockSize*/, int32_t /*cacheBlockCount*/,
                                       uint32_t options, uint64_t baseOffset, int64_t length)
{
    // The member keeps the source alive as long as the file, because the other overload stores
    // only a plain pointer to it.
    m_OwnedSource = OpenSerializedFileSource(path);
    if (!m_OwnedSource)
        return kSerializedFileLoadFailed;
    return InitializeRead(path, *m_OwnedSource, options, baseOffset, length);
}

int32_t SerializedFile::InitializeRead(const std::string& path, SerializedFileSource& source, uint32_t options,
                                       uint64_t baseOffset, int64_t length)
{
    m_Path = path;
    m_Source = &source;
    m_BaseOffset = baseOffset;
    m_Options = options | kSerializedFileOptionReading;
    // A negative length becomes UINT64_MAX, which the parser cuts down to what the source holds
    // after baseOffset.
    return ParseSerializedFile(source, baseOffset, length < 0 ? UINT64_MAX : uint64_t(length), path.c_str(), m_Options, m_Contents);
}

const SerializedObjectEntryData* SerializedFile::Find(int64_t localIdentifier) const
{
    const auto& objects = m_Contents.objects;
    // The search stops at the first identifier not below the one asked for, so equality is tested
    // afterwards: among 1, 4 and 9, asking for 5 stops at 9 and answers null. The pointer leads
    // into m_Contents and lasts only until that table changes.
    auto it = std::lower_bound(objects.begin(), objects.end(), localIdentifier,
                               [](const SerializedObjectEntryData& o, int64_t id) { return o.localIdentifier < id; });
    return it != objects.end() && it->localIdentifier == localIdentifier ? &*it : nullptr;
}

int32_t SerializedFile::GetClassID(int64_t localIdentifier) const
{
    const SerializedObjectEntryData* o = Find(localIdentifier);
    return o ? o->classID : -1;
}

bool SerializedFile::GetProduceData(int64_t localIdentifier, int32_t& classID, SerializedScriptReference& script, MemoryLabel& label) const
{
    // For an unknown identifier the outputs are left as the caller set them.
    const SerializedObjectEntryData* o = Find(localIdentifier);
    if (!o)
        return false;
    classID = o->classID;
    label = kMemBaseObject;
    // File index -1 with local identifier 0 stands for no script; it stays so unless the object's
    // index names an entry of the script table.
    script = SerializedScriptReference();
    script.localIdentifier = 0;
    if (o->scriptTypeIndex >= 0 && size_t(o->scriptTypeIndex) < m_Contents.scriptTypes.size())
    {
        script.fileIndex = m_Contents.scriptTypes[o->scriptTypeIndex].fileIndex;
        script.localIdentifier = m_Contents.scriptTypes[o->scriptTypeIndex].localIdentifier;
    }
    return true;
}

int64_t SerializedFile::GetHighestLocalIdentifier() const
{
    // The table is sorted, so the last entry holds the highest identifier; an empty table gives 0.
    return m_Contents.objects.empty() ? 0 : m_Contents.objects.back().localIdentifier;
}

void SerializedFile::GetProducibleLocalIdentifiers(std::vector<int64_t>& out) const
{
    for (const SerializedObjectEntryData& o : m_Contents.objects)
    {
        const ClassInfo* info = FindClassInfo(o.classID);
        if (info && info->factory)
            out.push_back(o.localIdentifier);
    }
}

std::bitset<kSerializedFileClassIDBits> SerializedFile::GetClassIDsUsed() const
{
    std::bitset<kSerializedFileClassIDBits> used;
    for (const SerializedObjectEntryData& o : m_Contents.objects)
        if (o.classID >= 0 && o.classID < kSerializedFileClassIDBits)
            used.set(size_t(o.classID));
    return used;
}

bool SerializedFile::ReadObjectBytes(int64_t localIdentifier, std::vector<uint8_t>& out)
{
    const SerializedObjectEntryData* o = Find(localIdentifier);
    if (!o || !m_Source)
        return false;
    out.resize(o->byteSize);
    // byteStart already includes the file's data offset, so only the base of the file within the
    // source is added. After a failed read, out still has the object's size but no usable content.
    return m_Source->ReadAt(m_BaseOffset + o->byteStart, out.data(), out.size());
}

SerializedFile::TypeState& SerializedFile::GetTypeState(int32_t typeKey)
{
    // The keys and states are parallel arrays searched in order. Each state sits behind its own
    // pointer, so a reference handed out earlier stays valid when the arrays grow.
    for (size_t i = 0; i < m_TypeStateKeys.size(); ++i)
        if (m_TypeStateKeys[i] == typeKey)
            return *m_TypeStates[i];
    m_TypeStateKeys.push_back(typeKey);
    m_TypeStates.push_back(std::make_unique<TypeState>());
    auto stored = m_Contents.types.find(typeKey);
    // A key without a stored tree still gets a state, only with no tree set, and later calls find
    // that same state.
    if (stored != m_Contents.types.end() && stored->second.hasTree)
        m_TypeStates.back()->SetStoredTree(stored->second.tree);
    return *m_TypeStates.back();
}
