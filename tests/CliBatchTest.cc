// SPDX-License-Identifier: MIT
// The built tool run as a script would run it; batch: JSON Lines and CSV, order, failures, long
// lines, signals.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

// One line of each outcome, a malformed line and an empty line in the middle.
const char* const kBatch[] = {
    R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35]})",
    R"({"op":"calc_imp_cap","args":[0,1,""]})",
    R"({"op":"calculation","args":["QUORIN",)",
    "",
    R"({"op":"getAccuracy","args":[1000,1000,1,"100R","1K","turbo",23,"0m","Off","QUORIN","AC"]})",
    R"({"op":"RangeToFloat","args":["10k"]})",
    R"({"op":"nothing","args":[]})",
    R"({"op":"getVoltageRange","args":["100R",50,4]})",
    R"({"op":"isValidMeasurementPoint","args":[50,100001,1,"","10R"]})",
    R"({"op":"getMinMaxFrequencyForSweepSettings","args":[0.5,10000,100,false]})",
    R"({"op":"calc_back_ind","args":[1000,6.2,6.4,"mH",0.1]})",
};

// Entry i answers line i + 1 of kBatch, since the messages count lines from 1. The malformed line
// and the empty line have answers of their own, so both arrays hold eleven entries and a failure
// shifts nothing after it. The first entry is also the expected answer in the test with numbers
// beyond a double.
const char* const kBatchAnswers[] = {
    R"({"result":{"imp_acc":1.492,"abs_acc":1.522,"abs_pha":0.88,"upper":507.612,"lower":492.388,"pha_acc":0.8551,"abs_d":0.01536}})",
    R"({"error":{"kind":"zero_division","message":"float division by zero"}})",
    R"({"error":{"kind":"input","message":"line 3: not valid JSON: malformed JSON"}})",
    R"({"error":{"kind":"input","message":"line 4: empty line"}})",
    R"({"error":{"kind":"missing_key","message":"'turbo'"}})",
    R"({"error":{"kind":"value","message":"Invalid range designation \"10k\""}})",
    R"({"error":{"kind":"arguments","message":"line 7: unknown operation 'nothing'"}})",
    R"({"result":{"name":"J","imp_l":10.0,"imp_h":100.0,"freq_l":4.0,"freq_h":1000000.0,"voltage_l":0.01,"voltage_h":10.0,"guaranteed":true}})",
    R"({"result":true})",
    R"({"result":[4.0,5000000.0]})",
    R"({"result":{"lower":0.987,"upper":1.019}})",
};

// Takes a half-open range, as std::begin and std::end give it, and ends each line with a newline,
// the last one included. An empty range gives an empty text.
std::string joinLines(const char* const* first, const char* const* last) {
  std::string text;
  for (; first != last; ++first) text.append(*first).append("\n");
  return text;
}

// Starts the tool with standard input from `input` (a file) or a pipe this side keeps open
// (`lines` written into it), standard output into a pipe; lets it run for a moment, sends
// `signal`, and reads all it writes.
struct Stopped {
  int signal;  // the signal that ended it, or -1
  std::string out;
};

constexpr auto kPatience = std::chrono::seconds(60);  // for a slow, loaded machine

// Polls `ready` every 10 ms until it holds; false when kPatience passed first.
bool waitUntil(const std::function<bool()>& ready) {
  // The steady clock keeps the deadline in place when the machine's wall clock is set meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // The condition is asked before the clock, so one that already holds costs no sleep.
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(10'000);
  }
  return true;
}

