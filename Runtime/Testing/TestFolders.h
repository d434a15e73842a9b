#pragma once
#include <string>

// A new, empty folder under the test temporary folder, named after `prefix`, that
// no other process has used: process IDs come round again over a long run, and a
// folder left by an earlier process would hand its files to this one. The folders
// a test program makes are removed when it ends.
std::string NewTestFolder(const std::string& prefix);

// Removes every folder NewTestFolder made in this process (the test main calls it).
void RemoveTestFolders();
