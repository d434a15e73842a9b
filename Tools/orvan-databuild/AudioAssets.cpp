/*
 * Turns JSON descriptions into audio assets in three stages. A sound description is synthesised to
 * float samples, encoded as WAV or Ogg Vorbis and queued in a SoundBankBuilder, whose Write then
 * puts the queued sounds in one bank file and gives the clips its size. A mixer description
 * becomes an AudioMixer with group and snapshot objects, its settings flattened into one list of
 * floats that the records refer to by index. RouteMixerOutputs runs last, once the mixers exist,
 * since an output may name a group of another mixer. Failures come back as a null or false result
 * with the reason in `error`.
 */
#include "Tools/orvan-databuild/AudioAssets.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include <rapidjson/document.h>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitEffects.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Tools/ToolFiles.h"

// Used both as the file name under the data folder in SoundBankBuilder::Write and as the resource
// source stored in each clip, so the two have to stay the same.
const char* const kSoundBankFile = "audio.bank";

namespace
{
constexpr double kTwoPi = 6.283185307179586;
const char kSuffix[] = ".sound.json";

// Reads one numeric field, with both bounds inclusive. An absent field gives `fallback`, which is
// not itself checked against the bounds, or an error when `required` is set. Messages start with
// "field ", and SynthesiseSound cuts off exactly those 6 characters to insert a longer path, so
// that beginning must not change. After a range error `out` already holds the rejected value.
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

// The path must be longer than the suffix, so a file called just ".sound.json", which would leave
// an empty name, does not count.
bool IsSoundDescription(const std::string& relativePath)
{
    const size_t n = sizeof(kSuffix) - 1;
    return relativePath.size() > n && relativePath.compare(relativePath.size() - n, n, kSuffix) == 0;
}

// Renders a description to interleaved float samples. All fields are checked before `samples`,
// `channels` and `rate` are written, so these outputs are untouched on failure. The result depends
// on the JSON alone, noise included, because the generator starts from a fixed seed.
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
    // The sample rate has to be read before the notes, because half of it is the upper bound of a
    // note's frequency: at 48000 a note may go up to 24000 Hz.
    double amplitude, channelCount, sampleRate, attack = 0, release = 0;
    if (!Number(doc, "rate", 48000, 8000, 96000, sampleRate, error) || !Number(doc, "amplitude", 1, 0, 1, amplitude, error) ||
        !Number(doc, "channels", 1, 1, 2, channelCount, error))
        return false;
    // Number accepts fractions, so 1.5 channels passes the range check of 1 to 2 and is stopped
    // here, before the conversions to int would cut it to 1.
    if (channelCount != std::floor(channelCount) || sampleRate != std::floor(sampleRate))
    {
        error = "field channels or rate: a whole number";
        return false;
    }
    // A tune is its notes played in turn, each shaped by the envelope; a plain sound is one note.
    struct Note
    {
        // The 440 remains only for noise without a frequency; readNote requires the field for the
        // other waveforms. The duration has no usable default, as readNote demands one above 0.
        double frequency = 440, duration = 0;
    };
    std::vector<Note> notes;
    // Serves both forms of description: `v` is a notes entry with a prefix such as "notes[2].", or
    // the whole document with an empty prefix. Noise may leave out its frequency, but one that is
    // given is still checked against the range.
    const auto readNote = [&](const rapidjson::Value& v, const std::string& prefix, Note& note) {
        std::string inner;
        if (!Number(v, "duration", 0, 0, 600, note.duration, inner, true) || !Number(v, "frequency", 440, 1, sampleRate / 2, note.frequency, inner, waveform != "noise"))
        {
            // Drops the "field " of the inner message and puts the path in: "field duration:
            // missing" becomes "field notes[2].duration: missing".
            error = "field " + prefix + inner.substr(6);
            return false;
        }
        if (!(note.duration > 0))
        {
            error = "field " + prefix + "duration: a sound lasts longer than 0 seconds";
            return false;
        }
        return true;
    };
    if (auto it = doc.FindMember("notes"); it != doc.MemberEnd())
    {
        // The two forms exclude each other, so a frequency or duration beside the notes is
        // reported rather than ignored.
        if (doc.HasMember("frequency") || doc.HasMember("duration"))
        {
            error = "field notes: a tune takes its frequencies and length from its notes, not from frequency or duration";
            return false;
        }
        if (!it->value.IsArray() || it->value.Empty())
        {
            error = "field notes: an array of notes with frequency and duration, not empty";
            return false;
        }
        double total = 0;
        for (rapidjson::SizeType i = 0; i < it->value.Size(); ++i)
        {
            const std::string prefix = "notes[" + std::to_string(i) + "].";
            Note note;
            if (!it->value[i].IsObject())
            {
                error = "field " + prefix.substr(0, prefix.size() - 1) + ": an object with frequency and duration";
                return false;
            }
            if (!readNote(it->value[i], prefix, note))
                return false;
            total += note.duration;
            notes.push_back(note);
        }
        // Each note may last 600 seconds, so the sum needs its own limit: two notes of 400 seconds
        // pass singly but make 800. At 96000 Hz and 2 channels the limit still allows 115,200,000
        // samples in memory.
        if (total > 600)
        {
            error = "field notes: " + std::to_string(total) + " seconds in all is outside 0 to 600";
            return false;
        }
    }
    else
    {
        Note note;
        if (!readNote(doc, "", note))
            return false;
        notes.push_back(note);
    }
    // The envelope is applied to each note afresh, so attack and release may be no longer than the
    // shortest one. With notes of 0.5 and 0.2 seconds the limit for both is 0.2.
    double shortest = notes.front().duration;
    for (const Note& note : notes)
        shortest = std::min(shortest, note.duration);
    if (auto it = doc.FindMember("envelope"); it != doc.MemberEnd())
    {
        if (!it->value.IsObject())
        {
            error = "field envelope: an object with attack and release";
            return false;
        }
        std::string inner;
        if (!Number(it->value, "attack", 0, 0, shortest, attack, inner) || !Number(it->value, "release", 0, 0, shortest, release, inner))
        {
            error = "field envelope." + inner.substr(6);
            return false;
        }
    }
    rate = int(sampleRate);
    channels = int(channelCount);
    size_t frames = 0;
    std::vector<size_t> noteFrames;
    for (const Note& note : notes)
    {
        // Each note is rounded to whole frames by itself and the total is the sum of the rounded
        // counts. The fill loop below uses the same counts, so `at` ends exactly at `frames` and
        // cannot run past the buffer. At 48000 Hz a note of 0.5 seconds takes 24000 frames.
        noteFrames.push_back(size_t(std::llround(note.duration * rate)));
        frames += noteFrames.back();
    }
    samples.assign(frames * size_t(channels), 0.0f);
    // Set once for the whole sound and not per note, so successive noise notes continue the
    // sequence instead of repeating the same samples. The fixed value makes repeated builds give
    // the same noise.
    uint32_t noise = 0x12345678u;
    size_t at = 0;
    // `i` restarts with each note, and with it time, phase and envelope, while `at` runs on
    // through the whole buffer.
    for (size_t n = 0; n < notes.size(); ++n)
    {
        const double frequency = notes[n].frequency, duration = notes[n].duration;
        for (size_t i = 0; i < noteFrames[n]; ++i, ++at)
        {
            const double t = double(i) / rate;
            // The position within the current cycle, from 0 up to but not including 1. A 12000 Hz
            // note at 48000 Hz steps through 0, 0.25, 0.5 and 0.75, which gives 1, 1, -1, -1 as a
            // square and -1, -0.5, 0, 0.5 as a saw.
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
                // A linear congruential step that relies on unsigned 32-bit wraparound. The low 8
                // bits, the least random of such a generator, are dropped; the remaining 24 bits
                // divided by 2^23 give 0 to just under 2, shifted to the range from -1 to just
                // under 1.
                noise = noise * 1664525u + 1013904223u;
                v = double(noise >> 8) / double(1u << 23) - 1.0;
            }
            double gain = amplitude;
            // A linear rise from silence: with an attack of 0.1 the gain is halved at 0.05
            // seconds, and the first frame of the note is 0. Attack and release multiply, so they
            // may overlap in a short note.
            if (attack > 0 && t < attack)
                gain *= t / attack;
            // Measured from the exact duration, not the rounded frame count. Rounding adds at most
            // half a frame, so `left` stays above 0 on the last frame and the release gain cannot
            // turn negative. With a duration of 1 and a release of 0.2, the gain is halved at 0.9
            // seconds.
            const double left = duration - t;
            if (release > 0 && left < release)
                gain *= left / release;
            // Both channels of a stereo sound get the same value, side by side, since the samples
            // are interleaved by frame.
            for (int c = 0; c < channels; ++c)
                samples[at * size_t(channels) + size_t(c)] = float(v * gain);
        }
    }
    return true;
}

