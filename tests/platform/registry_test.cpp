/*
 * Checks the registry calls against a text file kept in a temporary config folder: what a write
 * puts into the file, what a fresh load takes out of it, and which result code a bad request gets.
 * Tests either store values through the calls or write the file text directly, then force a reload
 * and query again through the fixture's helper. The config folder override and the system probe
 * outlast a single call, so they must be put back before the objects they refer to go away. The
 * value size, key depth and count limits are tested just past the constants the registry exports,
 * so the tests follow those constants.
 */
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "platform/system_probe.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace platform;
using testsupport::TempFolder;

namespace {

// Relative to the config folder. Tests both read this file and overwrite it, so the path must
// match the one the registry uses for itself.
constexpr const char* kFile = "morvanth-valdrekon-iii/registry.txt";

// A config folder of the test's own; reload() makes the registry read its file again.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { setConfigFolderOverride(config.path()); }
    // Runs before the fixture's two folders are destroyed, so the override does not outlive the
    // folder it names.
    void TearDown() override { setConfigFolderOverride(""); }
    // The open in the middle matters: it makes the registry load while the other folder is set, so
    // the return to the test's folder is a change and the next call loads from there. Its result
    // is ignored because only the access is wanted.
    void reload() {
        setConfigFolderOverride(elsewhere.path());
        openRegistryKey(HKEY_CURRENT_USER, "", RegistryAccess::Read);
        setConfigFolderOverride(config.path());
    }
    // Asks twice: a null buffer yields the size, then a buffer of that size is filled. A missing
    // value and a stored value of no bytes both come back as an empty vector, so a test that must
    // tell them apart also checks the type, which is written by the second query alone.
    std::vector<uint8_t> read(std::string_view path, std::string_view name, uint32_t* type = nullptr) {
        uint32_t size = 0;
        if (queryRegistryValue(HKEY_CURRENT_USER, path, name, nullptr, nullptr, &size) != kRegistrySuccess) return {};
        std::vector<uint8_t> bytes(size);
        EXPECT_EQ(queryRegistryValue(HKEY_CURRENT_USER, path, name, type, bytes.data(), &size), kRegistrySuccess);
        return bytes;
    }
    TempFolder config, elsewhere;
};

