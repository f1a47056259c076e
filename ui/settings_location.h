// Where the settings file lives: beside the program when it runs from a writable directory of its
// own (a build tree, a copy on a stick), otherwise in the user's configuration directory.
#ifndef TRELMOX_UI_SETTINGS_LOCATION_H_
#define TRELMOX_UI_SETTINGS_LOCATION_H_

#include <string>

namespace trelmox {

inline constexpr const char* kSettingsFileName = "Trelmox.ini";

// The directory `cmake --install` puts the programs in.
std::string InstalledProgramDir();

// programDir + "/Trelmox.ini" when programDir is writable and is not installedDir, else
// $XDG_CONFIG_HOME/trelmox/Trelmox.ini ($HOME/.config when XDG_CONFIG_HOME is unset). An
// installed program never writes beside itself: root may write to /usr/bin, but that directory
// is the package manager's and is shared by every user.
std::string SettingsFilePath(const std::string& programDir,
                             const std::string& installedDir = InstalledProgramDir());

// Makes the directory of the settings file when it is missing; false when that fails.
bool MakeSettingsDirectory(const std::string& settingsPath);

}  // namespace trelmox

#endif  // TRELMOX_UI_SETTINGS_LOCATION_H_
