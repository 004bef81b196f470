#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "osklet-files/threads.h"

namespace osklet_files {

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

namespace {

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
  Work* w = new (std::nothrow) Work{work, context};
  if (w == nullptr)
    return false;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, start_work, w) != 0) {
    delete w;
    return false;
  }
  Locked held(lock_);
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
