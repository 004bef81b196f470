/* Writes a deterministic benchmark input for osklet on standard output,
 * or a tree of class files for osklet-files.
 *
 *   corpus KIND SEED BYTES
 *   corpus SHAPE SEED FILES DIR
 *
 * KIND is one of
 *   real   Eiffel-like classes, tab-indented, with the faults people make:
 *          aligned comments after two spaces, double spaces, a tab before a
 *          comment, lines indented with spaces;
 *   clean  the same kind of text without a single fault;
 *   dense  lines of spaces only: a fault at every column but the first;
 *   line   one line of BYTES bytes (words and single spaces), no LF.
 * SHAPE is a tree of FILES class files under DIR, which it makes, each of
 * "real" text, 0.8 to 30 KB (about 13 KB on average):
 *   tree      in folders nested up to four deep, a new one now and then
 *             beside or below one already made (about 26 files a folder);
 *   folders   one class a folder, in folders nested up to eight deep, and
 *             a folder without a class for every 200 with one;
 *   flat      all in DIR itself;
 *   clusters  in clusters of 5 to 40 classes, each three to five folders
 *             below DIR, sharing the folders above them as the clusters of
 *             real libraries do;
 *   deep-tree a chain of FILES folders, each inside the one before, each
 *             folder with two class files, one before the next folder's
 *             name and one after it: of "clean" text, but for the deepest
 *             folder's.
 * "clean-" before tree, folders, flat or clusters gives the same shape of
 * "clean" text.
 * The same SEED and BYTES (or FILES) give the same bytes on every platform.
 * The output stops at a line end at or after BYTES bytes (exactly BYTES for
 * "line"), a file of the tree at or after its size.
 */

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#define chdir _chdir
#else
#include <unistd.h>
#endif

static uint64_t rng_state;

