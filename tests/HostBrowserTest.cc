// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "HostBridge.h"
#include "HostBrowser.h"
#include "RunningServer.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Serves base/dist with an "echo" and a "fail" operation; base/secret.txt lies beside the page.
class BrowserServerTest : public testing::Test {
 protected:
  // The test framework calls this once for each suite that uses the fixture, the derived
  // parameterised suites included, so the folder is built and removed several times in one run.
  // Server construction comes later, once per test, and by then dist must exist.
  static void SetUpTestSuite() {
    // The process id keeps test programs that run at the same time out of each other's folders.
    base_ = new fs::path(fs::temp_directory_path() / ("host-browser-" + std::to_string(getpid())));
    // Clears what an earlier process with the same id may have left; create_symlink below would
    // throw if its link already existed.
    fs::remove_all(*base_);
    fs::create_directories(*base_ / "dist" / "sub");
    // Each stream is a temporary that closes at the end of its statement, so the bytes are on file
    // before a server can read them.
    std::ofstream(*base_ / "secret.txt") << "secret";
    std::ofstream(*base_ / "dist" / "index.html") << "<!doctype html><title>page</title>";
    std::ofstream(*base_ / "dist" / "app.js") << "console.log(1);";
    // A link's relative target is resolved from the link's own folder, so this one leads to
    // base/secret.txt. The URL /outside.txt has nothing suspicious in its text; only following the
    // link shows that it leaves dist.
    fs::create_symlink("../secret.txt", *base_ / "dist" / "outside.txt");
  }
  // remove_all deletes links themselves and does not follow them.
  static void TearDownTestSuite() {
    fs::remove_all(*base_);
    delete base_;
  }

  // Complete before the server starts serving it on its own threads.
  static ScriptInterface makeScript() {
    // The list names what may be called, and the handler receives the name with the parsed
    // arguments. "open" is absent from the list, which the UnknownOperation case relies on. The
    // kind and message of the Failure come back in the error body with status 400.
    return {{"echo", "fail"}, [](std::string_view op, const Json& args) -> Reply {
              if (op == "fail") return Failure{"value", "no such range"};
              return Payload{toText(args)};
            }};
  }

  // Static because the suite-level functions have no fixture object; it points to a path only
  // between SetUpTestSuite and TearDownTestSuite.
  static fs::path* base_;
  // Must stay above server_: members are built in declaration order and destroyed in reverse, so
  // the script outlives the server that was given it.
  ScriptInterface script_ = makeScript();
  // A new fixture object is made for each test, so each one talks to a server of its own and must
  // ask it for the port and token.
  RunningServer server_{*base_ / "dist", script_};
};
fs::path* BrowserServerTest::base_ = nullptr;

// Builds the nested object {"error": {"kind": ..., "message": ...}}. Tests compare it with the
// parsed answer, so spacing and key order in the body do not matter.
Json errorBody(std::string_view kind, std::string_view message) {
  return {{"error", {{"kind", kind}, {"message", message}}}};
}

enum class Token { right, none, wrong };

struct RefusalCase {
  // Becomes the last part of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* method;
  const char* path;
  Token token;
  const char* host;    ///< nullptr: the server's own; "{port}" stands for its port
  const char* origin;  ///< nullptr: none
  int status;
  std::string_view kind;
  std::string_view message;
};

// Found by argument-dependent lookup, so it has to stay in the namespace of RefusalCase; without
// it a failure would print the struct's raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public BrowserServerTest, public testing::WithParamInterface<RefusalCase> {};

std::string withPort(std::string text, int port) {
  if (const auto at = text.find("{port}"); at != std::string::npos) {
    text.replace(at, 6, std::to_string(port));
  }
  return text;
}

