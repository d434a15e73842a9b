/*
 * Hashes a byte range in one pass through an OpenSSL digest context and throws std::runtime_error
 * when a step fails, so a digest that is returned is complete; the hexadecimal writer works on any
 * bytes.
 */
#include "Platform/Crypto/Md5.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace pal
{
Md5Digest ComputeMD5(const void* data, size_t length)
{
    Md5Digest digest{};
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned int written = 0;
    // An empty range may come with a null pointer; the digest update wants a valid one.
    static const uint8_t kNothing = 0;
    const void* bytes = length ? data : &kNothing;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 || EVP_DigestUpdate(context.get(), bytes, length) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &written) != 1 || written != digest.size())
        throw std::runtime_error("MD5 digest failed");
    return digest;
}

std::string BytesToHex(const uint8_t* data, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i)
    {
        // The high four bits go first: 0xa0 gives 'a' and then '0', and 0x0f keeps its leading
        // zero.
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 15]);
    }
    return out;
}
} // namespace pal
