// Web requests from script code: URL completion, methods, the header checks, the
// form encodings, the disposal flags and the sent-request refusals.
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/Bindings/WebRequestBindings.h"
#include "Runtime/WebRequest/OrvanWebRequest.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/OrvanWebRequest.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
using Networking::DownloadHandlerBuffer;
using Networking::MultipartFormDataSection;
using Networking::OrvanWebRequest;

// These three helpers move text between C++ literals and script objects. The two readers turn a
// null reference into the marker "<null>", so a missing value shows up as a failed comparison
// instead of a null dereference inside the test.
Ref<String> WebS(const char* s) { return String::New(s); }
std::string WebUtf8(const Ref<String>& s) { return s.IsNullReference() ? std::string("<null>") : s->ToUTF8(); }
std::string WebBytes(const Ref<Array<uint8_t>>& a) { return a.IsNullReference() ? "<null>" : std::string(a->begin(), a->end()); }

// The fixture brings up the web request module and its job queue on top of the script world. SetUp
// runs before each test, but the bindings are registered once per process, guarded by a
// function-local static.
struct ScriptWebRequests : ScriptWorld
{
    void SetUp() override
    {
        // The base world comes up first, since the bindings and the module are set up on top of
        // it.
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterWebRequestBindings();
            RegisterRandomBindings();   // the multipart boundary
        }
        InitializeWebRequestModule();
        CreateWebRequestJobQueue();
    }
};
} // namespace

// Walks an unsent request through its defaults and setters. Response code and both progress values
// read -1 until something has been sent, and the response headers are null rather than an empty
// dictionary.
TEST_F(ScriptWebRequests, ANewRequestIsModifiableAndItsSettersCheckTheirValues)
{
    Ref<OrvanWebRequest> r = New<OrvanWebRequest>();
    EXPECT_TRUE(r->get_disposeDownloadHandlerOnDispose());
    EXPECT_TRUE(r->get_disposeUploadHandlerOnDispose());
    EXPECT_TRUE(r->get_isModifiable());
    EXPECT_EQ(r->get_responseCode(), -1);
    EXPECT_EQ(r->get_uploadProgress(), -1.0f);
    EXPECT_EQ(r->get_downloadProgress(), -1.0f);
    EXPECT_TRUE(r->GetResponseHeaders().IsNullReference());

    // The verb is stored in upper case, for PATCH as well as for a common verb such as POST, and
    // an empty one is refused.
    r->set_method(WebS("post"));
    EXPECT_EQ(WebUtf8(r->get_method()), "POST");
    r->set_method(WebS("patch"));
    EXPECT_EQ(WebUtf8(r->get_method()), "PATCH");
    EXPECT_FALSE(RaisedMessage<ArgumentException>([&] { r->set_method(WebS("")); }).empty());

    // The limit has two different edges: 129 raises and 128 is accepted, while a negative value
    // raises nothing and is stored as -1, as -5 shows.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { r->set_redirectLimit(129); }), "Cannot set a redirect limit higher than 128 redirects");
    r->set_redirectLimit(128);
    EXPECT_EQ(r->get_redirectLimit(), 128);
    r->set_redirectLimit(-5);
    EXPECT_EQ(r->get_redirectLimit(), -1);

    // Pairs of the URL as set and as read back. A missing scheme becomes http, and a path with no
    // host, rooted or relative, is placed under localhost. In the fourth entry the text before the
    // colon must be read as a host with a port, not as a scheme.
    const std::pair<const char*, const char*> urls[] = {
        {"http://127.0.0.1:5/a", "http://127.0.0.1:5/a"},
        {"//example.org/x", "http://example.org/x"},
        {"/rooted", "http://localhost/rooted"},
        {"example.org:8080/y", "http://example.org:8080/y"},
        {"relative", "http://localhost/relative"},
    };
    for (const auto& u : urls)
    {
        r->set_url(WebS(u.first));
        EXPECT_EQ(WebUtf8(r->get_url()), u.second);
    }
    r->Dispose();
    // The script reference r is still non-null here. The exception comes from using the object
    // after Dispose, and its message names the destroyed class.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { r->get_isDone(); }), "OrvanWebRequest has already been destroyed");
}

// Covers header names and values that scripts may not set. A refusal has to raise and also leave
// nothing stored, so both are checked for each name.
TEST_F(ScriptWebRequests, ScriptsMaySetOnlyLegalHeaders)
{
    Ref<OrvanWebRequest> r = New<OrvanWebRequest>();
    r->SetRequestHeader(WebS("X-Test"), WebS("1"));
    // Header names are looked up without regard to case: stored as X-Test, found as x-test.
    EXPECT_EQ(WebUtf8(r->GetRequestHeader(WebS("x-test"))), "1");
    // The mixed spellings are deliberate, because the refusal must ignore case too. The last entry
    // is refused for its form, as a header name cannot contain a space.
    const char* forbidden[] = {"Accept-Charset", "ACCEPT-ENCODING", "access-control-request-headers", "Access-Control-Request-Method",
                               "Connection", "content-LENGTH", "Cookie", "Cookie2", "Date", "DNT", "Expect", "Host", "Keep-Alive",
                               "Origin", "Referer", "TE", "Trailer", "Transfer-Encoding", "Upgrade", "VIA", "Proxy-Authorization",
                               "SEC-Fetch-Mode", "Has Space"};
    for (const char* name : forbidden)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(RaisedMessage<ArgumentException>([&] { r->SetRequestHeader(WebS(name), WebS("1")); }).empty());
        EXPECT_TRUE(r->GetRequestHeader(WebS(name)).IsNullReference());
    }
    // A line feed inside a value would end the header line early and let the rest be read as
    // another header.
    EXPECT_FALSE(RaisedMessage<ArgumentException>([&] { r->SetRequestHeader(WebS("X-Line"), WebS("a\nb")); }).empty());
    // The engine refuses what slips past the script checks (its own names, in their exact case).
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { r->SetRequestHeader(WebS("X-Orvan-Version"), WebS("1")); }),
              "Cannot override system-specified headers");
    r->Dispose();
}

