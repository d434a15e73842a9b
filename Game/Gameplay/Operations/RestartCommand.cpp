#include "Game/Gameplay/Operations/RestartCommand.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Random.h"

namespace Game
{
namespace
{
namespace fs = std::filesystem;

void LogRestartLine(int32_t number, const std::string& text) { Log(RestartCommand::kLogPrefix + std::to_string(number) + ": " + text); }

// As quitting saves: only while the game is ready (a floor in play, no restart under way), the
// active run's play time up to now in the save; elsewhere the saves stay as the game last wrote them.
void SaveAsQuitting()
{
    const std::function<bool()>& ready = GameplayHostSeams::IsGameReady();
    if (!ready || !ready())
        return;
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    if (!model || !model->player)
        return;
    model->player->modeState.UpdateRunTime();
    if (const std::function<void(Player&)>& save = GameplayHostSeams::SavePlayer())
        save(*model->player);
    else
        SaveOps::Save(model->player.get());
}
} // namespace

RestartCommand::RestartCommand(const std::vector<std::string>& words)
{
    if (words.size() > 2)
        ThrowArgument("usage: restart [FILE [KEPT]]: FILE a save as the game stores it (- the saves as stored), KEPT where the current save is copied");
    std::error_code ec;
    if (!words.empty() && words[0] != kAsStored)
    {
        m_File = words[0];
        if (!fs::is_regular_file(m_File, ec))
            ThrowArgument("restart: " + m_File + " is no file");
        const uintmax_t size = fs::file_size(m_File, ec);
        if (ec || size == 0 || size > static_cast<uintmax_t>(kLargestSave))
            ThrowArgument("restart: " + m_File + " is empty, unreadable or larger than a save can be");
        std::ifstream in(m_File, std::ios::binary);
        m_Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            ThrowArgument("restart: " + m_File + " could not be read");
        if (m_Bytes.size() != size)
            ThrowArgument("restart: " + m_File + " changed while it was read");
    }
    if (words.size() < 2)
        return;
    m_Kept = words[1];
    const fs::path keptFolder = fs::path(m_Kept).parent_path();
    if (m_Kept.empty() || fs::is_directory(m_Kept, ec) || !fs::is_directory(keptFolder.empty() ? fs::path(".") : keptFolder, ec))
        ThrowArgument("restart: " + m_Kept + " is no file in a folder that exists");
}

bool RestartCommand::PutSaveInPlace(const std::vector<uint8_t>& bytes, std::string& error)
{
    const fs::path primary = FileStore::GetPath(PlayerSaveSettings::kPrimaryFileName);
    const fs::path folder = primary.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Every save of the old player goes (primary, backup, a half-written copy): the
    // loader must find only the new one, as on a first start with it.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("PlayerSave", 0) == 0 && entry.path().extension() == ".json")
            fs::remove(entry.path(), ec);
    }
    std::ofstream out(primary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
    {
        error = "the save could not be written to " + primary.string();
        return false;
    }
    return true;
}

OrvanEngine::Enumerator RestartCommand::Run()
{
    return [](std::string file, std::vector<uint8_t> bytes, std::string kept) -> OrvanEngine::Enumerator {
        auto* app = dynamic_cast<Core::AppBootstrap*>(Core::ServiceRegistry::get_AppBootstrap());
        if (!app || app->IsStartingUp() || CoroutineHelper::IsRunning(app->RestartHandle))
        {
            LogWarning("Game restart: refused: the game is starting up or restarting");
            co_return;
        }
        const int32_t number = StartupConsole::NoteRestart();
        // As quitting and starting again: what was played since the last save stays, or is kept beside.
        if (file.empty() || !kept.empty())
            SaveAsQuitting();
        if (!kept.empty())
        {
            std::error_code ec;
            fs::copy_file(FileStore::GetPath(PlayerSaveSettings::kPrimaryFileName), kept, fs::copy_options::overwrite_existing, ec);
            if (ec)
                LogError(std::string(kLogPrefix) + std::to_string(number) + ": the save could not be kept at " + kept + ": " + ec.message());
            else
                LogRestartLine(number, "the save kept at " + kept);
        }
        if (file.empty())
        {
            LogRestartLine(number, "on the saves as stored");
            app->Restart(nullptr);
            co_return;
        }
        LogRestartLine(number, "onto the save " + file + " (" + std::to_string(bytes.size()) + " bytes)");
        app->Restart(nullptr, [app, number, placed = std::move(bytes)] {
            std::string error;
            if (PutSaveInPlace(placed, error))
            {
                // What the game rolls from here on is what a first start on this save rolls.
                if (app->FirstLoadRolls())
                    OrvanEngine::Random::set_state(*app->FirstLoadRolls());
                return;
            }
            // Going on would play the old save as if it were the new one: the start-up fails and the game quits.
            ThrowInvalidOperation(std::string(kLogPrefix) + std::to_string(number) + ": " + error);
        });
    }(m_File, m_Bytes, m_Kept);
}

void RestartCommand::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "RestartCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<RestartCommand>(words); });
}
} // namespace Game