// Checks and encodes the whole description before it produces the clip, so a bad field leaves
// neither an object in the file nor an entry in the bank. The clip still lacks the size of its
// resource until SoundBankBuilder::Write fills it in, so it must outlive that call.
AudioClip* BuildAudioClipFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                         SoundBankBuilder& bank, std::string& error)
{
    std::vector<float> samples;
    int channels = 0, rate = 0;
    if (!SynthesiseSound(json, samples, channels, rate, error))
        return nullptr;
    // Parsed a second time for the storage fields, which SynthesiseSound does not look at. It has
    // already accepted the text as a JSON object, so that check is not repeated.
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
    bool loadInBackground = false;
    if (auto it = doc.FindMember("loadInBackground"); it != doc.MemberEnd())
    {
        if (!it->value.IsBool())
        {
            error = "field loadInBackground: true or false";
            return nullptr;
        }
        loadInBackground = it->value.GetBool();
    }
    // Stored as 16-bit PCM, or compressed to Ogg Vorbis at a quality (-0.1 to 1).
    bool vorbis = false;
    if (auto it = doc.FindMember("codec"); it != doc.MemberEnd())
    {
        const std::string codec = it->value.IsString() ? it->value.GetString() : "";
        if (codec != "pcm" && codec != "vorbis")
        {
            error = "field codec: pcm or vorbis";
            return nullptr;
        }
        vorbis = codec == "vorbis";
    }
    double quality = 0.6;
    if (!Number(doc, "quality", 0.6, -0.1, 1.0, quality, error))
        return nullptr;
    // A quality on a PCM sound is an error even when its value is in range. The test has to ask
    // whether the field is present, because `quality` holds 0.6 when it is absent.
    if (doc.HasMember("quality") && !vorbis)
    {
        error = "field quality: only a vorbis sound has a quality";
        return nullptr;
    }
    std::vector<uint8_t> encoded;
    if (vorbis)
    {
        const int result = audiokit::EncodeVorbis(samples, channels, rate, float(quality), encoded);
        if (result != audiokit::kOk)
        {
            error = std::string("field codec: the sound cannot be encoded as vorbis (") + audiokit::ResultString(result) + ")";
            return nullptr;
        }
    }
    else
        encoded = audiokit::EncodeWav16(samples, channels, rate);
    auto* clip = static_cast<AudioClip*>(file.Produce(ClassID(AudioClip), localIdentifier));
    if (!clip)
    {
        error = "the clip cannot be made";
        return nullptr;
    }
    clip->SetName(name.c_str());
    // A frame is one sample for each channel: 48000 samples in 2 channels are 24000 frames, so at
    // 48000 Hz the clip lasts 0.5 seconds. The channel count is at least 1 here, as
    // SynthesiseSound has succeeded.
    const size_t frames = samples.size() / size_t(channels);
    clip->SetDescription(rate, channels, 16, float(double(frames) / rate), loadType, vorbis ? kAudioCompressionVorbis : kAudioCompressionPCM);
    clip->SetLoadInBackground(loadInBackground);
    StreamedResource resource;
    resource.m_Source = kSoundBankFile;
    // The subsound index is the place this sound is about to take in the bank, so it must be read
    // before the push_back below. Sounds and clips are added in pairs, which keeps clip i
    // belonging to sound i.
    clip->SetResource(resource, int(bank.sounds.size()));
    bank.sounds.push_back({name, {vorbis ? audiokit::kSoundTypeOggVorbis : audiokit::kSoundTypeWav, std::move(encoded)}});
    bank.clips.push_back(clip);
    return clip;
}

