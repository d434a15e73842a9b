// The serialized-file fuzzer's shader seeds ("shader-*" in its corpus) are what
// the engine's writer writes for a shader with compiled programs and a
// dependency; read back as the fuzzer reads them, they reach the shader's own
// reader. ORVAN_WRITE_SHADER_SEEDS=<folder> writes them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Core/Files/Compression.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/TestFolders.h"

namespace
{
    // Two programs whose GpuProgramIndex values, 0 for "vp" and 1 for "fp", are positions in the
    // table SeedBlob packs. The order of the entries there has to follow these numbers, since the
    // test fetches entry 1 and expects the fragment text. The Fallback names the shader that
    // WriteSeed puts in the same file as a dependency.
    const char kSeedSource[] = R"(Shader "Seed/Blobbed" { SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } } } } Fallback "Seed/Other" })";

    // A table of two small entries, LZ4-compressed as the shader tool stores it.
    std::vector<uint8_t> SeedBlob(uint32_t& decompressedSize)
    {
        // Room for the header alone: a 4-byte count and two 8-byte pairs of offset and length, 20
        // bytes in all. The program texts are appended behind it.
        std::vector<uint8_t> table(4 + 16);
        const std::string first = "#ifdef VERTEX\nvoid main(){}\n#endif\n", second = "#ifdef FRAGMENT\nvoid main(){}\n#endif\n";
        // Offsets count from the start of the table, so the first text begins at 20, right after
        // the header. With texts of 35 and 37 bytes the header reads 2, 20, 35, 55, 37 and the
        // whole table is 92 bytes.
        const uint32_t header[5] = {2, 20, uint32_t(first.size()), uint32_t(20 + first.size()), uint32_t(second.size())};
        std::memcpy(table.data(), header, sizeof(header));
        table.insert(table.end(), first.begin(), first.end());
        table.insert(table.end(), second.begin(), second.end());
        decompressedSize = uint32_t(table.size());
        ICompressor* lz4 = CreateCompressor(kCompressionLZ4, kMemTempAlloc);
        std::vector<uint8_t> packed(lz4->GetMaxCompressedSize(decompressedSize));
        // Goes in as the capacity of packed and comes back as the number of bytes used, which the
        // resize below trims to. A failed compression yields an empty blob.
        size_t size = packed.size();
        const bool ok = lz4->CompressMemory(table.data(), table.size(), packed.data(), size);
        DestroyCompressor(lz4, kMemTempAlloc);
        packed.resize(ok ? size : 0);
        return packed;
    }

    std::vector<uint8_t> WriteSeed(bool typeTrees)
    {
        SerializedFileBuilder b("shader-seed");
        // Both shaders are produced before either is filled in, because the dependency set below
        // needs the instance ID of the other one. The second argument is the object's identifier
        // in the file.
        auto* other = static_cast<Shader*>(b.Produce(Shader::kClassID, 2));
        auto* shader = static_cast<Shader*>(b.Produce(Shader::kClassID, 1));
        std::vector<uint8_t> bytes;
        // An empty result means failure; the test asserts on it before going further.
        if (!other || !shader)
            return bytes;
        other->SetName("Other.shader");
        // This shader gets neither programs nor a blob, which is why the test counts two shaders
        // but only one with programs.
        other->SetScript(core::string(R"(Shader "Seed/Other" { SubShader { Pass { } } })"));
        shader->SetName("Blobbed.shader");
        shader->SetScript(core::string(kSeedSource));
        uint32_t size = 0;
        const std::vector<uint8_t> blob = SeedBlob(size);
        shader->SetCompressedBlob(blob, size);
        shader->GetDependencies().push_back(other->GetInstanceID());
        b.Write(bytes, typeTrees);
        return bytes;
    }

    std::vector<uint8_t> ReadSeedFile(const std::string& path)
    {
        // A file that cannot be opened yields an empty vector, which the test reports as a seed
        // that is not in the corpus.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
} // namespace

TEST(ShaderFuzzSeeds, TheCorpusShadersAreTheWritersAndReachTheShaderReaderWithTheirPrograms)
{
    const char* rewrite = std::getenv("ORVAN_WRITE_SHADER_SEEDS");
    for (const auto& [name, trees] : {std::pair<const char*, bool>{"shader-plain.bin", false}, {"shader-trees.bin", true}})
    {
        const std::vector<uint8_t> written = WriteSeed(trees);
        ASSERT_FALSE(written.empty()) << name;
        // Done before the corpus file is read below, so when the folder given is the corpus
        // itself, the same run already checks the new files.
        if (rewrite)
            std::ofstream(std::string(rewrite) + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
        const std::vector<uint8_t> seed = ReadSeedFile(std::string(ORVAN_SOURCE_DIR) + "/Runtime/Serialize/SerializedFile/Fuzz/corpus/" + name);
        ASSERT_FALSE(seed.empty()) << name << " is not in the corpus";
        EXPECT_LE(seed.size(), 4096u) << name << ": seeds stay small";

        // As the fuzzer reads it: each object into a fresh object of its class, off the main thread's lists.
        MemorySerializedFileSource source(seed.data(), seed.size());
        SerializedFile* file = CreateSerializedFile();
        ASSERT_EQ(file->InitializeRead("fuzz", source, 0), kSerializedFileLoadSuccess) << name;
        int shaders = 0, withPrograms = 0;
        for (const SerializedObjectEntryData& o : file->GetContents().objects)
        {
            // Guards the cast to Shader further down: each object in a seed has to be a shader.
            ASSERT_EQ(o.classID, Shader::kClassID) << name;
            Object* object = ProduceObject(o.classID, 0, kMemBaseObject, kCreateObjectFromNonMainThread);
            ASSERT_NE(object, nullptr);
            object->Reset();
            const TypeTree* tree = nullptr;
            bool byTree = false;
            file->ReadObject(o.localIdentifier, 0, false, &tree, &byTree, *object);
            // Reading through a type tree is expected just for the seed written with trees: false
            // for shader-plain.bin, true for shader-trees.bin.
            EXPECT_EQ(byTree, trees) << name;
            auto* shader = static_cast<Shader*>(object);
            ++shaders;
            const uint8_t* bytes = nullptr;
            uint32_t size = 0;
            // Entry 1 is the fragment program. Asking for the second entry also exercises the
            // offsets in the header, which an entry at the very start would show less well.
            if (shader->GetSubProgramBlobEntry(1, bytes, size))
            {
                ++withPrograms;
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "#ifdef FRAGMENT\nvoid main(){}\n#endif\n") << name;
                EXPECT_EQ(shader->GetDependencies().size(), 1u) << name;
                EXPECT_NE(shader->GetScript().find("GpuProgramIndex 1"), core::string::npos) << name;
            }
            // The object was made here and belongs to this loop, so it is freed before the next
            // one is read.
            DestroyAndFreeObject(object);
        }
        file->Release();
        EXPECT_EQ(shaders, 2) << name;
        EXPECT_EQ(withPrograms, 1) << name;
    }
}
