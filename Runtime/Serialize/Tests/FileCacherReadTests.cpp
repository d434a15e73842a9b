/*
 * Exercises block-cached file reads through CachedReader, and whole-file loads through
 * ResourceImage, against real files in the temporary directory. The fixture writes 30000 patterned
 * bytes before each of its tests and removes them afterwards. Both reader tests open that file,
 * hand it to a reader with InitRead, and then check the bytes they get and the error state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class FileCacherReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only a manager created here is destroyed in TearDown; one that already existed is left
        // running.
        if (!GetAsyncReadManager())
        {
            CreateAsyncReadManager();
            m_Created = true;
        }
        m_Path = ::testing::TempDir() + "orvan_filecacher_" + std::to_string(::getpid()) + ".bin";
        m_Data.resize(30000);
        // The shift keeps blocks distinct: 7168 is 28 * 256, so i * 31 alone would give the same
        // low byte at the same place in every block.
        for (size_t i = 0; i < m_Data.size(); ++i)
            m_Data[i] = static_cast<char>((i * 31) ^ (i >> 7));
        ASSERT_TRUE(WriteBytesToFile(m_Data.data(), m_Data.size(), m_Path.c_str()));
    }
    void TearDown() override
    {
        std::remove(m_Path.c_str());
        if (m_Created)
            DestroyAsyncReadManager();
    }

    std::string m_Path;
    std::string m_Data;
    bool m_Created = false;
};
} // namespace

TEST_F(FileCacherReadTest, ReadsBlocksWithReadAheadAndLongRangesDirectly)
{
    FileCacherRead file(m_Path.c_str());
    EXPECT_EQ(file.GetFileLength(), 30000);
    EXPECT_EQ(file.GetCacheSize(), 7168);
    CachedReader reader;
    reader.InitRead(file, 0, file.GetFileLength());
    // Block 0 was locked and block 1 started ahead.
    EXPECT_EQ(file.GetSlotBlock(1), 0);
    EXPECT_EQ(file.GetSlotBlock(0), 1);

    reader.SetPosition(100);
    std::string out(20000, '\0');
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, m_Data.substr(100, 20000));
    int32_t tail = 0;
    // Offset 29996 lies in block 4, the short last one, which starts at 28672 and holds 1328
    // bytes.
    reader.ReadAt(tail, 29996);
    int32_t expected;
    std::memcpy(&expected, m_Data.data() + 29996, 4);
    EXPECT_EQ(tail, expected);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(reader.End(), 30000);
}

TEST_F(FileCacherReadTest, AFailedBlockReadIsReportedNotReadAsData)
{
    FileCacherRead file(m_Path.c_str());
    // The file shrinks after its size was taken: the later blocks cannot be read.
    ASSERT_EQ(::truncate(m_Path.c_str(), 100), 0);
    CachedReader reader;
    LogCapture log;
    reader.InitRead(file, 0, file.GetFileLength());
    reader.SetPosition(3 * 7168 + 10);
    // Starts nonzero so that the 0 expected below proves the failed read cleared it.
    int32_t value = 7;
    reader.Read(value);
    EXPECT_TRUE(file.HasReadFailed());
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(value, 0);
    EXPECT_GE(log.Count(), 1u);
}

TEST(ResourceImage, HoldsTheWholeFile)
{
    const std::string path = ::testing::TempDir() + "orvan_resource_" + std::to_string(::getpid()) + ".bin";
    ASSERT_TRUE(WriteBytesToFile("abcdef", 6, path.c_str()));
    ResourceImage image;
    ASSERT_TRUE(image.Load(path.c_str()));
    EXPECT_EQ(image.size, 6);
    EXPECT_EQ(std::memcmp(image.data, "abcdef", 6), 0);
    std::remove(path.c_str());
    // The image still holds the first load here, so this also checks that a failed load drops the
    // old data.
    EXPECT_FALSE(image.Load(path.c_str()));
    EXPECT_EQ(image.data, nullptr);
}
