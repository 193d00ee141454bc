// End-to-end runs of korimo-cli fits and catalog: which files a run takes, what it names its
// outputs, its messages and exit status on bad input, --force, and the same result whatever the
// number of threads.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "oes_fixture.h"
#include "preview_check.h"
#include "program_run.h"

namespace {

using korimo::TOESHeader;
using korimo::testing::BitmapPicture;
using korimo::testing::Entries;
using korimo::testing::MakeHeader;
using korimo::testing::ReadFile;
using korimo::testing::ReadPng;
using korimo::testing::TPicture;
using korimo::testing::TTempDir;
using korimo::testing::WriteFile;

using TRun = korimo::testing::TProgramRun;

// Runs korimo-cli with args in the C locale and environment (each "NAME=value").
TRun RunCli(const TTempDir& dir, const std::vector<std::string>& args,
            const std::vector<std::string>& environment = {}) {
    // The messages expected below contain UTF-8 umlauts although the locale is C, so the tests
    // also hold the program to UTF-8 output that does not follow the locale's character set.
    return korimo::testing::RunInLocale(KORIMO_CLI, args, dir.Path().string(), "C", environment);
}

// By convention SOURCE_DATE_EPOCH replaces the time a program would take from the clock. The
// thread test compares the outputs of two runs byte for byte, and a time of day written into them
// could differ from run to run.
const std::vector<std::string> kFixedDate = {"SOURCE_DATE_EPOCH=1000000000"};

// A small Typ 9 OES file at path whose pixels tell it apart by seed.
void WriteImage(const std::string& path, int seed) {
    // 3 x 2 pixels of Typ 9 take six 16-bit values, the six numbers given to Bytes16 below.
    // Another size here needs another number of values, or the file no longer matches its header.
    TOESHeader header = MakeHeader(3, 2, 9);
    // The seed also goes into the header, because SeqNum comes out again as the FITS card OESSEQNU
    // and as the JSON field "SeqNum". That is how later tests tell which input an output came
    // from.
    header.SeqNum = seed;
    WriteFile(path, korimo::testing::OESFileBytes(
                        header, korimo::testing::Bytes16({seed, 1, 2, 3, 4, -seed})));
}

// Copies byte for byte without decoding. NUL bytes survive because the string is built from a
// range and not from a C string, so binary files can be searched and compared as strings.
std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Checks the first card only: the keyword in eight columns, then "=", and T in column 30, where
// the fixed format of FITS puts a logical value. It says nothing about the rest of the file.
bool IsFits(const std::string& path) {
    return Text(ReadFile(path)).starts_with("SIMPLE  =                    T");
}

// Compares the eight bytes of the PNG signature. Whether the picture can be decoded is left to
// ReadPng in the tests that look at pixels.
bool IsPng(const std::string& path) {
    return Text(ReadFile(path)).starts_with("\x89PNG\r\n\x1A\n");
}

// The bad file stands between two good ones on the command line. The output of a.oes shows that
// earlier work is kept, and that of c.oes that the run went on after the failure.
TEST(ExportCli, BadInputsAreReportedAndTheOtherFilesGoOn) {
    struct TCase {
        const char* name;
        std::vector<std::uint8_t> content;  // of bad.oes; empty: no such file
        std::string reason;
    };
    // The contents fail at different stages: no OES header at all, a header with an unsupported
    // type, pixels one byte short (2 x 2 x 2 = 8 needed, 7 given), and no file to open. Each
    // reason must therefore come from its own check.
    const TCase cases[] = {
        {"no OES file", {'n', 'o', 't', 'e', 's'}, "Dies ist keine OES-Datei"},
        {"unsupported pixel type",
         korimo::testing::OESFileBytes(MakeHeader(2, 2, 16), std::vector<std::uint8_t>(32)),
         "Pixeltyp 16 wird nicht unterst\xC3\xBCtzt"},
        {"shorter than its header promises",
         korimo::testing::OESFileBytes(MakeHeader(2, 2, 9), std::vector<std::uint8_t>(7)),
         "Lesen nach Dateiende (EOF)"},
        {"missing",
         {},
         "Die Datei kann nicht ge\xC3\xB6"
         "ffnet werden"},
    };
    // The loop variable is a std::string on purpose. With auto it would be a const char*, so the
    // comparison with "fits" would compare pointers and "." + command would not compile.
    for (const std::string command : {"fits", "png"}) {
        const std::string extension = "." + command;
        // Both functions have the same signature, so the conditional yields a plain function
        // pointer and the assertions below serve both formats.
        const auto isOutput = command == "fits" ? IsFits : IsPng;
        for (const TCase& c : cases) {
            TTempDir dir;
            WriteImage(dir.File("a.oes"), 1);
            WriteImage(dir.File("c.oes"), 2);
            if (!c.content.empty()) WriteFile(dir.File("bad.oes"), c.content);
            const TRun run =
                RunCli(dir, {command, dir.File("a.oes"), dir.File("bad.oes"), dir.File("c.oes")});
            // One bad input is enough for status 1, even though the other two files were exported.
            EXPECT_EQ(run.Status, 1) << command << ": " << c.name;
            // The whole of standard error is compared, so exactly one line is allowed: the path as
            // it was given, a colon and the reason. A progress line or a second message would fail
            // here.
            EXPECT_EQ(run.Err, dir.File("bad.oes") + ": " + c.reason + "\n")
                << command << ": " << c.name;
            EXPECT_TRUE(isOutput(dir.File("a" + extension)) && isOutput(dir.File("c" + extension)))
                << command << ": " << c.name;
            // No output and no temporary file for the bad one.
            std::vector<std::string> expected = {"a" + extension, "a.oes", "c" + extension,
                                                 "c.oes"};
            if (!c.content.empty()) expected.push_back("bad.oes");
            // Entries is compared element by element, so the late "bad.oes" has to be sorted into
            // place. For fits the list becomes a.fits, a.oes, bad.oes, c.fits, c.oes; a leftover
            // temporary file would show up as an extra element.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Entries(dir.Path()), expected) << command << ": " << c.name;
        }
    }
}

// Without --size the PNG must equal the picture that the preview command writes as a BMP. With
// --size N the longer side becomes N and the other follows from the image's own proportions.
TEST(ExportCli, PngOfThePreviewOrScaledToFitASquare) {
    TTempDir dir;
    TOESHeader header = MakeHeader(40, 10, 4);
    WriteFile(dir.File("wide.oes"),
              korimo::testing::OESFileBytes(header, std::vector<std::uint8_t>(400, 7)));
    // ASSERT and not EXPECT, because the bitmap is read right after this and is the reference for
    // the PNG; without it the comparison would mean nothing.
    ASSERT_EQ(RunCli(dir, {"preview", dir.File("wide.oes"), dir.File("wide.bmp")}).Status, 0);
    const TPicture preview = BitmapPicture(ReadFile(dir.File("wide.bmp")));

    // No -o is given, so the output lands beside its input under the same name with the new
    // extension: wide.oes becomes wide.png.
    const TRun full = RunCli(dir, {"png", dir.File("wide.oes")});
    EXPECT_EQ(full.Status, 0) << full.Err;
    EXPECT_EQ(ReadPng(dir.File("wide.png")).Picture, preview);
    // Scaled, the image keeps its own proportions (square pixels), not the preview's 4:3.
    const TRun small =
        RunCli(dir, {"png", "--size", "8", dir.File("wide.oes"), "-o", dir.File("small")});
    EXPECT_EQ(small.Status, 0) << small.Err;
    const TPicture scaled = ReadPng(dir.File("small/wide.png")).Picture;
    // 40 x 10 fitted into a square of 8: the factor is 8 / 40 = 1/5, so the height is 10 / 5 = 2.
    // The preview's 4:3 would give a height of 6.
    EXPECT_EQ(scaled.Width, 8);
    EXPECT_EQ(scaled.Height, 2);

    WriteFile(dir.File("m42.oes"),
              korimo::testing::OESFileBytes(MakeHeader(384, 256, 9),
                                            std::vector<std::uint8_t>(384 * 256 * 2, 1)));
    // The folder "small" is already there from the run before, so this also shows that an existing
    // output folder is accepted without --force as long as the file itself is new.
    const TRun thumbnail =
        RunCli(dir, {"png", "--size", "256", dir.File("m42.oes"), "-o", dir.File("small")});
    EXPECT_EQ(thumbnail.Status, 0) << thumbnail.Err;
    const TPicture m42 = ReadPng(dir.File("small/m42.png")).Picture;
    EXPECT_EQ(m42.Width, 256);
    // 256 x 256 / 384 = 170.67, which must be rounded to 171; cutting off the fraction would give
    // 170.
    EXPECT_EQ(m42.Height, 171);
}

// An OES file (the magic numbers in its header) of a size that the viewer gives to another kind
// before it looks at the header: 509 x 256 Typ 9 has the size of .SLX, 196 x 160 Typ 4 that of
// .ST4. Korimo's own commands take it, in a folder and named.
TEST(ExportCli, OESFilesOfTheSizesOfOtherKindsAreTaken) {
    const auto write = [](const std::string& path, std::int32_t dx, std::int32_t dy,
                          std::int32_t typ, std::size_t bytesPerPixel) {
        // The cast comes first so that the whole product is computed as std::size_t and not as a
        // 32-bit int.
        WriteFile(path, korimo::testing::OESFileBytes(
                            MakeHeader(dx, dy, typ),
                            std::vector<std::uint8_t>(
                                static_cast<std::size_t>(dx) * dy * bytesPerPixel, 3)));
    };
    for (const std::string command : {"fits", "png", "catalog"}) {
        for (const bool named : {false, true}) {
            const std::string what = command + (named ? ", named" : ", in a folder");
            TTempDir dir;
            std::filesystem::create_directory(dir.File("in"));
            write(dir.File("in/m13.oes"), 509, 256, 9, 2);
            write(dir.File("in/m31.oes"), 196, 160, 4, 1);
            // Both sizes include 512 bytes before the pixels: 509 x 256 x 2 + 512 = 261120, and
            // 196 x 160 + 512 = 31872. They are asserted first because the test proves nothing
            // once the fixture writes files of another size.
            ASSERT_EQ(std::filesystem::file_size(dir.File("in/m13.oes")), 261120u);
            ASSERT_EQ(std::filesystem::file_size(dir.File("in/m31.oes")), 31872u);
            std::vector<std::string> args = {command};
            if (named) {
                args.push_back(dir.File("in/m13.oes"));
                args.push_back(dir.File("in/m31.oes"));
            } else {
                args.push_back(dir.File("in"));
            }
            // Only the exporters get -o. For catalog the option is wrong usage and ends with
            // status 2, as the test of wrong usage expects.
            if (command != "catalog") {
                args.push_back("-o");
                args.push_back(dir.File("out"));
            }
            const TRun run = RunCli(dir, args);
            EXPECT_EQ(run.Status, 0) << what;
            EXPECT_EQ(run.Err, "") << what;
            if (command == "catalog") {
                // The comma belongs to the search: the path is the first field of a CSV record, so
                // the match ends exactly where the field ends.
                EXPECT_NE(run.Out.find(dir.File("in/m13.oes") + ","), std::string::npos) << what;
                EXPECT_NE(run.Out.find(dir.File("in/m31.oes") + ","), std::string::npos) << what;
            } else {
                // Named files and files found in a folder must give the same flat pair of outputs.
                // The full listing also rules out a subfolder "in" or leftover files.
                EXPECT_EQ(Entries(dir.File("out")),
                          (std::vector<std::string>{"m13." + command, "m31." + command}))
                    << what;
            }
        }
    }
}

// A file in a folder that cannot be opened (no read permission, or a link whose target is gone)
// is not known to be no OES file: it is reported, and the run fails. Only files that were read
// and hold no OES header are passed over silently.
TEST(ExportCli, FilesInAFolderThatCannotBeOpenedAreReported) {
    // The literal is cut after \xB6 because a hex escape takes in every hex digit that follows it,
    // and the "f" of "ffnet" is one. Joined up, the escape would be far too large for a char.
    const std::string cannotOpen =
        ": Die Datei kann nicht ge\xC3\xB6"
        "ffnet werden\n";
    for (const std::string command : {"catalog", "fits", "png"}) {
        for (const bool recursive : {false, true}) {
            const std::string what = command + (recursive ? " -r" : "");
            TTempDir dir;
            const std::string a = dir.File("a");
            std::filesystem::create_directories(a + "/sub");
            WriteImage(a + "/x.oes", 1);
            WriteImage(a + "/y.oes", 2);
            WriteImage(a + "/sub/v.oes", 3);
            WriteFile(a + "/z.txt", std::string("Himmel klar"));
            // The target gone.oes is never created, so w.oes is a dangling link: the folder lists
            // it, but opening it fails.
            std::filesystem::create_symlink(a + "/gone.oes", a + "/w.oes");
            korimo::testing::OpenToEveryone(dir.Path().string());
            // The rights are taken away only after OpenToEveryone has run on the folder, so that
            // nothing it sets can give them back. The folders themselves stay readable; only the
            // two files refuse to open.
            std::filesystem::permissions(a + "/y.oes", std::filesystem::perms::none);
            std::filesystem::permissions(a + "/sub/v.oes", std::filesystem::perms::none);

            std::vector<std::string> args = {KORIMO_CLI, command, a};
            if (recursive) args.push_back("-r");
            if (command != "catalog") {
                args.push_back("-o");
                args.push_back(dir.File("out"));
            }
            // Root may read files whatever their permission bits say. If the tests run as root,
            // y.oes and v.oes would open normally, so this run has to go through an unprivileged
            // process.
            const TRun run =
                korimo::testing::RunProgramUnprivileged(args, {"LC_ALL=C"}, dir.Path().string());
            // Where the process cannot give up its rights, the test is skipped with the reason.
            // Going on would report failures that say nothing about korimo-cli.
            if (run.Status == korimo::testing::kCannotRunUnprivileged) GTEST_SKIP() << run.Err;
            EXPECT_EQ(run.Status, 1) << what;
            // The lines come in byte order of the paths: "sub/v.oes", "w.oes", "y.oes". The file
            // in "sub" is met only with -r. z.txt was read and found to be no OES file, so it must
            // not appear at all.
            EXPECT_EQ(run.Err, (recursive ? a + "/sub/v.oes" + cannotOpen : "") + a + "/w.oes" +
                                   cannotOpen + a + "/y.oes" + cannotOpen)
                << what;
            if (command == "catalog") {
                EXPECT_NE(run.Out.find(a + "/x.oes,"), std::string::npos) << what;
                // Two line ends: the header line and the record of x.oes. The count is the same
                // with -r, because the only file in "sub" cannot be opened.
                EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 2) << what;
            } else {
                EXPECT_TRUE(std::filesystem::exists(dir.File("out/x." + command))) << what;
                // Each stem ends in its dot, and the command doubles as the extension: "out/y." +
                // "fits" gives "out/y.fits". A refused input must not leave even an empty output.
                for (const char* refused : {"out/y.", "out/w.", "out/sub/v."}) {
                    EXPECT_FALSE(std::filesystem::exists(dir.File(refused + command))) << what;
                }
            }
        }
    }
}

