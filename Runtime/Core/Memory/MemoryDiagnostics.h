#pragma once
// Where the memory layer's messages go: console text and log records. Tests
// install an observer to see them; by default none is installed.
#include <cstdint>

typedef void (*MemoryMessageObserver)(const char* text, uint32_t logMode, bool console);
void SetMemoryMessageObserver(MemoryMessageObserver observer);

// A log record through LogMessage (and the observer).
void MemoryLogMessage(const char* text, uint32_t logMode);
// Console text (not a log record), printf style.
void MemoryPrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
