// A shader's stored sub-program blob: the size it claims is checked against what
// its compressed bytes can give before anything is allocated for it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Files/Compression.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
    struct StoredShaderDeleter
    {
        // Shaders are engine objects, so a StoredShaderPtr ends in DestroyObject instead of
        // delete, also when an ASSERT leaves the test early.
        void operator()(Shader* s) const { DestroyObject(s); }
    };
    typedef std::unique_ptr<Shader, StoredShaderDeleter> StoredShaderPtr;
} // namespace

TEST(ShaderAssets, StoredSubProgramSizesBeyondWhatTheCompressedBytesGiveOrTheCeilingAreRefusedBeforeAllocating)
{
    // Declared first so that it outlives the shaders below and is still the installed graphics
    // device while they are destroyed.
    ShaderTestDevice device;
    // A real table of one 3000-byte entry, and its LZ4 form.
    std::vector<uint8_t> table(12 + 3000, 0);
    // One entry, starting right after these 12 header bytes and 3000 bytes long, so the whole
    // table is 3012 bytes.
    const uint32_t header[3] = {1, 12, 3000};
    std::memcpy(table.data(), header, sizeof(header));
    ICompressor* lz4 = CreateCompressor(kCompressionLZ4, kMemTempAlloc);
    ASSERT_NE(lz4, nullptr);
    std::vector<uint8_t> packed(lz4->GetMaxCompressedSize(uint32_t(table.size())));
    // Holds the buffer's capacity going in and the compressed length coming out, to which packed
    // is then cut.
    size_t packedSize = packed.size();
    ASSERT_TRUE(lz4->CompressMemory(table.data(), table.size(), packed.data(), packedSize));
    DestroyCompressor(lz4, kMemTempAlloc);
    packed.resize(packedSize);

    const std::string claims = "Shader 'Sized.shader': sub-program data claims ";
    const std::string damaged = "Shader 'Sized.shader': sub-program data is damaged";
    // A null message marks the case that must load; the others give the start of the one error
    // expected. 40 bytes at 255 to one give 10200, so a claim of 10200 passes the size check and
    // 10201 does not. 600000 bytes could give 153000000, more than the 135266304 claimed, so only
    // the ceiling can refuse that case.
    const struct
    {
        const char* what;
        std::vector<uint8_t> compressed;
        uint32_t size;
        const std::string* message;
    } cases[] = {
        {"the engine's own blob", packed, uint32_t(table.size()), nullptr},
        {"4 GiB from 48 bytes", std::vector<uint8_t>(48, 0x5a), 0xFFFFFFFFu, &claims},
        {"one byte past 255 to one", std::vector<uint8_t>(40, 0x5a), 40 * 255 + 1, &claims},
        {"at 255 to one it is tried", std::vector<uint8_t>(40, 0x5a), 40 * 255, &damaged},
        {"within the ratio, over the ceiling", std::vector<uint8_t>(600000, 0x5a), 129u * 1024 * 1024, &claims},
    };
    for (const auto& c : cases)
    {
        StoredShaderPtr written(CreateObjectFromCode<Shader>());
        written->SetName("Sized.shader");
        written->SetCompressedBlob(c.compressed, c.size);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*written, bytes);
        StoredShaderPtr read(CreateObjectFromCode<Shader>());
        // Opened after the write, so only messages from reading the shader back are counted.
        LogCapture log;
        ASSERT_TRUE(ReadObjectFromVector(*read, bytes)) << c.what;
        const std::vector<std::string> messages = log.Messages();
        const uint8_t* entry = nullptr;
        uint32_t entrySize = 0;
        if (!c.message)
        {
            EXPECT_TRUE(messages.empty()) << c.what;
            ASSERT_TRUE(read->GetSubProgramBlobEntry(0, entry, entrySize)) << c.what;
            EXPECT_EQ(entrySize, 3000u);
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.what;
        // Searching backwards from position 0 can match only at the start, so the rest of the
        // message may vary.
        EXPECT_EQ(messages[0].rfind(*c.message, 0), 0u) << c.what << ": " << messages[0];
        EXPECT_FALSE(read->GetSubProgramBlobEntry(0, entry, entrySize)) << c.what;
    }
}
