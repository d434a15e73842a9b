#include "Runtime/Audio/sound/SoundManager.h"

SoundManager::~SoundManager()
{
    for (auto& s : m_Sounds)
        s.second.sound->release();
}

audiokit::Sound* SoundManager::GetSound(const std::string& path, uint64_t offset, uint64_t size, int subsound, uint32_t mode, int* result)
{
    const Key key(path, offset, size, subsound);
    auto it = m_Sounds.find(key);
    if (it != m_Sounds.end())
    {
        ++it->second.users;
        if (result)
            *result = audiokit::kOk;
        return it->second.sound;
    }
    audiokit::CreateSoundInfo info;
    info.fileOffset = offset;
    info.length = size;
    info.subsound = subsound;
    audiokit::Sound* sound = nullptr;
    const int r = m_System.createSound(path.c_str(), mode, &info, &sound);
    if (result)
        *result = r;
    if (r != audiokit::kOk)
        return nullptr;
    m_Sounds[key] = Entry{sound, 1};
    return sound;
}

void SoundManager::Release(audiokit::Sound* sound)
{
    for (auto it = m_Sounds.begin(); it != m_Sounds.end(); ++it)
        if (it->second.sound == sound)
        {
            if (--it->second.users <= 0)
            {
                sound->release();
                m_Sounds.erase(it);
            }
            return;
        }
}
