#include "Platform/Crypto/AesCbc.h"

#include <openssl/evp.h>

#include <climits>

namespace pal
{
// One encryptor and one decryptor context, reset to the key and vector for
// every message, so that no call sees another's chaining state.
struct Aes128Cbc::Contexts
{
    EVP_CIPHER_CTX* encrypt = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* decrypt = EVP_CIPHER_CTX_new();
    ~Contexts()
    {
        EVP_CIPHER_CTX_free(encrypt);
        EVP_CIPHER_CTX_free(decrypt);
    }
};

Aes128Cbc::Aes128Cbc(const Block& key, const Block& iv) : m_Key(key), m_Iv(iv), m_Contexts(std::make_unique<Contexts>())
{
    if (!m_Contexts->encrypt || !m_Contexts->decrypt)
        throw CipherError("the cipher contexts could not be made");
}

Aes128Cbc::~Aes128Cbc() = default;

namespace
{
std::vector<uint8_t> RunCipher(EVP_CIPHER_CTX* ctx, bool encrypt, const uint8_t* key, const uint8_t* iv, const uint8_t* data, size_t length)
{
    if (length > static_cast<size_t>(INT_MAX) - 32)
        throw CipherError("the input is too long");
    if (!encrypt && length % 16 != 0)
        throw CipherError("The input data is not a complete block.");
    if (EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1 || EVP_CIPHER_CTX_set_padding(ctx, 1) != 1)
        throw CipherError("the cipher could not be set up");
    std::vector<uint8_t> out(length + 16);
    int written = 0;
    if (length > 0 && EVP_CipherUpdate(ctx, out.data(), &written, data, static_cast<int>(length)) != 1)
        throw CipherError("the cipher failed");
    int last = 0;
    if (EVP_CipherFinal_ex(ctx, out.data() + written, &last) != 1)
        throw CipherError("Padding is invalid and cannot be removed.");
    out.resize(static_cast<size_t>(written + last));
    return out;
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::vector<uint8_t> Aes128Cbc::Encrypt(const uint8_t* data, size_t length) const
{
    return RunCipher(m_Contexts->encrypt, true, m_Key.data(), m_Iv.data(), data, length);
}

std::vector<uint8_t> Aes128Cbc::Decrypt(const uint8_t* data, size_t length) const
{
    return RunCipher(m_Contexts->decrypt, false, m_Key.data(), m_Iv.data(), data, length);
}

std::string Base64Encode(const uint8_t* data, size_t length)
{
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    if (length - i == 1)
    {
        const uint32_t v = uint32_t(data[i]) << 16;
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += "==";
    }
    else if (length - i == 2)
    {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8;
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        throw Base64Error("The input is not a valid Base-64 string as its length is not a multiple of 4.");
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4)
    {
        const bool lastQuad = i + 4 == text.size();
        int d[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k)
        {
            const char c = text[i + size_t(k)];
            if (c == '=' && lastQuad && k >= 2)
            {
                d[k] = 0;
                ++pad;
                continue;
            }
            // A digit after padding, or padding anywhere else.
            if (pad > 0 || (d[k] = Base64Digit(c)) < 0)
                throw Base64Error("The input is not a valid Base-64 string.");
        }
        const uint32_t v = uint32_t(d[0]) << 18 | uint32_t(d[1]) << 12 | uint32_t(d[2]) << 6 | uint32_t(d[3]);
        out.push_back(uint8_t(v >> 16));
        if (pad < 2)
            out.push_back(uint8_t(v >> 8));
        if (pad < 1)
            out.push_back(uint8_t(v));
    }
    return out;
}

bool ParseHexBlock(std::string_view hex, Aes128Cbc::Block& out)
{
    if (hex.size() != 32)
        return false;
    for (size_t i = 0; i < 16; ++i)
    {
        const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = uint8_t(hi << 4 | lo);
    }
    return true;
}
} // namespace pal
