// The legacy download from script code: the transcoder's tables, forms, header
// flattening and parsing, the charset rule, the disposed errors, a coroutine
// that yields a download, textures and a cached bundle.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/Foundation/Folders.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/AssetBundles/AssetBundleBuilder.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Scripting/Bindings/AssetBundleBindings.h"
#include "Runtime/Scripting/Bindings/ResourceBindings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/Bindings/WWWBindings.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Resources.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/WWW.h"
#include "Runtime/Testing/TestFolders.h"

namespace OrvanEngine::scripttest
{
namespace
{
// A null string turns into visible text, so a comparison can tell it from an empty one.
std::string Utf8(const Ref<String>& s) { return s.IsNullReference() ? std::string("<null>") : s->ToUTF8(); }

// Built from the whole range rather than as a C string, so zero bytes inside the data survive.
std::string BytesText(const Ref<Array<uint8_t>>& a) { return a.IsNullReference() ? "<null>" : std::string(a->begin(), a->end()); }

// The reverse of BytesText; bytes from 0x80 up keep their value through the cast.
Ref<Array<uint8_t>> Bytes(const std::string& s)
{
    Ref<Array<uint8_t>> a = New<Array<uint8_t>>(static_cast<int32_t>(s.size()));
    for (size_t i = 0; i < s.size(); ++i)
        (*a)[static_cast<int32_t>(i)] = static_cast<uint8_t>(s[i]);
    return a;
}

Ref<String> S(const char* s) { return String::New(s); }

// Fetcher's record of its progress, emptied in SetUp so that notes from an earlier test can't
// satisfy a later one.
std::vector<std::string> g_DownloadNotes;
// Start takes no arguments, so a test must set this before it adds the component and runs frames.
std::string g_Url;

// Yields a download, then notes what it got.
class Fetcher : public MonoBehaviour
{
public:
    // A complete run leaves four notes: the state before the yield, the state after it, the text
    // and the progress. The tests take a count of four as the sign that the coroutine has
    // finished.
    Enumerator Start()
    {
        Ref<WWW> www = New<WWW>(String::New(g_Url));
        g_DownloadNotes.push_back(www->get_isDone() ? "done at once" : "waiting");
        // The coroutine's frame keeps its reference to the download across this wait, so stopping
        // the coroutine has to destroy the frame before the download can be let go.
        co_yield www;
        g_DownloadNotes.push_back(std::string("done ") + (www->get_isDone() ? "yes" : "no"));
        g_DownloadNotes.push_back(Utf8(www->get_text()));
        // std::to_string writes six decimals, so a finished download notes 1.000000.
        g_DownloadNotes.push_back(std::to_string(www->get_progress()));
        www->Dispose();
    }
};

// Gives a test the script world plus downloads, asset bundles and a frame clock driven by hand.
// Registration happens once per process, while the managers and the clock are taken down after
// each test.
struct ScriptDownloads : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // A proxy set in the environment could catch requests meant for the loopback server, so
        // the variables are removed before any download starts.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
        InitializeLoadingModuleClasses();
        // TearDown leaves this manager alive, so a later test finds it and must not create a
        // second one.
        if (!GetPersistentManagerPtr())
            CreatePersistentManager();
        // The fixture is built anew for each test, but the script image and bindings belong to the
        // process; the static flag keeps them from being registered again.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            EnsureGameFacingBindings();
            RegisterResourceBindings();
            RegisterWWWBindings();
            RegisterAssetBundleBindings();
            InstallAssetBundleScriptingHooks();
            InstallAssetBundleStreamLoader();
            ScriptImageBuilder img = RegisterScriptImage("DownloadTest.dll");
            img.Class<Fetcher>("Test", "Fetcher").Base<MonoBehaviour>().Method("Start", &Fetcher::Start);
        }
        g_DownloadNotes.clear();
        InstallTestFrameClock();
    }
    void TearDown() override
    {
        // Bundles are unloaded while the preload and caching managers still exist, and the script
        // world goes last because SetUp started it first.
        UnloadAllAssetBundles(true);
        DestroyPreloadManager();
        ShutdownCachingManager();
        RemoveTestFrameClock();
        ScriptWorld::TearDown();
    }
    // One step of the engine: the frame runs, finished loads are integrated on this thread, and a
    // short sleep gives the server and download threads time to move on.
    static void Frame()
    {
        RunTestFrame();
        GetPreloadManager().IntegrateOnMainThread();
        Thread::Sleep(0.0005);
    }
};

