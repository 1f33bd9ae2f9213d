#pragma once
// SIGTERM, SIGHUP and SIGINT (a logout, a service stop, Ctrl+C) end the
// program as its exit command does, with exit code 0: open questions and
// forms are dismissed as Escape dismisses them, a watch-list import still
// running rolls back, the other windows close, then the main window with
// its whole shutdown.
void EndOnTerminationSignals();
