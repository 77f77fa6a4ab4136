// SPDX-License-Identifier: MIT
// Not a test: how long a map of CELLS x CELLS cells with 7 figures takes from the program to the
// page's typed arrays, as JSON text and as binary data, through the window's lcr: scheme
// (WebKitGTK) or the browser back-end (headless Chromium). The payload is synthetic, of the
// grid's layout and size; the page times fetch and decoding and reports back.
// Usage: transport_bench window|browser [CELLS] [REPEATS]
#include <fcntl.h>
#include <fmt/core.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "HostBridge.h"
#include "HostBrowser.h"
#include "HostToken.h"
#include "host/Host.h"

// Both payloads are built once, a small page is written to a temporary folder, and that page is
// opened in a window or a headless browser. The page posts grid_json repeatedly, then grid_binary,
// and finally report; benchInterface answers all three. The report text lands in the shared Report
// under its mutex, and print turns it into two result lines. The interface refers to the payloads
// and the Report by reference, so main keeps both alive until the host or server has finished,
// then removes the folder.
extern char** environ;

namespace {

namespace fs = std::filesystem;
// Goes into the binary header too, so the page takes the number of figures from there rather than
// assuming it.
constexpr int kFigures = 7;

struct Payloads {
  std::string json;
  std::string binary;
};

// Copies the value's bytes in the machine's own order, which is also the order the page's typed
// arrays read on the same machine.
template <typename T>
void append(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// Figures of three or four significant digits, as the calculation rounds them.
Payloads makePayloads(std::uint32_t cells_per_axis) {
  const std::uint32_t cells = cells_per_axis * cells_per_axis;
  // The fixed seed gives repeated runs of one build the same payload, so their times can be
  // compared.
  std::mt19937 random(42);
  std::uniform_real_distribution<double> exponent(-3, 2);
  std::vector<double> axis(cells_per_axis);
  // Logarithmic from 1 to just under 1e8: with 200 cells the exponent grows by 0.04 and ends at
  // 7.96.
  for (std::uint32_t i = 0; i < cells_per_axis; ++i)
    axis[i] = std::pow(10.0, i * 8.0 / cells_per_axis);
  // One flat block, figure after figure: figure f occupies the elements from f * cells up to (f +
  // 1) * cells.
  std::vector<float> figures(static_cast<std::size_t>(kFigures) * cells);
  for (auto& f : figures) {
    // Rounds to three decimals, so 12.34567 becomes 12346 / 1000 = 12.346; this keeps the JSON
    // text of a figure short.
    f = static_cast<float>(std::round(std::pow(10.0, exponent(random)) * 1000) / 1000);
  }
  std::vector<std::uint8_t> status(cells);
  for (auto& s : status) s = static_cast<std::uint8_t>(random() % 5);

  Payloads p;
  // Four bytes of mark and five 32-bit words make a 24-byte header. The page views the axes as a
  // Float64Array from byte 24, which works only at a multiple of 8, so a change of header size
  // must keep that and the page's offsets in step.
  p.binary = "LCRG";
  for (const std::uint32_t word :
       {2U, cells_per_axis, cells_per_axis, std::uint32_t{kFigures}, 0U}) {
    append(p.binary, word);
  }
  for (int a = 0; a < 2; ++a) {
    for (const double v : axis) append(p.binary, v);
  }
  // Wider elements come first: after the doubles the floats are still aligned to 4, as
  // Float32Array demands, and the single status bytes can start anywhere.
  for (const float f : figures) append(p.binary, f);
  // With 3 cells per axis the data end at 24 + 48 + 252 + 9 = 333 bytes, and the padding below
  // adds 3 to reach 336.
  for (const auto s : status) append(p.binary, s);
  // Version 2 ends with the borders from the next multiple of 8: none here.
  p.binary.append((8 - p.binary.size() % 8) % 8, '\0');

  std::string& j = p.json;
  // Writes count values starting at from as a JSON array; a count of 0 gives "[]". Floats are
  // formatted as floats, in the shortest text that reads back to the same float, so 12.346 does
  // not grow a tail of double digits.
  const auto list = [&j](const auto& values, std::size_t from, std::size_t count) {
    j += '[';
    for (std::size_t i = 0; i < count; ++i)
      j += fmt::format("{}{}", i ? "," : "", values[from + i]);
    j += ']';
  };
  j += "{\"x\":";
  list(axis, 0, axis.size());
  j += ",\"y\":";
  list(axis, 0, axis.size());
  j += ",\"figures\":[";
  for (int f = 0; f < kFigures; ++f) {
    if (f) j += ',';
    list(figures, static_cast<std::size_t>(f) * cells, cells);
  }
  j += "],\"status\":";
  std::vector<int> wide(status.begin(), status.end());
  list(wide, 0, wide.size());
  j += '}';
  return p;
}

// The bench page: no inline script, so that the pages' Content-Security-Policy holds.
void writePage(const fs::path& folder, int repeats) {
  fs::create_directories(folder);
  std::ofstream(folder / "index.html")
      << "<!doctype html><meta charset=utf-8><title>transport</title><script src=bench.js>"
         "</script>\n";
  std::ofstream(folder / "bench.js") << "const REPEATS = " << repeats << ";\n"
                                     << R"JS(
const token = new URLSearchParams(location.search).get('token') ?? '';
const post = (op, body) => fetch(`/api/${op}`, {
  method: 'POST', headers: {'Content-Type': 'application/json', 'X-Api-Token': token}, body});
const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
async function timeJson() {
  const times = [];
  let figures = 0;
  for (let i = 0; i < REPEATS; ++i) {
    const start = performance.now();
    const answer = JSON.parse(await (await post('grid_json', '[]')).text());
    const arrays = answer.figures.map((f) => Float32Array.from(f));
    figures = arrays.length * arrays[0].length;
    times.push(performance.now() - start);
  }
  return [median(times), figures];
}
async function timeBinary() {
  const times = [];
  let figures = 0;
  for (let i = 0; i < REPEATS; ++i) {
    const start = performance.now();
    const buffer = await (await post('grid_binary', '[]')).arrayBuffer();
    const words = new Uint32Array(buffer, 0, 6);
    const [nx, ny, nfig] = [words[2], words[3], words[4]];
    const x = new Float64Array(buffer, 24, nx);
    const y = new Float64Array(buffer, 24 + 8 * nx, ny);
    const at = 24 + 8 * (nx + ny);
    const arrays = [];
    for (let f = 0; f < nfig; ++f) arrays.push(new Float32Array(buffer, at + 4 * f * nx * ny, nx * ny));
    const status = new Uint8Array(buffer, at + 4 * nfig * nx * ny, nx * ny);
    if (x.length + y.length !== nx + ny || status.length !== nx * ny) throw new Error('layout');
    figures = arrays.length * arrays[0].length;
    times.push(performance.now() - start);
  }
  return [median(times), figures];
}
(async () => {
  const [json, jsonFigures] = await timeJson();
  const [binary, binaryFigures] = await timeBinary();
  await post('report', JSON.stringify([json, jsonFigures, binary, binaryFigures]));
  window.close();
})().catch((e) => post('report', JSON.stringify([String(e)])));
)JS";
}

// An empty text means that nothing has been reported yet; the browser run waits on exactly that
// condition.
struct Report {
  std::mutex mutex;
  std::condition_variable done;
  std::string text;
};

host::ScriptInterface benchInterface(const Payloads& payloads, Report& report) {
  return {{"grid_json", "grid_binary", "report"},
          [&payloads, &report](std::string_view op, const host::Json& args) -> host::Reply {
            if (op == "grid_json") return host::Payload{payloads.json};
            if (op == "grid_binary") return host::Payload{payloads.binary, true};
            // Reached by whatever is not one of the two grid calls, which leaves report. The text
            // is set under the lock before the notification, so a woken waiter finds it.
            const std::lock_guard lock(report.mutex);
            report.text = host::toText(args);
            report.done.notify_all();
            return host::Payload{"null"};
          }};
}

void print(const char* transport, const Payloads& payloads, const std::string& report) {
  // Parsing with exceptions off gives a discarded value for malformed text; that is no array and
  // so takes the failure branch, like the page's own error array.
  const auto values = host::Json::parse(report, nullptr, false);
  if (!values.is_array() || values.size() != 4) {
    fmt::print("{}: the page failed: {}\n", transport, report);
    return;
  }
  fmt::print("{}: JSON   {:>9} bytes, {:>8.1f} ms median to typed arrays ({} figures)\n", transport,
             payloads.json.size(), values[0].get<double>(), values[1].get<int>());
  fmt::print("{}: binary {:>9} bytes, {:>8.1f} ms median to typed arrays ({} figures)\n", transport,
             payloads.binary.size(), values[2].get<double>(), values[3].get<int>());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const auto cells = static_cast<std::uint32_t>(argc > 2 ? std::stoul(argv[2]) : 200);
  const int repeats = argc > 3 ? std::stoi(argv[3]) : 10;
  if (mode != "window" && mode != "browser") {
    fmt::print(stderr, "usage: transport_bench window|browser [CELLS] [REPEATS]\n");
    return 2;
  }
  const Payloads payloads = makePayloads(cells);
  const fs::path folder = fs::temp_directory_path() / fmt::format("transport-bench-{}", getpid());
  writePage(folder, repeats);
  Report report;
  const host::ScriptInterface script = benchInterface(payloads, report);
  int status = 0;
  if (mode == "window") {
    // A failure to load or start the window is turned into status 1 here, so that the folder is
    // still removed below.
    try {
      host::Host host;
      auto backend = host::loadWebKitGtkBackend();
      host.createWindow(
          {.title = "transport bench", .page = folder / "index.html", .width = 800, .height = 600},
          script);
      status = host.start(*backend, false);
    } catch (const std::exception& e) {
      fmt::print(stderr, "transport_bench: {}\n", e.what());
      status = 1;
    }
  } else {
    host::BrowserServer server(folder, script, host::randomToken());
    // Port 0 lets the system choose a free port, so the address can be asked for only after this
    // call.
    server.bind(0);
    std::thread serving([&] { server.listen(); });
    // Inside the bench folder, so the final remove_all clears the browser's profile as well.
    const fs::path profile = folder / "profile";
    std::string address = server.address("index.html");
    // The CHROMIUM variable overrides the program; a name without a slash is looked up in PATH.
    std::string chromium = std::getenv("CHROMIUM") ? std::getenv("CHROMIUM") : "chromium";
    std::string a1 = "--headless=new", a2 = "--no-sandbox", a3 = "--disable-gpu",
                a4 = "--user-data-dir=" + profile.string(), a5 = "--no-first-run";
    // posix_spawnp takes mutable, null-terminated arguments, hence the named strings, which must
    // live until the call returns.
    char* args[] = {chromium.data(), a1.data(), a2.data(),      a3.data(),
                    a4.data(),       a5.data(), address.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser's own messages are discarded, so that only the bench's lines appear.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // The result is an error number rather than -1, so anything but 0 means that no child exists
    // to stop or reap.
    if (posix_spawnp(&pid, chromium.c_str(), &actions, nullptr, args, environ) != 0) {
      fmt::print(stderr, "transport_bench: cannot start {}\n", chromium);
      status = 1;
    } else {
      std::unique_lock lock(report.mutex);
      // The predicate is tested before waiting, so a report that arrived earlier is not missed,
      // and a spurious wake-up does not end the wait.
      if (!report.done.wait_for(lock, std::chrono::seconds(60),
                                [&] { return !report.text.empty(); })) {
        fmt::print(stderr, "transport_bench: no report from the page\n");
        status = 1;
      }
      // Runs after a timeout too. Waiting for the child reaps it and lets it end before its
      // profile is deleted.
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Needed on both paths, since destroying a joinable thread ends the program. The report lock
    // was released with the block above, so a late report call cannot block the join on it.
    server.stop();
    serving.join();
  }
  // Stays empty after a failed start or a timeout, where the error line is the only output.
  if (!report.text.empty()) print(mode.c_str(), payloads, report.text);
  fs::remove_all(folder);
  return status;
}