// Polls without running frames, so it suits downloads that progress on other threads. After 10000
// rounds it returns the download even if unfinished, so a stuck one shows up as a failed
// expectation and not as a hang.
Ref<WWW> Finished(const Ref<WWW>& www)
{
    for (int i = 0; i < 10000 && !www->get_isDone(); ++i)
        Thread::Sleep(0.001);
    return www;
}
} // namespace

TEST(WWWTranscoderTables, EncodeBytesAsTheTablesSay)
{
    // The url column has lower-case hex and a plus for a space, the qp column upper-case hex and
    // an underscore. Since the underscore stands for a space there, a real one is written =5F,
    // while the url form leaves it alone.
    const struct
    {
        const char* text;
        const char* url;
        const char* qp;
        bool sevenBit;
    } cases[] = {
        {"a b&c", "a+b%26c", "a_b=26c", true},
        {"", "", "", true},
        {"x=1;y?", "x%3d1%3by%3f", "x=3D1=3By=3F", true},
        {"\xC3\xA9t\xC3\xA9", "%c3%a9t%c3%a9", "=C3=A9t=C3=A9", false},
        {"tab\there_", "tab%09here_", "tab=09here=5F", false},
        {"plain-Text.0~", "plain-Text.0~", "plain-Text.0~", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8(WWW::EscapeURL(S(c.text))), c.url);
        EXPECT_EQ(Utf8(WWWTranscoder::QPEncode(S(c.text), Encoding::get_UTF8())), c.qp);
        EXPECT_EQ(WWWTranscoder::SevenBitClean(S(c.text), Encoding::get_UTF8()), c.sevenBit);
        // The byte version must agree with EscapeURL, which takes the UTF-8 bytes of the string by
        // default.
        EXPECT_EQ(BytesText(WWWTranscoder::URLEncode(Bytes(c.text))), c.url);
    }
    // Null text or a null encoding gives null, but empty text gives an empty string even with a
    // null encoding, so the empty case has to be settled before the encoding is used.
    EXPECT_TRUE(WWW::EscapeURL(nullptr).IsNullReference());
    EXPECT_TRUE(WWW::EscapeURL(S("x"), nullptr).IsNullReference());
    EXPECT_EQ(Utf8(WWW::EscapeURL(S(""), nullptr)), "");
    // The Latin-1 bytes of é are one byte.
    EXPECT_EQ(Utf8(WWW::EscapeURL(S("\xC3\xA9"), Encoding::GetEncoding(S("iso-8859-1")))), "%e9");
    EXPECT_EQ(BytesText(WWWTranscoder::Byte2Hex(0xAB, WWWTranscoder::QpHexChars())), "AB");
    EXPECT_EQ(BytesText(WWWTranscoder::Byte2Hex(0xAB, WWWTranscoder::UrlHexChars())), "ab");
    // The slash is escaped because it is in the forbidden list passed in, the space becomes the
    // given '+', and the final true selects upper-case hex: 2F, not 2f.
    EXPECT_EQ(BytesText(WWWTranscoder::Encode(Bytes("a/b c"), '%', '+', Bytes("/"), true)), "a%2Fb+c");
    EXPECT_TRUE(WWWTranscoder::ByteArrayContains(WWWTranscoder::UrlForbidden(), '&'));
    EXPECT_FALSE(WWWTranscoder::ByteArrayContains(WWWTranscoder::QpForbidden(), '/'));
}

