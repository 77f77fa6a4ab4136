// SPDX-License-Identifier: MIT
#include "Pipeline.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>

#include "app/WorkPool.h"

namespace cli {
namespace {

// A chunk is closed at either limit: small enough to keep a few per thread in memory, large
// enough that handing it over costs little against its work.
constexpr std::size_t kChunkRecords = 1024;
constexpr std::size_t kChunkBytes = 256 * 1024;
// Chunks in flight per thread: enough to keep every worker busy while the writer waits.
constexpr std::size_t kInFlightPerThread = 2;

bool readChunk(const RecordSource& source, Chunk& chunk) {
  Record record{};
  while (chunk.size() < kChunkRecords && chunk.bytes() < kChunkBytes && source(record)) {
    chunk.add(record);
  }
  return chunk.size() > 0;
}

// Chunks waiting for a thread, in input order. The pool's threads take them from the front; the
// writer runs the one it waits for itself when no thread has begun it, so the pipeline goes on
// with however many threads the pool could give, none included.
class Tasks {
 public:
  struct Pending {
    std::uint64_t number;
    std::future<std::string> output;
  };

  Pending submit(std::packaged_task<std::string()> task) {
    Pending pending{submitted_++, task.get_future()};
    {
      const std::lock_guard lock(mutex_);
      tasks_.push_back({pending.number, std::move(task)});
    }
    ready_.notify_one();
    return pending;
  }

  // The output of a task submitted, run here when it is still waiting.
  std::string take(Pending& pending) {
    std::packaged_task<std::string()> task;
    {
      const std::lock_guard lock(mutex_);
      if (!tasks_.empty() && tasks_.front().number == pending.number) {
        task = std::move(tasks_.front().task);
        tasks_.pop_front();
      }
    }
    if (task.valid()) task();
    return pending.output.get();
  }

  // A pool thread's part: the tasks until the queue is closed and empty.
  void work() {
    for (;;) {
      std::packaged_task<std::string()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return closed_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front().task);
        tasks_.pop_front();
      }
      task();
    }
  }

  // No more tasks: the threads leave once the queue is empty; `drop` empties it at once.
  void close(bool drop) {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
      if (drop) tasks_.clear();
    }
    ready_.notify_all();
  }

 private:
  struct Entry {
    std::uint64_t number;
    std::packaged_task<std::string()> task;
  };
  std::uint64_t submitted_ = 0;  // the writer's alone
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Entry> tasks_;
  bool closed_ = false;
};

}  // namespace

void writeAll(std::FILE* out, std::string_view text) {
  if (std::fflush(out) != 0) throw std::system_error(errno, std::generic_category(), "write");
  const int fd = fileno(out);
  while (!text.empty()) {
#ifdef _WIN32
    // _write takes an unsigned count.
    const int n = ::write(fd, text.data(),
                          static_cast<unsigned>(std::min<std::size_t>(text.size(), 1U << 30)));
#else
    const ssize_t n = ::write(fd, text.data(), text.size());
#endif
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "write");
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Chunk::add(const Record& record) {
  entries_.push_back({text_.size(), record.text.size(), record.number, record.tooLong});
  text_.append(record.text);
}

Record Chunk::operator[](std::size_t i) const {
  const Entry& e = entries_[i];
  return {std::string_view(text_).substr(e.offset, e.length), e.number, e.tooLong};
}

void runPipeline(const RecordSource& source, const ChunkProcessor& process, unsigned threads,
                 std::FILE* out, const WrittenCallback& written) {
  const auto emit = [&](const std::string& text) {
    writeAll(out, text);
    if (written) written();
  };
  if (threads <= 1) {
    std::string output;
    for (Chunk chunk; readChunk(source, chunk); chunk = Chunk()) {
      output.clear();
      process(chunk, output);
      emit(output);
    }
    return;
  }
  Tasks tasks;
  const auto own = [&] {
    // Closed on the way out, also by a failure (then with the chunks not begun dropped), so
    // that the pool's threads leave.
    struct Closing {
      Tasks& tasks;
      bool done = false;
      ~Closing() { tasks.close(!done); }
    } closing{tasks};
    std::deque<Tasks::Pending> pending;
    for (Chunk chunk; readChunk(source, chunk); chunk = Chunk()) {
      pending.push_back(
          tasks.submit(std::packaged_task<std::string()>([&process, chunk = std::move(chunk)] {
            std::string output;
            process(chunk, output);
            return output;
          })));
      if (pending.size() >= threads * kInFlightPerThread) {
        emit(tasks.take(pending.front()));
        pending.pop_front();
      }
    }
    for (; !pending.empty(); pending.pop_front()) emit(tasks.take(pending.front()));
    closing.done = true;
  };
  // The reader and writer is this thread; `threads` of the pool's compute.
  app::WorkPool::instance().run(
      own, [&tasks] { tasks.work(); }, threads);
}

}  // namespace cli