// Call it after the last clip is built, since the bank is written whole. The clips are changed
// only once the file has been replaced, so a failed write leaves them as they were.
bool SoundBankBuilder::Write(const std::string& dataFolder, std::string& error)
{
    const std::string path = dataFolder + "/" + kSoundBankFile;
    if (sounds.empty())
    {
        std::remove(path.c_str());   // an earlier build's bank is none of this build's
        return true;
    }
    const std::vector<uint8_t> bytes = audiokit::WriteBank(sounds);
    if (!toolfiles::ReplaceWholeFile(path, bytes.data(), bytes.size()))
    {
        error = path + ": cannot be written";
        return false;
    }
    for (size_t i = 0; i < clips.size(); ++i)
    {
        // Each clip refers to the whole bank, from offset 0 to its full size, and is told apart by
        // its subsound index alone. That index is passed back unchanged because SetResource takes
        // both together.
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

namespace
{
// Pairs the type name written in a description with the value stored in the effect record. Names
// not in the table are looked up among the plugin effects.
struct MixerEffectKind
{
    const char* name;
    int32_t type;
};
const MixerEffectKind kMixerEffectKinds[] = {
    {"Duck Volume", kMixerEffectDuckVolume}, {"Receive", kMixerEffectReceive}, {"Send", kMixerEffectSend}, {"EmbeddedFader", kMixerEffectEmbeddedFader}};
// The position in this list is the transition type stored in a snapshot, so the order carries
// meaning. The search in BuildAudioMixerFromDescription has the length, 6, written into its loop.
const char* const kMixerTransitionNames[] = {"linear", "smoothstep", "squared", "squareroot", "jumpAtStart", "jumpAtEnd"};

// The parameter index of an effect's setting: "level" is its wet or send level. For a plugin's own
// setting, `range` (when given) receives the plugin's description of it, so its bounds need no second search.
int MixerEffectParameterIndex(const AudioMixerEffectRecord& effect, const std::string& parameter, const audiokit::PluginParameter** range = nullptr)
{
    if (range)
        *range = nullptr;
    if (parameter == "level")
        return effect.m_WetIndex;
    if (effect.m_Type == kMixerEffectDuckVolume)
        for (int k = 0; k < kDuckParameterCount; ++k)
            if (parameter == MixerEffects::DuckVolume().parameters[k].name)
                return effect.m_ParameterIndices[size_t(k)];
    if (const audiokit::PluginEffect* unit = effect.m_Type >= kMixerEffectPluginBase ? audiokit::FindEffectPluginUnit(effect.m_PluginName.c_str()) : nullptr)
        for (int k = 0; k < unit->parameterCount && size_t(k) < effect.m_ParameterIndices.size(); ++k)
            if (parameter == unit->parameters[k].name)
            {
                if (range)
                    *range = &unit->parameters[k];
                return effect.m_ParameterIndices[size_t(k)];
            }
    return -1;
}
} // namespace

// Reads groups, then effects, then snapshots, because each step looks up names from the ones
// before it, and a snapshot copies the finished list of defaults. Objects take consecutive
// identifiers: the mixer, its groups, its snapshots. Starting at 100 with 2 groups and 1 snapshot,
// these are 100, 101 to 102 and 103, and `localIdentifier` is left at 104 for the caller. The
// output group is only reported as a path through `output`; RouteMixerOutputs connects it later.
AudioMixer* BuildAudioMixerFromDescription(SerializedFileBuilder& file, int64_t& localIdentifier, const std::string& name, const std::string& json,
                                           std::vector<AudioMixerGroup*>& groups, std::string& error, std::string* output)
{
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = "not a JSON object";
        return nullptr;
    }
    // A field that is absent and one that is not an array both give null. The required lists
    // report that as an error, while "effects" and "exposed" are then taken as empty.
    auto list = [&](const char* field) -> const rapidjson::Value* {
        auto it = doc.FindMember(field);
        return it != doc.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
    };
    // An absent field counts as success and leaves `out` alone, so the default of the record or
    // mixer stands. False means only that the field has the wrong type.
    auto flag = [](const rapidjson::Value& v, const char* field, bool& out) {
        auto it = v.FindMember(field);
        if (it == v.MemberEnd())
            return true;
        if (!it->value.IsBool())
            return false;
        out = it->value.GetBool();
        return true;
    };
    const rapidjson::Value* groupList = list("groups");
    const rapidjson::Value* snapshotList = list("snapshots");
    if (!groupList || !snapshotList)
    {
        error = std::string("field ") + (groupList ? "snapshots" : "groups") + ": a list is needed";
        return nullptr;
    }
    std::vector<AudioMixerGroupRecord> records;
    // Sees the groups read so far, as it holds `records` by reference. While the groups are being
    // read, this makes a parent come before its children, so a group cannot be its own parent and
    // no cycle can form.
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
        if (!flag(g, "mute", r.m_Mute) || !flag(g, "solo", r.m_Solo) || !flag(g, "bypassEffects", r.m_BypassEffects))
        {
            error = at + ": mute, solo and bypassEffects are true or false";
            return nullptr;
        }
        records.push_back(r);
    }
    // Parameters: the groups' volumes, then their pitches, then each effect's level and settings.
    std::vector<float> defaults;
    // The index of each value is the length of the list just before it is added. With 2 groups the
    // volumes are 0 and 1 and the pitches 2 and 3; if the first effect is a send, its level is 4
    // and the settings of the next effect start at 5.
    for (size_t g = 0; g < records.size(); ++g)
    {
        records[g].m_VolumeIndex = int32_t(defaults.size());
        defaults.push_back(0.0f);
    }
    for (size_t g = 0; g < records.size(); ++g)
    {
        records[g].m_PitchIndex = int32_t(defaults.size());
        defaults.push_back(1.0f);
    }
    std::vector<AudioMixerEffectRecord> effects;
    const rapidjson::Value* effectList = list("effects");
    // Runs parallel to `effects`, with an empty string for effects that are not sends, so index i
    // means the same effect in both.
    std::vector<std::string> sendTargets;
    if (effectList)
        for (rapidjson::SizeType i = 0; i < effectList->Size(); ++i)
        {
            const rapidjson::Value& v = (*effectList)[i];
            const std::string at = "field effects[" + std::to_string(i) + "]";
            if (!v.IsObject() || !v.HasMember("name") || !v["name"].IsString() || !v.HasMember("type") || !v["type"].IsString())
            {
                error = at + ": an effect needs a name and a type";
                return nullptr;
            }
            AudioMixerEffectRecord e;
            e.m_Name = v["name"].GetString();
            for (const MixerEffectKind& kind : kMixerEffectKinds)
                if (std::string(v["type"].GetString()) == kind.name)
                    e.m_Type = kind.type;
            // Plugins are searched only when no built-in kind matched, so a built-in name wins
            // over a plugin of the same name.
            const audiokit::PluginEffect* unit = e.m_Type == -1 ? audiokit::FindEffectPluginUnit(v["type"].GetString()) : nullptr;
            if (unit)
            {
                e.m_Type = kMixerEffectPluginBase;
                e.m_PluginName = unit->name;
            }
            if (e.m_Type == -1)
            {
                std::string known;
                const audiokit::PluginEffect* const* units = nullptr;
                for (int k = 0, n = audiokit::GetEffectPluginUnits(&units); k < n; ++k)
                    known += std::string(", ") + units[k]->name;
                error = at + ".type: not Duck Volume, Receive, Send, EmbeddedFader" + known;
                return nullptr;
            }
            e.m_Group = v.HasMember("group") && v["group"].IsString() ? findGroup(v["group"].GetString()) : -1;
            if (e.m_Group < 0)
            {
                error = at + ".group: names no group";
                return nullptr;
            }
            // Names must be unique because send targets, snapshots and exposed parameters refer to
            // effects by name alone.
            for (size_t k = 0; k < effects.size(); ++k)
                if (effects[k].m_Name == e.m_Name)
                {
                    error = at + ".name: another effect has it";
                    return nullptr;
                }
            // Links the effect to the nearest earlier one in the same group, so the order of the
            // list is the order of the chain. If effects 0 and 2 are in one group and effect 1 in
            // another, effect 2 gets 0 as its previous. The first effect of a group keeps the
            // record's default.
            for (size_t k = effects.size(); k-- > 0;)
                if (effects[k].m_Group == e.m_Group)
                {
                    e.m_PrevEffect = int32_t(k);
                    break;
                }
            if (!flag(v, "bypass", e.m_Bypass))
            {
                error = at + ".bypass: true or false";
                return nullptr;
            }
            if (e.m_Type == kMixerEffectSend)
            {
                if (!v.HasMember("target") || !v["target"].IsString())
                {
                    error = at + ".target: a send names the effect it feeds";
                    return nullptr;
                }
                sendTargets.push_back(v["target"].GetString());
                e.m_WetIndex = int32_t(defaults.size());
                // The default level of the send, which is 0 when the field is absent or not a
                // number. Snapshots can replace it through the setting "level".
                defaults.push_back(v.HasMember("level") && v["level"].IsNumber() ? float(v["level"].GetDouble()) : 0.0f);
            }
            else
                sendTargets.push_back(std::string());
            if (unit)
                for (int k = 0; k < unit->parameterCount; ++k)
                {
                    const audiokit::PluginParameter& d = unit->parameters[k];
                    // The plugin's own default applies unless the description gives a value within
                    // the plugin's bounds. An index is added for each parameter in table order,
                    // also for those left at their default, because MixerEffectParameterIndex
                    // matches the two by position.
                    float value = d.defaultValue;
                    if (auto it = v.FindMember(d.name); it != v.MemberEnd())
                    {
                        if (!it->value.IsNumber() || it->value.GetDouble() < d.min || it->value.GetDouble() > d.max)
                        {
                            error = at + "." + d.name + ": a number from " + std::to_string(d.min) + " to " + std::to_string(d.max);
                            return nullptr;
                        }
                        value = float(it->value.GetDouble());
                    }
                    e.m_ParameterIndices.push_back(int32_t(defaults.size()));
                    defaults.push_back(value);
                }
            if (e.m_Type == kMixerEffectDuckVolume)
                for (int k = 0; k < kDuckParameterCount; ++k)
                {
                    const AudioEffectParameterDefinition& d = MixerEffects::DuckVolume().parameters[k];
                    float value = d.defaultValue;
                    if (auto it = v.FindMember(d.name); it != v.MemberEnd())
                    {
                        if (!it->value.IsNumber() || it->value.GetDouble() < d.min || it->value.GetDouble() > d.max)
                        {
                            error = at + "." + d.name + ": a number from " + std::to_string(d.min) + " to " + std::to_string(d.max);
                            return nullptr;
                        }
                        value = float(it->value.GetDouble());
                    }
                    e.m_ParameterIndices.push_back(int32_t(defaults.size()));
                    defaults.push_back(value);
                }
            effects.push_back(e);
        }
    // Targets are resolved only after all effects are read, so a send may feed an effect listed
    // after it. An unknown name leaves the target negative, and the type check then admits only
    // Duck Volume and Receive.
    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i].m_Type == kMixerEffectSend)
        {
            for (size_t k = 0; k < effects.size(); ++k)
                if (effects[k].m_Name == sendTargets[i].c_str())
                    effects[i].m_SendTarget = int32_t(k);
            const int32_t t = effects[i].m_SendTarget;
            if (t < 0 || (effects[size_t(t)].m_Type != kMixerEffectDuckVolume && effects[size_t(t)].m_Type != kMixerEffectReceive))
            {
                error = "field effects[" + std::to_string(i) + "].target: names no Duck Volume or Receive of the mixer";
                return nullptr;
            }
        }
    auto findEffect = [&effects](const std::string& n) {
        for (size_t i = 0; i < effects.size(); ++i)
            if (effects[i].m_Name == n.c_str())
                return int(i);
        return -1;
    };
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
        // Snapshots are found by name and their objects hashed from it: a second of one name could never be reached.
        for (const AudioMixerSnapshotRecord& earlier : snapshots)
            if (earlier.m_Name == v["name"].GetString())
            {
                error = at + ".name: '" + std::string(v["name"].GetString()) + "' names an earlier snapshot too";
                return nullptr;
            }
        AudioMixerSnapshotRecord snapshot;
        snapshot.m_Name = v["name"].GetString();
        // Each snapshot starts as a full copy of the defaults and replaces only the values it
        // names. All snapshots thus have the same length and the same index for a given setting,
        // and a group or effect that is not mentioned keeps its default.
        snapshot.m_Values = defaults;
        for (const char* field : {"volumes", "pitches"})
        {
            auto it = v.FindMember(field);
            if (it == v.MemberEnd())
                continue;
            if (!it->value.IsObject())
            {
                error = at + "." + field + ": an object of group names and values";
                return nullptr;
            }
            for (auto m = it->value.MemberBegin(); m != it->value.MemberEnd(); ++m)
            {
                const int g = findGroup(m->name.GetString());
                if (g < 0 || !m->value.IsNumber())
                {
                    error = at + "." + field + "." + m->name.GetString() + (g < 0 ? ": names no group" : ": not a number");
                    return nullptr;
                }
                // The first letter of the field tells "volumes" from "pitches". With 2 groups, a
                // pitch for the second one goes to index 3.
                const size_t index = size_t(field[0] == 'v' ? records[size_t(g)].m_VolumeIndex : records[size_t(g)].m_PitchIndex);
                snapshot.m_Values[index] = float(m->value.GetDouble());
            }
        }
        if (auto it = v.FindMember("effects"); it != v.MemberEnd())
        {
            if (!it->value.IsObject())
            {
                error = at + ".effects: an object of effect names and their settings";
                return nullptr;
            }
            for (auto m = it->value.MemberBegin(); m != it->value.MemberEnd(); ++m)
            {
                const int e = findEffect(m->name.GetString());
                if (e < 0 || !m->value.IsObject())
                {
                    error = at + ".effects." + m->name.GetString() + (e < 0 ? ": names no effect" : ": an object of settings");
                    return nullptr;
                }
                for (auto p = m->value.MemberBegin(); p != m->value.MemberEnd(); ++p)
                {
                    // Filled by the lookup for a plugin's setting only, which lets the bounds
                    // check below use the same limits as the effect's own description.
                    const audiokit::PluginParameter* range = nullptr;
                    const int index = MixerEffectParameterIndex(effects[size_t(e)], p->name.GetString(), &range);
                    if (index < 0 || !p->value.IsNumber())
                    {
                        error = at + ".effects." + m->name.GetString() + "." + p->name.GetString() + (index < 0 ? ": the effect has no such setting" : ": not a number");
                        return nullptr;
                    }
                    if (range && (p->value.GetDouble() < range->min || p->value.GetDouble() > range->max))
                    {
                        error = at + ".effects." + m->name.GetString() + "." + p->name.GetString() + ": a number from " + std::to_string(range->min) + " to " +
                                std::to_string(range->max);
                        return nullptr;
                    }
                    snapshot.m_Values[size_t(index)] = float(p->value.GetDouble());
                }
            }
        }
        if (auto it = v.FindMember("transitions"); it != v.MemberEnd())
        {
            if (!it->value.IsObject())
            {
                error = at + ".transitions: an object of group names and curves";
                return nullptr;
            }
            for (auto m = it->value.MemberBegin(); m != it->value.MemberEnd(); ++m)
            {
                const int g = findGroup(m->name.GetString());
                int type = -1;
                // A value that is not a string never enters the loop, so it ends up as type -1 and
                // gets the same message as an unknown curve name.
                for (int k = 0; k < 6 && m->value.IsString(); ++k)
                    if (std::string(m->value.GetString()) == kMixerTransitionNames[k])
                        type = k;
                if (g < 0 || type < 0)
                {
                    error = at + ".transitions." + m->name.GetString() +
                            (g < 0 ? ": names no group" : ": not linear, smoothstep, squared, squareroot, jumpAtStart or jumpAtEnd");
                    return nullptr;
                }
                // The two lists are parallel: entry i of one is the curve for the value index in
                // entry i of the other. Only the volume of the named group gets a curve here.
                snapshot.m_TransitionTypes.push_back(type);
                snapshot.m_TransitionIndices.push_back(records[size_t(g)].m_VolumeIndex);
            }
        }
        snapshots.push_back(snapshot);
    }
    // Without the field the mixer starts in its first snapshot. With the field, a value that is
    // not a string or matches no name stays at -1 and is refused.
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
            if (!x.IsObject() || !x.HasMember("name") || !x["name"].IsString())
            {
                error = at + ": a name and a group or an effect";
                return nullptr;
            }
            // An exposed parameter is a public name for one index in the list of values. Each way
            // of failing to find it sets -1, so one check below covers them all. An entry with
            // both a group and an effect is read as a group.
            AudioMixerExposedRecord r;
            r.m_Name = x["name"].GetString();
            if (x.HasMember("group") && x["group"].IsString())
            {
                // A group's volume, or with "parameter": "Pitch" its pitch.
                const int g = findGroup(x["group"].GetString());
                const std::string parameter = x.HasMember("parameter") && x["parameter"].IsString() ? x["parameter"].GetString() : "Volume";
                if (g < 0 || (parameter != "Volume" && parameter != "Pitch"))
                    r.m_Index = -1;
                else
                    r.m_Index = parameter == "Pitch" ? records[size_t(g)].m_PitchIndex : records[size_t(g)].m_VolumeIndex;
            }
            else if (x.HasMember("effect") && x["effect"].IsString() && x.HasMember("parameter") && x["parameter"].IsString())
            {
                const int fx = findEffect(x["effect"].GetString());
                r.m_Index = fx < 0 ? -1 : MixerEffectParameterIndex(effects[size_t(fx)], x["parameter"].GetString());
            }
            else
                r.m_Index = -1;
            if (r.m_Index < 0)
            {
                error = at + ": names no group volume or pitch or effect setting";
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
    mixer->m_Effects = effects;
    mixer->m_Snapshots = snapshots;
    mixer->m_Exposed = exposed;
    mixer->m_StartSnapshot = start;
    if (!flag(doc, "enableSuspend", mixer->m_EnableSuspend))
    {
        error = "field enableSuspend: true or false";
        return nullptr;
    }
    if (auto it = doc.FindMember("suspendThreshold"); it != doc.MemberEnd())
    {
        if (!it->value.IsNumber() || !std::isfinite(it->value.GetDouble()) || it->value.GetDouble() > 0 || it->value.GetDouble() < -200)
        {
            error = "field suspendThreshold: a level in dB from -200 to 0";
            return nullptr;
        }
        mixer->m_SuspendThreshold = float(it->value.GetDouble());
    }
    if (auto it = doc.FindMember("updateMode"); it != doc.MemberEnd())
    {
        if (!it->value.IsString() || (std::string(it->value.GetString()) != "scaled" && std::string(it->value.GetString()) != "unscaled"))
        {
            error = "field updateMode: scaled or unscaled";
            return nullptr;
        }
        mixer->m_UpdateMode = std::string(it->value.GetString()) == "scaled" ? 0 : 1;
    }
    if (auto it = doc.FindMember("output"); it != doc.MemberEnd())
    {
        const std::string path = it->value.IsString() ? it->value.GetString() : "";
        // The last slash parts the mixer's path from the group:
        // "Assets/Resources/Main.mixer.json/Music" gives the group "Music". The number 17 is the
        // length of "Assets/Resources/". Only the form is checked here, since the other mixer may
        // not be built yet.
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || path.compare(0, 17, "Assets/Resources/") != 0 || !IsMixerDescription(path.substr(0, slash)) ||
            slash + 1 == path.size())
        {
            error = "field output: a mixer group, as \"Assets/Resources/<mixer>.mixer.json/<group>\"";
            return nullptr;
        }
        if (output)
            *output = path;
    }
    // Checks the assembled mixer as a whole, before any group or snapshot objects are produced for
    // it. An empty string means nothing was found.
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
        // The object holds only its mixer and its index, so it must be made in the order of
        // m_Groups; the settings stay in the mixer's record.
        group->m_AudioMixer = mixer;
        group->m_GroupIndex = int32_t(i);
        groups.push_back(group);
    }
    // Each snapshot as an object too: scripts find them by name and blend toward them.
    for (const AudioMixerSnapshotRecord& record : snapshots)
    {
        auto* snapshot = static_cast<AudioMixerSnapshot*>(file.Produce(ClassID(AudioMixerSnapshot), localIdentifier++));
        if (!snapshot)
        {
            error = "the mixer's snapshots cannot be made";
            return nullptr;
        }
        snapshot->SetName(record.m_Name.c_str());
        snapshot->m_AudioMixer = mixer;
        // From the names, so a build is the same bytes every time.
        const std::string key = name + "/" + record.m_Name.c_str();
        for (uint32_t word = 0; word < 4; ++word)
        {
            // An FNV-1a hash of "<mixer>/<snapshot>", run four times to fill the four words of the
            // identifier. The word number alters the starting value, so the words differ for the
            // same key; word 0 starts from the plain FNV value. Renaming the mixer or the snapshot
            // changes the identifier.
            uint32_t h = 2166136261u ^ (word * 0x9E3779B9u);
            for (const char c : key)
                h = (h ^ uint8_t(c)) * 16777619u;
            snapshot->m_SnapshotID.data[word] = h;
        }
        // Added in the order of m_Snapshots, so an index means the same snapshot in both lists.
        mixer->m_SnapshotObjects.push_back(snapshot);
    }
    return mixer;
}

