// trelmox-cli --brief: only whether each pair of files differs, in the lines and with the exit
// status of `diff -q` (with -r, `diff -rq`), for scripts that ask that question and no other.
#ifndef TRELMOX_CLI_BRIEF_COMPARE_H_
#define TRELMOX_CLI_BRIEF_COMPARE_H_

#include <cstdio>
#include <string>

namespace trelmox {

struct BriefRequest {
  std::string newPath, oldPath;  // as given: they start every name written
  bool recursive = false;        // -r: into the subdirectories both sides have
  int workers = 1;               // pairs compared at a time
};

// Compares the two files, or the two directories entry by entry (names matched exactly, in
// byte order), sizes first and then bytes, on up to `workers` threads. Writes "Files NEW and
// OLD differ", "Only in DIR: NAME", "Common subdirectories: ..." and "File ... is a ... while
// file ... is a ..." lines to out in the order of the walk, and each fault to err. Gives 0 when
// nothing differs, 1 when something does, 2 after any fault.
int RunBrief(const BriefRequest& request, std::FILE* out, std::FILE* err);

}  // namespace trelmox

#endif  // TRELMOX_CLI_BRIEF_COMPARE_H_
