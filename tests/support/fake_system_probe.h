#pragma once
// A machine made up by the test: processor identification leaves, a time-stamp counter that
// runs at a chosen speed on a manual clock, memory, system version, graphics version and
// adapter. SystemFixture installs it with the clock and points the documents folder at a fresh
// temporary folder.
#include "core/system_info.h"
#include "platform/clock.h"
#include "platform/shell_folders.h"
#include "platform/system_probe.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>

namespace testsupport {

class FakeSystemProbe final : public platform::SystemProbe {
public:
    explicit FakeSystemProbe(platform::ManualClock& clock) : clock_(clock) {}

    bool cpuidPresent = true;
    bool counterPresent = true;
    uint64_t megahertz = 0;  // counter cycles per microsecond of the manual clock
    std::deque<uint64_t> counterReadings;  // when not empty, the counter's next readings
    std::map<uint32_t, platform::CpuidRegisters> leaves;
    std::function<void()> onIdentify;  // runs when leaf 0 is read (a test holds a measurement there)
    uint64_t memory = 0;
    int processors = 1;
    platform::OsVersion os;
    std::string graphicsVersion;
    bool adapterPresent = false;
    platform::AdapterInfo adapter;

    // Leaf 0 with the vendor text and the highest basic leaf; the highest extended leaf.
    void setVendor(const char* vendor, uint32_t maxLeaf, uint32_t maxExtended) {
        char text[12] = {};
        std::memcpy(text, vendor, std::min<size_t>(std::strlen(vendor), 12));
        platform::CpuidRegisters r;
        r.eax = maxLeaf;
        std::memcpy(&r.ebx, text, 4);
        std::memcpy(&r.edx, text + 4, 4);
        std::memcpy(&r.ecx, text + 8, 4);
        leaves[0] = r;
        leaves[0x80000000u].eax = maxExtended;
    }
    // Leaf 1: the signature, brand index and feature word.
    void setSignature(uint32_t family, uint32_t model, uint32_t stepping, uint32_t type, uint32_t brandIndex = 0,
                      uint32_t features = 0) {
        platform::CpuidRegisters& r = leaves[1];
        r.eax = stepping | model << 4 | family << 8 | type << 12;
        r.ebx = brandIndex;
        r.edx = features;
    }
    // Extended leaves 2 to 4 with up to 48 characters of brand text (not terminated at 48).
    void setBrand(const std::string& brand) {
        char text[48] = {};
        std::memcpy(text, brand.data(), std::min<size_t>(brand.size(), 48));
        for (uint32_t i = 0; i < 3; ++i) {
            platform::CpuidRegisters& r = leaves[0x80000002u + i];
            std::memcpy(&r.eax, text + i * 16, 4);
            std::memcpy(&r.ebx, text + i * 16 + 4, 4);
            std::memcpy(&r.ecx, text + i * 16 + 8, 4);
            std::memcpy(&r.edx, text + i * 16 + 12, 4);
        }
    }

    bool hasCpuid() override { return cpuidPresent; }
    platform::CpuidRegisters cpuid(uint32_t leaf) override {
        if (leaf == 0 && onIdentify) onIdentify();
        const auto found = leaves.find(leaf);
        return found == leaves.end() ? platform::CpuidRegisters{} : found->second;
    }
    bool hasTimeStampCounter() override { return counterPresent; }
    uint64_t timeStampCounter() override {
        if (counterReadings.empty()) return uint64_t{clock_.milliseconds()} * megahertz * 1000u;
        const uint64_t reading = counterReadings.front();
        counterReadings.pop_front();
        return reading;
    }
    uint64_t totalPhysicalMemory() override { return memory; }
    uint64_t availablePhysicalMemory() override { return memory / 2; }
    int processorCount() override { return processors; }
    platform::OsVersion osVersion() override { return os; }
    std::string graphicsVersionText() override { return graphicsVersion; }
    bool graphicsAdapter(platform::AdapterInfo& out) override {
        if (adapterPresent) out = adapter;
        return adapterPresent;
    }

private:
    platform::ManualClock& clock_;
};

// Installs a manual clock and a fake probe of a plain Intel machine, and a documents folder of
// its own; restores the real ones at the end.
struct SystemFixture {
    TempFolder documents;
    platform::ManualClock clock{5000, platform::WallTime{1088690400, 0}};  // 1 July 2004, 14:00 UTC
    FakeSystemProbe probe{clock};

    SystemFixture() {
        probe.setVendor("GenuineIntel", 2, 0x80000004u);
        probe.setSignature(15, 2, 9, 0, 0, 1u << 23 | 1u << 4);
        probe.setBrand("Intel(R) Test Processor 2.50GHz");
        probe.megahertz = 2500;
        probe.memory = 255ull * 1048576;
        probe.os = platform::OsVersion{2, 5, 1, "Linux 6.1.0"};
        probe.graphicsVersion = "4.09.00.0904";
        platform::setClock(&clock);
        platform::setSystemProbe(&probe);
        platform::setDocumentsFolderOverride(documents.path());
        core::forgetCpuIdentification();
    }
    ~SystemFixture() {
        core::forgetCpuIdentification();
        platform::setDocumentsFolderOverride("");
        platform::setSystemProbe(nullptr);
        platform::setClock(nullptr);
    }
    SystemFixture(const SystemFixture&) = delete;
    SystemFixture& operator=(const SystemFixture&) = delete;
};

}  // namespace testsupport
