/*
 * Carries out the server request layer's needs with engine downloads and the app's registries.
 * StartGet and StartPost each start a download and wrap it in an object that hands back its error,
 * bytes and headers as standard C++ types. The remaining methods pass addresses, ids, log lines,
 * reachability and server time between the request layer and the context, hub and clock. Registry
 * entries are looked up at each call and may be absent, in which case text comes back empty and
 * hub notices are dropped.
 */
#include "Game/AppServices/AppServerServices.h"

#include <strings.h>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/BuildConfig.h"
#include "ScriptApi/WWW.h"

namespace Game::App
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::String;

// Owns the engine download until Dispose, which also runs from the destructor and may be called
// twice. A null m_Www marks the released state, so each reader tests it before touching the
// download.
class LegacyWebDownload final : public IWebDownload
{
public:
    explicit LegacyWebDownload(Ref<OrvanEngine::WWW> www) : m_Www(std::move(www)) {}
    ~LegacyWebDownload() override { Dispose(); }
    Ref<OrvanEngine::ScriptObject> GetYield() override { return m_Www; }
    NullableText GetError() const override
    {
        // A released download reports an error, so it cannot be mistaken for one that succeeded;
        // no value means the engine reported none.
        if (!m_Www)
            return std::string("The download was released.");
        const Ref<String> error = m_Www->get_error();
        if (error.IsNullReference())
            return std::nullopt;
        return OrvanEngine::ToUTF8(error);
    }
    std::vector<uint8_t> GetBytes() const override
    {
        // The bytes are copied out, so they stay valid after Dispose.
        std::vector<uint8_t> bytes;
        if (!m_Www)
            return bytes;
        const Ref<OrvanEngine::Array<uint8_t>> data = m_Www->get_bytes();
        if (!data.IsNullReference())
            bytes.assign(data->begin(), data->end());
        return bytes;
    }
    const OrderedDict<std::string, std::string>* GetHeaders() const override
    {
        if (!m_Www)
            return nullptr;
        // The header text is parsed at the first call only, and later calls return that same
        // result. The pointer leads to a member, so it must not outlive this object.
        if (!m_HeadersRead)
        {
            m_HeadersRead = true;
            ReadHeaders(OrvanEngine::ToUTF8(m_Www->get_responseHeadersString()));
        }
        return m_Headers.Count() > 0 ? &m_Headers : nullptr;
    }
    std::string Describe() const override { return m_Www ? "download of " + OrvanEngine::ToUTF8(m_Www->get_url()) : "released download"; }
    void Dispose() override
    {
        if (m_Www)
            m_Www->Dispose();
        m_Www = nullptr;
    }

private:
    // Names as the server's requests read them, whatever case the server sent.
    void ReadHeaders(const std::string& text) const
    {
        // Takes the text line by line. A line of Content-Type: text/plain with a trailing carriage
        // return gives the name Content-Type and the value text/plain. A status line such as
        // HTTP/1.1 200 OK has no colon and is passed over, as is a line that starts with one.
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0)
                continue;
            std::string name = line.substr(0, colon);
            size_t v = colon + 1;
            while (v < line.size() && (line[v] == ' ' || line[v] == '\t'))
                ++v;
            // Only these two names are brought to their constant's spelling, so an exact lookup
            // finds them; other names keep the server's case.
            for (const char* known : {server_detail::kServerTimeHeader, server_detail::kStatusHeader})
                if (strcasecmp(name.c_str(), known) == 0)
                    name = known;
            // The first value wins when a name comes again. Testing after the renaming also
            // catches the two known names sent in differing case.
            if (!m_Headers.ContainsKey(name))
                m_Headers.Add(name, line.substr(v));
        }
    }
    Ref<OrvanEngine::WWW> m_Www;
    mutable bool m_HeadersRead = false;
    mutable OrderedDict<std::string, std::string> m_Headers;
};

// Builds a new dictionary for each request, so no two downloads share one. GET requests carry the
// content type too.
Ref<OrvanEngine::StringDictionary> RequestHeaders()
{
    Ref<OrvanEngine::StringDictionary> headers = OrvanEngine::New<OrvanEngine::StringDictionary>();
    headers->set_Item(String::New("Content-Type"), String::New(AppServerServices::kContentType));
    headers->set_Item(String::New(AppServerServices::kVersionHeader), String::New(BuildConfig::VersionText));
    return headers;
}
} // namespace

std::shared_ptr<IWebDownload> AppServerServices::StartGet(const std::string& url)
{
    // A GET as the legacy download makes it: no body; the version header rides along.
    return std::make_shared<LegacyWebDownload>(OrvanEngine::New<OrvanEngine::WWW>(String::New(url), Ref<OrvanEngine::Array<uint8_t>>(), RequestHeaders()));
}

std::shared_ptr<IWebDownload> AppServerServices::StartPost(const std::string& url, const std::vector<uint8_t>& body)
{
    // The body is copied into an engine array, so the caller's vector may go once this returns. An
    // empty body still gives an array of length 0, unlike the null reference StartGet passes.
    Ref<OrvanEngine::Array<uint8_t>> data = OrvanEngine::New<OrvanEngine::Array<uint8_t>>(static_cast<int32_t>(body.size()));
    std::copy(body.begin(), body.end(), data->begin());
    return std::make_shared<LegacyWebDownload>(OrvanEngine::New<OrvanEngine::WWW>(String::New(url), data, RequestHeaders()));
}

std::string AppServerServices::GetBaseUrl()
{
    // Without an environment the request goes nowhere and fails as a transfer:
    // a caller that only shows the address gets an empty one.
    const std::shared_ptr<ApiContext>& api = Registry::Api();
    const std::shared_ptr<EnvironmentSelector>& environment = Registry::Environment();
    // The environment is only tested here, for being present and having a current choice; the
    // address itself comes from the context.
    if (!api || !environment || !environment->Current)
        return std::string();
    return api->GetApiBaseUrl();
}

std::string AppServerServices::GetUserPlaceholderValue()
{
    const std::shared_ptr<ApiContext>& api = Registry::Api();
    return api ? api->GetPlayerId() : std::string();
}

void AppServerServices::Log(const std::string& line) { AppLog::Write(line); }

// Shipped builds set no sink: a request's text lines would be built only to be dropped.
bool AppServerServices::Logs() const { return static_cast<bool>(AppLog::Sink()); }

void AppServerServices::RaiseServerReachable(bool reachable)
{
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->set_SyncState(reachable);
}

void AppServerServices::RaiseServerTimeSynced()
{
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->ServerTimeReceived.Raise();
}

void AppServerServices::SyncServerClock(int64_t unixSeconds) { ServiceRegistry::Clock().SetServerTime(unixSeconds); }
} // namespace Game::App
