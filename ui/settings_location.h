// Where the settings file lives: beside the program when its directory is writable, otherwise
// in the user's configuration directory.
#ifndef TRELMOX_UI_SETTINGS_LOCATION_H_
#define TRELMOX_UI_SETTINGS_LOCATION_H_

#include <string>

namespace trelmox {

inline constexpr const char* kSettingsFileName = "Trelmox.ini";

// programDir + "/Trelmox.ini" when programDir is writable, else
// $XDG_CONFIG_HOME/trelmox/Trelmox.ini ($HOME/.config when XDG_CONFIG_HOME is unset).
std::string SettingsFilePath(const std::string& programDir);

// Makes the directory of the settings file when it is missing; false when that fails.
bool MakeSettingsDirectory(const std::string& settingsPath);

}  // namespace trelmox

#endif  // TRELMOX_UI_SETTINGS_LOCATION_H_
