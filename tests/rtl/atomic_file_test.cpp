#include "rtl/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "oes_fixture.h"

// The calls that make a file durable, as this test program makes them: fsync, rename and renameat2
// are taken over here (the program's own definitions come before the C library's), noted while
// noting is on, and passed on to the kernel.
namespace {

std::atomic<bool> noting{false};
std::mutex notedMutex;
std::vector<std::string> noted;  // "fsync PATH", "rename FROM TO"

void Note(const std::string& call) {
    if (!noting) return;
    std::lock_guard lock(notedMutex);
    noted.push_back(call);
}

std::string PathOf(int fd) {
    char path[PATH_MAX] = {};
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "?";
}

// Notes the calls of body and returns them.
template <typename F>
std::vector<std::string> NotedCalls(F body) {
    noted.clear();
    noting = true;
    body();
    noting = false;
    return noted;
}

}  // namespace

extern "C" int fsync(int fd) {
    Note("fsync " + PathOf(fd));
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags) {
    Note(std::string("rename ") + from + " " + to);
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int rename(const char* from, const char* to) {
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

namespace {

using korimo::rtl::EOutputError;
using korimo::rtl::TAtomicFile;
using korimo::testing::ReadFile;
using korimo::testing::TTempDir;
using korimo::testing::WriteFile;

std::vector<std::string> Entries(const TTempDir& dir) {
    return korimo::testing::Entries(dir.Path());
}

void WriteText(TAtomicFile& file, const std::string& text) {
    file.Write(text.data(), text.size());
}

TEST(AtomicFile, TheFileAppearsOnlyWhenCommitted) {
    TTempDir dir;
    const std::string path = dir.File("m42.fits");
    TAtomicFile file(path);
    file.Open();
    WriteText(file, "SIMPLE");
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(Entries(dir).size(), 1u);
    EXPECT_EQ(Entries(dir)[0].rfind(".m42.fits.", 0), 0u) << "hidden, beside the final name";
    file.Commit(false);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"m42.fits"});
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "SIMPLE");
}

TEST(AtomicFile, AFileNotCommittedLeavesNothingBehind) {
    TTempDir dir;
    {
        TAtomicFile file(dir.File("m42.fits"));
        file.Open();
        WriteText(file, "half");
    }
    EXPECT_TRUE(Entries(dir).empty());
}

TEST(AtomicFile, AnExistingFileIsKeptUnlessOverwriteIsAsked) {
    TTempDir dir;
    const std::string path = dir.File("m42.fits");
    WriteFile(path, std::string("old"));
    {
        TAtomicFile file(path);
        file.Open();
        WriteText(file, "new");
        EXPECT_THROW(file.Commit(false), EOutputError);
    }
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"m42.fits"});
    std::vector<std::uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");

    TAtomicFile file(path);
    file.Open();
    WriteText(file, "new");
    file.Commit(true);
    bytes = ReadFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"m42.fits"});
}

TEST(AtomicFile, WriteAtWritesOverBytesAppendedBeforeAndAppendingGoesOnAtTheEnd) {
    TTempDir dir;
    const std::string path = dir.File("m42.fits");
    TAtomicFile file(path);
    file.Open();
    WriteText(file, "SIMPLE  = F");
    file.WriteAt(10, "T", 1);
    WriteText(file, " / conforms");
    file.Commit(false);
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "SIMPLE  = T / conforms");
}

TEST(AtomicFile, WritingAFileThatIsNotOpenIsAnError) {
    TTempDir dir;
    TAtomicFile file(dir.File("m42.fits"));
    const std::string expected =
        "Die Datei kann nicht geschrieben werden: Die Datei ist nicht ge\xF6"
        "ffnet";
    for (const bool positioned : {false, true}) {
        try {
            positioned ? file.WriteAt(0, "x", 1) : file.Write("x", 1);
            ADD_FAILURE() << "written " << positioned;
        } catch (const EOutputError& e) {
            EXPECT_EQ(e.Message(), expected) << positioned;
        }
    }
    EXPECT_TRUE(Entries(dir).empty());
}

