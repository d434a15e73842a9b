#pragma once
// The entry points of the online content's fuzz targets: each reads one input
// as the server or the saves would hand it over and must neither crash nor
// hang nor hold on to memory without bound. The fuzzers and the seed test call
// the same functions.
#include <cstddef>
#include <cstdint>

namespace Game::App::Fuzz
{
// A promotion feed answer, read, accepted and asked every question the screens ask.
void FeedAnswer(const uint8_t* data, size_t size);
// A conditions text, parsed and matched against events.
void ConditionsText(const uint8_t* data, size_t size);
// A command payload: the first byte picks the kind, the rest is the payload's JSON.
void CommandPayload(const uint8_t* data, size_t size);
// A saved promotion-state word and a deadline from the input's bytes.
void StateWord(const uint8_t* data, size_t size);
// A message query's answer, read and asked every question the message window asks.
void MessageAnswer(const uint8_t* data, size_t size);
} // namespace Game::App::Fuzz
