#include "atlas/progress_line.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "system/system.h"

namespace combo {
namespace {

// What the Ctrl-C handler erases: the width of the line shown (0 for
// none), and where. Atomics free of locks, as a handler may read them
// while the thread that draws the line writes them.
std::atomic<int32_t> gShownWidth{0};
std::atomic<int> gFd{2};
static_assert(ATOMIC_INT_LOCK_FREE == 2,
              "a signal handler may read an atomic int");

// Blanks over the line: besides its width, two more columns for the "^C"
// that a terminal echoes when Ctrl-C is typed.
constexpr int32_t kEchoRoom = 2;

// Writes text to fd in one write, and lets a failure or a short write
// pass: the work goes on without its progress line. Safe in a signal
// handler (one write(2) on POSIX).
void writeAside(int fd, const char* text, std::size_t length) {
  long written = writeSome(fd, text, length);
  static_cast<void>(written);
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Writes a carriage return, width + kEchoRoom blanks and a carriage return
// to fd: one write, safe in a signal handler.
void blankOut(int fd, int32_t width) {
  char text[kProgressTextSize + kEchoRoom + 2];
  int32_t length = 0;
  text[length++] = '\r';
  for (int32_t i = 0; i < width + kEchoRoom; ++i) text[length++] = ' ';
  text[length++] = '\r';
  writeAside(fd, text, static_cast<std::size_t>(length));
}

// Ctrl-C: erases the line shown, if any, before the process dies of it.
void eraseBeforeDying() {
  int32_t width = gShownWidth.load();
  if (width > 0) blankOut(gFd.load(), width);
}

}  // namespace

void startProgressLine(ProgressLine* line, int fd) {
  line->fd = fd;
  line->terminal = isTerminal(fd);
  line->startMs = nowMs();
  line->drawnMs = 0;
  line->drawnDone = -1;
  line->shownWidth = 0;
  gFd.store(fd);
  gShownWidth.store(0);
  if (line->terminal) onInterrupt(eraseBeforeDying);
}

void showProgress(ProgressLine* line, int64_t done, int64_t total) {
  if (!line->terminal || done == line->drawnDone) return;
  int64_t now = nowMs();
  if (now - line->startMs < kProgressDelayMs) return;
  if (line->drawnDone >= 0 && now - line->drawnMs < kProgressIntervalMs) {
    return;
  }
  char text[kProgressTextSize + 1];
  text[0] = '\r';
  int32_t length = formatProgress(done, total, text + 1);
  // A shorter line than the last would leave the end of that one.
  while (length < line->shownWidth) text[1 + length++] = ' ';
  if (length > line->shownWidth) line->shownWidth = length;
  // Known to the handler before the line is on the screen.
  gShownWidth.store(line->shownWidth);
  writeAside(line->fd, text, static_cast<std::size_t>(1 + length));
  line->drawnMs = now;
  line->drawnDone = done;
}

void eraseProgress(ProgressLine* line) {
  if (line->shownWidth == 0) return;
  // Erased before the handler forgets it: a Ctrl-C in between erases it
  // twice, which shows no more than once.
  blankOut(line->fd, line->shownWidth);
  gShownWidth.store(0);
  line->shownWidth = 0;
  line->drawnDone = -1;
}

int32_t formatProgress(int64_t done, int64_t total, char* text) {
  int length = std::snprintf(
      text, kProgressTextSize, "combo-atlas: counting, %lld of %lld units done",
      static_cast<long long>(done), static_cast<long long>(total));
  return static_cast<int32_t>(length);
}

}  // namespace combo
