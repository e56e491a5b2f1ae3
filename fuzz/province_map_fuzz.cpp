// Arbitrary bytes as the province map's files: byte 0 bit 0 says whether the hero's copy comes
// from the input (otherwise the loader makes it), bytes 1-2 (little-endian) give the length of the
// province file, then, with the copy, bytes 3-4 its length; the province file and the copy follow
// and the rest is the text file. After the load: a success holds one record per 4180 bytes of the
// province file with every text terminated in its field, a made copy holds the province file and
// four rolls, a failure holds no records; the recruit questions answer either way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "campaign/province_map.h"
#include "core/user_folders.h"
#include "fuzz_files.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_record.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// The installation folder is the working folder; the hero's copy lies in a documents folder
// beside it.
void stage() {
    static const bool ready = [] {
        const std::filesystem::path folder = fuzzfiles::scratchFolder("province-map");
        std::filesystem::create_directories(folder / "install" / "Data");
        std::filesystem::create_directories(folder / "install" / "English");
        std::filesystem::current_path(folder / "install");
        platform::setDocumentsFolderOverride((folder / "documents").string());
        platform::setTempFolderOverride((folder / "temp").string());
        core::setupUserFolders(true);
        rules::currentHero().setName("Aldric");
        const uint8_t raster[16] = {};
        require(platform::writeFileAtomically(campaign::kProvinceRasterFile, raster, sizeof raster));
        return true;
    }();
    (void)ready;
}

size_t take16(const uint8_t*& data, size_t& size) {
    if (size < 2) {
        size = 0;
        return 0;
    }
    const size_t value = data[0] | static_cast<size_t>(data[1]) << 8;
    data += 2;
    size -= 2;
    return value;
}

std::vector<uint8_t> takeBytes(const uint8_t*& data, size_t& size, size_t wanted) {
    const size_t n = wanted < size ? wanted : size;
    std::vector<uint8_t> out(data, data + n);
    data += n;
    size -= n;
    return out;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    require(platform::writeFileAtomically(path, bytes.data(), bytes.size()));
}

template <size_t N>
bool terminated(const char (&field)[N], size_t size = N) {
    return strnlen(field, size) < size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stage();
    const bool copyGiven = size > 0 && (data[0] & 1);
    if (size > 0) {
        ++data;
        --size;
    }
    const size_t provincesLength = take16(data, size);
    const size_t copyLength = copyGiven ? take16(data, size) : 0;
    const std::vector<uint8_t> provinces = takeBytes(data, size, provincesLength);
    const std::vector<uint8_t> copy = takeBytes(data, size, copyLength);
    const std::vector<uint8_t> text(data, data + size);

    const std::string copyPath = campaign::provinceCopyPath();
    writeFile(campaign::kProvinceFile, provinces);
    writeFile(std::string("English\\") + campaign::kProvinceTextFile, text);
    if (copyGiven) writeFile(copyPath, copy);
    else platform::deleteFile(copyPath);

    const bool loaded = campaign::loadProvinceMap();
    const auto& records = campaign::provinceRecords();
    if (loaded) {
        require(records.size() == provinces.size() / campaign::kProvinceRecordBytes);
        for (const campaign::ProvinceRecord& record : records) {
            require(terminated(record.name) && terminated(record.description));
            for (int s = 0; s < campaign::kProvinceScenarios; ++s) {
                require(terminated(record.rules[s]));
                require(terminated(record.victory[s], static_cast<size_t>(campaign::kProvinceVictorySize[s])));
            }
        }
        if (!copyGiven) require(platform::fileSize(copyPath) == static_cast<int64_t>(provinces.size()) + 4);
    } else {
        require(records.empty());
        require(copyGiven);
    }
    for (int armyType : {-1, 0, 5, 300}) {
        bool anyDecides = false;
        for (const campaign::ProvinceRecord& record : records)
            anyDecides = anyDecides || (record.kind == campaign::kProvinceRecruitKind && record.key == armyType);
        for (int race = 0; race < 3; ++race)
            if (!campaign::provinceAllowsRecruit(race, armyType)) require(anyDecides);
    }
    return 0;
}