TEST(ExportCli, AnExistingOutputIsKeptWithoutForce) {
    TTempDir dir;
    WriteImage(dir.File("a.oes"), 1);
    WriteFile(dir.File("a.fits"), std::string("mine"));
    const TRun kept = RunCli(dir, {"fits", dir.File("a.oes")});
    EXPECT_EQ(kept.Status, 1);
    // The line names the input first and then the output in its way, so the user sees both which
    // file was not exported and which one has to give way.
    EXPECT_EQ(kept.Err, dir.File("a.oes") + ": " + dir.File("a.fits") +
                            ": Die Zieldatei existiert bereits\n");
    EXPECT_EQ(Text(ReadFile(dir.File("a.fits"))), "mine");
    const TRun forced = RunCli(dir, {"fits", "--force", dir.File("a.oes")});
    EXPECT_EQ(forced.Status, 0) << forced.Err;
    EXPECT_TRUE(IsFits(dir.File("a.fits")));
    // After the replacement only input and output remain; a temporary file left by the forced run
    // would appear here.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"a.fits", "a.oes"}));
}

// A run killed outright (kill -9) leaves its temporary files, of its own naming, in the output
// folders. A later run into those folders names each one on standard error and goes on; with
// --clean it removes them. Files of another naming or extension are left alone.
TEST(ExportCli, LeftoversOfAnInterruptedRunAreNamedAndRemovedWithClean) {
    TTempDir dir;
    const std::string archive = dir.File("archiv");
    std::filesystem::create_directories(archive + "/sub");
    WriteImage(archive + "/a.oes", 1);
    WriteImage(archive + "/sub/b.oes", 2);
    // The naming is a dot, the output's name, another dot and six letters or digits. No input here
    // is called "alt", so the second leftover can only be recognised by this pattern and not by
    // comparing it with the outputs of the present run.
    const std::vector<std::string> fitsLeftovers = {archive + "/.a.fits.Ab12Cd",
                                                    archive + "/sub/.alt.fits.Zz99zZ"};
    for (const std::string& path : fitsLeftovers) WriteFile(path, std::string(1 << 20, 'x'));
    // It fits the naming in everything but the extension. The fits runs must neither name nor
    // remove it; it is there for the png run further down.
    const std::string pngLeftover = archive + "/.a.png.Pp00pP";
    WriteFile(pngLeftover, std::string("x"));
    // Each of these breaks the naming in one place: only five characters at the end, no leading
    // dot, and an underscore among the six. With --clean, a looser match would delete a user's
    // file.
    const std::vector<std::string> others = {archive + "/.a.fits.Ab12C", archive + "/a.fits.Ab12Cd",
                                             archive + "/.a.fits.Ab_2Cd"};
    for (const std::string& path : others) WriteFile(path, std::string("mine"));

    const std::string note = ": tempor\xC3\xA4re Datei eines abgebrochenen Laufs";
    const TRun named = RunCli(dir, {"fits", "-r", archive}, kFixedDate);
    // Leftovers are a note and not a failure, so the status stays 0 although something is written
    // to standard error.
    EXPECT_EQ(named.Status, 0) << named.Err;
    EXPECT_EQ(named.Err, fitsLeftovers[0] + note + " (--clean entfernt sie)\n" + fitsLeftovers[1] +
                             note + " (--clean entfernt sie)\n");
    for (const std::string& path : fitsLeftovers) EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(IsFits(archive + "/a.fits"));

    // --force is needed because the run before has already written a.fits and b.fits. Without it
    // both would be refused as existing and the status would be 1.
    const TRun cleaned = RunCli(dir, {"fits", "-r", "--force", "--clean", archive}, kFixedDate);
    EXPECT_EQ(cleaned.Status, 0) << cleaned.Err;
    EXPECT_EQ(cleaned.Err,
              fitsLeftovers[0] + note + " entfernt\n" + fitsLeftovers[1] + note + " entfernt\n");
    for (const std::string& path : fitsLeftovers) EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(pngLeftover));
    for (const std::string& path : others) EXPECT_EQ(Text(ReadFile(path)), "mine") << path;

    // This run needs no --force, as no PNG has been written yet. Without -r it looks at the top
    // folder only, which is where the PNG leftover lies.
    const TRun png = RunCli(dir, {"png", "--clean", archive});
    EXPECT_EQ(png.Status, 0) << png.Err;
    EXPECT_EQ(png.Err, pngLeftover + note + " entfernt\n");
    EXPECT_FALSE(std::filesystem::exists(pngLeftover));
    for (const std::string& path : others) EXPECT_EQ(Text(ReadFile(path)), "mine") << path;
    // With the leftovers gone a further run has nothing to say. The three look-alikes are still in
    // the folder and must not be mentioned either.
    EXPECT_EQ(RunCli(dir, {"fits", "-r", "--force", archive}, kFixedDate).Err, "");
}