TEST(AtomicFile, AMissingFolderIsAnError) {
    TTempDir dir;
    TAtomicFile file(dir.File("no-such-folder/m42.fits"));
    try {
        file.Open();
        FAIL() << "opened";
    } catch (const EOutputError& e) {
        EXPECT_NE(e.Message().find("Der Ordner existiert nicht"), std::string::npos) << e.Message();
    }
}

TEST(AtomicFile, ANewFileGetsTheUsualPermissions) {
    TTempDir dir;
    const mode_t saved = ::umask(027);
    TAtomicFile file(dir.File("m42.fits"));
    file.Open();
    file.Commit(false);
    ::umask(saved);
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("m42.fits").c_str(), &info), 0);
    // The umask is read once per process, so the first file's mask decides; either way the file
    // is readable by its owner and never executable.
    EXPECT_EQ(info.st_mode & 0700, 0600u);
    EXPECT_EQ(info.st_mode & 0111, 0u);
}

// Writes 64 KiB under a limit of 4 KiB on the size of files this process may write (a full disk,
// as the process sees it) and exits with 0 when the write failed and left no file behind.
void WriteTooMuchAndExit(const TTempDir& dir) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool raised = false;
    {
        TAtomicFile file(dir.File("m42.fits"));
        file.Open();
        const std::vector<char> block(65536, 'x');
        try {
            file.Write(block.data(), block.size());
            file.Commit(false);
        } catch (const EOutputError&) {
            raised = true;
        }
    }
    std::exit(raised && Entries(dir).empty() ? 0 : 1);
}

TEST(AtomicFile, AFullDiskLeavesNeitherAFinalNorATemporaryFile) {
    TTempDir dir;
    EXPECT_EXIT(WriteTooMuchAndExit(dir), ::testing::ExitedWithCode(0), "");
}

// The path of the temporary file in progress in folder: its one hidden entry.
std::string TheTemporaryFile(const std::filesystem::path& folder) {
    std::vector<std::string> hidden;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) hidden.push_back((folder / name).string());
    }
    EXPECT_EQ(hidden.size(), 1u) << folder;
    return hidden.empty() ? std::string() : hidden.front();
}

// Writes text to path through a TAtomicFile and commits it (replacing, as the viewer does),
// noting its folder in folders when given. Returns the temporary file's path.
std::string WriteThrough(const std::string& path, const std::string& text,
                         korimo::rtl::TFolderSyncs* folders = nullptr,
                         korimo::rtl::TDurability durability = korimo::rtl::TDurability::Durable) {
    TAtomicFile file(path, durability);
    file.Open();
    WriteText(file, text);
    const std::string temporary = TheTemporaryFile(std::filesystem::path(path).parent_path());
    file.Commit(true, folders);
    return temporary;
}

TEST(AtomicFile, TheDataIsOnTheDiskBeforeTheNameAndTheNameBeforeTheCommitReturns) {
    TTempDir dir;
    const std::string folder = dir.Path().string();
    std::string temporary;
    const auto calls = NotedCalls([&] { temporary = WriteThrough(dir.File("m42.fits"), "x"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"fsync " + temporary,
                                               "rename " + temporary + " " + dir.File("m42.fits"),
                                               "fsync " + folder}));
}

// A thumbnail's cache is its owner's to remake: the file is renamed complete, without a sync.
TEST(AtomicFile, ARemakeableFileIsRenamedWithoutSyncs) {
    TTempDir dir;
    korimo::rtl::TFolderSyncs folders;
    std::string temporary;
    const auto calls = NotedCalls([&] {
        temporary = WriteThrough(dir.File("m42.png"), "PNG", &folders,
                                 korimo::rtl::TDurability::Remakeable);
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"rename " + temporary + " " + dir.File("m42.png")}));
    EXPECT_TRUE(NotedCalls([&] { EXPECT_TRUE(folders.SyncAll().empty()); }).empty())
        << "its folder is not noted either";
    const std::vector<std::uint8_t> bytes = ReadFile(dir.File("m42.png"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "PNG");
}

