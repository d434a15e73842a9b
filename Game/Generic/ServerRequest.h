#pragma once
// One web exchange with the game's server, decoded into T (a JSON record, or
// the raw text when T is std::string), and a lazily made single instance.
//
// A static entry point starts the download and gives a request whose Routine
// the caller runs to its end inside its own coroutine (yielding what it
// yields); then IsSuccess tells Result from Error / ErrorInfo. The request
// counts its traffic, synchronises the server clock from the response's time
// header and tells the app services whether the server answered.
//
// The app services, the downloads and the cipher are reached through
// ServerServices (the smallest interface the app services implement).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "ScriptApi/System.h"

namespace Game
{
// A download in flight (the engine's legacy download object).
class IWebDownload
{
public:
    virtual ~IWebDownload() = default;
    // What a routine yields while it waits: the engine resumes it when done.
    virtual OrvanEngine::Ref<OrvanEngine::ScriptObject> GetYield() = 0;
    // The transport's error text; none when the exchange went through.
    virtual NullableText GetError() const = 0;
    virtual std::vector<uint8_t> GetBytes() const = 0;
    // The response headers, or none.
    virtual const OrderedDict<std::string, std::string>* GetHeaders() const = 0;
    // The download's own text form (for the log).
    virtual std::string Describe() const = 0;
    virtual void Dispose() = 0;
};

struct TrafficCounters
{
    float kilobytesSent = 0;
    float kilobytesReceived = 0;
};

class IServerServices
{
public:
    virtual ~IServerServices() = default;
    virtual std::shared_ptr<IWebDownload> StartGet(const std::string& url) = 0;
    virtual std::shared_ptr<IWebDownload> StartPost(const std::string& url, const std::vector<uint8_t>& body) = 0;
    virtual std::string GetBaseUrl() = 0;
    virtual std::string GetUserPlaceholderValue() = 0;
    virtual bool EncryptRequests() = 0;
    // The cipher's Base64 text of the plain text.
    virtual std::string EncryptText(const std::string& plain) = 0;
    virtual void Log(const std::string& line) = 0;
    // False where the log keeps nothing: the lines of every request are then not even built.
    virtual bool Logs() const { return true; }
    virtual void RaiseServerReachable(bool reachable) = 0;
    virtual void RaiseServerTimeSynced() = 0;
    virtual void SyncServerClock(int64_t unixSeconds) = 0;
    virtual TrafficCounters& Traffic() = 0;
};

struct ServerServices
{
    static std::shared_ptr<IServerServices>& Current();
};

#define GAME_SERVER_STATUS(X) X(Online, 0) X(Maintenance, 1) X(UpdateRequired, 2) X(Blocked, 3)
GAME_ENUM(ServerStatus, "Game.ServerStatus", false, GAME_SERVER_STATUS)

struct ServerErrorInfo
{
    int32_t Code = 0;
    std::string Title;
    std::string Message;
    std::string Detail;
    static void Describe(JsonFields<ServerErrorInfo>& f)
    {
        f("code", &ServerErrorInfo::Code)("title", &ServerErrorInfo::Title)("message", &ServerErrorInfo::Message)("detail", &ServerErrorInfo::Detail);
    }
};
struct ServerStatusReply
{
    bool accepted = false;
    static void Describe(JsonFields<ServerStatusReply>& f) { f("accepted", &ServerStatusReply::accepted); }
};

namespace server_detail
{
constexpr const char* kUserPlaceholder = "{user}";
constexpr const char* kServerTimeHeader = "X-Server-Time";
constexpr const char* kStatusHeader = "X-Server-Status";
constexpr const char* kStatusText = "The server is not available.";
constexpr const char* kNotAcceptedText = "The server did not accept the request.";

IServerServices& Services();
float Kilobytes(size_t units);
// The header's seconds; none (with a warning naming the value) when it is no 64-bit integer.
std::optional<int64_t> ParseServerTime(const std::string& value);
// The parts of the routines that do not depend on T.
class RoutineBase : public OrvanEngine::ScriptObject, public OrvanEngine::IEnumerator, public OrvanEngine::IDisposable
{
public:
    RoutineBase(std::shared_ptr<IWebDownload> download, std::string url) : m_Download(std::move(download)), m_Url(std::move(url)) {}
    OrvanEngine::Ref<OrvanEngine::ScriptObject> get_Current() override { return m_Current; }
    void Reset() override { ThrowNotSupported(); }
    void Dispose() override { m_State = -1; }
    int32_t State() const { return m_State; }

protected:
    std::shared_ptr<IWebDownload> m_Download;
    std::string m_Url;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Current;
    std::string m_Response;
    int32_t m_State = 0;
};
} // namespace server_detail

template <class T>
class ServerRequest : public std::enable_shared_from_this<ServerRequest<T>>
{
public:
    using Ptr = std::shared_ptr<ServerRequest>;

