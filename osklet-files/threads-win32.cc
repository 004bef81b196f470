#include <windows.h>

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

DWORD WINAPI start(void* work) {
  const Work& w = *static_cast<const Work*>(work);
  w.work(w.context);
  return 0;
}

}  // namespace

void run_on_threads(int count, void (*work)(void*), void* context) {
  Work w{work, context};
  std::vector<HANDLE> threads;
  for (int i = 1; i < count; ++i) {
    HANDLE thread = CreateThread(nullptr, kWorkerStackSize, start, &w,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr)
      break;
    threads.push_back(thread);
  }
  work(context);
  for (HANDLE thread : threads) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

int processor_count() {
  const DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace osklet_files
