#pragma once
// Asking the user for the webcam or the microphone: what was granted this run, the
// one request waiting for an answer, and the engine's dialog that asks it.
//
// A request for modes already granted is done at once. Otherwise it waits, and
// while it waits the GUI hands every event to the dialog alone: the built-in script
// component "UserAuthorizationDialog" on a hidden game object of that name, made
// when the GUI first asks for it. A request made while one waits joins it (one
// answer settles both). Only the dialog, while it handles an input event, can
// answer; the answer is logged, grants or refuses the modes, and ends the wait.
// The next time the GUI asks, the dialog's game object is destroyed and the
// waiting operations complete, outside any script call.
#include <cstdint>
#include <vector>

#include "Runtime/Objects/BaseObject.h"

class AsyncOperation;

enum UserAuthorizationMode : int32_t
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2,
    kUserAuthorizationModes = 3,
};

class UserAuthorizationState
{
public:
    // A new operation, one reference for the caller; done at once when nothing is
    // left to ask (modes without a known bit are an error and ask nothing).
    AsyncOperation* Request(int32_t mode);
    // Whether every known mode asked for was granted (false when none is named).
    bool Has(int32_t mode) const;
    bool IsPending() const { return m_Pending != 0; }
    int32_t GetPendingModes() const { return m_Pending; }
    // The answer from the dialog component dialog; refused (false) unless a request
    // waits and dialog is the one the GUI is running for an input event.
    bool Reply(InstanceID dialog, bool allow);

    // The GUI's question: the dialog's script component while a request waits
    // (made when missing), else 0 (an existing dialog destroyed, answered
    // operations completed).
    InstanceID GetDialog();

    // Forgets everything: grants, the waiting request (its operations complete) and the dialog.
    void Reset();

private:
    void Settle(bool allow);
    void CompleteAnswered();

    int32_t m_Granted = 0;
    int32_t m_Pending = 0;
    InstanceID m_DialogObject = 0;
    InstanceID m_DialogComponent = 0;
    std::vector<AsyncOperation*> m_Waiting;
    std::vector<AsyncOperation*> m_Answered;
};

UserAuthorizationState& GetUserAuthorizationState();
// The GUI module's service: GetUserAuthorizationState().GetDialog().
InstanceID GetUserAuthorizationDialog();
// "OrvanEngine.Application::RequestUserAuthorization", "...::HasUserAuthorization" and the dialog's calls.
void RegisterUserAuthorizationBindings();
