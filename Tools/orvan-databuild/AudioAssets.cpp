#include "Tools/orvan-databuild/AudioAssets.h"

#include <cmath>
#include <fstream>

#include <rapidjson/document.h>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

const char* const kSoundBankFile = "audio.bank";

namespace
{
constexpr double kTwoPi = 6.283185307179586;
const char kSuffix[] = ".sound.json";

bool Number(const rapidjson::Value& doc, const char* field, double fallback, double lo, double hi, double& out, std::string& error,
            bool required = false)
{
    auto it = doc.FindMember(field);
    if (it == doc.MemberEnd())
    {
        if (required)
        {
            error = std::string("field ") + field + ": missing";
            return false;
        }
        out = fallback;
        return true;
    }
    if (!it->value.IsNumber() || !std::isfinite(it->value.GetDouble()))
    {
        error = std::string("field ") + field + ": not a number";
        return false;
    }
    out = it->value.GetDouble();
    if (out < lo || out > hi)
    {
        error = std::string("field ") + field + ": " + std::to_string(out) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
    return true;
}
} // namespace

bool IsSoundDescription(const std::string& relativePath)
{
    const size_t n = sizeof(kSuffix) - 1;
    return relativePath.size() > n && relativePath.compare(relativePath.size() - n, n, kSuffix) == 0;
}

bool SynthesiseSound(const std::string& json, std::vector<float>& samples, int& channels, int& rate, std::string& error)
{
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = "not a JSON object";
        return false;
    }
    std::string waveform = "sine";
    if (auto it = doc.FindMember("waveform"); it != doc.MemberEnd())
    {
        waveform = it->value.IsString() ? it->value.GetString() : "";
        if (waveform != "sine" && waveform != "square" && waveform != "saw" && waveform != "noise")
        {
            error = "field waveform: one of sine, square, saw, noise";
            return false;
        }
    }
    double frequency, duration, amplitude, channelCount, sampleRate, attack = 0, release = 0;
    if (!Number(doc, "rate", 48000, 8000, 96000, sampleRate, error) || !Number(doc, "duration", 0, 0, 600, duration, error, true) ||
        !Number(doc, "amplitude", 1, 0, 1, amplitude, error) || !Number(doc, "channels", 1, 1, 2, channelCount, error))
        return false;
    if (!(duration > 0))
    {
        error = "field duration: a sound lasts longer than 0 seconds";
        return false;
    }
    if (!Number(doc, "frequency", 440, 1, sampleRate / 2, frequency, error, waveform != "noise"))
        return false;
    if (channelCount != std::floor(channelCount) || sampleRate != std::floor(sampleRate))
    {
        error = "field channels or rate: a whole number";
        return false;
    }
    if (auto it = doc.FindMember("envelope"); it != doc.MemberEnd())
    {
        if (!it->value.IsObject())
        {
            error = "field envelope: an object with attack and release";
            return false;
        }
        std::string inner;
        if (!Number(it->value, "attack", 0, 0, duration, attack, inner) || !Number(it->value, "release", 0, 0, duration, release, inner))
        {
            error = "field envelope." + inner.substr(6);
            return false;
        }
    }
    rate = int(sampleRate);
    channels = int(channelCount);
    const size_t frames = size_t(std::llround(duration * rate));
    samples.assign(frames * size_t(channels), 0.0f);
    uint32_t noise = 0x12345678u;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / rate;
        const double phase = std::fmod(frequency * t, 1.0);
        double v = 0;
        if (waveform == "sine")
            v = std::sin(kTwoPi * frequency * double(i) / rate);
        else if (waveform == "square")
            v = phase < 0.5 ? 1.0 : -1.0;
        else if (waveform == "saw")
            v = 2.0 * phase - 1.0;
        else
        {
            noise = noise * 1664525u + 1013904223u;
            v = double(noise >> 8) / double(1u << 23) - 1.0;
        }
        double gain = amplitude;
        if (attack > 0 && t < attack)
            gain *= t / attack;
        const double left = duration - t;
        if (release > 0 && left < release)
            gain *= left / release;
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] = float(v * gain);
    }
    return true;
}

AudioClip* BuildAudioClipFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                         SoundBankBuilder& bank, std::string& error)
{
    std::vector<float> samples;
    int channels = 0, rate = 0;
    if (!SynthesiseSound(json, samples, channels, rate, error))
        return nullptr;
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    int loadType = 0;
    if (auto it = doc.FindMember("loadType"); it != doc.MemberEnd())
    {
        if (!it->value.IsInt() || it->value.GetInt() < 0 || it->value.GetInt() > 2)
        {
            error = "field loadType: 0 (decompress on load), 1 (compressed in memory) or 2 (streaming)";
            return nullptr;
        }
        loadType = it->value.GetInt();
    }
    auto* clip = static_cast<AudioClip*>(file.Produce(ClassID(AudioClip), localIdentifier));
    if (!clip)
    {
        error = "the clip cannot be made";
        return nullptr;
    }
    clip->SetName(name.c_str());
    const size_t frames = samples.size() / size_t(channels);
    clip->SetDescription(rate, channels, 16, float(double(frames) / rate), loadType, 0);
    StreamedResource resource;
    resource.m_Source = kSoundBankFile;
    clip->SetResource(resource, int(bank.sounds.size()));
    bank.sounds.push_back({name, {audiokit::kSoundTypeWav, audiokit::EncodeWav16(samples, channels, rate)}});
    bank.clips.push_back(clip);
    return clip;
}

bool SoundBankBuilder::Write(const std::string& dataFolder, std::string& error)
{
    if (sounds.empty())
        return true;
    const std::vector<uint8_t> bytes = audiokit::WriteBank(sounds);
    const std::string path = dataFolder + "/" + kSoundBankFile;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
    {
        error = path + ": cannot be written";
        return false;
    }
    for (size_t i = 0; i < clips.size(); ++i)
    {
        StreamedResource resource = clips[i]->GetResource();
        resource.m_Offset = 0;
        resource.m_Size = bytes.size();
        clips[i]->SetResource(resource, clips[i]->GetSubsoundIndex());
    }
    return true;
}