// One request per case, assembled by hand so that the table can choose the method, the raw path
// and each header that the server judges.
TEST_P(RefusalTest, RefusesWithStatusKindAndMessage) {
  const RefusalCase& c = GetParam();
  httplib::Request request;
  request.method = c.method;
  request.path = c.path;
  if (c.token == Token::right) request.set_header("X-Api-Token", server_.token());
  if (c.token == Token::wrong)
    request.set_header("X-Api-Token", "7a3e9c1d5b2f4a6e8c0d1b3f5a7e9c2e");
  if (c.host) request.set_header("Host", withPort(c.host, server_.port()));
  if (c.origin) request.set_header("Origin", withPort(c.origin, server_.port()));
  // The string_view makes this compare text; two const char pointers would be compared by address.
  // The body is a valid argument array, so no POST case is refused for its body.
  if (std::string_view(c.method) == "POST") {
    request.body = "[1]";
    request.set_header("Content-Type", "application/json");
  }
  httplib::Client client("127.0.0.1", server_.port());
  // Sends the path as the table writes it. The escapes in cases such as "/%2e%2e/secret.txt" are
  // the very thing under test and must reach the server unaltered.
  client.set_url_encode(false);
  const auto result = client.send(request);
  // An empty result means that no answer arrived at all; stopping here keeps the lines below from
  // dereferencing it.
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, c.status);
  EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(result->body), errorBody(c.kind, c.message));
}

// Shared by the cases from DotDot to MissingFile: a path that leads out of the folder gets the
// same answer as a file that does not exist, so the reply does not reveal which it was.
constexpr std::string_view kNoFile = "no such file";

const RefusalCase kRefusalCases[] = {
    {"NoToken", "POST", "/api/echo", Token::none, nullptr, nullptr, 403, "forbidden",
     "the X-Api-Token header is missing or wrong"},
    {"WrongToken", "POST", "/api/echo", Token::wrong, nullptr, nullptr, 403, "forbidden",
     "the X-Api-Token header is missing or wrong"},
    {"ForeignHost", "POST", "/api/echo", Token::right, "rebound.example:{port}", nullptr, 403,
     "forbidden", "the Host header names another server"},
    {"ForeignHostForAFile", "GET", "/index.html", Token::none, "rebound.example:{port}", nullptr,
     403, "forbidden", "the Host header names another server"},
    {"HostWithOtherPort", "POST", "/api/echo", Token::right, "127.0.0.1:1", nullptr, 403,
     "forbidden", "the Host header names another server"},
    {"HostWithoutPort", "POST", "/api/echo", Token::right, "localhost", nullptr, 403, "forbidden",
     "the Host header names another server"},
    {"ForeignOrigin", "POST", "/api/echo", Token::right, nullptr, "http://rebound.example", 403,
     "forbidden", "requests from another origin are refused"},
    {"NullOrigin", "POST", "/api/echo", Token::right, nullptr, "null", 403, "forbidden",
     "requests from another origin are refused"},
    {"OtherLoopbackOrigin", "POST", "/api/echo", Token::right, nullptr, "http://localhost:{port}",
     403, "forbidden", "requests from another origin are refused"},
    {"GetOnApi", "GET", "/api/echo", Token::right, nullptr, nullptr, 405, "method_not_allowed",
     "the bridge takes only POST"},
    {"PreflightOnApi", "OPTIONS", "/api/echo", Token::none, nullptr, nullptr, 405,
     "method_not_allowed", "the bridge takes only POST"},
    {"PutOnAFile", "PUT", "/index.html", Token::right, nullptr, nullptr, 405, "method_not_allowed",
     "the page's files are read-only"},
    {"UnknownOperation", "POST", "/api/open", Token::right, nullptr, nullptr, 404,
     "unknown_operation", "unknown operation \"open\""},
    {"ApiWithoutName", "POST", "/api/", Token::right, nullptr, nullptr, 404, "not_found",
     "no such file or operation"},
    {"FailingOperation", "POST", "/api/fail", Token::right, nullptr, nullptr, 400, "value",
     "no such range"},
    {"DotDot", "GET", "/../secret.txt", Token::none, nullptr, nullptr, 404, "not_found", kNoFile},
    {"EncodedDotDot", "GET", "/%2e%2e/secret.txt", Token::none, nullptr, nullptr, 404, "not_found",
     kNoFile},
    {"EncodedDotDotAndSlash", "GET", "/%2E%2E%2Fsecret.txt", Token::none, nullptr, nullptr, 404,
     "not_found", kNoFile},
    {"DotDotFromSubfolder", "GET", "/sub/%2e%2e/%2e%2e/secret.txt", Token::none, nullptr, nullptr,
     404, "not_found", kNoFile},
    {"LinkOutOfTheFolder", "GET", "/outside.txt", Token::none, nullptr, nullptr, 404, "not_found",
     kNoFile},
    {"Nul", "GET", "/index.html%00.png", Token::none, nullptr, nullptr, 404, "not_found", kNoFile},
    {"FolderListing", "GET", "/sub/", Token::none, nullptr, nullptr, 404, "not_found", kNoFile},
    {"FileWithSlash", "GET", "/index.html/", Token::none, nullptr, nullptr, 404, "not_found",
     kNoFile},
    {"MissingFile", "GET", "/missing.js", Token::none, nullptr, nullptr, 404, "not_found", kNoFile},
};

