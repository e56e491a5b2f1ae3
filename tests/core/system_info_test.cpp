/*
 * Runs the speed, memory, operating system, DirectX, processor and adapter code with made-up
 * machines. The plain conversions, such as speedLabel and memoryBudgetsFor, are checked straight
 * from tables. The rest goes through SystemFixture, whose probe supplies CPUID leaves, counter
 * speed, memory and adapter data, and whose clock shows how long a measurement took. A test has to
 * set the probe before the first SystemInfo, because the processor identification is kept and
 * later probe changes no longer reach it. The adapter tests compare the lines added to a log file.
 */
#include "core/system_info.h"

#include "core/log_file.h"
#include "support/fake_system_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::SystemFixture;

constexpr uint64_t kMiB = 1048576;

TEST(SpeedLabel, FirstBoundAboveTheMeasuredSpeed) {
    // A label holds up to an exclusive bound: 54 still reads 50 MHz and 55 moves on to 66 MHz.
    // Above 1 GHz the bounds lie halfway between tenths, so 1025 to 1124 all read 1.1 GHz and 1125
    // starts 1.2 GHz.
    const struct {
        int32_t megahertz;
        const char* label;
    } cases[] = {
        {0, "50 MHz"},       {54, "50 MHz"},      {55, "66 MHz"},      {333, "333 MHz"},   {974, "966 MHz"},
        {975, "1.0 GHz"},    {1024, "1.0 GHz"},   {1025, "1.1 GHz"},   {1030, "1.1 GHz"},  {1124, "1.1 GHz"},
        {1125, "1.2 GHz"},   {1999, "2.0 GHz"},   {2024, "2.0 GHz"},   {2500, "2.5 GHz"},  {3192, "3.2 GHz"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::speedLabel(c.megahertz), c.label) << c.megahertz;
}

TEST(MemoryMegabytes, RoundsUpToSixteenAndKeepsLargeMachinesReal) {
    // The size is cut to whole megabytes, rounded up to a multiple of 16 and capped to fit 32
    // signed bits. For example, 257 becomes 17 x 16 = 272, while 2^62 bytes would be 2^42
    // megabytes and stops at 2^31 - 16.
    const struct {
        uint64_t bytes;
        int32_t megabytes;
    } cases[] = {
        {0, 0},
        {255 * kMiB, 256},
        {255 * kMiB + kMiB - 1, 256},  // parts of a megabyte are dropped before rounding
        {256 * kMiB, 256},
        {257 * kMiB, 272},
        {3ull * 1024 * kMiB, 3072},           // above 2 GB: no negative size
        {64ull * 1024 * kMiB - kMiB, 65536},
        {1ull << 62, 2147483632},             // the largest multiple of 16 that fits
    };
    for (const auto& c : cases) EXPECT_EQ(core::memoryMegabytes(c.bytes), c.megabytes) << c.bytes;
}

TEST(MemoryBudgets, ViewBudgetByMemoryAndTheRestForSprites) {
    // The rows follow one sum: memory, capped at 2^31 - 1, minus the view budget minus 25000000
    // gives the sprite budget, with zero as the floor. For 64 MB that is 67108864 - 16777216 -
    // 25000000 = 25331648. The m in the row notes is the whole megabytes left after the 25000000:
    // 41777216 leaves exactly 16, and one byte less leaves 15 and the smaller view budget.
    const struct {
        uint64_t bytes;
        int32_t view;
        int32_t sprite;
    } cases[] = {
        {16 * kMiB, 8388608, 0},                          // too small: no negative sprite budget
        {32 * kMiB, 8388608, 165824},
        {41777215, 8388608, 8388607},                     // m = 15
        {41777216, 12582912, 4194304},                    // m = 16
        {40 * kMiB, 12582912, 4360128},
        {48 * kMiB, 14680064, 10651584},
        {64 * kMiB, 16777216, 25331648},
        {96 * kMiB, 25165824, 50497472},
        {128 * kMiB, 31457280, 77760448},
        {256 * kMiB, 41943040, 201492416},
        {2147483647, 41943040, 2080540607},
        {4ull * 1024 * kMiB, 41943040, 2080540607},       // counted as 2 GB, not as a negative size
        {64ull * 1024 * kMiB, 41943040, 2080540607},
    };
    for (const auto& c : cases) {
        const core::MemoryBudgets budgets = core::memoryBudgetsFor(c.bytes);
        EXPECT_EQ(budgets.viewBudget, c.view) << c.bytes;
        EXPECT_EQ(budgets.spriteBudget, c.sprite) << c.bytes;
        // The two graphics caches do not depend on the memory size.
        EXPECT_EQ(budgets.frontEndGraphicsCache, 18000000);
        EXPECT_EQ(budgets.inGameGraphicsCache, 9000000);
    }
}

TEST(MemoryBudgets, SetUpFromTheInstalledMemory) {
    SystemFixture machine;
    // 6 GB does not fit a signed 32-bit size, so the budgets must equal those of a 2 GB machine.
    machine.probe.memory = 6ull * 1024 * kMiB;
    core::setupMemoryBudgets();
    EXPECT_EQ(core::memoryBudgets().viewBudget, 41943040);
    EXPECT_EQ(core::memoryBudgets().spriteBudget, 2080540607);
    // A second setup replaces the stored budgets instead of keeping the first result.
    machine.probe.memory = 64 * kMiB;
    core::setupMemoryBudgets();
    EXPECT_EQ(core::memoryBudgets().spriteBudget, 25331648);
}

TEST(OperatingSystemName, ByPlatformAndVersion) {
    // For platform ids 1 and 2 the version pair must match exactly; an unlisted pair such as 6.2
    // gives an empty name, not the nearest one. For ids 0 and 3 the description passed in comes
    // back unchanged, whatever the version numbers say.
    const struct {
        uint32_t platformId, major, minor;
        const char* name;
    } cases[] = {
        {2, 3, 51, "Windows NT 3.51"}, {2, 4, 0, "Windows NT 4.0"}, {2, 5, 0, "Windows 2000"},
        {2, 5, 1, "Windows XP"},       {2, 6, 0, "Windows Vista"},  {2, 6, 1, "Windows 7"},
        {1, 4, 0, "Windows 95"},       {1, 4, 10, "Windows 98"},    {1, 4, 90, "Windows ME"},
        {2, 6, 2, ""},                 {1, 4, 1, ""},               {2, 4, 10, ""},
        {0, 6, 1, "Linux 6.1.0"},      {3, 5, 1, "Linux 6.1.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::operatingSystemName(c.platformId, c.major, c.minor, "Linux 6.1.0"), c.name)
            << c.platformId << " " << c.major << "." << c.minor;
    }
}

TEST(DirectXVersion, NumbersBetweenTheDots) {
    // The leading field is skipped and the next three become major, minor and build, so
    // 4.09.00.0904 gives 9, 0 and 904. Three dots are required: 4.09.00 fails, whereas 4.10.2.
    // passes with an empty build read as 0. An empty or non-numeric major field fails too.
    const struct {
        std::string version;
        const char* text;
        int32_t major, minor, build;
    } cases[] = {
        {"4.09.00.0904", "DirectX 9.0", 9, 0, 904},
        {"4.08.01.0881", "DirectX 8.1", 8, 1, 881},
        {"4.10.2.", "DirectX 10.2", 10, 2, 0},
        {"4.09.00", "", 0, 0, 0},
        {"", "", 0, 0, 0},
        {"4..00.0904", "", 0, 0, 0},
        {"4.x9.00.0904", "", 0, 0, 0},
        {"4.99999999999.00.1", "", 0, 0, 0},                 // too many digits to be a version
        {std::string(70, '4') + ".09.00.0904", "", 0, 0, 0},  // the dots lie past the 64-byte value
    };
    for (const auto& c : cases) {
        // The outputs start with leftovers, so a rejected version has to clear them rather than
        // leave them alone.
        int32_t numbers[3] = {-1, -1, -1};
        std::string text = "stale";
        // The call must return true exactly in the rows that expect a text.
        EXPECT_EQ(core::parseDirectXVersion(c.version, numbers, text), *c.text != '\0') << c.version;
        EXPECT_EQ(text, c.text) << c.version;
        EXPECT_EQ(numbers[0], c.major);
        EXPECT_EQ(numbers[1], c.minor);
        EXPECT_EQ(numbers[2], c.build);
    }
}

// One processor as CPUID would describe it, with the name expected for it. The type is 1 in the
// rows that expect an OverDrive name.
struct CpuCase {
    const char* vendor;
    uint32_t maxLeaf;
    uint32_t maxExtended;
    uint32_t family, model, type, brandIndex;
    // The registers are searched byte by byte: 0x03024001 contains the descriptor 0x40, which
    // turns a Pentium II into a Celeron, while 0x44 or 0x45 makes a Xeon. The low byte of EAX is a
    // count by the CPUID definition, not a descriptor.
    uint32_t cacheEax, cacheEdx;  // leaf 2 descriptor bytes
    const char* name;
};

TEST(CpuIdentification, NamesFromTheIdentificationLeaves) {
    // The brand text occupies extended leaves 0x80000002 to 0x80000004, so it is complete only if
    // the highest extended leaf reaches this value.
    constexpr uint32_t kBrand = 0x80000004u;
    const CpuCase cases[] = {
        {"GenuineIntel", 2, kBrand, 15, 2, 0, 0, 0, 0, "Brand Text Processor"},
        {"AuthenticAMD", 1, kBrand, 6, 8, 0, 0, 0, 0, "Brand Text Processor"},
        {"AuthenticAMD", 1, 0x80000001u, 5, 8, 0, 0, 0, 0, "CPU ???"},  // no brand leaves to read
        {"CyrixInstead", 1, kBrand, 5, 4, 0, 0, 0, 0, "???"},
        {"GenuineIntel", 1, 0, 4, 4, 0, 0, 0, 0, "486(TM) SL processor"},
        {"GenuineIntel", 1, 0, 4, 7, 0, 0, 0, 0, "Write-Back Enhanced DX2(TM) processor"},
        {"GenuineIntel", 1, 0, 4, 8, 1, 0, 0, 0, "DX4(TM) OverDrive(R) processor"},
        {"GenuineIntel", 1, 0, 4, 8, 0, 0, 0, 0, "DX4(TM) processor"},
        {"GenuineIntel", 1, 0, 5, 2, 0, 0, 0, 0, "Pentium(R) processor"},
        {"GenuineIntel", 1, 0, 5, 4, 0, 0, 0, 0, "Pentium(R) processor with MMX"},
        {"GenuineIntel", 1, 0, 5, 3, 1, 0, 0, 0, "Pentium(R) OverDrive(R) processor"},
        {"GenuineIntel", 1, 0, 5, 4, 1, 0, 0, 0, "Pentium(R) OverDrive(R) processor with MMX"},
        {"GenuineIntel", 1, 0, 5, 3, 0, 0, 0, 0, "CPU ???"},
        {"GenuineIntel", 1, 0, 6, 1, 0, 0, 0, 0, "Pentium(R) Pro processor"},
        {"GenuineIntel", 1, 0, 6, 3, 0, 0, 0, 0, "Pentium(R) II processor"},
        {"GenuineIntel", 1, 0, 6, 3, 1, 0, 0, 0, "Pentium(R) II OverDrive(R) processor"},
        {"GenuineIntel", 2, 0, 6, 5, 0, 0, 0x03020101, 0x0c040843, "Pentium(R) II processor"},
        {"GenuineIntel", 2, 0, 6, 5, 0, 0, 0x03024001, 0, "Celeron(TM) processor"},
        {"GenuineIntel", 2, 0, 6, 6, 0, 0, 0x03020101, 0x00000044, "Pentium(R) II Xeon(TM) processor"},
        {"GenuineIntel", 2, 0, 6, 6, 0, 0, 0x03024401, 0x00000040, "Pentium(R) II Xeon(TM) processor"},  // first wins
        {"GenuineIntel", 1, 0, 6, 5, 0, 0, 0x03024001, 0, "Pentium(R) II processor"},  // no leaf 2 to read
        {"GenuineIntel", 2, 0, 6, 7, 0, 0, 0x03020101, 0, "Pentium(R) III processor"},
        {"GenuineIntel", 2, 0, 6, 7, 0, 0, 0x40020101, 0, "Celeron(TM) processor"},
        {"GenuineIntel", 2, 0, 6, 7, 0, 0, 0x03020101, 0x00450000, "Pentium(R) III Xeon(TM) processor"},
        {"GenuineIntel", 1, 0, 6, 8, 0, 1, 0, 0, "Celeron(TM) processor"},
        {"GenuineIntel", 1, 0, 6, 8, 0, 2, 0, 0, "Pentium(R) III processor"},
        {"GenuineIntel", 1, 0, 6, 11, 0, 3, 0, 0, "Pentium(R) III Xeon(TM) processor"},
        {"GenuineIntel", 1, 0, 6, 8, 0, 4, 0, 0, "CPU ???"},
        {"GenuineIntel", 1, 0, 15, 2, 0, 0, 0, 0, "CPU ???"},
    };
    for (const CpuCase& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " " + std::to_string(c.family) + "/" + std::to_string(c.model) +
                     " -> " + c.name);
        SystemFixture machine;
        // Drops the leaves the fixture starts with, so that only values from this row can
        // influence the name.
        machine.probe.leaves.clear();
        machine.probe.setVendor(c.vendor, c.maxLeaf, c.maxExtended);
        machine.probe.setSignature(c.family, c.model, 3, c.type, c.brandIndex);
        // Leaf 2 is filled even when maxLeaf is 1. The row with the Celeron descriptor and maxLeaf
        // 1 passes only if the highest leaf is checked before reading.
        machine.probe.leaves[2].eax = c.cacheEax;
        machine.probe.leaves[2].edx = c.cacheEdx;
        // The brand text is present in every row, so rows with a low maxExtended would show it if
        // the limit were ignored.
        machine.probe.setBrand("Brand Text Processor");
        const core::CpuIdentification id = core::identifyCpu();
        EXPECT_STREQ(id.name, c.name);
        EXPECT_EQ(id.family, static_cast<int32_t>(c.family));
        EXPECT_EQ(id.model, static_cast<int32_t>(c.model));
        EXPECT_EQ(id.stepping, 3);
        EXPECT_EQ(id.type, static_cast<int32_t>(c.type));
    }
}

TEST(CpuIdentification, WithoutTheInstructionTheNameIsUnknownAndNothingIsMeasured) {
    SystemFixture machine;
    machine.probe.cpuidPresent = false;
    // A speed measurement moves this clock, so an unchanged reading proves that none was started.
    const uint32_t before = machine.clock.milliseconds();
    const core::CpuIdentification id = core::identifyCpu();
    EXPECT_STREQ(id.name, "???");
    EXPECT_EQ(id.clock, 0.0f);
    EXPECT_EQ(machine.clock.milliseconds(), before);
}

TEST(CpuIdentification, BrandStringOfAllFortyEightCharactersIsTerminated) {
    SystemFixture machine;
    // 48 characters are three leaves of 16 bytes. They leave no room for a terminator from the
    // processor, so the name buffer has to supply its own.
    const std::string brand(48, 'B');
    machine.probe.setBrand(brand);
    EXPECT_EQ(std::string(core::identifyCpu().name), brand);
}

TEST(CpuIdentification, FeatureWordAndMmx) {
    // The feature word is the extended one if the extended leaf exists and the basic one
    // otherwise. MMX is bit 23: for Intel it is taken from the basic word even when the feature
    // word is the extended one, while for AMD the bit in the extended word is enough.
    const struct {
        const char* vendor;
        uint32_t maxExtended;
        uint32_t basic, extended;
        uint32_t featureWord;
        bool mmx;
    } cases[] = {
        {"GenuineIntel", 0x80000004u, 1u << 23, 1u << 29, 1u << 29, true},  // Intel's extended word has no MMX bit
        {"GenuineIntel", 0, 1u << 23, 1u << 29, 1u << 23, true},
        {"GenuineIntel", 0x80000004u, 0, 1u << 29, 1u << 29, false},
        {"AuthenticAMD", 0x80000004u, 0, 1u << 23 | 1u << 31, 1u << 23 | 1u << 31, true},
    };
    for (const auto& c : cases) {
        SystemFixture machine;
        machine.probe.setVendor(c.vendor, 1, c.maxExtended);
        machine.probe.setSignature(6, 8, 1, 0, 0, c.basic);
        // Also set when maxExtended is 0; that row must ignore it and return the basic word.
        machine.probe.leaves[0x80000001u].edx = c.extended;
        const core::CpuIdentification id = core::identifyCpu();
        EXPECT_EQ(id.featureWord, c.featureWord);
        EXPECT_EQ(id.mmx, c.mmx);
    }
}

TEST(SystemInfo, ClockIsMeasuredOnceWithTheCounterOverASecond) {
    // cpuMegahertz keeps the measured value, and only the label is rounded: 1030 stays 1030 but
    // reads 1.1 GHz. A vendor other than Intel or AMD gets no prefix. The last row counts 3 x
    // 10^13 cycles in a second, far beyond 32 bits.
    const struct {
        const char* vendor;
        uint64_t megahertz;
        const char* speed;
    } cases[] = {
        {"GenuineIntel", 2500, "Intel 2.5 GHz"},
        {"AuthenticAMD", 1030, "AMD 1.1 GHz"},
        {"CyrixInstead", 233, "233 MHz"},
        {"GenuineIntel", 30000000, "Intel 30000.0 GHz"},
    };
    for (const auto& c : cases) {
        // The rows expect different speeds, so a new fixture has to discard the identification
        // kept from the row before.
        SystemFixture machine;
        machine.probe.setVendor(c.vendor, 2, 0x80000004u);
        machine.probe.megahertz = c.megahertz;
        const uint32_t before = machine.clock.milliseconds();
        const core::SystemInfo info;
        EXPECT_GE(machine.clock.milliseconds() - before, 1000u);
        EXPECT_EQ(info.cpuMegahertz, static_cast<int32_t>(c.megahertz));
        EXPECT_EQ(info.cpuSpeed, c.speed);
        // A second report reuses the identification: no second wait.
        const uint32_t afterFirst = machine.clock.milliseconds();
        // If the second report measured again it would read 1 MHz, so the old speed below shows
        // reuse as well as the unmoved clock does.
        machine.probe.megahertz = 1;
        const core::SystemInfo again;
        EXPECT_EQ(machine.clock.milliseconds(), afterFirst);
        EXPECT_EQ(again.cpuMegahertz, static_cast<int32_t>(c.megahertz));
    }
}

TEST(SystemInfo, CounterRunningBackwardsGivesABoundedSpeed) {
    SystemFixture machine;
    // The second reading is lower than the first, so an unsigned difference wraps to about 1.8 x
    // 10^19 counts. The speed must stop at 2000000000 instead of overflowing the signed 32-bit
    // field.
    machine.probe.counterReadings = {5000000000000ull, 1};
    const core::SystemInfo info;
    EXPECT_EQ(info.cpuMegahertz, 2000000000);
    EXPECT_EQ(info.cpuSpeed, "Intel 2000000.0 GHz");
}

TEST(SystemInfo, CounterWithoutClockMeasuresZero) {
    SystemFixture machine;
    machine.probe.counterPresent = false;
    const core::SystemInfo info;
    EXPECT_EQ(info.cpuMegahertz, 0);
    // The label table has no entry for an unknown speed, so zero falls under its lowest bound and
    // reads 50 MHz.
    EXPECT_EQ(info.cpuSpeed, "Intel 50 MHz");
}

TEST(SystemInfo, ReportOfTheFakeMachine) {
    SystemFixture machine;
    // Processor type 2 is what makes the report say dual, and the zero feature word leaves MMX
    // off.
    machine.probe.setSignature(6, 8, 1, 2, 0, 0);
    machine.probe.megahertz = 800;
    // The reported size is not capped at 2 GB as the budgets are: 5 x 1024 = 5120.
    machine.probe.memory = 5ull * 1024 * kMiB;
    machine.probe.os = platform::OsVersion{0, 6, 1, "Linux 6.1.0"};
    // Text without dots is no DirectX version, so the report keeps an empty string.
    machine.probe.graphicsVersion = "none";
    const core::SystemInfo info;
    EXPECT_EQ(info.cpuType, "Intel(R) Test Processor 2.50GHz");
    EXPECT_EQ(info.cpuFamily, 6);
    EXPECT_TRUE(info.dual);
    EXPECT_FALSE(info.mmx);
    EXPECT_EQ(info.memory, 5120);
    EXPECT_EQ(info.osMajor, 6u);
    EXPECT_EQ(info.osMinor, 1u);
    EXPECT_EQ(info.osName, "Linux 6.1.0");
    EXPECT_EQ(info.directXText, "");

    // The starting values differ from the expected ones, so an output that is not written is
    // noticed.
    int32_t family = 0, megahertz = 0;
    bool mmx = true;
    core::getSystemSummary(family, megahertz, mmx);
    EXPECT_EQ(family, 6);
    EXPECT_EQ(megahertz, 800);
    EXPECT_FALSE(mmx);
}

class AdapterReportTest : public ::testing::Test {
protected:
    SystemFixture machine;

    // Returns only the lines that reportGraphicsAdapter adds. The log is read once before and once
    // after the call, and the first length marks where the new lines begin. Both reads happen
    // while the log is open, so they rely on written lines reaching the file at once. A last line
    // without a line break would be left out.
    std::vector<std::string> reportLines(core::SupportedModes& modes) {
        core::LogFile log("Adapter.log", 3, true);
        const std::string header = machine.documents.read(std::string(core::kProductFolderName) + "/Adapter.log");
        core::reportGraphicsAdapter(modes, log);
        const std::string text = machine.documents.read(std::string(core::kProductFolderName) + "/Adapter.log");
        std::vector<std::string> lines;
        size_t start = header.size();
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }
};

TEST_F(AdapterReportTest, ListsTheSixteenBitModesByFormat) {
    using platform::AdapterFormat;
    machine.probe.adapterPresent = true;
    // The percent sign must reach the log as it is, which holds only if the description is never
    // used as a format.
    machine.probe.adapter.description = "Test Adapter 100%s";
    machine.probe.adapter.driver = "testdrv.so";
    machine.probe.adapter.driverVersion[0] = 6;
    machine.probe.adapter.driverVersion[1] = 14;
    machine.probe.adapter.driverVersion[2] = 10;
    // The largest 16-bit number has to print as 65535, not as -1.
    machine.probe.adapter.driverVersion[3] = 65535;
    // The order is mixed on purpose of the expectation below: modes come out grouped as 565, 555
    // and A555, keeping the adapter's order within a group. 1280x720 is left out despite its 565
    // format, and 1280x1024 is left out because its format is none of the three.
    machine.probe.adapter.modes = {
        {640, 480, 75, AdapterFormat::X1R5G5B5},  {800, 600, 60, AdapterFormat::R5G6B5},
        {1280, 720, 60, AdapterFormat::R5G6B5},   {800, 600, 85, AdapterFormat::R5G6B5},
        {1024, 768, 70, AdapterFormat::A1R5G5B5}, {1600, 1200, 60, AdapterFormat::X1R5G5B5},
        {1280, 1024, 60, static_cast<AdapterFormat>(7)},
    };
    core::SupportedModes modes;
    const std::string dashes(80, '-');
    const std::vector<std::string> expected = {
        dashes,
        "Graphics Adapter: Test Adapter 100%s",
        " Graphics Driver: testdrv.so",
        "         Version: 6.14.10.65535",
        "  Supported Mode: 800x600x16 (60Hz) (565)",
        "  Supported Mode: 800x600x16 (85Hz) (565)",
        "  Supported Mode: 640x480x16 (75Hz) (555)",
        "  Supported Mode: 1600x1200x16 (60Hz) (555)",
        "  Supported Mode: 1024x768x16 (70Hz) (A555)",
        dashes,
    };
    EXPECT_EQ(reportLines(modes), expected);
    // Four sizes are listed and four flags are set. A mode in another format does not count as
    // support, so the flag at index 3 stays false.
    const bool flags[5] = {true, true, true, false, true};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(modes.mode[i], flags[i]) << i;
}

TEST_F(AdapterReportTest, NoAdapterLogsNothingAndClearsEveryFlag) {
    core::SupportedModes modes;
    EXPECT_TRUE(reportLines(modes).empty());
    for (bool flag : modes.mode) EXPECT_FALSE(flag);
}

}  // namespace