TEST(ExportCli, InputsThatWouldShareAnOutputAreReported) {
    TTempDir dir;
    WriteImage(dir.File("m42.krm"), 1);
    WriteImage(dir.File("m42.oes"), 2);
    // An OES file named .fits would be its own output.
    WriteImage(dir.File("self.fits"), 3);
    // self.fits is met twice, once through the folder and once by name, but the expected text has
    // only one line for it. A file given twice is thus not reported as colliding with itself.
    const TRun run = RunCli(dir, {"fits", dir.Path().string(), dir.File("self.fits")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, dir.File("m42.oes") + ": dieselbe Zieldatei " + dir.File("m42.fits") +
                           " wie " + dir.File("m42.krm") + "\n" + dir.File("self.fits") + ": " +
                           dir.File("self.fits") + ": Die Zieldatei ist eine der Eingabedateien\n");
    // The first input, in byte order of the paths, has its output.
    const auto fits = ReadFile(dir.File("m42.fits"));
    // WriteImage stored seed 1 in m42.krm and 2 in m42.oes. Since "k" sorts before "o", the output
    // has to carry number 1; a 2 would mean that the later input had overwritten it.
    EXPECT_NE(Text(fits).find("OESSEQNU=                    1"), std::string::npos);
}

// What counts as an OES file in a folder is decided by content and not by name: m42 without an
// extension is taken, while notizen.txt and the empty leer.oes are passed over without a message
// or a failing status.
TEST(ExportCli, FoldersStandForTheirOesFilesAndTreesComeOutAsTrees) {
    TTempDir dir;
    const std::filesystem::path archive = dir.Path() / "archiv";
    std::filesystem::create_directories(archive / "2000" / "februar");
    WriteImage((archive / "m13.oes").string(), 1);
    WriteImage((archive / "2000" / "m42").string(), 2);  // no extension
    // Only the last extension is replaced, so m51.x.oes must become m51.x.fits and not m51.fits.
    WriteImage((archive / "2000" / "februar" / "m51.x.oes").string(), 3);
    WriteFile((archive / "notizen.txt").string(), std::string("Himmel klar"));
    WriteFile((archive / "2000" / "leer.oes").string(), std::string());

    const std::string out = dir.File("out");
    const TRun flat = RunCli(dir, {"fits", archive.string(), "-o", out});
    EXPECT_EQ(flat.Status, 0) << flat.Err;
    EXPECT_EQ(flat.Err, "");
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"m13.fits"}));

    // The output folder is the one of the flat run, which already holds m13.fits; without --force
    // that file would be refused. With -r the subfolders are repeated below -o, so equal names in
    // different folders cannot collide.
    const TRun tree = RunCli(dir, {"fits", "-r", archive.string(), "-o", out, "--force"});
    EXPECT_EQ(tree.Status, 0) << tree.Err;
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"2000", "m13.fits"}));
    EXPECT_EQ(Entries(out + "/2000"), (std::vector<std::string>{"februar", "m42.fits"}));
    EXPECT_EQ(Entries(out + "/2000/februar"), (std::vector<std::string>{"m51.x.fits"}));
    // Nothing written beside the inputs.
    EXPECT_EQ(Entries(archive), (std::vector<std::string>{"2000", "m13.oes", "notizen.txt"}));

    // A named file that is no OES file is never passed over.
    const TRun named = RunCli(dir, {"fits", (archive / "notizen.txt").string(), "-o", out});
    EXPECT_EQ(named.Status, 1);
    EXPECT_EQ(named.Err, (archive / "notizen.txt").string() + ": Dies ist keine OES-Datei\n");
}

