// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace host {

/// The regular file that the decoded URL path `url_path` names inside `root`, or nothing: for a
/// path that is not absolute, holds a NUL, a backslash, a "." or ".." segment, names a folder
/// (no listings; "/" is "/index.html"), names a file followed by a slash, is missing, or leads
/// out of `root` through a link.
std::optional<std::filesystem::path> resolveStaticPath(const std::filesystem::path& root,
                                                       std::string_view url_path);

/// The Content-Type for a file, by its extension; "application/octet-stream" when unknown.
std::string_view contentType(const std::filesystem::path& file);

}  // namespace host
