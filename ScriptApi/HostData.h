/*
 * Plain record with a getter and a setter for each field. Nothing is validated, so the counts and
 * the port hold whatever was last set.
 */
#pragma once
// The master server's description of one hosted game (legacy networking).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OrvanEngine
{
class HostData
{
public:
    bool get_useNat() const { return m_Nat != 0; }
    void set_useNat(bool v) { m_Nat = v ? 1 : 0; }
    const std::string& get_gameType() const { return m_GameType; }
    // Taken by value and moved in: passing a temporary copies no characters, and passing a named
    // string leaves the caller's own intact.
    void set_gameType(std::string v) { m_GameType = std::move(v); }
    const std::string& get_gameName() const { return m_GameName; }
    void set_gameName(std::string v) { m_GameName = std::move(v); }
    int32_t get_connectedPlayers() const { return m_ConnectedPlayers; }
    void set_connectedPlayers(int32_t v) { m_ConnectedPlayers = v; }
    int32_t get_playerLimit() const { return m_PlayerLimit; }
    void set_playerLimit(int32_t v) { m_PlayerLimit = v; }
    // The reference points into this record: a later set_ip changes what it shows, and it dies
    // with the record. Copy the list to keep it.
    const std::vector<std::string>& get_ip() const { return m_IP; }
    void set_ip(std::vector<std::string> v) { m_IP = std::move(v); }
    int32_t get_port() const { return m_Port; }
    void set_port(int32_t v) { m_Port = v; }
    bool get_passwordProtected() const { return m_PasswordProtected != 0; }
    void set_passwordProtected(bool v) { m_PasswordProtected = v ? 1 : 0; }
    const std::string& get_comment() const { return m_Comment; }
    void set_comment(std::string v) { m_Comment = std::move(v); }
    const std::string& get_guid() const { return m_GUID; }
    void set_guid(std::string v) { m_GUID = std::move(v); }

private:
    // This flag and m_PasswordProtected are integers: the setters store 1 or 0, the getters take
    // any nonzero value as true.
    int32_t m_Nat = 0;
    std::string m_GameType;
    std::string m_GameName;
    int32_t m_ConnectedPlayers = 0;
    int32_t m_PlayerLimit = 0;
    std::vector<std::string> m_IP;
    int32_t m_Port = 0;
    int32_t m_PasswordProtected = 0;
    std::string m_Comment;
    std::string m_GUID;
};
}
