#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Analytics/CloudServiceEvent.h"
#include "Runtime/Analytics/CloudServiceHandler.h"
#include "Runtime/Analytics/CloudWebServicesManager.h"
#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/Analytics/ConnectService.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Testing/TestFolders.h"

using OrvanEngine::CloudWebService::CloudServiceEvent;
using OrvanEngine::CloudWebService::CloudServiceHandler;
using OrvanEngine::Connect::DeviceInfoValues;
using OrvanEngine::Connect::OrvanConnectClient;

namespace
{
// A stand-in of the configuration and events services: the configuration it serves is
// set per case; events are recorded as the types of their envelopes, in arrival order.
struct CloudStandIn
{
    std::mutex mutex;
    std::string config = R"({"connect":{"protocol_version":1,"session":{"dispatch_retry_in_sec":[1,1]}}})";
    std::vector<std::string> eventTypes;
    std::vector<std::string> configRequests;
    LoopbackServer server{[this](const LoopbackRequest& r, LoopbackConnection& c) { Serve(r, c); }, 200};

    void Serve(const LoopbackRequest& r, LoopbackConnection& c)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (r.method == "GET")
        {
            const std::string* match = r.Header("If-None-Match");
            configRequests.push_back(r.target + " " + (match ? *match : std::string("-")));
            c.Send(HttpResponse(200, "OK", config, "ETag: \"c1\"\r\n"));
            return;
        }
        size_t start = 0;
        while (start < r.body.size())
        {
            size_t end = r.body.find('\n', start);
            if (end == std::string::npos)
                end = r.body.size();
            rapidjson::Document d;
            d.Parse(r.body.substr(start, end - start).c_str());
            // Events queued before the configuration came were written bare (protocol 0 then).
            const rapidjson::Value* m = nullptr;
            if (!d.HasParseError() && d.IsObject())
                m = d.HasMember("msg") && d["msg"].IsObject() ? &d["msg"] : (d.HasMember("common") ? nullptr : &d);
            if (m && m->HasMember("type") && (*m)["type"].IsString())
            {
                std::string t = (*m)["type"].GetString();
                if (m->HasMember("name") && (*m)["name"].IsString())
                    t += std::string(":") + (*m)["name"].GetString();
                eventTypes.push_back(t);
            }
            start = end + 1;
        }
        c.Send(HttpResponse(200, "OK", ""));
    }
    std::vector<std::string> Types()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return eventTypes;
    }
    std::vector<std::string> ConfigRequests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return configRequests;
    }
};

struct NamedEvent : CloudServiceEvent
{
    explicit NamedEvent(const std::string& name) : CloudServiceEvent("custom", 0) { Message().AddStringMember("name", name); }
};

class TestConnectClient : public OrvanConnectClient
{
public:
    TestConnectClient(CloudServiceHandler& handler, const std::string& url, bool fileStorage = true)
        : m_TestHandler(handler), m_Url(url), m_FileStorage(fileStorage)
    {
    }
    std::function<void()> onDebugQuery;

protected:
    CloudServiceHandler* CreateCloudServiceHandler() override { return &m_TestHandler; }
    bool PrepareStart() override
    {
        SetEndpointOverrides(m_Url + "/config", m_Url + "/v1/events");
        return RequestStart("proj");
    }
    DeviceInfoValues GetDeviceInfoValues() override
    {
        DeviceInfoValues v;
        v.osVersion = "TestOS 1";
        v.engineVersion = "5.4.2f2";
        return v;
    }
    std::string GetCloudUserId() override { return "0123456789abcdef0123456789abcdef"; }
    // The session header asks this on the way into the running state, before the queue starts.
    bool IsDebugBuild() override
    {
        if (onDebugQuery)
            onDebugQuery();
        return false;
    }
    bool UsesFileStorage() override { return m_FileStorage; }

private:
    CloudServiceHandler& m_TestHandler;
    std::string m_Url;
    bool m_FileStorage;
};

