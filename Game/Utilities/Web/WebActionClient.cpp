#include "Game/Utilities/Web/WebActionClient.h"

#include <cstdio>
#include <cstdlib>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/OrvanWebRequest.h"

namespace Game
{
using OrvanEngine::Ref;
using OrvanEngine::String;

namespace
{
constexpr const char* kActionNames[7] = {"StoreValue", "StoreList", "StoreField", "FetchSubject", "Ping", "StoreQuad", "StoreFieldAlt"};

// The engine's web request: a POST of the fields as a URL-encoded form, or a GET of the url;
// both keep the answer in a buffer. Made unsent; Send starts it.
class EngineWebRequest final : public IWebActionRequest
{
public:
    EngineWebRequest(const std::string& url, const WebForm* postForm)
    {
        using OrvanEngine::Networking::OrvanWebRequest;
        if (postForm)
        {
            Ref<OrvanEngine::StringDictionary> fields = OrvanEngine::New<OrvanEngine::StringDictionary>();
            for (const auto& [key, value] : *postForm)
                fields->set_Item(String::New(key), String::New(value));
            m_Request = OrvanWebRequest::Post(String::New(url), fields);
        }
        else
        {
            m_Request = OrvanWebRequest::Get(String::New(url));
        }
        // A longer answer is refused anyway: the transfer stops as soon as it is over.
        if (WebActionClient::maxAnswerBytes > 0)
            m_Request->set_maximumBodyLength(static_cast<uint64_t>(WebActionClient::maxAnswerBytes));
    }
    ~EngineWebRequest() override { m_Request->Dispose(); }
    void Send() override { m_Request->Send(); }
    bool IsDone() const override { return m_Request->get_isDone(); }
    bool IsError() const override { return m_Request->get_isError(); }
    std::string ErrorText() const override { return OrvanEngine::ToUTF8(m_Request->get_error()); }
    std::string Text() const override
    {
        const Ref<OrvanEngine::Networking::DownloadHandler> d = m_Request->get_downloadHandler();
        return d.IsNullReference() ? std::string() : OrvanEngine::ToUTF8(d->get_text());
    }
    int64_t Size() const override { return static_cast<int64_t>(m_Request->get_downloadedBytes()); }

private:
    Ref<OrvanEngine::Networking::OrvanWebRequest> m_Request;
};

std::shared_ptr<IWebActionRequest> StartRequest(const std::string& url, const WebForm* postForm)
{
    const WebActionTransport::Factory& factory = WebActionTransport::Current();
    if (factory)
        return factory(url, postForm);
    return std::make_shared<EngineWebRequest>(url, postForm);
}

WebForm NewForm(WebAction action)
{
    WebForm form;
    form.Add(WebActionTexts::kActionKey, WebActionName(action));
    return form;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

const OrderedDict<std::string, int32_t>& ResponseCodes()
{
    static const OrderedDict<std::string, int32_t> codes = [] {
        OrderedDict<std::string, int32_t> c;
        for (int32_t i = 0; i < 11; ++i)
            c.Add(WebActionTexts::kCodes[i], i);
        return c;
    }();
    return codes;
}

// The text after a data prefix, one character after it skipped.
std::string AfterPrefix(const std::string& answer, const char* prefix)
{
    const size_t from = std::char_traits<char>::length(prefix) + 1;
    return from <= answer.size() ? answer.substr(from) : std::string();
}

void AddPair(const std::string& entry, WebActionClient::TextList& keys, WebActionClient::TextList& values)
{
    const size_t at = entry.find(WebActionTexts::kPairSeparator);
    if (at == std::string::npos)
        ThrowIndexOutOfRange();
    keys.Add(String::New(entry.substr(0, at)));
    values.Add(String::New(entry.substr(at + std::char_traits<char>::length(WebActionTexts::kPairSeparator))));
}
} // namespace

const char* WebActionName(WebAction action)
{
    const int32_t i = static_cast<int32_t>(action);
    return i >= 0 && i < 7 ? kActionNames[i] : "";
}

WebActionTransport::Factory& WebActionTransport::Current()
{
    static Factory factory;
    return factory;
}

bool WebActionClient::logEnabled = true;
std::string WebActionClient::lastMessage;

Ref<WebActionClient::ResponseEvent>& WebActionClient::responseEvent()
{
    static Ref<ResponseEvent> e = OrvanEngine::New<ResponseEvent>();
    return e;
}

Ref<WebActionClient::DataEvent>& WebActionClient::dataEvent()
{
    static Ref<DataEvent> e = OrvanEngine::New<DataEvent>();
    return e;
}

Ref<WebActionClient>& WebActionClient::instance()
{
    static Ref<WebActionClient> kept;
    return kept;
}

void WebActionClient::SendFormAction(WebForm form, const std::string& subject, bool send)
{
    form.Add(WebActionTexts::kActionKey, WebActionName(WebAction::StoreValue));
    form.Add(WebActionTexts::kFlagKey, ToText(false));
    form.Add(WebActionTexts::kSubjectKey, subject);
    Dispatch(std::move(form), send);
}

void WebActionClient::SendValueAction(const std::string& value, const std::string& subject, bool send)
{
    WebForm form = NewForm(WebAction::StoreValue);
    form.Add(WebActionTexts::kFlagKey, ToText(true));
    form.Add(WebActionTexts::kSubjectKey, subject);
    form.Add(WebActionTexts::kValueKey, value);
    Dispatch(std::move(form), send);
}

void WebActionClient::SendListAction(const std::vector<std::string>& items, const std::string& subject, bool send)
{
    WebForm form = NewForm(WebAction::StoreList);
    form.Add(WebActionTexts::kSubjectKey, subject);
    form.Add(WebActionTexts::kCountKey, ToText(static_cast<int64_t>(items.size())));
    for (size_t i = 0; i < items.size(); ++i)
        form.Add(WebActionTexts::kItemKeyStem + ToText(static_cast<int64_t>(i)), items[i]);
    Dispatch(std::move(form), send);
}

namespace
{
WebForm FieldForm(WebAction action, const std::string& subject, const std::string& fieldName, const std::string& fieldValue)
{
    WebForm form = NewForm(action);
    form.Add(WebActionTexts::kSubjectKey, subject);
    form.Add(fieldName, fieldValue);
    form.Add(WebActionTexts::kFieldNameKey, fieldName);
    return form;
}
} // namespace

void WebActionClient::SendFieldAction(const std::string& subject, const std::string& fieldName, const std::string& fieldValue, bool send)
{
    Dispatch(FieldForm(WebAction::StoreField, subject, fieldName, fieldValue), send);
}

void WebActionClient::SendFieldActionB(const std::string& subject, const std::string& fieldName, const std::string& fieldValue, bool send)
{
    Dispatch(FieldForm(WebAction::StoreFieldAlt, subject, fieldName, fieldValue), send);
}

void WebActionClient::SendSubjectAction(const std::string& subject, bool send)
{
    WebForm form = NewForm(WebAction::FetchSubject);
    form.Add(WebActionTexts::kSubjectKey, subject);
    Dispatch(std::move(form), send);
}

void WebActionClient::SendBareAction(bool send) { Dispatch(NewForm(WebAction::Ping), send); }

void WebActionClient::SendQuadAction(const std::string& subject, const std::string& a, const std::string& b, const std::string& c,
                                     const std::string& d, bool send)
{
    WebForm form = NewForm(WebAction::StoreQuad);
    form.Add(WebActionTexts::kSubjectKey, subject);
    const std::string* texts[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i)
        form.Add(WebActionTexts::kQuadKeys[i], *texts[i]);
    Dispatch(std::move(form), send);
}

void WebActionClient::Dispatch(WebForm form, bool send)
{
    if (send)
        GetInstance()->Send(std::move(form));
}

std::string WebActionSettings::Endpoint()
{
    const char* value = std::getenv(kEndpointVariable);
    return value && *value ? value : endpointUrl;
}

Ref<WebActionClient> WebActionClient::GetInstance()
{
    Ref<WebActionClient>& kept = instance();
    // A scene change may have destroyed the object behind the plain reference.
    if (kept == nullptr)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(WebActionTexts::kObjectName);
        kept = go->AddComponent<WebActionClient>();
        kept->url = WebActionSettings::Endpoint();
    }
    return kept;
}

std::string WebActionClient::PercentEncode(const std::string& text)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text)
    {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                                c == '.' || c == '~';
        if (unreserved)
        {
            out += ch;
        }
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string WebActionClient::BuildQuery(const WebForm& form)
{
    std::string query = WebActionTexts::kQueryPrefix;
    for (const auto& [key, value] : form)
        query += PercentEncode(key) + WebActionTexts::kPairSeparator + PercentEncode(value) + WebActionTexts::kPairTerminator;
    return query;
}

void WebActionClient::Send(WebForm form)
{
    form.Add(WebActionTexts::kClientKeyA, clientFieldA);
    form.Add(WebActionTexts::kClientKeyB, clientFieldB);
    std::shared_ptr<IWebActionRequest> started;
    if (usePost)
    {
        Log(WebActionTexts::kRequestLog + url);
        started = StartRequest(url, &form);
    }
    else
    {
        const std::string query = BuildQuery(form);
        Log(WebActionTexts::kRequestLog + url + query);
        started = StartRequest(url + query, nullptr);
    }
    request = started;
    StartCoroutine(RunRequest(std::move(started)));
}

OrvanEngine::Enumerator WebActionClient::RunRequest(std::shared_ptr<IWebActionRequest> watched)
{
    watched->Send();
    float elapsed = 0.0f;
    while (!watched->IsDone())
    {
        elapsed += deltaTimeSource();
        if (elapsed < timeout)
        {
            co_yield nullptr;
            continue;
        }
        HandleResponse(WebActionTexts::kCodes[WebActionTexts::kTimeout], elapsed);
        co_return;
    }
    if (watched->IsError())
    {
        HandleResponse(WebActionTexts::kErrorReport + ToText(elapsed) + WebActionTexts::kErrorSeparator + watched->ErrorText(), elapsed);
        co_return;
    }
    int64_t size = watched->Size();
    std::string text;
    if (size < 0)
    {
        text = watched->Text();
        size = static_cast<int64_t>(text.size());
    }
    if (size > maxAnswerBytes)
    {
        HandleResponse(WebActionTexts::kErrorReport + ToText(elapsed) + WebActionTexts::kErrorSeparator + WebActionTexts::kTooLong +
                           std::to_string(size) + WebActionTexts::kTooLongTail + std::to_string(maxAnswerBytes),
                       elapsed);
        co_return;
    }
    HandleResponse(text.empty() ? watched->Text() : text, elapsed);
}

void WebActionClient::Log(const std::string& text)
{
    lastMessage = text;
    if (logEnabled)
        OrvanEngine::Debug::Log(String::New(text));
}

void WebActionClient::HandleResponse(std::string answer, float elapsed)
{
    bool isData = false;
    for (const int code : {WebActionTexts::kFirstData, WebActionTexts::kSecondData, WebActionTexts::kListData})
    {
        const char* prefix = WebActionTexts::kCodes[code];
        if (StartsWith(answer, prefix))
        {
            ParseDataResponse(answer);
            answer = prefix;
            isData = true;
        }
    }
    const char* errorPrefix = WebActionTexts::kCodes[WebActionTexts::kErrorPrefix];
    std::string code = StartsWith(answer, errorPrefix) ? std::string(errorPrefix) : answer;
    std::string messageText;
    const char* messagePrefix = WebActionTexts::kCodes[WebActionTexts::kMessagePrefix];
    if (StartsWith(code, messagePrefix))
    {
        messageText = code.substr(std::char_traits<char>::length(messagePrefix));
        code = messagePrefix;
    }
    const std::string elapsedText = WebActionTexts::kElapsedLabel + ToText(elapsed);
    std::string message;
    int32_t known = -1;
    if (ResponseCodes().TryGetValue(code, known))
        message = known == WebActionTexts::kMessagePrefix ? messageText : WebActionTexts::kMessages[known];
    else if (code.size() > WebActionTexts::kLoggedAnswerLength)
        message = WebActionTexts::kUnknownAnswer + code.substr(0, WebActionTexts::kLoggedAnswerLength) + "... (" + std::to_string(code.size()) + " bytes)";
    else
        message = WebActionTexts::kUnknownAnswer + code;
    Log(message + elapsedText);
    if (!isData)
        responseEvent()->Invoke(String::New(code));
}

void WebActionClient::ParseDataResponse(const std::string& answer)
{
    Ref<TextList> keys = OrvanEngine::New<TextList>();
    Ref<TextList> values = OrvanEngine::New<TextList>();
    int32_t kind = 2;
    const char* first = WebActionTexts::kCodes[WebActionTexts::kFirstData];
    const char* second = WebActionTexts::kCodes[WebActionTexts::kSecondData];
    const char* list = WebActionTexts::kCodes[WebActionTexts::kListData];
    if (StartsWith(answer, first))
        AddPair(AfterPrefix(answer, first), *keys, *values);
    if (StartsWith(answer, second))
    {
        AddPair(AfterPrefix(answer, second), *keys, *values);
        kind = 3;
    }
    if (StartsWith(answer, list))
    {
        for (const std::string& part : Split(AfterPrefix(answer, list), WebActionTexts::kEntrySeparator))
        {
            if (!part.empty())
                AddPair(part, *keys, *values);
        }
        kind = 4;
    }
    dataEvent()->Invoke(kind, keys, values);
}

void RegisterWebActionClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<WebActionClient>("Game", "WebActionClient").Base<OrvanEngine::MonoBehaviour>();
}
} // namespace Game
