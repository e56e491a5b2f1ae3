// The music configuration ("SOUNDTRACK" section of an INI file) from arbitrary bytes: whatever the
// file holds, the soundtrack keeps at most 20 ambient tracks and every name ends inside its field.
#include "audio/music.h"
#include "fuzz_files.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile memory;
    const std::string& path = fuzzfiles::asMemoryFile(memory, data, size);
    audio::Soundtrack record = audio::builtInSoundtrack();
    audio::readSoundtrackFile(path.c_str(), record);
    if (record.tracks < 0 || record.tracks > audio::kMaxAmbientTracks) __builtin_trap();
    bool ok = terminated(record.title, sizeof record.title) && terminated(record.file, sizeof record.file) &&
              terminated(record.intro, sizeof record.intro) && terminated(record.victory, sizeof record.victory) &&
              terminated(record.defeat, sizeof record.defeat);
    for (const auto& name : record.ambient) ok = ok && terminated(name, sizeof name);
    if (!ok) __builtin_trap();
    return 0;
}
