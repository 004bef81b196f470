/* The least a walk that checks a tree's class files must do, for bench/run
 * to time osklet-files against: folders are tasks on one shared stack, each
 * listed with getdents64 on its descriptor; each regular file whose name
 * ends in ".e" (names beginning with "." skipped, no link followed) is
 * opened relative to that descriptor without waiting on a FIFO, confirmed
 * a regular file with fstat, read to its end in 32 KiB blocks and closed.
 * No order and no output but the count of files and bytes at the end.
 *
 *   walk_floor [-j THREADS] DIR...
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct folder {
  struct folder *next;
  char path[];
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static struct folder *stack;
static long unfinished; /* folders pushed and not yet listed to the end */
static long files, bytes, failures;

static void push(const char *parent, const char *name) {
  size_t n = strlen(parent), m = strlen(name);
  struct folder *f = malloc(sizeof *f + n + m + 2);
  if (f == NULL) {
    perror("walk_floor");
    exit(2);
  }
  memcpy(f->path, parent, n);
  f->path[n] = '/';
  memcpy(f->path + n + 1, name, m + 1);
  if (*name == 0)
    f->path[n] = 0;
  pthread_mutex_lock(&lock);
  f->next = stack;
  stack = f;
  ++unfinished;
  pthread_cond_signal(&changed);
  pthread_mutex_unlock(&lock);
}

static long read_file(int at, const char *name, char *block) {
  int fd = openat(at, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st;
  long total = 0;
  ssize_t got = 0;
  if (fd < 0)
    return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    total = -1;
  while (total >= 0 && (got = read(fd, block, 32768)) > 0)
    total += got;
  close(fd);
  return got < 0 ? -1 : total;
}

static void list(const char *path, char *block, char *names) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  long n, my_files = 0, my_bytes = 0, my_failures = fd < 0;
  while (fd >= 0 && (n = getdents64(fd, names, 32768)) > 0) {
    for (long at = 0; at < n;) {
      struct dirent64 *d = (struct dirent64 *)(names + at);
      size_t length = strlen(d->d_name);
      at += d->d_reclen;
      if (d->d_name[0] == '.')
        continue;
      if (d->d_type == DT_DIR) {
        push(path, d->d_name);
      } else if (d->d_type == DT_REG && length > 2 &&
                 strcmp(d->d_name + length - 2, ".e") == 0) {
        long got = read_file(fd, d->d_name, block);
        my_failures += got < 0;
        my_files += got >= 0;
        my_bytes += got > 0 ? got : 0;
      }
    }
  }
  if (fd >= 0)
    close(fd);
  pthread_mutex_lock(&lock);
  files += my_files;
  bytes += my_bytes;
  failures += my_failures;
  if (--unfinished == 0)
    pthread_cond_broadcast(&changed);
  pthread_mutex_unlock(&lock);
}

static void *work(void *unused) {
  char *block = malloc(32768), *names = malloc(32768);
  (void)unused;
  for (;;) {
    pthread_mutex_lock(&lock);
    while (stack == NULL && unfinished > 0)
      pthread_cond_wait(&changed, &lock);
    struct folder *f = stack;
    if (f != NULL)
      stack = f->next;
    pthread_mutex_unlock(&lock);
    if (f == NULL)
      break;
    list(f->path, block, names);
    free(f);
  }
  free(block);
  free(names);
  return NULL;
}

int main(int argc, char **argv) {
  int threads = 1, first = 1;
  if (argc > 2 && strcmp(argv[1], "-j") == 0) {
    threads = atoi(argv[2]);
    first = 3;
  }
  if (threads < 1 || first >= argc) {
    fputs("usage: walk_floor [-j THREADS] DIR...\n", stderr);
    return 2;
  }
  for (int i = first; i < argc; ++i)
    push(argv[i], "");
  pthread_t *others = calloc((size_t)threads, sizeof *others);
  for (int i = 1; i < threads; ++i)
    pthread_create(&others[i], NULL, work, NULL);
  work(NULL);
  for (int i = 1; i < threads; ++i)
    pthread_join(others[i], NULL);
  printf("%ld files, %ld bytes\n", files, bytes);
  return failures > 0 ? 2 : 0;
}
