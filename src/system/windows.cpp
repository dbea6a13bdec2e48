// The system on Windows: the C runtime's descriptors, which stay in text
// mode (each LF written to a file or a pipe goes out as CR LF), and the
// console API for a console window.

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include <cerrno>
#include <iterator>

#include "system/system.h"

namespace combo {
namespace {

// The Windows errors a read or write meets in practice, each with the errno
// whose text the Linux build prints for the same cause. The C runtime maps
// some of them to EINVAL ("Invalid argument"): ERROR_NO_DATA is what writing
// to a pipe whose reader has gone gives. Other errors keep the runtime's
// errno. To name another cause, add a row.
struct ErrorName {
  DWORD windowsError;
  int errnoValue;
};
constexpr ErrorName kErrorNames[] = {
    {ERROR_BROKEN_PIPE, EPIPE},         // the other end has closed the pipe
    {ERROR_NO_DATA, EPIPE},             // "the pipe is being closed"
    {ERROR_PIPE_NOT_CONNECTED, EPIPE},  // no process at the other end
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_INVALID_HANDLE, EBADF},
    // A handle that cannot be read or written: under Wine, the standard
    // input of a program started with it closed.
    {ERROR_INVALID_FUNCTION, EBADF},
};
static_assert(std::size(kErrorNames) == 7, "one row per error");

// Returns the errno for Windows error code error, or fallback if the table
// does not name it.
int errnoOf(DWORD error, int fallback) {
  for (const ErrorName& name : kErrorNames) {
    if (name.windowsError == error) return name.errnoValue;
  }
  return fallback;
}

// The result of a _read or _write: n, or after a failure minus the errno
// for the Windows error behind it (_doserrno, 0 when the runtime itself
// refused), else the runtime's errno.
long resultOf(int n) { return n >= 0 ? n : -errnoOf(_doserrno, errno); }

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

long readSome(int fd, char* buffer, std::size_t size) {
  return resultOf(_read(fd, buffer, static_cast<unsigned>(size)));
}

long writeSome(int fd, const char* text, std::size_t size) {
  return resultOf(_write(fd, text, static_cast<unsigned>(size)));
}

// _isatty is also true for the NUL device and for some pipes, which take
// bytes as they are: only a console window is a terminal here.
bool isTerminal(int fd) { return isConsoleWindow(fd); }

bool isConsoleWindow(int fd) {
  HANDLE handle = handleOf(fd);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

int writeConsoleWindow(int fd, const char* text, std::size_t size) {
  if (size == 0) return 0;
  wchar_t wide[kConsolePieceSize];  // a character is at most one unit
  int units = MultiByteToWideChar(932, 0, text, static_cast<int>(size), wide,
                                  static_cast<int>(std::size(wide)));
  if (units <= 0) return errnoOf(GetLastError(), EILSEQ);
  wchar_t lines[2 * kConsolePieceSize];
  DWORD count = 0;
  for (int i = 0; i < units; ++i) {
    if (wide[i] == L'\n') lines[count++] = L'\r';
    lines[count++] = wide[i];
  }
  HANDLE console = handleOf(fd);
  const wchar_t* next = lines;
  while (count > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(console, next, count, &written, nullptr)) {
      return errnoOf(GetLastError(), EIO);
    }
    if (written == 0) return EIO;
    next += written;
    count -= written;
  }
  return 0;
}

// Windows descriptors have no non-blocking mode to wait out.
bool waitUntilReady(int, bool) { return false; }

void moveBack(int, std::size_t) {}

int openToRead(const char* path) {
  int fd = _open(path, _O_RDONLY | _O_BINARY);
  return fd < 0 ? -errno : fd;
}

void closeFile(int fd) { _close(fd); }

// Windows has neither SIGPIPE nor SIGXFSZ: a failed write fails.
void reportWriteSignalsAsErrors() {}

void onInterrupt(void (*)()) {}

}  // namespace combo
