#pragma once
// The social-network manager as the game sees it: the result of each login
// attempt with the social network. The platform's login reports it here.
#include "Game/Base/Delegate.h"

namespace Game
{
class SocialManager
{
public:
    static SocialManager& Current();
    // Raised with whether the login succeeded.
    Event<bool>& LoginResult() { return m_LoginResult; }
    void ReportLoginResult(bool success) { m_LoginResult.Raise(success); }

private:
    Event<bool> m_LoginResult;
};
} // namespace Game
