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
 * they all follow the end of the input.
 *
 *   io_floor --lines BYTES
 *
 * also counts the line feeds of each block as it is read, the least a
 * filter that numbers lines must do with every byte: a compare and a sum
 * per vector, with AVX2 where the processor has it.
 *
 *   io_floor --windows BYTES
 *
 * instead steps over each block with osklet's own window test
 * (window_test.cc), doing nothing with the windows it stops at: the least
 * osklet's walk of every byte can cost. */

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlock = 4096 };

/* One byte before the block, as the window test reads the byte before each
 * window. */
static char buffer[1 + kBlock] = {'\n'};
static char *const input = buffer + 1;
static char output[kBlock];

long long window_test(const unsigned char *text, size_t size);

typedef unsigned char Lanes __attribute__((vector_size(32)));

/* The line feeds in data[0..size): each lane counts up to 255 of them
 * before the lanes are summed. */
#if defined(__x86_64__) && defined(__linux__)
__attribute__((target_clones("avx2", "default")))
#endif
static unsigned long long count_lines(const char *data, size_t size) {
  const Lanes feed = (Lanes){0} + '\n';
  unsigned long long lines = 0;
  size_t at = 0;
  while (at + sizeof(Lanes) <= size) {
    Lanes counts = {0};
    for (int i = 0; i < 255 && at + sizeof(Lanes) <= size; ++i) {
      Lanes bytes;
      memcpy(&bytes, data + at, sizeof bytes);
      counts -= (Lanes)(bytes == feed);
      at += sizeof(Lanes);
    }
    for (size_t lane = 0; lane < sizeof(Lanes); ++lane)
      lines += counts[lane];
  }
  for (; at < size; ++at)
    lines += data[at] == '\n';
  return lines;
}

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
  const int lines = argc == 3 && strcmp(argv[1], "--lines") == 0;
  const int windows = argc == 3 && strcmp(argv[1], "--windows") == 0;
  if (argc != 2 + lines + windows) {
    fputs("usage: io_floor [--lines | --windows] BYTES\n", stderr);
    return 2;
  }
  const unsigned long long bytes = strtoull(argv[argc - 1], NULL, 10);
  unsigned long long line_feeds = 0;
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
    if (lines)
      line_feeds += count_lines(input, (size_t)n);
    if (windows)
      line_feeds += (unsigned long long)window_test(
          (const unsigned char *)buffer, 1 + (size_t)n);
    if (in_size > 0 && read_so_far <= in_size &&
        !write_blocks(&written,
                      (unsigned long long)((double)bytes * (double)read_so_far /
                                           (double)in_size)))
      return 1;
  }
  if (!write_blocks(&written, bytes))
    return 1;
  /* The count is used, so the compiler cannot leave it out. */
  if ((lines || windows) && line_feeds == ~0ULL)
    return 3;
  return write_all(output, (size_t)(bytes - written)) ? 0 : 1;
}
