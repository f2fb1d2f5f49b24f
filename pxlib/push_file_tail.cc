// Tail of the live push file; see push_file_tail.h.
#include "pxlib/push_file_tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "pxlib/line_reader.h"

namespace pxlib::standin {
namespace {

constexpr size_t kReadSize = 1 << 16;

// An open descriptor, closed when it goes out of scope: a read never holds the file beyond itself.
class Descriptor {
 public:
  // Non-blocking: a FIFO under the name must not hang the open (it is refused as no regular file).
  explicit Descriptor(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  Descriptor() = default;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// Read up to `count` bytes at `offset` into `into`; return the bytes read (0 at the end or on an error).
size_t ReadAt(const Descriptor& file, uint64_t offset, char* into, uint64_t count) {
  for (;;) {
    const ssize_t read = ::pread(file.get(), into, static_cast<size_t>(count), static_cast<off_t>(offset));
    if (read >= 0) return static_cast<size_t>(read);
    if (errno != EINTR) return 0;
  }
}

// Open `path` as a regular file; when that fails return no descriptor and set `reason`.
Descriptor OpenRegular(const std::string& path, struct stat& info, std::string& reason) {
  Descriptor file(path);
  if (!file.is_open() || ::fstat(file.get(), &info) != 0) {
    reason = std::strerror(errno);
    return Descriptor();
  }
  if (!S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return Descriptor();
  }
  reason.clear();
  return file;
}

}  // namespace

PushFileTail::Access PushFileTail::Check(std::string& reason) const {
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) {
    const int error = errno;
    reason = std::strerror(error);
    return error == ENOENT ? Access::kMissing : Access::kUnreadable;
  }
  const Descriptor file = OpenRegular(path_, info, reason);
  return file.is_open() ? Access::kReadable : Access::kUnreadable;
}

PushFileTail::PushFileTail(std::string path) : path_(std::move(path)) {
  struct stat info {};
  std::string reason;
  const Descriptor file = OpenRegular(path_, info, reason);
  if (!file.is_open()) return;
  identity_known_ = true;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  // The lines already there are counted, not handed out; a line still unfinished is news once it ends.
  buffer_.resize(kReadSize);
  const auto size = static_cast<uint64_t>(info.st_size);
  while (offset_ < size) {
    const size_t read = ReadAt(file, offset_, buffer_.data(), std::min<uint64_t>(size - offset_, kReadSize));
    if (read == 0) break;
    offset_ += read;
    const auto end = buffer_.begin() + static_cast<std::ptrdiff_t>(read);
    line_ += static_cast<uint64_t>(std::count(buffer_.begin(), end, '\n'));
    const auto last_newline = std::find(std::make_reverse_iterator(end), buffer_.rend(), '\n').base();
    if (last_newline != buffer_.begin()) {
      partial_.clear();
      in_long_line_ = false;
    }
    KeepPartial(buffer_.data() + (last_newline - buffer_.begin()), buffer_.data() + read);
  }
}

void PushFileTail::Restart() {
  offset_ = 0;
  line_ = 0;
  partial_.clear();
  in_long_line_ = false;
  identity_known_ = false;
}

void PushFileTail::ReadNew(const LineHandler& each, const TooLongHandler& too_long) {
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) {
    // Gone for now (a file created later is another inode), or there but out of reach.
    problem_ = errno == ENOENT ? std::string() : std::string(std::strerror(errno));
    return;
  }
  if (identity_known_ && (info.st_dev != device_ || info.st_ino != inode_)) Restart();  // replaced
  if (static_cast<uint64_t>(info.st_size) < offset_) Restart();  // cut: what it holds now is all news
  if (identity_known_ && static_cast<uint64_t>(info.st_size) == offset_) return;

  const Descriptor file = OpenRegular(path_, info, problem_);
  if (!file.is_open()) return;
  // The file opened is the one read, even when the path changed hands since the stat above.
  if (identity_known_ && (info.st_dev != device_ || info.st_ino != inode_)) Restart();
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size < offset_) Restart();
  identity_known_ = true;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  if (buffer_.size() < kReadSize) buffer_.resize(kReadSize);
  // Taken in slices: a file that grew by much is never held whole.
  while (offset_ < size) {
    const size_t read = ReadAt(file, offset_, buffer_.data(), std::min<uint64_t>(size - offset_, kReadSize));
    if (read == 0) break;
    offset_ += read;
    TakeBytes(buffer_.data(), read, each, too_long);
  }
}

void PushFileTail::TakeBytes(const char* bytes, size_t count, const LineHandler& each,
                             const TooLongHandler& too_long) {
  const char* const end = bytes + count;
  for (const char* start = bytes; start < end;) {
    const char* newline = std::find(start, end, '\n');
    if (newline == end) {
      KeepPartial(start, end);
      return;
    }
    ++line_;
    KeepPartial(start, newline);
    if (std::exchange(in_long_line_, false)) {
      if (too_long) too_long(line_);
    } else {
      each(std::exchange(partial_, std::string()), line_);
    }
    start = newline + 1;
  }
}

void PushFileTail::KeepPartial(const char* begin, const char* end) {
  if (in_long_line_) return;
  if (partial_.size() + static_cast<size_t>(end - begin) > LineReader::kLongestLine) {
    std::string().swap(partial_);
    in_long_line_ = true;
    return;
  }
  partial_.append(begin, end);
}

}  // namespace pxlib::standin