struct ClientFixture
{
    std::string folder = NewTestFolder("connectclient");
    CloudStandIn cloud;
    CloudServiceHandler handler{OrvanEngine::CloudWebService::kCloudServiceAnalytics};
    ClientFixture()
    {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
        CloudServiceHandler::SetBaseFolderOverride(folder);
    }
    ~ClientFixture()
    {
        handler.Shutdown();
        CloudServiceHandler::SetBaseFolderOverride(std::string());
    }
    // Frames on this thread until the condition holds (bounded: a lost answer fails the case).
    template <class Condition>
    bool Frames(Condition done)
    {
        for (int i = 0; i < 3000; ++i)
        {
            handler.Update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

std::vector<std::string> Only(const std::vector<std::string>& types, std::initializer_list<const char*> keep)
{
    std::vector<std::string> out;
    for (const std::string& t : types)
        for (const char* k : keep)
            if (t == k)
                out.push_back(t);
    return out;
}
}

TEST(ConnectClient, RunsTheFirstSessionAndHoldsEarlierEventsUntilItRuns)
{
    ClientFixture f;
    {
        TestConnectClient client(f.handler, f.cloud.server.URL(""));
        NamedEvent early1("early1"), early2("early2");
        client.QueueEvent(early1);
        client.QueueEvent(early2);
        EXPECT_EQ(client.GetPendingCount(), 2u);
        EXPECT_EQ(client.GetState(), OrvanEngine::Connect::kClientNone);

        client.OnSessionStateChanged(1, 111, 0);
        ASSERT_TRUE(f.Frames([&] { return client.GetState() == OrvanEngine::Connect::kClientRunning; }));
        EXPECT_EQ(client.GetPendingCount(), 0u);
        EXPECT_EQ(client.GetProtocolVersion(), 1);
        NamedEvent later("later");
        client.QueueEvent(later);
        // A pause closes the block; the dispatcher posts it.
        client.OnSessionStateChanged(2, 111, 500);
        ASSERT_TRUE(f.Frames([&] { return f.cloud.Types().size() >= 6; })) << ::testing::PrintToString(f.cloud.Types());
        // Blocks closed while a body is in flight wait in the archive: bodies come in any
        // order, the events of one block in theirs.
        std::vector<std::string> types = f.cloud.Types();
        EXPECT_EQ(types.size(), 6u) << "no appRunning under a second: " << ::testing::PrintToString(types);
        EXPECT_EQ(Only(types, {"custom:early1", "custom:early2", "custom:later"}),
            (std::vector<std::string>{"custom:early1", "custom:early2", "custom:later"}));
        EXPECT_EQ(Only(types, {"appStart", "appInstall", "deviceInfo"}).size(), 3u);
        const auto at = [&](const char* t) { return std::find(types.begin(), types.end(), t) - types.begin(); };
        EXPECT_LT(at("deviceInfo"), at("custom:early1")) << "held events follow the session's own";
        const std::vector<std::string> gets = f.cloud.ConfigRequests();
        ASSERT_EQ(gets.size(), 1u);
        EXPECT_EQ(gets[0], "/config/proj.json -");

        // A resume in the same session: no download, no appStart.
        client.OnSessionStateChanged(3, 111, 500);
        ASSERT_TRUE(f.Frames([&] { return client.GetState() == OrvanEngine::Connect::kClientRunning; }));
        client.OnSessionStateChanged(2, 111, 2500);
        ASSERT_TRUE(f.Frames([&] { return f.cloud.Types().size() >= 7; }));
        EXPECT_EQ(f.cloud.ConfigRequests().size(), 1u);
        EXPECT_EQ(Only(f.cloud.Types(), {"appStart"}).size(), 1u);
        EXPECT_EQ(f.cloud.Types().back(), "appRunning");
        client.OnSessionStateChanged(0, 111, 2500);
        EXPECT_EQ(client.GetState(), OrvanEngine::Connect::kClientStopped);
    }
    // The next run of the installation: the stored tag goes out, no second appInstall.
    {
        TestConnectClient client(f.handler, f.cloud.server.URL(""));
        client.OnSessionStateChanged(1, 222, 0);
        ASSERT_TRUE(f.Frames([&] { return client.GetState() == OrvanEngine::Connect::kClientRunning; }));
        client.OnSessionStateChanged(2, 222, 0);
        ASSERT_TRUE(f.Frames([&] { return Only(f.cloud.Types(), {"appStart"}).size() == 2; }));
        EXPECT_EQ(Only(f.cloud.Types(), {"appInstall"}).size(), 1u);
        const std::vector<std::string> gets = f.cloud.ConfigRequests();
        ASSERT_EQ(gets.size(), 2u);
        EXPECT_EQ(gets[1], "/config/proj.json \"c1\"");
        EXPECT_TRUE(client.Values().appInstalled);
    }
}

TEST(ConnectClient, AConfigurationWithConnectOffDropsThePendingEventsAndRests)
{
    ClientFixture f;
    f.cloud.config = R"({"connect":{"enabled":false}})";
    TestConnectClient client(f.handler, f.cloud.server.URL(""));
    NamedEvent held("held");
    client.QueueEvent(held);
    client.OnSessionStateChanged(1, 5, 0);
    ASSERT_TRUE(f.Frames([&] { return client.GetState() == OrvanEngine::Connect::kClientPaused; }));
    EXPECT_FALSE(client.IsConnectEnabled());
    EXPECT_EQ(client.GetPendingCount(), 0u);
    EXPECT_TRUE(f.cloud.Types().empty()) << "no appStart, no deviceInfo";
}

// Events queued from other threads while the worker parses the configuration and the main
// thread applies it: the record is published whole, the pending list keeps its lock.
TEST(ConnectClient, EventsFromOtherThreadsWhileTheConfigurationArrives)
{
    ClientFixture f;
    TestConnectClient client(f.handler, f.cloud.server.URL(""));
    client.OnSessionStateChanged(1, 9, 0);
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([&client, t] {
            for (int i = 0; i < 20; ++i)
            {
                NamedEvent e("t" + std::to_string(t));
                client.QueueEvent(e);
                (void)client.GetConfig().maxNumInGroup;
            }
        });
    const bool running = f.Frames([&] { return client.GetState() == OrvanEngine::Connect::kClientRunning; });
    for (std::thread& s : senders)
        s.join();
    ASSERT_TRUE(running);
    client.OnSessionStateChanged(2, 9, 0);
    ASSERT_TRUE(f.Frames([&] { return Only(f.cloud.Types(), {"custom:t0", "custom:t1", "custom:t2"}).size() == 60; }))
        << ::testing::PrintToString(f.cloud.Types());
}

// A thread that queues while the session is being brought up must not find it running
// before its queue is: that event was dropped.
TEST(ConnectClient, AnEventQueuedWhileTheSessionStartsRunningIsKeptBehindTheSessionsOwn)
{
    ClientFixture f;
    TestConnectClient client(f.handler, f.cloud.server.URL(""));
    int queries = 0;
    client.onDebugQuery = [&] {
        if (queries++ == 0)
            std::thread([&client] {
                NamedEvent e("racer");
                client.QueueEvent(e);
            }).join();
    };
    client.OnSessionStateChanged(1, 7, 0);
    ASSERT_TRUE(f.Frames([&] { return client.GetState() == OrvanEngine::Connect::kClientRunning; }));
    client.OnSessionStateChanged(2, 7, 0);
    ASSERT_TRUE(f.Frames([&] { return !Only(f.cloud.Types(), {"custom:racer"}).empty(); }))
        << ::testing::PrintToString(f.cloud.Types());
    const std::vector<std::string> types = f.cloud.Types();
    const auto at = [&](const char* t) { return std::find(types.begin(), types.end(), t) - types.begin(); };
    EXPECT_EQ(Only(types, {"custom:racer"}).size(), 1u);
    EXPECT_LT(at("deviceInfo"), at("custom:racer")) << ::testing::PrintToString(types);
}

namespace
{
std::map<std::string, std::string> g_ClientTestPrefs;
}

TEST(ConnectClient, WithoutAPersistentDataPathTheValuesLiveInAPreference)
{
    ClientFixture f;
    auto& env = OrvanEngine::Connect::GetConnectEnvironment();
    g_ClientTestPrefs.clear();
    env.getPreference = [](const std::string& k) { return g_ClientTestPrefs.count(k) ? g_ClientTestPrefs[k] : std::string(); };
    env.setPreference = [](const std::string& k, const std::string& v) { g_ClientTestPrefs[k] = v; };
    {
        TestConnectClient client(f.handler, f.cloud.server.URL(""), false);
        client.OnSessionStateChanged(1, 3, 0);
        ASSERT_TRUE(f.Frames([&] { return client.GetState() == OrvanEngine::Connect::kClientRunning; }));
        client.OnSessionStateChanged(0, 3, 0);
    }
    OrvanEngine::Connect::ResetConnectEnvironment();
    const std::string text = g_ClientTestPrefs["orvan.analytics_values"];
    EXPECT_NE(text.find("\"config_etag\":\"\\\"c1\\\"\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"app_installed\":true"), std::string::npos) << text;
    std::string file;
    EXPECT_FALSE(f.handler.ReadFile("values", file)) << "the file is never touched";
}

TEST(CloudServiceHandler, DownloadsRunOneAtATimeAndSmallFilesKeepTheirRules)
{
    ClientFixture f;
    ASSERT_TRUE(f.handler.Initialize("proj"));
    EXPECT_FALSE(f.handler.Initialize("other")) << "a second Initialize changes nothing";
    EXPECT_EQ(f.handler.GetServiceFolder(), f.folder + "/Orvan/proj/Analytics");
    struct Finished : OrvanEngine::CloudWebService::ICloudServiceHandlerListener
    {
        std::vector<std::string> names;
        void OnDownloadFinished(const std::string& name, const std::string&, bool, int32_t) override { names.push_back(name); }
        void OnFileRead(const std::string&, const std::string&, bool) override {}
    } listener;
    f.handler.SetListener(&listener);
    ASSERT_TRUE(f.handler.DownloadFile("a", f.cloud.server.URL("/a.json"), nullptr));
    ASSERT_TRUE(f.handler.DownloadFile("b", f.cloud.server.URL("/b.json"), nullptr));
    ASSERT_TRUE(f.cloud.server.WaitForServed(1)) << "the first download is answered";
    EXPECT_EQ(f.cloud.ConfigRequests().size(), 1u) << "the second waits for the first";
    ASSERT_TRUE(f.Frames([&] { return listener.names.size() == 2; }));
    EXPECT_EQ(listener.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(f.cloud.ConfigRequests().size(), 2u);

    EXPECT_TRUE(f.handler.WriteFile("empty", "", 0));
    std::string out = "kept";
    EXPECT_FALSE(f.handler.ReadFile("empty", out)) << "an empty file reads as a failure";
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(f.handler.WriteFile("values", std::string("{\"a\":1}")));
    EXPECT_TRUE(f.handler.ReadFile("values", out));
    EXPECT_EQ(out, "{\"a\":1}");
    f.handler.SetListener(nullptr);
    ASSERT_TRUE(f.handler.Shutdown());
    EXPECT_FALSE(f.handler.WriteFile("late", "x", 1));
    EXPECT_FALSE(f.handler.DownloadFile("late", f.cloud.server.URL("/late"), nullptr));
}

TEST(CloudWebServicesManager, KeepsOneHandlerPerKnownTypeAndUpdatesTheInitializedOnes)
{
    const std::string folder = NewTestFolder("cloudmanager");
    CloudServiceHandler::SetBaseFolderOverride(folder);
    auto* manager = static_cast<CloudWebServicesManager*>(CreateObjectFromCode(ClassID(CloudWebServicesManager)));
    ASSERT_NE(manager, nullptr);
    SetManager(kCloudWebServicesManager, manager);
    EXPECT_EQ(manager->GetOrCreateHandler(0), nullptr) << "no handler for the unknown type";
    EXPECT_EQ(manager->GetOrCreateHandler(3), nullptr);
    CloudServiceHandler* analytics = manager->GetOrCreateHandler(OrvanEngine::CloudWebService::kCloudServiceAnalytics);
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(manager->GetOrCreateHandler(OrvanEngine::CloudWebService::kCloudServiceAnalytics), analytics);
    CloudServiceHandler* editor = manager->GetOrCreateHandler(OrvanEngine::CloudWebService::kCloudServiceEditorAnalytics);
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor, analytics);
    EXPECT_EQ(manager->GetUpdateListSize(), 0u) << "not initialized yet";
    ASSERT_TRUE(analytics->Initialize("proj"));
    ASSERT_TRUE(editor->Initialize("proj"));
    EXPECT_EQ(manager->GetUpdateListSize(), 2u);
    EXPECT_EQ(analytics->GetServiceFolder(), folder + "/Orvan/proj/Analytics");
    EXPECT_EQ(editor->GetServiceFolder(), folder + "/Orvan/proj/EditorAnalytics");
    // The editor's handler leaves the list at its first update; the analytics one stays.
    manager->UpdateHandlers();
    EXPECT_EQ(manager->GetUpdateListSize(), 1u);
    // Destroying the manager shuts both handlers down although nobody called Shutdown.
    SetManager(kCloudWebServicesManager, nullptr);
    DestroyObject(manager);
    CloudServiceHandler::SetBaseFolderOverride(std::string());
}
