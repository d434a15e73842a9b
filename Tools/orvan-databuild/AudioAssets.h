#pragma once
// Sounds described in the assets: "<Name>.sound.json" under Assets/Resources is
// synthesised into one sub-sound of the build's sound bank ("audio.bank" beside
// the data files) and becomes an AudioClip naming its bank region and sub-sound:
//   {"waveform": "sine" | "square" | "saw" | "noise", "frequency": Hz, "duration": s,
//    "amplitude": 0..1, "envelope": {"attack": s, "release": s}, "channels": 1 | 2,
//    "rate": 8000..96000, "loadType": 0 | 1 | 2, "loop": bool}
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class AudioClip;
class AudioMixer;
class AudioMixerGroup;
class SerializedFileBuilder;

extern const char* const kSoundBankFile;

struct SoundBankBuilder
{
    std::vector<std::pair<std::string, std::pair<int, std::vector<uint8_t>>>> sounds;
    std::vector<AudioClip*> clips;
    // Writes the bank into the data folder and gives every clip the bank's size.
    bool Write(const std::string& dataFolder, std::string& error);
};

bool IsSoundDescription(const std::string& relativePath);
// Null with the field and the reason in `error` when the description is refused.
AudioClip* BuildAudioClipFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                         SoundBankBuilder& bank, std::string& error);
// The samples a description makes (interleaved), for the builder and its tests.
bool SynthesiseSound(const std::string& json, std::vector<float>& samples, int& channels, int& rate, std::string& error);

// A mixer described as "<Name>.mixer.json":
//   {"groups": [{"name": "Master"}, {"name": "Music", "parent": "Master"}, ...],
//    "snapshots": [{"name": "Normal", "volumes": {"Music": -6}}, ...] (dB, groups not named at 0),
//    "startSnapshot": "Normal", "exposed": [{"name": "MusicVolume", "group": "Music"}]}
// becomes an AudioMixer and one AudioMixerGroup per group (at the following local
// identifiers), the groups in `groups`. A tree, snapshot or name the mixer's own
// check refuses stops the build. "output" names another mixer's group the mixer plays
// into ("Assets/Resources/Audio/Main.mixer.json/Music"), handed back in `output` for
// RouteMixerOutputs once every mixer is built.
bool IsMixerDescription(const std::string& relativePath);
AudioMixer* BuildAudioMixerFromDescription(SerializedFileBuilder& file, int64_t& localIdentifier, const std::string& name, const std::string& json,
                                           std::vector<AudioMixerGroup*>& groups, std::string& error, std::string* output = nullptr);

struct MixerOutputRequest
{
    AudioMixer* mixer = nullptr;
    std::string path;   // the group's asset path
    std::string file;   // the description, for messages
};
// Points each mixer at the group it names; a group that does not exist, or a chain of
// outputs coming back to a mixer, stops the build with the file and field.
bool RouteMixerOutputs(const std::vector<MixerOutputRequest>& requests, const std::function<AudioMixerGroup*(const std::string&)>& findGroup,
                       std::string& error);
