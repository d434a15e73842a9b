#pragma once
// Native plugins hear about the application through these listeners. A
// listener sets the handlers it answers; registering it observes exactly those
// notifications on the default centre, for the rest of the run.
#include <functional>

namespace pal { struct Notification; }

struct LifeCycleListener
{
    using Handler = std::function<void(const pal::Notification&)>;
    virtual ~LifeCycleListener() = default;

    Handler didFinishLaunching;
    Handler didBecomeActive;
    Handler willResignActive;
    Handler didEnterBackground;
    Handler willEnterForeground;
    Handler willTerminate;
};

struct AppDelegateListener : LifeCycleListener
{
    Handler didRegisterForRemoteNotificationsWithDeviceToken;
    Handler didFailToRegisterForRemoteNotificationsWithError;
    Handler didReceiveRemoteNotification;
    Handler didReceiveLocalNotification;
    Handler onOpenURL;
    Handler applicationDidReceiveMemoryWarning;
    Handler applicationSignificantTimeChange;
    Handler applicationWillChangeStatusBarFrame;
    Handler applicationWillChangeStatusBarOrientation;
};

// The listener must outlive its registration (the run, as nothing removes it).
void RegisterLifeCycleListener(LifeCycleListener* listener);
void RegisterAppDelegateListener(AppDelegateListener* listener);

// Names of the shell's own notifications.
extern const char* const kOrvanDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kOrvanDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kOrvanDidReceiveRemoteNotification;
extern const char* const kOrvanDidReceiveLocalNotification;
extern const char* const kOrvanOnOpenURL;
