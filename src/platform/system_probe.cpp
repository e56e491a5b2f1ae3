/*
 * Answers questions about the machine through one replaceable probe object. The built-in probe
 * asks the processor, sysinfo, sysconf and uname afresh on each call, and systemProbe() hands out
 * whichever probe an atomic pointer names at that moment. The adapter question is passed on to a
 * function registered at run time. Separately, setProcessArguments builds the command line into a
 * shared string, which processCommandLine returns by reference, so it has to run first.
 */
#include "platform/system_probe.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define VALDREKON_X86 1
#endif

namespace platform {
namespace {

// Null until setAdapterQuery is called; until then graphicsAdapter answers false and leaves its
// argument untouched.
std::atomic<AdapterQuery> adapterQuery{nullptr};

class RealProbe final : public SystemProbe {
public:
    bool hasCpuid() override {
#ifdef VALDREKON_X86
        return true;
#else
        return false;
#endif
    }
    CpuidRegisters cpuid(uint32_t leaf) override {
        CpuidRegisters r;
#ifdef VALDREKON_X86
        // Subleaf 0 is given explicitly because some leaves read ECX as an index.
        __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
#else
        (void)leaf;
#endif
        return r;
    }
    bool hasTimeStampCounter() override {
#ifdef VALDREKON_X86
        // Leaf 1 reports the time-stamp counter in bit 4 of EDX.
        return (cpuid(1).edx & (1u << 4)) != 0;
#else
        return false;
#endif
    }
    uint64_t timeStampCounter() override {
#ifdef VALDREKON_X86
        return __rdtsc();
#else
        return 0;
#endif
    }
    uint64_t totalPhysicalMemory() override {
        struct sysinfo info{};
        if (::sysinfo(&info) != 0) return 0;
        // totalram counts units of mem_unit bytes; widening before the multiplication keeps the
        // product in 64 bits.
        return static_cast<uint64_t>(info.totalram) * info.mem_unit;
    }
    uint64_t availablePhysicalMemory() override {
        struct sysinfo info{};
        if (::sysinfo(&info) != 0) return 0;
        return static_cast<uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
    }
    int processorCount() override {
        const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? static_cast<int>(std::min<long>(online, INT_MAX)) : 1;
    }
    OsVersion osVersion() override {
        OsVersion v;
        struct utsname names{};
        if (::uname(&names) == 0) {
            v.name = std::string(names.sysname) + " " + names.release;
            unsigned major = 0, minor = 0;
            // A release such as "6.1.0-13" gives major 6 and minor 1. One number is enough, and
            // minor then stays 0.
            if (std::sscanf(names.release, "%u.%u", &major, &minor) >= 1) {
                v.major = major;
                v.minor = minor;
            }
        }
        return v;
    }
    std::string graphicsVersionText() override {
        // Our display stand-ins offer the interface of graphics version 9.0.
        return "4.09.00.0904";
    }
    bool graphicsAdapter(AdapterInfo& out) override {
        AdapterQuery query = adapterQuery.load();
        return query ? query(out) : false;
    }
};

RealProbe realProbe;
std::atomic<SystemProbe*> currentProbe{&realProbe};

std::string commandLine;

std::string quoteIfNeeded(const std::string& text) {
    // An empty argument is quoted too, otherwise it would vanish between two blanks.
    if (text.find_first_of(" \t") == std::string::npos && !text.empty()) return text;
    return "\"" + text + "\"";
}

}  // namespace

SystemProbe& systemProbe() { return *currentProbe.load(); }

// Only the pointer is kept, so a replacement must outlive its use as the current probe.
void setSystemProbe(SystemProbe* replacement) { currentProbe.store(replacement ? replacement : &realProbe); }

std::vector<AdapterMode> standardModesWithin(int desktopWidth, int desktopHeight) {
    static constexpr int kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    std::vector<AdapterMode> modes;
    for (const auto& size : kSizes) {
        // Both sides must fit: a 1280x800 desktop gets 640x480, 800x600 and 1024x768, but not
        // 1280x1024.
        if (size[0] <= desktopWidth && size[1] <= desktopHeight) modes.push_back(AdapterMode{size[0], size[1], 0, AdapterFormat::R5G6B5});
    }
    return modes;
}

void setAdapterQuery(AdapterQuery query) { adapterQuery.store(query); }

void setProcessArguments(int argc, const char* const* argv) {
    std::string program;
    char buffer[PATH_MAX + 1];
    // readlink writes no terminating zero, so the text is taken by its returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n > 0) {
        program.assign(buffer, static_cast<size_t>(n));
    } else if (argc > 0 && argv[0]) {
        program = argv[0];
    }
    commandLine = "\"" + program + "\"";
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        commandLine += ' ';
        commandLine += quoteIfNeeded(argv[i]);
    }
}

const std::string& processCommandLine() { return commandLine; }

}  // namespace platform
