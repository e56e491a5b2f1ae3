/*
 * Gathers facts about the machine: processor, memory, Windows and DirectX versions and 16-bit
 * display modes, all asked of platform::systemProbe(). Timing the processor takes about a second,
 * so its result is cached in one shared record, filled either by the thread of
 * startCpuIdentification or by the first cpuIdentification call that finds it empty. A mutex
 * guards that record and the measuring flag; the thread object, the budgets and the modes lie
 * outside it. A started thread must be joined through finishCpuIdentification before the program
 * ends, because destroying a joinable std::thread terminates the process.
 */
#include "core/system_info.h"

#include "core/log_file.h"
#include "platform/clock.h"
#include "platform/system_probe.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace core {
namespace {

constexpr uint32_t kExtendedBase = 0x80000000u;
constexpr uint32_t kFeatureMmx = 1u << 23;
constexpr int32_t kTypeDualProcessor = 2;
// A long window keeps the millisecond clock's error small: 1 ms off in 1000 is 0.1 percent.
constexpr uint32_t kMeasureMs = 1000;
constexpr int64_t kBytesPerMegabyte = 1048576;
// Bytes set aside before any budget is worked out, about 23.8 of the megabytes above.
constexpr int64_t kSystemReserve = 25000000;

void copyName(CpuIdentification& id, const char* text) {
    std::snprintf(id.name, sizeof id.name, "%s", text);
}

// The 48-character brand string of extended leaves 2 to 4.
void readBrandString(platform::SystemProbe& probe, CpuIdentification& id) {
    char brand[48];
    for (uint32_t i = 0; i < 3; ++i) {
        const platform::CpuidRegisters r = probe.cpuid(kExtendedBase + 2 + i);
        const uint32_t words[4] = {r.eax, r.ebx, r.ecx, r.edx};
        for (int w = 0; w < 4; ++w) {
            // Each register holds four characters, lowest byte first. The last byte of the third
            // leaf lands at 2 * 16 + 3 * 4 + 3 = 47, the end of the array.
            for (int b = 0; b < 4; ++b) brand[i * 16 + w * 4 + b] = static_cast<char>((words[w] >> (8 * b)) & 0xff);
        }
    }
    // Copied as the processor gives it, padding blanks included; the name field must hold at least
    // 49 characters.
    std::memcpy(id.name, brand, sizeof brand);
    id.name[48] = '\0';  // the processor need not terminate it
}

// Leaf 2's cache descriptor bytes, lowest byte of each register first: 'C' when the first
// telling byte says there is no second-level cache (0x40), 'X' when it names a large cache
// (above 0x43), 0 when no byte tells.
char cacheKind(platform::SystemProbe& probe, uint32_t maxLeaf) {
    // A processor without this leaf gives 0, which leads olderIntelName to the plain names.
    if (maxLeaf < 2) return 0;
    const platform::CpuidRegisters r = probe.cpuid(2);
    for (uint32_t word : {r.eax, r.ebx, r.ecx, r.edx}) {
        for (int b = 0; b < 4; ++b) {
            const uint32_t descriptor = (word >> (8 * b)) & 0xff;
            // Bytes below 0x40 and from 0x41 to 0x43 decide nothing and the scan moves on: 0x01,
            // 0x43, 0x45 ends with 'X' at the third byte.
            if (descriptor == 0x40) return 'C';
            if (descriptor > 0x43) return 'X';
        }
    }
    return 0;
}

// The name of an Intel processor without a brand string, by family and model.
const char* olderIntelName(const CpuIdentification& id, uint32_t brandIndex, char cache) {
    const bool overdrive = id.type == 1;
    switch (id.family) {
    case 4:
        if (id.model == 4) return "486(TM) SL processor";
        if (id.model == 7) return "Write-Back Enhanced DX2(TM) processor";
        if (id.model == 8) return overdrive ? "DX4(TM) OverDrive(R) processor" : "DX4(TM) processor";
        break;
    case 5:
        if (overdrive) {
            if (id.model >= 1 && id.model <= 3) return "Pentium(R) OverDrive(R) processor";
            if (id.model == 4) return "Pentium(R) OverDrive(R) processor with MMX";
        } else {
            if (id.model == 1 || id.model == 2) return "Pentium(R) processor";
            if (id.model == 4) return "Pentium(R) processor with MMX";
        }
        break;
    case 6:
        if (id.model == 1) return "Pentium(R) Pro processor";
        if (id.model == 3) return overdrive ? "Pentium(R) II OverDrive(R) processor" : "Pentium(R) II processor";
        // Family and model alone cannot separate these three products, so the cache decides; the
        // models below with number 7 work the same way.
        if (id.model == 5 || id.model == 6) {
            if (cache == 'C') return "Celeron(TM) processor";
            if (cache == 'X') return "Pentium(R) II Xeon(TM) processor";
            return "Pentium(R) II processor";
        }
        if (id.model == 7) {
            if (cache == 'C') return "Celeron(TM) processor";
            if (cache == 'X') return "Pentium(R) III Xeon(TM) processor";
            return "Pentium(R) III processor";
        }
        // From here the brand index decides and the cache is ignored; an index outside 1 to 3 ends
        // at the unknown name.
        if (id.model > 7) {
            if (brandIndex == 1) return "Celeron(TM) processor";
            if (brandIndex == 2) return "Pentium(R) III processor";
            if (brandIndex == 3) return "Pentium(R) III Xeon(TM) processor";
        }
        break;
    default:
        break;
    }
    // Catches each combination without a name above, such as family 6 model 4, so the caller never
    // gets null.
    return "CPU ???";
}

// Waits until at least kMeasureMs have passed since startMs and gives the cycles per
// microsecond (MHz) counted meanwhile.
float measureClock(platform::SystemProbe& probe, uint32_t startMs, uint64_t startCycles) {
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to 0x100
    // gives 512.
    uint32_t elapsed = platform::timeGetTime() - startMs;
    // A clock that never moves must not hold the program forever.
    for (int tries = 0; elapsed < kMeasureMs && tries < 100000; ++tries) {
        // Sleeps only for what is left; if the clock shows that a sleep came back early, the loop
        // goes round again.
        platform::sleepMs(kMeasureMs - elapsed);
        elapsed = platform::timeGetTime() - startMs;
    }
    // Read right after the last clock reading, so that both spans end together.
    const uint64_t cycles = probe.timeStampCounter() - startCycles;
    if (elapsed == 0) return 0.0f;
    // Cycles per millisecond divided by 1000 are MHz: 2,400,000,000 cycles in 1000 ms give 2400.
    // The check above keeps a clock that stood still from causing a division by zero.
    return static_cast<float>(static_cast<double>(cycles) / (static_cast<double>(elapsed) * 1000.0));
}

// Guards identification and measuring but not the thread object, so calls that start, finish or
// forget an identification must not overlap on different threads.
std::mutex identificationLock;
std::condition_variable identificationDone;
CpuIdentification identification;
bool measuring = false;  // a measurement thread runs
std::thread measurement;
MemoryBudgets programBudgets;
SupportedModes programModes;

}  // namespace

