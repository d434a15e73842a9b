#pragma once
// The entry points of the online operations' fuzz targets: each reads one
// input as a file, a link or the platform would hand it over and must neither
// crash nor hang nor hold on to memory without bound. The fuzzers and the seed
// test call the same functions.
#include <cstddef>
#include <cstdint>

namespace Game::Online::Fuzz
{
// The analytics queue file's text, read as a start reads it and written again.
void QueueFile(const uint8_t* data, size_t size);
// The parked notifications file's bytes, decoded, encoded and decoded again.
void ParkedRecords(const uint8_t* data, size_t size);
// A link the app was opened with.
void StartLink(const uint8_t* data, size_t size);
// A received notification: the alert body, then user info as key and value
// texts, each ended by a zero byte.
void NotificationInfo(const uint8_t* data, size_t size);
// The ad mediation's callback texts: availability and reward.
void MediationValues(const uint8_t* data, size_t size);
} // namespace Game::Online::Fuzz
