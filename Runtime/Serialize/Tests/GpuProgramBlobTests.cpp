// GPU program blobs: the reader on a complete blob, on every truncation of
// it, and on damaged lengths and bindings; the keyword registry it fills.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/Serialize/GpuProgramBlob.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
    // Appends the pieces of a blob in order. Each piece ends on a 4-byte boundary, which lets
    // String pad by the total size instead of its own length.
    struct BlobBuilder
    {
        std::vector<uint8_t> bytes;
        BlobBuilder& Word(uint32_t w)
        {
            const size_t at = bytes.size();
            bytes.resize(at + 4);
            std::memcpy(&bytes[at], &w, 4);
            return *this;
        }
        // The stored length leaves out the padding: a 13-byte string is written as the word 13,
        // its 13 bytes and 3 zeros.
        BlobBuilder& String(const std::string& s)
        {
            Word(static_cast<uint32_t>(s.size()));
            bytes.insert(bytes.end(), s.begin(), s.end());
            while (bytes.size() % 4)
                bytes.push_back(0);
            return *this;
        }
        // The words after the name must keep this order. A non-matrix parameter of 1 row and 4
        // columns is expected back as a vector of dimension 4.
        BlobBuilder& Param(const std::string& name, uint32_t type, uint32_t rows, uint32_t cols, uint32_t matrix, uint32_t array, uint32_t index)
        {
            return String(name).Word(type).Word(rows).Word(cols).Word(matrix).Word(array).Word(index);
        }
    };

    // Writes the sections in the order the parser takes them: header, keywords, code, source mask,
    // channel pairs, constant buffers with their parameters, then resource bindings. Lists are
    // preceded by their count, so adding an entry means raising the count before it. The
    // expectations in the first test follow these values.
    std::vector<uint8_t> SampleBlob()
    {
        BlobBuilder b;
        b.Word(kGpuProgramBlobTag).Word(4).Word(0).Word(0).Word(0);
        b.Word(2).String("DIRECTIONAL").String("FOG_LINEAR");
        b.String("void main(){}");   // code of 13 bytes, padded
        b.Word(0x100);                // source mask
        // Two pairs of source and target: source 0 feeds target 0 and source 3 feeds target 1.
        b.Word(2).Word(0).Word(0).Word(3).Word(1);
        b.Word(2);
        b.String("$Globals").Word(64).Word(2);
        b.Param("_Color", 0, 1, 4, 0, 0, 0);
        b.Param("_Mat", 0, 4, 4, 1, 0, 16);
        b.String("PerDraw").Word(80).Word(1);
        b.Param("_Tint", 0, 1, 4, 0, 2, 32);
        b.Word(4);
        // A binding is a name, a kind (0 texture, 1 constant buffer, 2 buffer), an index and an
        // extra word. For textures the low byte of the extra word is the dimension and the rest is
        // a signed sampler index, so 0xFFFFFF00 | 2 gives dimension 2 and sampler -1, while (3 <<
        // 8) | 3 gives 3 and 3.
        b.String("_MainTex").Word(0).Word(1).Word(0xFFFFFF00u | 2);
        b.String("_Ramp").Word(0).Word(2).Word((3u << 8) | 3);
        b.String("PerDraw").Word(1).Word(5).Word(0);
        b.String("_Data").Word(2).Word(6).Word(0);
        return b.bytes;
    }
}

