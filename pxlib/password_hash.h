// Salted PBKDF2-HMAC-SHA256 password hashes "pbkdf2_sha256$<iterations>$<salt_hex>$<hash_hex>": the only
// form in which the stand-in keeps passwords.
#pragma once

#include <string>

namespace pxlib::standin {

/// Return the hash text of `password` with a fresh random salt.
std::string HashPassword(const std::string& password, int iterations = 10000);
/// Return true when `hash_text` is well formed (what the configuration loader accepts).
bool IsPasswordHash(const std::string& hash_text);
/// Return true when `password` matches `hash_text`; the digests are compared in constant time. A
/// malformed hash matches nothing.
bool VerifyPassword(const std::string& password, const std::string& hash_text);
/// Return `bytes` random bytes from the system's generator as lower-case hex.
std::string RandomHex(int bytes);

}  // namespace pxlib::standin
