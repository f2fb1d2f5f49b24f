// Tail of the live push file: the complete lines appended to it after the api object was created.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace pxlib::standin {

/// Follow a file that grows by whole lines and hand out each complete line once, in order.
///
/// Each read starts with one `stat` of the path: while the file has neither grown nor changed, nothing is opened
/// or read. A file replaced under the same path (another inode) or cut below what was taken is taken again from its
/// start; a line still being written waits for its newline. A line longer than `LineReader::kLongestLine` bytes is
/// not held: it is told as too long once it ends.
class PushFileTail {
 public:
  /// Called with each complete line (without its newline) and its number in the file, counted from 1.
  using LineHandler = std::function<void(const std::string& line, uint64_t number)>;
  /// Called with the number of each line too long to be handed out.
  using TooLongHandler = std::function<void(uint64_t number)>;

  /// Follow `path`. What it holds now is history, not news: it is only counted, so that later lines are
  /// numbered as they stand in the file. A missing file is followed from its creation on.
  explicit PushFileTail(std::string path);

  /// Hand every complete line appended since the last call to `each` (and each too long to `too_long`).
  void ReadNew(const LineHandler& each, const TooLongHandler& too_long = nullptr);

  /// Return the path followed (for messages).
  const std::string& path() const { return path_; }
  /// Return why the last read found a file it could not read (the system's reason, or that it is no regular
  /// file); "" when it read, or when there was no file.
  const std::string& problem() const { return problem_; }

  /// Whether the path can be read now.
  enum class Access { kReadable, kMissing, kUnreadable };
  /// Look at the path now (without taking anything); `reason` gets why it cannot be read.
  Access Check(std::string& reason) const;

 private:
  // Forget what was taken: the next read takes the file from its first byte.
  void Restart();
  // Split `bytes` (the next bytes of the file) into lines, keeping an unfinished last line for later.
  void TakeBytes(const char* bytes, size_t count, const LineHandler& each, const TooLongHandler& too_long);
  // Keep the bytes of a line whose newline has not come yet, unless the line is too long to hold.
  void KeepPartial(const char* begin, const char* end);

  std::string path_;
  bool identity_known_ = false;  // device_ and inode_ name the file taken so far
  dev_t device_ = 0;
  ino_t inode_ = 0;
  uint64_t offset_ = 0;     // bytes of the file taken so far; the file is never read before it
  uint64_t line_ = 0;       // complete lines before partial_
  std::string partial_;     // bytes of a line whose newline has not come yet
  bool in_long_line_ = false;  // the line whose newline has not come yet is too long: its bytes are dropped
  std::string problem_;     // why the file there could not be read at the last read
  std::string buffer_;      // read buffer, kept between reads
};

}  // namespace pxlib::standin