// Blocks for about a second when the processor has a time stamp counter. It works on a local
// record only, so the measurement thread can run it without holding the lock.
CpuIdentification identifyCpu() {
    CpuIdentification id;
    platform::SystemProbe& probe = platform::systemProbe();
    // Set even when nothing can be learned, so that a processor without CPUID is not identified
    // anew on each request.
    id.filled = true;
    if (!probe.hasCpuid()) {
        copyName(id, "???");
        return id;
    }
    const bool counting = probe.hasTimeStampCounter();
    uint32_t startMs = 0;
    uint64_t startCycles = 0;
    if (counting) {
        // The start readings come before the CPUID queries, so the time those take counts towards
        // the second.
        startCycles = probe.timeStampCounter();
        startMs = platform::timeGetTime();
    }

    const platform::CpuidRegisters leaf0 = probe.cpuid(0);
    const uint32_t maxLeaf = leaf0.eax;
    char vendor[12];
    for (int b = 0; b < 4; ++b) {
        // The vendor text runs through EBX, EDX and ECX in that order, so ECX supplies the last
        // four characters.
        vendor[b] = static_cast<char>((leaf0.ebx >> (8 * b)) & 0xff);
        vendor[4 + b] = static_cast<char>((leaf0.edx >> (8 * b)) & 0xff);
        vendor[8 + b] = static_cast<char>((leaf0.ecx >> (8 * b)) & 0xff);
    }
    // Only the first letter from each register is compared: G, i, n of GenuineIntel, then A, e, c
    // of AuthenticAMD. Without a match the vendor keeps its initial value.
    if (vendor[0] == 'G' && vendor[4] == 'i' && vendor[8] == 'n') {
        id.vendor = kVendorIntel;
    } else if (vendor[0] == 'A' && vendor[4] == 'e' && vendor[8] == 'c') {
        id.vendor = kVendorAmd;
    }

    uint32_t basicFeatures = 0;
    uint32_t brandIndex = 0;
    if (maxLeaf >= 1) {
        const platform::CpuidRegisters leaf1 = probe.cpuid(1);
        // An eax of 0x0673 splits into stepping 3, model 7, family 6 and type 0. The extended
        // family and model bits are not added, so neither number exceeds 15.
        id.stepping = static_cast<int32_t>(leaf1.eax & 0xf);
        id.model = static_cast<int32_t>((leaf1.eax >> 4) & 0xf);
        id.family = static_cast<int32_t>((leaf1.eax >> 8) & 0xf);
        id.type = static_cast<int32_t>((leaf1.eax >> 12) & 0x3);
        basicFeatures = leaf1.edx;
        brandIndex = leaf1.ebx & 0xff;
    }
    // The basic word is the fallback; where the extended leaf exists, its word replaces this one
    // completely.
    id.featureWord = basicFeatures;
    const uint32_t maxExtended = probe.cpuid(kExtendedBase).eax;
    if (maxExtended >= kExtendedBase + 1) id.featureWord = probe.cpuid(kExtendedBase + 1).edx;
    // Intel's extended feature word has no MMX bit, so the basic word counts as well.
    id.mmx = ((basicFeatures | id.featureWord) & kFeatureMmx) != 0;

    // The string spans three leaves, so the last of them must be available.
    const bool hasBrand = maxExtended >= kExtendedBase + 4;
    if (id.vendor == kVendorOther) {
        copyName(id, "???");
    } else if (hasBrand) {
        readBrandString(probe, id);
    } else if (id.vendor == kVendorIntel) {
        copyName(id, olderIntelName(id, brandIndex, cacheKind(probe, maxLeaf)));
    } else {
        copyName(id, "CPU ???");  // a processor without a brand string
    }

    // Comes last because it waits out the rest of the second; without a counter the clock keeps
    // its initial value.
    if (counting) id.clock = measureClock(probe, startMs, startCycles);
    return id;
}

