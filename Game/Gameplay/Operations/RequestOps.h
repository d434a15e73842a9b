#pragma once
// Sending a request: a request record carrying the argument, handed to the app
// services' request service (none there: the null-reference error).
#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
struct RequestOps
{
    static void Send(AnyObject argument);
};

using SendRequestOp = ImmediateOperation<&RequestOps::Send, AnyObject>;
} // namespace Game
