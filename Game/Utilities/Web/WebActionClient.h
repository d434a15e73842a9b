#pragma once
// Small named actions sent to a web endpoint as form fields. One client object
// (made on first use) serves every request; each request is watched by a
// routine with a time-out, and its answer becomes a log line and one event: the
// data event for answers that carry key-value data, the response event for the
// rest.
//
// The download goes through WebActionTransport (the engine's legacy download
// by default; tests put in their own).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Time.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
enum class WebAction : int32_t
{
    StoreValue = 0,
    StoreList = 1,
    StoreField = 2,
    FetchSubject = 3,
    Ping = 4,
    StoreQuad = 5,
    StoreFieldAlt = 6,
};
const char* WebActionName(WebAction action);

using WebForm = OrderedDict<std::string, std::string>;

// One request in flight.
class IWebActionRequest
{
public:
    virtual ~IWebActionRequest() = default;
    virtual void Send() = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsError() const = 0;
    virtual std::string ErrorText() const = 0;
    virtual std::string Text() const = 0;
    // The answer's length in bytes once done, read without copying it; -1 when
    // only the text can tell.
    virtual int64_t Size() const { return -1; }
};

struct WebActionTransport
{
    // postForm is null for a GET of the url as given.
    using Factory = std::function<std::shared_ptr<IWebActionRequest>(const std::string& url, const WebForm* postForm)>;
    // The current factory; an empty one means the engine's download.
    static Factory& Current();
};

struct WebActionTexts
{
    static constexpr const char* kActionKey = "action";
    static constexpr const char* kFlagKey = "raw";
    static constexpr const char* kSubjectKey = "subject";
    static constexpr const char* kValueKey = "value";
    static constexpr const char* kCountKey = "count";
    static constexpr const char* kItemKeyStem = "item";
    static constexpr const char* kFieldNameKey = "field";
    static constexpr const char* kQuadKeys[4] = {"a", "b", "c", "d"};
    static constexpr const char* kClientKeyA = "client";
    static constexpr const char* kClientKeyB = "platform";
    static constexpr const char* kClientDefaultB = "orvan";
    static constexpr const char* kObjectName = "WebActionClient";

    static constexpr const char* kQueryPrefix = "?";
    static constexpr const char* kPairSeparator = "=";
    static constexpr const char* kPairTerminator = "&";
    static constexpr const char* kEntrySeparator = ";";

    static constexpr const char* kRequestLog = "Web action request: ";
    static constexpr const char* kErrorReport = "Request error after ";
    static constexpr const char* kErrorSeparator = ": ";
    static constexpr const char* kElapsedLabel = " after ";
    static constexpr const char* kUnknownAnswer = "Unknown answer: ";
    static constexpr const char* kTooLong = "the answer of ";
    static constexpr const char* kTooLongTail = " bytes is longer than the limit of ";
    // An unknown answer is logged by its first characters only.
    static constexpr size_t kLoggedAnswerLength = 160;

    // The answer codes, in table order (values 0 to 10).
    static constexpr const char* kCodes[11] = {"OK", "FAIL", "DATA", "ITEMS", "LIST", "DENIED", "BUSY", "NO_ACTION", "TIMEOUT", "MSG:", "ERROR"};
    static constexpr const char* kMessages[11] = {"Action done",   "Action failed",     "Data received",  "Items received",
                                                  "List received", "Access denied",     "Server busy",    "Unknown action",
                                                  "Request timed out", "",              "Server error"};
    static constexpr int kFirstData = 2, kSecondData = 3, kListData = 4, kTimeout = 8, kMessagePrefix = 9, kErrorPrefix = 10;
};

// Where a new client sends its actions: the environment's endpoint, else the
// build's; empty when neither is set.
struct WebActionSettings
{
    static constexpr const char* kEndpointVariable = "ORVAN_WEB_ACTION_ENDPOINT";
    static inline std::string endpointUrl;
    static std::string Endpoint();
};

class WebActionClient : public OrvanEngine::MonoBehaviour
{
public:
    using TextList = OrvanEngine::List<OrvanEngine::Ref<OrvanEngine::String>>;
    using ResponseEvent = OrvanEngine::ScriptEvent<OrvanEngine::Ref<OrvanEngine::String>>;
    using DataEvent = OrvanEngine::ScriptEvent<int32_t, OrvanEngine::Ref<TextList>, OrvanEngine::Ref<TextList>>;

    std::string url;
    std::string clientFieldA;
    std::string clientFieldB = WebActionTexts::kClientDefaultB;
    float timeout = 30.0f;
    // The protocol's answers are short: a longer one is refused as an error and
    // never read as text or logged. A setting may raise the limit.
    static inline int64_t maxAnswerBytes = 64 * 1024;
    bool usePost = true;
    std::shared_ptr<IWebActionRequest> request;

    static bool logEnabled;
    static std::string lastMessage;
    static OrvanEngine::Ref<ResponseEvent>& responseEvent();
    static OrvanEngine::Ref<DataEvent>& dataEvent();
    static OrvanEngine::Ref<WebActionClient>& instance();
    // Where the waiting routine reads the frame's scaled delta time.
    static inline float (*deltaTimeSource)() = &OrvanEngine::Time::get_deltaTime;

    static void SendFormAction(WebForm form, const std::string& subject, bool send);
    static void SendValueAction(const std::string& value, const std::string& subject, bool send);
    static void SendListAction(const std::vector<std::string>& items, const std::string& subject, bool send);
    static void SendFieldAction(const std::string& subject, const std::string& fieldName, const std::string& fieldValue, bool send);
    static void SendSubjectAction(const std::string& subject, bool send);
    static void SendBareAction(bool send);
    static void SendQuadAction(const std::string& subject, const std::string& a, const std::string& b, const std::string& c,
                               const std::string& d, bool send);
    static void SendFieldActionB(const std::string& subject, const std::string& fieldName, const std::string& fieldValue, bool send);

    static void Dispatch(WebForm form, bool send);
    // The kept client; a new one when there is none or its object is gone.
    static OrvanEngine::Ref<WebActionClient> GetInstance();
    void Send(WebForm form);
    static void Log(const std::string& text);
    static void HandleResponse(std::string answer, float elapsed);
    static void ParseDataResponse(const std::string& answer);

    // The GET query of a form: keys and values percent-encoded.
    static std::string BuildQuery(const WebForm& form);
    static std::string PercentEncode(const std::string& text);

private:
    // Watches the request its own send made.
    OrvanEngine::Enumerator RunRequest(std::shared_ptr<IWebActionRequest> watched);
};

void RegisterWebActionClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
