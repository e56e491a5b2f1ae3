/*
 * Checks where the game looks for its files and the file helpers built on that. The Folders
 * fixture supplies temporary install, documents and temp folders, and setupUserFolders must run
 * before paths are located or lists scanned, because it decides whether user folders take part.
 * The remaining tests cover path stripping, file handles, file search and copying entries out of
 * the system archive. Folder paths, the revision and the archive pointer are global, so tests that
 * change them have to consider what runs next.
 */
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/file_helpers.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "datakit/archive_writer.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::TempFolder;

namespace {

// An install folder as the working folder and a documents folder, both temporary.
class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setDocumentsFolderOverride(documents.path());
        platform::setTempFolderOverride(temp.path());
        // Made here and not as a plain member, so that TearDown can end it at a chosen moment.
        here = std::make_unique<testsupport::ScopedWorkingFolder>(install.path());
    }
    void TearDown() override {
        // Leaves the install folder before the TempFolder members are destroyed, as a folder still
        // in use as the working folder cannot be removed on some systems.
        here.reset();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
    }
    std::string user(const std::string& name) const { return documents / ("Morvanth Valdrekon III/" + name); }
    TempFolder install, documents, temp;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here;
};

std::vector<std::string> names(const core::FileList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.fileListCount(); ++i) out.emplace_back(list.fileName(i));
    return out;
}

}  // namespace

TEST_F(Folders, SetupCreatesTheUserFolders) {
    core::setupUserFolders(true);
    // The stored paths use backslashes, so they are resolved to the platform's form before being
    // compared.
    EXPECT_EQ(platform::resolvePath(core::userFolder()), documents / "Morvanth Valdrekon III");
    EXPECT_STREQ(core::tempFolder(), temp.path().c_str());
    EXPECT_STREQ(core::installFolder(), install.path().c_str());
    for (const char* sub : {"Saved Games", "HeroData", "Scenario", "Music", "CustomAI", "CustomUnitAI"}) {
        EXPECT_TRUE(platform::folderExists(user(sub))) << sub;
    }
    EXPECT_EQ(platform::resolvePath(core::savedGamesFolder()), user("Saved Games"));

    // Without user folders both the user path and the temp path fall back to the install folder.
    core::setupUserFolders(false);
    EXPECT_STREQ(core::userFolder(), install.path().c_str());
    EXPECT_STREQ(core::tempFolder(), install.path().c_str());
    // Without its private temporary folder the path stays empty (start-up then stops): work files
    // never go into the installation.
    platform::setTempFolderOverride(install.write("plain", "") + "/temp");
    // The temp folder now lies below a plain file, where no folder can be created.
    core::setupUserFolders(true);
    EXPECT_STREQ(core::tempFolder(), "");
}

TEST_F(Folders, LocateFilePrefersTheKindsFirstFolder) {
    core::setupUserFolders(true);
    install.write("Scenario/Both.scn", "install");
    install.write("Scenario/InstallOnly.scn", "install");
    documents.write("Morvanth Valdrekon III/Scenario/Both.scn", "user");
    install.write("Music/Theme.ini", "x");
    documents.write("Morvanth Valdrekon III/Music/Theme.ini", "x");

    // Kind 1 searches the user folder first, so the user's copy hides the installed one, and case
    // does not matter. Kind 2 below has the opposite order and finds the installed file.
    EXPECT_EQ(platform::resolvePath(core::locateFile("both.SCN", 1, false)), user("Scenario/Both.scn"));
    EXPECT_EQ(platform::resolvePath(core::folderPaths().lastLocated), user("Scenario/Both.scn"));
    EXPECT_EQ(platform::resolvePath(core::locateFile("InstallOnly.scn", 1, false)), install / "Scenario/InstallOnly.scn");
    EXPECT_EQ(platform::resolvePath(core::locateFile("Theme.ini", 2, false)), install / "Music/Theme.ini");
    EXPECT_STREQ(core::locateFile("Missing.scn", 1, false), "");
    // With the last argument true, a file found nowhere yields the path it would have in the
    // kind's first folder.
    EXPECT_EQ(std::string(core::locateFile("Missing.scn", 1, true)), std::string(core::userFolder()) + "\\Scenario\\Missing.scn");
    // A name that contains a separator is refused even with the last argument true, so a lookup
    // cannot leave the kind's folders. The refusal also clears the path remembered from the last
    // success.
    for (const char* unsafe : {"..\\Both.scn", "Scenario\\Both.scn", "../x", "a/b"}) {
        EXPECT_STREQ(core::locateFile(unsafe, 1, true), "") << unsafe;
        EXPECT_STREQ(core::folderPaths().lastLocated, "");
    }
    EXPECT_STREQ(core::locateFile("x", 42, true), "");
}

