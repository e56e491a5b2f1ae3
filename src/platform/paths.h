#pragma once
// The one path resolver. Game paths are Windows-style ("Assets\Sides\Orc.xcr"): backslashes
// become slashes and each component is matched against the folder's entries without regard to
// case. Components that do not exist yet are kept as written, so new files can be created.
#include <string>
#include <string_view>

namespace platform {

// The real path for a game path; empty for a drive-letter path ("E:\Video"), which names no
// place on this system.
std::string resolvePath(std::string_view gamePath);

// True for a bare file name that is safe to join to a folder: not empty, no "\" or "/",
// no "..", no drive (":") and no control characters.
bool isSafeFileName(std::string_view name);

// Windows-style wildcard match ("*", "?", "*.*" matching every name), ignoring case.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Compares two names without regard to ASCII case.
int compareNoCase(std::string_view a, std::string_view b);
bool equalsNoCase(std::string_view a, std::string_view b);

// The current working folder, without a trailing separator.
std::string currentFolder();

}  // namespace platform