// Works in two passes, because a chain can be followed only when all outputs are set. An error in
// either pass leaves the outputs set so far in place. `findGroup` takes the full path, as reported
// by BuildAudioMixerFromDescription, and returns null for an unknown one.
bool RouteMixerOutputs(const std::vector<MixerOutputRequest>& requests, const std::function<AudioMixerGroup*(const std::string&)>& findGroup,
                       std::string& error)
{
    for (const MixerOutputRequest& request : requests)
    {
        AudioMixerGroup* group = findGroup(request.path);
        if (!group)
        {
            error = request.file + ": field output: no mixer group " + request.path;
            return false;
        }
        request.mixer->m_OutputGroup = group;
    }
    // Every chain of outputs ends at a mixer playing into the device; one that comes back never would.
    for (const MixerOutputRequest& request : requests)
    {
        AudioMixer* at = request.mixer;
        // Ends the walk when it runs into a cycle that does not contain the starting mixer. If C
        // plays into A, and A and B play into each other, the walk from C visits C, A and B and
        // stops at A again without an error; the request of A then reports the cycle.
        std::set<AudioMixer*> seen;
        while (at && seen.insert(at).second)
        {
            AudioMixerGroup* next = at->m_OutputGroup;
            at = next ? static_cast<AudioMixer*>(next->m_AudioMixer) : nullptr;
            // Tested after the step, so the start itself does not count, but a mixer that plays
            // into one of its own groups is caught on the first round.
            if (at == request.mixer)
            {
                error = request.file + ": field output: " + request.path + " plays back into this mixer";
                return false;
            }
        }
    }
    return true;
}
