#pragma once
// Writes engine objects into a serialized file the reader reads: each object's
// binary form through its class's transfer, with type trees, references
// numbered in the file through the persistent manager.
//
//   SerializedFileBuilder b("globalgamemanagers");
//   auto* settings = static_cast<PlayerSettings*>(b.Produce(129, 1));
//   ...
//   b.WriteToFile(outputFolder + "/globalgamemanagers", true, &error);
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class Object;

class SerializedFileBuilder
{
public:
    // path: the name the engine will know the file by (its serialized file path).
    explicit SerializedFileBuilder(const std::string& path);

    // Makes a reset object of the class under the local identifier, in the
    // identifier the engine would give it; null for classes without a factory
    // or an identifier used twice.
    Object* Produce(int32_t classID, int64_t localIdentifier);
    // The instance ID an object of another file has (for references to it).
    static int32_t ReferenceTo(const std::string& path, int64_t localIdentifier);

    bool Write(std::vector<uint8_t>& bytes, bool typeTrees, std::string* error = nullptr);
    // Written to a temporary name and renamed, so a failure keeps an earlier file.
    bool WriteToFile(const std::string& outputPath, bool typeTrees, std::string* error = nullptr);

    // Destroys the objects made here (the mapping to the file stays); also on destruction.
    void DestroyObjects();
    ~SerializedFileBuilder();

    const std::string& GetPath() const { return m_Path; }

private:
    std::string m_Path;
    struct Entry
    {
        Object* object;
        int64_t localIdentifier;
    };
    std::vector<Entry> m_Objects;
    // The identifiers of m_Objects: a scene's thousands of objects each asked for theirs.
    std::unordered_set<int64_t> m_Identifiers;
};
