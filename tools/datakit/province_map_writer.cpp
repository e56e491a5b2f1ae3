/*
 * Builds the three files of a province map in memory and writes them into an installation folder:
 * a raster of province numbers, fixed-size binary records and a text file of keyed lines. The
 * raster and the records come from the same description list, so a number in the raster is the
 * index of a record. The demo functions only supply content, which takes the same path through
 * writeProvinceMap as any other.
 */
#include "datakit/province_map_writer.h"

#include "campaign/province_map.h"
#include "datakit/demo_game_data.h"
#include "platform/byte_io.h"
#include "platform/files.h"

#include <cstdio>

namespace datakit {

namespace {

constexpr int kRasterWidth = 800;

bool writeBytes(const std::string& path, const void* data, size_t size) {
    return platform::writeFileAtomically(path, data, size);
}

}  // namespace

std::vector<uint8_t> provinceRaster(int provinces) {
    std::vector<uint8_t> raster(campaign::kProvinceRasterBytes);
    // A count of zero or less still gives one band, so the whole raster is then province 0.
    const int bands = provinces > 0 ? provinces : 1;
    // The remainder is the pixel's column, so every row is alike. With three provinces, columns
    // 0-266 give 0, 267-533 give 1 (267 * 3 / 800) and 534-799 give 2. Numbers are stored in a
    // byte, so they are distinct only up to 256 provinces.
    for (size_t i = 0; i < raster.size(); ++i)
        raster[i] = static_cast<uint8_t>(static_cast<int>(i % kRasterWidth) * bands / kRasterWidth);
    return raster;
}

std::vector<uint8_t> provinceRecordsFile(const std::vector<ProvinceDescription>& provinces) {
    std::vector<uint8_t> out;
    for (const ProvinceDescription& province : provinces) {
        // A buffer of its own for each record lets the final padding be worked out from this
        // record's size alone.
        std::vector<uint8_t> record;
        platform::ByteWriter writer(record);
        writer.text(province.name, campaign::kProvinceNameSize);
        writer.text(province.description, campaign::kProvinceDescriptionSize);
        writer.i16(province.state);
        // The 2 taken off is the state just written, so that the kind lands on its fixed offset.
        writer.zeros(campaign::kProvinceKindOffset - campaign::kProvinceStateOffset - 2);
        writer.i16(province.kind);
        writer.i16(province.key);
        writer.zeros(campaign::kProvinceRecordBytes - record.size());
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

std::string provinceTextLine(const std::string& field, int scenario, int province, const std::string& text) {
    const bool scenarioField = field == "SCENVIC" || field == "SCENRUL";
    // The buffer limits only the key, as snprintf cuts at its size; the text is appended
    // afterwards and may have any length.
    char key[40];
    if (scenarioField) std::snprintf(key, sizeof key, "[CAMP_%s%d_%03d]", field.c_str(), scenario, province);
    else std::snprintf(key, sizeof key, "[CAMP_%s_%03d]", field.c_str(), province);
    return std::string(key) + " " + text + "\r\n";
}

int16_t demoProvinceRecruitKey() {
    for (const char* code : {"AHJX", "AOOX", "AEEX", "AUCX"}) {
        // A negative type index counts as a missing unit, so the first code with an index of zero
        // or more wins.
        const int16_t index = demoUnitStats(code, 0, 0).typeIndex;
        if (index >= 0) return index;
    }
    // The demo races have none of the special units: the humans' footman stands in.
    return demoUnitStats("AHFM", 0, 0).typeIndex;
}

std::vector<ProvinceDescription> demoProvinces() {
    // The values follow the struct's field order: name, kind, key, state, description. The second
    // province thus differs by its state of 1, the third by its kind and key.
    return {{"PROVINCE 0", 0, 0, 0, "Stored description of the first province."},
            {"PROVINCE 1", 0, 0, 1, ""},
            {"PROVINCE 2", campaign::kProvinceRecruitKind, demoProvinceRecruitKey(), 0, ""}};
}

std::string demoProvinceCfgText() {
    std::string text = "// Province names and texts\r\n\r\n";
    const char* names[] = {"Westmarch", "Harrowdale", "Keldrun Reach"};
    const char* descriptions[] = {"Green hills and the old river road.", "A valley of farms under the dwarven peaks.",
                                  "Cold moors where the footmen of the crown muster."};
    // The bound and both arrays go with the three entries of demoProvinces; a province added there
    // needs its texts here.
    for (int province = 0; province < 3; ++province) {
        text += provinceTextLine("PROVNAME", 0, province, names[province]);
        text += provinceTextLine("PROVDESC", 0, province, descriptions[province]);
    }
    text += provinceTextLine("SCENRUL", 0, 0, "Hold the river crossing.");
    text += provinceTextLine("SCENVIC", 0, 0, "The crossing is ours, and the road to the west lies open.");
    return text;
}

bool writeProvinceMap(const std::string& installFolder, const std::vector<ProvinceDescription>& provinces,
                      const std::string& cfgText) {
    const std::string root = installFolder + "/";
    // The folders come first because the three paths lie in them. After a failure no further file
    // is written, but those already written stay.
    bool ok = platform::createFolder(root + "Data") && platform::createFolder(root + "English");
    const std::vector<uint8_t> raster = provinceRaster(static_cast<int>(provinces.size()));
    const std::vector<uint8_t> records = provinceRecordsFile(provinces);
    ok = ok && writeBytes(root + kProvinceRasterPath, raster.data(), raster.size());
    ok = ok && writeBytes(root + kProvinceRecordsPath, records.data(), records.size());
    return ok && writeBytes(root + kProvinceCfgPath, cfgText.data(), cfgText.size());
}

bool writeDemoProvinceMap(const std::string& installFolder) {
    return writeProvinceMap(installFolder, demoProvinces(), demoProvinceCfgText());
}

}  // namespace datakit
