#pragma once
// The core library's symmetric cipher and Base64 as script code sees them:
// AES-128-CBC with PKCS#7 padding, and the standard Base64 alphabet. Game code
// takes them from here, never from the platform's headers. Failures are C++
// exceptions of their own (pal::CipherError, pal::Base64Error) that callers turn
// into the script errors their rules name.
#include "Platform/Crypto/AesCbc.h"

namespace OrvanEngine
{
using pal::Aes128Cbc;
using pal::Base64Decode;
using pal::Base64Encode;
using pal::Base64Error;
using pal::CipherError;
using pal::ParseHexBlock;
} // namespace OrvanEngine
