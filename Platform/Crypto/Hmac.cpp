#include "Platform/Crypto/Hmac.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>

namespace pal
{
Sha256Mac ComputeHmacSha256(const void* key, size_t keyLength, const void* data, size_t length)
{
    Sha256Mac mac{};
    unsigned int written = 0;
    static const uint8_t kNoKey = 0;
    // An empty key is a valid key; OpenSSL wants an address for it all the same.
    if (keyLength > size_t(INT_MAX) ||
        !HMAC(EVP_sha256(), keyLength ? key : &kNoKey, int(keyLength), static_cast<const unsigned char*>(data), length, mac.data(), &written) ||
        written != mac.size())
        mac.fill(0);
    return mac;
}

bool EqualInConstantTime(const void* a, const void* b, size_t length)
{
    return CRYPTO_memcmp(a, b, length) == 0;
}

bool FillRandomBytes(uint8_t* out, size_t length)
{
    return length <= size_t(INT_MAX) && RAND_bytes(out, int(length)) == 1;
}
} // namespace pal
