/*
 * Builds the locks, conditions and worker threads on Win32 calls, keeping each lock and condition
 * variable inside a pointer member whose null value is its ready state. ThreadGroup::start()
 * passes a heap-allocated Work to the new thread and stores the handle under the group's lock.
 * join() takes the stored handles out, waits for them and closes them.
 */
#include <windows.h>

#include <new>
#include <vector>

#include "osklet-files/threads.h"

namespace osklet_files {

static_assert(sizeof(SRWLOCK) == sizeof(void*));
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*));

namespace {

PSRWLOCK native(void*& lock) { return reinterpret_cast<PSRWLOCK>(&lock); }

}  // namespace

Mutex::Mutex() = default;
Mutex::~Mutex() = default;
Condition::Condition() = default;
Condition::~Condition() = default;

void Mutex::lock() { AcquireSRWLockExclusive(native(lock_)); }
void Mutex::unlock() { ReleaseSRWLockExclusive(native(lock_)); }

void Condition::wait(Mutex& mutex) {
  // Flags of 0 mean the lock is held exclusively, as lock() takes it.
  SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&variable_),
                            native(mutex.lock_), INFINITE, 0);
}

void Condition::notify_one() {
  WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&variable_));
}

void Condition::notify_all() {
  WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&variable_));
}

namespace {

struct Work {
  void (*work)(void*);
  void* context;
};

DWORD WINAPI start_work(void* work) {
  const Work w = *static_cast<const Work*>(work);
  delete static_cast<const Work*>(work);
  w.work(w.context);
  return 0;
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
  // Without this flag the size would set the stack's initial commit, not its reserve.
  HANDLE thread = CreateThread(nullptr, kWorkerStackSize, start_work, w,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    // No thread took the block over, so it is still owned here.
    delete w;
    return false;
  }
  threads_.push_back(thread);
  return true;
}

void ThreadGroup::join() {
  // A thread waited for may start another: if A starts B, one round takes A and a later one B. The
  // lock is released before waiting because start() needs it.
  for (;;) {
    std::vector<Native> started;
    {
      Locked held(lock_);
      started.swap(threads_);
    }
    if (started.empty())
      return;
    for (Native thread : started) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  }
}

int processor_count() {
  // The call gives 0 on failure, which counts as one processor.
  const DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return n > 0 ? static_cast<int>(n) : 1;
}

// A process has one heap for all its threads, and no limit of its address
// space but the system's.
int fit_address_space(int jobs, int) { return jobs; }
std::size_t address_space_limit() { return 0; }

}  // namespace osklet_files
