#pragma once
// The streamed-clip sample: fetches a clip (WAV or MPEG, by `audioType`) with the web
// request's audio-clip handler, or with `legacy` through the legacy download object, and
// plays it on its own source while the bytes still arrive, from when `playAfterProgress`
// of the download is in (0: at once). Once half a second
// of it has played it asks `releaseUrl`, which lets the server send the rest; it
// logs the audio samples of both moments and of the download's end.
#include <string>

#include "ScriptApi/AudioSource.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/OrvanWebRequest.h"
#include "ScriptApi/WWW.h"

namespace Game
{
class AudioStreamSample : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::String> url;
    OrvanEngine::Ref<OrvanEngine::String> releaseUrl;
    float releaseAfter = 0.5f;   // seconds of the clip heard
    int32_t audioType = 20;      // the handler's type: 20 WAV, 13 MPEG
    bool legacy = false;
    float playAfterProgress = 0.0f;   // the download's progress the play waits for
    void Start();
    void Update();
    void OnDestroy();

private:
    long long SampleNow() const;
    bool DownloadDone() const;
    float DownloadProgress() const;
    std::string DownloadError() const;
    OrvanEngine::Ref<OrvanEngine::AudioClip> DownloadClip();
    OrvanEngine::Ref<OrvanEngine::Networking::DownloadHandlerAudioClip> m_Handler;
    OrvanEngine::Ref<OrvanEngine::Networking::OrvanWebRequest> m_Request;
    OrvanEngine::Ref<OrvanEngine::WWW> m_Www;
    OrvanEngine::Ref<OrvanEngine::AudioClip> m_LegacyClip;
    OrvanEngine::Ref<OrvanEngine::Networking::OrvanWebRequest> m_Release;
    OrvanEngine::Ref<OrvanEngine::AudioSource> m_Source;
    double m_PlayingSince = -1;
    bool m_Started = false;
    bool m_Complete = false;
    bool m_GaveUp = false;
    bool m_LegacyAsked = false;
};
} // namespace Game
