/*
 * A console word arms one screenshot of the fight: the next matching event of the hero starts a
 * wait in game time, after which the screen is saved as a PNG. The words are parsed into a
 * request, which is held in a single slot while one handler listens on the event hub. When that
 * handler accepts an event, it clears the slot and hands a copy of the request to a coroutine,
 * which waits, reads the screen and writes the file. Each request therefore yields one picture at
 * most, and arming again drops the one still waiting. Refusals and results go to the log.
 */
#include "Game/Hud/CharacterViews/FightCapture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Presentation/Effects/ScreenshotUtil.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
namespace capture_detail
{
// Three decimals, so 1.5 gives "1.500"; the log lines share this form and their times can be
// subtracted by eye.
std::string Seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

// False for null, so the handlers can pass on whatever character the event carries. The hero must
// also have an owner and be the active one.
bool IsHero(const Character* c) { return c && c->IsHero && c->Owner && c->get_IsActiveHero(); }

// The one request waiting for its event; a new one replaces it.
struct Armed
{
    FightCaptureRequest request;
    // Not owned, and only compared with the registry's current hub; calls go through the
    // registry's pointer, as this one may outlive its hub.
    IGameEvents* hub = nullptr;
    GameEvent013Handler died;
    GameEvent016Handler hit;
    GameEvent017Handler attack;
};

// Hands out the slot itself, so callers can fill or empty it; an empty pointer means nothing is
// waiting.
std::unique_ptr<Armed>& Current()
{
    static std::unique_ptr<Armed> armed;
    return armed;
}

void Disarm()
{
    std::unique_ptr<Armed>& armed = Current();
    if (!armed)
        return;
    // The hub the handlers went on, if it is still the game's.
    if (IGameEvents* hub = ServiceRegistry::get_Events(); hub && hub == armed->hub)
    {
        hub->remove_CharacterDied(armed->died);
        hub->remove_DamageDealt(armed->hit);
        hub->remove_AttackStarted(armed->attack);
    }
    // Runs even when the hub has changed, so the slot is empty after every call. It destroys the
    // request too: a reference into it must not be used afterwards.
    armed.reset();
}

// Holds its own copy of the request, because the slot is already empty when this runs. With a wait
// of 0 it still goes on to the end of the frame.
class SaveOperation final : public IGameOperation
{
public:
    SaveOperation(FightCaptureRequest request, float eventTime) : m_Request(std::move(request)), m_EventTime(eventTime) {}
    OrvanEngine::Enumerator Run() override
    {
        // Game time, as the fight's own sequences wait; then the frame as drawn, after its cameras rendered.
        if (m_Request.seconds > 0)
            co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(m_Request.seconds);
        co_yield OrvanEngine::New<OrvanEngine::WaitForEndOfFrame>();
        if (OrvanEngine::Application::get_isBatchMode())
        {
            LogError(std::string(FightCapture::kLogPrefix) + FightCapture::kBatchModeRefusal + ": " + m_Request.file + " is not written");
            co_return;
        }
        // Taken before the encoding and writing, so it is the time of the pictured frame. For an
        // event at 12.000 s and a wait of 0.5 s, the log shows 12.500 s or slightly more, since a
        // wait ends on a frame.
        const float now = OrvanEngine::Time::get_time();
        OrvanEngine::Ref<OrvanEngine::Texture2D> shot = ScreenshotUtil::CaptureScreen();
        if (!shot)
        {
            LogError(std::string(FightCapture::kLogPrefix) + "the screen could not be read for " + m_Request.file);
            co_return;
        }
        // The size is read and the pixels encoded before the texture is destroyed; the log line
        // below needs both numbers.
        const int32_t w = shot->get_width(), h = shot->get_height();
        const OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> png = shot->EncodeToPNG();
        OrvanEngine::Object::Destroy(shot);
        // Beside the player's own files, never into the data it plays.
        const std::string path = OrvanEngine::ToUTF8(OrvanEngine::Application::get_persistentDataPath()) + "/" + m_Request.file;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!png.IsNullReference())
            out.write(reinterpret_cast<const char*>(png->begin()), png->Length());
        // The stream test covers a file that did not open as well as a failed write.
        if (png.IsNullReference() || !out)
        {
            LogError(std::string(FightCapture::kLogPrefix) + "could not write " + path);
            co_return;
        }
        Log(std::string(FightCapture::kLogPrefix) + "event " + std::to_string(m_Request.event) + " at " + Seconds(m_EventTime) + " s, " + path +
            " saved at " + Seconds(now) + " s (" + std::to_string(w) + " x " + std::to_string(h) + ")");
    }

private:
    FightCaptureRequest m_Request;
    float m_EventTime;
};