TEST_F(Folders, FileListsScanTheKindsFoldersInOrder) {
    core::setupUserFolders(true);
    install.write("Scenario/b.scn", "x");
    install.write("Scenario/A.scn", "x");
    install.write("Scenario/notes.txt", "x");
    install.write("Scenario/" + std::string(40, 'n') + ".scn", "x");  // too long for an entry
    install.write("Scenario/" + std::string(35, 'k') + ".scn", "x");  // 39 characters fit
    documents.write("Morvanth Valdrekon III/Scenario/B.SCN", "x");
    documents.write("Morvanth Valdrekon III/Scenario/user.scn", "x");

    core::FileList list;
    list.scanFilesIntoList(1, "*.scn", nullptr, true);
    // The user folder comes first, then the install folder, each sorted without regard to case.
    // The installed b.scn is dropped because B.SCN is already listed, and the 44 character name
    // does not fit an entry.
    EXPECT_EQ(names(list), (std::vector<std::string>{"B.SCN", "user.scn", "A.scn", std::string(35, 'k') + ".scn"}));
    // The variant tells which folder an entry came from, 1 for user and 0 for install;
    // fileListPath has to build its path from that one.
    EXPECT_EQ(list.entryVariant(0), 1);
    EXPECT_EQ(list.entryVariant(2), 0);
    EXPECT_EQ(list.findFileInList("b.scn"), 0);
    EXPECT_EQ(list.findFileInList("none"), -1);
    EXPECT_EQ(platform::resolvePath(list.fileListPath(2)), install / "Scenario/A.scn");
    // An index outside the list gives null, and the count itself is already outside.
    EXPECT_EQ(list.fileListPath(-1), nullptr);
    EXPECT_EQ(list.fileListPath(list.fileListCount()), nullptr);

    list.scanFilesIntoList(1, "*.scn", nullptr, false);
    EXPECT_EQ(list.fileListCount(), 5) << "without unique both b.scn are listed";

    // The callback receives a path and keeps the file by returning true.
    list.scanFilesIntoList(1, "*.scn", [](const char* path) { return std::string(path).find("user") == std::string::npos; }, true);
    EXPECT_EQ(list.findFileInList("user.scn"), -1);
}

TEST_F(Folders, MusicBeforeTheUserFoldersExistLooksOnlyInTheInstallFolder) {
    install.write("Music/a.ini", "x");
    documents.write("Morvanth Valdrekon III/Music/b.ini", "x");
    // With user folders off, b.ini must stay unseen although it exists on disk.
    core::setupUserFolders(false);
    core::FileList list;
    list.scanFilesIntoList(2, "*.ini", nullptr, true);
    EXPECT_EQ(names(list), (std::vector<std::string>{"a.ini"}));
    core::setupUserFolders(true);
    list.scanFilesIntoList(2, "*.ini", nullptr, true);
    EXPECT_EQ(names(list), (std::vector<std::string>{"a.ini", "b.ini"}));
    // These lookups read the folder tables without a scan. A pair that has no folder gives -1, and
    // a missing path is an empty string rather than null.
    EXPECT_EQ(core::folderVariant(5, 1), 4);
    EXPECT_STREQ(core::videoFolder(4), "E:\\Video");
    EXPECT_EQ(core::folderVariant(9, 1), -1);
    EXPECT_STREQ(core::folderPath(11, 0), "");
}

