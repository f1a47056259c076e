// The settings file's place.
#include "ui/settings_location.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace trelmox {

// Chooses the settings path from the program's directory and the environment; creating its
// directory is left to a separate MakeSettingsDirectory call.
std::string InstalledProgramDir() { return TRELMOX_INSTALL_BINDIR; }

std::string SettingsFilePath(const std::string& programDir, const std::string& installedDir) {
  std::error_code error;
  // Compares the directories themselves, so a symlink to installedDir still counts as installed; a
  // failed lookup gives false.
  bool installed = std::filesystem::equivalent(programDir, installedDir, error);
  if (!programDir.empty() && !installed && ::access(programDir.c_str(), W_OK) == 0)
    return programDir + "/" + kSettingsFileName;
  std::string configHome;
  // An empty or relative value is ignored, like an unset one.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    configHome = xdg;
  } else {
    const char* home = std::getenv("HOME");
    configHome = std::string(home != nullptr ? home : "") + "/.config";
  }
  return configHome + "/trelmox/" + kSettingsFileName;
}

bool MakeSettingsDirectory(const std::string& settingsPath) {
  std::filesystem::path dir = std::filesystem::path(settingsPath).parent_path();
  if (dir.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // create_directories returns false for an existing directory too, so only the error code tells
  // failure.
  return !error;
}

}  // namespace trelmox
