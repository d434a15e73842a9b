#pragma once
// An announcement of an operation's outcome on the HUD's banner: it waits until the
// game is calm, lets a follow-up window open and close first when it names one,
// plays its sound, shows the banner, optionally heals the active hero, holds two
// seconds and ends. A fight in play is paused around it (phase 3, then 4 again).
// Subclasses (a boss's banner) hook its completion.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ScriptApi/Coroutine.h"

namespace Game
{
class ResultNotice : public std::enable_shared_from_this<ResultNotice>
{
public:
    static constexpr int32_t kGeneralSound = 10;
    static constexpr int32_t kCharacterEventSound = 11;
    static constexpr float kCalmWait = 0.5f, kAfterBanner = 0.1f, kHold = 2.0f;

    ResultNotice(std::string title, std::string subtitle, int32_t soundId);
    virtual ~ResultNotice() = default;
    // Sound 10, no calm check; the second also resumes the fight and heals.
    static std::shared_ptr<ResultNotice> Create(const std::string& title, const std::string& subtitle);
    static std::shared_ptr<ResultNotice> CreateResumingAndHealing(const std::string& title, const std::string& subtitle);

    const std::string& get_Title() const { return m_Title; }
    const std::string& get_Subtitle() const { return m_Subtitle; }
    int32_t get_SoundId() const { return m_SoundId; }
    void set_SoundId(int32_t value) { m_SoundId = value; }
    int32_t get_MenuId() const { return m_MenuId; }
    void set_MenuId(int32_t value) { m_MenuId = value; }
    int32_t get_Option() const { return m_Option; }
    void set_Option(int32_t value) { m_Option = value; }
    bool get_Stamp() const { return m_Stamp; }
    void set_Stamp(bool value) { m_Stamp = value; }
    bool get_ResumeCombat() const { return m_ResumeCombat; }
    void set_ResumeCombat(bool value) { m_ResumeCombat = value; }
    bool get_Heal() const { return m_Heal; }
    void set_Heal(bool value) { m_Heal = value; }
    bool get_SkipCalmCheck() const { return m_SkipCalmCheck; }
    void set_SkipCalmCheck(bool value) { m_SkipCalmCheck = value; }

    // The notice's routine; it holds the notice until it ends.
    virtual OrvanEngine::Enumerator Run();

    // Console: "notice plain|stamp TITLE [SUBTITLE...]" runs a general notice.
    static constexpr const char* kWord = "notice";
    static void RegisterConsoleWord();

protected:
    // Called at the very end, before the fight is handed back.
    virtual void OnCompleted() {}

private:
    static OrvanEngine::Enumerator Routine(std::shared_ptr<ResultNotice> self);

    std::string m_Title;
    std::string m_Subtitle;
    int32_t m_SoundId = 0;
    int32_t m_MenuId = 0;
    int32_t m_Option = 0;
    bool m_Stamp = false;
    bool m_ResumeCombat = false;
    bool m_Heal = false;
    bool m_SkipCalmCheck = false;
};
} // namespace Game
