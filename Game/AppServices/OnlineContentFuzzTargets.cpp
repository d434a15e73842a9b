/*
 * Drives the readers of online content with raw bytes: promotion answers, condition texts, command
 * payloads, saved state words and message answers. Each entry point shapes its bytes into the form
 * its reader takes, then calls the queries and throws their results away, so a crash, an escaping
 * exception or the explicit trap is what shows a failure. Bytes that are no JSON end the feed and
 * command targets early, through the shared reader. The objects under test are locals, built anew
 * for each input.
 */
#include "Game/AppServices/OnlineContentFuzzTargets.h"

#include <cstring>
#include <string>
#include <string_view>

#include "Game/AppServices/Messages/ServerCommands.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/AppServices/Promotions/PromotionConditions.h"
#include "Game/AppServices/Promotions/PromotionFeed.h"
#include "Game/AppServices/Promotions/PromotionService.h"

namespace Game::App::Fuzz
{
namespace online_fuzz_detail
{
bool ReadJson(const uint8_t* data, size_t size, JsonValue& out)
{
    try
    {
        out = JsonRead<JsonValue>(std::string_view(reinterpret_cast<const char*>(data), size));
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace online_fuzz_detail

void FeedAnswer(const uint8_t* data, size_t size)
{
    JsonValue answer;
    if (!online_fuzz_detail::ReadJson(data, size, answer))
        return;
    std::vector<PromotionRef> list = PromotionFeed::ReadAnswer(answer);
    PromotionService service;
    // Captures the local list by reference. The list is declared before the service and so is
    // destroyed after it.
    service.List = [&list] { return &list; };
    // A fixed clock makes the time questions below give the same answers whenever an input is
    // replayed.
    service.Now = [] { return int64_t{1800000000}; };
    service.CurrentPlayer = [] { return nullptr; };
    service.Save = nullptr;
    list = PromotionFeed::Accept(std::move(list), service, nullptr);
    // Walks a copy, so a query that changed the list could not upset the loop.
    for (const PromotionRef& p : std::vector<PromotionRef>(list))
    {
        service.GetSecondsLeft(*p);
        service.EndsSoon(*p);
        service.RequirementsMet(*p);
        service.GetRewards(*p);
        service.GetTriggerName(*p);
        service.FindById(p->Id, PromotionKind::None);
    }
    service.BroadcastKeyEvent(PromotionService::kFloorEnteredKey);
    service.BroadcastValueEvent(PromotionService::kFloorNumberKey, 3);
    service.Substitute("key");
    service.FindByTrigger("floor.reached");
}

void ConditionsText(const uint8_t* data, size_t size)
{
    JsonValue::Object map;
    // The bytes go in as a string value without a JSON parse, so malformed text reaches the
    // conditions parser too.
    map.Set(RemoteImageLoader::kConditionsKey, JsonValue(std::string(reinterpret_cast<const char*>(data), size)));
    try
    {
        TriggeredContent content(&map);
        (void)content.get_IsReady();
        Promotion promotion;
        promotion.Content = std::make_shared<TriggeredContent>(content);
        promotion.OnKeyEvent("a");
        promotion.OnValueEvent("a", 5);
    }
    catch (const PromotionDataError&)
    {
    }
}

void CommandPayload(const uint8_t* data, size_t size)
{
    // Must come first: the code below reads data[0], and size - 1 would wrap round to a huge
    // length.
    if (size == 0)
        return;
    JsonValue payload;
    if (!online_fuzz_detail::ReadJson(data + 1, size - 1, payload))
        return;
    Commands::CommandDispatcher dispatcher;
    dispatcher.RegisterCommands();
    App::ServerCommand record;
    // Keeps the kind within 0 to 15: a first byte of 37 gives 5.
    record.kind = data[0] % 16;
    record.payload = payload;
    // No player: every command that needs one is refused, the parse still runs.
    dispatcher.OnCommand(record);
}

void StateWord(const uint8_t* data, size_t size)
{
    int64_t word = 0, deadline = 0;
    // A short input leaves the remaining bytes zero. With 11 bytes, 8 go to the word and 3 to the
    // deadline.
    std::memcpy(&word, data, size < 8 ? size : 8);
    if (size > 8)
        std::memcpy(&deadline, data + 8, size - 8 < 8 ? size - 8 : 8);
    PromotionState state(word);
    state.SetDeadline(deadline);
    // Turns a deadline above the limit into a crash, which a fuzzer can report.
    if (state.get_Deadline() > PromotionState::kLargestDeadline)
        __builtin_trap();
    // The index stays within 0 to 8: an input of 20 bytes sets flag 2.
    state.SetFlag(static_cast<int32_t>(size % 9), true);
    (void)state.IsOpen();
    (void)state.ToInt64();
}
void MessageAnswer(const uint8_t* data, size_t size)
{
    for (ServerMessageRecord& record : GameServerApi::ParseAnswer(std::string(reinterpret_cast<const char*>(data), size)))
    {
        // The record is moved from here, so its actions are read through the item below.
        const ServerMessageItem item(std::move(record));
        (void)GameServerApi::StatusPath(item.GetId());
        for (int32_t i = 0; i < static_cast<int32_t>(item.Record.actions.size()); ++i)
            (void)(item.GetActionLabel(i).size() + item.GetActionLink(i).size());
        (void)item.GetActionCount();
    }
}
} // namespace Game::App::Fuzz
