#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs a program to the end and returns what it wrote on standard output; empty when it could
// not be started, failed or did not end within the time-out (it is killed then).
std::string programOutput(const std::string &program, const std::vector<std::string> &arguments,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));
