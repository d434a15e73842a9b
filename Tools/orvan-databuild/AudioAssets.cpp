#include "Tools/orvan-databuild/AudioAssets.h"

#include <cmath>
#include <fstream>

#include <rapidjson/document.h>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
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

bool IsMixerDescription(const std::string& relativePath)
{
    const std::string suffix = ".mixer.json";
    return relativePath.size() > suffix.size() && relativePath.compare(relativePath.size() - suffix.size(), suffix.size(), suffix) == 0;
}

AudioMixer* BuildAudioMixerFromDescription(SerializedFileBuilder& file, int64_t& localIdentifier, const std::string& name, const std::string& json,
                                           std::vector<AudioMixerGroup*>& groups, std::string& error)
{
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = "not a JSON object";
        return nullptr;
    }
    auto list = [&](const char* field) -> const rapidjson::Value* {
        auto it = doc.FindMember(field);
        return it != doc.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
    };
    const rapidjson::Value* groupList = list("groups");
    const rapidjson::Value* snapshotList = list("snapshots");
    if (!groupList || !snapshotList)
    {
        error = std::string("field ") + (groupList ? "snapshots" : "groups") + ": a list is needed";
        return nullptr;
    }
    std::vector<AudioMixerGroupRecord> records;
    auto findGroup = [&records](const std::string& n) {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].m_Name == n.c_str())
                return int(i);
        return -1;
    };
    for (rapidjson::SizeType i = 0; i < groupList->Size(); ++i)
    {
        const rapidjson::Value& g = (*groupList)[i];
        const std::string at = "field groups[" + std::to_string(i) + "]";
        if (!g.IsObject() || !g.HasMember("name") || !g["name"].IsString())
        {
            error = at + ".name: a group needs a name";
            return nullptr;
        }
        AudioMixerGroupRecord r;
        r.m_Name = g["name"].GetString();
        if (g.HasMember("parent"))
        {
            r.m_Parent = g["parent"].IsString() ? findGroup(g["parent"].GetString()) : -1;
            if (r.m_Parent < 0)
            {
                error = at + ".parent: names no group before it";
                return nullptr;
            }
        }
        records.push_back(r);
    }
    std::vector<AudioMixerSnapshotRecord> snapshots;
    for (rapidjson::SizeType i = 0; i < snapshotList->Size(); ++i)
    {
        const rapidjson::Value& v = (*snapshotList)[i];
        const std::string at = "field snapshots[" + std::to_string(i) + "]";
        if (!v.IsObject() || !v.HasMember("name") || !v["name"].IsString())
        {
            error = at + ".name: a snapshot needs a name";
            return nullptr;
        }
        AudioMixerSnapshotRecord snapshot;
        snapshot.m_Name = v["name"].GetString();
        snapshot.m_VolumesDB.assign(records.size(), 0.0f);
        if (v.HasMember("volumes"))
        {
            if (!v["volumes"].IsObject())
            {
                error = at + ".volumes: an object of group names and dB";
                return nullptr;
            }
            for (auto m = v["volumes"].MemberBegin(); m != v["volumes"].MemberEnd(); ++m)
            {
                const int g = findGroup(m->name.GetString());
                if (g < 0 || !m->value.IsNumber())
                {
                    error = at + ".volumes." + m->name.GetString() + (g < 0 ? ": names no group" : ": not a number");
                    return nullptr;
                }
                snapshot.m_VolumesDB[size_t(g)] = float(m->value.GetDouble());
            }
        }
        snapshots.push_back(snapshot);
    }
    int32_t start = 0;
    if (auto it = doc.FindMember("startSnapshot"); it != doc.MemberEnd())
    {
        start = -1;
        for (size_t i = 0; i < snapshots.size() && it->value.IsString(); ++i)
            if (snapshots[i].m_Name == it->value.GetString())
                start = int32_t(i);
        if (start < 0)
        {
            error = "field startSnapshot: names no snapshot";
            return nullptr;
        }
    }
    std::vector<AudioMixerExposedRecord> exposed;
    if (const rapidjson::Value* e = list("exposed"))
        for (rapidjson::SizeType i = 0; i < e->Size(); ++i)
        {
            const rapidjson::Value& x = (*e)[i];
            const std::string at = "field exposed[" + std::to_string(i) + "]";
            if (!x.IsObject() || !x.HasMember("name") || !x["name"].IsString() || !x.HasMember("group") || !x["group"].IsString())
            {
                error = at + ": a name and a group";
                return nullptr;
            }
            AudioMixerExposedRecord r;
            r.m_Name = x["name"].GetString();
            r.m_Group = findGroup(x["group"].GetString());
            if (r.m_Group < 0)
            {
                error = at + ".group: names no group";
                return nullptr;
            }
            exposed.push_back(r);
        }
    auto* mixer = static_cast<AudioMixer*>(file.Produce(ClassID(AudioMixer), localIdentifier++));
    if (!mixer)
    {
        error = "the mixer cannot be made";
        return nullptr;
    }
    mixer->SetName(name.c_str());
    mixer->m_Groups = records;
    mixer->m_Snapshots = snapshots;
    mixer->m_Exposed = exposed;
    mixer->m_StartSnapshot = start;
    const std::string broken = mixer->Validate();
    if (!broken.empty())
    {
        error = "mixer " + name + ": " + broken;
        return nullptr;
    }
    for (size_t i = 0; i < records.size(); ++i)
    {
        auto* group = static_cast<AudioMixerGroup*>(file.Produce(ClassID(AudioMixerGroup), localIdentifier++));
        if (!group)
        {
            error = "the mixer's groups cannot be made";
            return nullptr;
        }
        group->SetName(records[i].m_Name.c_str());
        group->m_AudioMixer = mixer;
        group->m_GroupIndex = int32_t(i);
        groups.push_back(group);
    }
    return mixer;
}
