// What the programs need of the operating system, and nothing more: reading
// and writing descriptors, telling a terminal, waiting on a descriptor left
// non-blocking, moving back in a file, opening a file to read, a Windows
// console window, and the two signals that must not end a program silently.
//
// The build links one implementation: posix.cpp, windows.cpp, or the web
// engine's own (web/engine/system_web.cpp), which has no descriptors at all
// and keeps its input and output in memory consoles. Everything above this
// header is the same code on every target.
//
// Failures are reported as in the POSIX system calls, but returned rather
// than left in errno: a negative result is minus the errno of the failure,
// with Windows' own errors given the errno that names the same cause
// (a pipe whose reader has gone is EPIPE, a full disk ENOSPC).

#ifndef COMBO_SYSTEM_SYSTEM_H_
#define COMBO_SYSTEM_SYSTEM_H_

#include <cstddef>

namespace combo {

// The most bytes writeConsoleWindow takes at once.
inline constexpr std::size_t kConsolePieceSize = 2048;

// Reads at most size bytes from the descriptor fd into buffer. Returns how
// many were read, 0 at the end of the input, or minus the errno of the
// failure (-EINTR after a signal, -EAGAIN when fd is non-blocking and has
// nothing yet). Bytes are read as they are, with no translation.
long readSome(int fd, char* buffer, std::size_t size);

// Writes at most size bytes of text to the descriptor fd. Returns how many
// were written (at least one when size > 0, unless it failed), or minus the
// errno of the failure. On Windows a descriptor in text mode writes each LF
// as CR LF, as the C runtime does.
long writeSome(int fd, const char* text, std::size_t size);

// Returns true iff fd is a terminal a person reads: on Windows, a console
// window (not the NUL device, which the C runtime takes for one).
bool isTerminal(int fd);

// Returns true iff fd is a Windows console window, which takes UTF-16 text
// (writeConsoleWindow) rather than bytes. Never true elsewhere.
bool isConsoleWindow(int fd);

// Writes size bytes of whole code page 932 characters to the console
// window fd as UTF-16, each LF as CR LF, leaving the console's code page
// alone (a change would outlive the program). Returns 0, or the errno of
// the failure.
// REQUIRES: isConsoleWindow(fd); size <= kConsolePieceSize.
int writeConsoleWindow(int fd, const char* text, std::size_t size);

// Waits, for as long as it takes, until fd can be written (forWriting) or
// read. Returns false if the wait itself failed, or where descriptors have
// no non-blocking mode to wait out (Windows). A descriptor hung up or
// failed counts as ready: the next read or write reports it.
bool waitUntilReady(int fd, bool forWriting);

// Moves the position of fd back by count bytes, where it can be moved: a
// file. A pipe or a terminal cannot, and is left as it is, as is every
// descriptor on Windows (its text mode turns CR LF into LF as it reads, so
// the bytes read do not tell how far to move back).
void moveBack(int fd, std::size_t count);

// Opens the file at path to read its bytes as they are (binary mode on
// Windows). Returns its descriptor, or minus the errno of the failure.
int openToRead(const char* path);

// Closes the descriptor fd, which openToRead returned.
void closeFile(int fd);

// Makes a write to a pipe whose reader has gone, or past a file-size limit,
// fail with EPIPE or EFBIG, which the program reports, rather than end the
// process by a signal (SIGPIPE, SIGXFSZ) without a word.
void reportWriteSignalsAsErrors();

// Has Ctrl-C (SIGINT) call beforeDying, then end the process as it would
// have without it, so that a shell sees the status of a death by SIGINT.
// Left alone where SIGINT is ignored (a background job of a shell without
// job control), and on Windows, which keeps its default.
// REQUIRES: beforeDying is safe in a signal handler.
void onInterrupt(void (*beforeDying)());

}  // namespace combo

#endif  // COMBO_SYSTEM_SYSTEM_H_
