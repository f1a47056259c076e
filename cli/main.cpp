// trelmox-cli: the command line's program around RunCli.
#include "cli/cli_run.h"

int main(int argc, char** argv) { return trelmox::RunCli(argc, argv); }
