/* The I/O floor of a one-pass filter: reads standard input in 4096-byte
 * blocks, looking at nothing, and writes BYTES bytes on standard output in
 * 4096-byte blocks (the last one shorter), spread over the reads as a
 * filter's output would be. Nothing a filter does costs less.
 *
 *   io_floor BYTES        BYTES 0 is the read floor alone; with standard
 *                         input empty it is the write floor alone.
 *
 * When standard input is a regular file, the blocks written after each read
 * keep the output's share equal to the input's share read so far; otherwise
 * they all follow the end of the input. */

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlock = 4096 };

static char input[kBlock];
static char output[kBlock];

static int write_all(const char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return 0;
    data += n;
    size -= (size_t)n;
  }
  return 1;
}

/* Writes whole blocks until `written` reaches `due` or a block past it
 * would be needed. */
static int write_blocks(unsigned long long *written, unsigned long long due) {
  while (*written + kBlock <= due) {
    if (!write_all(output, kBlock))
      return 0;
    *written += kBlock;
  }
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fputs("usage: io_floor BYTES\n", stderr);
    return 2;
  }
  const unsigned long long bytes = strtoull(argv[1], NULL, 10);
  struct stat st;
  const unsigned long long in_size =
      fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
          ? (unsigned long long)st.st_size
          : 0;
  unsigned long long read_so_far = 0;
  unsigned long long written = 0;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, input, kBlock);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      perror("io_floor: read");
      return 1;
    }
    if (n == 0)
      break;
    read_so_far += (unsigned long long)n;
    if (in_size > 0 && read_so_far <= in_size &&
        !write_blocks(&written,
                      (unsigned long long)((double)bytes * (double)read_so_far /
                                           (double)in_size)))
      return 1;
  }
  if (!write_blocks(&written, bytes))
    return 1;
  return write_all(output, (size_t)(bytes - written)) ? 0 : 1;
}
