// The program's two base folders: the content folder (program folder + "/media/") that the file
// system and its readers build on, and the program folder + "/".
#pragma once

#include <string>

namespace QX {

// Both are filled from the program's own file name on first use unless set before.
std::string contentFolder();
std::string programFolder();

// Fills both from the program's own file name; a name that cannot be read fails an assertion.
void initPaths();
// Sets both from a folder given directly (tests, tools).
void setBasePaths(const std::string& folder);
// Points the content folder alone somewhere else (tests, tools, benchmarks); keep the trailing "/".
void setContentFolder(const std::string& folder);

}  // namespace QX