TEST(GpuProgramBlob, ReadsEveryFieldOfACompleteBlob)
{
    const std::vector<uint8_t> blob = SampleBlob();
    const uint8_t* begin = blob.data();
    const uint8_t* end = begin + blob.size();
    EXPECT_EQ(PeekGpuProgramBlobType(begin, end), 4u);
    // The parser hands over a description the caller must delete.
    std::unique_ptr<GpuProgramDescription> d(ParseGpuProgramBlob(begin, end));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->programType, 4u);
    EXPECT_EQ(std::string(d->code.begin(), d->code.end()), "void main(){}");
    EXPECT_EQ(d->binaryDataIndex, -1);
    EXPECT_TRUE(d->keywords.IsEnabled(1));    // DIRECTIONAL
    EXPECT_TRUE(d->keywords.IsEnabled(17));   // FOG_LINEAR
    EXPECT_EQ(d->keywords.Count(), 2);
    EXPECT_EQ(d->channels.sourceForTarget[0], 0);
    EXPECT_EQ(d->channels.sourceForTarget[1], 3);
    EXPECT_EQ(d->channels.boundTargets, 3u);
    // The stored mask is joined with the sources named by the pairs: bit 8 from the mask, bits 0
    // and 3 from the pairs, 0x109 in all.
    EXPECT_EQ(d->channels.usedSources, 0x100u | 1u | 8u);
    // Buffer 0 holds the globals; its name and size are not kept.
    ASSERT_EQ(d->vectorParams.size(), 1u);
    EXPECT_EQ(d->vectorParams[0].name, "_Color");
    EXPECT_EQ(d->vectorParams[0].dimension, 4);
    ASSERT_EQ(d->matrixParams.size(), 1u);
    EXPECT_EQ(d->matrixParams[0].index, 16);
    EXPECT_EQ(d->matrixParams[0].dimension, 4);
    ASSERT_EQ(d->constantBuffers.size(), 1u);
    EXPECT_EQ(d->constantBuffers[0].name, "PerDraw");
    EXPECT_EQ(d->constantBuffers[0].size, 80);
    ASSERT_EQ(d->constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(d->constantBuffers[0].vectorParams[0].arraySize, 2);
    ASSERT_EQ(d->textureParams.size(), 2u);
    EXPECT_EQ(d->textureParams[0].samplerIndex, -1);
    EXPECT_EQ(d->textureParams[0].dimension, 2);
    EXPECT_EQ(d->textureParams[1].samplerIndex, 3);
    EXPECT_EQ(d->textureParams[1].dimension, 3);
    ASSERT_EQ(d->constantBufferBindings.size(), 1u);
    EXPECT_EQ(d->constantBufferBindings[0].bindIndex, 5);
    ASSERT_EQ(d->bufferParams.size(), 1u);
    EXPECT_EQ(d->bufferParams[0].bindIndex, 6);
}

TEST(GpuProgramBlob, EveryTruncationAndAWrongTagAreRefused)
{
    const std::vector<uint8_t> blob = SampleBlob();
    // The loop stops one short of the full size, because the last word is needed too: even a blob
    // missing a single byte must give null.
    for (size_t n = 0; n < blob.size(); ++n)
    {
        // A copy of exactly n bytes, so reading past it is caught by the sanitizers too.
        std::vector<uint8_t> cut(blob.begin(), blob.begin() + static_cast<long>(n));
        EXPECT_EQ(ParseGpuProgramBlob(cut.data(), cut.data() + n), nullptr) << n << " bytes";
    }
    std::vector<uint8_t> wrong = blob;
    // One flipped bit in the first byte is enough to spoil the tag.
    wrong[0] ^= 1;
    EXPECT_EQ(PeekGpuProgramBlobType(wrong.data(), wrong.data() + wrong.size()), 0u);
    EXPECT_EQ(ParseGpuProgramBlob(wrong.data(), wrong.data() + wrong.size()), nullptr);
    // Seven bytes hold the whole tag but only three bytes of the type word, so the peek answers 0.
    EXPECT_EQ(PeekGpuProgramBlobType(blob.data(), blob.data() + 7), 0u);
}