TEST(AtomicFile, ABatchSyncsEachFolderOnceAfterItsLastFile) {
    TTempDir dir;
    std::filesystem::create_directories(dir.Path() / "sub");
    korimo::rtl::TFolderSyncs folders;
    std::vector<std::string> expected;
    auto calls = NotedCalls([&] {
        for (const std::string name : {"a.fits", "sub/b.fits", "c.fits"}) {
            const std::string temporary = WriteThrough(dir.File(name), name, &folders);
            expected.push_back("fsync " + temporary);
            expected.push_back("rename " + temporary + " " + dir.File(name));
        }
    });
    EXPECT_EQ(calls, expected) << "no folder synced before the batch's end";
    calls = NotedCalls([&] { EXPECT_TRUE(folders.SyncAll().empty()); });
    EXPECT_EQ(calls, (std::vector<std::string>{"fsync " + dir.Path().string(),
                                               "fsync " + dir.File("sub")}));
    EXPECT_TRUE(NotedCalls([&] { EXPECT_TRUE(folders.SyncAll().empty()); }).empty())
        << "each folder once";
}

TEST(AtomicFile, AFolderThatCannotBeSyncedIsReported) {
    korimo::rtl::TFolderSyncs folders;
    folders.Add("/no/such/folder");
    const auto failures = folders.SyncAll();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Folder, "/no/such/folder");
    EXPECT_EQ(failures[0].Reason,
              "Der Ordner kann nicht auf den Datentr\xE4ger geschrieben werden: Datei oder Ordner "
              "nicht gefunden");
}

// A name of exactly bytes bytes: filler repeated, and "x" in front for what is left.
std::string NameOfLength(const std::string& filler, std::size_t bytes) {
    std::string name;
    while (name.size() + filler.size() <= bytes) name += filler;
    return std::string(bytes - name.size(), 'x') + name;
}

// Whether text ends with a whole UTF-8 character.
bool EndsWithAWholeCharacter(const std::string& text) {
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return text.empty();
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return text.size() - (start - 1) == length;
}

TEST(AtomicFile, ANameUpToTheFileSystemsLimitWorks) {
    struct TCase {
        const char* Name;
        std::string Final;
    };
    const TCase cases[] = {
        {"247 bytes: the temporary name fits as it is", NameOfLength("a", 247)},
        {"248 bytes", NameOfLength("b", 248)},
        {"255 bytes", NameOfLength("c", 255)},
        {"255 bytes of two-byte characters", NameOfLength("\xC3\xA4", 255)},
        {"255 bytes of four-byte characters", NameOfLength("\xF0\x9F\x94\xAD", 255)},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        TAtomicFile file(dir.File(c.Final));
        file.Open();
        const std::string temporary =
            std::filesystem::path(TheTemporaryFile(dir.Path())).filename().string();
        EXPECT_LE(temporary.size(), std::max<std::size_t>(c.Final.size(), 247 + 8)) << c.Name;
        // Hidden, the final name's beginning, and six random characters.
        const std::string kept = temporary.substr(1, temporary.size() - 8);
        EXPECT_TRUE(temporary.starts_with(".") && c.Final.starts_with(kept)) << c.Name;
        EXPECT_TRUE(EndsWithAWholeCharacter(kept)) << c.Name;
        WriteText(file, "SIMPLE");
        file.Commit(false);
        EXPECT_EQ(Entries(dir), std::vector<std::string>{c.Final}) << c.Name;
    }
}

// Opens an output under handlers of the ending signals and raises signal while it is in
// progress.
void RaiseWhileWriting(const TTempDir& dir, int signal) {
    korimo::rtl::RemoveTemporaryFilesOnSignals();
    TAtomicFile first(dir.File("m13.fits"));
    first.Open();
    TAtomicFile second(dir.File("m42.fits"));
    second.Open();
    WriteText(second, "half");
    std::raise(signal);
    std::exit(0);  // not reached: the signal ends the process
}

TEST(AtomicFile, AnEndingSignalRemovesTheTemporaryFilesAndEndsTheProcessBySignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TTempDir dir;
        EXPECT_EXIT(RaiseWhileWriting(dir, signal), ::testing::KilledBySignal(signal), "")
            << signal;
        EXPECT_TRUE(Entries(dir).empty()) << signal;
    }
}

