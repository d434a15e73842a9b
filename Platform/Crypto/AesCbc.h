#pragma once
// AES-128 in CBC mode with PKCS#7 padding under one key and one initialisation
// vector, each message on its own from the vector (equal inputs give equal
// outputs), and the standard Base64 alphabet with padding and no line breaks.
// The output holds cipher blocks only: no header, vector or length.
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pal
{
// A cipher input that is not a whole number of blocks, or whose last block
// has no valid padding, and any failure of the cipher library.
class CipherError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
// Text that is not Base64.
class Base64Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Aes128Cbc
{
public:
    using Block = std::array<uint8_t, 16>;
    Aes128Cbc(const Block& key, const Block& iv);
    ~Aes128Cbc();
    Aes128Cbc(const Aes128Cbc&) = delete;
    Aes128Cbc& operator=(const Aes128Cbc&) = delete;

    // Length rounded up to the next whole block, a full block more when it is
    // one already (empty: 16 bytes).
    std::vector<uint8_t> Encrypt(const uint8_t* data, size_t length) const;
    std::vector<uint8_t> Decrypt(const uint8_t* data, size_t length) const;
    std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& data) const { return Encrypt(data.data(), data.size()); }
    std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& data) const { return Decrypt(data.data(), data.size()); }

private:
    struct Contexts;
    Block m_Key;
    Block m_Iv;
    std::unique_ptr<Contexts> m_Contexts;
};

std::string Base64Encode(const uint8_t* data, size_t length);
inline std::string Base64Encode(const std::vector<uint8_t>& data) { return Base64Encode(data.data(), data.size()); }
// Padding required (the length a multiple of 4); white space is not skipped.
std::vector<uint8_t> Base64Decode(std::string_view text);

// A 16-byte value from 32 hexadecimal digits; anything else: false.
bool ParseHexBlock(std::string_view hex, Aes128Cbc::Block& out);
} // namespace pal