TEST(GpuProgramBlob, DamagedLengthsAndBindingsDoNotReachOutside)
{
    // A string length of 0xFFFFFFFF must not wrap to a padded length of 0.
    BlobBuilder s;
    // In 32 bits 0xFFFFFFFF + 3 wraps to 2, which rounded down to a multiple of 4 is 0.
    s.Word(0xFFFFFFFFu).Word(0);
    const uint8_t* c = s.bytes.data();
    std::string out = "kept";
    EXPECT_FALSE(ReadBlobString(c, s.bytes.data() + s.bytes.size(), out));
    // A refused string leaves the cursor where it was, not past the length word.
    EXPECT_EQ(c, s.bytes.data());

    BlobBuilder b;
    b.Word(kGpuProgramBlobTag).Word(5).Word(0).Word(0).Word(0).Word(0);
    b.Word(0xFFFFFFFFu);   // code length beyond the data
    EXPECT_EQ(ParseGpuProgramBlob(b.bytes.data(), b.bytes.data() + b.bytes.size()), nullptr);

    // Bindings to targets outside the 28 slots bind nothing.
    BlobBuilder t;
    t.Word(kGpuProgramBlobTag).Word(5).Word(0).Word(0).Word(0).Word(0).Word(0);
    // An empty mask and three pairs: source 1 to target 1000, source 2 to 0xFFFFFFFF and source 4
    // to 28, the first index past the last slot.
    t.Word(0).Word(3).Word(1).Word(1000).Word(2).Word(0xFFFFFFFFu).Word(4).Word(28);
    t.Word(0).Word(0);
    std::unique_ptr<GpuProgramDescription> d(ParseGpuProgramBlob(t.bytes.data(), t.bytes.data() + t.bytes.size()));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->channels.boundTargets, 0u);
    // The sources still count as used although their targets were dropped.
    EXPECT_EQ(d->channels.usedSources, (1u << 1) | (1u << 2) | (1u << 4));
    for (int32_t source : d->channels.sourceForTarget)
        EXPECT_EQ(source, -1);
}

TEST(ShaderKeywordRegistry, BuiltinsFirstThenFirstSeenOrderAndTheOverflowMessageOnce)
{
    // The registry is shared by the whole process, so it is emptied first; the indices below hold
    // only from a fresh start. Built-in names take 0 to 28, and the first new name gets 29.
    ShaderKeywords::Cleanup();
    ClearLogMessageOnce();   // the message is once per process, and an earlier run may have logged it
    EXPECT_EQ(ShaderKeywords::GetOrCreate("SPOT"), 0);
    EXPECT_EQ(ShaderKeywords::GetOrCreate("ETC1_EXTERNAL_ALPHA"), 28);
    EXPECT_EQ(ShaderKeywords::GetOrCreate("MY_KEYWORD"), 29);
    EXPECT_EQ(ShaderKeywords::GetOrCreate("TAB\tNAME"), 30);
    // An index with no keyword yet gives an empty name, not null.
    EXPECT_EQ(ShaderKeywords::GetName(127), "");

    ShaderKeywordSet a, b;
    // Leading, trailing and doubled spaces must not create empty keywords.
    KeywordSetFromString(" MY_KEYWORD  SPOT ", a);
    KeywordSetFromString("MY_KEYWORD SPOT", b);
    EXPECT_TRUE(a == b);
    ShaderKeywordSet two;
    two.Enable(1);
    two.Enable(0);
    std::string text;
    KeywordSetToString(two, text);
    // The text does not follow ascending index order: SPOT is 0 and DIRECTIONAL is 1.
    EXPECT_EQ(text, "DIRECTIONAL SPOT");

    // Takes the remaining 97 indices, 31 to 127, so that the next new name finds the registry
    // full.
    for (int i = 31; i < 128; ++i)
        EXPECT_EQ(ShaderKeywords::GetOrCreate(("K" + std::to_string(i)).c_str()), i);
    LogCapture log;
    // A name that does not fit gets 127, the index K127 already holds. The second call must answer
    // the same without logging again.
    EXPECT_EQ(ShaderKeywords::GetOrCreate("ONE_TOO_MANY"), 127);
    EXPECT_EQ(ShaderKeywords::GetOrCreate("ONE_TOO_MANY"), 127);
    ASSERT_EQ(log.Count(), 1u);
    const std::string message = log.Messages()[0];
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // message has a backslash and the letter n there, not a line break.
    EXPECT_EQ(message.rfind("Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\\n", 0), 0u);
    EXPECT_NE(message.find(" DIRECTIONAL"), std::string::npos);
    EXPECT_NE(message.find(" K127"), std::string::npos);
    // Leaves no full registry behind for tests that run later in this process.
    ShaderKeywords::Cleanup();
}
