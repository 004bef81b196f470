// The few thread tools the workers need: a mutex, a condition to wait on,
// a group of threads started one at a time and the number of processors.
// One header; the platform half is threads-posix.cc or threads-win32.cc
// (MinGW-w64's win32 thread model has no std::thread or std::mutex). On
// Linux the mutex and the condition are the kernel's futexes themselves.
#pragma once

#if defined(__linux__)
#include <atomic>
#include <cstdint>
#elif !defined(_WIN32)
#include <pthread.h>
#endif

#include <cstddef>
#include <vector>

namespace osklet_files {

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  void unlock();

 private:
  friend class Condition;
#if defined(_WIN32)
  void* lock_ = nullptr;  // an SRWLOCK: one pointer, all zero when free
#elif defined(__linux__)
  // 0 free, 1 held, 2 held with a thread asleep for it.
  std::atomic<std::uint32_t> state_ = 0;
#else
  pthread_mutex_t lock_;
#endif
};

// Holds a mutex for a scope.
class Locked {
 public:
  explicit Locked(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~Locked() { mutex_.unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  Mutex& mutex_;
};

class Condition {
 public:
  Condition();
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Called with `mutex` held; gives it up while waiting and holds it again
  // on return. It may return without a notice: wait in a loop.
  void wait(Mutex& mutex);
  void notify_one();
  void notify_all();

 private:
#if defined(_WIN32)
  void* variable_ = nullptr;  // a CONDITION_VARIABLE, likewise
#elif defined(__linux__)
  // Changed by each notice; the threads waiting, which a notice wakes.
  std::atomic<std::uint32_t> notices_ = 0;
  std::atomic<std::uint32_t> waiting_ = 0;
#else
  pthread_cond_t variable_;
#endif
};

// The stack each thread but the calling one reserves. The defaults (2 MiB
// on Windows, 8 MiB on Linux) would let no more than some 900 threads fit
// in a 32-bit process, and 1,024 take 8 GiB of a limited address space. A
// worker needs less than 24 KiB (measured by running the workers on
// smaller and smaller stacks over files with lines of 300 KB and paths of
// 2,400 bytes), and 32 KiB more for a listing's block on Linux; the rest
// is room for the system's calls. Built with a sanitizer, whose frames
// are several times larger, threads keep their default.
inline constexpr unsigned kWorkerStackSize = 256 * 1024;

// Threads started one at a time, as work comes for them, and all waited
// for at the end. start() may be called from any thread of the group.
class ThreadGroup {
 public:
  ThreadGroup() = default;
  ~ThreadGroup() { join(); }
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // Runs `work(context)` on a new thread; false when the system starts
  // none.
  bool start(void (*work)(void*), void* context);
  // Waits for every thread started, also those started meanwhile.
  void join();

 private:
#if defined(_WIN32)
  using Native = void*;  // a HANDLE
#else
  using Native = pthread_t;
#endif
  Mutex lock_;
  std::vector<Native> threads_;
};

// The number of processors this process may run on, at least 1.
int processor_count();

// How many of `jobs` workers fit a limit of the address space, if there
// is one: half of it for their stacks and what each holds, 512 KiB a
// worker. There, the threads also share a few of the C library's heaps,
// so that one started late still gets memory: each heap holds 64 MiB of
// it on 64-bit Linux, and one for each thread would take it all. Call
// before any thread but the first starts.
int fit_address_space(int jobs, int processors);
// That limit in bytes, or 0 for none.
std::size_t address_space_limit();

}  // namespace osklet_files