TEST(ExportCli, TheResultIsTheSameWhateverTheNumberOfThreads) {
    TTempDir dir;
    const std::filesystem::path in = dir.Path() / "in";
    std::filesystem::create_directories(in);
    for (int i = 0; i < 12; ++i)
        WriteImage((in / ("bild" + std::to_string(i) + ".oes")).string(), i);
    // Two files that fail, each in its own way, stand among the good ones: 9 x 9 pixels of Typ 9
    // need 162 bytes but only 3 follow. They make the order of messages part of the comparison.
    WriteFile((in / "kurz.oes").string(),
              korimo::testing::OESFileBytes(MakeHeader(9, 9, 9), std::vector<std::uint8_t>(3)));
    WriteFile((in / "typ7.oes").string(),
              korimo::testing::OESFileBytes(MakeHeader(1, 1, 7), std::vector<std::uint8_t>(4)));

    TRun runs[2];
    const int threads[2] = {1, 4};
    for (int k = 0; k < 2; ++k) {
        const std::string out = dir.File("out" + std::to_string(k));
        // The runs write to different folders, yet their standard output is compared below. That
        // works only while the program does not name the output folder there.
        runs[k] = RunCli(dir, {"fits", in.string(), "-o", out, "-j", std::to_string(threads[k])},
                         kFixedDate);
    }
    EXPECT_EQ(runs[0].Status, 1);
    EXPECT_EQ(runs[1].Status, runs[0].Status);
    EXPECT_EQ(runs[1].Out, runs[0].Out);
    EXPECT_EQ(runs[1].Err, runs[0].Err);
    // The messages follow the order of the paths, "kurz" before "typ7", and not the order in which
    // the threads finish. The program therefore has to hold back or sort what its threads report.
    EXPECT_EQ(runs[0].Err, (in / "kurz.oes").string() + ": Lesen nach Dateiende (EOF)\n" +
                               (in / "typ7.oes").string() +
                               ": Pixeltyp 7 wird nicht unterst\xC3\xBCtzt\n");
    const auto names = Entries(dir.File("out0"));
    // Twelve good images give twelve outputs; the two failing inputs leave nothing behind.
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(Entries(dir.File("out1")), names);
    for (const auto& name : names) {
        EXPECT_EQ(ReadFile(dir.File("out0/" + name)), ReadFile(dir.File("out1/" + name))) << name;
    }

    const TRun catalog1 = RunCli(dir, {"catalog", "--json", in.string(), "-j", "1"});
    const TRun catalog4 = RunCli(dir, {"catalog", "--json", in.string(), "-j", "4"});
    EXPECT_EQ(catalog1.Out, catalog4.Out);
    EXPECT_EQ(catalog1.Status, catalog4.Status);
}