TEST_F(Folders, FileListStopsAtItsCapacity) {
    // Six files more than the list holds; the surplus is left out and the scan still ends
    // normally.
    for (int i = 0; i < 1030; ++i) install.write("Scenario/s" + std::to_string(i) + ".scn", "");
    core::setupUserFolders(false);
    auto list = std::make_unique<core::FileList>();
    list->scanFilesIntoList(1, "*.scn", nullptr, false);
    EXPECT_EQ(list->fileListCount(), 1024);
    // The same list object takes on the larger capacity at its next scan.
    core::setRevision(core::RevisionId::Earlier);
    list->scanFilesIntoList(1, "*.scn", nullptr, true);
    EXPECT_EQ(list->fileListCount(), 1030) << "the earlier revision holds 2048 names";
    // The fixture does not reset the revision, so later tests depend on this line.
    core::setRevision(core::RevisionId::Current);
}

TEST(StripFolder, NamesWithoutFoldersAndExtensions) {
    struct Case { const char* path; const char* stripped; const char* noExtension; const char* base; const char* fileName; };
    // Only a dot after the last backslash starts an extension, and only the last such dot counts,
    // so a.b.c becomes a.b. The two functions that drop extensions differ on .hidden:
    // stripFolderAndExtension leaves nothing, while baseNameNoExt keeps the name. A path of one
    // single character gives an empty string from all four.
    const Case cases[] = {
        {"C:\\Games\\Scenario\\Map.scn", "Map.scn", "Map", "Map", "Map.scn"},
        {"C:\\A.B\\C", "C", "C", "C", "C"},                    // a dot in a folder name counts for nothing
        {"Map.scn", "Map.scn", "Map", "Map", "Map.scn"},
        {".hidden", ".hidden", "", ".hidden", ".hidden"},
        {"x", "", "", "", ""},
        {"", "", "", "", ""},
        {"a.b.c", "a.b.c", "a.b", "a.b", "a.b.c"},
        {"\\File.txt", "File.txt", "File", "File", "File.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(core::stripFolder(c.path), c.stripped);
        EXPECT_STREQ(core::stripFolderAndExtension(c.path), c.noExtension);
        EXPECT_STREQ(core::baseNameNoExt(c.path), c.base);
        EXPECT_STREQ(core::fileNameOfPath(c.path), c.fileName);
    }
    // The second call overwrites the first result, so a caller that needs both names has to copy
    // the first one.
    const char* first = core::baseNameNoExt("a\\One.x");
    const char* second = core::baseNameNoExt("a\\Two.x");
    EXPECT_EQ(first, second) << "one shared buffer";
    EXPECT_STREQ(first, "Two");
}

TEST(FileHandle, ModesAndStates) {
    TempFolder root;
    const std::string path = root.write("data.bin", "0123456789");
    core::FileHandle handle;
    EXPECT_FALSE(handle.openFileHandle("", 1));
    EXPECT_FALSE(handle.openFileHandle(std::string(300, 'a').c_str(), 2)) << "too long for the path field";
    // Mode 1 reads, mode 2 writes and empties the file on opening, and mode 3 appends.
    ASSERT_TRUE(handle.openFileHandle(path.c_str(), 1));
    EXPECT_FALSE(handle.openFileHandle((root / "other").c_str(), 2)) << "already open";
    EXPECT_TRUE(handle.isOpen());
    char buffer[4] = {};
    // From offset 6 of the ten digits, four bytes remain, which are 6789.
    EXPECT_EQ(handle.seekFileHandle(6, platform::SeekBegin), 6);
    EXPECT_EQ(handle.readFileHandle(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(handle.writeFileHandle("x", 1), 0u) << "read-only";
    handle.closeFileHandle();
    // On a closed handle reading and seeking return 0, but the size can still be measured from the
    // remembered path, and the handle stays closed afterwards.
    EXPECT_EQ(handle.readFileHandle(buffer, 4), 0u);
    EXPECT_EQ(handle.seekFileHandle(0, platform::SeekBegin), 0);
    EXPECT_EQ(handle.fileHandleSize(), 10) << "measured while closed";
    EXPECT_FALSE(handle.isOpen());

    core::FileHandle appender;
    ASSERT_TRUE(appender.openFileHandle(path.c_str(), 3));
    EXPECT_EQ(appender.writeFileHandle("AB", 2), 2u);
    appender.closeFileHandle();
    EXPECT_EQ(root.read("data.bin"), "0123456789AB");

    core::FileHandle writer;
    // Opening for writing has already emptied the file, so the size is 0 before anything is
    // written.
    ASSERT_TRUE(writer.openFileHandle(path.c_str(), 2));
    writer.closeFileHandle();
    EXPECT_EQ(writer.fileHandleSize(), 0);
    // Uses the path and mode kept from the first opening, so the handle can write again.
    ASSERT_TRUE(writer.reopenFileHandle());
    EXPECT_EQ(writer.writeFileHandle("new", 3), 3u);
    writer.closeFileHandle();
    EXPECT_EQ(writer.fileHandleSize(), 3) << "measuring a closed write handle must not empty the file";
    EXPECT_EQ(root.read("data.bin"), "new");
}

TEST(FileHelpers, SearchExistsCopyDelete) {
    // This needs the process to have no search in progress, since the search state is shared and
    // not held by the caller.
    EXPECT_EQ(core::findNextFile(), nullptr) << "no search yet";
    TempFolder root;
    root.write("Terrain/Snow.xcr", "s");
    root.write("Terrain/grass.xcr", "g");
    root.write("Terrain/Desert.XCR", "d");
    // Declared after root, so the working folder is restored before root is destroyed.
    testsupport::ScopedWorkingFolder here(root.path());
    std::vector<std::string> found;
    // There is no Assets folder here, so the .. step has to be resolved in the text of the path
    // and not on disk. Names come back without their folder, sorted regardless of case.
    for (const char* name = core::findFirstFile("Assets\\..\\Terrain\\*.xcr"); name; name = core::findNextFile()) found.emplace_back(name);
    EXPECT_EQ(found, (std::vector<std::string>{"Desert.XCR", "grass.xcr", "Snow.xcr"}));
    core::findClose();
    EXPECT_EQ(core::findNextFile(), nullptr);
    EXPECT_EQ(core::findFirstFile("Nowhere\\*.xcr"), nullptr);

    EXPECT_TRUE(core::fileExists("terrain\\snow.xcr"));
    // A folder does not count as a file.
    EXPECT_FALSE(core::fileExists("Terrain"));
    // The target exists already and must be overwritten.
    EXPECT_TRUE(core::copyFile("Terrain\\Snow.xcr", "Terrain\\grass.xcr"));
    EXPECT_EQ(root.read("Terrain/grass.xcr"), "s");
    EXPECT_TRUE(core::deleteFile("Terrain\\Snow.xcr"));
    EXPECT_FALSE(core::deleteFile("Terrain\\Snow.xcr"));
}

TEST(SystemFile, EntriesOfTheSystemArchiveAreCopiedOut) {
    TempFolder root;
    root.makeFolder("Assets/Data");
    // One entry is over 3000 bytes long with a marked end, which shows a copy that stops early.
    // The other is stored coded and has to come out as plain text.
    ASSERT_TRUE(datakit::writeArchive(root / "Assets/Data/System35.xcr",
                                      {datakit::archiveTextEntry("Army.cfg", std::string(3000, 'a') + "end"),
                                       datakit::archiveTextEntry("Coded.cfg", "secret", true)}));
    // The archive manager finds Assets/Data relative to the working folder, so this has to come
    // before its initialisation.
    testsupport::ScopedWorkingFolder here(root.path());
    EXPECT_FALSE(core::extractSystemFile("Army.cfg", (root / "out.cfg").c_str())) << "no archive manager yet";
    core::ArchiveManager archives;
    ASSERT_TRUE(archives.initArchiveManager());
    // The global only points at this local object, so it is set back to null before the object
    // goes out of scope.
    core::appGlobals().archives = &archives;
    EXPECT_TRUE(core::extractSystemFile("army.CFG", (root / "out.cfg").c_str()));
    EXPECT_EQ(root.read("out.cfg"), std::string(3000, 'a') + "end");
    EXPECT_TRUE(core::extractSystemFile("Coded.cfg", (root / "coded.cfg").c_str()));
    EXPECT_EQ(root.read("coded.cfg"), "secret");
    EXPECT_FALSE(core::extractSystemFile("Missing.cfg", (root / "missing.cfg").c_str()));
    // An entry that does not exist must not leave an empty output file behind.
    EXPECT_FALSE(platform::fileExists(root / "missing.cfg"));
    core::appGlobals().archives = nullptr;
}
