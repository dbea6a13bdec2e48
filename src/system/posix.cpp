// The system on Linux and other POSIX systems: the system calls themselves.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "system/system.h"

namespace combo {
namespace {

void (*gBeforeDying)() = nullptr;

// Ctrl-C: the caller's last words, then the signal again. The handler was
// installed with SA_RESETHAND, so the signal's action is the default once
// more; raised here, it is held until the handler returns and then ends the
// process as if no handler had been installed.
void interrupted(int signal) {
  gBeforeDying();
  raise(signal);
}

}  // namespace

long readSome(int fd, char* buffer, std::size_t size) {
  ssize_t n = read(fd, buffer, size);
  return n < 0 ? -errno : static_cast<long>(n);
}

long writeSome(int fd, const char* text, std::size_t size) {
  ssize_t n = write(fd, text, size);
  return n < 0 ? -errno : static_cast<long>(n);
}

bool isTerminal(int fd) { return isatty(fd) != 0; }

// A POSIX terminal takes the bytes as they are.
bool isConsoleWindow(int) { return false; }
int writeConsoleWindow(int, const char*, std::size_t) { return ENOTTY; }

bool waitUntilReady(int fd, bool forWriting) {
  pollfd ready = {fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
  for (;;) {
    if (poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// Fails quietly on a pipe or a terminal: what was read there is gone, as
// with stdio.
void moveBack(int fd, std::size_t count) {
  lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
}

int openToRead(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  return fd < 0 ? -errno : fd;
}

void closeFile(int fd) { close(fd); }

void reportWriteSignalsAsErrors() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void onInterrupt(void (*beforeDying)()) {
  struct sigaction old;
  if (sigaction(SIGINT, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
    return;
  }
  gBeforeDying = beforeDying;
  struct sigaction action = {};
  action.sa_handler = interrupted;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace combo
