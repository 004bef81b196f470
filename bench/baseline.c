/* The layout check written the plain way, for comparison: one getchar per
 * byte and one printf per diagnostic line. Reads a file or pipe (no
 * terminal rules) and must print exactly what osklet prints. */

#include <stdio.h>

int main(int argc, char **argv) {
  (void)argv;
  if (argc > 1) {
    printf("usage: osklet <in\n");
    return 0;
  }
  long long line = 1;
  long column = 0;
  int prev = '\n';
  int comment = 0;
  for (;;) {
    int c = getchar();
    if (c == EOF || c == 26) /* Ctrl-Z ends a file */
      break;
    if (c == '\r') {
      int next = getchar();
      if (next == '\n')
        c = '\n';
      else
        ungetc(next, stdin);
    }
    if (c == '\n') {
      ++line;
      column = 0;
      prev = '\n';
      comment = 0;
      continue;
    }
    ++column;
    if (column > 1) {
      if (c == '-' && prev == '-')
        comment = 1;
      if (c == '\t' && prev != '\t')
        printf("-:%lld:%ld:tab(s) not at the beginning of line\n", line,
               column);
      if (!comment && c == ' ' && prev == ' ')
        printf("-:%lld:%ld:double spaces\n", line, column);
    }
    prev = c;
  }
  return 0;
}
