#pragma once
// The social manager as the screens' tests use it: a routine host, the kit started
// and its answers delivered by the frames that follow a call.
#include <memory>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MarketingKits.h"

namespace Game::test
{
struct SocialTestKit
{
    // A manager whose kit is initialised, with a routine host for its log-in.
    static std::shared_ptr<SocialManager> Make()
    {
        if (!App::Registry::Coroutines())
            App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("Social host")->AddComponent<Core::CoroutineRunnerComponent>();
        OrvanEngine::SocialKit& kit = OrvanEngine::SocialKit::Shared();
        if (!kit.IsInitialized())
        {
            kit.Init(kit.AppId(), false, SocialManager::kLocale, nullptr);
            kit.DeliverAnswers();
        }
        auto manager = std::make_shared<SocialManager>();
        manager->Awake();
        return manager;
    }
    // What the kit answers to the next log-in.
    static void NextLogin(bool works)
    {
        OrvanEngine::SocialKit& kit = OrvanEngine::SocialKit::Shared();
        OrvanEngine::SocialKit::Script script = kit.GetScript();
        script.login = works ? OrvanEngine::SocialKit::Outcome::Success : OrvanEngine::SocialKit::Outcome::Failed;
        script.session = kit.IsLoggedIn();
        kit.SetScript(std::move(script));
    }
    // Frames enough for a log-in and the graph answers after it.
    static void Settle(int frames = 8)
    {
        for (int i = 0; i < frames; ++i)
            GameWorld::Frame();
    }
};
} // namespace Game::test