// Inner NULs survive only if the view already spans them. A bare literal is cut at its first NUL,
// which is why callers with NULs inside pass a std::string built with an explicit length.
std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST_F(Registry, ValuesOfEveryTypeSurviveTheFile) {
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    std::string everyByte;
    // Starts at 1 because NUL is the terminator, which the case below appends itself.
    for (int c = 1; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
    // Explicit lengths decide how many NULs are stored: the 17 of the first case covers 16
    // characters and the literal's own terminator, so with the one added the data ends in two. The
    // cases also cover text without a terminator, a dword of two bytes and a nameless value, since
    // the registry has to return the bytes and type as given, not a tidied form.
    const std::vector<Case> cases = {
        {"Text", REG_SZ, bytesOf(std::string("C:\\Music\\\"x\".ini", 17) + '\0')},
        {"Every byte", REG_SZ, bytesOf(everyByte + '\0')},
        {"No terminator", REG_SZ, bytesOf("abc")},
        {"Inner NUL", REG_SZ, bytesOf(std::string("a\0b\0", 4))},
        {"Expand", REG_EXPAND_SZ, bytesOf(std::string("%TEMP%\0", 7))},
        {"Byte", REG_BINARY, {0x7f}},
        {"Empty", REG_BINARY, {}},
        {"Number", REG_BINARY, {0x03, 0x00, 0x00, 0x80}},
        {"Dword", REG_DWORD, {0x09, 0x01, 0x00, 0xff}},
        {"Short dword", REG_DWORD, {0x09, 0x01}},
        {"name \"with\" \\ and \x01 = [x]", REG_BINARY, {1, 2}},
        {"", REG_SZ, bytesOf(std::string("default value\0", 14))},
    };
    const char* path = "SOFTWARE\\Tessarn\\Test";
    // The key has to exist first, because setting a value does not create its key.
    ASSERT_EQ(createRegistryKey(HKEY_CURRENT_USER, path), kRegistrySuccess);
    for (const Case& c : cases) {
        ASSERT_EQ(setRegistryValue(HKEY_CURRENT_USER, path, c.name, c.type, c.data.data(),
                                   static_cast<uint32_t>(c.data.size())),
                  kRegistrySuccess)
            << c.name;
    }
    // Without this the queries below could be answered from memory and would prove nothing about
    // the file.
    reload();
    for (const Case& c : cases) {
        uint32_t type = 0;
        EXPECT_EQ(read(path, c.name, &type), c.data) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
    const std::string text = config.read(kFile);
    EXPECT_NE(text.find("[SOFTWARE\\Tessarn\\Test]\n"), std::string::npos) << text;
    // A dword is written as a number, not as bytes: 09 01 00 ff is little-endian, so it reads
    // FF000109. Binary data keeps its byte order, as the next check shows.
    EXPECT_NE(text.find("\"Dword\"=dword:FF000109\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Number\"=hex(3):03,00,00,80\n"), std::string::npos) << text;
    // Once a save is over, no temporary file may remain beside the real one.
    EXPECT_FALSE(fileExists(config / (std::string(kFile) + ".tmp")));
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    ASSERT_EQ(createRegistryKey(HKEY_CURRENT_USER, "Software\\Tessarn\\Options"), kRegistrySuccess);
    const uint8_t one = 1, two = 2;
    ASSERT_EQ(setRegistryValue(HKEY_CURRENT_USER, "SOFTWARE\\TESSARN\\OPTIONS", "GameSpeed", REG_BINARY, &one, 1), 0);
    // Differs from the previous call only in case, so it must replace the value 1 with 2 and not
    // add a second one.
    ASSERT_EQ(setRegistryValue(HKEY_CURRENT_USER, "software\\tessarn\\options", "GAMESPEED", REG_BINARY, &two, 1), 0);
    EXPECT_EQ(read("SoFtWaRe\\tessARN\\Options", "gamespeed"), std::vector<uint8_t>{2});
    // Only the deepest key was created by name; its parents must have come into being with it.
    EXPECT_EQ(openRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessarn", RegistryAccess::Write), kRegistrySuccess);
    const std::string text = config.read(kFile);
    // The spelling in the file is the one used at creation, not that of the later writes in other
    // case.
    EXPECT_NE(text.find("[Software\\Tessarn\\Options]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"GameSpeed\"=hex(3):02"), std::string::npos) << text;
}

TEST_F(Registry, ResultCodesAreTheSystems) {
    const char* path = "SOFTWARE\\Tessarn";
    ASSERT_EQ(createRegistryKey(HKEY_CURRENT_USER, path), kRegistrySuccess);
    const uint8_t four[4] = {1, 2, 3, 4};
    ASSERT_EQ(setRegistryValue(HKEY_CURRENT_USER, path, "Four", REG_BINARY, four, 4), kRegistrySuccess);

    // A marker that shows whether a refused query touched the buffer.
    uint8_t small = 0xAA;
    uint32_t size = 1, type = 0;
    // One byte is offered for four: the call fails, but size is still raised to 4 so that the
    // caller can allocate and ask again.
    EXPECT_EQ(queryRegistryValue(HKEY_CURRENT_USER, path, "Four", &type, &small, &size), kRegistryMoreData);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small, 0xAA);  // nothing copied
    // With no buffer the same shortage is not an error, even at size 0. This is the size query
    // that the fixture's helper relies on.
    size = 0;
    EXPECT_EQ(queryRegistryValue(HKEY_CURRENT_USER, path, "Four", &type, nullptr, &size), kRegistrySuccess);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, REG_BINARY);

    EXPECT_EQ(queryRegistryValue(HKEY_CURRENT_USER, path, "Missing", &type, nullptr, &size), kRegistryNotFound);
    EXPECT_EQ(queryRegistryValue(HKEY_CURRENT_USER, "SOFTWARE\\None", "Four", &type, nullptr, &size), kRegistryNotFound);
    EXPECT_EQ(openRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\None", RegistryAccess::Read), kRegistryNotFound);
    // Writing to an absent key fails and does not create it.
    EXPECT_EQ(setRegistryValue(HKEY_CURRENT_USER, "SOFTWARE\\None", "X", REG_BINARY, four, 1), kRegistryNotFound);
    EXPECT_EQ(openRegistryKey(HKEY_CURRENT_USER, "SOFTWARE", RegistryAccess::Write), kRegistrySuccess);
    EXPECT_EQ(openRegistryKey(HKEY_CURRENT_USER, "", RegistryAccess::Write), kRegistrySuccess);

    // A leading separator, an empty part in the middle, a trailing separator and a control
    // character: each is a malformed path, reported differently from a well-formed path that does
    // not exist.
    for (const char* bad : {"\\SOFTWARE", "SOFTWARE\\\\Tessarn", "SOFTWARE\\", "SOFT\nWARE"}) {
        EXPECT_EQ(openRegistryKey(HKEY_CURRENT_USER, bad, RegistryAccess::Read), kRegistryInvalidParameter) << bad;
        EXPECT_EQ(createRegistryKey(HKEY_CURRENT_USER, bad), kRegistryInvalidParameter) << bad;
    }
    EXPECT_EQ(createRegistryKey(HKEY_CURRENT_USER, std::string(256, 'k')), kRegistryInvalidParameter);
    EXPECT_EQ(openRegistryKey(0x12345678u, "", RegistryAccess::Read), kRegistryInvalidParameter);
    EXPECT_EQ(setRegistryValue(HKEY_CURRENT_USER, path, "Bad type", 7, four, 4), kRegistryInvalidParameter);
    EXPECT_EQ(setRegistryValue(HKEY_CURRENT_USER, path, std::string(256, 'n'), REG_BINARY, four, 4),
              kRegistryInvalidParameter);
    // One byte over the limit, so the size alone is the reason for refusal.
    const std::vector<uint8_t> huge(kRegistryMaxValueSize + 1);
    EXPECT_EQ(setRegistryValue(HKEY_CURRENT_USER, path, "Huge", REG_BINARY, huge.data(),
                               static_cast<uint32_t>(huge.size())),
              kRegistryInvalidParameter);
}

// Lets a test set the graphics version text while the registry is using the probe. The remaining
// answers are absent or zero, so nothing depends on the machine running the test.
class VersionProbe final : public SystemProbe {
public:
    std::string version;
    bool hasCpuid() override { return false; }
    CpuidRegisters cpuid(uint32_t) override { return {}; }
    bool hasTimeStampCounter() override { return false; }
    uint64_t timeStampCounter() override { return 0; }
    uint64_t totalPhysicalMemory() override { return 0; }
    uint64_t availablePhysicalMemory() override { return 0; }
    OsVersion osVersion() override { return {}; }
    std::string graphicsVersionText() override { return version; }
    bool graphicsAdapter(AdapterInfo&) override { return false; }
};

TEST_F(Registry, LocalMachineHoldsOnlyTheGraphicsVersionAndRefusesWrites) {
    VersionProbe probe;
    // The probe is a local object, so the registry must be detached from it before the test
    // returns. The checks here are EXPECT and not ASSERT, so a failure cannot leave early and skip
    // the reset at the end.
    setSystemProbe(&probe);
    const char* key = "SOFTWARE\\Microsoft\\DirectX";
    uint32_t type = 0, size = 0;
    // With no version text the value is missing, yet its key still opens.
    EXPECT_EQ(queryRegistryValue(HKEY_LOCAL_MACHINE, key, "Version", &type, nullptr, &size), kRegistryNotFound);
    EXPECT_EQ(openRegistryKey(HKEY_LOCAL_MACHINE, key, RegistryAccess::Read), kRegistrySuccess);

    // Takes effect without a reload, because the value is asked of the probe at query time and not
    // kept in the file.
    probe.version = "4.09.00.0904";
    char text[32] = {};
    size = sizeof text;
    EXPECT_EQ(queryRegistryValue(HKEY_LOCAL_MACHINE, "software\\microsoft\\directx", "version", &type, text, &size),
              kRegistrySuccess);
    EXPECT_EQ(type, REG_SZ);
    // Twelve characters and the terminator.
    EXPECT_EQ(size, 13u);
    EXPECT_STREQ(text, "4.09.00.0904");

    const uint8_t one = 1;
    EXPECT_EQ(openRegistryKey(HKEY_LOCAL_MACHINE, key, RegistryAccess::Write), kRegistryAccessDenied);
    EXPECT_EQ(setRegistryValue(HKEY_LOCAL_MACHINE, key, "Version", REG_BINARY, &one, 1), kRegistryAccessDenied);
    EXPECT_EQ(createRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessarn"), kRegistryAccessDenied);
    // The refused creation above must not have left a key behind.
    EXPECT_EQ(openRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessarn", RegistryAccess::Read), kRegistryNotFound);
    EXPECT_EQ(createRegistryKey(HKEY_USERS, "X"), kRegistryAccessDenied);
    EXPECT_EQ(openRegistryKey(HKEY_CLASSES_ROOT, "SOFTWARE", RegistryAccess::Read), kRegistryNotFound);
    setSystemProbe(nullptr);
}

// A damaged or hostile file is read up to its first invalid line; the program goes on and the
// next change writes a clean file.
TEST_F(Registry, DamagedFileIsReadAsFarAsItIsValid) {
    struct Case {
        const char* what;
        std::string tail;  // follows a valid key and value
    };
    std::string deepPath = "a";
    // Starts from one part and adds one per step, giving one level more than is allowed.
    for (size_t i = 0; i < kRegistryMaxDepth; ++i) deepPath += "\\a";
    // Each tail holds one kind of invalid line. The control byte case is split into two literals
    // because \x01 directly followed by b would be read as a single longer escape, and the NUL
    // case gives its length, 7 + 2 + 11 = 20, so that the text is not cut at the first NUL.
    const std::vector<Case> cases = {
        {"garbage line", "garbage\n"},
        {"unterminated key", "[SOFTWARE\\Later\n"},
        {"empty key name", "[SOFTWARE\\\\Later]\n"},
        {"bad hex", "\"Later\"=hex(3):0g\n"},
        {"odd hex", "\"Later\"=hex(3):012\n"},
        {"trailing comma", "\"Later\"=hex(3):01,\n"},
        {"unknown type", "\"Later\"=hex(9):01\n"},
        {"short dword", "\"Later\"=dword:1234567\n"},
        {"open quote", "\"Later\"=sz:\"abc\n"},
        {"bad escape", "\"Later\"=sz:\"a\\qb\"\n"},
        {"raw control byte", std::string("\"Later\"=sz:\"a\x01") + "b\"\n"},
        {"NUL bytes", std::string("\"Later\"\0\0=hex(3):01\n", 20)},
        {"oversized value", "\"Later\"=hex(3):" + std::string(kRegistryMaxValueSize * 3, '0') + "\n"},
        {"deep key", "[" + deepPath + "]\n"},
        {"name too long", "\"" + std::string(300, 'n') + "\"=hex(3):01\n"},
    };
    for (const Case& c : cases) {
        // The part before the tail also proves that comments, blank lines and a CRLF ending are
        // accepted. The key after the tail is valid, so finding it would mean that reading had
        // skipped the bad line instead of stopping there.
        config.write(kFile, "; comment\n\n[SOFTWARE\\Kept]\r\n\"Value\"=hex(3):2a\n" + c.tail +
                                "[SOFTWARE\\Later]\n\"After\"=hex(3):01\n");
        reload();
        EXPECT_EQ(read("SOFTWARE\\Kept", "Value"), std::vector<uint8_t>{0x2a}) << c.what;
        EXPECT_EQ(openRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Later", RegistryAccess::Read), kRegistryNotFound)
            << c.what;
    }
    const uint8_t one = 1;
    // Saves what was read from the last damaged file together with the new value. The reload then
    // has to find both, which it could not if the invalid line still stood before the new value.
    ASSERT_EQ(setRegistryValue(HKEY_CURRENT_USER, "SOFTWARE\\Kept", "New", REG_BINARY, &one, 1), kRegistrySuccess);
    reload();
    EXPECT_EQ(read("SOFTWARE\\Kept", "Value"), std::vector<uint8_t>{0x2a});
    EXPECT_EQ(read("SOFTWARE\\Kept", "New"), std::vector<uint8_t>{1});
}

TEST_F(Registry, OversizedFileIsReadOnlyInPart) {
    std::string text = "[SOFTWARE\\Big]\n";
    std::string line = "\"Value\"=hex(3):00";
    // One pair of digits is already there, so 999 more make a value of 1,000 bytes.
    for (int i = 1; i < 1000; ++i) line += ",00";
    line += "\n";
    while (text.size() <= kRegistryMaxFileSize + line.size()) text += line;
    // The file passes the size limit by more than a line and repeats one value throughout.
    // Wherever reading stops, the last whole line must stand: a line cut by the limit must not
    // replace it with a shorter value.
    config.write(kFile, text);
    reload();
    EXPECT_EQ(read("SOFTWARE\\Big", "Value").size(), 1000u);
}

TEST_F(Registry, KeyAndValueCountsAreCapped) {
    std::string text = "[SOFTWARE\\Many]\n";
    // The <= writes one value more than a key may hold, so V0 is kept and the last one is dropped.
    for (size_t i = 0; i <= kRegistryMaxValuesPerKey; ++i) text += "\"V" + std::to_string(i) + "\"=hex(3):01\n";
    config.write(kFile, text);
    reload();
    EXPECT_EQ(read("SOFTWARE\\Many", "V0"), std::vector<uint8_t>{1});
    EXPECT_TRUE(read("SOFTWARE\\Many", "V" + std::to_string(kRegistryMaxValuesPerKey)).empty());

    std::string keys;
    // Again one too many, this time of keys.
    for (size_t i = 0; i <= kRegistryMaxKeys; ++i) keys += "[K" + std::to_string(i) + "]\n";
    config.write(kFile, keys);
    reload();
    EXPECT_EQ(openRegistryKey(HKEY_CURRENT_USER, "K0", RegistryAccess::Read), kRegistrySuccess);
    EXPECT_EQ(openRegistryKey(HKEY_CURRENT_USER, "K" + std::to_string(kRegistryMaxKeys), RegistryAccess::Read),
              kRegistryNotFound);
    // The table is full after that load, so even a valid new path is refused.
    EXPECT_EQ(createRegistryKey(HKEY_CURRENT_USER, "One\\More"), kRegistryInvalidParameter);
}

TEST_F(Registry, UnwritableFileReportsTheFailure) {
    // A plain file takes the folder's name, so the registry file below it cannot be created.
    config.write("morvanth-valdrekon-iii", "a file where the folder should be");
    EXPECT_EQ(createRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessarn"), kRegistryIoFailed);
    const uint8_t one = 1;
    // An I/O failure and not "not found": the key whose creation could not be saved exists in
    // memory all the same.
    EXPECT_EQ(setRegistryValue(HKEY_CURRENT_USER, "SOFTWARE\\Tessarn", "X", REG_BINARY, &one, 1), kRegistryIoFailed);
    EXPECT_EQ(read("SOFTWARE\\Tessarn", "X"), std::vector<uint8_t>{1});  // kept for this run
}

TEST_F(Registry, ThreadsShareOneRegistry) {
    ASSERT_EQ(createRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Threads"), kRegistrySuccess);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                // Runs from 0 to 39 without repeats over the four threads, so no thread overwrites
                // another's value.
                const uint8_t value = static_cast<uint8_t>(t * 10 + i);
                setRegistryValue(HKEY_CURRENT_USER, "SOFTWARE\\Threads", "T" + std::to_string(value), REG_BINARY,
                                 &value, 1);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Results inside the threads are not checked. Reading the file afresh does that instead, since
    // an update lost between two threads would leave one of the 40 names missing.
    reload();
    for (int v = 0; v < 40; ++v) EXPECT_EQ(read("SOFTWARE\\Threads", "T" + std::to_string(v)), std::vector<uint8_t>{static_cast<uint8_t>(v)});
}

}  // namespace
