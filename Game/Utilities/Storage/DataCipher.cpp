/*
 * Encrypts and decrypts whole messages with one shared cipher object; the text calls wrap the byte
 * calls in Base64, so text goes bytes, cipher, Base64 on the way out and the reverse on the way
 * back.
 */
#include "Game/Utilities/Storage/DataCipher.h"

#include "Game/Base/Errors.h"
#include "Game/Utilities/Storage/DataCipherSettings.h"
#include "ScriptApi/Cryptography.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Made on first use and kept: it holds the key, never a message.
const OrvanEngine::Aes128Cbc& Cipher()
{
    static const OrvanEngine::Aes128Cbc cipher(DataCipherSettings::Key(), DataCipherSettings::InitVector());
    return cipher;
}

// Runs f and passes its result through; a CipherError leaves as the script exception that callers
// expect, with its message kept.
template <class F>
auto RaisingCipherErrors(F f)
{
    try
    {
        return f();
    }
    catch (const OrvanEngine::CipherError& e)
    {
        OrvanEngine::RaiseScriptException(nullptr, "System.Security.Cryptography", "CryptographicException", e.what());
    }
}
} // namespace

std::vector<uint8_t> DataCipher::EncryptBytes(const std::vector<uint8_t>& plain)
{
    return RaisingCipherErrors([&] { return Cipher().Encrypt(plain); });
}

std::vector<uint8_t> DataCipher::DecryptBytes(const std::vector<uint8_t>& cipher)
{
    return RaisingCipherErrors([&] { return Cipher().Decrypt(cipher); });
}

std::string DataCipher::EncryptText(std::string_view text)
{
    // Padding always adds at least one byte: 5 characters become one 16-byte block and 24 Base64
    // characters, and so does an empty text.
    return OrvanEngine::Base64Encode(EncryptBytes(std::vector<uint8_t>(text.begin(), text.end())));
}

std::string DataCipher::DecryptText(std::string_view base64)
{
    std::vector<uint8_t> bytes;
    try
    {
        // Only the decoding is in this try, so a Base64 fault gives the format error and a cipher
        // fault keeps its own type.
        bytes = OrvanEngine::Base64Decode(base64);
    }
    catch (const OrvanEngine::Base64Error& e)
    {
        ThrowFormat(e.what());
    }
    const std::vector<uint8_t> plain = DecryptBytes(bytes);
    return std::string(plain.begin(), plain.end());
}
} // namespace Game
