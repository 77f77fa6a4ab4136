// SPDX-License-Identifier: MIT
// The batch subcommand: JSON Lines or CSV in, one answer per record out, with a progress bar.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "Commands.h"
#include "Csv.h"
#include "JsonLines.h"
#include "LineReader.h"
#include "Pipeline.h"
#include "Present.h"
#include "Signals.h"
#include "app/JsonWriter.h"
#include "app/Operations.h"
#include "app/WorkPool.h"

namespace cli {
namespace {

constexpr std::size_t kDefaultMaxLineLength = 1024 * 1024;
#ifdef _WIN32
constexpr int kOpenFlags = O_RDONLY | O_BINARY | O_NOINHERIT;  // bytes as they are, no CRLF
#else
// O_CLOEXEC keeps the descriptor from leaking into a program started by exec.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC;
#endif
// Upper bound for a length held as a double; it fits std::size_t even where that has 32 bits, so
// the cast in runBatch cannot overflow.
constexpr double kLongestMaxLineLength = 1e9;
constexpr unsigned kMaxThreads = 256;

// Shows progress on standard error while a file is read, at most ten times a second.
class Progress {
 public:
  // Keeps a reference, so the reader must outlive the bar. `total` is a divisor and must be above
  // 0, which runBatch checks before creating one.
  Progress(const LineReader& reader, std::uint64_t total) : reader_(reader), total_(total) {}
  // Returns to the start of the line and clears it, so that whatever is printed next does not mix
  // with the bar.
  ~Progress() { std::fputs("\r\033[K", stderr); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void update() {
    const auto now = std::chrono::steady_clock::now();
    // Called after writes, which may come far faster than a terminal needs; calls within 100 ms of
    // the last drawing return at once.
    if (now - shown_ < std::chrono::milliseconds(100)) return;
    shown_ = now;
    constexpr int kWidth = 40;
    // Capped at 1 because a file can grow while it is read, and a fraction above 1 would make the
    // width of the blank part negative.
    const double done =
        std::min(1.0, static_cast<double>(reader_.bytesRead()) / static_cast<double>(total_));
    const int filled = static_cast<int>(done * kWidth);
    // The precision cuts the string of marks to `filled` and the width pads an empty string over
    // the rest. With 250 of 1000 bytes read, 10 marks and 30 blanks are drawn, then 25%.
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 kWidth - filled, "", static_cast<int>(done * 100));
  }

 private:
  const LineReader& reader_;
  std::uint64_t total_;
  std::chrono::steady_clock::time_point shown_{};
};

// An empty `file` or "-" means standard input, and 0 threads means one per processor. The length
// is a double because it is read as a quantity such as "1M".
struct BatchOptions {
  std::string file;
  bool csv = false;
  unsigned threads = 1;
  double maxLineLength = kDefaultMaxLineLength;
};

void runCsv(const app::Analysis& analysis, LineReader& lines, std::size_t maxLength,
            unsigned threads, const WrittenCallback& written) {
  CsvRecordReader records(lines);
  Record header{};
  // The first record names the columns and is taken before the pipeline starts. Input without any
  // record ends here with no output, not even a header.
  if (!records.next(header)) return;
  const CsvCalculation calculation(analysis, header, maxLength);
  writeAll(stdout, calculation.header());
  // The signal is tested before each read; returning false ends the input, and records already
  // taken are still answered. The lambdas hold references to locals of this function, which must
  // last for the whole run.
  runPipeline([&records](Record& r) { return StopOnSignal::signal() == 0 && records.next(r); },
              [&calculation](const Chunk& chunk, std::string& out) {
                // Each chunk's answers are appended to `out` in record order. The threads share
                // one const calculation, so its answer() must not rely on state changed between
                // calls.
                for (std::size_t i = 0; i < chunk.size(); ++i) calculation.answer(chunk[i], out);
              },
              threads, stdout, written);
}

// The same pipeline as runCsv but without a header: each line stands by itself, and answerJsonLine
// gets the length limit so that it can answer an overlong line with an error.
void runJsonLines(const app::Api& api, LineReader& lines, std::size_t maxLength, unsigned threads,
                  const WrittenCallback& written) {
  runPipeline([&lines](Record& r) { return StopOnSignal::signal() == 0 && lines.next(r); },
              [&api, maxLength](const Chunk& chunk, std::string& out) {
                for (std::size_t i = 0; i < chunk.size(); ++i) {
                  answerJsonLine(api, chunk[i], maxLength, out);
                }
              },
              threads, stdout, written);
}

// Opens the input, picks the thread count, runs one of the two pipelines and cleans up in a fixed
// order. An exception becomes a printed failure and kFailure; answers already written stay
// written.
int runBatch(const BatchOptions& options) {
  int fd = STDIN_FILENO;
  if (!options.file.empty() && options.file != "-") {
    fd = ::open(options.file.c_str(), kOpenFlags);
    if (fd < 0) {
      printFailure("batch", options.file + ": " + std::strerror(errno));
      return kFailure;
    }
  }
  const unsigned threads = options.threads == 0 ? app::WorkPool::processors() : options.threads;
  const auto maxLength = static_cast<std::size_t>(options.maxLineLength);
  // On SIGINT or SIGTERM the lines read are answered and written whole, then the process ends by
  // the signal.
  StopOnSignal stop;
  LineReader lines(fd, maxLength);
  // The reader gets the same test as the pipeline's input callbacks, so it can also stop while it
  // is gathering a line.
  lines.stopWhen([] { return StopOnSignal::signal() != 0; });
  std::optional<Progress> progress;
  struct stat info {};
  // A bar needs a terminal to draw on and a known size above 0 to divide by. Pipes and devices
  // have no such size, and standard input is left out even when redirected from a file.
  if (fd != STDIN_FILENO && ::isatty(STDERR_FILENO) && ::fstat(fd, &info) == 0 &&
      S_ISREG(info.st_mode) && info.st_size > 0) {
    progress.emplace(lines, static_cast<std::uint64_t>(info.st_size));
  }
  // Handed to both pipelines whether or not there is a bar; the optional is tested on each call.
  const auto written = [&progress] {
    if (progress) progress->update();
  };

  const app::Api api;
  int status = 0;
  try {
    if (options.csv) {
      runCsv(app::Analysis{}, lines, maxLength, threads, written);
    } else {
      runJsonLines(api, lines, maxLength, threads, written);
    }
    // stdout is buffered, so a full disk may not show until the flush. Flushing inside the try
    // makes such an error end in kFailure like any other.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      throw std::system_error(errno, std::generic_category(), "write");
    }
  } catch (const std::exception& e) {
    // Clears the bar first, otherwise the message would be appended to it.
    progress.reset();
    printFailure("batch", e.what());
    status = kFailure;
  }
  if (fd != STDIN_FILENO) ::close(fd);
  // Must come before finish(): if that ends the process by the signal, no destructor runs
  // afterwards to clear the bar. The output has been flushed by then as well.
  progress.reset();
  stop.finish();
  return status;
}

}  // namespace

