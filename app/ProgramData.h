#pragma once
// Where the programs find their data (the fewest-moves tables): worked out from where the
// running program is, so an installed tree can move and a build tree works as it is.

#include <string>
#include <vector>

// The folders to look in, in order: the data folder as installed, relative to the folder
// of the program (<prefix>/games -> <prefix>/share/games/mosaiq), and the same from the
// folder above it, where the programs of a build tree one level deeper find it. Empty
// when the program's own path is unknown.
std::vector<std::string> ProgramDataFolders();