// The names of temporary files: "." + a final name ending with the extension + "." + six letters or
// digits, nothing else.
TEST(AtomicFile, TemporaryFileNamesAreMatchedExactly) {
    using korimo::rtl::IsTemporaryFileName;
    const struct {
        const char* entry;
        bool temporary;
    } cases[] = {
        {".m42.fits.fM34Sa", true},   {".m 42 \xC3\xA4.fits.000000", true},
        {"..fits.zzzzzz", true},      {"m42.fits.fM34Sa", false},  // not hidden
        {".m42.fits.fM34S", false},                                // five letters
        {".m42.fits.fM34Sab", false},                              // seven
        {".m42.fits.fM-4Sa", false},                               // not a letter or digit
        {".m42.fits_fM34Sa", false},                               // no dot before the letters
        {".m42.png.fM34Sa", false},                                // another extension
        {".m42.fitsfM34Sa", false},   {".fits.fM34Sa", false},     // the dot of the name missing
        {".m42.fits", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTemporaryFileName(c.entry, ".fits"), c.temporary) << c.entry;
    }
    EXPECT_TRUE(IsTemporaryFileName(".m42.png.fM34Sa", ".png"));
}

// A writer killed outright (SIGKILL) leaves its temporary file; a later look at the folder finds
// it, and only it: not the file of a writer that is alive, nor names, links and folders that are
// not of the naming. Removing it leaves the others, and the live writer commits as ever.
TEST(AtomicFile, TheLeftoverOfAKilledWriterIsFoundAndRemovedAndNothingElse) {
    TTempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TAtomicFile file(dir.File("m42.fits"));
        file.Open();
        const std::string block(1 << 20, 'x');
        file.Write(block.data(), block.size());
        const char done = 1;
        (void)!::write(ready[1], &done, 1);
        for (;;) ::pause();
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ::close(ready[0]);
    ::close(ready[1]);
    const std::vector<std::string> left = Entries(dir);
    ASSERT_EQ(left.size(), 1u);
    const std::string leftover = dir.File(left[0]);

    TAtomicFile live(dir.File("m13.fits"));
    live.Open();
    WriteText(live, "SIMPLE");
    const std::vector<std::string> decoys = {".m42.fits.AbC12", "m42.fits.AbC123",
                                             ".m42.fits.Ab-123", ".m42.png.AbC123",
                                             ".m42.fits.AbC1234"};
    for (const std::string& name : decoys) WriteFile(dir.File(name), std::string("x"));
    std::filesystem::create_symlink(dir.File(decoys[0]), dir.File(".link.fits.Link00"));
    std::filesystem::create_directory(dir.File(".folder.fits.Dir000"));

    EXPECT_EQ(korimo::rtl::LeftoverTemporaryFiles(dir.Path().string(), ".fits"),
              std::vector<std::string>{leftover});
    // Of the PNG naming, a file that no process holds (made here as a decoy for the FITS one).
    EXPECT_EQ(korimo::rtl::LeftoverTemporaryFiles(dir.Path().string(), ".png"),
              std::vector<std::string>{dir.File(".m42.png.AbC123")});
    EXPECT_TRUE(korimo::rtl::RemoveLeftoverTemporaryFile(leftover));
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(Entries(dir).size(), decoys.size() + 3)
        << "the decoys, the link, the folder, the live file";
    EXPECT_TRUE(korimo::rtl::LeftoverTemporaryFiles(dir.Path().string(), ".fits").empty());
    // The live writer's file is held: not taken for a leftover, not removed when asked.
    std::string held;
    for (const std::string& name : Entries(dir)) {
        if (name.starts_with(".m13.fits.")) held = dir.File(name);
    }
    ASSERT_FALSE(held.empty());
    EXPECT_FALSE(korimo::rtl::RemoveLeftoverTemporaryFile(held));
    live.Commit(false);
    const std::vector<std::uint8_t> bytes = ReadFile(dir.File("m13.fits"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "SIMPLE");
}

}  // namespace