// Called by the handlers once the hero is known to be the one acting; `other` is the character
// acted on and may be null.
void Fire(Character* other)
{
    std::unique_ptr<Armed>& armed = Current();
    if (!armed)
        return;
    // A mismatch returns with the request still armed, so it goes on waiting for a later event.
    // With a prototype given, an event without a target never matches; without one, any target
    // does.
    if (!armed->request.prototype.empty() && (!other || other->PrototypeName != armed->request.prototype))
        return;
    // A copy, not a reference: the Disarm below frees the armed request, and the lines after it
    // still read this.
    const FightCaptureRequest request = armed->request;
    // Off the hub first: this handler runs inside the raise, which keeps its list.
    Disarm();
    const float now = OrvanEngine::Time::get_time();
    Log(std::string(FightCapture::kLogPrefix) + "the hero's event " + std::to_string(request.event) + (other ? " on " + other->Name : std::string()) + " at " +
        Seconds(now) + " s; the frame " + Seconds(request.seconds) + " s after goes to " + request.file);
    if (ICoroutineService* coroutines = ServiceRegistry::get_Coroutines())
        coroutines->RunDelayed(std::make_shared<SaveOperation>(request, now), 0.0f);
}

void Arm(const FightCaptureRequest& request)
{
    // Comes before the hub check, so a failed arming also leaves no older request waiting.
    Disarm();
    IGameEvents* hub = ServiceRegistry::get_Events();
    if (!hub)
    {
        LogError(std::string(FightCapture::kLogPrefix) + "no game events to wait on");
        return;
    }
    auto armed = std::make_unique<Armed>();
    armed->request = request;
    armed->hub = hub;
    switch (request.event)
    {
    case 13:
        // The lambdas capture nothing and find the request through Current() when they run. Here
        // the killer must be the hero, and the victim is what the prototype is compared with.
        armed->died = GameEvent013Handler::Lambda([](Character* victim, Character* killer, bool, SkillKind) {
            if (IsHero(killer))
                Fire(victim);
        });
        hub->add_CharacterDied(armed->died);
        break;
    case 16:
        armed->hit = GameEvent016Handler::Lambda(
            [](Character* attacker, Character* target, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource) {
                if (IsHero(attacker))
                    Fire(target);
            });
        hub->add_DamageDealt(armed->hit);
        break;
    // Event 17, as Parse lets only 13, 16 and 17 through; a new number there needs its own case
    // here.
    default:
        armed->attack = GameEvent017Handler::Lambda([](Character* c, Character* target) {
            if (IsHero(c))
                Fire(target);
        });
        hub->add_AttackStarted(armed->attack);
        break;
    }
    Current() = std::move(armed);
    Log(std::string(FightCapture::kLogPrefix) + "waiting for the hero's event " + std::to_string(request.event) +
        (request.prototype.empty() ? std::string() : " on a " + request.prototype) + ", then " + Seconds(request.seconds) + " s, for " + request.file);
}

// Parses when run, not when created, and keeps a copy of the words until then. A refused line is
// only logged and does not reach Arm, so an earlier request stays armed.
class CaptureCommand final : public IGameOperation
{
public:
    explicit CaptureCommand(const std::vector<std::string>& words) : m_Words(words) {}
    OrvanEngine::Enumerator Run() override
    {
        std::string reason;
        const std::optional<FightCaptureRequest> request = FightCapture::Parse(m_Words, reason);
        if (!request)
            LogError(std::string(FightCapture::kLogPrefix) + reason);
        else
            Arm(*request);
        co_return;
    }

private:
    std::vector<std::string> m_Words;
};
} // namespace capture_detail

// The words come without the command itself: "13 0.5 kill.png" is event 13, half a second, any
// target. `reason` is set only when nothing is returned.
std::optional<FightCaptureRequest> FightCapture::Parse(const std::vector<std::string>& words, std::string& reason)
{
    if (words.size() != 3 && words.size() != 4)
    {
        reason = "capture EVENT SECONDS FILE [PROTOTYPE]: three or four words";
        return std::nullopt;
    }
    FightCaptureRequest r;
    // Compared as text before the conversion, so "013" or "13x" is refused.
    if (words[0] == "13" || words[0] == "16" || words[0] == "17")
        r.event = std::atoi(words[0].c_str());
    else
    {
        reason = "event " + words[0] + ": 13, 16 or 17";
        return std::nullopt;
    }
    char* end = nullptr;
    const double seconds = std::strtod(words[1].c_str(), &end);
    // The whole word must be a number: "1.5s" stops at the "s" and is refused. The finite test is
    // needed for "nan", which would pass both range comparisons.
    if (words[1].empty() || !end || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > kLongestWait)
    {
        reason = "seconds " + words[1] + ": a number from 0 to 60";
        return std::nullopt;
    }
    r.seconds = static_cast<float>(seconds);
    // The file goes beside the data: a plain name, no folder reached through it.
    const std::string& file = words[2];
    // More than four characters, so a bare ".png" is refused and "a.png" passes; the ending is
    // case-sensitive.
    if (!ScreenshotUtil::IsPlainFileName(file) || file.size() <= 4 || file.compare(file.size() - 4, 4, ".png") != 0)
    {
        reason = "file " + file + ": a plain file name ending in .png";
        return std::nullopt;
    }
    r.file = file;
    if (words.size() == 4)
        r.prototype = words[3];
    return r;
}

void FightCapture::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("capture"), "CaptureCommand",
                              [](const std::vector<std::string>& words) {
                                  // Refused as the word is entered, before anything is armed;
                                  // SaveOperation tests the same again before it reads the screen.
                                  if (OrvanEngine::Application::get_isBatchMode())
                                      ThrowInvalidOperation(kBatchModeRefusal);
                                  return std::make_shared<capture_detail::CaptureCommand>(words);
                              });
}
} // namespace Game::Hud
