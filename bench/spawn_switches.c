// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
/* Runs a program with a long list of one repeated argument and prints the
 * child's own processor time (user and system, which includes the kernel's
 * copying of the arguments at exec) and its exit status, once per run:
 *   spawn_switches RUNS WORD BYTES PROGRAM
 * BYTES counts the command tail: every word and the blank behind it. */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>

extern char** environ;

static double Milliseconds(struct timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s RUNS WORD BYTES PROGRAM\n", argv[0]);
    return 2;
  }
  const long runs = atol(argv[1]);
  char* const word = argv[2];
  const long count = atol(argv[3]) / (long)(strlen(word) + 1);
  char* const program = argv[4];

  /* The kernel takes up to a quarter of the stack limit for arguments. */
  struct rlimit stack;
  if (getrlimit(RLIMIT_STACK, &stack) == 0 &&
      (stack.rlim_max == RLIM_INFINITY || stack.rlim_max >= (rlim_t)256 << 20)) {
    stack.rlim_cur = (rlim_t)256 << 20;
    setrlimit(RLIMIT_STACK, &stack);
  }
  char** child_argv = calloc((size_t)count + 2, sizeof *child_argv);
  if (child_argv == NULL) return 2;
  child_argv[0] = program;
  for (long i = 1; i <= count; ++i) child_argv[i] = word;

  for (long run = 0; run < runs; ++run) {
    pid_t pid;
    const int error = posix_spawn(&pid, program, NULL, NULL, child_argv, environ);
    if (error != 0) {
      fprintf(stderr, "spawn failed: %s\n", strerror(error));
      return 1;
    }
    int status;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return 1;
    printf("{\"arguments\": %ld, \"status\": %d, \"user_ms\": %.3f, \"system_ms\": %.3f}\n", count,
           WIFEXITED(status) ? WEXITSTATUS(status) : -1, Milliseconds(usage.ru_utime),
           Milliseconds(usage.ru_stime));
  }
  return 0;
}
