#pragma once
// The game's small native helpers on the phone: notification types, the icon
// badge, which notification opened the app, the locale, the collector's
// free-space divisor and the store's rating prompt. The scripting layer calls
// the C entry points; the shell's delegate calls the two recorders.
#include <cstdint>

namespace pal
{
class InfoValue;
}

// The recorded local-notification id when none opened the app (0 and -1 are real ids).
constexpr int32_t kNoLocalNotificationId = -10000001;

extern "C" {
// False (and nothing done) below system 8: the caller registers through the engine instead.
bool registerNotificationTypes(bool remote);
int32_t getIconBadgeNumber();
void setIconBadgeNumber(int32_t number);
// Reads the badge, sets 0, then sets the value read back (the system redraws it).
void refreshIconBadge();
void setApplicationBadgeNumber(int32_t number);
// True once for the id that opened the app: a match consumes the record.
bool wasLaunchedByLocalNotification(int32_t id);
// True once for the alert text that opened the app; NULL is never a match.
bool wasLaunchedByRemoteNotification(const char* alert);
// Heap copies the caller frees.
char* getCurrentLocaleIdentifier();
char* getPreferredLanguage();
void setGcFreeSpaceDivisor(int32_t divisor);
bool isStoreReviewAvailable();
void requestStoreReview();
// The bundle's "IsLive": 1 live, 0 testing, -1 when the bundle names none.
int32_t bundleLiveState();
// A heap copy of the text (length + 1 bytes); NULL for NULL.
char* copyCString(const char* text);
}

// The recorders: null clears. A local notification's "id" entry (0 when missing);
// a remote payload's aps alert, as text or its "body" entry.
void recordLocalNotificationLaunch(const pal::InfoValue* userInfo);
void recordRemoteNotificationLaunch(const pal::InfoValue* payload);

// The script runtime's collector setting (a counting runtime frees at once, so it is only kept).
int32_t GcFreeSpaceDivisor();
// The system version as the float its text starts with ("10.3.1" is 10.3).
double SystemVersionNumber();
// Back to the start of the process (tests).
void ResetNativeHelpers();
// Binds the entry points to the script names the game calls them by and points the
// shell's notification hooks at the recorders; before ApplicationMain.
void RegisterNativeHelpers();
