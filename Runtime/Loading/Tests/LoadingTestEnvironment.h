#pragma once
#include <string>

// A fresh folder under the test temporary folder.
std::string LoadingTestFolder();