// Compares the encoders' output byte for byte, so separators, line ends and field order all count.
TEST_F(ScriptWebRequests, FormsEncodeAsTheStandardsSay)
{
    Ref<StringDictionary> fields = New<StringDictionary>();
    // The two UTF-8 bytes C3 A9 form one character and are escaped one by one as %C3%A9. A space
    // becomes %20, not a plus sign, and "b key" stays ahead of "a" because fields keep the order
    // they were added in.
    fields->Add(WebS("b key"), WebS("\xC3\xA9"));
    fields->Add(WebS("a"), WebS("x&y=z"));
    EXPECT_EQ(WebBytes(OrvanWebRequest::SerializeSimpleForm(fields)), "b%20key=%C3%A9&a=x%26y%3Dz");

    Ref<Array<uint8_t>> boundary = OrvanWebRequest::GenerateBoundary();
    ASSERT_EQ(boundary->Length(), 40);
    for (uint8_t c : *boundary)
        EXPECT_TRUE(std::isalnum(c)) << int(c);

    std::vector<Ref<MultipartFormDataSection>> sections;
    sections.push_back(New<MultipartFormDataSection>(WebS("field"), WebS("one")));
    Ref<Array<uint8_t>> file = New<Array<uint8_t>>(2);
    (*file)[0] = 'h';
    (*file)[1] = 'i';
    sections.push_back(New<MultipartFormDataSection>(WebS("up"), file, WebS("f.txt"), WebS("text/plain")));
    Ref<Array<uint8_t>> b = New<Array<uint8_t>>(3);
    (*b)[0] = 'B';
    (*b)[1] = 'N';
    (*b)[2] = 'D';
    // Each part opens with two dashes and the boundary, and a blank line separates its headers
    // from its body. The plain field has no Content-Type line, while the file part carries both a
    // filename and a type. The closing boundary has two more dashes after it.
    EXPECT_EQ(WebBytes(OrvanWebRequest::SerializeFormSections(sections, b)),
              "--BND\r\nContent-Disposition: form-data; name=\"field\"\r\n\r\none\r\n"
              "--BND\r\nContent-Disposition: form-data; name=\"up\"; filename=\"f.txt\"\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
              "--BND--\r\n");

    // No payload: the handler is refused, and so is the request.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { OrvanWebRequest::Put(WebS("http://127.0.0.1:1/"), WebS("")); }),
              "Cannot create a data handler without payload data");
    // An empty dictionary encodes to no bytes at all, so Post fails with the same message as Put
    // does for an empty string.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { OrvanWebRequest::Post(WebS("http://127.0.0.1:1/"), New<StringDictionary>()); }),
              "Cannot create a data handler without payload data");
}

// Sends a real request to a loopback server, checks that it is locked from the moment Send
// returns, then disposes the request and its handler separately.
TEST_F(ScriptWebRequests, DisposalFollowsTheFlagsAndASentRequestRefusesChanges)
{
    LoopbackServer server([](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", "hello")); }, 1);
    Ref<OrvanWebRequest> r = OrvanWebRequest::Get(String::New(server.URL("/")));
    Ref<AsyncOperation> op = r->Send();
    ASSERT_FALSE(op.IsNullReference());
    EXPECT_FALSE(r->get_isModifiable());
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { r->set_url(WebS("http://127.0.0.1:2/")); }),
              "OrvanWebRequest has already been sent and its URL cannot be altered");
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { r->Send(); }),
              "OrvanWebRequest has already been sent; cannot begin sending the request again");
    // The wait is bounded, so a request that never finishes fails the assertion below instead of
    // hanging the run.
    for (int i = 0; i < 10000 && !r->get_isDone(); ++i)
        Thread::Sleep(0.001);
    ASSERT_TRUE(r->get_isDone());
    // Runs main-thread jobs until none is reported as executed. The existence test comes first on
    // each pass so that the queue is not fetched without a job system.
    while (JobSystemExists() && GetJobQueue().ExecuteMainThreadJobs())
    {
    }
    EXPECT_EQ(r->get_responseCode(), 200);
    EXPECT_EQ(r->get_uploadProgress(), 1.0f);
    // The five bytes are the body "hello", which the content-length header must agree with.
    EXPECT_EQ(r->get_downloadedBytes(), 5u);
    EXPECT_EQ(WebUtf8(r->GetResponseHeaders()->Find(WebS("content-length"))), "5");

    // The handler is fetched while the request is still alive, and the flag is cleared before
    // Dispose, because it is true by default and would take the handler down with the request.
    Ref<Networking::DownloadHandler> handler = r->get_downloadHandler();
    r->set_disposeDownloadHandlerOnDispose(false);
    r->Dispose();
    // The handler outlives the request it was not disposed with.
    EXPECT_EQ(WebUtf8(handler->get_text()), "hello");
    handler->Dispose();
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { handler->get_text(); }), "DownloadHandlerBuffer has already been destroyed");
}
} // namespace OrvanEngine::scripttest
