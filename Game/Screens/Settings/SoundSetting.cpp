/*
 * Carries the player's sound switch to the audio mixer and adds a console word that logs what the
 * mixer holds. Install subscribes to the settings' sound event and sets the volume at once; each
 * later event runs Apply again, which looks up the player and the mixer afresh. The console
 * command reads its values back through the same mixer lookup. The one piece of shared state is
 * the pointer to the hub that was subscribed last.
 */
#include "Game/Screens/Settings/SoundSetting.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
OrvanEngine::Ref<OrvanEngine::AudioMixer> SoundSettingMixer() { return OrvanEngine::Resources::Load<OrvanEngine::AudioMixer>(SoundSetting::kMixerPath); }

std::string SoundSettingDecibels(const OrvanEngine::Ref<OrvanEngine::AudioMixer>& mixer, const char* name)
{
    float value = 0.0f;
    if (!mixer->GetFloat(name, value) || !std::isfinite(value))
        return "unknown";
    char text[32];
    std::snprintf(text, sizeof text, "%g dB", static_cast<double>(value));
    return text;
}

class AudioStateCommand final : public IGameOperation
{
public:
    // A first word such as "mute" is refused while the command is being built, so Run needs no
    // check of its own.
    explicit AudioStateCommand(const std::vector<std::string>& words)
    {
        if (ConsoleWords::At(words, 0) != "state")
            ThrowArgument("Audio: the word is state, not " + words[0]);
    }
    OrvanEngine::Enumerator Run() override
    {
        // The lambda object is gone once Run returns, while the coroutine may still be running. It
        // captures nothing, so the coroutine has no dangling reference to it.
        return []() -> OrvanEngine::Enumerator {
            Log(SoundSetting::StateLine());
            Log("Audio: groups played: " + ScreenSounds::PlayedGroupsText());
            // The cast gives null when the audio service is absent or of another type. The two
            // lines above are logged even then; only the controller's details are left out.
            if (const auto* audio = dynamic_cast<Hud::AudioController*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Audio).Get()))
            {
                Log("Audio: snapshot " + std::to_string(audio->get_Snapshot()) + ", " + std::to_string(audio->get_ActiveSources().size()) +
                    " sounds playing");
                // Read back from the mixer, not from what the controller asked.
                const OrvanEngine::Ref<OrvanEngine::AudioMixer> mixer = SoundSettingMixer();
                float speed = 0.0f;
                char text[48] = "unknown";
                if (!mixer.IsNullReference() && mixer->GetFloat(Hud::AudioController::kPauseSpeedParameter, speed) && std::isfinite(speed))
                    std::snprintf(text, sizeof text, "%g", static_cast<double>(speed));
                Log(std::string("Audio: pause speed ") + text + ", level " +
                    (mixer.IsNullReference() ? std::string("unknown") : SoundSettingDecibels(mixer, Hud::AudioController::kPauseLevelParameter)));
                // Each reading falls back to "unknown" on its own, so one missing parameter does
                // not hide the other.
                const auto read = [&mixer](const char* name) {
                    float value = 0.0f;
                    char number[32] = "unknown";
                    if (!mixer.IsNullReference() && mixer->GetFloat(name, value) && std::isfinite(value))
                        std::snprintf(number, sizeof number, "%g", static_cast<double>(value));
                    return std::string(number);
                };
                Log("Audio: environment level " + read(Hud::AudioController::kEnvironmentLevelParameter) + " mB, decay " +
                    read(Hud::AudioController::kEnvironmentDecayParameter) + " s");
            }
            // Makes the lambda a coroutine although it never pauses: all lines are logged in one
            // step.
            co_return;
        }();
    }
};

// The hub subscribed last. It is only compared by address, never read through.
IUiEvents* g_SoundSettingHub = nullptr;
} // namespace

void SoundSetting::Apply()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const Player* player = model ? model->get_Player() : nullptr;
    // Without a game or a player the sound counts as on, so the mixer gets 0 dB. With SoundEnabled
    // false it gets -80 dB, an amplitude of 10^(-80/20) = 0.0001.
    const bool on = !player || player->SoundEnabled;
    const OrvanEngine::Ref<OrvanEngine::AudioMixer> mixer = SoundSettingMixer();
    if (mixer.IsNullReference())
        return;
    // A missing name is the mixer's own warning; with audio switched off there is nothing to say.
    mixer->SetFloat(kSoundParameter, on ? kOnDecibels : kOffDecibels);
}

void SoundSetting::Install(IUiEvents& events)
{
    if (g_SoundSettingHub != &events)
    {
        g_SoundSettingHub = &events;
        events.add_SoundSettingChanged(UiEvent004Handler::Lambda([] { SoundSetting::Apply(); }));
    }
    // Outside the check on purpose of state: a repeated Install with the same hub adds no second
    // listener but still sets the volume again.
    Apply();
}

// Reads both volumes from the mixer rather than from the player's switch, so a value that did not
// arrive shows up. Music is only reported; Apply does not touch it.
std::string SoundSetting::StateLine()
{
    const OrvanEngine::Ref<OrvanEngine::AudioMixer> mixer = SoundSettingMixer();
    if (mixer.IsNullReference())
        return "Audio: no mixer";
    return std::string("Audio: ") + kSoundParameter + " " + SoundSettingDecibels(mixer, kSoundParameter) + ", " + kMusicParameter + " " +
           SoundSettingDecibels(mixer, kMusicParameter);
}

// The factory builds a new command for each call from the words it is given.
void SoundSetting::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("audio"), "AudioStateCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<AudioStateCommand>(words); });
}
} // namespace Game
