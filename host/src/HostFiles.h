// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace host {

/// The regular file that the decoded URL path `url_path` names inside `root`, or nothing: for a
/// path that is not absolute, holds a NUL, a backslash, a "." or ".." segment, names a folder
/// (no listings; "/" is "/index.html"), names a file followed by a slash, is missing, or leads
/// out of `root` through a link.
std::optional<std::filesystem::path> resolveStaticPath(const std::filesystem::path& root,
                                                       std::string_view url_path);

/// The bytes of the page's files, read once and shared by every answer that sends them, so that
/// many clients of one file hold one copy. A file that changed (its size or time) is read again;
/// answers still sending the old bytes keep them until they are done. Safe from any thread.
class FileCache {
 public:
  /// The bytes of `file`, or nullptr when it cannot be read.
  std::shared_ptr<const std::string> read(const std::filesystem::path& file);

 private:
  struct Entry {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::shared_ptr<const std::string> bytes;
  };
  std::mutex mutex_;
  std::map<std::filesystem::path, Entry> entries_;  // guarded by mutex_
};

/// The Content-Type for a file, by its extension; "application/octet-stream" when unknown.
std::string_view contentType(const std::filesystem::path& file);

}  // namespace host
