// libFuzzer target: sound bytes as the kit sees them. The first byte picks the reader
// (0 WAV, 1 the bank's table, 2 Vorbis, 3 a sound opened from memory by its own
// header, with the bank's sub-sounds and MPEG); every input must end cleanly: no crash,
// no hang, no allocation beyond what the bytes hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] & 3;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    std::vector<float> samples;
    int channels = 0, rate = 0;
    switch (mode)
    {
    case 0: audiokit::DecodeWav(body, n, samples, channels, rate); break;
    case 1:
    {
        std::vector<audiokit::BankEntry> entries;
        audiokit::ReadBankTable(body, n, entries);
        break;
    }
    case 2: audiokit::DecodeVorbis(body, n, samples, channels, rate); break;
    default:
    {
        static audiokit::System* system = [] {
            audiokit::System* s = nullptr;
            audiokit::System::Create(&s);
            s->setManualClock(true);
            s->init(16);
            return s;
        }();
        audiokit::CreateSoundInfo info;
        info.length = n;
        info.subsound = n > 0 ? int(body[0] % 4) - 1 : -1;
        info.suggestedType = n > 1 && (body[1] & 1) ? audiokit::kSoundTypeMPEG : audiokit::kSoundTypeUnknown;
        audiokit::Sound* sound = nullptr;
        if (system->createSound(reinterpret_cast<const char*>(body), audiokit::kOpenMemory, &info, &sound) == audiokit::kOk)
        {
            // A sound that opened plays a block without reading past its samples.
            audiokit::Channel* channel = nullptr;
            if (system->playSound(sound, nullptr, false, &channel) == audiokit::kOk)
            {
                channel->setPitch(1.7f);
                system->mixTo(system->dspClock() + 256);
                channel->stop();
            }
            sound->release();
            system->update();
        }
        break;
    }
    }
    return 0;
}
