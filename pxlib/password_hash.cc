// PBKDF2 hashes over OpenSSL; see password_hash.h.
#include "pxlib/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace pxlib::standin {
namespace {

// First of the four $-separated fields; Parse rejects any other prefix.
constexpr char kPrefix[] = "pbkdf2_sha256";
constexpr int kMaxIterations = 10'000'000;  // bounds the work a configured hash can demand

// Each byte becomes two lower-case digits, high nibble first: 0xa7 gives "a7", so the text is
// exactly twice the byte count.
std::string ToHex(const unsigned char* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    text[2 * i] = kDigits[data[i] >> 4];
    text[2 * i + 1] = kDigits[data[i] & 15];
  }
  return text;
}

// Accepts either letter case. An empty or odd-length text, or any non-hex character, fails, so a
// salt or digest always holds at least one byte; "0aFF" yields {0x0a, 0xff}.
bool FromHex(const std::string& text, std::vector<unsigned char>& out) {
  if (text.empty() || text.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int value = 0;
    for (size_t j = i; j < i + 2; ++j) {
      const char c = text[j];
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    out.push_back(static_cast<unsigned char>(value));
  }
  return true;
}

struct ParsedHash {
  int iterations = 0;
  std::vector<unsigned char> salt;
  std::vector<unsigned char> digest;
};

// Splits on every '$' and keeps empty fields, so a valid text has exactly three separators:
// "pbkdf2_sha256$10000$<salt>$<hash>" gives four parts.
bool Parse(const std::string& text, ParsedHash& parsed) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('$', start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (parts.size() != 4 || parts[0] != kPrefix) return false;
  // At most eight digits keeps the running value below int overflow until the range check below.
  if (parts[1].empty() || parts[1].size() > 8) return false;
  int iterations = 0;
  for (char c : parts[1]) {
    if (c < '0' || c > '9') return false;
    iterations = iterations * 10 + (c - '0');
  }
  if (iterations < 1 || iterations > kMaxIterations) return false;
  parsed.iterations = iterations;
  // The digest must be 16 to 64 bytes, that is 32 to 128 hex digits; VerifyPassword derives
  // exactly that many bytes, so hashes of lengths other than 32 still verify.
  return FromHex(parts[2], parsed.salt) && FromHex(parts[3], parsed.digest) && parsed.digest.size() >= 16 &&
         parsed.digest.size() <= 64;
}

std::vector<unsigned char> Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
                                  size_t length) {
  std::vector<unsigned char> digest(length);
  // OpenSSL's PBKDF2 with HMAC-SHA256 fills length bytes; any failure is thrown rather than
  // returning a partial digest.
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(length), digest.data()) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return digest;
}

}  // namespace

std::string RandomHex(int bytes) {
  std::vector<unsigned char> buffer(static_cast<size_t>(bytes));
  if (RAND_bytes(buffer.data(), bytes) != 1) throw std::runtime_error("random source failed");
  return ToHex(buffer.data(), buffer.size());
}

std::string HashPassword(const std::string& password, int iterations) {
  std::vector<unsigned char> salt(16);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) throw std::runtime_error("random source failed");
  // New hashes always use a 16-byte salt and a 32-byte digest, giving 32 and 64 hex digits.
  const auto digest = Derive(password, salt, iterations, 32);
  return std::string(kPrefix) + "$" + std::to_string(iterations) + "$" + ToHex(salt.data(), salt.size()) + "$" +
         ToHex(digest.data(), digest.size());
}

bool IsPasswordHash(const std::string& hash_text) {
  ParsedHash parsed;
  return Parse(hash_text, parsed);
}

bool VerifyPassword(const std::string& password, const std::string& hash_text) {
  ParsedHash parsed;
  if (!Parse(hash_text, parsed)) return false;
  const auto digest = Derive(password, parsed.salt, parsed.iterations, parsed.digest.size());
  // Both buffers have the stored digest's length, so the constant-time compare covers the whole
  // digest.
  return CRYPTO_memcmp(digest.data(), parsed.digest.data(), digest.size()) == 0;
}

}  // namespace pxlib::standin