// Measures while holding the lock if nothing is cached, so a second caller waits and finds the
// result instead of measuring again. The reference outlives the lock and names the shared record,
// which forgetCpuIdentification resets.
const CpuIdentification& cpuIdentification() {
    std::unique_lock<std::mutex> hold(identificationLock);
    // The predicate is tested before sleeping, so a thread that finished earlier is not waited
    // for.
    identificationDone.wait(hold, [] { return !measuring; });
    if (!identification.filled) identification = identifyCpu();
    return identification;
}

void forgetCpuIdentification() {
    // Joined before the lock is taken: the thread needs that lock to deliver its result, and
    // joining while holding it would deadlock.
    finishCpuIdentification();
    std::lock_guard<std::mutex> hold(identificationLock);
    identification = CpuIdentification{};
}

// Returns without calling whenDone if a result is already cached. Otherwise whenDone runs on the
// measurement thread, so it must not call finishCpuIdentification: a thread cannot join itself.
void startCpuIdentification(void (*whenDone)()) {
    // Assigning over a joinable std::thread terminates the process, so an earlier thread is joined
    // first, even if its work is done.
    finishCpuIdentification();
    {
        std::lock_guard<std::mutex> hold(identificationLock);
        if (identification.filled) return;
        // Raised before the thread exists, so a cpuIdentification call made right afterwards waits
        // for it instead of measuring as well.
        measuring = true;
    }
    measurement = std::thread([whenDone] {
        // Runs outside the lock, so cpuIdentificationRunning can answer during the measurement.
        const CpuIdentification measured = identifyCpu();
        {
            std::lock_guard<std::mutex> hold(identificationLock);
            identification = measured;
            measuring = false;
        }
        identificationDone.notify_all();
        // By now the flag is down and the lock free, so the routine may itself call
        // cpuIdentification.
        if (whenDone) whenDone();
    });
}