TEST(WWWResponseHeaders, ParseIntoUpperCasedKeys)
{
    // Mixes \r\n and bare \n line ends, a repeated key, a line without a colon, a second status
    // line and an empty value.
    Ref<StringDictionary> h = WWW::ParseResponseHeaderText(
        S("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset='ISO-8859-1'\r\nSet-Cookie: a=1\nSet-Cookie: b=2\r\n"
          "no separator here\nHTTP/1.1 500 not first\nX-Empty: \n"));
    EXPECT_EQ(Utf8(h->Find(S("STATUS"))), "HTTP/1.1 200 OK");
    // Keys are stored in upper case and Find ignores case, so the lower-case name hits the same
    // entry.
    EXPECT_EQ(Utf8(h->Find(S("content-type"))), "text/html; charset='ISO-8859-1'");
    // A repeated header doesn't replace the earlier value; the two are joined with a comma and a
    // space.
    EXPECT_EQ(Utf8(h->get_Item(S("SET-COOKIE"))), "a=1, b=2");
    EXPECT_EQ(Utf8(h->Find(S("X-EMPTY"))), "");
    // STATUS, CONTENT-TYPE, SET-COOKIE and X-EMPTY make four. The line without a separator and the
    // later status line add nothing.
    EXPECT_EQ(h->get_Count(), 4);
    // Entries keep the order of arrival, so the first real header follows the status.
    EXPECT_EQ(Utf8(h->Entries()[1].first), "CONTENT-TYPE");
    // The engine's header text begins with its own status line.
    EXPECT_EQ(Utf8(WWW::ParseResponseHeaderText(S("Status: HTTP/1.1 404 not found\n"))->Find(S("STATUS"))), "HTTP/1.1 404 not found");
    EXPECT_EQ(WWW::ParseResponseHeaderText(S(""))->get_Count(), 0);
    EXPECT_FALSE(RaisedMessage<ArgumentException>([] { WWW::ParseResponseHeaderText(nullptr); }).empty());

    Ref<StringDictionary> d = New<StringDictionary>();
    d->Add(S("A"), S("1"));
    d->Add(S("B"), S("two"));
    // Two pairs become four strings, key and value in turn, which is the layout the internal call
    // InitWWW takes.
    Ref<Array<Ref<String>>> flat = WWW::FlattenedHeadersFrom(d);
    ASSERT_EQ(flat->Length(), 4);
    EXPECT_EQ(Utf8((*flat)[0]) + Utf8((*flat)[1]) + Utf8((*flat)[2]) + Utf8((*flat)[3]), "A1Btwo");
    EXPECT_TRUE(WWW::FlattenedHeadersFrom(nullptr).IsNullReference());
    // The dictionary accepts a null value; the error comes only when the headers are flattened.
    d->set_Item(S("C"), nullptr);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { WWW::FlattenedHeadersFrom(d); }), "");
}

