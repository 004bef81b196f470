/* The least a walk that checks a tree's class files must do, for bench/run
 * to time osklet-files against: folders are tasks on one shared stack, each
 * listed with getdents64 on its descriptor; each regular file whose name
 * ends in ".e" (names beginning with "." skipped, no link followed) is
 * opened relative to that descriptor without waiting on a FIFO, confirmed
 * a regular file with fstat, read to its end in 32 KiB blocks and closed.
 * No order and no output but the count of files and bytes at the end.
 *
 * With --rewrite, the least a fix that a kill cannot leave half written
 * must do besides: each file's bytes, read whole, are written to a new
 * file beside it with the same permission bits, which is then renamed
 * over it (the tree is changed only in its inodes).
 *
 *   walk_floor [-j THREADS] [--rewrite] DIR...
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
static int rewrite;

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

/* Writes the `size` bytes of `text` to a new file beside `name` in the
 * folder `at`, with the bits of `mode`, and renames it over `name`. */
static int replace(int at, const char *name, const char *text, long size,
                   mode_t mode) {
  static long made;
  char temporary[64];
  long n;
  pthread_mutex_lock(&lock);
  n = ++made;
  pthread_mutex_unlock(&lock);
  snprintf(temporary, sizeof temporary, ".walk-floor-%ld-%ld", (long)getpid(),
           n);
  int fd = openat(at, temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  mode & 07777);
  if (fd < 0)
    return -1;
  long written = 0;
  ssize_t put = 0;
  while (written < size &&
         (put = write(fd, text + written, (size_t)(size - written))) > 0)
    written += put;
  if (close(fd) != 0 || written < size ||
      renameat(at, temporary, at, name) != 0) {
    unlinkat(at, temporary, 0);
    return -1;
  }
  return 0;
}

/* Reads the file `name` in the folder `at` to its end, into `*text` (of
 * `*room` bytes, grown as needed) when the file is to be rewritten, else in
 * 32 KiB blocks into it; its size, or -1. */
static long read_file(int at, const char *name, char **text, long *room) {
  int fd = openat(at, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st;
  long total = 0;
  ssize_t got = 0;
  if (fd < 0)
    return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    total = -1;
  while (total >= 0) {
    if (rewrite && *room - total < 32768) {
      char *more = realloc(*text, (size_t)(*room * 2));
      if (more == NULL) {
        total = -1;
        break;
      }
      *text = more;
      *room *= 2;
    }
    got = read(fd, *text + (rewrite ? total : 0), 32768);
    if (got <= 0)
      break;
    total += got;
  }
  close(fd);
  if (got < 0)
    return -1;
  if (rewrite && total >= 0 && replace(at, name, *text, total, st.st_mode) != 0)
    return -1;
  return total;
}

static void list(const char *path, char **text, long *room, char *names) {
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
        long got = read_file(fd, d->d_name, text, room);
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
  long room = 65536;
  char *text = malloc((size_t)room), *names = malloc(32768);
  (void)unused;
  if (text == NULL || names == NULL) {
    perror("walk_floor");
    exit(2);
  }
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
    list(f->path, &text, &room, names);
    free(f);
  }
  free(text);
  free(names);
  return NULL;
}

int main(int argc, char **argv) {
  int threads = 1, first = 1;
  if (argc > 2 && strcmp(argv[1], "-j") == 0) {
    threads = atoi(argv[2]);
    first = 3;
  }
  if (first < argc && strcmp(argv[first], "--rewrite") == 0) {
    rewrite = 1;
    ++first;
  }
  if (threads < 1 || first >= argc) {
    fputs("usage: walk_floor [-j THREADS] [--rewrite] DIR...\n", stderr);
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
