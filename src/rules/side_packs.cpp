/*
 * Fills table rows from the side packs. For each description file bindSidePacks derives the
 * archive name, parses the XML and matches the children with the wanted element name to rows by
 * id. Callbacks load the record and store the name, so the same code can serve different tables.
 * File order matters, because the first record that can't be loaded stops the whole run.
 */
#include "rules/side_packs.h"

#include "core/file_helpers.h"
#include "core/xml_reader.h"
#include "gfx/sprite_set.h"
#include "platform/paths.h"
#include "rules/type_code.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace rules {

namespace {

// The pack description files of a folder pattern, in the search's sorted order.
std::vector<std::string> packFiles(const char* pattern) {
    std::vector<std::string> files;
    // The search functions take no handle and so share one search; the names are gathered and the
    // search closed before parsing begins.
    for (const char* name = core::findFirstFile(pattern); name; name = core::findNextFile()) files.emplace_back(name);
    core::findClose();
    return files;
}

// "base.en" gives "base.xcr"; a name without a dot just gets the ending added.
std::string archiveNameOf(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ".xcr";
}

}  // namespace

int bindSidePacks(const char* element, int rows, int spriteCategory, RowCodeText codeText, RecordLoader load,
                  RowNameSetter setName) {
    int bound = 0;
    for (const std::string& file : packFiles("Assets\\Sides\\*.en")) {
        const std::string archive = archiveNameOf(file);
        core::XmlReader reader;
        const std::string path = "Assets\\Sides\\" + file;
        if (!reader.setXmlFile(path.c_str()) || !reader.loadXmlFile()) continue;
        core::XmlNode* side = reader.findXmlElement("Side");
        if (!side) continue;
        for (core::XmlNode* child = reader.firstXmlChild(side); child; child = reader.nextXmlChild()) {
            if (!child->name || !platform::equalsNoCase(child->name, element)) continue;
            const char* name = reader.getXmlAttribute(child, "name");
            const char* id = reader.getXmlAttribute(child, "id");
            if (!id) continue;
            int row = 0;
            while (row < rows && std::strcmp(codeText(row), id) != 0) ++row;
            if (row == rows) continue;
            const bool fromPack = load(row, id, archive.c_str());
            // Runs even when the pack's load succeeded, so that patch data can replace that
            // record.
            const bool fromPatch = load(row, id, "PatchData.xcr");
            if (!fromPack && !fromPatch) return bound;
            gfx::mainSpriteSet().registerAnimation(spriteCategory, row, makeTypeCode(id), archive.c_str());
            setName(row, name ? name : "");
            ++bound;
        }
    }
    return bound;
}

}  // namespace rules
