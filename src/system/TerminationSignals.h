#pragma once

// SIGTERM, SIGINT and SIGHUP become one byte each on a pipe instead of ending the program at
// once, so that the user-interface thread can stop a running copy, wait for it and then end in
// order. A signal that was ignored when the program started (as under nohup) stays ignored.
// SIGXFSZ gets a handler that does nothing: a write past the file-size limit then fails with
// EFBIG and takes the copy's normal error path instead of killing the program. (A handler,
// unlike an ignored signal, is not passed on to the programs the launcher starts.)
//
// Returns the read end of the pipe (non-blocking, closed on exec), or -1 with errno set. Called
// once; a second call returns the same pipe.
int OpenTerminationSignalPipe();

// Reads every signal waiting on the pipe and returns the number of the last one, or 0 when none
// was waiting.
int TakeTerminationSignal(int pipeFd);
