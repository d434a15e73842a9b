/*
 * Extends the application delegate so that tapping a remote notification reports a "selected"
 * event to a message service. A payload goes to the base class first; if the app was inactive on
 * arrival, its delivery and device ids are then put into a JSON POST. The address format is built
 * at the first report that has both ids, and is kept in a static string until it is reset.
 * RegisterGameAppDelegateClass makes this delegate available by name and changes the name that
 * AppControllerClassName reports.
 */
#include "Classes/GameNative/QVXAppDelegate.h"

#include <cstdio>
#include <memory>

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Notifications/InfoValue.h"
#include "Platform/Shell/Application.h"
#include "Platform/URLConnection/WWWConnection.h"
#include "Runtime/Core/Utilities/LocalServices.h"

namespace gamenative
{
namespace
{
// Empty means not built yet, which is what the sender tests before it builds the format.
std::string s_FeedbackUrlFormat;
const char* s_AppControllerClassName = "OrvanAppController";

// An entry of another kind reads the same as a missing one, so a numeric deviceId makes the sender
// stop early.
std::string StringEntry(const pal::InfoValue& info, const char* key)
{
    const pal::InfoValue* v = info.Find(key);
    return v && v->GetKind() == pal::InfoValue::kString ? v->AsString() : std::string();
}

// Fills only the first placeholder and does not scan the inserted value, so a "%@" inside the
// value stays as it is. A format without a placeholder comes back unchanged.
std::string Replace(std::string format, const std::string& value)
{
    const size_t at = format.find("%@");
    if (at != std::string::npos)
        format.replace(at, 2, value);
    return format;
}
} // namespace

const std::string& MessageApiFeedbackUrlFormat() { return s_FeedbackUrlFormat; }
// The next report then reads the live flag and the host again.
void ResetMessageApiFeedbackUrlFormat() { s_FeedbackUrlFormat.clear(); }

// Percent-encodes the bytes outside the unreserved set, so the text stays one segment of the path:
// "a/b 1" becomes "a%2Fb%201".
std::string EncodePathSegment(const std::string& text)
{
    // A segment of "." or ".." is a relative step in a URL path, so dots are escaped when there is
    // nothing else: ".." becomes "%2E%2E", while "v1.2" keeps its dot.
    const bool dotsOnly = !text.empty() && text.find_first_not_of('.') == std::string::npos;
    std::string out;
    // Unsigned, so bytes from 0x80 up print as two hex digits instead of a sign-extended number;
    // the two UTF-8 bytes of an accented e give "%C3%A9".
    for (unsigned char c : text)
    {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '~' ||
                                (c == '.' && !dotsOnly);
        if (unreserved)
            out.push_back(static_cast<char>(c));
        else
        {
            // Room for the percent sign, two digits and the terminator.
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string FeedbackBody(const std::string& deviceId)
{
    std::string quoted;
    for (unsigned char c : deviceId)
    {
        if (c == '"' || c == '\\')
        {
            quoted.push_back('\\');
            quoted.push_back(static_cast<char>(c));
        }
        else if (c < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04X", c);
            quoted += escaped;
        }
        else
            quoted.push_back(static_cast<char>(c));
    }
    return "{\"action\":\"selected\",\"deviceId\":\"" + quoted + "\"}";
}
} // namespace gamenative

bool QVXAppDelegate::WillFinishLaunching(const pal::LaunchOptions& options) { return OrvanAppController::WillFinishLaunching(options); }

void QVXAppDelegate::DidReceiveRemoteNotification(const pal::InfoValue& payload, const std::function<void(int)>& fetchCompletion)
{
    // The state is read before the base class hands the payload on: a tap delivers it while inactive.
    const bool tapped = pal::Application::Shared().State() == pal::kAppInactive;
    // The base class receives the fetch completion; the feedback below neither calls it nor waits
    // for it.
    OrvanAppController::DidReceiveRemoteNotification(payload, fetchCompletion);
    if (tapped)
        SendSelectedFeedbackToMessageAPI(payload);
}

void QVXAppDelegate::InitializeMessageApiBaseUrl()
{
    // Stays false when the bundle has no such entry, which selects the testing host.
    bool live = false;
    pal::MainBundle().InfoBool("IsLive", live);
    // A player started on a local stand-in server (-local-services) posts there, not to the bundle's host.
    std::string host = LocalServicesUrl(live ? "/live" : "/testing");
    if (host.empty())
        pal::MainBundle().InfoString(live ? gamenative::kMessageLiveHostKey : gamenative::kMessageTestHostKey, host);
    // Drops every trailing slash, so a host written with or without them gives the same address
    // once the path is appended.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    // With no host found this is the path alone, which the sender's check for a leading "http"
    // turns away.
    gamenative::s_FeedbackUrlFormat = host + gamenative::kFeedbackPath;
}

void QVXAppDelegate::SendSelectedFeedbackToMessageAPI(const pal::InfoValue& userInfo)
{
    const std::string deliveryId = gamenative::StringEntry(userInfo, "deliveryId");
    const std::string deviceId = gamenative::StringEntry(userInfo, "deviceId");
    if (deliveryId.empty() || deviceId.empty())
    {
        pal::PlatformLog("[MessageAPI Feedback] early out because deliveryId/deviceId are missing\n");
        return;
    }
    // Done only after both ids are known, so a payload without them does not cause the bundle to
    // be read.
    if (gamenative::s_FeedbackUrlFormat.empty())
        InitializeMessageApiBaseUrl();
    // A bundle without the host has no absolute address to post to.
    if (gamenative::s_FeedbackUrlFormat.rfind("http", 0) != 0)
    {
        pal::PlatformLog("[MessageAPI Feedback] no message service host in the bundle; nothing sent\n");
        return;
    }
    pal::WWWRequest request;
    request.method = "POST";
    // The delivery id goes into the address and so is path-encoded, while the device id goes into
    // the body and is JSON-escaped.
    request.url = gamenative::Replace(gamenative::s_FeedbackUrlFormat, gamenative::EncodePathSegment(deliveryId));
    request.body = gamenative::FeedbackBody(deviceId);
    request.hasBody = true;
    request.SetHeader("Content-type", "application/json");
    // Counts the bytes of the finished body, so it must be set after the body and again if the
    // body changes.
    request.SetHeader("Content-length", std::to_string(request.body.size()));
    // Called before the queue pointer is dereferenced on the next line.
    pal::CreateWWWOperationQueues();
    // The completion does nothing, so a failed post is neither retried nor reported, and the log
    // line below follows without waiting for a reply.
    pal::CustomSendAsynchronousRequest(request, *pal::WebOperationQueue(), [](const pal::URLResponse&, const std::string&, const pal::URLLoadError&) {});
    pal::PlatformLog("[MessageAPI Feedback] QVXAppDelegate sent push notification 'selected' feedback\n");
}

void RegisterGameAppDelegateClass()
{
    pal::RegisterDelegateClass("QVXAppDelegate", [] { return std::make_unique<QVXAppDelegate>(); });
    // Must equal the name registered above, so that the reported name leads to this class.
    gamenative::s_AppControllerClassName = "QVXAppDelegate";
}

const char* AppControllerClassName() { return gamenative::s_AppControllerClassName; }
