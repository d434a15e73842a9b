#pragma once
// What the game server delivers beside the player sync: the promotion feed
// and service with their reports, the command dispatcher. Made once per run
// by the services' set-up, after the backend.
#include <memory>
#include <string>

#include "Game/Base/Json.h"

namespace Game::App
{
class PromotionFeed;
class PromotionService;
class PromotionReporter;
namespace Commands
{
class CommandDispatcher;
}

struct OnlineContent
{
    static std::shared_ptr<PromotionFeed>& Feed();
    static std::shared_ptr<PromotionService>& Promotions();
    static std::shared_ptr<PromotionReporter>& Reporter();
    static std::shared_ptr<Commands::CommandDispatcher>& Commands();
    // Each makes its service when missing (true when it did); the services' creation routine calls them in its order.
    static bool MakePromotions();
    static bool MakeCommands();
    static bool MakeFeed();
    // Makes and subscribes what is missing; a second call changes nothing.
    static void Setup();
    // The link-tracking totals every report carries.
    static void AddTrackingReport(JsonValue::Object& body);
    static void ClearAll();

    // The console's "promotions" word: state, refresh, show ID, claim ID, follow ID.
    static constexpr const char* kWord = "promotions";
    static void RegisterConsole();
    static std::string StateLine();
};
} // namespace Game::App
