#pragma once
// The user's own folders by the XDG rules: the home folder and the pictures folder.
#include <filesystem>

namespace tv {

// The variable's value; null when it is unset or empty.
const char* environmentValue(const char* name);

// $HOME when it is absolute, else the user's entry in the password database; empty when neither
// gives one.
std::filesystem::path homeDirectory();

// XDG_PICTURES_DIR from user-dirs.dirs ($XDG_CONFIG_HOME, or <home>/.config), written as an
// absolute path or as "$HOME/..."; else <home>/Pictures. Empty without a home folder.
std::filesystem::path picturesDirectory();

}  // namespace tv
