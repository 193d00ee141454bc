// Files that change between the kind detection and the reading, and paths that name something
// other than a regular file: the reader and the view end with their defined results and never
// block on a pipe or read a device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "korimodef/korimodef.h"
#include "korimolib/file_kind.h"
#include "korimolib/oes_reader.h"
#include "oes_fixture.h"
#include "program_run.h"
#include "rtl/errors.h"
#include "view/file_view.h"

namespace {

using korimo::TOESHeader;
using korimo::rtl::ErrorMessage;
using korimo::testing::MakeHeader;
using korimo::testing::TTempDir;
using korimo::testing::WriteOESFile;
using korimo::view::TFileViewResult;
using korimo::view::ViewFile;
namespace fs = std::filesystem;

// ViewFile takes a callback that runs after the kind detection has accepted a good file and before
// that file is read, so each change hits a name already judged; its result tells of error, memo
// and preview. ReadPath calls ReadOESFile without any detection and records what became of outputs
// filled beforehand with marker values. The literal below is split because a hex escape takes up
// every hex digit that follows, and f is one.
const std::string kCannotOpen =
    "Die Datei kann nicht ge\xF6"
    "ffnet werden";

// The samples 0, 13, 26 and so on as 16-bit pixels: Ramp16(12) ends at 143 and fills a 4 x 3 image
// with 24 bytes.
std::vector<std::uint8_t> Ramp16(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(i * 13);
    return korimo::testing::Bytes16(values);
}

// The old file has to go first because mkfifo and create_symlink fail on a name that exists.
void Replace(const std::string& path, const std::function<void()>& make) {
    fs::remove(path);
    make();
}

struct TChangeCase {
    const char* name;
    std::function<void(const std::string& path)> change;
    std::vector<std::string> lines;  // the memo, when the run ends without an error
    bool endOfFile;                  // the run ends with the end-of-file error instead
};

// Cutting to 512 + 20 bytes leaves two of the three 8-byte rows and half of the last. Both cuts
// end as an error with the memo untouched, while a path that cannot be opened and an unknown pixel
// type end as a memo line without an error.
TEST(ChangingFiles, AFileChangedAfterDetectionGetsItsDefinedResult) {
    const TChangeCase cases[] = {
        {"cut inside the header", [](const std::string& p) { fs::resize_file(p, 100); }, {}, true},
        {"cut inside the pixels",
         [](const std::string& p) { fs::resize_file(p, 512 + 20); },
         {},
         true},
        {"replaced by a pipe",
         [](const std::string& p) { Replace(p, [&] { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }); },
         {kCannotOpen},
         false},
        {"replaced by a link to a device",
         [](const std::string& p) { Replace(p, [&] { fs::create_symlink("/dev/zero", p); }); },
         {kCannotOpen},
         false},
        {"replaced by a link to itself",
         [](const std::string& p) { Replace(p, [&] { fs::create_symlink(p, p); }); },
         {kCannotOpen},
         false},
        {"replaced by an unknown pixel type",
         [](const std::string& p) {
             // The new file is complete and differs in the pixel type alone, so the refusal comes
             // from the header read after the change.
             korimo::testing::WriteFile(
                 p, korimo::testing::OESFileBytes(MakeHeader(4, 3, 16), Ramp16(12)));
         },
         {"Pixeltyp 16 wird nicht unterst\xFCtzt"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        const std::string path = WriteOESFile(dir, "f.oes", MakeHeader(4, 3, 9), Ramp16(12));
        const TFileViewResult result = ViewFile(path, [&] { c.change(path); });
        EXPECT_FALSE(result.PreviewShown);
        EXPECT_FALSE(result.HeaderButtonEnabled);
        if (c.endOfFile) {
            ASSERT_TRUE(result.Error);
            EXPECT_EQ(ErrorMessage(result.Error), "Lesen nach Dateiende (EOF)");
            EXPECT_FALSE(result.MemoCleared);
        } else {
            EXPECT_FALSE(result.Error) << ErrorMessage(result.Error);
            EXPECT_EQ(result.MemoLines, c.lines);
        }
    }
}

TEST(ChangingFiles, AFileReplacedByAnotherImageShowsTheNewOne) {
    TTempDir dir;
    const std::string path = WriteOESFile(dir, "f.oes", MakeHeader(4, 3, 9), Ramp16(12));
    const TFileViewResult result = ViewFile(path, [&] {
        korimo::testing::WriteFile(path,
                                   korimo::testing::OESFileBytes(MakeHeader(7, 2, 9), Ramp16(14)));
    });
    ASSERT_FALSE(result.Error) << ErrorMessage(result.Error);
    ASSERT_EQ(result.MemoLines.size(), 5u);
    EXPECT_EQ(result.MemoLines[1], "Bildgr\xF6sse: 7 x 2");
    // The global korimo::Header must follow the second file as well: 7 columns, where the detected
    // file had 4.
    EXPECT_EQ(korimo::Header.dx, 7);
}

struct TReadOutcome {
    bool failed = false;
    std::int16_t rows = 0, minSample = 0, maxSample = 0;
    std::int64_t samples = -1;
    bool headerKept = false;
    std::string error;
};

// Calls ReadOESFile once with recognisable values in the outputs, such as 55 for rows and columns.
// An ERtlError becomes text in error; any other exception passes on and fails the test.
TReadOutcome ReadPath(const std::string& path) {
    TReadOutcome out;
    korimo::rtl::TMemoryStream samples;
    std::int16_t columns = 55;
    float yeMoDa = 1, hoMiSe = 1, integration = 1, temperature = 1;
    korimo::TRemarks remarks = {"x", "x", "x", "x"};
    TOESHeader header;
    std::memset(&header, 0x5A, sizeof header);
    out.rows = 55;
    try {
        korimo::ReadOESFile(path, samples, out.rows, columns, out.minSample, out.maxSample, yeMoDa,
                            hoMiSe, integration, temperature, remarks, header, out.failed);
    } catch (const korimo::rtl::ERtlError& e) {
        out.error = e.Message();
    }
    out.samples = samples.Size();
    std::vector<std::uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    // Asks for two things: the header bytes and columns still hold their markers, and yeMoDa,
    // temperature and the first remark have been emptied although the open failed.
    out.headerKept = bytes == std::vector<std::uint8_t>(sizeof header, 0x5A) && columns == 55 &&
                     yeMoDa == 0 && temperature == 0 && remarks[0].empty();
    return out;
}

TEST(ChangingFiles, PathsThatAreNoRegularFilesCannotBeOpened) {
    TTempDir dir;
    const std::string oes = WriteOESFile(dir, "echt.oes", MakeHeader(4, 3, 9), Ramp16(12));
    const std::string fifo = dir.File("pipe.oes");
    // Nobody writes to this pipe, so a plain blocking open for reading would wait and the test
    // would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir.File("ordner.oes"));
    fs::create_symlink(dir.File("fehlt.oes"), dir.File("ins-leere.oes"));
    fs::create_symlink(dir.File("schleife.oes"), dir.File("schleife.oes"));
    fs::create_symlink("/dev/zero", dir.File("null.oes"));
    const std::string paths[] = {
        fifo,
        dir.File("ordner.oes"),
        dir.File("ins-leere.oes"),
        dir.File("schleife.oes"),
        dir.File("null.oes"),
        "/dev/null",
        oes + "/",  // a file named as a directory
        "",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE("path '" + path + "'");
        const TReadOutcome read = ReadPath(path);
        EXPECT_TRUE(read.failed);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.rows, 55);
        // ReadPath had put 0 here, so 32766 shows that the minimum gets its starting value even
        // when the open fails.
        EXPECT_EQ(read.minSample, 32766);
        EXPECT_EQ(read.maxSample, 0);
        EXPECT_EQ(read.samples, 0);
        EXPECT_TRUE(read.headerKept) << "an output changed although nothing was opened";

        std::string kind;
        bool notRecognised = false;
        korimo::DetectFileKind(path, kind, notRecognised);
        EXPECT_TRUE(notRecognised);
        // Here the detection itself refuses the path, so the memo gets the not-OES line instead of
        // kCannotOpen.
        EXPECT_EQ(ViewFile(path).MemoLines, std::vector<std::string>{korimo::rtl::kNotOESLine});
    }
}

TEST(ChangingFiles, AFileMadeUnreadableAfterDetectionCannotBeOpened) {
    TTempDir dir;
    const std::string path = WriteOESFile(dir, "f.oes", MakeHeader(4, 3, 9), Ramp16(12));
    // The user of the child must reach the folder and own the file to take its rights away.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }

    // Root may read a file whatever its mode, so the view runs as an unprivileged user, and its
    // findings come back as one string to compare.
    const korimo::testing::TChildRun run = korimo::testing::RunUnprivileged([&] {
        const TFileViewResult result = ViewFile(path, [&] { chmod(path.c_str(), 0); });
        // This probe must follow ViewFile, whose callback takes the rights away. If the file still
        // opens, the view's result says nothing about unreadable files.
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd >= 0) {
            close(fd);
            return std::string("SKIP the file stays readable for this user");
        }
        std::string text = ErrorMessage(result.Error) + "|";
        for (const auto& line : result.MemoLines) text += line + "|";
        return text + (result.PreviewShown ? "shown" : "hidden");
    });
    if (!run.Ran) GTEST_SKIP() << run.Text;
    // The text before the first bar is the error message, here empty; then come one memo line and
    // the hidden preview.
    EXPECT_EQ(run.Text, "|" + kCannotOpen + "|hidden");
}

}  // namespace
