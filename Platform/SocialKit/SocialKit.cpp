/*
 * Plays the social network inside the process: calls are noted in a bounded list and on stderr,
 * and answers come from the script, the graph map and the picture map. Calls that take a handler
 * queue a closure in m_Pending, and DeliverAnswers runs that queue, so handlers fire outside the
 * call that asked. Init must have succeeded by the time a log-in is answered, and a refresh needs
 * an open session, from a log-in or from the script. LoadFixture reads a file and passes its text
 * to LoadFixtureText, which checks all of it before it touches the kit. No member is locked, so
 * calls and deliveries belong on one thread.
 */
#include "Platform/SocialKit/SocialKit.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iterator>

namespace pal
{
// One instance for the whole process, built on first use; state set by one caller is seen by the
// next until Reset clears it.
SocialKit& SocialKit::Shared()
{
    static SocialKit kit;
    return kit;
}

// The list gets the full text even when `logged` replaces it in the log, so a reader of Calls()
// still sees what the log leaves out.
void SocialKit::Note(std::string call, const char* logged)
{
    std::fprintf(stderr, "Social kit: %s\n", logged ? logged : call.c_str());
    // Dropping the oldest before adding keeps the size at or below kMaxCalls: with 256 entries
    // held, the 257th call pushes out the first.
    if (m_Calls.size() >= kMaxCalls)
        m_Calls.erase(m_Calls.begin());
    m_Calls.push_back(std::move(call));
}

void SocialKit::LogPurchase(float amount, const std::string& currency)
{
    // 64 characters hold the largest finite float in this format: 39 digits, a sign, the point and
    // two decimals.
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(amount));
    // Without a currency no trailing space is left: 1.99 gives "purchase 1.99", and with "EUR" it
    // gives "purchase 1.99 EUR".
    Note("purchase " + std::string(text) + (currency.empty() ? "" : " " + currency));
}

void SocialKit::LogAppEvent(const std::string& name, const std::map<std::string, std::string>& parameters)
{
    std::string call = "event " + name;
    const char* separator = " ";
    // The map iterates in key order, so the recorded text does not depend on the order in which
    // parameters were added: b=2 then a=1 still gives "event NAME a=1,b=2".
    for (const auto& [key, value] : parameters)
    {
        call += separator + key + "=" + value;
        separator = ",";
    }
    Note(std::move(call));
}

SocialKit::GraphResult SocialKit::Graph(const std::string& path)
{
    // Without a '?' find returns npos and substr keeps the whole path; "me/friends?fields=id"
    // becomes "me/friends", the key answers are stored under.
    const std::string key = path.substr(0, path.find('?'));
    Note("graph " + key);
    // A scripted answer wins over the built-in ones below, and may itself be an error or a
    // cancellation.
    if (const auto scripted = m_Graph.find(key); scripted != m_Graph.end())
        return scripted->second;
    GraphResult result;
    if (key == kOwnProfilePath)
        result.raw = R"({"id": "kit-user-1", "name": "Kit User", "picture": {"data": {"is_silhouette": true}}})";
    else if (key == kFriendsPath)
        result.raw = R"({"data": []})";
    else
        result.error = "unknown graph path " + key;
    return result;
}

void SocialKit::Graph(const std::string& path, std::function<void(const GraphResult&)> handler)
{
    // The answer is looked up now and only its delivery waits, so a SetGraphAnswer made in between
    // does not alter it. The call is noted by the direct form, which is why nothing is noted here.
    GraphResult result = Graph(path);
    m_Pending.push_back([result = std::move(result), handler = std::move(handler)] {
        // An empty std::function throws when called, so a caller that wants no answer may pass
        // nullptr.
        if (handler)
            handler(result);
    });
}

void SocialKit::Picture(const std::string& id, std::function<void(const GraphResult&)> handler)
{
    // Noted before the lookup, so a query for an unknown id is recorded too.
    Note("graph " + id + "/picture");
    GraphResult result;
    // The bytes are copied into the answer, which therefore survives a later fixture that replaces
    // the picture.
    if (const auto found = m_Pictures.find(id); found != m_Pictures.end())
        result.raw = found->second;
    else
        result.error = "no picture of " + id;
    m_Pending.push_back([result = std::move(result), handler = std::move(handler)] {
        if (handler)
            handler(result);
    });
}