TEST_F(ScriptDownloads, FormsPostUrlEncodedTextUntilAFileJoins)
{
    Ref<WWWForm> form = New<WWWForm>();
    // With letters and digits alone, the boundary can stand in the header and between the parts
    // without escaping.
    for (uint8_t b : form->GetBoundary())
        EXPECT_TRUE((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) << int(b);
    EXPECT_EQ(form->GetBoundary().size(), 40u);
    form->AddField(S("name"), S("Ada Lovelace"));
    form->AddField(S("score"), 42);
    form->AddField(S("a&b"), S("x=y"));
    // Fields keep the order they were added in, and keys are escaped like values: "a&b" gives
    // a%26b and "x=y" gives x%3dy. The number is sent as decimal text.
    EXPECT_EQ(BytesText(form->get_data()), "name=Ada+Lovelace&score=42&a%26b=x%3dy");
    EXPECT_EQ(Utf8(form->get_headers()->get_Item(S("Content-Type"))), "application/x-www-form-urlencoded");

    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
    Ref<WWWForm> files = New<WWWForm>();
    // Nine bytes, the PNG signature and one more, are taken for a PNG and named shot.png. The next
    // part is the eight signature bytes alone and falls back to raw.dat, so the check needs data
    // beyond the signature.
    files->AddBinaryData(S("shot"), Bytes(png + "!"));
    files->AddBinaryData(S("raw"), Bytes(png));
    // The name is not seven-bit clean, so its header carries it as a quoted-printable encoded
    // word. The value needs no such treatment.
    files->AddField(S("\xC3\xA9t\xC3\xA9"), S("summer"));
    const std::string boundary(files->GetBoundary().begin(), files->GetBoundary().end());
    EXPECT_EQ(Utf8(files->get_headers()->get_Item(S("Content-Type"))), "multipart/form-data; boundary=\"" + boundary + "\"");
    // Each part opens with a line break, two dashes and the boundary; two more dashes after the
    // last boundary close the body. The comparison is byte for byte, so the header order and the
    // blank line before the content count too.
    const std::string expected = "\r\n--" + boundary + "\r\nContent-Type: image/png\r\nContent-disposition: form-data; name=\"shot\"; filename=\"shot.png\"\r\n\r\n" +
                                 png + "!" + "\r\n--" + boundary +
                                 "\r\nContent-Type: application/octet-stream\r\nContent-disposition: form-data; name=\"raw\"; filename=\"raw.dat\"\r\n\r\n" + png +
                                 "\r\n--" + boundary +
                                 "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-disposition: form-data; name=\"=?utf-8?Q?=C3=A9t=C3=A9?=\"\r\n\r\nsummer" +
                                 "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(BytesText(files->get_data()), expected);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { files->AddBinaryData(S("none"), nullptr); }), "");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { files->AddField(S("none"), Ref<String>()); }), "");
}

TEST_F(ScriptDownloads, RequestsSendFormsAndHeaderListsAndDecodeByCharset)
{
    // The parameter name matches in any case, quotes and blanks around the value are dropped, and
    // the value ends at a semicolon. The unknown charset falls back to UTF-8 with one log message,
    // while a type without a charset is decoded silently.
    const struct
    {
        const char* contentType;
        std::string body;
        const char* text;
        bool logs;
    } cases[] = {
        {"text/html; charset='ISO-8859-1'", "caf\xE9", "caf\xC3\xA9", false},
        {"text/plain; Charset = \" utf-8 \"; format=flowed", "caf\xC3\xA9", "caf\xC3\xA9", false},
        {"text/html; CHARSET='iso-8859-1' ; level=1", "caf\xE9", "caf\xC3\xA9", false},
        {"text/plain; charset=klingon", "caf\xC3\xA9", "caf\xC3\xA9", true},
        {"application/octet-stream", "plain", "plain", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.contentType);
        LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& conn) {
            conn.Send(HttpResponse(200, "OK", c.body, std::string("Content-Type: ") + c.contentType + "\r\n"));
        }, 1);
        Ref<WWW> www = Finished(New<WWW>(String::New(server.URL("/text"))));
        // Starts after the download has finished, so the messages counted come from reading the
        // text.
        LogCapture log;
        EXPECT_EQ(Utf8(www->get_text()), c.text);
        EXPECT_EQ(log.Messages().size(), c.logs ? 1u : 0u);
        EXPECT_EQ(Utf8(www->get_responseHeaders()->get_Item(S("CONTENT-TYPE"))), c.contentType);
    }

    // Echoes the method and body, so one answer shows both what was sent and how. The same server
    // takes the form and then the header list, in the order the request indexes below rely on.
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& conn) { conn.Send(HttpResponse(200, "OK", r.method + " " + r.body)); }, 2);
    Ref<WWWForm> form = New<WWWForm>();
    form->AddField(S("k"), S("v w"));
    Ref<WWW> posted = Finished(New<WWW>(String::New(server.URL("/form")), form));
    EXPECT_EQ(BytesText(posted->get_bytes()), "POST k=v+w");
    EXPECT_TRUE(posted->get_error().IsNullReference());
    // The server records requests on its own thread, so the test waits for the count before it
    // indexes the list.
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(*server.Requests()[0].Header("Content-Type"), "application/x-www-form-urlencoded");

    // The header list A, 1, B sends A alone.
    static InternalCall<void(ScriptObject*, const String*, const ArrayBase*, const ArrayBase*)> init{
        "OrvanEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])"};
    // Created empty and started through the internal call, which lets the test pass a header list
    // of odd length. The null post data makes it a GET.
    Ref<WWW> raw = New<WWW>();
    Ref<Array<Ref<String>>> list = Array<Ref<String>>::From({S("A"), S("1"), S("B")});
    init(raw.Get(), String::New(server.URL("/list")).Get(), nullptr, list.Get());
    Finished(raw);
    ASSERT_TRUE(server.WaitForRequests(2));
    // A copy, so the header pointers read below stay valid however the server's list changes.
    const LoopbackRequest r = server.Requests()[1];
    EXPECT_EQ(r.method, "GET");
    ASSERT_NE(r.Header("A"), nullptr);
    EXPECT_EQ(*r.Header("A"), "1");
    EXPECT_EQ(r.Header("B"), nullptr);
}

