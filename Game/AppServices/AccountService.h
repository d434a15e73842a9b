#pragma once
// The player's online-account matter the backend raises: a record to agree to
// (the main screen asks with content 78), or a flagged state to settle (content
// 55). Each holds the player's yes or no until the backend's word that the
// matter is done sets the completion flag the prompts wait on. The main screen
// opens a prompt once per ask; declining closes it and leaves the matter open.
#include <cstdint>
#include <optional>
#include <string>

namespace Game::App
{
class AccountService
{
public:
    struct Record
    {
        std::optional<bool> Decision;
        bool Completed = false;
        int32_t FlagWord = 0;
    };
    struct FlaggedState
    {
        // 3, 4 and 5 have texts; another keeps the prompt's set-up texts.
        int32_t Variant = 0;
        // -1: the state has none.
        int32_t Code = -1;
    };

    // A new record replaces one not yet done; the prompt is due again.
    void AskRecord(int32_t flagWord, int32_t playerNumber);
    void FlagState(int32_t variant, int32_t code, int32_t playerNumber);
    Record* get_PendingRecord() { return m_Record ? &*m_Record : nullptr; }
    const std::optional<FlaggedState>& get_Flagged() const { return m_Flagged; }
    int32_t get_PlayerNumber() const { return m_PlayerNumber; }

    // The flagged state's answer (content 55); the record's is written into it.
    void SetDecision(bool yes);
    const std::optional<bool>& get_Decision() const { return m_Decision; }
    bool get_Completed() const { return m_Completed; }
    // The backend's word: the matter is done, the record's flag with it.
    void Complete();

    // The main screen takes a due prompt when it opens it.
    bool TakeRecordPrompt() { return Take(m_RecordDue); }
    bool TakeStatePrompt() { return Take(m_StateDue); }
    bool get_RecordPromptDue() const { return m_RecordDue; }
    bool get_StatePromptDue() const { return m_StateDue; }
    std::string Describe() const;
    void Reset() { *this = AccountService(); }

private:
    static bool Take(bool& due)
    {
        const bool was = due;
        due = false;
        return was;
    }
    std::optional<Record> m_Record;
    std::optional<FlaggedState> m_Flagged;
    std::optional<bool> m_Decision;
    bool m_Completed = false;
    bool m_RecordDue = false;
    bool m_StateDue = false;
    int32_t m_PlayerNumber = 0;
};

// The registry's one service, made on first use and kept for the run.
AccountService& Accounts();
} // namespace Game::App