void SocialKit::SetScript(Script script)
{
    m_Script = std::move(script);
    // The script decides the session both ways: a script without one closes a session that is
    // open. m_Initialized is left as it was.
    m_LoggedIn = m_Script.session;
    // A shorter list may leave the selected entry past its end; the selection then falls back to
    // the first id.
    if (m_AppEntry >= m_Script.appIds.size())
        m_AppEntry = 0;
}

void SocialKit::SelectAppEntry(size_t index)
{
    Note("select " + std::to_string(index));
    if (index < m_Script.appIds.size())
        m_AppEntry = index;
}

// Empty when the script lists no ids, which a script set in code may do; a fixture must name at
// least one.
std::string SocialKit::AppId() const { return m_AppEntry < m_Script.appIds.size() ? m_Script.appIds[m_AppEntry] : std::string(); }

// Success is settled at the call from the script of that moment; the flag changes at delivery. A
// failed answer does not clear an earlier initialisation.
void SocialKit::Init(const std::string& appId, bool logging, const std::string& locale, std::function<void()> onComplete)
{
    Note("init " + appId + " logging=" + (logging ? "1" : "0") + " locale=" + locale);
    // An id the settings do not hold cannot initialise, whatever the script says.
    bool known = false;
    for (const std::string& id : m_Script.appIds)
        known = known || id == appId;
    const bool succeeds = known && m_Script.initialises;
    m_Pending.push_back([this, succeeds, onComplete = std::move(onComplete)] {
        std::fprintf(stderr, "Social kit: init answered: %s\n", succeeds ? "initialised" : "failed");
        // Set before the completion runs, so the completion already sees IsInitialized() as true.
        if (succeeds)
            m_Initialized = true;
        if (onComplete)
            onComplete();
    });
}

void SocialKit::ActivateApp() { Note("activate"); }

namespace
{
// The switch has no default, so a compiler can warn when an outcome is added; the last return
// covers a value outside the enumerators.
const char* OutcomeWord(SocialKit::Outcome outcome)
{
    switch (outcome)
    {
        case SocialKit::Outcome::Success: return "success";
        case SocialKit::Outcome::Cancelled: return "cancelled";
        case SocialKit::Outcome::Failed: return "failed";
    }
    return "failed";
}

// A granted answer carries the session's access token, as the network's does.
SocialKit::Result OutcomeResult(SocialKit::Outcome outcome, const char* what, const std::string& token)
{
    SocialKit::Result result;
    switch (outcome)
    {
        case SocialKit::Outcome::Success:
            result.raw = std::string(R"({"granted": true, "call": ")") + what + R"(", "access_token": ")" + token + "\"}";
            break;
        // A cancellation sets no error, so a handler that tests `error` alone would take it for a
        // success.
        case SocialKit::Outcome::Cancelled:
            result.cancelled = true;
            result.raw = std::string(R"({"cancelled": true, "call": ")") + what + "\"}";
            break;
        case SocialKit::Outcome::Failed:
            result.error = std::string("the network refused the ") + what;
            result.raw = std::string(R"({"error": "refused", "call": ")") + what + "\"}";
            break;
    }
    return result;
}
} // namespace

// The outcome and the token are copied at the call, so a script set before the delivery does not
// change this answer.
void SocialKit::LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultHandler handler)
{
    std::string call = "login ";
    for (size_t i = 0; i < permissions.size(); ++i)
        call += (i ? "," : "") + permissions[i];
    Note(std::move(call));
    const Outcome outcome = m_Script.login;
    m_Pending.push_back([this, outcome, token = m_Script.accessToken, handler = std::move(handler)] {
        // m_Initialized is tested at delivery, not at the call: an Init queued earlier in the same
        // frame is answered first, and its success counts for this log-in.
        std::fprintf(stderr, "Social kit: login answered: %s\n", OutcomeWord(outcome));
        // No session without an initialised kit.
        const Outcome answered = m_Initialized ? outcome : Outcome::Failed;
        // A cancelled or failed log-in leaves a session that was already open as it is. The flag
        // is set before the handler, which may therefore ask for a refresh at once.
        if (answered == Outcome::Success)
            m_LoggedIn = true;
        if (handler)
            handler(OutcomeResult(answered, "log-in", token));
    });
}

