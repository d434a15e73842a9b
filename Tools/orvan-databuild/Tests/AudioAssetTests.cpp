// Sounds described in the assets: the builder's checks of a description, the
// samples it synthesises, and the clip and bank entry it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/AudioAssets.h"

namespace
{
void AudioAssetClasses()
{
    // Every class the data build knows, as a build has them: a part made first would keep the rest out.
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
}
} // namespace

TEST(AudioAssets, DescriptionsAreCheckedBeforeAnythingIsStored)
{
    AudioAssetClasses();
    struct Case
    {
        const char* json;
        const char* error;
    };
    const Case table[] = {
        {"[1]", "not a JSON object"},
        {R"({"frequency": 440})", "field duration: missing"},
        // A sound of no length would give a clip nothing can play.
        {R"({"frequency": 440, "duration": 0})", "field duration: a sound lasts longer than 0 seconds"},
        {R"({"frequency": 440, "duration": 1, "rate": 7999})", "field rate: 7999.000000 is outside 8000.000000 to 96000.000000"},
        {R"({"frequency": 440, "duration": 1, "rate": 96001})", "field rate: 96001.000000 is outside 8000.000000 to 96000.000000"},
        // Above half the rate the tone folds back to another one.
        {R"({"frequency": 30000, "duration": 1, "rate": 48000})", "field frequency: 30000.000000 is outside 1.000000 to 24000.000000"},
        {R"({"frequency": 440, "duration": 1, "channels": 3})", "field channels: 3.000000 is outside 1.000000 to 2.000000"},
        {R"({"frequency": 440, "duration": 1, "amplitude": "loud"})", "field amplitude: not a number"},
        {R"({"frequency": 440, "duration": 1, "waveform": "organ"})", "field waveform: one of sine, square, saw, noise"},
        {R"({"frequency": 440, "duration": 1, "envelope": {"attack": 2}})", "field envelope.attack: 2.000000 is outside 0.000000 to 1.000000"},
        {R"({"frequency": 440, "duration": 1, "loadType": 3})", "field loadType: 0 (decompress on load), 1 (compressed in memory) or 2 (streaming)"},
    };
    for (const Case& c : table)
    {
        SerializedFileBuilder file("soundcases.assets");
        SoundBankBuilder bank;
        std::string error;
        LogCapture quiet;
        EXPECT_EQ(BuildAudioClipFromDescription(file, 1, "Case", c.json, bank, error), nullptr) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
        EXPECT_TRUE(bank.sounds.empty()) << c.json;
        file.DestroyObjects();
    }
}

TEST(AudioAssets, ASineBecomesAClipOfItsBankEntry)
{
    AudioAssetClasses();
    SerializedFileBuilder file("soundgood.assets");
    SoundBankBuilder bank;
    std::string error;
    AudioClip* first =
        BuildAudioClipFromDescription(file, 1, "Low", R"({"frequency": 100, "duration": 0.5, "rate": 8000, "amplitude": 0.5})", bank, error);
    AudioClip* second = BuildAudioClipFromDescription(file, 2, "Tone",
                                                      R"({"frequency": 1000, "duration": 0.25, "rate": 8000, "channels": 2, "amplitude": 0.5,
                                                          "envelope": {"attack": 0.125}})",
                                                      bank, error);
    ASSERT_NE(first, nullptr) << error;
    ASSERT_NE(second, nullptr) << error;
    EXPECT_EQ(second->GetSubsoundIndex(), 1);
    EXPECT_EQ(second->GetChannels(), 2);
    EXPECT_EQ(second->GetFrequency(), 8000);
    EXPECT_FLOAT_EQ(second->GetLength(), 0.25f);
    const std::vector<uint8_t> bytes = audiokit::WriteBank(bank.sounds);
    std::vector<audiokit::BankEntry> entries;
    ASSERT_EQ(audiokit::ReadBankTable(bytes.data(), bytes.size(), entries), audiokit::kOk);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "Tone");
    std::vector<float> samples;
    int channels = 0, rate = 0;
    ASSERT_EQ(audiokit::DecodeWav(bytes.data() + entries[1].offset, size_t(entries[1].size), samples, channels, rate), audiokit::kOk);
    ASSERT_EQ(samples.size(), 2u * 2000u);
    // 1000 Hz at 8000 Hz: a peak every eighth sample, sample 2 of each period; the
    // attack ramps from 0 at the start to full at 0.125 s (frame 1000).
    EXPECT_EQ(samples[0], 0.0f);
    const float full = std::round(0.5f * 32767.0f) / 32768.0f;
    EXPECT_NEAR(samples[2 * 1002], full, 1e-6f);
    EXPECT_NEAR(samples[2 * 1002 + 1], full, 1e-6f);
    EXPECT_NEAR(samples[2 * 498], std::round(0.5f * 0.498f * 32767.0f) / 32768.0f, 2e-5f);
    file.DestroyObjects();
}
