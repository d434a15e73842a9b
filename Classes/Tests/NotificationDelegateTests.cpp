/*
 * Drives an OrvanAppController through its notification, registration and URL entry points and
 * checks where each event ends up. Posts reach PluginEars through the default NotificationCenter,
 * the game hooks append to the fixture's list, and the NotificationStore keeps what arrived.
 * Hooks, store, center and startup parameters are process-wide, so the fixture and PluginEars have
 * to undo their changes before the next test runs.
 */
#include "Classes/OrvanAppController.h"
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Notifications/NotificationStore.h"
#include "Platform/Shell/Application.h"

#include <gtest/gtest.h>

namespace
{
    // Each shell notification as a plugin hears it: its name and its item.
    struct PluginEars : AppDelegateListener
    {
        std::vector<std::string> heard;
        const void* sender = nullptr;
        // A copy, so it can be read after the post is over. A notification without info leaves the
        // former value here.
        pal::InfoValue lastInfo;
        PluginEars()
        {
            // Makes one callback per label. The label is kept as a bare pointer, so it must
            // outlive the listener, as a string literal does.
            auto keep = [this](const char* what) {
                return [this, what](const pal::Notification& n) {
                    sender = n.object;
                    std::string item;
                    if (n.localNotification)
                        item = n.localNotification->alertBody.value_or("");
                    if (n.info)
                    {
                        lastInfo = *n.info;
                        // Info, when there is some, replaces the alert text as the item. Strings
                        // and data give their text, an empty value gives "none", and anything else
                        // its entry count: a payload holding "aps" and "extra" is heard as "remote
                        // 2 keys".
                        item = n.info->GetKind() == pal::InfoValue::kString || n.info->GetKind() == pal::InfoValue::kData ? n.info->AsString()
                             : n.info->IsNone() ? "none" : std::to_string(n.info->Entries().size()) + " keys";
                    }
                    heard.push_back(std::string(what) + " " + item);
                };
            };
            didReceiveLocalNotification = keep("local");
            didReceiveRemoteNotification = keep("remote");
            didRegisterForRemoteNotificationsWithDeviceToken = keep("token");
            didFailToRegisterForRemoteNotificationsWithError = keep("failed");
            onOpenURL = keep("url");
            RegisterAppDelegateListener(this);
        }
        // The callbacks capture this object, so the center must drop them before it is gone.
        ~PluginEars() override { pal::NotificationCenter::Default().RemoveObserver(this); }
    };

    class NotificationDelegate : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            pal::NotificationStore::Shared().Reset();
            // The hooks note the number of entries rather than the content: user info with the one
            // key "oven" becomes "local 1".
            GetGameNativeHooks().notifyGameOfLocalNotification = [this](const pal::InfoValue& i) { game.push_back("local " + std::to_string(i.Entries().size())); };
            GetGameNativeHooks().notifyGameOfRemoteNotification = [this](const pal::InfoValue& p) { game.push_back("remote " + std::to_string(p.Entries().size())); };
        }
        void TearDown() override
        {
            // The installed hooks capture the fixture and would dangle once it is destroyed.
            GetGameNativeHooks() = GameNativeHooks();
            pal::NotificationStore::Shared().Reset();
            SetStartupParams("");
        }
        // Declared before the ears, so it is destroyed after they have left the notification
        // center.
        OrvanAppController controller;
        PluginEars ears;
        std::vector<std::string> game;
    };
}

TEST_F(NotificationDelegate, EachEventIsPostedHandedToTheGameAndStored)
{
    pal::NotificationStore& store = pal::NotificationStore::Shared();
    pal::LocalNotification n = pal::LocalNotification::Make();
    n.alertBody = "bake";
    n.userInfo = pal::InfoValue::Dictionary();
    n.userInfo.Set("oven", pal::InfoValue::Int32(200));
    controller.DidReceiveLocalNotification(n);

    pal::InfoValue payload = pal::InfoValue::Dictionary();
    pal::InfoValue aps = pal::InfoValue::Dictionary();
    aps.Set("alert", pal::InfoValue::String("pushed"));
    payload.Set("aps", aps);
    payload.Set("extra", pal::InfoValue::String("x"));
    // Starts at a value the expected result differs from, so a completion handler that is never
    // called shows up.
    int fetchResult = -1;
    controller.DidReceiveRemoteNotification(payload, [&](int r) { fetchResult = r; });

    controller.DidRegisterForRemoteNotifications("tok");
    // A null description reaches the listeners as an info of kind none, heard as "failed none",
    // while the store keeps a readable text instead.
    controller.DidFailToRegisterForRemoteNotifications(nullptr);

    // Not active: the game's own code hears both notifications.
    EXPECT_EQ(game, (std::vector<std::string>{"local 1", "remote 2"}));
    EXPECT_EQ(ears.heard, (std::vector<std::string>{"local bake", "remote 2 keys", "token tok", "failed none"}));
    EXPECT_EQ(ears.sender, &controller);
    EXPECT_EQ(fetchResult, 1);   // no new data
    ASSERT_EQ(store.localNotifications.size(), 1u);
    EXPECT_EQ(store.localNotifications[0].identifier, n.identifier);
    ASSERT_EQ(store.remoteNotifications.size(), 1u);
    EXPECT_EQ(store.remoteNotifications[0].alertBody, "pushed");
    EXPECT_EQ(store.deviceToken, std::optional<std::string>("tok"));
    EXPECT_EQ(store.registrationError, "unknown error");
    const std::string described = "the network is down";
    controller.DidFailToRegisterForRemoteNotifications(&described);
    EXPECT_EQ(store.registrationError, described);
    // An empty description is none: scripts would otherwise read no error at all.
    const std::string empty;
    controller.DidFailToRegisterForRemoteNotifications(&empty);
    EXPECT_EQ(store.registrationError, "unknown error");
}

TEST_F(NotificationDelegate, AnOpenedURLPostsItsNonEmptyPartsAndBecomesTheStartParameters)
{
    // The post carries the URL with its escapes, whereas the startup parameters get it decoded:
    // %20 becomes a space and %E2%9C%93 the three UTF-8 bytes of one character. The source
    // application is empty and gets no key, which leaves "url" and "annotation".
    EXPECT_TRUE(controller.OpenURL("game://open%20level?to=%E2%9C%93", "", pal::InfoValue::String("note")));
    ASSERT_EQ(ears.heard, (std::vector<std::string>{"url 2 keys"}));
    ASSERT_NE(ears.lastInfo.Find("url"), nullptr);
    EXPECT_EQ(ears.lastInfo.Find("url")->AsString(), "game://open%20level?to=%E2%9C%93");
    EXPECT_EQ(ears.lastInfo.Find("sourceApplication"), nullptr);
    EXPECT_EQ(ears.lastInfo.Find("annotation")->AsString(), "note");
    EXPECT_EQ(GetStartupParams(), "game://open level?to=\xE2\x9C\x93");

    // The reverse case: a source application but no annotation, so again two entries. The escape
    // %2 lacks its second hex digit.
    controller.OpenURL("game://x%2", "com.example.mail", pal::InfoValue());
    EXPECT_EQ(ears.lastInfo.Entries().size(), 2u);
    EXPECT_EQ(ears.lastInfo.Find("sourceApplication")->AsString(), "com.example.mail");
    EXPECT_EQ(ears.lastInfo.Find("annotation"), nullptr);
    EXPECT_EQ(GetStartupParams(), "game://x%2");   // a broken escape stays as it is
}
