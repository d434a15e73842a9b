#pragma once
// The game's symmetric cipher for what it keeps on the device and for request
// bodies: AES-128-CBC with PKCS#7 padding under the build's fixed key and
// initialisation vector, each call one whole message from the vector. Equal
// inputs give equal outputs; the output holds cipher blocks only.
//
// Errors reach the caller: a cipher input that is not whole blocks or has bad
// padding raises the cipher's error (System.Security.Cryptography.
// CryptographicException), text that is not Base64 the format error.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
struct DataCipher
{
    static std::vector<uint8_t> EncryptBytes(const std::vector<uint8_t>& plain);
    static std::vector<uint8_t> DecryptBytes(const std::vector<uint8_t>& cipher);
    // UTF-8 (no byte-order mark), encrypted, as Base64 text; and back.
    static std::string EncryptText(std::string_view text);
    static std::string DecryptText(std::string_view base64);
};
} // namespace Game
