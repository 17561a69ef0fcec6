#pragma once
// A trace of the program's start: with RXM5620_STARTUP_TRACE set, each mark prints one line
// "startup <ms since exec> <what>" on stderr, the time counted from the process's start.
// RXM5620_STARTUP_EXIT=1 ends the program right after the first window is painted, =ready
// once every window is made, =shown 2 s after the main window is shown (for the start-up
// benchmark, which watches the windows from outside meanwhile).

void StartupMark(const char* what);
bool StartupExitAfterFirstPaint();
bool StartupExitWhenReady();
bool StartupExitWhenShown();
