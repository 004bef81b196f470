#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "osklet-files/threads.h"

namespace osklet_files {

#if defined(__linux__)

namespace {

long futex(std::atomic<std::uint32_t>& word, int op, std::uint32_t value) {
  return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word),
                 op | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0);
}

}  // namespace

// The workers hold it for moments, a thousand times a millisecond on a
// tree of a class a folder: one that finds it taken looks at it for a few
// microseconds before it sleeps. The C library's mutex slept after a
// tenth of that, and the sleeps and wake-ups took a fifth of the run.
Mutex::Mutex() = default;
Mutex::~Mutex() = default;

void Mutex::lock() {
  constexpr int kLooks = 3000;
  std::uint32_t free = 0;
  if (state_.compare_exchange_strong(free, 1, std::memory_order_acquire))
    return;
  for (int i = 0; i < kLooks; ++i) {
    if (state_.load(std::memory_order_relaxed) == 0) {
      free = 0;
      if (state_.compare_exchange_weak(free, 1, std::memory_order_acquire))
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  // Marked as slept for, so that the unlock wakes one.
  while (state_.exchange(2, std::memory_order_acquire) != 0)
    futex(state_, FUTEX_WAIT, 2);
}

void Mutex::unlock() {
  if (state_.exchange(0, std::memory_order_release) == 2)
    futex(state_, FUTEX_WAKE, 1);
}

Condition::Condition() = default;
Condition::~Condition() = default;

void Condition::wait(Mutex& mutex) {
  const std::uint32_t seen = notices_.load(std::memory_order_relaxed);
  waiting_.fetch_add(1, std::memory_order_relaxed);
  mutex.unlock();
  // Returns at once if a notice came since `seen`.
  futex(notices_, FUTEX_WAIT, seen);
  waiting_.fetch_sub(1, std::memory_order_relaxed);
  // Others may sleep for the mutex as it is held again.
  while (mutex.state_.exchange(2, std::memory_order_acquire) != 0)
    futex(mutex.state_, FUTEX_WAIT, 2);
}

void Condition::notify_one() {
  notices_.fetch_add(1, std::memory_order_relaxed);
  if (waiting_.load(std::memory_order_relaxed) > 0)
    futex(notices_, FUTEX_WAKE, 1);
}

void Condition::notify_all() {
  notices_.fetch_add(1, std::memory_order_relaxed);
  if (waiting_.load(std::memory_order_relaxed) > 0)
    futex(notices_, FUTEX_WAKE, INT_MAX);
}

#else

Mutex::Mutex() {
  // The workers hold it for moments: a worker that finds it taken spins a
  // little before it sleeps, which spares most of the sleeps and wake-ups.
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
#if defined(PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP)
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
#endif
  pthread_mutex_init(&lock_, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() { pthread_mutex_destroy(&lock_); }
void Mutex::lock() { pthread_mutex_lock(&lock_); }
void Mutex::unlock() { pthread_mutex_unlock(&lock_); }

Condition::Condition() { pthread_cond_init(&variable_, nullptr); }
Condition::~Condition() { pthread_cond_destroy(&variable_); }
void Condition::wait(Mutex& mutex) {
  pthread_cond_wait(&variable_, &mutex.lock_);
}
void Condition::notify_one() { pthread_cond_signal(&variable_); }
void Condition::notify_all() { pthread_cond_broadcast(&variable_); }

#endif

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized =
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

struct Work {
  void (*work)(void*);
  void* context;
};

void* start_work(void* work) {
  const Work w = *static_cast<const Work*>(work);
  delete static_cast<const Work*>(work);
  w.work(w.context);
  return nullptr;
}

}  // namespace

bool ThreadGroup::start(void (*work)(void*), void* context) {
  // Room to keep the thread, made first: one started and not kept would
  // never be waited for.
  Locked held(lock_);
  try {
    threads_.reserve(threads_.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  Work* w = new (std::nothrow) Work{work, context};
  if (w == nullptr)
    return false;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (!kSanitized)
    pthread_attr_setstacksize(&attributes,
                              std::max<std::size_t>(kWorkerStackSize,
                                                    PTHREAD_STACK_MIN));
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, start_work, w);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete w;
    return false;
  }
  threads_.push_back(thread);
  return true;
}

void ThreadGroup::join() {
  for (;;) {
    std::vector<Native> started;
    {
      Locked held(lock_);
      started.swap(threads_);
    }
    if (started.empty())
      return;
    for (pthread_t thread : started)
      pthread_join(thread, nullptr);
  }
}

std::size_t address_space_limit() {
  rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return 0;
  return static_cast<std::size_t>(limit.rlim_cur);
}

int fit_address_space(int jobs, int processors) {
  rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return jobs;
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
  // A quarter of the space for the heaps at most.
  constexpr rlim_t kHeapSpace = 64u << 20;
  const rlim_t heaps = std::clamp<rlim_t>(limit.rlim_cur / (4 * kHeapSpace),
                                          1, static_cast<rlim_t>(processors));
  mallopt(M_ARENA_MAX, static_cast<int>(heaps));
#else
  (void)processors;
#endif
  constexpr rlim_t kWorkerSpace = 512u << 10;
  const rlim_t workers = limit.rlim_cur / 2 / kWorkerSpace;
  return static_cast<int>(
      std::clamp<rlim_t>(workers, 1, static_cast<rlim_t>(jobs)));
}

int processor_count() {
  // The processors this process may use, which a container or taskset may
  // make fewer than the machine's.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace osklet_files
