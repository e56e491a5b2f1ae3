#pragma once
// Waiting for a file another program writes: its text once it can be read, or "<no mark>" after
// about five seconds.
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace testsupport {

inline std::string waitForFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "<no mark>";
}

}  // namespace testsupport