TEST(ExportCli, CatalogListsOesFilesInByteOrder) {
    TTempDir dir;
    const std::filesystem::path in = dir.Path() / "in";
    std::filesystem::create_directories(in / "sub");
    WriteImage((in / "b.oes").string(), 1);
    WriteImage((in / "B.oes").string(), 2);
    WriteImage((in / "\xC3\xA4.oes").string(), 3);  // ä, bytes above ASCII: last
    WriteImage((in / "sub" / "a.oes").string(), 4);
    WriteFile((in / "notizen.txt").string(), std::string("Himmel klar"));

    const TRun csv = RunCli(dir, {"catalog", in.string()});
    EXPECT_EQ(csv.Status, 0) << csv.Err;
    EXPECT_EQ(csv.Err, "");
    std::vector<std::string> files;
    // Starts after the header line and takes each record's first field, up to its comma. The loop
    // relies on CR LF after each line, the last one included, so that the position ends exactly at
    // the size of the text. The paths used here need no CSV quoting.
    for (std::size_t at = csv.Out.find("\r\n") + 2; at < csv.Out.size();
         at = csv.Out.find("\r\n", at) + 2) {
        files.push_back(csv.Out.substr(at, csv.Out.find(',', at) - at));
    }
    const std::string folder = in.string() + "/";
    EXPECT_EQ(files, (std::vector<std::string>{folder + "B.oes", folder + "b.oes",
                                               folder + "\xC3\xA4.oes"}));

    // With -r the files of "sub" are sorted in among the others by whole path: "B" (0x42), "b"
    // (0x62), "sub/" (0x73), then the umlaut (0xC3). Record 0 is therefore B.oes, which was
    // written with SeqNum 2.
    const TRun json = RunCli(dir, {"catalog", "--json", "-r", in.string()});
    EXPECT_EQ(json.Status, 0) << json.Err;
    const auto records = nlohmann::json::parse(json.Out);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2]["file"], folder + "sub/a.oes");
    EXPECT_EQ(records[3]["file"], folder + "\xC3\xA4.oes");
    EXPECT_EQ(records[0]["SeqNum"], 2);

    // A named file that is no OES file: a line on stderr, the others still listed.
    const TRun named =
        RunCli(dir, {"catalog", "--json", (in / "notizen.txt").string(), (in / "b.oes").string()});
    EXPECT_EQ(named.Status, 1);
    EXPECT_EQ(named.Err, (in / "notizen.txt").string() + ": Dies ist keine OES-Datei\n");
    EXPECT_EQ(nlohmann::json::parse(named.Out).size(), 1u);

    // Even when the path does not exist, standard output holds a complete JSON document, so a
    // program reading it can parse it in any case.
    const TRun none = RunCli(dir, {"catalog", "--json", (in / "sub").string() + "/none"});
    EXPECT_EQ(none.Out, "[]\n");
}

