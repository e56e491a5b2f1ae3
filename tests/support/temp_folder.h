#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.
#include <string>
#include <string_view>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // path() joined with a relative name ("/" separated).
    std::string operator/(std::string_view name) const;
    // Writes a file (creating its folders) and returns its full path.
    std::string write(std::string_view name, std::string_view content) const;
    std::string read(std::string_view name) const;
    void makeFolder(std::string_view name) const;

private:
    std::string path_;
};

// Runs the test with the working folder moved into a folder, restoring it afterwards.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& folder);
    ~ScopedWorkingFolder();

private:
    std::string previous_;
};

}  // namespace testsupport
