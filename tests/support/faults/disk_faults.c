// Preloaded into the game by the crash-point and full-disk tests. Every write, sync, rename
// and unlink that touches a file under KESTROVA_FAULT_DIR is counted; at the
// KESTROVA_FAULT_AT-th one the process is killed (KESTROVA_FAULT_MODE=kill) or that write and
// every later one fails as on a full disk (KESTROVA_FAULT_MODE=full). With
// KESTROVA_FAULT_COUNT set, the number of such calls is written there at exit, so that a
// sweep knows how many crash points a run has.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static char dir[PATH_MAX];
static size_t dirLength;
static long faultAt;
static int fullMode;
static long counted;

static void WriteCount(void) {
  const char* path = getenv("KESTROVA_FAULT_COUNT");
  if (!path) return;
  int fd = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  char text[32];
  int n = snprintf(text, sizeof text, "%ld\n", counted);
  syscall(SYS_write, fd, text, (size_t)n);
  syscall(SYS_close, fd);
}

__attribute__((constructor)) static void Setup(void) {
  const char* d = getenv("KESTROVA_FAULT_DIR");
  if (!d || !realpath(d, dir)) return;
  dirLength = strlen(dir);
  const char* at = getenv("KESTROVA_FAULT_AT");
  faultAt = at ? atol(at) : 0;
  const char* mode = getenv("KESTROVA_FAULT_MODE");
  fullMode = mode && strcmp(mode, "full") == 0;
  atexit(WriteCount);
}

static int Inside(const char* path) {
  if (!dirLength || !path) return 0;
  char absolute[PATH_MAX];
  if (path[0] != '/') {
    if (!getcwd(absolute, sizeof absolute)) return 0;
    size_t used = strlen(absolute);
    snprintf(absolute + used, sizeof absolute - used, "/%s", path);
    path = absolute;
  }
  return strncmp(path, dir, dirLength) == 0 && (path[dirLength] == '/' || path[dirLength] == 0);
}

static int FdInside(int fd) {
  if (!dirLength) return 0;
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return 0;
  target[n] = 0;
  return Inside(target);
}

// True when this call is to fail as on a full disk; kills the process at its crash point.
static int Fault(int inside, int isWrite) {
  if (!inside) return 0;
  ++counted;
  if (!faultAt || counted < faultAt) return 0;
  if (!fullMode) {
    if (counted == faultAt) raise(SIGKILL);
    return 0;
  }
  return isWrite;
}

// The C library's own function of that name.
#define REAL(name)                      \
  static __typeof__(&name) real = NULL; \
  if (!real) real = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* data, size_t size) {
  REAL(write);
  if (Fault(FdInside(fd), 1)) { errno = ENOSPC; return -1; }
  return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  REAL(pwrite);
  if (Fault(FdInside(fd), 1)) { errno = ENOSPC; return -1; }
  return real(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
  REAL(pwrite64);
  if (Fault(FdInside(fd), 1)) { errno = ENOSPC; return -1; }
  return real(fd, data, size, at);
}

int fallocate(int fd, int mode, off_t at, off_t size) {
  REAL(fallocate);
  if (Fault(FdInside(fd), 1)) { errno = ENOSPC; return -1; }
  return real(fd, mode, at, size);
}

int posix_fallocate(int fd, off_t at, off_t size) {
  REAL(posix_fallocate);
  if (Fault(FdInside(fd), 1)) return ENOSPC;
  return real(fd, at, size);
}

int fsync(int fd) {
  REAL(fsync);
  Fault(FdInside(fd), 0);
  return real(fd);
}

int fdatasync(int fd) {
  REAL(fdatasync);
  Fault(FdInside(fd), 0);
  return real(fd);
}

int rename(const char* from, const char* to) {
  REAL(rename);
  Fault(Inside(from) || Inside(to), 0);
  return real(from, to);
}

int unlink(const char* path) {
  REAL(unlink);
  Fault(Inside(path), 0);
  return real(path);
}