// A refresh still waiting at this point will answer as failed, because it looks at the session
// when it is delivered.
void SocialKit::LogOut()
{
    Note("logout");
    m_LoggedIn = false;
}

void SocialKit::RefreshAccessToken(ResultHandler handler)
{
    Note("refresh");
    const Outcome outcome = m_Script.refresh;
    m_Pending.push_back([this, outcome, token = m_Script.accessToken, handler = std::move(handler)] {
        std::fprintf(stderr, "Social kit: refresh answered: %s\n", OutcomeWord(outcome));
        // Without a session the scripted outcome is overridden by a failure. A cancelled refresh
        // keeps the session; a failed one closes it.
        const Outcome answered = m_LoggedIn ? outcome : Outcome::Failed;
        if (answered == Outcome::Failed)
            m_LoggedIn = false;
        if (handler)
            handler(OutcomeResult(answered, "token refresh", token));
    });
}

void SocialKit::DeliverAnswers()
{
    if (m_Pending.empty())
        return;
    std::vector<std::function<void()>> due;
    // The queue is emptied before any handler runs. A handler may push to m_Pending, which could
    // reallocate the vector and break the loop if it walked m_Pending itself; the swap also leaves
    // such new answers for the next delivery.
    due.swap(m_Pending);
    for (std::function<void()>& answer : due)
        answer();
}

