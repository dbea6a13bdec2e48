// The system of the web engine: a page has no descriptors and no signals.
// Its dialogue reads and writes memory consoles only (combo_web.cpp), so
// nothing here is ever reached by what the page does; should it be, a
// descriptor is a bad one (EBADF) and a file cannot be found (ENOENT), as
// on a system where none is open. The engine thus imports nothing from
// the page: no system call stands behind it, stubbed or not.

#include <cerrno>

#include "system/system.h"

namespace combo {

long readSome(int, char*, std::size_t) { return -EBADF; }
long writeSome(int, const char*, std::size_t) { return -EBADF; }
bool isTerminal(int) { return false; }
bool isConsoleWindow(int) { return false; }
int writeConsoleWindow(int, const char*, std::size_t) { return EBADF; }
bool waitUntilReady(int, bool) { return false; }
void moveBack(int, std::size_t) {}
int openToRead(const char*) { return -ENOENT; }
void closeFile(int) {}
void reportWriteSignalsAsErrors() {}
void onInterrupt(void (*)()) {}

}  // namespace combo