// False does not mean that a result exists: it is also the answer before any start.
bool cpuIdentificationRunning() {
    std::lock_guard<std::mutex> hold(identificationLock);
    return measuring;
}

// Waits for the whenDone routine too, as that runs on the same thread; does nothing if no thread
// is left to join.
void finishCpuIdentification() {
    if (measurement.joinable()) measurement.join();
}

std::string speedLabel(int32_t megahertz) {
    struct Label {
        int32_t bound;
        const char* text;
    };
    // The bounds must stay in rising order and are exclusive: 398 gives "400 MHz", while 410
    // already gives "433 MHz". From 2025 on the number itself is formatted, so 2394 gives "2.4
    // GHz".
    static constexpr Label kLabels[] = {
        {55, "50 MHz"},    {70, "66 MHz"},    {80, "75 MHz"},    {95, "90 MHz"},    {110, "100 MHz"},
        {140, "133 MHz"},  {160, "150 MHz"},  {175, "166 MHz"},  {210, "200 MHz"},  {240, "233 MHz"},
        {260, "250 MHz"},  {275, "266 MHz"},  {310, "300 MHz"},  {340, "333 MHz"},  {360, "350 MHz"},
        {375, "366 MHz"},  {410, "400 MHz"},  {440, "433 MHz"},  {460, "450 MHz"},  {475, "466 MHz"},
        {510, "500 MHz"},  {540, "533 MHz"},  {560, "550 MHz"},  {575, "566 MHz"},  {610, "600 MHz"},
        {640, "633 MHz"},  {660, "650 MHz"},  {675, "666 MHz"},  {710, "700 MHz"},  {740, "733 MHz"},
        {760, "750 MHz"},  {775, "766 MHz"},  {810, "800 MHz"},  {840, "833 MHz"},  {860, "850 MHz"},
        {875, "866 MHz"},  {910, "900 MHz"},  {940, "933 MHz"},  {960, "950 MHz"},  {975, "966 MHz"},
        {1025, "1.0 GHz"}, {1125, "1.1 GHz"}, {1225, "1.2 GHz"}, {1325, "1.3 GHz"}, {1425, "1.4 GHz"},
        {1525, "1.5 GHz"}, {1625, "1.6 GHz"}, {1725, "1.7 GHz"}, {1825, "1.8 GHz"}, {1925, "1.9 GHz"},
        {2025, "2.0 GHz"},
    };
    for (const Label& label : kLabels) {
        if (megahertz < label.bound) return label.text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GHz", megahertz * 0.001);
    return text;
}

std::string operatingSystemName(uint32_t platformId, uint32_t major, uint32_t minor, const std::string& ownName) {
    struct Name {
        uint32_t platformId, major, minor;
        const char* text;
    };
    static constexpr Name kNames[] = {
        {2, 3, 51, "Windows NT 3.51"}, {2, 4, 0, "Windows NT 4.0"}, {2, 5, 0, "Windows 2000"},
        {2, 5, 1, "Windows XP"},       {2, 6, 0, "Windows Vista"},  {2, 6, 1, "Windows 7"},
        {1, 4, 0, "Windows 95"},       {1, 4, 10, "Windows 98"},    {1, 4, 90, "Windows ME"},
    };
    if (platformId != 1 && platformId != 2) return ownName;
    for (const Name& name : kNames) {
        if (name.platformId == platformId && name.major == major && name.minor == minor) return name.text;
    }
    // An unlisted version of platform 1 or 2 gives an empty text and not ownName, so callers must
    // expect one.
    return {};
}

int32_t memoryMegabytes(uint64_t physicalBytes) {
    const uint64_t megabytes = physicalBytes / kBytesPerMegabyte;
    // Rounds up to a multiple of 16: 510 becomes 525 / 16 * 16 = 512, and 512 stays 512.
    const uint64_t rounded = (megabytes + 15) / 16 * 16;
    // The largest multiple of 16 that a signed 32-bit number holds, 2147483632.
    constexpr uint64_t kLargest = (std::numeric_limits<int32_t>::max() / 16) * 16;
    return static_cast<int32_t>(std::min(rounded, kLargest));
}

// Needs three dots and skips the first part: "4.09.00.0904" gives 9, 0, 904 and "DirectX 9.0". The
// outputs are cleared first, so a refused text leaves zeros and an empty string.
bool parseDirectXVersion(const std::string& versionText, int32_t numbers[3], std::string& text) {
    numbers[0] = numbers[1] = numbers[2] = 0;
    text.clear();
    const std::string version = versionText.substr(0, 63);  // the value holds at most 64 bytes
    const size_t first = version.find('.');
    // A missing dot passes npos on through the later searches, so testing the third one covers all
    // of them.
    const size_t second = first == std::string::npos ? first : version.find('.', first + 1);
    const size_t third = second == std::string::npos ? second : version.find('.', second + 1);
    if (third == std::string::npos) return false;
    // The digits from begin up to end as a number; false for none or too many.
    auto number = [&](size_t begin, size_t end, int32_t& out) {
        // Nine digits at most, because any such number fits in 32 signed bits.
        if (end <= begin || end - begin > 9) return false;
        int32_t value = 0;
        for (size_t i = begin; i < end; ++i) {
            if (version[i] < '0' || version[i] > '9') return false;
            value = value * 10 + (version[i] - '0');
        }
        out = value;
        return true;
    };
    int32_t major = 0, minor = 0, build = 0;
    if (!number(first + 1, second, major) || !number(second + 1, third, minor)) return false;
    size_t buildEnd = third + 1;
    while (buildEnd < version.size() && version[buildEnd] >= '0' && version[buildEnd] <= '9') ++buildEnd;
    // The answer is ignored on purpose: an empty or overlong build stays 0 and the version still
    // counts as read.
    number(third + 1, buildEnd, build);
    numbers[0] = major;
    numbers[1] = minor;
    numbers[2] = build;
    char formatted[40];
    std::snprintf(formatted, sizeof formatted, "DirectX %d.%d", major, minor);
    text = formatted;
    return true;
}

SystemInfo::SystemInfo() : SystemInfo(true) {}

SystemInfo::SystemInfo(bool waitForMeasurement) {
    platform::SystemProbe& probe = platform::systemProbe();
    // Without waiting, a running measurement leaves the processor fields at their initial values.
    // If none is running and nothing is cached, the call below still measures here and takes its
    // second.
    measured = waitForMeasurement || !cpuIdentificationRunning();
    if (measured) {
        const CpuIdentification& cpu = cpuIdentification();
        cpuType = cpu.name;
        // A counter that ran backwards or wildly must not overflow the figure.
        cpuMegahertz = static_cast<int32_t>(std::clamp(cpu.clock, 0.0f, 2.0e9f));
        cpuFamily = cpu.family;
        dual = cpu.type == kTypeDualProcessor;
        mmx = cpu.mmx;
        const char* prefix = cpu.vendor == kVendorIntel ? "Intel " : cpu.vendor == kVendorAmd ? "AMD " : "";
        cpuSpeed = prefix + speedLabel(cpuMegahertz);
    }
    // The processor's own type field no longer tells: a machine with several processors counts.
    processors = std::max(probe.processorCount(), 1);
    // Stands outside the block above, so it works without processor data; it can set the flag but
    // does not clear it.
    if (processors > 1) dual = true;
    memory = memoryMegabytes(probe.totalPhysicalMemory());
    const platform::OsVersion os = probe.osVersion();
    osMajor = os.major;
    osMinor = os.minor;
    osName = operatingSystemName(os.platformId, os.major, os.minor, os.name);
    parseDirectXVersion(probe.graphicsVersionText(), directX, directXText);
}

void getSystemSummary(int32_t& family, int32_t& megahertz, bool& mmx) {
    // Builds the full record, so this call may wait for a running measurement or make one.
    const SystemInfo info;
    family = info.cpuFamily;
    megahertz = info.cpuMegahertz;
    mmx = info.mmx;
}

MemoryBudgets memoryBudgetsFor(uint64_t physicalBytes) {
    // The budgets are signed 32-bit byte counts: larger machines count as 2 GB.
    const int64_t total = static_cast<int64_t>(
        std::min<uint64_t>(physicalBytes, static_cast<uint64_t>(std::numeric_limits<int32_t>::max())));
    // Signed, because a machine smaller than the reserve gives a negative number, which lands in
    // the first step. With 64 MB, 67108864 - 25000000 leaves 40 whole megabytes, so the view
    // budget is 16 MB and the sprites get the remaining 25331648 bytes.
    const int64_t m = (total - kSystemReserve) / kBytesPerMegabyte;
    int64_t viewMegabytes = 40;
    if (m < 16) {
        viewMegabytes = 8;
    } else if (m < 24) {
        viewMegabytes = 12;
    } else if (m < 32) {
        viewMegabytes = 14;
    } else if (m < 50) {
        viewMegabytes = 16;
    } else if (m < 100) {
        viewMegabytes = 24;
    } else if (m < 200) {
        viewMegabytes = 30;
    }
    MemoryBudgets budgets;
    budgets.viewBudget = static_cast<int32_t>(viewMegabytes * kBytesPerMegabyte);
    // A small machine gets no sprite memory rather than a negative budget.
    budgets.spriteBudget = static_cast<int32_t>(std::max<int64_t>(0, total - budgets.viewBudget - kSystemReserve));
    return budgets;
}

void setupMemoryBudgets() { programBudgets = memoryBudgetsFor(platform::systemProbe().totalPhysicalMemory()); }

const MemoryBudgets& memoryBudgets() { return programBudgets; }

SupportedModes& supportedModes() { return programModes; }

void reportGraphicsAdapter(SupportedModes& modes, LogFile& log) {
    // Cleared before the probe is asked, so a failed query leaves no mode marked from an earlier
    // report.
    std::fill(std::begin(modes.mode), std::end(modes.mode), false);
    platform::AdapterInfo adapter;
    if (!platform::systemProbe().graphicsAdapter(adapter)) return;
    log.logControl(kLogSeparator);
    logPrintf(log, "Graphics Adapter: %s", adapter.description.c_str());
    logPrintf(log, " Graphics Driver: %s", adapter.driver.c_str());
    logPrintf(log, "         Version: %d.%d.%d.%d", adapter.driverVersion[0], adapter.driverVersion[1],
              adapter.driverVersion[2], adapter.driverVersion[3]);
    struct Size {
        int width, height;
    };
    // The position of a size is its index in modes.mode, so the order must not change.
    static constexpr Size kSizes[5] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    struct Format {
        platform::AdapterFormat format;
        const char* name;
    };
    static constexpr Format kFormats[3] = {{platform::AdapterFormat::R5G6B5, "565"},
                                           {platform::AdapterFormat::X1R5G5B5, "555"},
                                           {platform::AdapterFormat::A1R5G5B5, "A555"}};
    // Formats form the outer loop, so the log lists the modes grouped by format. One matching
    // format is enough to mark a size, and a size offered at several refresh rates is logged once
    // for each.
    for (const Format& format : kFormats) {
        for (const platform::AdapterMode& mode : adapter.modes) {
            if (mode.format != format.format) continue;
            for (int i = 0; i < 5; ++i) {
                if (mode.width != kSizes[i].width || mode.height != kSizes[i].height) continue;
                modes.mode[i] = true;
                logPrintf(log, "  Supported Mode: %dx%dx16 (%dHz) (%s)", mode.width, mode.height, mode.refreshRate,
                          format.name);
            }
        }
    }
    log.logControl(kLogSeparator);
}

void reportGraphicsAdapter(SupportedModes& modes) { reportGraphicsAdapter(modes, startupLog()); }

}  // namespace core