namespace
{
constexpr size_t kMaxFixtureBytes = size_t{256} << 10;
constexpr size_t kMaxAppIds = 8;
constexpr size_t kMaxAppIdLength = 64;
constexpr size_t kMaxGraphDepth = 16;

// Also the rule for the profile ids of pictures. Explicit ranges keep the check independent of the
// C locale.
bool IsAppId(const std::string& id)
{
    if (id.empty() || id.size() > kMaxAppIdLength)
        return false;
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

// Nesting measured without recursion, so the writer below never goes deeper than this.
size_t Depth(const rapidjson::Value& root)
{
    // An explicit stack of values still to visit, with the root at depth 1 and scalars counted
    // too: {"data":[{"id":"f-1"}]} measures object 1, array 2, object 3, string 4.
    std::vector<std::pair<const rapidjson::Value*, size_t>> open{{&root, 1}};
    size_t deepest = 0;
    while (!open.empty())
    {
        // Copied out of the stack, since pop_back destroys the element.
        const auto [value, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        // Stops at the first value past the limit, so the result is exact up to 16 and 17 for
        // anything deeper, enough for the caller's comparison.
        if (depth > kMaxGraphDepth)
            break;
        if (value->IsObject())
            for (const auto& member : value->GetObject())
                open.push_back({&member.value, depth + 1});
        else if (value->IsArray())
            for (const auto& item : value->GetArray())
                open.push_back({&item, depth + 1});
    }
    return deepest;
}

constexpr size_t kMaxPictureNameLength = 128;

// A file beside the fixture: letters, digits, '.', '_' and '-' only, not starting with '.', so no
// path (no separator, no parent) can be named.
bool IsPictureName(const std::string& name)
{
    // The empty test comes first because name[0] is read after it.
    if (name.empty() || name.size() > kMaxPictureNameLength || name[0] == '.')
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

// The bytes of a picture file, read no further than the bound; an error text otherwise.
std::optional<std::string> ReadPictureFile(const std::string& path, std::string& bytes)
{
    // `bytes` is appended to, so it must arrive empty; after an error it may hold part of the file
    // and is to be dropped.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "cannot be read";
    char chunk[4096];
    // The last read usually comes up short and sets the fail state, yet gcount() still reports its
    // bytes; without the second test the end of the file would be lost.
    while (file.read(chunk, sizeof(chunk)) || file.gcount() > 0)
    {
        bytes.append(chunk, static_cast<size_t>(file.gcount()));
        // Tested after each chunk, so at most one chunk beyond the bound is held in memory.
        if (bytes.size() > SocialKit::kMaxPictureBytes)
            return "is over " + std::to_string(SocialKit::kMaxPictureBytes) + " bytes";
    }
    // The header is read before anyone decodes it: a small file may declare a huge picture.
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // char may be signed; without the cast a byte of 0x80 or more would turn negative and spoil
    // the sums below.
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // 24 bytes cover the signature (8), the chunk's length and type (4 + 4) and the two sizes (4 +
    // 4). The length test must stay first: the comparisons and be32 read up to byte 23.
    if (bytes.size() < 24 || !std::equal(std::begin(kPng), std::end(kPng), bytes.begin(), [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }) ||
        bytes.compare(12, 4, "IHDR") != 0)
        return "is no PNG";
    // PNG stores its sizes high byte first: 00 00 04 00 reads as 4 << 8 = 1024. Widening to
    // uint32_t before the shift keeps a high top byte from overflowing int.
    const auto be32 = [&](size_t at) { return (uint32_t{byte(at)} << 24) | (uint32_t{byte(at + 1)} << 16) | (uint32_t{byte(at + 2)} << 8) | byte(at + 3); };
    const uint32_t width = be32(16), height = be32(20);
    if (width == 0 || height == 0 || width > SocialKit::kMaxPictureSide || height > SocialKit::kMaxPictureSide)
        return "declares " + std::to_string(width) + " x " + std::to_string(height) + " pixels: 1 to " + std::to_string(SocialKit::kMaxPictureSide) +
               " a side are read";
    return std::nullopt;
}

// Words match exactly and in lower case; nullopt makes the caller refuse the field.
std::optional<SocialKit::Outcome> ReadOutcome(const rapidjson::Value& value)
{
    if (!value.IsString())
        return std::nullopt;
    const std::string word = value.GetString();
    if (word == "success")
        return SocialKit::Outcome::Success;
    if (word == "cancelled")
        return SocialKit::Outcome::Cancelled;
    if (word == "failed")
        return SocialKit::Outcome::Failed;
    return std::nullopt;
}
} // namespace

std::optional<std::string> SocialKit::LoadFixture(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "social fixture " + path + ": cannot be read";
    std::string text;
    char chunk[4096];
    while (file.read(chunk, sizeof(chunk)) || file.gcount() > 0)
    {
        text.append(chunk, static_cast<size_t>(file.gcount()));
        if (text.size() > kMaxFixtureBytes)
            return "social fixture " + path + ": over " + std::to_string(kMaxFixtureBytes) + " bytes";
    }
    // The path doubles as the fixture's name: it heads the error messages and tells where the
    // pictures lie.
    return LoadFixtureText(text, path);
}

std::optional<std::string> SocialKit::LoadFixtureText(const std::string& text, const std::string& name)
{
    const std::string where = "social fixture " + name + ": ";
    // Repeated here because text can also arrive without passing through LoadFixture.
    if (text.size() > kMaxFixtureBytes)
        return where + "over " + std::to_string(kMaxFixtureBytes) + " bytes";
    rapidjson::Document document;
    // The iterative parser keeps its state on the heap, so deeply nested text within the size
    // bound cannot exhaust the call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError())
        return where + "not JSON (" + rapidjson::GetParseError_En(document.GetParseError()) + " at byte " + std::to_string(document.GetErrorOffset()) + ")";
    if (!document.IsObject())
        return where + "not a JSON object";
    // Everything is gathered in these locals and committed after the loop, so any early return
    // leaves the kit as it was. A field the fixture omits takes Script's default, not the kit's
    // current value.
    Script script;
    std::map<std::string, GraphResult> graph;
    std::map<std::string, std::string> pictures;
    const rapidjson::Document& root = document;
    for (const auto& member : root.GetObject())
    {
        const std::string key = member.name.GetString();
        const rapidjson::Value& value = member.value;
        const std::string field = where + "field \"" + key + "\": ";
        if (key == "appIds")
        {
            if (!value.IsArray() || value.Empty() || value.Size() > kMaxAppIds)
                return field + "needs a list of 1 to " + std::to_string(kMaxAppIds) + " application ids";
            // Drops the default ids, and those of an earlier "appIds" should the key appear twice.
            script.appIds.clear();
            for (const auto& id : value.GetArray())
            {
                if (!id.IsString() || !IsAppId(id.GetString()))
                    return field + "an application id is 1 to 64 letters, digits, '.', '_' or '-'";
                script.appIds.push_back(id.GetString());
            }
        }
        else if (key == "initialises" || key == "session")
        {
            if (!value.IsBool())
                return field + "needs true or false";
            (key == "session" ? script.session : script.initialises) = value.GetBool();
        }
        else if (key == "login" || key == "refresh")
        {
            const std::optional<Outcome> outcome = ReadOutcome(value);
            if (!outcome)
                return field + "needs \"success\", \"cancelled\" or \"failed\"";
            (key == "login" ? script.login : script.refresh) = *outcome;
        }
        else if (key == "graph")
        {
            if (!value.IsObject())
                return field + "needs an object of answers by path";
            for (const auto& answer : value.GetObject())
            {
                const std::string path = answer.name.GetString();
                const std::string at = where + "field \"graph." + path + "\": ";
                if (path != kOwnProfilePath && path != kFriendsPath)
                    return at + "not a known path (me, me/friends)";
                if (!answer.value.IsObject())
                    return at + "needs a JSON object";
                // Must precede Accept, which recurses once per level of nesting.
                if (Depth(answer.value) > kMaxGraphDepth)
                    return at + "nested deeper than " + std::to_string(kMaxGraphDepth);
                // Written out again rather than kept as typed, so spaces between tokens vanish:
                // {"id": "a"} is stored as {"id":"a"}.
                rapidjson::StringBuffer buffer;
                rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
                answer.value.Accept(writer);
                graph[path].raw = std::string(buffer.GetString(), buffer.GetSize());
            }
        }
        else if (key == "pictures")
        {
            if (!value.IsObject() || value.MemberCount() > kMaxPictures)
                return field + "needs an object of at most " + std::to_string(kMaxPictures) + " file names by profile id";
            // The folder keeps its slash: "data/social.json" gives "data/", while a bare
            // "social.json" gives an empty folder, so files are sought in the working directory.
            const size_t slash = name.find_last_of('/');
            const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
            for (const auto& picture : value.GetObject())
            {
                const std::string id = picture.name.GetString();
                const std::string at = where + "field \"pictures." + id + "\": ";
                // The message leaves the id out, because it has just failed the check on its
                // characters.
                if (!IsAppId(id))
                    return where + "field \"pictures\": a profile id is 1 to 64 letters, digits, '.', '_' or '-'";
                if (!picture.value.IsString() || !IsPictureName(picture.value.GetString()))
                    return at + "needs the name of a file beside the fixture: 1 to 128 letters, digits, '.', '_' or '-', not starting with '.'";
                const std::string file = picture.value.GetString();
                std::string bytes;
                if (const std::optional<std::string> error = ReadPictureFile(folder + file, bytes))
                    return at + "the file " + file + " " + *error;
                pictures[id] = std::move(bytes);
            }
        }
        else
            return where + "field \"" + key + "\" is not known (appIds, initialises, session, login, refresh, graph, pictures)";
    }
    // Nothing below can refuse the fixture. The script is replaced whole, while graph answers and
    // pictures are merged: entries of earlier fixtures stay unless the same key is given again.
    SetScript(std::move(script));
    for (auto& [path, result] : graph)
        m_Graph[path] = std::move(result);
    for (auto& [id, bytes] : pictures)
        m_Pictures[id] = std::move(bytes);
    Note("fixture " + name);
    return std::nullopt;
}
} // namespace pal