TEST_F(ScriptDownloads, ADisposedDownloadRefusesEveryAccessor)
{
    // The process id keeps test runs in parallel from writing the same file.
    const std::string path = ::testing::TempDir() + "/wwwdisposed" + std::to_string(getpid()) + ".txt";
    FILE* f = fopen(path.c_str(), "wb");
    fputs("file text", f);
    fclose(f);
    Ref<WWW> www = Finished(New<WWW>(String::New("file://" + path)));
    // Read successfully first, so the errors below can only come from the disposal.
    EXPECT_EQ(Utf8(www->get_text()), "file text");
    EXPECT_EQ(Utf8(www->get_url()), "file://" + path);
    www->Dispose();
    EXPECT_EQ(www->m_Ptr, 0);
    // The results are thrown away; what counts is that even simple state such as the progress is
    // refused with the same message.
    const std::vector<std::function<void()>> accessors = {
        [&] { www->get_isDone(); },          [&] { www->get_progress(); }, [&] { www->get_url(); },
        [&] { www->get_error(); },           [&] { www->get_bytes(); },    [&] { www->get_text(); },
        [&] { www->get_responseHeaders(); }, [&] { www->get_texture(); },  [&] { www->get_assetBundle(); },
    };
    for (const auto& a : accessors)
        EXPECT_EQ(RaisedMessage<NullReferenceException>(a), "WWW class has already been disposed.");
    www->Dispose();   // twice is harmless
    // A null form is an error rather than a request without one.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([] { New<WWW>(S("file:///x"), Ref<WWWForm>()); }), "");
}

TEST_F(ScriptDownloads, ACoroutineResumesOnceTheDownloadIsDone)
{
    // Written here and read on the server's thread, hence atomic. It is declared before the server
    // so that it outlives the handler that refers to it.
    std::atomic<bool> go{false};
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) {
        // The wait is bounded, so the handler ends even when a failed assertion leaves the test
        // before go is set.
        for (int i = 0; i < 1000 && !go; ++i)
            c.Pause(5);
        c.Send(HttpResponse(200, "OK", "worth the wait"));
    }, 1);
    g_Url = server.URL("/slow");
    Ref<GameObject> fetcher = New<GameObject>("Fetcher");
    fetcher->AddComponent(TypeOf<Fetcher>());
    // Several frames pass while the answer is held back, to show that the coroutine is not resumed
    // early.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(g_DownloadNotes, std::vector<std::string>{"waiting"}) << "it waits while the server holds the answer";
    go = true;
    // Stops at the fourth note, with a frame limit so that a coroutine that never resumes fails
    // the comparison below.
    for (int i = 0; i < 40000 && g_DownloadNotes.size() < 4; ++i)
        Frame();
    EXPECT_EQ(g_DownloadNotes, (std::vector<std::string>{"waiting", "done yes", "worth the wait", "1.000000"}));
    // The disposed download is let go on a background worker.
    for (int i = 0; i < 10000 && ::WWW::GetLiveCount() != 0; ++i)
        Thread::Sleep(0.001);
    EXPECT_EQ(::WWW::GetLiveCount(), 0u) << "the coroutine gave its reference back";
}

