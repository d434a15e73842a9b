#pragma once
// The game's application delegate: the shell's own, plus one report to the
// publisher's message service when the player opened the app from a push
// notification (a tap delivers it while the app is inactive).
#include <string>

#include "Classes/OrvanAppController.h"

class QVXAppDelegate : public OrvanAppController
{
public:
    bool WillFinishLaunching(const pal::LaunchOptions& options) override;
    void DidReceiveRemoteNotification(const pal::InfoValue& payload, const std::function<void(int)>& fetchCompletion) override;
    // Posts {"action":"selected","deviceId":…} for the payload's delivery; fire and forget.
    void SendSelectedFeedbackToMessageAPI(const pal::InfoValue& userInfo);
    // Chooses the feedback address format by the bundle's "IsLive" (kept for the run).
    static void InitializeMessageApiBaseUrl();
};

namespace gamenative
{
// The bundle's information keys that carry the message service's two hosts (scheme included).
constexpr const char* kMessageLiveHostKey = "OrvanMessageLiveHost";
constexpr const char* kMessageTestHostKey = "OrvanMessageTestHost";
constexpr const char* kFeedbackPath = "/games/qvxhaven/pushnotification/deliveries/%@/feedback";

// The feedback address format ("%@" for the delivery id); empty until the first feedback.
const std::string& MessageApiFeedbackUrlFormat();
// A delivery id as one path segment: only unreserved characters stay, and a segment
// of dots alone is escaped too, so no id climbs out of the deliveries path.
std::string EncodePathSegment(const std::string& text);
// The feedback body with the device id as a JSON string.
std::string FeedbackBody(const std::string& deviceId);
// Forgets the chosen format (tests).
void ResetMessageApiFeedbackUrlFormat();
} // namespace gamenative

// Registers "QVXAppDelegate" and makes it the class the program's entry starts; before ApplicationMain.
void RegisterGameAppDelegateClass();
// The app-controller class the program's entry hands to the platform ("OrvanAppController" until the above).
const char* AppControllerClassName();