// The bytes waiting in a pipe, from either end.
int queued(int pipeEnd) {
  int bytes = 0;
  // A failed ioctl gives -1, which the check for an emptied pipe (== 0) cannot mistake for nothing
  // left.
  return ioctl(pipeEnd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// True while a thread of process `pid` sleeps in read() on its standard input.
bool readingInput(pid_t pid) {
  // The kernel shows a blocked thread's system call as its number, then its arguments in
  // hexadecimal. On x86-64, where read is number 0, the text sought is "0 0x0 ", a read on
  // descriptor 0.
  const std::string reading = std::to_string(SYS_read) + " 0x0 ";
  std::error_code error;
  // With the error_code overload, a task directory that cannot be opened gives an empty loop and
  // false, not an exception. Each thread is looked at because the reader need not be the main one.
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    if (readFile(task.path() / "syscall").starts_with(reading)) return true;
  }
  return false;
}

// An empty `input` selects the pipe as standard input, and an empty `lines` selects the wait for a
// full output pipe. A caller therefore gives one of the two: a file alone, or "" and some lines.
// The checks inside are EXPECTs, so a failed one is recorded and the function still runs on to
// reap the process.
Stopped stopWith(int signal, const std::vector<std::string>& args, const std::string& input,
                 const std::string& lines = "") {
  int out[2];
  int in[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(in), 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (input.empty()) {
    posix_spawn_file_actions_adddup2(&files, in[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&files, out[0]);
  // The tool must not keep a write end of its own input pipe: while it held one, that input could
  // not come to an end for it.
  posix_spawn_file_actions_addclose(&files, in[1]);
  std::vector<std::string> argStore = args;
  argStore.insert(argStore.begin(), LCR_CLI_PATH);
  std::vector<char*> argv;
  // The pointers lead into the strings of argStore, so that vector must be complete before this
  // loop; a later insert could move the strings and leave argv dangling.
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself instead of setting errno, and takes argv[0] as a
  // path without searching PATH.
  EXPECT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  // The reads below see the end of the output only once no write end is left, so this side gives
  // up its copy as soon as the tool has one.
  close(out[1]);
  close(in[0]);
  // With a file as input, `lines` is empty: nothing is written, the result is 0 and the check
  // holds.
  EXPECT_EQ(write(in[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  // The signal comes once the tool is where the case wants it, which a loaded machine can take
  // seconds to reach: blocked on its full output pipe (input from a file), or waiting for more
  // input with every whole line answered.
  if (lines.empty()) {
    const int capacity = fcntl(out[0], F_GETPIPE_SZ);
    EXPECT_TRUE(waitUntil([&] { return queued(out[0]) >= capacity; }))
        << "waited 60 s for the tool to fill its output pipe of " << capacity << " bytes; it holds "
        << queued(out[0]);
  } else {
    // Both halves are needed. An emptied pipe alone may leave the tool still working on the lines,
    // and a sleeping read alone may date from before the lines arrived.
    EXPECT_TRUE(waitUntil([&] { return queued(in[1]) == 0 && readingInput(pid); }))
        << "waited 60 s for the tool to take its input and wait for more; " << queued(in[1])
        << " bytes are left in the pipe";
  }
  kill(pid, signal);
  std::string text;
  pollfd readable{out[0], POLLIN, 0};
  char buffer[65536];
  // Reading starts only after the signal. That gives a tool blocked in a write the room to finish
  // its line.
  const bool ended = waitUntil([&] {
    // A timeout of 0 makes poll return at once, so waitUntil keeps its deadline even when the tool
    // is silent. A pipe closed at the other end counts as ready too; read then returns 0 and the
    // loop ends.
    if (poll(&readable, 1, 0) != 1) return false;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    return n <= 0;
  });
  if (!ended) {
    ADD_FAILURE() << "waited 60 s for the tool to end on signal " << signal;
    // Without this, the waitpid below would hang on a tool that ignores the signal.
    kill(pid, SIGKILL);
  }
  close(out[0]);
  // Closed only after the output has ended: an earlier close would hand a waiting tool the end of
  // its input, and it could finish normally instead of by the signal.
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A tool that catches the signal and then calls exit gives -1, whatever its exit status; only
  // death by a signal yields a number here.
  return {WIFSIGNALED(status) ? WTERMSIG(status) : -1, text};
}

void expectWholeAnswers(const std::string& out) {
  // back() needs a non-empty string. ASSERT leaves just this helper, not the test that called it.
  ASSERT_FALSE(out.empty());
  // The final newline shows that the last answer was not cut off; parsing each line below shows
  // the same for those before it.
  EXPECT_EQ(out.back(), '\n');
  for (const std::string& line : lines(out)) {
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  }
}

TEST(Batch, OnASignalWritesWholeLinesAndEndsByTheSignal) {
  const TempDir dir;
  std::string input;
  // The answer to this line takes 125 bytes with its newline, so the whole output would be 37.5
  // MB. A pipe of 65536 bytes is full after some 524 answers, which blocks the tool long before it
  // is done.
  for (int i = 0; i < 300000; ++i) {
    input += R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m",)"
             R"("Voltage","AC",35]})"
             "\n";
  }
  const std::string file = dir.write("in.jsonl", input);
  for (int signal : {SIGTERM, SIGINT}) {
    for (const char* threads : {"1", "4"}) {
      // Nobody reads the output at first: the tool is stopped in the middle of writing.
      const Stopped r = stopWith(signal, {"batch", "--threads", threads}, file);
      EXPECT_EQ(r.signal, signal) << threads;
      expectWholeAnswers(r.out);
      // Fewer answers than lines shows that the signal struck in mid-run; a tool that first worked
      // off its whole input would give 300000.
      EXPECT_LT(lines(r.out).size(), 300000u);
    }
  }
}

TEST(Batch, OnASignalWhileWaitingForInputAnswersTheLinesRead) {
  const std::string three = R"({"op":"FloatToRange","args":[1]})"
                            "\n"
                            R"({"op":"FloatToRange","args":[2]})"
                            "\n"
                            R"({"op":"FloatToRange","args":[3]})"
                            "\n"
                            R"({"op":"FloatToRange","args":)";  // a line read in part is dropped
  // The empty file name makes stopWith use the pipe and hold it open, so the partial fourth line
  // gets neither its newline nor an end of input.
  const Stopped r = stopWith(SIGINT, {"batch"}, "", three);
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_EQ(r.out, "{\"result\":\"1R\"}\n{\"result\":\"2R\"}\n{\"result\":\"3R\"}\n");
}

TEST(Batch, HelpListsEveryOperation) {
  const Outcome r = cli({"batch", "--help"});
  for (const char* op :
       {"calculation", "assessment", "component", "calc_imp_cap", "calc_imp_ind", "calc_back_cap",
        "calc_back_ind", "getAccuracy", "isValidMeasurementPoint", "getVoltageRange",
        "getMinMaxFrequencyForSweepSettings", "RangeToFloat", "FloatToRange"}) {
    // The newline and two spaces tie the name to the start of a list entry, and the space after it
    // rejects longer names. A mention in running text does not pass.
    EXPECT_THAT(r.out, HasSubstr(std::string("\n  ") + op + " ")) << op;
  }
}

TEST(Batch, AnswersEveryLineInOrderAndGoesOnAfterFailures) {
  const std::string input = joinLines(std::begin(kBatch), std::end(kBatch));
  const std::string expected = joinLines(std::begin(kBatchAnswers), std::end(kBatchAnswers));
  // Lines that fail leave the exit status at 0; their errors stand among the answers on standard
  // output.
  const Outcome fromStdin = cli({"batch"}, input);
  EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
  EXPECT_EQ(fromStdin.out, expected);
  const TempDir dir;
  const Outcome fromFile = cli({"batch", dir.write("in.jsonl", input)});
  EXPECT_EQ(fromFile.out, expected);
  EXPECT_THAT(fromFile.err, IsEmpty());  // no progress bar: standard error is no terminal
}

TEST(Batch, ANumberBeyondADoubleFailsOnlyItsOwnLine) {
  std::string input;
  for (int i = 1; i <= 3000; ++i) {
    // The largest double is about 1.7976931348623157e308. The first number lies just far enough
    // above it to round to infinity, and 1e999 is far beyond.
    const char* const imp = i == 1500 ? "1.7976931348623159e308" : i == 2500 ? "1e999" : "500";
    input += std::string(R"({"op":"calculation","args":["QUORIN","100R",)") + imp +
             R"(,10000,0.5,"medium","1m","Voltage","AC",35]})" + "\n";
  }
  for (const char* threads : {"1", "4"}) {
    const Outcome r = cli({"batch", "--threads", threads}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 3000u);
    EXPECT_EQ(out[1498], kBatchAnswers[0]);
    EXPECT_THAT(out[1499], StartsWith(R"({"error":{"kind":"input","message":"line 1500: )"));
    EXPECT_EQ(out[1500], kBatchAnswers[0]);
    EXPECT_THAT(out[2499], StartsWith(R"({"error":{"kind":"input","message":"line 2500: )"));
    EXPECT_EQ(out[2999], kBatchAnswers[0]);
  }
}

TEST(Batch, KeepsTheOrderOnManyThreads) {
  std::string input;
  for (int i = 0; i < 20000; ++i) {
    // Every thousandth line is garbage, 20 in all, so error answers must keep their places among
    // the results too.
    input += i % 1000 == 999 ? std::string("garbage\n")
                             : R"({"op":"FloatToRange","args":[)" + std::to_string(i) + "]}\n";
  }
  const Outcome one = cli({"batch"}, input);
  const Outcome many = cli({"batch", "--threads", "8"}, input);
  EXPECT_EQ(many.status, 0);
  EXPECT_EQ(many.out, one.out);
  const std::vector<std::string> out = lines(many.out);
  ASSERT_EQ(out.size(), 20000u);
  // Index 1500 holds the answer for the value 1500, which goes up to the range 2K.
  EXPECT_EQ(out[1500], R"({"result":"2K"})");
  EXPECT_THAT(out[999], StartsWith(R"({"error":{"kind":"input","message":"line 1000: )"));
}

TEST(Batch, AnswersAHugeLineWithAnErrorAndReadsOn) {
  // A little over 2,000,000 bytes, well past the limit of 1048576 that applies without an option.
  const std::string huge =
      R"({"op":"RangeToFloat","args":[")" + std::string(2'000'000, '1') + R"("]})";
  const std::string input = R"({"op":"FloatToRange","args":[1]})"
                            "\n" +
                            huge +
                            "\n"
                            R"({"op":"FloatToRange","args":[2]})"
                            "\n";
  const Outcome r = cli({"batch"}, input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "{\"result\":\"1R\"}\n"
            R"({"error":{"kind":"input","message":"line 2: longer than 1048576 bytes"}})"
            "\n{\"result\":\"2R\"}\n");
  // The first line is 32 bytes long, so a limit of 20 already refuses it.
  const Outcome limited = cli({"batch", "--max-line-length", "20"}, input);
  EXPECT_THAT(limited.out, HasSubstr("line 1: longer than 20 bytes"));
}

TEST(Batch, CsvRoundTrip) {
  const std::string input =
      "device,src_imp,imp,freq,test_volt,speed,cable,bias,mode,temperature,note\n"
      "QUORIN,100R,500,10000,0.5,medium,1m,Voltage,AC,35,\"worked, example\"\n"
      "QUORIN,100R,1000,1000,1,slow,0m,Off,AC,23,rounding\n"
      "QUORIN,100R,500\n"
      "PELKAR,10R,0.01,1000,1,slow,0m,Off,AC,23,limits\n"
      "PELKAR,100R,500,500000,1,slow,0m,Off,AC,23,beyond PELKAR\n";
  const Outcome r = cli({"batch", "--csv", "--threads", "2"}, input);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "device,src_imp,imp,freq,test_volt,speed,cable,bias,mode,temperature,note,"
            "imp_acc,abs_acc,abs_pha,upper,lower,pha_acc,abs_d,verdict,error\n"
            "QUORIN,100R,500,10000,0.5,medium,1m,Voltage,AC,35,\"worked, example\","
            "1.492,1.522,0.88,507.612,492.388,0.8551,0.01536,guaranteed,\n"
            "QUORIN,100R,1000,1000,1,slow,0m,Off,AC,23,rounding,"
            "0.05,0.08,0.054,1000.801,999.198,0.02873,0.00094,guaranteed,\n"
            ",,,,,,,,,,,,,,,,,,,line 4: 3 fields where the header has 11\n"
            "PELKAR,10R,0.01,1000,1,slow,0m,Off,AC,23,limits,"
            "7.0,7.03,4.036,0.011,0.009,4.0107,0.07055,guaranteed,\n"
            "PELKAR,100R,500,500000,1,slow,0m,Off,AC,23,beyond PELKAR,"
            ",,,,,,,outside,"
            "PELKAR is specified up to 300 kHz at the 100 \u03a9 source; QUORIN reaches "
            "10 MHz.\n");
}

TEST(Batch, CsvFromASpreadsheetWithAByteOrderMarkAndAStrayQuote) {
  // The byte order mark is a literal of its own because a hex escape takes as many hex digits as
  // follow: joined to "device", the last escape would swallow the "de".
  const std::string input =
      "\xef\xbb\xbf"
      "device,src_imp,imp,freq,test_volt,speed,cable,bias,mode,temperature,note\n"
      "QUORIN,100R,500,10k,0.5,medium,1m,Voltage,AC,35,5\" cable\n"
      "QUORIN,100R,1k,1 kHz,1 V,slow,0m,Off,AC,23,next\n";
  const Outcome r = cli({"batch", "--csv"}, input);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  // The stray quote costs only its own row; the next one is still read as a row of its own.
  EXPECT_EQ(out[1], ",,,,,,,,,,,,,,,,,,,line 2: a quote inside an unquoted field");
  // The fields come back as written, "1 kHz" and "1 V" included, while the figures equal those of
  // the plain 1000,1000,1 row in CsvRoundTrip.
  EXPECT_EQ(out[2],
            "QUORIN,100R,1k,1 kHz,1 V,slow,0m,Off,AC,23,next,"
            "0.05,0.08,0.054,1000.801,999.198,0.02873,0.00094,guaranteed,");
}

TEST(Batch, CsvWithoutThePointFails) {
  const Outcome r = cli({"batch", "--csv"}, "device,src_imp\nQUORIN,100R\n");
  // A missing column stops the whole run with status 1 before even a header is written, unlike a
  // faulty row, which leaves the status at 0.
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(r.err, "lcr-accuracy-cli: batch: CSV header has no column \"imp\"\n");
}

}  // namespace
