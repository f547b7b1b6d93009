/* SPDX-FileCopyrightText: 2026 The Vorka developers
 * SPDX-License-Identifier: MIT
 *
 * Runs a program and writes "FAULTS STATUS FIXED" to OUTPUT: the page
 * faults of its run, minor and major, as the kernel counted them for the
 * child, its exit status (-1 for a signal), and 1 when its addresses were
 * not randomised, 0 when they were.
 *   fault_count OUTPUT PROGRAM [ARGS...]
 * The child is made with vfork, so before its exec it shares this process's
 * pages and copies none of them: the count is the program's own. (A fork
 * would count the copies made of the parent's written pages first.)
 * With randomised addresses the strings at the top of the new stack cross a
 * page boundary in some runs and not in others, a fault more or less; where
 * a system call filter refuses to turn that off, the runs vary so.
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fputs("usage: fault_count OUTPUT PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  int current = personality(0xffffffff);
  int fixed = current != -1 && personality(current | ADDR_NO_RANDOMIZE) != -1;
  pid_t child = vfork();
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    perror("fault_count");
    return 2;
  }
  FILE *out = fopen(argv[1], "w");
  if (!out) {
    perror(argv[1]);
    return 2;
  }
  fprintf(out, "%ld %d %d\n", usage.ru_minflt + usage.ru_majflt,
          WIFEXITED(status) ? WEXITSTATUS(status) : -1, fixed);
  return fclose(out) == 0 ? 0 : 2;
}