    T Result{};
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Routine;
    bool IsSuccess() const { return !m_Error; }
    const NullableText& get_Error() const { return m_Error; }
    void set_Error(NullableText e) { m_Error = std::move(e); }
    const std::optional<ServerErrorInfo>& get_ErrorInfo() const { return m_ErrorInfo; }
    void set_ErrorInfo(std::optional<ServerErrorInfo> info) { m_ErrorInfo = std::move(info); }

    static std::string BuildUrl(const std::string& path)
    {
        IServerServices& s = server_detail::Services();
        std::string p = path;
        if (Contains(p, server_detail::kUserPlaceholder))
            p = ReplaceAll(p, server_detail::kUserPlaceholder, s.GetUserPlaceholderValue());
        return s.GetBaseUrl() + p;
    }
    static Ptr Get(const std::string& url)
    {
        IServerServices& s = server_detail::Services();
        s.Traffic().kilobytesSent += server_detail::Kilobytes(static_cast<size_t>(Utf16Length(url)));
        return Start(s.StartGet(url), url, false);
    }
    template <class Body>
    static Ptr Post(const std::string& url, const Body& body, bool encrypt)
    {
        IServerServices& s = server_detail::Services();
        std::string text = JsonWrite(body);
        if (encrypt)
        {
            s.Log("Encrypting the request body.");
            text = s.EncryptText(text);
        }
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        s.Traffic().kilobytesSent += server_detail::Kilobytes(static_cast<size_t>(Utf16Length(url)));
        s.Traffic().kilobytesSent += server_detail::Kilobytes(bytes.size());
        return Start(s.StartPost(url, bytes), url, false);
    }
    static Ptr GetFrom(const std::string& path) { return Get(BuildUrl(path)); }
    template <class Body>
    static Ptr PostTo(const std::string& path, const Body& body) { return Post(BuildUrl(path), body, false); }
    template <class Body>
    static Ptr PostConfigured(const std::string& path, const Body& body)
    {
        return Post(BuildUrl(path), body, server_detail::Services().EncryptRequests());
    }
    // A text request: no sent count, the status-reply routine.
    static Ptr GetText(const std::string& path)
    {
        const std::string url = BuildUrl(path);
        return Start(server_detail::Services().StartGet(url), url, true);
    }
    static void Log(const std::string& message) { server_detail::Services().Log(message); }

    // A time header (Unix seconds) syncs the server clock. A value that is not
    // an integer is warned about and leaves the clock as it was: the response
    // itself is still good.
    void ReadServerTime(const IWebDownload& download)
    {
        const OrderedDict<std::string, std::string>* headers = download.GetHeaders();
        if (!headers)
            return;
        const std::string* value = headers->TryGet(server_detail::kServerTimeHeader);
        if (!value)
            return;
        const std::optional<int64_t> seconds = server_detail::ParseServerTime(*value);
        if (!seconds)
            return;
        IServerServices& s = server_detail::Services();
        s.SyncServerClock(*seconds);
        s.RaiseServerTimeSynced();
    }

private:
    class JsonRoutine;
    class TextRoutine;
    static Ptr Start(std::shared_ptr<IWebDownload> download, const std::string& url, bool text)
    {
        Ptr request = std::make_shared<ServerRequest>();
        if (text)
            request->Routine = OrvanEngine::Ref<OrvanEngine::ScriptObject>(new TextRoutine(request, Deref(download ? &download : nullptr), url));
        else
            request->Routine = OrvanEngine::Ref<OrvanEngine::ScriptObject>(new JsonRoutine(request, Deref(download ? &download : nullptr), url));
        return request;
    }

