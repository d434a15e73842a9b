#pragma once
// On: a log line or warning prints on the console as its message alone (no stack
// trace, no file and line); listeners still get the whole record, errors keep theirs.
// The player turns it on for a terminal. (Apart from Log.h, which most files include.)
void SetConsoleTerseBelowErrors(bool on);