void addBatchCommand(CLI::App& app, Action& action) {
  auto o = std::make_shared<BatchOptions>();
  CLI::App* sub = app.add_subcommand(
      "batch",
      "JSON Lines in, JSON Lines out: one {\"op\": NAME, \"args\": [...]} per line, answered by "
      "{\"result\": VALUE} or {\"error\": {\"kind\": KIND, \"message\": TEXT}} in input order");
  sub->add_option("FILE", o->file, "Input file; standard input when left out or -")
      ->check(CLI::ExistingFile | CLI::IsMember({"-"}));
  sub->add_flag("--csv", o->csv,
                fmt::format("CSV of calculation settings (columns {}; imp and freq required, "
                            "any other left out takes the page's default, as SETTINGS below "
                            "lists): each row gains the seven figures (empty where there are "
                            "none), the verdict and an error column",
                            settingNames(", ")));
  sub->add_option("-j,--threads", o->threads, "Threads computing; 0: one per core")
      ->check(CLI::Range(0u, kMaxThreads))
      ->capture_default_str();
  addQuantity(sub, "--max-line-length", o->maxLineLength,
              "Longest line read; a longer one gets an error line", units::kByte)
      ->default_str("1M");
  sub->footer(app::operationHelp() +
              footer("lcr-accuracy-cli batch --csv --threads 4 points.csv > accuracy.csv\n"
                     "  echo '{\"op\": \"calc_imp_cap\", \"args\": [1000, 1e-6, \"\"]}' | "
                     "lcr-accuracy-cli batch"));
  sub->callback([o, &action] {
    // Checked before the action is stored, because runBatch casts the value to an integer: 0.5
    // would become 0, and a negative number has no defined result.
    if (o->maxLineLength < 1 || o->maxLineLength > kLongestMaxLineLength) {
      throw CLI::ValidationError("--max-line-length", "must be from 1 byte to 1G");
    }
    action = [o] { return runBatch(*o); };
  });
}

// Follows the same pattern as the batch command: a shared flag outlives this function, and the
// callback stores the action that reads it.
void addSchemaCommand(CLI::App& app, Action& action) {
  auto openApi = std::make_shared<bool>(false);
  CLI::App* sub = app.add_subcommand(
      "schema",
      "Print the JSON Schema (2020-12) of a batch line: each operation's arguments and answer "
      "($defs NAME.arguments, NAME.answer), made from the table the operations are called by");
  sub->add_flag("--openapi", *openApi,
                "An OpenAPI 3.1 description of the browser back-end's POST /api/NAME calls "
                "instead, with the same schemas");
  sub->footer(footer("lcr-accuracy-cli schema > lcr-accuracy-operations.schema.json"));
  sub->callback([openApi, &action] {
    action = [openApi] {
      std::string text;
      app::writeJson(*openApi ? app::operationOpenApi(LCR_VERSION) : app::operationSchema(), text);
      text += '\n';
      writeAll(stdout, text);
      // The flush decides the exit code, so output that could not be written is reported as a
      // failure to the caller.
      return std::fflush(stdout) == 0 ? 0 : kFailure;
    };
  });
}

}  // namespace cli