// The lambda replaces the default numeric suffix with the case's name, giving
// Cases/RefusalTest.RefusesWithStatusKindAndMessage/NoToken.
INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest, testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AdmittedCase {
  const char* name;
  const char* host;    ///< nullptr: the one the client sends, 127.0.0.1:PORT
  const char* origin;  ///< nullptr: none
};

void PrintTo(const AdmittedCase& c, std::ostream* os) { *os << c.name; }

class AdmittedTest : public BrowserServerTest, public testing::WithParamInterface<AdmittedCase> {};

// No token is set here, though a call without one gets 403: the client from server_ brings it
// along.
TEST_P(AdmittedTest, AnswersTheCall) {
  const AdmittedCase& c = GetParam();
  httplib::Headers headers;
  if (c.host) headers.emplace("Host", withPort(c.host, server_.port()));
  if (c.origin) headers.emplace("Origin", withPort(c.origin, server_.port()));
  const auto result =
      server_.client().Post("/api/echo", headers, R"([500,"1m"])", "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  // Compared as text, so the echo must keep the compact form of the array it was sent.
  EXPECT_EQ(result->body, R"([500,"1m"])");
}

// The accepted side of the Host and Origin rules: three loopback names with the right port, and an
// origin only where it equals the Host, as in localhost with localhost.
const AdmittedCase kAdmittedCases[] = {
    {"OwnAddress", nullptr, nullptr},
    {"Localhost", "localhost:{port}", nullptr},
    {"Ipv6Loopback", "[::1]:{port}", nullptr},
    {"OwnOrigin", nullptr, "http://127.0.0.1:{port}"},
    {"LocalhostWithItsOrigin", "localhost:{port}", "http://localhost:{port}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AdmittedTest, testing::ValuesIn(kAdmittedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Brackets and quotes take 4 bytes, so 65532 letters give 65536 in all; the limit itself is still
// allowed.
TEST_F(BrowserServerTest, TakesABodyOfExactlyTheLimit) {
  // ["xxx…"] padded so that the whole body is kMaxBodyBytes long.
  const std::string body = "[\"" + std::string(kMaxBodyBytes - 4, 'x') + "\"]";
  // Pins the constant, because the refusal text below says 64 KiB in words.
  ASSERT_EQ(body.size(), 65536u);
  const auto result = server_.client().Post("/api/echo", body, "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
}

TEST_F(BrowserServerTest, RefusesALargerBody) {
  // One letter more than above: 65533 + 4 = 65537, the smallest body that is too large.
  const std::string body = "[\"" + std::string(kMaxBodyBytes - 3, 'x') + "\"]";
  ASSERT_EQ(body.size(), 65537u);
  const auto result = server_.client().Post("/api/echo", body, "application/json");
  // The refusal has to arrive as a proper answer; a connection dropped during the upload would
  // leave the result empty.
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 413);
  EXPECT_EQ(Json::parse(result->body),
            errorBody("too_large", "the request body is larger than 64 KiB"));
}

TEST_F(BrowserServerTest, RefusesABodyThatIsNotAnArray) {
  // Valid JSON of the wrong type, an array cut short and an empty body share one message.
  for (const char* body : {R"({"f": 1})", "[1,", ""}) {
    const auto result = server_.client().Post("/api/echo", body, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400) << body;
    EXPECT_EQ(
        Json::parse(result->body),
        errorBody("bad_request", "the body must be a JSON array of the operation's arguments"))
        << body;
  }
  // This is a well-formed array, but 1e999 exceeds the largest double, about 1.8e308, so it gets a
  // message of its own.
  const auto result = server_.client().Post("/api/echo", "[1e999]", "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 400);
  EXPECT_EQ(Json::parse(result->body),
            errorBody("bad_request", "the body holds a number beyond the range of a double"));
}

struct FileCase {
  const char* name;
  const char* path;
  const char* type;
  const char* body;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileTest : public BrowserServerTest, public testing::WithParamInterface<FileCase> {};

TEST_P(FileTest, ServesTheFileWithItsType) {
  const auto result = server_.client().Get(GetParam().path);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Content-Type"), GetParam().type);
  EXPECT_EQ(result->body, GetParam().body);
}

// RootWithToken shows that the query does not affect which file is chosen; the address that opens
// the page carries its token there.
const FileCase kFileCases[] = {
    {"Root", "/", "text/html; charset=utf-8", "<!doctype html><title>page</title>"},
    {"RootWithToken", "/?token=x", "text/html; charset=utf-8",
     "<!doctype html><title>page</title>"},
    {"Script", "/app.js", "text/javascript; charset=utf-8", "console.log(1);"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FileTest, testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserServerTest, EveryAnswerCarriesTheSafetyHeadersAndNoCors) {
  auto client = server_.client();
  const httplib::Headers cross_origin{{"Origin", "http://rebound.example"}};
  // Covers different ways to an answer: a file, a missing file, a call, a call from another
  // origin, a preflight and a body one byte over the limit. Headers set on only some of these
  // paths would fail here.
  const httplib::Result results[] = {
      client.Get("/index.html"),
      client.Get("/missing.js"),
      client.Post("/api/echo", "[]", "application/json"),
      client.Post("/api/echo", cross_origin, "[]", "application/json"),
      client.Options("/api/echo", cross_origin),
      client.Post("/api/echo", std::string(kMaxBodyBytes + 1, ' '), "application/json"),
  };
  for (const auto& result : results) {
    ASSERT_TRUE(result);
    // Adds the status to failure messages, which otherwise would not tell the answers apart.
    SCOPED_TRACE(result->status);
    EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(result->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(result->get_header_value("Content-Security-Policy"),
              "default-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
              "frame-ancestors 'none'");
    EXPECT_EQ(result->get_header_value("Referrer-Policy"), "no-referrer");
    // Checks by prefix, so no header of that family gets through. Without them a browser keeps
    // replies from scripts of other origins.
    for (const auto& [name, value] : result->headers) {
      EXPECT_FALSE(name.starts_with("Access-Control-")) << name << ": " << value;
    }
  }
}

// The fixture's server already holds the port, so binding a second one must throw instead of
// moving to another port.
TEST_F(BrowserServerTest, RefusesATakenPort) {
  BrowserServer second(*base_ / "dist", script_, "token");
  const auto port = static_cast<std::uint16_t>(server_.port());
  try {
    second.bind(port);
    // Reached only if bind returns; FAIL leaves the test without throwing, so the handler below
    // cannot swallow it.
    FAIL() << "no StartError";
  } catch (const StartError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot listen on 127.0.0.1:" + std::to_string(port) +
                                         ": the port is in use or not allowed");
  }
}

TEST(BrowserServerAddressTest, CarriesPortPageAndToken) {
  const ScriptInterface script;
  BrowserServer server(fs::temp_directory_path(), script, "5f1c");
  // Port 0 lets the system pick a free one, and bind returns the number chosen. It has to run
  // before address, which writes that port into the URL.
  const auto port = server.bind(0);
  EXPECT_EQ(server.address("index.html"),
            "http://127.0.0.1:" + std::to_string(port) + "/index.html?token=5f1c");
}

}  // namespace
}  // namespace host