/* splitmix64: small, fast and the same everywhere. */
static uint64_t next_random(void) {
  uint64_t z = (rng_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

/* A number in [0, n). */
static unsigned below(unsigned n) {
  return (unsigned)(next_random() % n);
}

/* True with a chance of `per_mille` in a thousand. */
static int chance(unsigned per_mille) { return below(1000) < per_mille; }

static const char *const class_words[] = {
    "MAIN",   "WINDOW", "BUTTON", "COMMAND", "DIALOG", "MENU",  "ITEM",
    "LIST",   "VIEW",   "PANEL",  "FRAME",   "TEXT",   "FIELD", "STATUS",
    "BAR",    "TOOL",   "EDITOR", "CANVAS",  "FIGURE", "POINT", "COLOR"};
static const char *const feature_words[] = {
    "make",   "execute", "parent", "count",  "item",   "show",  "hide",
    "close",  "open",    "redraw", "width",  "height", "x",     "y",
    "put",    "extend",  "remove", "first",  "last",   "index", "set",
    "value",  "title",   "select", "enable", "text",   "area",  "font"};
static const char *const comment_words[] = {
    "the",    "window", "is",    "shown",   "when",   "user",  "clicks",
    "button", "redraw", "area",  "of",      "item",   "number", "in",
    "list",   "called", "after", "command", "reset",  "value", "to",
    "default", "width", "pixels"};

#define COUNT(a) (sizeof(a) / sizeof(a[0]))

static char line[4096];
static size_t length;

static void put(const char *text) {
  size_t n = strlen(text);
  memcpy(line + length, text, n);
  length += n;
}

static void put_char(char c) { line[length++] = c; }

static void put_class_name(void) {
  unsigned words = 1 + below(3);
  for (unsigned i = 0; i < words; ++i) {
    if (i > 0)
      put_char('_');
    put(class_words[below(COUNT(class_words))]);
  }
}

static void put_feature_name(void) {
  put(feature_words[below(COUNT(feature_words))]);
  if (chance(400)) {
    put_char('_');
    put(feature_words[below(COUNT(feature_words))]);
  }
}

static void put_comment_text(void) {
  unsigned words = 2 + below(7);
  for (unsigned i = 0; i < words; ++i) {
    if (i > 0)
      put_char(' ');
    put(comment_words[below(COUNT(comment_words))]);
  }
  put_char('.');
}

/* One statement of a routine body, without indentation. */
static void put_statement(void) {
  switch (below(6)) {
    case 0:
      put_feature_name();
      put(" := ");
      put_feature_name();
      put(" + ");
      put_char((char)('1' + below(9)));
      break;
    case 1:
      put("parent.");
      put_feature_name();
      put(" (");
      put_feature_name();
      put(", ");
      put_feature_name();
      put(")");
      break;
    case 2:
      put("if ");
      put_feature_name();
      put(" > 0 then");
      break;
    case 3:
      put("create ");
      put_feature_name();
      put(".make (\"");
      put(comment_words[below(COUNT(comment_words))]);
      put("\")");
      break;
    case 4:
      put_feature_name();
      put(".");
      put_feature_name();
      break;
    default:
      put("Result := ");
      put_feature_name();
      put(" = Void");
      break;
  }
}

static void put_tabs(unsigned n) {
  while (n-- > 0)
    put_char('\t');
}

/* A line of "real" or "clean" text; faults only when `faulty`. */
static void make_source_line(int faulty, unsigned *state) {
  length = 0;
  switch (*state) {
    case 0:
      put("class ");
      put_class_name();
      *state = 1;
      return;
    case 1:
      put("inherit PALOVEX_COMMAND [");
      put_class_name();
      put("]");
      *state = 2;
      return;
    case 2:
      put("feature -- ");
      put_comment_text();
      *state = 3;
      return;
    default:
      break;
  }
  unsigned kind = below(100);
  if (kind < 2) {
    *state = 0;
    put("end");
    return;
  }
  if (kind < 8) {
    return; /* empty line */
  }
  if (kind < 16) {
    put_char('\t');
    put_feature_name();
    put(" is");
    return;
  }
  if (kind < 28) {
    put_tabs(3);
    put("-- ");
    put_comment_text();
    return;
  }
  const unsigned depth = 2 + below(4);
  if (faulty && chance(10)) {
    /* Indented with spaces: a fault at every space but the first. */
    for (unsigned i = 0; i < depth * 4; ++i)
      put_char(' ');
  } else {
    put_tabs(depth);
  }
  put_statement();
  if (faulty && chance(15)) {
    put("  ");
    put_feature_name();
  }
  if (chance(250)) {
    if (faulty && chance(200))
      put(chance(300) ? "\t-- " : "  -- "); /* tab or aligned comment */
    else
      put(" -- ");
    put_comment_text();
    if (chance(100))
      put("  see  above"); /* not a fault: inside the comment */
  }
  if (faulty && chance(4))
    put("\tend");
}

static void make_dense_line(void) {
  length = 0;
  unsigned n = 40 + below(80);
  for (unsigned i = 0; i < n; ++i)
    put_char(' ');
}

static int write_all(const char *data, size_t n) {
  return fwrite(data, 1, n, stdout) == n;
}

static int write_long_line(unsigned long long size) {
  unsigned long long written = 0;
  while (written < size) {
    length = 0;
    while (length < sizeof line - 64) {
      put(feature_words[below(COUNT(feature_words))]);
      put_char(' ');
    }
    unsigned long long n = length;
    if (n > size - written)
      n = size - written;
    if (!write_all(line, (size_t)n))
      return 0;
    written += n;
  }
  return 1;
}

#define MAX_FOLDERS 4096
#define FOLDER_DEPTH 4

static int make_folder(const char *path) {
#ifdef _WIN32
  const int made = mkdir(path) == 0;
#else
  const int made = mkdir(path, 0755) == 0;
#endif
  if (made || errno == EEXIST)
    return 1;
  fprintf(stderr, "corpus: cannot make %s: %s\n", path, strerror(errno));
  return 0;
}

/* Appends a lower-case class name to `path`. */
static void append_class_name(char *path) {
  length = 0;
  put_class_name();
  size_t at = strlen(path);
  for (size_t i = 0; i < length; ++i)
    path[at++] = (char)(line[i] >= 'A' && line[i] <= 'Z' ? line[i] + 32
                                                          : line[i]);
  path[at] = 0;
}

/* One class file of "real" or "clean" text at `path`. */
static int write_class_file(const char *path, int faulty) {
  /* Sizes from 800 bytes to 30 KB, small ones more often. */
  const unsigned long long u = below(29201);
  const unsigned long long size = 800 + (u + u * u / 29200) / 2;
  FILE *f = fopen(path, "wb");
  if (f == NULL) {
    fprintf(stderr, "corpus: cannot write %s: %s\n", path, strerror(errno));
    return 0;
  }
  unsigned long long written = 0;
  unsigned state = 0;
  while (written < size) {
    make_source_line(faulty, &state);
    put_char('\n');
    if (fwrite(line, 1, length, f) != length)
      break;
    written += length;
  }
  if (fclose(f) != 0 || written < size) {
    fprintf(stderr, "corpus: cannot write %s\n", path);
    return 0;
  }
  return 1;
}

/* FILES class files in folders nested up to FOLDER_DEPTH deep, a new folder
 * now and then beside or below one already made. */
static int write_tree(unsigned long long files, const char *top, int faulty) {
  static char folders[MAX_FOLDERS][512];
  static unsigned depths[MAX_FOLDERS];
  unsigned count = 1;
  if (strlen(top) > 200 || !make_folder(top))
    return 0;
  strcpy(folders[0], top);
  depths[0] = 0;
  for (unsigned long long n = 0; n < files; ++n) {
    if (count < MAX_FOLDERS && chance(40)) {
      unsigned parent = below(count);
      if (depths[parent] == FOLDER_DEPTH)
        parent = 0;
      const size_t n = strlen(folders[parent]);
      memcpy(folders[count], folders[parent], n);
      folders[count][n] = '/';
      folders[count][n + 1] = 0;
      append_class_name(folders[count]);
      snprintf(folders[count] + strlen(folders[count]), 16, "_%u", count);
      depths[count] = depths[parent] + 1;
      if (!make_folder(folders[count]))
        return 0;
      ++count;
    }
    char path[1024];
    snprintf(path, sizeof path, "%s/", folders[below(count)]);
    append_class_name(path);
    snprintf(path + strlen(path), 32, "_%llu.e", n);
    if (!write_class_file(path, faulty))
      return 0;
  }
  return 1;
}

/* Folders made one by one, each below one made before. */
struct folders {
  char **path;
  unsigned *depth;
  unsigned *children;     /* how many folders are below each, one level */
  unsigned *first_child;  /* the first of them, and each one's next */
  unsigned *next_sibling;
  unsigned long long count, room;
};

static int add_folder(struct folders *f, unsigned long long parent,
                      const char *top) {
  if (f->count == f->room) {
    f->room = f->room ? 2 * f->room : 1024;
    f->path = realloc(f->path, f->room * sizeof *f->path);
    f->depth = realloc(f->depth, f->room * sizeof *f->depth);
    f->children = realloc(f->children, f->room * sizeof *f->children);
    f->first_child = realloc(f->first_child, f->room * sizeof *f->first_child);
    f->next_sibling =
        realloc(f->next_sibling, f->room * sizeof *f->next_sibling);
    if (!f->path || !f->depth || !f->children || !f->first_child ||
        !f->next_sibling) {
      fputs("corpus: out of memory\n", stderr);
      return 0;
    }
  }
  char path[1024];
  const unsigned long long n = f->count;
  if (n == 0) {
    snprintf(path, sizeof path, "%s", top);
    f->depth[n] = 0;
  } else {
    snprintf(path, sizeof path, "%s/", f->path[parent]);
    append_class_name(path);
    snprintf(path + strlen(path), 32, "_%llu", n);
    f->depth[n] = f->depth[parent] + 1;
    f->next_sibling[n] = f->first_child[parent];
    f->first_child[parent] = (unsigned)n;
    ++f->children[parent];
  }
  f->children[n] = 0;
  f->path[n] = malloc(strlen(path) + 1);
  if (f->path[n] == NULL || !make_folder(path))
    return 0;
  strcpy(f->path[n], path);
  ++f->count;
  return 1;
}

static void free_folders(struct folders *f) {
  for (unsigned long long i = 0; i < f->count; ++i)
    free(f->path[i]);
  free(f->path);
  free(f->depth);
  free(f->children);
  free(f->first_child);
  free(f->next_sibling);
}

/* A class file with a fresh name in folder `at`. */
static int write_class_in(const char *at, unsigned long long n, int faulty) {
  char path[1024];
  snprintf(path, sizeof path, "%s/", at);
  append_class_name(path);
  snprintf(path + strlen(path), 32, "_%llu.e", n);
  return write_class_file(path, faulty);
}

/* One class a folder: each folder below one chosen among those made before,
 * up to eight deep, and one in every 201 without a class. */
static int write_folders(unsigned long long files, const char *top,
                         int faulty) {
  struct folders f = {0};
  int ok = strlen(top) < 200;
  for (unsigned long long n = 0, made = 0; ok && made < files; ++n) {
    unsigned long long parent = 0;
    for (int tries = 0; n > 0 && tries < 3; ++tries) {
      parent = below((unsigned)n);
      if (f.depth[parent] < 8)
        break;
      parent = 0;
    }
    ok = add_folder(&f, parent, top);
    if (ok && n % 201 != 200) {
      ok = write_class_in(f.path[n], made, faulty);
      ++made;
    }
  }
  free_folders(&f);
  return ok;
}

static int write_flat(unsigned long long files, const char *top, int faulty) {
  if (!make_folder(top))
    return 0;
  for (unsigned long long n = 0; n < files; ++n)
    if (!write_class_in(top, n, faulty))
      return 0;
  return 1;
}

/* Clusters of 5 to 40 classes, each in a folder of its own three to five
 * levels down; on the way there, mostly into a folder another cluster's
 * way went through, more often the nearer the top. */
static int write_clusters(unsigned long long files, const char *top,
                          int faulty) {
  static const unsigned reuse[] = {0, 900, 800, 600, 600, 600};
  struct folders f = {0};
  int ok = strlen(top) < 200 && add_folder(&f, 0, top);
  for (unsigned long long made = 0; ok && made < files;) {
    const unsigned depth = 3 + below(3);
    unsigned long long at = 0;
    for (unsigned level = 1; ok && level <= depth; ++level) {
      if (level < depth && f.children[at] > 0 && chance(reuse[level])) {
        unsigned long long child = f.first_child[at];
        for (unsigned skip = below(f.children[at]); skip > 0; --skip)
          child = f.next_sibling[child];
        at = child;
      } else {
        ok = add_folder(&f, at, top);
        at = f.count - 1;
      }
    }
    for (unsigned n = 5 + below(36); ok && n > 0 && made < files; --n)
      ok = write_class_in(f.path[at], made++, faulty);
  }
  free_folders(&f);
  return ok;
}

/* LEVELS folders "d", each inside the one before, each with "a_N.e" before
 * the next "d" and "z_N.e" after it. Made from within each folder in turn,
 * so that no path is longer than a name: the deepest lie far beyond the
 * longest path the system takes. */
static int write_deep_tree(unsigned long long levels, const char *top) {
  if (!make_folder(top) || chdir(top) != 0) {
    fprintf(stderr, "corpus: cannot enter %s: %s\n", top, strerror(errno));
    return 0;
  }
  for (unsigned long long n = 0; n < levels; ++n) {
    char name[32];
    snprintf(name, sizeof name, "a_%llu.e", n);
    const int deepest = n + 1 == levels;
    if (!write_class_file(name, deepest))
      return 0;
    snprintf(name, sizeof name, "z_%llu.e", n);
    if (!write_class_file(name, deepest))
      return 0;
    if (n + 1 < levels && (!make_folder("d") || chdir("d") != 0)) {
      fprintf(stderr, "corpus: cannot enter level %llu: %s\n", n + 1,
              strerror(errno));
      return 0;
    }
  }
  return 1;
}

int main(int argc, char **argv) {
  if (argc == 5) {
    rng_state = strtoull(argv[2], NULL, 10);
    const unsigned long long files = strtoull(argv[3], NULL, 10);
    const char *shape = argv[1];
    const int faulty = strncmp(shape, "clean-", 6) != 0;
    if (!faulty)
      shape += 6;
    if (strcmp(shape, "tree") == 0)
      return write_tree(files, argv[4], faulty) ? 0 : 1;
    if (strcmp(shape, "folders") == 0)
      return write_folders(files, argv[4], faulty) ? 0 : 1;
    if (strcmp(shape, "flat") == 0)
      return write_flat(files, argv[4], faulty) ? 0 : 1;
    if (strcmp(shape, "clusters") == 0)
      return write_clusters(files, argv[4], faulty) ? 0 : 1;
    if (faulty && strcmp(shape, "deep-tree") == 0)
      return write_deep_tree(files, argv[4]) ? 0 : 1;
  }
  if (argc != 4) {
    fputs("usage: corpus real|clean|dense|line SEED BYTES\n"
          "       corpus [clean-]tree|folders|flat|clusters SEED FILES DIR\n"
          "       corpus deep-tree SEED FILES DIR\n",
          stderr);
    return 2;
  }
  const char *kind = argv[1];
  rng_state = strtoull(argv[2], NULL, 10);
  const unsigned long long size = strtoull(argv[3], NULL, 10);
  const int real = strcmp(kind, "real") == 0;
  const int clean = strcmp(kind, "clean") == 0;
  const int dense = strcmp(kind, "dense") == 0;
  if (strcmp(kind, "line") == 0)
    return write_long_line(size) && fflush(stdout) == 0 ? 0 : 1;
  if (!real && !clean && !dense) {
    fprintf(stderr, "corpus: unknown kind %s\n", kind);
    return 2;
  }
  unsigned long long written = 0;
  unsigned state = 0;
  while (written < size) {
    if (dense)
      make_dense_line();
    else
      make_source_line(real, &state);
    put_char('\n');
    if (!write_all(line, length))
      return 1;
    written += length;
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
