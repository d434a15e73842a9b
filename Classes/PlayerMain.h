#pragma once
// The player program's body: main() only forwards to it, so tests can run it.
int PlayerMain(int argc, const char* const* argv);