// The exit statuses form a rule that scripts can use: 0 for success and help, 1 for an input that
// failed, 2 for a command line that makes no sense.
TEST(ExportCli, EveryCommandHasHelpAndWrongUsageExitsWithTwo) {
    TTempDir dir;
    for (const char* command :
         {"kind", "summary", "header", "preview", "sample", "fits", "catalog"}) {
        const TRun help = RunCli(dir, {command, "--help"});
        EXPECT_EQ(help.Status, 0) << command;
        EXPECT_NE(help.Out.find(std::string("Aufruf: korimo-cli ") + command), std::string::npos)
            << command << help.Out;
    }
    // No file "x" is ever created, so status 2 instead of 1 shows that the arguments are judged
    // before any file is opened.
    const std::vector<std::vector<std::string>> wrong = {
        {"fits"},    {"fits", "-j", "0", "x"},    {"fits", "--bogus", "x"},
        {"catalog"}, {"catalog", "-o", "d", "x"}, {"frobnicate", "x"},
    };
    for (const auto& args : wrong) {
        const TRun run = RunCli(dir, args);
        EXPECT_EQ(run.Status, 2) << args[0];
        EXPECT_NE(run.Err.find("korimo-cli: "), std::string::npos) << args[0];
        EXPECT_NE(run.Err.find("Aufruf: korimo-cli"), std::string::npos) << args[0];
        // The help after a mistake goes to standard error only. Standard output stays empty, so
        // nothing wrong flows into a pipe or a redirected file.
        EXPECT_EQ(run.Out, "") << args[0];
    }
}

