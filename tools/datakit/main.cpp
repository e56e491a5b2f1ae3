// datakit: writes the game's data formats.
//   datakit demo <folder>    writes the demo installation into folder
//   datakit seeds <folder>   writes the fuzz targets' seed inputs, a folder per target
//   datakit demo-save <demo set folder> <documents folder>
//                            plays a short demo battle on the demo set and saves it for the demo
//                            user's first hero, with the user's heroes, into the documents folder
#include "datakit/demo_save_writer.h"
#include "datakit/demo_set.h"
#include "datakit/fuzz_seeds.h"

#include <cstdio>
#include <cstring>

namespace {
int usage() {
    std::fputs("usage: datakit demo <folder>\n       datakit seeds <folder>\n"
               "       datakit demo-save <demo set folder> <documents folder>\n",
               stderr);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "demo") == 0 && argc == 3) {
        if (!datakit::writeDemoSet(argv[2])) {
            std::fprintf(stderr, "datakit: could not write the demo set into %s\n", argv[2]);
            return 1;
        }
        std::printf("datakit: demo set written to %s\n", argv[2]);
        return 0;
    }
    if (std::strcmp(argv[1], "seeds") == 0 && argc == 3) {
        if (!datakit::writeFuzzSeeds(argv[2])) {
            std::fprintf(stderr, "datakit: could not write the fuzz seeds into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (std::strcmp(argv[1], "demo-save") == 0 && argc == 4) {
        const datakit::DemoSave save = datakit::writeDemoSave(argv[2], argv[3]);
        if (!save.ok) {
            std::fprintf(stderr, "datakit: no demo save: %s\n", save.error.c_str());
            return 1;
        }
        std::printf("datakit: demo save written to %s\n", save.savePath.c_str());
        return 0;
    }
    return usage();
}
