/*
 * Turns the handlers set on a listener into observers on the default notification centre. Both
 * registration functions pair a handler member with a notification name and pass the pair to one
 * shared helper, which leaves out handlers that are empty at that moment. An application delegate
 * listener goes through the life-cycle registration first and then adds its own handlers. Handlers
 * therefore have to be set before the listener is registered.
 */
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Shell/Application.h"

// The header's extern declarations give these constants external linkage; without that include a
// const pointer at namespace scope would stay private to this source.
const char* const kOrvanDidRegisterForRemoteNotificationsWithDeviceToken = "kOrvanDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kOrvanDidFailToRegisterForRemoteNotificationsWithError = "kOrvanDidFailToRegisterForRemoteNotificationsWithError";
const char* const kOrvanDidReceiveRemoteNotification = "kOrvanDidReceiveRemoteNotification";
const char* const kOrvanDidReceiveLocalNotification = "kOrvanDidReceiveLocalNotification";
const char* const kOrvanOnOpenURL = "kOrvanOnOpenURL";

namespace
{
    template <class L>
    void Observe(L* listener, LifeCycleListener::Handler L::*handler, const char* name)
    {
        // A handler that is empty here gets no observer, so setting it after registration has no
        // effect.
        if (!(listener->*handler))
            return;
        // The lambda keeps the listener's address and the member pointer, not a copy of the
        // handler. A handler replaced later is used from the next notification on; one cleared
        // later would throw std::bad_function_call when called.
        pal::NotificationCenter::Default().AddObserver(
            name, nullptr, [listener, handler](const pal::Notification& n) { (listener->*handler)(n); }, listener);
    }
}

void RegisterLifeCycleListener(LifeCycleListener* l)
{
    if (!l)
        return;
    Observe<LifeCycleListener>(l, &LifeCycleListener::didFinishLaunching, pal::kUIApplicationDidFinishLaunchingNotification);
    Observe<LifeCycleListener>(l, &LifeCycleListener::didBecomeActive, pal::kUIApplicationDidBecomeActiveNotification);
    Observe<LifeCycleListener>(l, &LifeCycleListener::willResignActive, pal::kUIApplicationWillResignActiveNotification);
    Observe<LifeCycleListener>(l, &LifeCycleListener::didEnterBackground, pal::kUIApplicationDidEnterBackgroundNotification);
    Observe<LifeCycleListener>(l, &LifeCycleListener::willEnterForeground, pal::kUIApplicationWillEnterForegroundNotification);
    Observe<LifeCycleListener>(l, &LifeCycleListener::willTerminate, pal::kUIApplicationWillTerminateNotification);
}

void RegisterAppDelegateListener(AppDelegateListener* l)
{
    if (!l)
        return;
    // The life-cycle handlers live in the base part, so one call covers them. Passing the same
    // listener to RegisterLifeCycleListener as well would run their registration twice.
    RegisterLifeCycleListener(l);
    using A = AppDelegateListener;
    Observe<A>(l, &A::didRegisterForRemoteNotificationsWithDeviceToken, kOrvanDidRegisterForRemoteNotificationsWithDeviceToken);
    Observe<A>(l, &A::didFailToRegisterForRemoteNotificationsWithError, kOrvanDidFailToRegisterForRemoteNotificationsWithError);
    Observe<A>(l, &A::didReceiveRemoteNotification, kOrvanDidReceiveRemoteNotification);
    Observe<A>(l, &A::didReceiveLocalNotification, kOrvanDidReceiveLocalNotification);
    Observe<A>(l, &A::onOpenURL, kOrvanOnOpenURL);
    Observe<A>(l, &A::applicationDidReceiveMemoryWarning, pal::kUIApplicationDidReceiveMemoryWarningNotification);
    Observe<A>(l, &A::applicationSignificantTimeChange, pal::kUIApplicationSignificantTimeChangeNotification);
    Observe<A>(l, &A::applicationWillChangeStatusBarFrame, pal::kUIApplicationWillChangeStatusBarFrameNotification);
    Observe<A>(l, &A::applicationWillChangeStatusBarOrientation, pal::kUIApplicationWillChangeStatusBarOrientationNotification);
}
