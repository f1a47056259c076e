// One whole run of trelmox-cli, from its command line to its exit status: the Start checks, the
// pairing, the compare and every output. A library function, so that tests and fuzz targets run
// the program in their own process.
#ifndef TRELMOX_CLI_CLI_RUN_H_
#define TRELMOX_CLI_CLI_RUN_H_

namespace trelmox {

// Runs trelmox-cli with argv (argv[0] the program name), writing to standard output and standard
// error and the files the options name; gives the exit status. REQUIRES: argc >= 1. Installs
// the halt signals' handlers; the locale is the caller's to set.
int RunCli(int argc, char** argv);

}  // namespace trelmox

#endif  // TRELMOX_CLI_CLI_RUN_H_
