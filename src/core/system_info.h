#pragma once
// The system report: processor, clock, memory, operating system and graphics interface version,
// the memory budgets derived from the installed memory, and the graphics adapter report.
#include <cstdint>
#include <string>

namespace core {

class LogFile;

enum CpuVendor : int32_t { kVendorOther = 0, kVendorIntel = 1, kVendorAmd = 2 };

// What the processor says about itself, measured once per process.
struct CpuIdentification {
    char name[49] = {};  // 48 characters and the terminator
    int32_t vendor = kVendorOther;
    int32_t family = 0;
    int32_t model = 0;
    int32_t stepping = 0;
    int32_t type = 0;
    uint32_t featureWord = 0;
    float clock = 0.0f;  // measured MHz
    bool mmx = false;
    bool filled = false;
};

// Identifies the processor through the system probe and measures its clock with the time-stamp
// counter over at least 1000 ms of the process clock (sleeping meanwhile).
CpuIdentification identifyCpu();
// The identification of this process, made by the first call (or waited for while a measurement
// started below runs).
const CpuIdentification& cpuIdentification();
// Forgets it, so that the next call identifies again (tests with their own probe use it).
void forgetCpuIdentification();
// Starts the identification on a thread of its own, so that its second of measuring overlaps
// the program's start-up; the routine (if any) runs on that thread once it is done.
void startCpuIdentification(void (*whenDone)());
// True while a measurement started above runs.
bool cpuIdentificationRunning();
// Waits for a measurement started above to end.
void finishCpuIdentification();

// The nominal clock-rate label of a measured speed in MHz ("75 MHz", "1.1 GHz", "2.5 GHz").
std::string speedLabel(int32_t megahertz);
// The operating system's name by platform and version; for a platform outside the table the
// system's own name, for an unknown version of a known platform the empty text.
std::string operatingSystemName(uint32_t platformId, uint32_t major, uint32_t minor, const std::string& ownName);
// Installed memory in MB rounded up to a multiple of 16.
int32_t memoryMegabytes(uint64_t physicalBytes);
// "DirectX %d.%d" from the version text ("4.09.00.0904" gives "DirectX 9.0"); false and the
// numbers zero when the text is not of that form.
bool parseDirectXVersion(const std::string& versionText, int32_t numbers[3], std::string& text);

class SystemInfo {
public:
    SystemInfo();  // gathers the report (waiting for a running processor measurement)
    // Gathers the report without waiting: while the processor is still being measured its type
    // and speed are left empty and measured is false.
    explicit SystemInfo(bool waitForMeasurement);
    virtual ~SystemInfo() = default;

    std::string cpuType;
    std::string cpuSpeed;  // "Intel ", "AMD " or nothing, then the speed label
    int32_t cpuMegahertz = 0;
    int32_t cpuFamily = 0;
    bool dual = false;  // the processor reports the dual-processor type, or the system has several
    int32_t processors = 1;
    bool mmx = false;
    int32_t memory = 0;  // MB, rounded up to a multiple of 16
    uint32_t osMajor = 0;
    uint32_t osMinor = 0;
    std::string osName;
    int32_t directX[3] = {0, 0, 0};  // major, minor and the part after the third dot
    std::string directXText;
    bool measured = true;
};

// The CPU family, measured MHz and MMX flag of a fresh SystemInfo.
void getSystemSummary(int32_t& family, int32_t& megahertz, bool& mmx);

// Byte budgets read by the display and game set-up.
struct MemoryBudgets {
    int32_t frontEndGraphicsCache = 18000000;
    int32_t inGameGraphicsCache = 9000000;
    int32_t viewBudget = 8388608;
    int32_t spriteBudget = 0;
};

// The budgets for a machine with the given physical memory in bytes.
MemoryBudgets memoryBudgetsFor(uint64_t physicalBytes);
// Sets the program's budgets from the installed memory (start-up phase two).
void setupMemoryBudgets();
const MemoryBudgets& memoryBudgets();

// Flags for the 16-bit modes 640x480, 800x600, 1024x768, 1280x1024 and 1600x1200.
struct SupportedModes {
    bool mode[5] = {true, true, true, true, true};
};
SupportedModes& supportedModes();

// Writes the adapter report to the log (the start-up log by default) and fills the five flags;
// without an adapter nothing is logged and every flag is false.
void reportGraphicsAdapter(SupportedModes& modes, LogFile& log);
void reportGraphicsAdapter(SupportedModes& modes);

}  // namespace core
