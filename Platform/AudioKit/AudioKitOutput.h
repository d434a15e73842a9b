#pragma once
// The kit's outputs: nothing (the mix is dropped), a float WAV file, or the SDL
// audio device fed from the main thread's queue.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Platform/AudioKit/AudioKit.h"

namespace audiokit
{
struct System::OutputState
{
    int type = kOutputNoSound;
    std::FILE* file = nullptr;
    uint64_t framesWritten = 0;
    int channels = 2;
    int rate = 48000;
    uint32_t device = 0;
};

// The device output opens the device of the driver index in SDL's list; driver 0 is the system's default device.
int OpenOutput(System::OutputState& state, int type, const std::string& path, int rate, int channels, bool append = false, int driver = 0);
// The device output moves to the named device (empty: the default one); a device that does not open leaves the
// old one playing (60).
int SwitchOutputDevice(System::OutputState& state, const std::string& name, int rate, int channels);
void WriteOutput(System::OutputState& state, const float* samples, unsigned frames);
void CloseOutput(System::OutputState& state);
int OutputDeviceCount();
std::string OutputDeviceName(int index);
} // namespace audiokit
