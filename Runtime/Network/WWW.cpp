#include "Runtime/Network/WWW.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Files/WWWBundleStream.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/BackgroundJobQueue.h"
#include "Runtime/Network/WWWCached.h"
#include "Runtime/Network/iPhoneWWW.h"

namespace
{
std::atomic<size_t> g_LiveDownloads{0};
// Cached downloads still working (main thread only).
WWWCached* g_FirstCached = nullptr;

void CancelAndRelease(void* data)
{
    WWW* www = static_cast<WWW*>(data);
    www->Cancel();
    www->Release(false);
}
} // namespace

WWW::WWW(const std::string& url) : m_Url(url)
{
    g_LiveDownloads.fetch_add(1, std::memory_order_relaxed);
}

WWW::~WWW()
{
    g_LiveDownloads.fetch_sub(1, std::memory_order_relaxed);
}

size_t WWW::GetLiveCount()
{
    return g_LiveDownloads.load(std::memory_order_relaxed);
}

WWW* WWW::Create(const std::string& url, const void* postData, int64_t postLength, const WWWHeaderMap& headers)
{
    return new iPhoneWWW(url, postData, postLength, headers);
}

void WWW::Release(bool cancel)
{
    // A cached download lives on the main thread; its transfer is stopped there.
    if (cancel && GetKind() != kWWWKindCached)
    {
        BackgroundJobQueue* queue = GetBackgroundJobQueue();
        if (queue && queue->ScheduleJob(&CancelAndRelease, this))
            return;
        Cancel();
    }
    else if (cancel)
        Cancel();
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

size_t WWW::ReadData(uint64_t at, void* out, size_t size) const
{
    // A download without a ranged read of its own: from a copy of everything.
    const std::vector<uint8_t> data = CopyData();
    if (at >= data.size())
        return 0;
    const size_t n = size_t(std::min<uint64_t>(size, data.size() - at));
    std::memcpy(out, data.data() + at, n);
    return n;
}

bool WWW::CheckDataUsable()
{
    std::string error;
    if (!GetError(&error))
        return true;
    if (GetKind() == kWWWKindCached)
        ErrorString(FormatString("You are trying to load data from a www stream which had the following error when downloading.\n%s", error.c_str()).c_str());
    return false;
}

void WWW::UpdateAll()
{
    // Each step may finish (and unlink) the download it runs; the next one is taken first.
    for (WWWCached* c = g_FirstCached; c;)
    {
        WWWCached* next = c->m_NextLive;
        c->Retain();
        c->Update();
        c->Release();
        c = next;
    }
}

// ---- the live list of cached downloads

void LinkCachedDownload(WWWCached* c)
{
    c->m_NextLive = g_FirstCached;
    if (g_FirstCached)
        g_FirstCached->m_PrevLive = c;
    g_FirstCached = c;
}

void UnlinkCachedDownload(WWWCached* c)
{
    if (c->m_PrevLive)
        c->m_PrevLive->m_NextLive = c->m_NextLive;
    else if (g_FirstCached == c)
        g_FirstCached = c->m_NextLive;
    if (c->m_NextLive)
        c->m_NextLive->m_PrevLive = c->m_PrevLive;
    c->m_PrevLive = c->m_NextLive = nullptr;
}

AssetBundle* GetAssetBundleFromDownload(WWW& www)
{
    if (!www.CheckDataUsable())
        return nullptr;
    www.WaitUntilDone();
    // A failure that came while waiting is reported the same way.
    if (!www.CheckDataUsable())
        return nullptr;
    if (www.GetKind() == kWWWKindCached)
        return www.GetCachedAssetBundle();
    WWWBundleStream* stream = www.GetBundleStream();
    if (!stream)
        return nullptr;
    stream->CompleteIfReady();
    Object* o = FindObjectOrLoad(stream->TakeAssetBundle());
    return o && o->Is<AssetBundle>() ? static_cast<AssetBundle*>(o) : nullptr;
}
