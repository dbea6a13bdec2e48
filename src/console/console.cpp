#include "console/console.h"

#include <cerrno>
#include <cstring>

#include "console/cp932.h"
#include "system/system.h"

namespace combo {
namespace {

// Whether a read or write that failed with error may succeed if tried again:
// after a signal, or once a non-blocking descriptor is ready, which this
// waits for. Another program may have left standard input or output
// non-blocking; the descriptor is shared, so its mode is left alone.
bool mayRetry(int error, int fd, bool forWriting) {
  if (error == EINTR) return true;
  if (error == EAGAIN || error == EWOULDBLOCK) {
    return waitUntilReady(fd, forWriting);
  }
  return false;
}

// Writes all size bytes to fd. Returns 0, or the errno of the failure.
int writeAll(int fd, const char* buffer, std::size_t size) {
  while (size > 0) {
    long n = writeSome(fd, buffer, size);
    if (n > 0) {
      buffer += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return EIO;
    if (!mayRetry(static_cast<int>(-n), fd, true)) return static_cast<int>(-n);
  }
  return 0;
}

// Writes size bytes of output to the Windows console fd, converted piece by
// piece; a character cut at the end waits in *c for the rest. Returns 0, or
// the errno of the failure.
int writeConsoleText(Console* c, const char* text, std::size_t size) {
  char piece[kConsolePieceSize];
  while (size > 0) {
    std::size_t taken = 0;
    std::size_t length = takeConsolePiece(c, text, size, piece, &taken);
    text += taken;
    size -= taken;
    int error = writeConsoleWindow(c->outputFd, piece, length);
    if (error != 0) return error;
  }
  return 0;
}

// Writes size bytes as they are to the sink of *c: its descriptor, or its
// memory, which fails as a full disk does when they do not fit. Returns 0,
// or the errno of the failure.
int writeToSink(Console* c, const char* bytes, std::size_t size) {
  if (c->outputFd >= 0) return writeAll(c->outputFd, bytes, size);
  if (size > c->memoryCapacity - c->memoryLength) return ENOSPC;
  std::memcpy(c->memory + c->memoryLength, bytes, size);
  c->memoryLength += size;
  return 0;
}

// Hands the buffered output to its sink and empties the buffer. Returns
// false if this or any earlier write failed; failed output is dropped.
bool flushBuffer(Console* c) {
  std::size_t length = c->outputLength;
  c->outputLength = 0;
  if (c->writeError != 0) return false;
  if (length == 0) return true;
  if (c->outputIsConsole) {
    c->writeError = writeConsoleText(c, c->outputBuffer, length);
  } else {
    c->writeError = writeToSink(c, c->outputBuffer, length);
  }
  return c->writeError == 0;
}

// Makes at least one unread input byte available and returns true, or
// returns false at the end of input. Output is flushed before the program
// can block in a read; once output has failed, nothing more is read.
bool fillInput(Console* c) {
  if (c->inputPos < c->inputLength) return true;
  if (c->inputEnded) return false;
  if (c->inputFd < 0 || !flushBuffer(c)) {
    c->inputEnded = true;
    return false;
  }
  for (;;) {
    long n = readSome(c->inputFd, c->inputBuffer, kInputBufferSize);
    if (n > 0) {
      c->input = c->inputBuffer;
      c->inputLength = static_cast<std::size_t>(n);
      c->inputPos = 0;
      return true;
    }
    if (n < 0) {
      int error = static_cast<int>(-n);
      if (mayRetry(error, c->inputFd, false)) continue;
      c->readError = error;
    }
    c->inputEnded = true;
    return false;
  }
}

// Returns the next input byte without using it, or -1 at the end of input.
inline int peekByte(Console* c) {
  if (c->inputPos == c->inputLength && !fillInput(c)) return -1;
  return static_cast<unsigned char>(c->input[c->inputPos]);
}

// White space as "%d" skips it in the C locale.
inline bool isSpace(int ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

inline bool isDigit(int ch) { return ch >= '0' && ch <= '9'; }

// Uses up bytes up to the next white space or the end of input.
void discardRun(Console* c) {
  for (int ch = peekByte(c); ch >= 0 && !isSpace(ch); ch = peekByte(c)) {
    ++c->inputPos;
  }
}

// Forgets whatever *c was used for before: positions, the end of input,
// errors, a held byte. What the buffers hold does not matter.
void startAfresh(Console* c) {
  c->input = nullptr;
  c->inputLength = 0;
  c->inputPos = 0;
  c->inputEnded = false;
  c->inputGoesOn = false;
  c->readError = 0;
  c->outputIsTerminal = false;
  c->outputIsConsole = false;
  c->leadByteHeld = false;
  c->memory = nullptr;
  c->memoryCapacity = 0;
  c->memoryLength = 0;
  c->writeError = 0;
  c->outputLength = 0;
}

}  // namespace

void openFileConsole(Console* console, int inputFd, int outputFd) {
  startAfresh(console);
  console->inputFd = inputFd;
  console->outputFd = outputFd;
  console->outputIsTerminal = isTerminal(outputFd);
  console->outputIsConsole = isConsoleWindow(outputFd);
  reportWriteSignalsAsErrors();
}

void openMemoryConsole(Console* console, const char* input, std::size_t length,
                       char* output, std::size_t capacity) {
  startAfresh(console);
  console->inputFd = -1;
  console->input = input;
  console->inputLength = length;
  console->outputFd = -1;
  console->memory = output;
  console->memoryCapacity = capacity;
}

void continueMemoryConsole(Console* console, const char* input,
                           std::size_t length) {
  console->input = input;
  console->inputLength = length;
  console->inputPos = 0;
  console->inputEnded = false;
  console->inputGoesOn = true;
  console->memoryLength = 0;
}

namespace internal {

ReadResult readNumberSlowly(Console* console, int32_t* number) {
  if (console->outputIsTerminal) flushBuffer(console);
  if (console->writeError != 0) {
    console->inputEnded = true;
    return ReadResult::kEnd;
  }
  int ch = peekByte(console);
  while (ch >= 0 && isSpace(ch)) {
    ++console->inputPos;
    ch = peekByte(console);
  }
  if (ch < 0) return ReadResult::kEnd;

  bool negative = false;
  if (ch == '+' || ch == '-') {
    negative = ch == '-';
    ++console->inputPos;
    ch = peekByte(console);
  }
  if (!isDigit(ch)) {
    discardRun(console);
    return ReadResult::kUnreadable;
  }
  const int64_t limit = negative ? -int64_t{INT32_MIN} : int64_t{INT32_MAX};
  int64_t magnitude = 0;
  do {
    magnitude = magnitude * 10 + (ch - '0');
    if (magnitude > limit) magnitude = limit;
    ++console->inputPos;
    ch = peekByte(console);
  } while (isDigit(ch));
  *number = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return ReadResult::kNumber;
}

void writeTextSlowly(Console* console, const char* text, std::size_t length) {
  while (length > 0) {
    if (console->outputLength == kOutputBufferSize && !flushBuffer(console)) {
      return;
    }
    std::size_t room = kOutputBufferSize - console->outputLength;
    std::size_t part = length < room ? length : room;
    std::memcpy(console->outputBuffer + console->outputLength, text, part);
    console->outputLength += part;
    text += part;
    length -= part;
  }
}

void writeNumberSlowly(Console* console, int32_t number) {
  char digits[12];  // "-2147483648" is 11 bytes
  std::size_t start = sizeof digits;
  int64_t rest = number < 0 ? -int64_t{number} : int64_t{number};
  do {
    digits[--start] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
  if (number < 0) digits[--start] = '-';
  writeText(console, digits + start, sizeof digits - start);
}

}  // namespace internal

bool finishOutput(Console* console) {
  if (!flushBuffer(console)) return false;
  if (console->leadByteHeld) {
    // Its trail byte never came: the byte goes out as it is.
    console->leadByteHeld = false;
    console->writeError = writeToSink(console, &console->heldLeadByte, 1);
  }
  return console->writeError == 0;
}

std::size_t takeConsolePiece(Console* console, const char* text,
                             std::size_t length,
                             char (&piece)[kConsolePieceSize],
                             std::size_t* taken) {
  std::size_t size = 0;
  if (console->leadByteHeld) {
    piece[size++] = console->heldLeadByte;
    console->leadByteHeld = false;
  }
  std::size_t part =
      length < kConsolePieceSize - size ? length : kConsolePieceSize - size;
  std::memcpy(piece + size, text, part);
  size += part;
  *taken = part;
  std::size_t whole = wholeCp932Length(piece, size);
  if (whole < size) {
    console->heldLeadByte = piece[whole];
    console->leadByteHeld = true;
  }
  return whole;
}

long readFileStart(const char* path, char* buffer, std::size_t capacity,
                   int* error) {
  int fd = openToRead(path);
  if (fd < 0) {
    *error = -fd;
    return -1;
  }
  std::size_t length = 0;
  while (length < capacity) {
    long n = readSome(fd, buffer + length, capacity - length);
    if (n > 0) {
      length += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else {
      int failure = static_cast<int>(-n);
      if (mayRetry(failure, fd, false)) continue;
      *error = failure;
      closeFile(fd);
      return -1;
    }
  }
  closeFile(fd);
  return static_cast<long>(length);
}

const char* shownOnOneLine(const char* text, std::size_t most, char* out,
                           std::size_t capacity) {
  std::size_t length = 0;
  for (; text[length] != '\0' && length < most && length + 4 <= capacity;
       ++length) {
    unsigned char c = static_cast<unsigned char>(text[length]);
    out[length] = c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  }
  if (text[length] != '\0') {
    std::memcpy(out + length, "...", 3);
    length += 3;
  }
  out[length] = '\0';
  return out;
}

void returnUnusedInput(Console* console) {
  std::size_t unused = console->inputLength - console->inputPos;
  if (console->inputFd >= 0 && unused > 0) {
    moveBack(console->inputFd, unused);
    console->inputLength = console->inputPos;
  }
}

}  // namespace combo