TEST_F(ScriptDownloads, DestroyingTheWaiterGivesTheDownloadBack)
{
    std::atomic<bool> go{false};
    // Returns without sending anything, so the download can't finish and must be given up while
    // still in progress.
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) {
        for (int i = 0; i < 1000 && !go; ++i)
            c.Pause(5);
    }, 1);
    g_Url = server.URL("/never");
    Ref<GameObject> fetcher = New<GameObject>("Fetcher");
    fetcher->AddComponent(TypeOf<Fetcher>());
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_EQ(g_DownloadNotes, std::vector<std::string>{"waiting"});
    EXPECT_EQ(::WWW::GetLiveCount(), 1u);
    Object::DestroyImmediate(fetcher);
    // The stopped coroutine's frame and its reference may need a few frames to go after the object
    // itself is destroyed.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(::WWW::GetLiveCount(), 0u) << "the stopped coroutine and its frame let the download go";
    // Still the first note alone: destroying the object didn't resume the coroutine past its
    // yield.
    EXPECT_EQ(g_DownloadNotes, std::vector<std::string>{"waiting"});
    // Lets the handler return promptly, so the server's end doesn't have to sit out the remaining
    // pauses.
    go = true;
}

TEST_F(ScriptDownloads, TexturesComeFromTheBytesOrThePlaceholder)
{
    std::atomic<bool> go{false};
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) {
        for (int i = 0; i < 1000 && !go; ++i)
            c.Pause(5);
        c.Send(HttpResponse(200, "OK", "not an image"));
    }, 1);
    Ref<WWW> www = New<WWW>(String::New(server.URL("/image")));
    // Asked for while the server still holds the answer: the result is the 8 x 8 placeholder,
    // neither null nor an error.
    Ref<Texture2D> early = www->get_texture();
    ASSERT_TRUE(early);
    const auto* placeholder = static_cast<const ::Texture2D*>(early->GetCachedNative());
    EXPECT_EQ(placeholder->GetDataWidth(), 8);
    EXPECT_EQ(placeholder->GetDataHeight(), 8);
    go = true;
    Finished(www);
    Ref<Texture2D> late = www->GetTexture(true);
    ASSERT_TRUE(late);
    EXPECT_EQ(static_cast<const ::Texture2D*>(late->GetCachedNative())->GetDataWidth(), 8) << "undecodable bytes also give the placeholder";
    // The test destroys both textures itself, the early one and the late one.
    Object::DestroyImmediate(early);
    Object::DestroyImmediate(late);
}

// A download of a few hundred bytes that claims a 16384 x 16384 image (a JPEG whose data ends
// after a few blocks, which the decoder would fill grey) gets the placeholder, not a texture of that size.
TEST_F(ScriptDownloads, ATextureOfAHugeClaimedSizeIsThePlaceholder)
{
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Runtime/Graphics/Fuzz/corpus/jpeg-16384-square-cut-short.jpg", std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file would read as empty, and empty data could give the placeholder too; without
    // this check the test might pass without decoding anything.
    ASSERT_FALSE(jpeg.empty());
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", jpeg)); }, 1);
    Ref<WWW> www = New<WWW>(String::New(server.URL("/huge.jpg")));
    Finished(www);
    Ref<Texture2D> texture = www->get_texture();
    ASSERT_TRUE(texture);
    const auto* native = static_cast<const ::Texture2D*>(texture->GetCachedNative());
    EXPECT_EQ(native->GetDataWidth(), 8);
    EXPECT_EQ(native->GetDataHeight(), 8);
    Object::DestroyImmediate(texture);
}

