/*
 * Creates engine objects under the instance IDs that a file path gives them and writes them out as
 * that serialized file. Produce turns path and local identifier into an instance ID and records
 * the object it makes; Write serializes the recorded objects in between BeginWritingFile and
 * EndWritingFile, and WriteToFile puts the resulting bytes on disk. The recorded local identifiers
 * also lead DestroyObjects back to the objects.
 */
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

SerializedFileBuilder::SerializedFileBuilder(const std::string& path) : m_Path(path) {}

SerializedFileBuilder::~SerializedFileBuilder()
{
    DestroyObjects();
}

int32_t SerializedFileBuilder::ReferenceTo(const std::string& path, int64_t localIdentifier)
{
    return GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, localIdentifier);
}

Object* SerializedFileBuilder::Produce(int32_t classID, int64_t localIdentifier)
{
    if (m_Identifiers.count(localIdentifier))
        return nullptr;
    const InstanceID id = ReferenceTo(m_Path, localIdentifier);
    // The instance ID may already belong to a live object that this builder did not make, which
    // the set of identifiers above cannot tell.
    if (FindObjectByInstanceID(id))
        return nullptr;
    Object* object = ProduceObject(classID, id, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return nullptr;
    object->Reset();
    m_Objects.push_back({object, localIdentifier});
    m_Identifiers.insert(localIdentifier);
    return object;
}

bool SerializedFileBuilder::Write(std::vector<uint8_t>& bytes, bool typeTrees, std::string* error)
{
    PersistentManager& pm = GetPersistentManager();
    const int32_t fileIndex = pm.InsertPathName(m_Path, true);
    SerializedFileWriter writer;
    writer.typeTrees = typeTrees;
    // References met while the objects are written are numbered between this call and
    // EndWritingFile, so the externals can be taken only after the last object.
    pm.BeginWritingFile(fileIndex);
    // A class's tree is made only for its first object: the writer keeps one type a class (script
    // behaviours each their own) and would drop the trees of the others.
    TypeTree tree;
    writer.objects.reserve(m_Objects.size());
    for (const Entry& e : m_Objects)
    {
        SerializedFileWriter::Object o;
        o.localIdentifier = e.localIdentifier;
        o.typeIndex = writer.FindType(e.object->GetClassID());
        if (o.typeIndex < 0)
        {
            GenerateTypeTree(*e.object, tree, 0);
            SerializedTypeTree stored;
            stored.nodes.resize(tree.GetNodeCount());
            // The nodes are copied byte for byte, so both node types must keep the same layout.
            // Node 0 exists only in a tree that is not empty.
            if (!stored.nodes.empty())
                std::memcpy(stored.nodes.data(), &tree.GetNode(0), stored.nodes.size() * sizeof(SerializedTypeTreeNode));
            const dynamic_array<char>& strings = tree.GetStringBuffer();
            stored.strings.assign(strings.begin(), strings.end());
            o.typeIndex = writer.AddType(e.object->GetClassID(), stored);
        }
        dynamic_array<uint8_t> data;
        WriteObjectToVector(*e.object, data, 0x1);
        o.data.assign(data.begin(), data.end());
        writer.objects.push_back(std::move(o));
    }
    writer.externals = pm.EndWritingFile();
    return writer.Write(bytes, error);
}

bool SerializedFileBuilder::WriteToFile(const std::string& outputPath, bool typeTrees, std::string* error)
{
    std::vector<uint8_t> bytes;
    // The bytes are complete in memory before the disk is touched, so a failure here leaves no
    // file behind.
    if (!Write(bytes, typeTrees, error))
        return false;
    const std::string temp = outputPath + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
    {
        if (error)
            *error = "cannot create " + temp;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may fail to reach the disk only at fclose, so its result counts too. It runs
    // even after a short write, which closes the handle in either case.
    const bool closed = std::fclose(f) == 0;
    // The tests run from left to right, so the rename is tried only once the temporary file is
    // fully written and closed.
    if (!written || !closed || std::rename(temp.c_str(), outputPath.c_str()) != 0)
    {
        std::remove(temp.c_str());
        if (error)
            *error = "cannot write " + outputPath;
        return false;
    }
    return true;
}

void SerializedFileBuilder::DestroyObjects()
{
    for (const Entry& e : m_Objects)
        if (Object* object = FindObjectByInstanceID(ReferenceTo(m_Path, e.localIdentifier)))
            DestroyObject(object);
    m_Objects.clear();
    m_Identifiers.clear();
}
