/*
 * Takes blocks of interleaved float samples and sends them to a WAV file on disk or to SDL's audio
 * queue. OpenOutput fills the shared state, and WriteOutput then goes by the file or device it
 * finds there, not by the type, so with neither set the samples are dropped. The WAV header is
 * first written with zero sizes and gets the real ones in CloseOutput, from the frame count that
 * WriteOutput keeps. SwitchOutputDevice swaps the device under a running output.
 */
#include "Platform/AudioKit/AudioKitOutput.h"

#include <SDL.h>
#include <cstring>
#include <vector>

namespace audiokit
{
namespace
{
// Writes the low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A 44-byte header for float samples; the sizes are patched when the file closes.
void WavHeader(uint8_t* h, int channels, int rate, int bits, int format, uint64_t frames)
{
    // Counted in 64 bits because a long recording passes 4 GB. The cap below leaves room for the
    // 36 header bytes added to the RIFF size: 0xffffffd0 + 36 still fits in 32 bits.
    const uint64_t bytes64 = frames * uint64_t(channels) * uint64_t(bits / 8);
    const uint32_t bytes = bytes64 > 0xffffffd0u ? 0xffffffd0u : static_cast<uint32_t>(bytes64);
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, 36 + bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, static_cast<uint16_t>(format));
    PutU16(h + 22, static_cast<uint16_t>(channels));
    PutU32(h + 24, static_cast<uint32_t>(rate));
    PutU32(h + 28, static_cast<uint32_t>(rate * channels * bits / 8));
    PutU16(h + 32, static_cast<uint16_t>(channels * bits / 8));
    PutU16(h + 34, static_cast<uint16_t>(bits));
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, bytes);
}
} // namespace

// A float WAV of our own header with this layout: the frames it holds, or -1.
static long long ExistingFrames(std::FILE* file, int rate, int channels)
{
    uint8_t header[44];
    uint8_t expected[44];
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, file) != sizeof header)
        return -1;
    // The same rate and channels go into the expected header, so a file recorded with another
    // layout fails the comparison.
    WavHeader(expected, channels, rate, 32, 3, 0);
    // Everything but the two sizes must agree.
    if (std::memcmp(header, expected, 4) != 0 || std::memcmp(header + 8, expected + 8, 32) != 0)
        return -1;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    if (end < 44)
        return -1;
    // Counted from the file's real length, not from its header, so a recording whose sizes were
    // never patched can still be continued. The division drops a torn frame: 20 stereo bytes give
    // 2 frames.
    return (long long)(end - 44) / (long long)(channels * 4);
}

namespace
{
SDL_AudioDeviceID OpenDevice(const char* name, int rate, int channels)
{
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = nullptr;   // fed by SDL_QueueAudio from the main thread
    // No format changes are allowed, so SDL converts for the hardware itself and the queued
    // samples can stay float at the requested rate and channels. A device opens paused, hence the
    // call that follows.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (device)
        SDL_PauseAudioDevice(device, 0);
    return device;
}
} // namespace

int OpenOutput(System::OutputState& state, int type, const std::string& path, int rate, int channels, bool append, int driver)
{
    state.type = type;
    state.rate = rate;
    state.channels = channels;
    // A file that is missing or has another layout falls through to the plain open below, which
    // starts it afresh.
    if (type == kOutputWavWriter && append && !path.empty())
        if (std::FILE* file = std::fopen(path.c_str(), "r+b"))
        {
            const long long frames = ExistingFrames(file, rate, channels);
            // Whole frames only: a torn tail is written over.
            if (frames >= 0 && std::fseek(file, long(44 + frames * channels * 4), SEEK_SET) == 0)
            {
                state.file = file;
                // Counting starts at the frames already there, so the size patched on closing
                // covers the old part and the new.
                state.framesWritten = uint64_t(frames);
                return kOk;
            }
            std::fclose(file);
        }
    if (type == kOutputWavWriter)
    {
        if (path.empty())
            return kErrOutputInit;
        state.file = std::fopen(path.c_str(), "wb");
        if (!state.file)
            return kErrOutputInit;
        uint8_t header[44];
        WavHeader(header, channels, rate, 32, 3, 0);
        if (std::fwrite(header, 1, sizeof header, state.file) != sizeof header)
        {
            std::fclose(state.file);
            state.file = nullptr;
            return kErrOutputInit;
        }
    }
    else if (type == kOutputDevice)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return kErrOutputInit;
        const char* name = driver > 0 && driver < SDL_GetNumAudioDevices(0) ? SDL_GetAudioDeviceName(driver, 0) : nullptr;
        state.device = OpenDevice(name, rate, channels);
        if (!state.device)
        {
            // SDL counts the starts of a subsystem, so a failed open gives its own back.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return kErrOutputInit;
        }
    }
    return kOk;
}

int SwitchOutputDevice(System::OutputState& state, const std::string& name, int rate, int channels)
{
    if (!state.device)
        return kErrOutputInit;
    // The new device is opened before the old one is closed, which is what keeps the old one on
    // failure.
    const SDL_AudioDeviceID device = OpenDevice(name.empty() ? nullptr : name.c_str(), rate, channels);
    if (!device)
        return kErrOutputInit;
    SDL_CloseAudioDevice(state.device);
    state.device = device;
    return kOk;
}

void WriteOutput(System::OutputState& state, const float* samples, unsigned frames)
{
    const size_t count = size_t(frames) * size_t(state.channels);
    if (state.file)
    {
        // A short write is not counted, so the header does not claim frames that were not fully
        // handed over.
        if (std::fwrite(samples, sizeof(float), count, state.file) == count)
            state.framesWritten += frames;
    }
    else if (state.device)
        SDL_QueueAudio(state.device, samples, static_cast<Uint32>(count * sizeof(float)));
}

void CloseOutput(System::OutputState& state)
{
    if (state.file)
    {
        uint8_t header[44];
        WavHeader(header, state.channels, state.rate, 32, 3, state.framesWritten);
        std::fseek(state.file, 0, SEEK_SET);
        std::fwrite(header, 1, sizeof header, state.file);
        std::fclose(state.file);
        // Clearing the handles makes a second close do nothing.
        state.file = nullptr;
    }
    if (state.device)
    {
        SDL_CloseAudioDevice(state.device);
        state.device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int OutputDeviceCount()
{
    // Until audio is started one device is reported, matching the fallback name below.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0)
        return 1;
    const int n = SDL_GetNumAudioDevices(0);
    return n > 0 ? n : 1;
}

std::string OutputDeviceName(int index)
{
    const char* name = SDL_WasInit(SDL_INIT_AUDIO) ? SDL_GetAudioDeviceName(index, 0) : nullptr;
    return name ? name : "Default audio device";
}
} // namespace audiokit
