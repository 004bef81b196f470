// The few thread tools the workers need: a mutex, a condition to wait on,
// a group of threads started one at a time and the number of processors.
// One header; the platform half is threads-posix.cc or threads-win32.cc
// (MinGW-w64's win32 thread model has no std::thread or std::mutex).
#pragma once

#if !defined(_WIN32)
#include <pthread.h>
#endif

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
#else
  pthread_cond_t variable_;
#endif
};

// The stack each thread but the calling one reserves on Windows, whose
// default of 2 MiB would let no more than some 900 threads fit in a 32-bit
// process. A worker needs less than 24 KiB (measured by running the
// workers on smaller and smaller stacks over files with lines of 300 KB
// and paths of 2,400 bytes); the rest is room for the system's calls. On
// POSIX threads keep the default, which costs only the pages they touch.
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

}  // namespace osklet_files
