#pragma once
// For processes that run game code with no engine behind the script API (fuzz
// harnesses and their seed replays): the log's two internal calls, which the
// engine's debug bindings would register, go to a sink that counts the records
// and drops their text. Without it the first log line of the code under test
// raises a missing-method exception. Call once before the first input.
#include <cstdint>

namespace OrvanEngine
{
void InstallHarnessLog();
// Records the sink has taken since start-up (messages and exceptions).
uint64_t HarnessLogCount();
} // namespace OrvanEngine
