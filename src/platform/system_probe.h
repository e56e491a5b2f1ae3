#pragma once
// What the machine says about itself: processor identification and time-stamp counter,
// physical memory, operating system version, the graphics interface version text and the
// graphics adapter with its display modes. Tests replace the probe with their own.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct CpuidRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

struct OsVersion {
    uint32_t platformId = 0;  // 1 = the 9x family, 2 = the NT family, 0 = another system
    uint32_t major = 0;
    uint32_t minor = 0;
    std::string name;         // the system's own name and release, for another system
};

enum class AdapterFormat { R5G6B5, X1R5G5B5, A1R5G5B5 };

struct AdapterMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    AdapterFormat format = AdapterFormat::R5G6B5;
};

struct AdapterInfo {
    std::string description;
    std::string driver;
    uint16_t driverVersion[4] = {0, 0, 0, 0};  // high to low
    std::vector<AdapterMode> modes;
};

class SystemProbe {
public:
    virtual ~SystemProbe() = default;
    virtual bool hasCpuid() = 0;
    virtual CpuidRegisters cpuid(uint32_t leaf) = 0;
    virtual bool hasTimeStampCounter() = 0;
    virtual uint64_t timeStampCounter() = 0;
    virtual uint64_t totalPhysicalMemory() = 0;  // bytes
    virtual uint64_t availablePhysicalMemory() = 0;
    // Processors the system runs the program on (1 when it cannot tell).
    virtual int processorCount() { return 1; }
    virtual OsVersion osVersion() = 0;
    // The installed graphics interface's version text ("4.09.00.0904" style); empty if none.
    virtual std::string graphicsVersionText() = 0;
    // False when no graphics adapter can be queried.
    virtual bool graphicsAdapter(AdapterInfo& out) = 0;
};

SystemProbe& systemProbe();
void setSystemProbe(SystemProbe* replacement);  // null restores the real probe

// The real probe's adapter query can be supplied by the display backend once it exists.
using AdapterQuery = bool (*)(AdapterInfo& out);
void setAdapterQuery(AdapterQuery query);

// The standard display sizes (640x480, 800x600, 1024x768, 1280x1024, 1600x1200) that fit a
// desktop of the given size, smallest first (refresh rate 0, format 5-6-5).
std::vector<AdapterMode> standardModesWithin(int desktopWidth, int desktopHeight);

// The process command line as one string: the program's full path in quotes, then the
// arguments separated by blanks (arguments holding blanks in quotes).
void setProcessArguments(int argc, const char* const* argv);
const std::string& processCommandLine();

}  // namespace platform
