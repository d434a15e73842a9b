// bench-deps: OrvanAudio OrvanAudioKit
// Ten seconds of 48 kHz stereo mixed by the audio kit with a manual clock into no
// output: 32 real voices (pitch 1.1, 3D, spread over the listener's sides) and 480
// virtual ones (lower priority) through ten groups (eight nested, then "music" and
// "sfx" side by side), the mixer's Duck Volume on "music" keyed by a Send on "sfx";
// against a plain loop resampling and summing the same 32 buffers with the same
// gains, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioEffects.h"
#include "Runtime/Audio/mixer/AudioMixerEffects.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kRate = 48000;
constexpr uint64_t kFrames = 10 * kRate;
constexpr int kReal = 32, kVirtual = 480;
constexpr float kPitch = 1.1f;

std::vector<float> Tone(int index)
{
    std::vector<float> s(size_t(kRate) * 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(0.1 * std::sin(6.283185307179586 * (200.0 + 10.0 * index) * double(i) / kRate));
    return s;
}

std::vector<std::vector<float>> Tones()
{
    std::vector<std::vector<float>> tones;
    for (int i = 0; i < kReal; ++i)
        tones.push_back(Tone(i));
    return tones;
}

// One kit mix: the system and its voices made and released off the clock.
void KitMix(const std::vector<std::vector<float>>& tones, benchpair::Stopwatch& watch)
{
    {
        audiokit::System* system = nullptr;
        audiokit::System::Create(&system);
        system->setSoftwareChannels(kReal);
        system->setManualClock(true);
        system->init(kReal + kVirtual + 8);
        audiokit::ChannelGroup* parent = nullptr;
        system->getMasterChannelGroup(&parent);
        for (int g = 0; g < 8; ++g)
        {
            audiokit::ChannelGroup* group = nullptr;
            system->createChannelGroup("g", &group);
            parent->addGroup(group);
            parent = group;
        }
        audiokit::ChannelGroup* sfx = nullptr;
        audiokit::ChannelGroup* music = nullptr;
        system->createChannelGroup("sfx", &sfx);
        system->createChannelGroup("music", &music);
        parent->addGroup(sfx);
        parent->addGroup(music);
        // The side chain holds one block of the kit's mix: the Send adds into it, the Duck reads and clears it.
        unsigned blockLength = 0;
        int blockCount = 0;
        system->getDSPBufferSize(&blockLength, &blockCount);
        std::vector<float> sideChain(size_t(blockLength ? blockLength : 1024) * 2, 0.0f);
        EffectRecord send;
        send.wetGain = 1;
        send.sendLevel = 1;
        audiokit::DSP* sendUnit = nullptr;
        AudioEffectDSPFactory::CreateDSP(*system, MixerEffects::Send(), &send, sideChain.data(), sideChain.size(), &sendUnit);
        sfx->addDSP(sendUnit);
        audiokit::DSP* duck = nullptr;
        AudioEffectDSPFactory::CreateDSP(*system, MixerEffects::DuckVolume(), nullptr, sideChain.data(), sideChain.size(), &duck);
        music->addDSP(duck);
        std::vector<audiokit::Sound*> sounds;
        for (int i = 0; i < kReal; ++i)
        {
            const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(tones[size_t(i)], 1, kRate);
            audiokit::CreateSoundInfo info;
            info.length = wav.size();
            audiokit::Sound* sound = nullptr;
            system->createSound(reinterpret_cast<const char*>(wav.data()), audiokit::kOpenMemory | audiokit::k3D | audiokit::kLoopNormal, &info, &sound);
            sounds.push_back(sound);
        }
        for (int i = 0; i < kReal + kVirtual; ++i)
        {
            audiokit::Channel* c = nullptr;
            system->playSound(sounds[size_t(i % kReal)], i % 2 ? sfx : music, true, &c);
            c->setUserData(system);
            c->setPitch(kPitch);
            c->setPriority(i < kReal ? 10 : 200);
            const float angle = float(i) * 0.2f;
            c->set3DAttributes(audiokit::Vector{4 * std::sin(angle), 0, 4 * std::cos(angle)}, audiokit::Vector{});
            c->setPaused(false);
        }
        watch.Start();
        system->mixTo(kFrames);
        benchmark::DoNotOptimize(system->dspClock());
        watch.Stop();
        system->release();
    }
}

void PlainLoopMix(const std::vector<std::vector<float>>& tones, benchpair::Stopwatch& watch)
{
    std::vector<float> gl(kReal), gr(kReal);
    for (int i = 0; i < kReal; ++i)
    {
        const float pan = std::sin(float(i) * 0.2f);
        gl[size_t(i)] = 0.25f * 0.5f * std::cos((pan + 1) * 0.785398f);
        gr[size_t(i)] = 0.25f * 0.5f * std::sin((pan + 1) * 0.785398f);
    }
    std::vector<float> out(1024 * 2);
    watch.Start();
    {
        std::vector<double> position(kReal, 0.0);
        for (uint64_t done = 0; done < kFrames; done += 1024)
        {
            const unsigned n = unsigned(std::min<uint64_t>(1024, kFrames - done));
            std::fill(out.begin(), out.end(), 0.0f);
            for (int v = 0; v < kReal; ++v)
            {
                const std::vector<float>& s = tones[size_t(v)];
                double p = position[size_t(v)];
                for (unsigned i = 0; i < n; ++i)
                {
                    const size_t at = size_t(p);
                    const float frac = float(p - double(at));
                    const float a = s[at], b = s[at + 1 < s.size() ? at + 1 : 0];
                    const float m = a + (b - a) * frac;
                    out[2 * i] += m * gl[size_t(v)];
                    out[2 * i + 1] += m * gr[size_t(v)];
                    p += kPitch;
                    if (p >= double(s.size()))
                        p -= double(s.size());
                }
                position[size_t(v)] = p;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    watch.Stop();
}

void KitMixAgainstPlainLoop(benchmark::State& state)
{
    const std::vector<std::vector<float>> tones = Tones();
    benchpair::RunTimedPair(
        state, 1, [&](benchpair::Stopwatch& w) { KitMix(tones, w); }, [&](benchpair::Stopwatch& w) { PlainLoopMix(tones, w); });
}
} // namespace

BENCHMARK(KitMixAgainstPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