    NullableText m_Error;
    std::optional<ServerErrorInfo> m_ErrorInfo;
};

// The shared first two steps; the owner is held weakly (the request holds the routine).
template <class T>
class ServerRoutineOf : public server_detail::RoutineBase
{
public:
    ServerRoutineOf(const std::shared_ptr<ServerRequest<T>>& owner, std::shared_ptr<IWebDownload> download, std::string url)
        : RoutineBase(std::move(download), std::move(url)), m_Owner(owner)
    {
    }

protected:
    // Step one yields the download; step two reads it. False when finished.
    // `keep` holds the owner for the rest of the step only: a step that raises
    // must not leave the routine holding the request that holds it.
    bool Begin(std::shared_ptr<ServerRequest<T>>& keep, ServerRequest<T>*& owner)
    {
        if (m_State == 0)
        {
            if (IServerServices& s = server_detail::Services(); s.Logs())
                s.Log("Request: " + m_Url);
            m_Current = Deref(m_Download).GetYield();
            m_State = 1;
            return false;
        }
        if (m_State != 1)
            return false;
        keep = m_Owner.lock();
        owner = &Deref(keep);
        owner->set_Error(m_Download->GetError());
        const std::vector<uint8_t> bytes = m_Download->GetBytes();
        m_Response.assign(bytes.begin(), bytes.end());
        server_detail::Services().Traffic().kilobytesReceived += server_detail::Kilobytes(bytes.size());
        return true;
    }
    void End()
    {
        m_Download->Dispose();
        m_Current = nullptr;
        m_State = -1;
    }
    std::weak_ptr<ServerRequest<T>> m_Owner;
};

template <class T>
class ServerRequest<T>::JsonRoutine final : public ServerRoutineOf<T>
{
public:
    using ServerRoutineOf<T>::ServerRoutineOf;
    bool MoveNext() override
    {
        const bool waiting = this->m_State == 0;
        std::shared_ptr<ServerRequest<T>> keep;
        ServerRequest<T>* owner = nullptr;
        if (!this->Begin(keep, owner))
            return waiting;
        IServerServices& s = server_detail::Services();
        const std::string& text = this->m_Response;
        if (owner->IsSuccess())
        {
            owner->ReadServerTime(*this->m_Download);
            if (!text.empty() && s.Logs())
                s.Log("Response: " + text);
            try
            {
                if constexpr (std::is_same_v<T, std::string>)
                    owner->Result = text;
                else
                    owner->Result = JsonRead<T>(text, true);
                s.RaiseServerReachable(true);
            }
            catch (const std::exception& e)
            {
                owner->set_Error(ErrorMessage(e));
                s.RaiseServerReachable(false);
                s.Log("The response could not be read: " + ErrorMessage(e));
            }
        }
        else
            ReadFailure(*owner, s);
        this->End();
        return false;
    }

private:
    void ReadFailure(ServerRequest<T>& owner, IServerServices& s)
    {
        const std::string& text = this->m_Response;
        const OrderedDict<std::string, std::string>* headers = this->m_Download->GetHeaders();
        const std::string* status = headers ? headers->TryGet(server_detail::kStatusHeader) : nullptr;
        if (!text.empty())
        {
            try
            {
                owner.set_ErrorInfo(JsonRead<ServerErrorInfo>(text, true));
                if (owner.get_ErrorInfo()->Code == 0)
                {
                    owner.set_ErrorInfo(std::nullopt);
                    s.RaiseServerReachable(false);
                }
            }
            catch (const std::exception& e)
            {
                s.RaiseServerReachable(false);
                s.Log(ErrorMessage(e));
            }
            s.Log("Server error: " + ToText(owner.get_Error()) + " | " + text);
        }
        else if (status)
        {
            ServerStatus value{};
            if (TryParseEnumName(*status, value))
            {
                owner.set_ErrorInfo(ServerErrorInfo{static_cast<int32_t>(value), server_detail::kStatusText, server_detail::kStatusText, server_detail::kStatusText});
                s.Log("Server status: " + *status);
            }
            else
            {
                s.Log("Unknown server status: " + *status);
                s.RaiseServerReachable(false);
            }
        }
        else
        {
            s.Log("No response from the server: " + this->m_Download->Describe());
            s.RaiseServerReachable(false);
            s.Log("Server error: " + ToText(owner.get_Error()) + " | " + JsonWrite(headers ? *headers : OrderedDict<std::string, std::string>()));
        }
    }
};

template <class T>
class ServerRequest<T>::TextRoutine final : public ServerRoutineOf<T>
{
public:
    using ServerRoutineOf<T>::ServerRoutineOf;
    bool MoveNext() override
    {
        const bool waiting = this->m_State == 0;
        std::shared_ptr<ServerRequest<T>> keep;
        ServerRequest<T>* owner = nullptr;
        if (!this->Begin(keep, owner))
            return waiting;
        IServerServices& s = server_detail::Services();
        if (owner->IsSuccess())
        {
            try
            {
                if constexpr (std::is_same_v<T, std::string>)
                    owner->Result = this->m_Response;
                if (JsonRead<ServerStatusReply>(this->m_Response, true).accepted)
                    s.RaiseServerReachable(true);
                else
                    owner->set_Error(std::string(server_detail::kNotAcceptedText));
            }
            catch (const std::exception& e)
            {
                owner->set_Error(ErrorMessage(e));
                s.Log(ErrorMessage(e));
            }
        }
        this->End();
        return false;
    }
};

// One instance per T, made on first use (main thread only).
template <class T>
struct LazySingleton
{
    static T& Instance()
    {
        static std::unique_ptr<T> instance;
        if (!instance)
            instance = std::make_unique<T>();
        return *instance;
    }
};
} // namespace Game
