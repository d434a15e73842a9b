#pragma once
// The platform store as script code sees it (a stand-in here that buys nothing
// and answers as a test or a plugin message says). Game code takes it from
// here, never from the platform's headers.
#include "Platform/Store/Store.h"
