#pragma once
// The competitions' fuzz targets: the server's exchange answer and the local
// record cache, each read as it would enter and then asked what the screens ask.
// Neither may crash, hang or hold on to memory without bound. The fuzzers and
// the seed test call the same functions.
#include <cstddef>
#include <cstdint>

namespace Game::App::Fuzz
{
// An exchange answer: read, each record made an entry, its score, medals, tiers, feed and times asked.
void ExchangeAnswer(const uint8_t* data, size_t size);
// A cache file's text: read, written back and read again.
void RecordCache(const uint8_t* data, size_t size);
} // namespace Game::App::Fuzz
