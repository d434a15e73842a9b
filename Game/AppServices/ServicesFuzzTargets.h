#pragma once
// The entry points of the app services' fuzz targets: each reads one input as
// the game server, the local files, a notification or the social network would
// hand it over and must neither crash nor hang nor hold on to memory without
// bound. The fuzzers and the seed test call the same functions.
//
// The answer targets run the real request routine over a scripted download: the
// input's first byte says whether the exchange failed (bit 0) and whether a time
// header comes (bit 1); with one, the header's value runs to the first line end,
// and the rest is the body.
#include <cstddef>
#include <cstdint>

namespace Game::App::Fuzz
{
// A log-in answer, read and applied to a player (a failure's error info checked).
void LoginAnswer(const uint8_t* data, size_t size);
// A record upload's answer, with its commands.
void UploadAnswer(const uint8_t* data, size_t size);
// A configuration refresh's answer, a fetched copy passing the stored copy's checks.
void ConfigAnswer(const uint8_t* data, size_t size);
// The server's time header on its own.
void TimeHeader(const uint8_t* data, size_t size);
// The stored configuration file's text, read as a start reads it and written again.
void StoredConfig(const uint8_t* data, size_t size);
// A notification's payload: the alert body, then user info as key and value
// texts, each ended by a zero byte; read as the bridge reads its link and action.
void NotificationPayload(const uint8_t* data, size_t size);
// A link's query, parsed and its tracking id counted.
void LinkQuery(const uint8_t* data, size_t size);
// A social network's graph result: a profile or a friends answer.
void GraphResults(const uint8_t* data, size_t size);
} // namespace Game::App::Fuzz
