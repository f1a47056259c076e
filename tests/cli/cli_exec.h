// What the end-to-end tests of trelmox-cli share: starting the built program, in a forked
// child, with a fixed locale and time zone so that the header dates are stable.
#ifndef TRELMOX_TESTS_CLI_CLI_EXEC_H_
#define TRELMOX_TESTS_CLI_CLI_EXEC_H_

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace trelmox {

// Replaces the calling (child) process with trelmox-cli run on args, with TZ=UTC and LC_ALL=C
// and the extra NAME=VALUE entries as its whole environment. Exits with 127 when the program
// cannot be started.
[[noreturn]] inline void ExecCli(const std::vector<std::string>& args,
                                 std::vector<std::string> environment = {}) {
  std::vector<std::string> all{TRELMOX_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  environment.insert(environment.begin(), {"TZ=UTC", "LC_ALL=C"});
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  ::execve(TRELMOX_CLI_PATH, argv.data(), envp.data());
  ::_exit(127);
}

// Waits for the child; gives its exit status, or 128 + the signal that ended it.
inline int WaitExitStatus(pid_t pid) {
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace trelmox

#endif  // TRELMOX_TESTS_CLI_CLI_EXEC_H_