TEST_F(ScriptDownloads, ACachedDownloadLandsInTheCacheAndLoads)
{
    const std::string home = NewTestFolder("wwwcache");
    // The home folder has to be set before the reset, because folder paths are remembered once
    // looked up. The cache then lands in this test's own folder.
    setenv("ORVAN_HOME", home.c_str(), 1);
    pal::ResetFolderCache();
    AssetBundleBuildOptions options;
    options.bundleName = "script-news";
    options.compression = 1;
    options.streamed = true;
    const std::string path = home + "/news.bundle";
    std::string error;
    ASSERT_TRUE(BuildAssetBundle(path, options, {{"Assets/Headline.txt", "bundles over the wire"}}, {}, error)) << error;
    FILE* f = fopen(path.c_str(), "rb");
    std::string bytes;
    // ch is an int so that EOF stays distinct from a data byte of 0xFF.
    for (int ch; (ch = fgetc(f)) != EOF;)
        bytes.push_back(char(ch));
    fclose(f);
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", bytes)); }, 1);
    const std::string url = server.URL("/news.bundle");

    Ref<WWW> www = WWW::LoadFromCacheOrDownload(String::New(url), 3);
    {
        LogCapture log;
        // A cached download refuses its raw bytes and its texture: both come back null and log the
        // same message, hence two messages.
        EXPECT_TRUE(www->get_bytes().IsNullReference());
        EXPECT_FALSE(www->get_texture());
        EXPECT_TRUE(log.ExpectMessages({"WWWCached data can only be accessed using the assetBundle property!",
                                        "WWWCached data can only be accessed using the assetBundle property!"}));
    }
    // Nothing polled for completion before this, yet the download is done right after it, so the
    // property waits for the load to finish.
    Ref<AssetBundle> bundle = www->get_assetBundle();
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(www->get_isDone());
    EXPECT_TRUE(www->get_error().IsNullReference());
    // The asset was built in as Assets/Headline.txt; the bare name in lower case, without folder
    // or extension, finds it.
    ObjectArray<TextAsset> texts = bundle->LoadAssetWithSubAssets<TextAsset>("headline");
    ASSERT_EQ(texts->Length(), 1);
    EXPECT_EQ(Utf8(texts[0]->get_text()), "bundles over the wire");
    // The version is the last of the hash's four words.
    ::Hash128 version;
    version.hashData.u32[3] = 3;
    // Worked out from the URL and version of the request, so the data file's presence shows that
    // the download was stored on disk under that key and not just loaded.
    const std::string folder = home + "/Library/OrvanCache/Shared/" + Cache::GetFolderNameForUrl(url, version);
    EXPECT_TRUE(pal::FileExists(folder + "/__data")) << folder;
    www->Dispose();
    // Unloaded after the download was disposed: the bundle is released by its own call.
    bundle->Unload(true);
}
TEST_F(ScriptDownloads, TextAndHeadersWaitForTheEndAndAnUnknownCharsetIsLoggedAtEachRead)
{
    std::atomic<bool> go{false};
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) {
        for (int i = 0; i < 1000 && !go; ++i)
            c.Pause(5);
        c.Send(HttpResponse(200, "OK", "caf\xC3\xA9", "Content-Type: text/plain; charset=klingon\r\n"));
    }, 1);
    Ref<WWW> www = New<WWW>(String::New(server.URL("/held")));
    // A precondition: if the answer had already arrived, the errors expected next would not occur.
    ASSERT_FALSE(www->get_isDone());   // the server holds its answer
    // Before the end, text and headers raise an error, whereas the bytes give an empty array that
    // is not null.
    EXPECT_FALSE(RaisedMessage<OrvanException>([&] { www->get_text(); }).empty());
    EXPECT_FALSE(RaisedMessage<OrvanException>([&] { www->get_responseHeaders(); }).empty());
    ASSERT_TRUE(www->get_bytes());
    EXPECT_EQ(www->get_bytes()->Length(), 0);
    go = true;
    Finished(www);
    LogCapture log;
    // The text is decoded anew on each read, so the unknown charset is reported twice while both
    // reads fall back to UTF-8.
    EXPECT_EQ(Utf8(www->get_text()), "caf\xC3\xA9");
    EXPECT_EQ(Utf8(www->get_text()), "caf\xC3\xA9");
    EXPECT_EQ(log.Messages().size(), 2u);   // once per read
    www->Dispose();
}
} // namespace OrvanEngine::scripttest
