#include "Game/Events/GameEvents.h"

#include "Game/Base/Errors.h"

namespace Game
{
void GameSignalHub::Unsupported() { ThrowNotSupported("The method or operation is not implemented."); }
} // namespace Game
