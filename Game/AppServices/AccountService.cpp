/*
 * Keeps at most one record and one flagged state, each with its own prompt flag, while the player
 * number and the completion flag are shared by both. Raising either matter clears the completion
 * and makes its prompt due; Complete later closes whatever is held.
 */
#include "Game/AppServices/AccountService.h"

#include "Game/Base/GameLog.h"

namespace Game::App
{
AccountService& Accounts()
{
    // Allocated once and never deleted, so it stays usable during static destruction at exit.
    static AccountService* service = new AccountService();
    return *service;
}

void AccountService::AskRecord(int32_t flagWord, int32_t playerNumber)
{
    m_Record = Record{std::nullopt, false, flagWord};
    m_PlayerNumber = playerNumber;
    m_Completed = false;
    m_RecordDue = true;
    Log("Account: a record is asked about, flags " + std::to_string(flagWord));
}

void AccountService::FlagState(int32_t variant, int32_t code, int32_t playerNumber)
{
    // Codes below -1 are folded into -1, the value for none: -7 is stored as -1, while 0 stays 0.
    m_Flagged = FlaggedState{variant, code < -1 ? -1 : code};
    m_PlayerNumber = playerNumber;
    // An answer given to an earlier state must not count for this one.
    m_Decision.reset();
    m_Completed = false;
    m_StateDue = true;
    Log("Account: the state is flagged, variant " + std::to_string(variant) + " code " + std::to_string(m_Flagged->Code));
}

void AccountService::SetDecision(bool yes)
{
    m_Decision = yes;
    Log(std::string("Account: the player answered ") + (yes ? "yes" : "no"));
}

void AccountService::Complete()
{
    if (!m_Record && !m_Flagged)
    {
        LogWarning("Account: nothing is asked about; the completion changes nothing");
        return;
    }
    // The matters themselves stay stored, so their answers can still be read afterwards.
    m_Completed = true;
    if (m_Record)
        m_Record->Completed = true;
    Log("Account: the matter is done");
}

std::string AccountService::Describe() const
{
    auto answer = [](const std::optional<bool>& d) { return d ? (*d ? std::string("yes") : std::string("no")) : std::string("none"); };
    std::string text = "Account: record ";
    text += m_Record ? "flags " + std::to_string(m_Record->FlagWord) + " decision " + answer(m_Record->Decision) + (m_Record->Completed ? " done" : " open")
                     : std::string("none");
    text += ", state ";
    text += m_Flagged ? "variant " + std::to_string(m_Flagged->Variant) + " decision " + answer(m_Decision) : std::string("none");
    text += m_Completed ? ", completed" : ", not completed";
    return text;
}
} // namespace Game::App
