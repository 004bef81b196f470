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
 * With --uring (where built with liburing) each thread reads the files of
 * a listing through a ring of its own, SLOTS at a time: each is opened into
 * a slot of the ring's table of files, not the process's, and read there
 * (IOSQE_FIXED_FILE), its open and first read submitted together; the
 * next open into a slot closes what it held. A file in the ring's table
 * cannot be asked what it is, so its name is (fstatat) before the open.
 *
 *   walk_floor [-j THREADS] [--rewrite | --uring] DIR...
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef WALK_FLOOR_URING
#include <liburing.h>
#endif

struct folder {
  struct folder *next;
  char path[];
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static struct folder *stack;
static long unfinished; /* folders pushed and not yet listed to the end */
static long files, bytes, failures;
static int rewrite, uring;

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

/* What a listing has read, told to the others at its end. */
struct tally {
  long files, bytes, failures;
};

static void count(struct tally *t, long got) {
  t->failures += got < 0;
  t->files += got >= 0;
  t->bytes += got > 0 ? got : 0;
}

#ifdef WALK_FLOOR_URING
enum { SLOTS = 32, BLOCK = 32768 };

struct ring {
  struct io_uring ring;
  char *blocks;         /* a block for each slot */
  long read[SLOTS];     /* bytes read so far, or -1 once it failed */
  int free[SLOTS], free_count;
};

static struct ring *ring_new(void) {
  struct ring *g = calloc(1, sizeof *g);
  int e = g == NULL ? -ENOMEM : io_uring_queue_init(2 * SLOTS, &g->ring, 0);
  if (e == 0 && (e = io_uring_register_files_sparse(&g->ring, SLOTS)) < 0)
    io_uring_queue_exit(&g->ring);
  if (e < 0) {
    fprintf(stderr, "walk_floor: io_uring: %s\n", strerror(-e));
    exit(2);
  }
  g->blocks = malloc((size_t)SLOTS * BLOCK);
  for (int i = 0; i < SLOTS; ++i)
    g->free[g->free_count++] = i;
  return g;
}

static void ring_free(struct ring *g) {
  io_uring_queue_exit(&g->ring);
  free(g->blocks);
  free(g);
}

/* Room for `n` more requests, submitted together: a link between two
 * requests holds only within one submission. */
static void room(struct ring *g, unsigned n) {
  if (io_uring_sq_space_left(&g->ring) < n)
    io_uring_submit(&g->ring);
}

static void read_next(struct ring *g, int slot) {
  struct io_uring_sqe *s = io_uring_get_sqe(&g->ring);
  io_uring_prep_read(s, slot, g->blocks + (size_t)slot * BLOCK, BLOCK,
                     (unsigned long long)g->read[slot]);
  s->flags |= IOSQE_FIXED_FILE;
  io_uring_sqe_set_data64(s, (unsigned long long)slot << 1 | 1);
}

/* Reads the `n` files of `names` in the folder open as `at`. */
static void read_all(struct ring *g, int at, char **names, int n,
                     struct tally *t) {
  int next = 0, open = 0;
  while (next < n || open > 0) {
    while (next < n && g->free_count > 0) {
      const char *name = names[next++];
      struct stat st;
      if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISREG(st.st_mode)) {
        count(t, -1);
        continue;
      }
      int slot = g->free[--g->free_count];
      room(g, 2);
      struct io_uring_sqe *s = io_uring_get_sqe(&g->ring);
      io_uring_prep_openat_direct(s, at, name,
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0,
                                  (unsigned)slot);
      s->flags |= IOSQE_IO_LINK; /* the read waits for the open */
      io_uring_sqe_set_data64(s, (unsigned long long)slot << 1);
      g->read[slot] = 0;
      read_next(g, slot);
      ++open;
    }
    io_uring_submit_and_wait(&g->ring, 1);
    struct io_uring_cqe *c;
    unsigned head, seen = 0;
    io_uring_for_each_cqe(&g->ring, head, c) {
      int slot = (int)(c->user_data >> 1), res = c->res;
      ++seen;
      if ((c->user_data & 1) == 0) { /* an open; its read tells the end */
        if (res < 0)
          g->read[slot] = -1;
        continue;
      }
      if (res == BLOCK && g->read[slot] >= 0) {
        g->read[slot] += res;
        room(g, 1);
        read_next(g, slot);
        continue;
      }
      if (res < 0)
        g->read[slot] = -1; /* its open failed, or the read */
      else if (g->read[slot] >= 0)
        g->read[slot] += res;
      count(t, g->read[slot]);
      g->free[g->free_count++] = slot;
      --open;
    }
    io_uring_cq_advance(&g->ring, seen);
  }
}
#endif

static void list(const char *path, char **text, long *room, char *names,
                 void *ring) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  long n;
  struct tally t = {0, 0, fd < 0};
  char *batch[32768 / 24]; /* a name for each entry getdents64 can give */
  int batched;
  while (fd >= 0 && (n = getdents64(fd, names, 32768)) > 0) {
    batched = 0;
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
        if (ring != NULL)
          batch[batched++] = d->d_name;
        else
          count(&t, read_file(fd, d->d_name, text, room));
      }
    }
#ifdef WALK_FLOOR_URING
    if (batched > 0)
      read_all(ring, fd, batch, batched, &t);
#else
    (void)batch;
#endif
  }
  if (fd >= 0)
    close(fd);
  pthread_mutex_lock(&lock);
  files += t.files;
  bytes += t.bytes;
  failures += t.failures;
  if (--unfinished == 0)
    pthread_cond_broadcast(&changed);
  pthread_mutex_unlock(&lock);
}

static void *work(void *unused) {
  long room = 65536;
  char *text = malloc((size_t)room), *names = malloc(32768);
  void *ring = NULL;
  (void)unused;
  if (text == NULL || names == NULL) {
    perror("walk_floor");
    exit(2);
  }
#ifdef WALK_FLOOR_URING
  if (uring)
    ring = ring_new();
#endif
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
    list(f->path, &text, &room, names, ring);
    free(f);
  }
#ifdef WALK_FLOOR_URING
  if (ring != NULL)
    ring_free(ring);
#endif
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
  } else if (first < argc && strcmp(argv[first], "--uring") == 0) {
#ifndef WALK_FLOOR_URING
    fputs("walk_floor: --uring: built without liburing\n", stderr);
    return 2;
#endif
    uring = 1;
    ++first;
  }
  if (threads < 1 || first >= argc) {
    fputs("usage: walk_floor [-j THREADS] [--rewrite | --uring] DIR...\n", stderr);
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
