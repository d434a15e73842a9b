#pragma once
// The sounds the clips opened, shared by resource: one kit sound per data file
// region and sub-sound, released when its last clip lets go or the kit closes.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "Platform/AudioKit/AudioKit.h"

class SoundManager
{
public:
    explicit SoundManager(audiokit::System& system) : m_System(system) {}
    ~SoundManager();

    // The sound of a region (opened on first use), or null with the kit's result.
    audiokit::Sound* GetSound(const std::string& path, uint64_t offset, uint64_t size, int subsound, uint32_t mode, int* result);
    void Release(audiokit::Sound* sound);
    void Update() {}
    size_t GetSoundCount() const { return m_Sounds.size(); }

private:
    typedef std::tuple<std::string, uint64_t, uint64_t, int> Key;
    struct Entry
    {
        audiokit::Sound* sound;
        int users;
    };
    audiokit::System& m_System;
    std::map<Key, Entry> m_Sounds;
};
