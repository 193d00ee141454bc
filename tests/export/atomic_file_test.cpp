/*
 * Drives TAtomicFile in a real temporary folder: Open creates a hidden file beside the target,
 * Write fills it, and Commit gives it the final name, its argument deciding whether an existing
 * file may be replaced. The tests of content and of failure list the folder's names, so that a
 * leftover temporary file fails them as surely as a missing output. An object destroyed without a
 * successful Commit must take its temporary file with it, so those tests close a scope before they
 * look. The full-disk case lowers a limit of the whole process and therefore runs in a child of
 * its own.
 */
#include "export/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "oes_fixture.h"

namespace {

using korimo::exporter::EOutputError;
using korimo::exporter::TAtomicFile;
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
    // rfind from position 0 can match only at the start of the name, which makes this a prefix
    // test; what follows the last dot is left open.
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
        // The refusal comes from Commit, after the new bytes were written, so "old" must survive a
        // complete Write.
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
    // By default SIGXFSZ ends the process at the first write past the limit. Ignored, it lets the
    // write fail with EFBIG, which can then surface as an EOutputError.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    // An unprivileged process cannot raise its hard limit again, so this function must run only in
    // a process that ends with it.
    limit.rlim_cur = limit.rlim_max = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool raised = false;
    {
        TAtomicFile file(dir.File("m42.fits"));
        file.Open();
        const std::vector<char> block(65536, 'x');
        // Write and Commit share the block because a writer that buffers may meet the limit only
        // when it commits.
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

}  // namespace