// Runs korimo-cli with args on a pseudo-terminal and returns what it printed there.
std::string RunCliOnTerminal(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {KORIMO_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers lead into the strings of argv, which must not grow or change until execv has
    // run. Both vectors are built before the fork, so the child has only to set its locale and
    // start the program.
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    int terminal = -1;
    // In the child, standard input, output and error all become the pseudo-terminal, so the
    // program sees a real terminal. The parent therefore receives both output streams mixed into
    // one text.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::setenv("LC_ALL", "C", 1);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    std::string out;
    char buffer[4096];
    // On Linux, reading the parent's side fails with EIO once the child has closed its end, so an
    // error ends the loop just like a count of 0. The output is read before waiting: a child
    // blocked on a full terminal buffer would never exit.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

TEST(ExportCli, CatalogShowsControlCharactersEscapedOnATerminalOnly) {
    TTempDir dir;
    TOESHeader header = MakeHeader(3, 2, 9);
    // The remark holds two kinds of control characters: ESC and BEL from ASCII, and the single
    // byte 0x9D, which begins a terminal command as ESC ] does. The literal is cut after \x9D
    // because the following 0 would otherwise be read as part of the escape.
    korimo::testing::SetRemark(header, 0,
                               "rot \x1B[31m, OSC \x9D"
                               "0;x\x07");
    const std::string path = dir.File("m42.oes");
    WriteFile(path,
              korimo::testing::OESFileBytes(header, korimo::testing::Bytes16({1, 2, 3, 4, 5, 6})));

    // Through a pipe the characters pass unescaped, so that other programs get the data as it is.
    // Only the encoding changes: the byte 0x9D becomes U+009D, in UTF-8 C2 9D.
    const std::string piped = RunCli(dir, {"catalog", path}).Out;
    EXPECT_NE(piped.find("rot \x1B[31m, OSC \xC2\x9D"
                         "0;x\x07"),
              std::string::npos)
        << piped;

    const std::string shown = RunCliOnTerminal({"catalog", path});
    EXPECT_NE(shown.find("rot \\x1B[31m, OSC \\u009D0;x\\x07"), std::string::npos) << shown;
    // (The progress line on the same terminal uses ESC [ K of its own.)
    EXPECT_EQ(shown.find("\x1B[31m"), std::string::npos);
    EXPECT_EQ(shown.find("\xC2\x9D"), std::string::npos);
}

}  // namespace
