#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <vector>

#include "osklet-files/threads.h"

namespace osklet_files {

void Mutex::lock() { lock_.lock(); }
void Mutex::unlock() { lock_.unlock(); }

void Condition::wait(Mutex& mutex) {
  std::unique_lock<std::mutex> held(mutex.lock_, std::adopt_lock);
  variable_.wait(held);
  held.release();
}

void Condition::notify_all() { variable_.notify_all(); }

namespace {

struct Work {
  void (*work)(void*);
  void* context;
};

void* start(void* work) {
  const Work& w = *static_cast<const Work*>(work);
  w.work(w.context);
  return nullptr;
}

}  // namespace

void run_on_threads(int count, void (*work)(void*), void* context) {
  Work w{work, context};
  std::vector<pthread_t> threads;
  for (int i = 1; i < count; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, start, &w) != 0)
      break;
    threads.push_back(thread);
  }
  work(context);
  for (pthread_t thread : threads)
    pthread_join(thread, nullptr);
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
