// What a Windows program under Wine waits in, seen from the Unix side. A
// Wine process is a Linux process and each of its threads a Linux thread,
// so /proc tells the system call each one sleeps in: the tests wait for
// the state they need there, never for a while.
//
// Wine's own threads also sleep in reads, of their replies from the Wine
// server, so a read or a write counts only on a descriptor of the pipe
// that the test holds the other end of.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace wine_waits {

// Waits until a program whose standard input is the pipe `in` (this
// process's writing end) has taken all that was written into it and its
// main thread sleeps in a read of it, waiting for more. Returns the
// program's process id.
pid_t wait_until_reading(int in);

// Waits until a program whose standard output is the pipe `out` (this
// process's reading end) has its main thread sleeping in a write of it,
// held up until this process reads. Returns the program's process id.
pid_t wait_until_writing(int out);

// How many threads process `pid` has.
std::size_t thread_count(pid_t pid);

// Waits until process `pid` has two threads, the main one sleeping in a
// write of the pipe `out` throughout the time that the other is seen
// sleeping on a futex. For a program that had only its main thread until
// the event came: the frame writes its output holding the output lock and
// no other, so the event's handler waits for that lock, its signal left
// for the main thread to deliver once the write is done.
void wait_until_the_handler_waits(pid_t pid, int out);

}  // namespace wine_waits
