#pragma once
// Adding heroes to a user's hero archive without touching the user's own: the heroes of one
// archive (the demo heroes) go into another (the user's), each with its line in the name index
// "data.dat", while every entry the user's archive holds stays byte for byte as it is.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct HeroArchiveMerge {
    bool ok = false;
    std::vector<uint8_t> bytes;       // the user's archive with the heroes added
    std::vector<std::string> added;   // the entries added or put in place of an installed copy ("<name>.hro")
    std::vector<std::string> clashes; // the entries of another record the user's archive holds already
    std::string error;                // why not, when neither archive can be read or the index is full
};

// Adds the heroes of `heroes` (a hero archive's bytes) to `user` (the user's hero archive's
// bytes; empty when the user has none, and then the result is `heroes` itself). A hero the user's
// archive holds with the very same stored bytes (added by an earlier merge) stays as it is, and
// so does every hero of other names. A hero of the same entry name whose stored bytes are those
// of the same entry in `installed` (the installation's hero archive, which the program copies
// for a new user) is the program's copy, never played: the new hero takes its place. Any other
// hero of the same entry name, or one the user's index names without an entry, is the user's
// own: then nothing is merged (ok false) and `clashes` names them all. A hero's entry keeps its
// stored bytes and its checksum as they are in `heroes`, also a spoilt one.
HeroArchiveMerge mergeHeroArchives(const std::vector<uint8_t>& heroes, const std::vector<uint8_t>& user,
                                   const std::vector<uint8_t>& installed = {});

}  // namespace datakit
