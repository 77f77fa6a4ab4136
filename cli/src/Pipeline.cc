// SPDX-License-Identifier: MIT
#include "Pipeline.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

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

// Worker threads that run tasks in the order given; each task's result is its future's.
class Workers {
 public:
  explicit Workers(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);
        work();
      });
    }
  }
  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  std::future<std::string> submit(std::packaged_task<std::string()> task) {
    std::future<std::string> result = task.get_future();
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
    return result;
  }

 private:
  void work() {
    for (;;) {
      std::packaged_task<std::string()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::packaged_task<std::string()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

void writeAll(std::FILE* out, std::string_view text) {
  if (std::fflush(out) != 0) throw std::system_error(errno, std::generic_category(), "write");
  const int fd = fileno(out);
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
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
  Workers workers(threads);
  std::deque<std::future<std::string>> pending;
  for (Chunk chunk; readChunk(source, chunk); chunk = Chunk()) {
    pending.push_back(
        workers.submit(std::packaged_task<std::string()>([&process, chunk = std::move(chunk)] {
          std::string output;
          process(chunk, output);
          return output;
        })));
    if (pending.size() >= threads * kInFlightPerThread) {
      emit(pending.front().get());
      pending.pop_front();
    }
  }
  for (; !pending.empty(); pending.pop_front()) emit(pending.front().get());
}

}  // namespace cli
