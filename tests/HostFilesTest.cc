// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "HostFiles.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A page folder beside a secret that must stay out of reach:
//   base/secret.txt, base/dist/{index.html, app.js, sub/font.ttf, inside.js -> app.js,
//   outside.txt -> ../secret.txt, up -> ..}
class PageFolder {
 public:
  // The name depends only on the process id, so two of these objects alive at once in one process
  // would share a folder. The suites run one after another, which keeps them apart.
  PageFolder() : base_(fs::temp_directory_path() / ("host-files-" + std::to_string(getpid()))) {
    fs::remove_all(base_);
    fs::create_directories(root() / "sub");
    write(base_ / "secret.txt");
    write(root() / "index.html");
    write(root() / "app.js");
    write(root() / "sub" / "font.ttf");
    // Relative targets start from the link's own folder: inside.js stays within dist, while "up"
    // leads to base, making up/secret.txt a way out with no ".." in the URL.
    fs::create_symlink("app.js", root() / "inside.js");
    fs::create_symlink("../secret.txt", root() / "outside.txt");
    fs::create_directory_symlink("..", root() / "up");
  }
  ~PageFolder() { fs::remove_all(base_); }
  fs::path root() const { return base_ / "dist"; }

 private:
  // One byte in each file; the cache test depends on this size and content.
  static void write(const fs::path& file) { std::ofstream(file) << "x"; }
  fs::path base_;
};

struct PathCase {
  const char* name;
  std::string_view url_path;
  const char* file;  ///< below the root, or nullptr for refused
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class ResolveStaticPathTest : public testing::TestWithParam<PathCase> {
 protected:
  // The cases only read the folder, so one copy serves the whole suite.
  static void SetUpTestSuite() { folder_ = new PageFolder; }
  static void TearDownTestSuite() { delete folder_; }
  static PageFolder* folder_;
};
PageFolder* ResolveStaticPathTest::folder_ = nullptr;

TEST_P(ResolveStaticPathTest, ServesOnlyFilesInsideTheRoot) {
  const PathCase& c = GetParam();
  // An empty optional means refused; otherwise the result is the real path of an existing file.
  const auto resolved = resolveStaticPath(folder_->root(), c.url_path);
  if (c.file == nullptr) {
    // The message is evaluated only when the check fails, and then there is a path to print.
    EXPECT_FALSE(resolved.has_value()) << resolved->string();
  } else {
    ASSERT_TRUE(resolved.has_value());
    // The expected path is made canonical too, since the temporary folder may itself lie behind a
    // link. This is also why /inside.js is expected to yield app.js.
    EXPECT_EQ(*resolved, fs::canonical(folder_->root() / c.file));
  }
}

using namespace std::string_view_literals;

// Refusal goes by the form of the path as well as its target: DotDotInside and Dot would both land
// on index.html yet are refused. An empty segment in front is tolerated, a trailing slash is not.
// The Nul case needs the sv suffix, because a plain literal would end at the zero and become
// "/index.html", which is served.
const PathCase kPathCases[] = {
    {"RootIsIndex", "/", "index.html"},
    {"Index", "/index.html", "index.html"},
    {"Script", "/app.js", "app.js"},
    {"InSubfolder", "/sub/font.ttf", "sub/font.ttf"},
    {"DoubleSlash", "//app.js", "app.js"},
    {"LinkInside", "/inside.js", "app.js"},
    {"Missing", "/missing.js", nullptr},
    {"Folder", "/sub", nullptr},
    {"FolderWithSlash", "/sub/", nullptr},
    {"FileWithSlash", "/index.html/", nullptr},
    {"FileInSubfolderWithSlashes", "/sub/font.ttf//", nullptr},
    {"DotDot", "/../secret.txt", nullptr},
    {"DotDotInside", "/sub/../index.html", nullptr},
    {"Dot", "/./index.html", nullptr},
    {"LinkOutside", "/outside.txt", nullptr},
    {"LinkedFolderOutside", "/up/secret.txt", nullptr},
    {"Backslash", "/sub\\..\\..\\secret.txt", nullptr},
    {"Nul", "/index.html\0.png"sv, nullptr},
    {"NotAbsolute", "index.html", nullptr},
    {"Empty", "", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResolveStaticPathTest, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One copy of a file however many answers send it; a file that changed is read anew, and an
// answer still sending the old bytes keeps them intact.
TEST(FileCacheTest, SharesOneCopyUntilTheFileChanges) {
  const PageFolder folder;
  const fs::path file = folder.root() / "app.js";
  FileCache cache;
  const auto first = cache.read(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "x");
  // Compares addresses, not text: the second read must hand out the same buffer.
  EXPECT_EQ(cache.read(file).get(), first.get());

  // Goes from 1 byte to 6, so the change shows in the size even if both writes fall within one
  // tick of the file's timestamp.
  std::ofstream(file) << "longer";
  const auto second = cache.read(file);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, "longer");
  EXPECT_EQ(*first, "x");

  fs::remove(file);
  // The file is looked up again on each read, so a cached copy does not outlive its deletion.
  EXPECT_FALSE(cache.read(file));
}

struct TypeCase {
  const char* name;
  const char* file;
  std::string_view type;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class ContentTypeTest : public testing::TestWithParam<TypeCase> {};

TEST_P(ContentTypeTest, FollowsTheExtension) {
  EXPECT_EQ(contentType(GetParam().file), GetParam().type);
}

// Only the last extension counts, so index.bundle.js.map is JSON and not a script, and its case is
// ignored. Names without a known extension fall back to plain bytes. None of these files need to
// exist.
const TypeCase kTypeCases[] = {
    {"Html", "index.html", "text/html; charset=utf-8"},
    {"Script", "index.bundle.js", "text/javascript; charset=utf-8"},
    {"UpperCaseExtension", "INDEX.JS", "text/javascript; charset=utf-8"},
    {"SourceMap", "index.bundle.js.map", "application/json"},
    {"Font", "0123456789abcdef0123.ttf", "font/ttf"},
    {"Image", "0123456789abcdef0123.png", "image/png"},
    {"Unknown", "notes.xyz", "application/octet-stream"},
    {"NoExtension", "LICENSE", "application/octet-stream"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ContentTypeTest, testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
