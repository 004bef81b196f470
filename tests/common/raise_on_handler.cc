// Preloaded into a tool by the start-up tests: the moment the tool installs
// a handler for SIGINT, through sigaction() or signal(), SIGINT is raised,
// as if Ctrl-C had been pressed at that very instant.

#include <dlfcn.h>
#include <signal.h>

namespace {

bool installs_a_handler(int signal_number, void (*handler)(int)) {
  return signal_number == SIGINT && handler != SIG_DFL && handler != SIG_IGN;
}

}  // namespace

extern "C" {

int sigaction(int signal_number, const struct sigaction* action,
              struct sigaction* old) {
  using Real = int (*)(int, const struct sigaction*, struct sigaction*);
  static const Real real =
      reinterpret_cast<Real>(dlsym(RTLD_NEXT, "sigaction"));
  const int result = real(signal_number, action, old);
  if (result == 0 && action != nullptr &&
      installs_a_handler(signal_number, action->sa_handler))
    raise(SIGINT);
  return result;
}

sighandler_t signal(int signal_number, sighandler_t handler) {
  using Real = sighandler_t (*)(int, sighandler_t);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "signal"));
  const sighandler_t old = real(signal_number, handler);
  if (old != SIG_ERR && installs_a_handler(signal_number, handler))
    raise(SIGINT);
  return old;
}

}  // extern "C"
