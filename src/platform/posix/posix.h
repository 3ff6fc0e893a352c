// Start-up services of the POSIX platform, called by its main().
#pragma once

// Holds the numbers of standard streams that started closed (streams.cpp).
void HoldClosedStreams();

// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE remove a named temporary list
// before they end the run (files.cpp).
void CatchInterrupts();
