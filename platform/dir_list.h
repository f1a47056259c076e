// Listing the files of one directory through a wildcard mask, as the directory pairing and the
// pair selection dialogs need it. Built on Env::ListDirectory, so tests can list a fake tree.
#ifndef TRELMOX_PLATFORM_DIR_LIST_H_
#define TRELMOX_PLATFORM_DIR_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace trelmox {

inline constexpr const char* kDefaultMask = "*.*";

// True when the name matches one of the mask's patterns. A mask is one or more patterns
// separated by ";"; blanks around a pattern are ignored; "*" stands for any run of characters,
// "?" for one character; letters compare without regard to case. A pattern that ends in ".*"
// also matches names without a dot, so "*.*" matches every name. A mask without any pattern
// counts as "*.*".
bool MatchesMask(std::string_view name, std::string_view mask);

// The names, in their real letter case, of the regular files directly in dir (no recursion,
// hidden files and links to regular files included; directories, FIFOs, sockets, devices and
// dangling links left out) that match the mask, in the order the system lists them; leftOut,
// when given, gets the entries that match the mask and were left out, each with its reason.
// readsWhole, when given, tells whether every name given has DirEntry::readsWhole. A failure,
// with the lists emptied, when the directory cannot be listed.
Status ListFilesByMask(Env& env, const std::string& dir, std::string_view mask,
                       std::vector<std::string>* names, std::vector<DirEntry>* leftOut = nullptr,
                       bool* readsWhole = nullptr);

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_DIR_LIST_H_
