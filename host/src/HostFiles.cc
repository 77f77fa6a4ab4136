// SPDX-License-Identifier: MIT
#include "HostFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace host {
namespace {

// Maps a URL path to a file below the page's folder, hands out its bytes from a shared cache and
// picks its content type by extension. The path has to be resolved first, because the cache opens
// whatever path it is given. Resolved paths are canonical, so "/a//b.js" and "/a/b.js" share one
// cache entry. Only the cache keeps state, under its mutex.
struct TypeRow {
  std::string_view extension;
  std::string_view type;
};

// Content types of the files a built page holds.
inline constexpr TypeRow kContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".map", "application/json"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".ico", "image/x-icon"},
    {".ttf", "font/ttf"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
};

// Compares whole path components, not text: /srv/page2/x is not within /srv/page, since "page2"
// differs from "page". The root itself does not count as within. Both paths must already be
// canonical.
bool within(const std::filesystem::path& root, const std::filesystem::path& file) {
  const auto [root_end, file_at] =
      std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return root_end == root.end() && file_at != file.end();
}

}  // namespace

std::optional<std::filesystem::path> resolveStaticPath(const std::filesystem::path& root,
                                                       std::string_view url_path) {
  if (url_path.empty() || url_path.front() != '/') return std::nullopt;
  if (url_path.find('\0') != std::string_view::npos) return std::nullopt;
  if (url_path.find('\\') != std::string_view::npos) return std::nullopt;
  // Only a folder can be followed by a slash, and folders are not listed: "/index.html/" is no
  // file.
  if (url_path.size() > 1 && url_path.back() == '/') return std::nullopt;

  std::filesystem::path relative;
  std::string_view rest = url_path.substr(1);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "." || segment == "..") return std::nullopt;
    // Empty segments are dropped, so "//a/b.js" gives the relative a/b.js; an absolute path here
    // would replace the root in the join below.
    if (!segment.empty()) relative /= std::string(segment);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  if (relative.empty()) relative = "index.html";

  // Links are resolved before the check, so a link inside the folder cannot point out of it.
  std::error_code ec;
  const auto canonical_root = std::filesystem::canonical(root, ec);
  if (ec) return std::nullopt;
  // Fails for a missing file too, which ends as nothing.
  const auto file = std::filesystem::canonical(canonical_root / relative, ec);
  if (ec || !within(canonical_root, file)) return std::nullopt;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

std::shared_ptr<const std::string> FileCache::read(const std::filesystem::path& file) {
  std::error_code ec;
  // Size and time are taken before the bytes, so a change in between leaves an outdated stamp and
  // the next call reads again.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return nullptr;
  const auto time = std::filesystem::last_write_time(file, ec);
  if (ec) return nullptr;
  // Held during the read as well, so simultaneous first requests for a file read it once.
  const std::lock_guard lock(mutex_);
  auto& entry = entries_[file];
  if (entry.bytes && entry.size == size && entry.time == time) return entry.bytes;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // The lookup above may have just inserted an empty entry; `entry` dangles after this.
    entries_.erase(file);
    return nullptr;
  }
  entry = Entry{size, time,
                std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                    std::istreambuf_iterator<char>())};
  return entry.bytes;
}

std::string_view contentType(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  // Lower-cased so that ".JS" finds ".js"; tolower is undefined for negative char values, hence
  // unsigned char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& row : kContentTypes) {
    if (row.extension == extension) return row.type;
  }
  return "application/octet-stream";
}

}  // namespace host
