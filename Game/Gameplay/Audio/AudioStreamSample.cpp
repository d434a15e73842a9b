/*
 * Fetches a clip in one of two ways and plays it while it downloads. Start opens either the web
 * request or the legacy object, and whether m_Www is null tells the Download helpers which one to
 * ask. Update then polls each frame: it notes the download's end, starts the source, records when
 * it is first seen playing and later sends the release request, each step latched by a flag or
 * field so that it happens once. OnDestroy disposes the requests that were made.
 */
#include "Game/Gameplay/Audio/AudioStreamSample.h"

#include <cmath>

#include "Game/Base/GameLog.h"
#include "ScriptApi/AudioSettings.h"

namespace Game
{
using OrvanEngine::Ref;
using OrvanEngine::String;
namespace net = OrvanEngine::Networking;

long long AudioStreamSample::SampleNow() const
{
    return static_cast<long long>(
        std::floor(OrvanEngine::AudioSettings::get_dspTime() * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5));
}

void AudioStreamSample::Start()
{
    m_Source = GetComponent<OrvanEngine::AudioSource>();
    const std::string address = url.IsNullReference() ? std::string() : OrvanEngine::ToUTF8(url);
    // Leaving here keeps both download objects null, which is what makes Update return at its
    // first test.
    if (address.empty() || m_Source.IsNullReference())
    {
        Log("Audio stream: no address or no source");
        return;
    }
    if (legacy)
    {
        m_Www = OrvanEngine::New<OrvanEngine::WWW>(url);
        return;
    }
    m_Handler = OrvanEngine::New<net::DownloadHandlerAudioClip>(url, audioType);
    // Has to be set before Send, so that the handler can give a clip while bytes are still coming
    // in.
    m_Handler->set_streamAudio(true);
    m_Request = OrvanEngine::New<net::OrvanWebRequest>(url, String::New("GET"), Ref<net::DownloadHandler>(m_Handler), nullptr);
    m_Request->Send();
}

bool AudioStreamSample::DownloadDone() const
{
    // One of the two objects must exist by now; Update makes sure of that before it calls this or
    // the other helpers.
    return m_Www.IsNullReference() ? m_Request->get_isDone() : m_Www->get_isDone();
}

float AudioStreamSample::DownloadProgress() const
{
    return m_Www.IsNullReference() ? m_Request->get_downloadProgress() : m_Www->get_progress();
}

std::string AudioStreamSample::DownloadError() const
{
    if (m_Www.IsNullReference())
        return m_Request->get_isError() ? OrvanEngine::ToUTF8(m_Request->get_error()) : std::string();
    const Ref<String> error = m_Www->get_error();
    return error.IsNullReference() ? std::string() : OrvanEngine::ToUTF8(error);
}

// The handler keeps its one clip; the legacy download makes a new one each ask, so it is asked once.
Ref<OrvanEngine::AudioClip> AudioStreamSample::DownloadClip()
{
    if (m_Www.IsNullReference())
        return m_Handler->get_audioClip();
    if (m_LegacyClip.IsNullReference() && !m_LegacyAsked)
    {
        // Marks the ask itself and not its result, so a null answer is kept as well.
        m_LegacyAsked = true;
        m_LegacyClip = m_Www->GetAudioClip(true, false, audioType);
    }
    return m_LegacyClip;
}

void AudioStreamSample::Update()
{
    if (m_Request.IsNullReference() && m_Www.IsNullReference())
        return;
    // The end is looked at first: a download failing before its first bytes gave no clip to wait for.
    if (!m_Complete && DownloadDone())
    {
        m_Complete = true;
        const std::string error = DownloadError();
        if (!error.empty())
            Log("Audio stream: the download failed: " + error);
        else
            Log("Audio stream: download complete at sample " + std::to_string(SampleNow()));
    }
    if (!m_Started)
    {
        const Ref<OrvanEngine::AudioClip> clip = DownloadClip();
        if (clip.IsNullReference())
        {
            // No clip is normal while the download runs; it is final, and logged, only once the
            // download has ended.
            if (m_Complete && !m_GaveUp)
            {
                m_GaveUp = true;
                Log("Audio stream: no clip came from the download");
            }
            return;
        }
        // The frame clock does not wait for the network: a clip started on part of what the
        // sender meant to arrive together would run dry inside it.
        if (!m_Complete && DownloadProgress() < playAfterProgress)
            return;
        // With playAfterProgress at 0.25 this is reached at a quarter of the download, or at its
        // end whatever the progress says.
        m_Started = true;
        m_Source->set_clip(clip);
        m_Source->Play();
        Log("Audio stream: play asked at sample " + std::to_string(SampleNow()));
    }
    // The time counts from the first frame the source reports playing, not from the Play call; -1
    // means not yet.
    if (m_PlayingSince < 0 && m_Source->get_isPlaying())
        m_PlayingSince = OrvanEngine::AudioSettings::get_dspTime();
    // A non-null m_Release also marks the request as sent. Playing since 2.0 with releaseAfter
    // 0.5, it goes out in the first frame at 2.5 or later; a null or empty releaseUrl turns it
    // off.
    if (m_Release.IsNullReference() && m_PlayingSince >= 0 && !releaseUrl.IsNullReference() && !OrvanEngine::ToUTF8(releaseUrl).empty() &&
        OrvanEngine::AudioSettings::get_dspTime() - m_PlayingSince >= releaseAfter)
    {
        m_Release = net::OrvanWebRequest::Get(releaseUrl);
        m_Release->Send();
        Log("Audio stream: asked for the rest at sample " + std::to_string(SampleNow()));
    }
}

void AudioStreamSample::OnDestroy()
{
    if (!m_Request.IsNullReference())
        m_Request->Dispose();
    if (!m_Www.IsNullReference())
        m_Www->Dispose();
    if (!m_Release.IsNullReference())
        m_Release->Dispose();
}
} // namespace Game
