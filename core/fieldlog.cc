#include "core/fieldlog.h"

#include "core/utf8_text.h"

#include <array>
#include <cstring>
#include <iostream>

namespace fieldlog {

// Process-wide output state. Loggers hold their addresses, so the order of static initialisation among these
// and the loggers does not matter: all three are constant-initialised.
std::mutex LogMutex;
std::ostream* LogStream = &std::cerr;
int32_t LogLevel = kLevelInfo;

namespace {

// Texts of escaped bytes; entry 0 (the empty text) stands for "copy the byte unchanged".
constexpr std::array<std::string_view, 35> JsonEscapeStrings = {
    "",        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
    "\\b",     "\\t",     "\\n",     "\\u000B", "\\f",     "\\r",     "\\u000E", "\\u000F", "\\u0010",
    "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017", "\\u0018", "\\u0019",
    "\\u001A", "\\u001B", "\\u001C", "\\u001D", "\\u001E", "\\u001F", "\\\"",    "\\\\"};

// Entry of `JsonEscapeStrings` for each byte: control bytes, quotation mark and backslash are escaped; every
// other byte, UTF-8 sequences included, passes unchanged.
constexpr std::array<uint8_t, 256> JsonEscapeIndex = [] {
  std::array<uint8_t, 256> index{};
  for (int byte = 0; byte < 0x20; ++byte) index[byte] = static_cast<uint8_t>(byte + 1);
  index['"'] = 33;
  index['\\'] = 34;
  return index;
}();

// Worst case of one escaped byte ("\u001F").
constexpr int64_t kMaxEscapedBytes = 6;
// A time value: quote, 19 date-time bytes, ".", 9 digits, "+08:00", quote is 37; reserve with slack.
constexpr int64_t kTimeReservation = 48;
constexpr size_t kCachedTimeBytes = 21;
constexpr uint64_t kNanosPerSecond = 1'000'000'000;
constexpr uint64_t kNanosPerMinute = 60 * kNanosPerSecond;
constexpr uint64_t kNanosPerHour = 60 * kNanosPerMinute;
constexpr uint64_t kUtcOffsetHours = 8;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Write `value` in decimal so that it ends just before `end`, two digits at a time; return its first byte.
char* FormatUnsigned(char* end, uint64_t value) {
  while (value >= 100) {
    const size_t pair = static_cast<size_t>(value % 100) * 2;
    value /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (value >= 10) {
    const size_t pair = static_cast<size_t>(value) * 2;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// Write a value below 100 as two digits.
char* WriteTwoDigits(char* out, uint64_t value) {
  out[0] = kDigitPairs[value * 2];
  out[1] = kDigitPairs[value * 2 + 1];
  return out + 2;
}

// The date and time text of the second last formatted on this thread. Zero start and end make the first use
// on a thread recompute.
struct TimeCache {
  uint64_t start = 0;
  uint64_t end = 0;
  char text[kCachedTimeBytes] = {};
};

thread_local TimeCache time_cache;

// Fill the cache for the second holding `t` (nanoseconds since 1970 UTC), as UTC+8 with no daylight saving.
void RecomputeTimeCache(TimeCache& cache, uint64_t t) {
  cache.start = t - t % kNanosPerSecond;
  cache.end = cache.start + kNanosPerSecond;
  const uint64_t hours = t / kNanosPerHour + kUtcOffsetHours;
  const uint64_t days = hours / 24;
  const uint64_t hour = hours - 24 * days;
  const uint64_t minute = (t / kNanosPerMinute) % 60;
  const uint64_t second = (t / kNanosPerSecond) % 60;
  // Days to proleptic Gregorian date, with years counted from 0000-03-01 so the leap day ends a year.
  const uint64_t shifted = days + 719468;
  const uint64_t era = shifted / 146097;
  const uint64_t day_of_era = shifted - era * 146097;
  const uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const uint64_t month_from_march = (5 * day_of_year + 2) / 153;
  const uint64_t day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const uint64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  const uint64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);

  char* out = cache.text;
  *out++ = '"';
  out = WriteTwoDigits(out, year / 100 % 100);
  out = WriteTwoDigits(out, year % 100);
  *out++ = '-';
  out = WriteTwoDigits(out, month);
  *out++ = '-';
  out = WriteTwoDigits(out, day);
  *out++ = 'T';
  out = WriteTwoDigits(out, hour);
  *out++ = ':';
  out = WriteTwoDigits(out, minute);
  *out++ = ':';
  out = WriteTwoDigits(out, second);
  *out++ = '.';
}

}  // namespace

// Bytes reserved for one append. Writes go through it; whatever stays unused is given back when it ends, also
// when an exception unwinds the append, so size always equals the written bytes plus open reservations.
class Logger::Reservation {
 public:
  Reservation(Logger& logger, int64_t count) : logger_(logger), remaining_(count) { logger.Reserve(count); }
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;
  ~Reservation() { logger_.size_ -= remaining_; }

  void Put(char byte) {
    *logger_.cursor_++ = byte;
    --remaining_;
  }
  void Write(const char* bytes, size_t count) {
    std::memcpy(logger_.cursor_, bytes, count);
    logger_.cursor_ += count;
    remaining_ -= static_cast<int64_t>(count);
  }

 private:
  Logger& logger_;
  int64_t remaining_;
};

Logger::Logger(std::string_view prefix, int64_t capacity, std::mutex* mutex, std::ostream** stream,
               int32_t* level)
    : size_(static_cast<int64_t>(prefix.size())),
      capacity_(capacity),
      buffer_(std::make_unique<char[]>(static_cast<size_t>(capacity))),
      cursor_(buffer_.get()),
      prefix_length_(static_cast<int64_t>(prefix.size())),
      mutex_(mutex),
      stream_(stream),
      level_(level) {
  std::memcpy(cursor_, prefix.data(), prefix.size());
  cursor_ += prefix.size();
}

Logger::Logger(const Logger& source)
    : size_(source.cursor_ - source.buffer_.get()),
      capacity_(size_),
      buffer_(std::make_unique<char[]>(static_cast<size_t>(capacity_))),
      cursor_(buffer_.get() + size_),
      prefix_length_(source.prefix_length_),
      mutex_(source.mutex_),
      stream_(source.stream_),
      level_(source.level_) {
  std::memcpy(buffer_.get(), source.buffer_.get(), static_cast<size_t>(size_));
}

Logger::~Logger() = default;

void Logger::Reserve(int64_t count) {
  const int64_t needed = size_ + count;
  if (needed > capacity_) {
    const int64_t new_capacity = 2 * needed;
    auto new_buffer = std::make_unique<char[]>(static_cast<size_t>(new_capacity));
    const ptrdiff_t used = cursor_ - buffer_.get();
    std::memcpy(new_buffer.get(), buffer_.get(), static_cast<size_t>(used));
    buffer_ = std::move(new_buffer);
    cursor_ = buffer_.get() + used;
    capacity_ = new_capacity;
  }
  size_ = needed;
}

void Logger::AppendString(const char* text, size_t length) {
  Reservation reservation(*this, kMaxEscapedBytes * static_cast<int64_t>(length) + 2);
  reservation.Put('"');
  const std::string_view whole(text, length);
  // Bytes that pass unchanged are copied a run at a time; the run ends at a byte that must be escaped.
  size_t run = 0;
  size_t i = 0;
  const auto copy_run = [&] { reservation.Write(text + run, i - run); };
  while (i < length) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == 0) break;  // a NUL ends the text; the JSON stays well formed
    if (byte < 0x80) {
      const uint8_t entry = JsonEscapeIndex[byte];
      if (entry == 0) {
        ++i;
        continue;
      }
      copy_run();
      const std::string_view escaped = JsonEscapeStrings[entry];
      reservation.Write(escaped.data(), escaped.size());
    } else {
      const size_t character = utf8::CharacterLength(whole, i);
      if (character != 0) {
        i += character;
        continue;
      }
      // A line must parse as JSON whatever bytes a field quotes: a byte that is not part of a well-formed UTF-8
      // character is written as the text "\xb6" (in JSON "\\xb6"), which fits the escape's reservation.
      copy_run();
      const std::array<char, 4> escaped = utf8::ByteEscape(byte);
      reservation.Put('\\');  // the escape's own backslash, escaped for JSON
      reservation.Write(escaped.data(), escaped.size());
    }
    run = ++i;
  }
  copy_run();
  reservation.Put('"');
}

void Logger::AppendString(const char* text) { AppendString(text, std::strlen(text)); }

void Logger::AppendTime(std::chrono::system_clock::time_point time) {
  // The clock is read in 100-nanosecond units, so the last two fraction digits are always 0.
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
  const uint64_t t = static_cast<uint64_t>(std::chrono::duration_cast<Ticks>(time.time_since_epoch()).count()) * 100;
  TimeCache& cache = time_cache;
  if (t < cache.start || t >= cache.end) RecomputeTimeCache(cache, t);

  Reservation reservation(*this, kTimeReservation);
  reservation.Write(cache.text, kCachedTimeBytes);
  char fraction[9];
  std::memset(fraction, '0', sizeof fraction);
  FormatUnsigned(fraction + sizeof fraction, t - cache.start);
  reservation.Write(fraction, sizeof fraction);
  constexpr std::string_view kOffsetAndQuote = "+08:00\"";
  reservation.Write(kOffsetAndQuote.data(), kOffsetAndQuote.size());
}

void Logger::AppendField(std::string_view key, std::string_view value) {
  Reservation punctuation(*this, 2);
  AppendString(key);
  punctuation.Put(':');
  AppendString(value);
  punctuation.Put(',');
}

void Logger::Emit(int32_t level) { Emit(level, std::chrono::system_clock::now()); }

void Logger::Emit(int32_t level, std::chrono::system_clock::time_point now) {
  // The line leaves the buffer whether or not it is written, also when the write throws.
  struct Rewind {
    Logger& logger;
    ~Rewind() {
      logger.size_ -= (logger.cursor_ - logger.buffer_.get()) - logger.prefix_length_;
      logger.cursor_ = logger.buffer_.get() + logger.prefix_length_;
    }
  } rewind{*this};

  {
    Reservation punctuation(*this, 2);
    AppendString("time", 4);
    punctuation.Put(':');
    AppendTime(now);
    punctuation.Put(',');
  }
  {
    // The closing brace takes the place of the last field's comma.
    --cursor_;
    --size_;
    Reservation end(*this, 2);
    end.Put('}');
    end.Put('\n');
  }

  std::lock_guard<std::mutex> lock(*mutex_);
  std::ostream* stream = *stream_;
  if (stream != nullptr && level <= *level_) {
    stream->write(buffer_.get(), cursor_ - buffer_.get());
    stream->flush();
  }
}

Logger& GetRootLogger() {
  static Logger root("{", 512, &LogMutex, &LogStream, &LogLevel);
  return root;
}

Logger ModuleLogger(GetRootLogger());

void SetLogLevel(int32_t level) {
  std::lock_guard<std::mutex> lock(LogMutex);
  LogLevel = level;
}

void SetLogStream(std::ostream* stream) {
  std::lock_guard<std::mutex> lock(LogMutex);
  LogStream = stream;
}

Logger& LogInfo() {
  ModuleLogger.AppendField("level", "info");
  return ModuleLogger;
}

void LogInfoMessage(std::string_view text) {
  LogInfo().AppendField("msg", text);
  ModuleLogger.Emit(kLevelInfo);
}

void LogError(std::string_view message) {
  ModuleLogger.AppendField("level", "error");
  ModuleLogger.AppendField("msg", message);
  ModuleLogger.Emit(kLevelError);
}

}  // namespace fieldlog
