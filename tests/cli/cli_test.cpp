// End-to-end runs of korimo-cli on files made by the test helper: exit codes, the exact output
// and the exact bitmap.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "korimodef/korimodef.h"
#include "oes_fixture.h"
#include "program_run.h"

namespace {

using korimo::TOESHeader;
using korimo::testing::MakeHeader;
using korimo::testing::ReadFile;
using korimo::testing::TTempDir;
using korimo::testing::WriteOESFile;

using TRun = korimo::testing::TProgramRun;

// Runs korimo-cli with args under the locale.
TRun RunCli(const TTempDir& dir, const std::vector<std::string>& args,
            const std::string& locale = "C") {
    return korimo::testing::RunInLocale(KORIMO_CLI, args, dir.Path().string(), locale);
}

// Two bytes for each value, the form in which a Typ 9 image holds its pixels: a 2 x 2 image takes
// 8 bytes.
std::vector<std::uint8_t> Values16(const std::vector<int>& v) {
    return korimo::testing::Bytes16(v);
}

// A 4 x 4 Typ 9 image whose values 0, 17, ..., 255 make the cuts 0 and 255, so each grey index
// equals the value.
std::string WriteRampImage(const TTempDir& dir, const std::string& name) {
    std::vector<int> values;
    // 17 * 15 = 255, so the sixteen pixels span the whole grey range and no two are alike. A
    // swapped row or column therefore shows up in the bitmap.
    for (int i = 0; i < 16; ++i) values.push_back(17 * i);
    return WriteOESFile(dir, name, korimo::testing::MakeExampleHeader(4, 4), Values16(values));
}

// Writes v with its lowest byte first, whatever the byte order of the machine: 1098 is 0x44A and
// becomes 4A 04 00 00. The vector must already reach to at + 4, since nothing is appended here.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(Cli, PreviewWritesTheBitmapByteForByte) {
    TTempDir dir;
    const std::string image = WriteRampImage(dir, "ramp.oes");
    const TRun run = RunCli(dir, {"preview", image, dir.File("out.bmp")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");

    // At zoom 1 each pixel is a 2 x 2 cell from (c, r) to (c + 1, r + 1): the last cell reaches
    // column 5 and line 5, the width is cut to 4. Screen column x shows image column x; line 1
    // shows row 1 and line y from 2 on shows row y - 1. The lines are stored from line 5 up.
    std::vector<std::uint8_t> expected(1078 + 4 * 5, 0);
    // The bitmap's headers: signature, file size at 2, start of the pixels at 10, size of the info
    // header at 14, width at 18, height at 22, one plane and 8 bits per pixel. The pixels start at
    // 14 + 40 + 256 * 4 = 1078. Fields not set here stay zero, and the comparison at the end
    // checks them too. Stored lines are multiples of four bytes, so a width of 4 needs no padding.
    expected[0] = 'B';
    expected[1] = 'M';
    Put32(expected, 2, 1078 + 20);
    Put32(expected, 10, 1078);
    Put32(expected, 14, 40);
    Put32(expected, 18, 4);
    Put32(expected, 22, 5);
    expected[26] = 1;
    expected[28] = 8;
    // The palette, four bytes an entry from offset 54. Four neighbouring indexes share the level
    // k, and three of them lift one channel by a step: index 5 has k = 1 and j = 1, so green is 8
    // while blue and red are 4. The cap at 63 makes the entries 252 to 255 the same, 252 in each
    // channel.
    for (int i = 0; i < 256; ++i) {
        const int k = i / 4;
        const int j = i % 4;
        const auto at = static_cast<std::size_t>(54 + 4 * i);
        expected[at + 0] = static_cast<std::uint8_t>(4 * std::min(63, k + (j == 2)));  // blue
        expected[at + 1] = static_cast<std::uint8_t>(4 * std::min(63, k + (j == 1)));  // green
        expected[at + 2] = static_cast<std::uint8_t>(4 * std::min(63, k + (j == 3)));  // red
    }
    const int rowOfLine[] = {0, 1, 1, 2, 3, 4};  // by line 1..5
    for (int line = 5, stored = 0; line >= 1; --line, ++stored) {
        for (int x = 1; x <= 4; ++x) {
            const int row = rowOfLine[line];
            expected[static_cast<std::size_t>(1078 + stored * 4 + x - 1)] =
                static_cast<std::uint8_t>(17 * ((row - 1) * 4 + (x - 1)));
        }
    }
    // Comparing whole vectors also fixes the length at 1098 bytes, so trailing bytes would fail
    // the test.
    EXPECT_EQ(ReadFile(dir.File("out.bmp")), expected);
}

TEST(Cli, SummaryPrintsTheMemoLines) {
    TTempDir dir;
    const TRun run = RunCli(dir, {"summary", WriteRampImage(dir, "ramp.oes")});
    EXPECT_EQ(run.Status, 0);
    // Date and time carry no leading zeros, so 21:05:07 reads 21:5:7, while the 90.5 seconds are
    // split into 1' 30.500\". The last literal is broken before the C because the letter is a hex
    // digit and would otherwise be read as part of the escape \\xB0.
    EXPECT_EQ(run.Out,
              "ramp.oes\n"
              "Bildgr\xC3\xB6sse: 4 x 4\n"
              "Aufnahmezeitpunkt: 9.2.2000 21:5:7\n"
              "Integrationszeit:  0h  1' 30.500\"\n"
              "Temperatur:  -25.3\xC2\xB0"
              "C\n");
    EXPECT_EQ(run.Err, "");
}

TEST(Cli, ControlCharactersInFileNamesAreShownEscaped) {
    TTempDir dir;
    const TRun run = RunCli(dir, {"summary", WriteRampImage(dir, "a\x1B[2Jb\x7F.oes")});
    EXPECT_EQ(run.Status, 0);
    // Only the first line, the name, is compared. The control bytes turn into \\x and two hex
    // digits, and the printable [2J between them stays as it is.
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "a\\x1B[2Jb\\x7F.oes");
}

// True when text holds a C0 control (but the tab and the line feed that separate the fields and
// lines), DEL or a C1 control in UTF-8.
bool HoldsControlCharacters(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F) return true;
        // UTF-8 writes U+0080 to U+009F as C2 80 to C2 9F, so a second byte from A0 on is a
        // printable character such as the degree sign, C2 B0. The size test keeps a C2 at the very
        // end from reading past the text.
        if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

TEST(Cli, KindPrintsPathsAndLabelsEscaped) {
    TTempDir dir;
    // The four names cover different cases: an ESC byte, a Latin-1 byte that is not valid UTF-8,
    // such a byte in the extension, and a C1 control in valid UTF-8 followed by BEL.
    const std::string escape = dir.File("esc\x1B[31m.txt");
    korimo::testing::WriteFile(escape, std::string("Notiz"));
    const std::string latin1 = WriteRampImage(dir, "M\xE4rz.oes");
    const std::string latin1Extension = dir.File("bild.\xE4x");
    korimo::testing::WriteFile(latin1Extension, std::string("Notiz"));
    // The literal is broken after \\x9D because the 0 that follows is a hex digit and would be
    // taken into the escape.
    const std::string osc = dir.File(
        "osc\xC2\x9D"
        "0;t\x07.txt");
    korimo::testing::WriteFile(osc, std::string("Notiz"));

    const TRun run = RunCli(dir, {"kind", escape, latin1, latin1Extension, osc});
    EXPECT_EQ(run.Status, 0);
    const std::string folder = dir.Path().string() + "/";
    EXPECT_EQ(run.Out, ".TXT\tnicht erkannt\t" + folder + "esc\\x1B[31m.txt\n" + ".KRM\terkannt\t" +
                           folder + "M\\xE4rz.oes\n" + ".\\xE4X\tnicht erkannt\t" + folder +
                           "bild.\\xE4x\n" + ".TXT\tnicht erkannt\t" + folder +
                           "osc\\u009D0;t\\x07.txt\n");
    EXPECT_FALSE(HoldsControlCharacters(run.Out));
}

// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D of a remark or a name are C1 control characters.
TEST(Cli, C1ControlsInRemarksAndNamesAreShownEscaped) {
    TTempDir dir;
    TOESHeader header = korimo::testing::MakeExampleHeader(4, 4);
    korimo::testing::SetRemark(header, 0,
                               "a\x81"
                               "b\x9D"
                               "c");
    // Remarks count from 0 here and from 1 in the output, so index 3 comes out as Bem(4).
    korimo::testing::SetRemark(header, 3, "\x90P\x8D\x8F");
    std::vector<int> values(16, 100);
    const std::string path = WriteOESFile(dir,
                                          "dcs\xC2\x90"
                                          "q.oes",
                                          header, Values16(values));

    const TRun summary = RunCli(dir, {"summary", path});
    EXPECT_EQ(summary.Status, 0);
    EXPECT_EQ(summary.Out.substr(0, summary.Out.find('\n')), "dcs\\u0090q.oes");
    EXPECT_FALSE(HoldsControlCharacters(summary.Out));

    const TRun texts = RunCli(dir, {"header", path});
    EXPECT_EQ(texts.Status, 0);
    // The line feeds on both sides tie the match to a whole line, so nothing may precede the
    // caption or follow the remark.
    EXPECT_NE(texts.Out.find("\nBem(1)\ta\\u0081b\\u009Dc\n"), std::string::npos) << texts.Out;
    EXPECT_NE(texts.Out.find("\nBem(4)\t\\u0090P\\u008D\\u008F\n"), std::string::npos) << texts.Out;
    EXPECT_FALSE(HoldsControlCharacters(texts.Out));
}

struct TFailureCase {
    const char* name;
    std::vector<std::string> args;  // "%" stands for the file
    // Written to the file before the run. The usage cases leave it empty, since they end before
    // the content matters.
    std::vector<std::uint8_t> content;
    int status;
    // Compared exactly for status 0 and 1. With status 2 err stays empty in the table and only the
    // usage line is looked for.
    std::string out, err;
};

TEST(Cli, FailuresAndTheirMessages) {
    TOESHeader infinite = MakeHeader(2, 2, 9);
    // The infinite time lets the date and size pass and fails where HoMiSe is first turned into
    // text, so the output before that point can be checked.
    infinite.HoMiSe = std::numeric_limits<float>::infinity();
    TOESHeader nanDeclination = MakeHeader(2, 2, 9);
    nanDeclination.Deklin = std::numeric_limits<float>::quiet_NaN();
    // pixels counts bytes, not pixels: 8 fill a 2 x 2 Typ 9 image, and 5 end inside its third
    // pixel.
    const auto file = [](const TOESHeader& h, int pixels) {
        return korimo::testing::OESFileBytes(
            h, std::vector<std::uint8_t>(static_cast<std::size_t>(pixels), 0));
    };
    const std::string eof = "Lesen nach Dateiende (EOF).\n";
    const std::string fp =
        "Fehler bei Flie\xC3\x9F"
        "kommaoperation.\n";
    // Two rules run through the table. A text file is an ordinary answer for summary, on standard
    // output with status 0, but an error for preview, on standard error with status 1. Lines
    // printed before a failure stay on standard output: with the infinite time summary keeps two
    // lines, and header keeps all up to YeMoDa.
    const TFailureCase cases[] = {
        {"summary of a text file",
         {"summary", "%"},
         {'t', 'x', 't'},
         0,
         "Dies ist keine OES-Datei\n",
         ""},
        {"summary of a short file", {"summary", "%"}, file(MakeHeader(2, 2, 9), 5), 1, "", eof},
        {"summary stops at the failing line",
         {"summary", "%"},
         file(infinite, 8),
         1,
         "f.oes\nBildgr\xC3\xB6sse: 2 x 2\n",
         fp},
        {"preview of a text file",
         {"preview", "%", "OUT"},
         {'t'},
         1,
         "",
         "Dies ist keine OES-Datei\n"},
        {"preview of a short file",
         {"preview", "%", "OUT"},
         file(MakeHeader(2, 2, 9), 5),
         1,
         "",
         eof},
        {"header of an unsupported type",
         {"header", "%"},
         file(MakeHeader(2, 2, 16), 8),
         1,
         "",
         "Pixeltyp 16 wird nicht unterst\xC3\xBCtzt\n"},
        {"header despite a summary error",
         {"header", "%"},
         file(infinite, 8),
         1,
         "dx\t2\ndy\t2\nPxLen\t0\nSign\t0\nTyp\t9\nStatus\t0\nYeMoDa\t0.0.0\n",
         fp},
        {"no command", {}, {}, 2, "", ""},
        {"unknown command", {"show", "%"}, {}, 2, "", ""},
        {"preview without output", {"preview", "%"}, {}, 2, "", ""},
    };
    for (const auto& c : cases) {
        // A directory for each case, so that a bitmap left by one could not be mistaken for the
        // output of the next.
        TTempDir dir;
        const std::string path = dir.File("f.oes");
        korimo::testing::WriteFile(path, c.content);
        std::vector<std::string> args;
        for (const auto& a : c.args)
            args.push_back(a == "%" ? path : (a == "OUT" ? dir.File("o.bmp") : a));
        const TRun run = RunCli(dir, args);
        EXPECT_EQ(run.Status, c.status) << c.name;
        EXPECT_EQ(run.Out, c.out) << c.name;
        if (c.status == 2) {
            EXPECT_NE(run.Err.find("Aufruf: korimo-cli"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(run.Err, c.err) << c.name;
        }
        // Holds for each case, since none of them succeeds in writing a preview.
        EXPECT_TRUE(ReadFile(dir.File("o.bmp")).empty()) << c.name;
    }
    // The Deklin NaN stops the header texts after Rektas.
    TTempDir dir;
    korimo::testing::WriteFile(dir.File("n.oes"), file(nanDeclination, 8));
    const TRun run = RunCli(dir, {"header", dir.File("n.oes")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, fp);
    // Cuts out the last line. The search starts at size - 2 to pass over the final line feed and
    // finds the one before it. If there is only one line, rfind gives npos, and adding 1 wraps to
    // 0, the start of the text.
    EXPECT_EQ(run.Out.substr(run.Out.rfind('\n', run.Out.size() - 2) + 1), "Rektas\t0h0'0\"\n");
}

TEST(Cli, HeaderPrintsCaptionsAndTexts) {
    TTempDir dir;
    TOESHeader header = MakeHeader(2, 1, 9);
    // A float of this size has steps of 0.25, so the half is held exactly and the expected text
    // needs no rounding.
    header.JulDat = 2451545.5f;
    korimo::testing::SetRemark(header, 0, "Nebel\tM42 \\ gut");
    const std::string path = WriteOESFile(dir, "h.oes", header, Values16({1, 2}));
    const TRun run = RunCli(dir, {"header", path});
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::vector<std::string> lines;
    // Splits at line feeds. Text after the last one would be left out, so each line has to be
    // ended properly to be counted.
    for (std::size_t start = 0, end; (end = run.Out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(run.Out.substr(start, end - start));
    }
    // An assertion rather than an expectation, because the indexes below reach up to 38.
    ASSERT_EQ(lines.size(), 39u);
    EXPECT_EQ(lines[0], "dx\t2");
    EXPECT_EQ(lines[9], "JulDat\t2451545.5");
    EXPECT_EQ(lines[32], "Temperat.\t0\xC2\xB0");
    // The tab inside the remark is escaped, which leaves exactly one real tab on the line, the one
    // between caption and text. The backslash is doubled so that it cannot be taken for the start
    // of an escape.
    EXPECT_EQ(lines[35], "Bem(1)\tNebel\\x09M42 \\\\ gut");
    EXPECT_EQ(lines[38], "Bem(4)\t");
}

TEST(Cli, GeneralNumberTextsTakeTheRegionalSeparator) {
    TTempDir dir;
    TOESHeader header = MakeHeader(2, 1, 9);
    header.JulDat = 2451545.5f;
    header.Integration = 95.25f;
    const std::string path = WriteOESFile(dir, "h.oes", header, Values16({1, 2}));
    const TRun run = RunCli(dir, {"header", path}, "de_DE.UTF-8");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Without the locale the run still succeeds but prints a decimal point. That output is the
    // sign to skip the test instead of failing it.
    if (run.Out.find("JulDat\t2451545.5\n") != std::string::npos) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale (scripts/install-deps makes it)";
    }
    EXPECT_NE(run.Out.find("JulDat\t2451545,5\n"), std::string::npos) << run.Out;
    // 95.25 seconds are 1 minute and 35.25 seconds. This text has a fixed form with three decimals
    // and keeps its point even where JulDat takes the comma.
    EXPECT_NE(run.Out.find("Integration\t1'35.250\"\n"), std::string::npos) << run.Out;
}

TEST(Cli, KindListsEachFile) {
    TTempDir dir;
    const std::string oes = WriteRampImage(dir, "bild.oes");
    korimo::testing::WriteFile(dir.File("foto.exe"), std::string("SIMPLE"));
    korimo::testing::WriteFile(dir.File("a.fits"), std::string("simple  = T"));
    const TRun run =
        RunCli(dir, {"kind", oes, dir.File("foto.exe"), dir.File("a.fits"), dir.File("none")});
    EXPECT_EQ(run.Status, 0);
    // The labels need not repeat the name's extension: a.fits is listed as .FTS and bild.oes as
    // .KRM. A path with no file behind it still gets a line, with an empty label, and does not
    // change the exit status.
    EXPECT_EQ(run.Out, ".KRM\terkannt\t" + oes + "\n" + ".EXE\tnicht erkannt\t" +
                           dir.File("foto.exe") + "\n" + ".FTS\terkannt\t" + dir.File("a.fits") +
                           "\n" + "\tnicht erkannt\t" + dir.File("none") + "\n");
}

TEST(Cli, SampleWritesDemoFilesThatAllView) {
    TTempDir dir;
    const std::string demo = dir.File("demo");
    const TRun run = RunCli(dir, {"sample", demo});
    ASSERT_EQ(run.Status, 0) << run.Err;
    int oesFiles = 0;
    int others = 0;
    // Standard output lists one name per line, relative to the demo folder. Each is fed back to
    // summary, and those that prove to be OES files to preview as well.
    for (std::size_t start = 0, end; (end = run.Out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string path = demo + "/" + run.Out.substr(start, end - start);
        const TRun summary = RunCli(dir, {"summary", path});
        EXPECT_EQ(summary.Status, 0) << path;
        if (summary.Out == "Dies ist keine OES-Datei\n") {
            ++others;
        } else {
            ++oesFiles;
            EXPECT_EQ(RunCli(dir, {"preview", path, dir.File("p.bmp")}).Status, 0) << path;
        }
    }
    // Lower bounds leave room for more samples, and they also fail the test if nothing was listed
    // and the loop never ran.
    EXPECT_GE(oesFiles, 4);
    EXPECT_GE(others, 2);
}

// Every usage error is told in German and names the argument or option it is about; CLI11's own
// English never shows. The command's help follows, on standard error, with exit status 2.
TEST(Cli, UsageErrorsAreGermanAndNameTheArgumentOrOption) {
    // The ending shared by the two cases in which star is given a number with a minus sign. The
    // hint about -- belongs to star; the unknown options of stats below get the short message
    // without it.
    const std::string negative =
        " ist keine Option von star (ein Argument, das mit \xE2\x80\x9E-\xE2\x80\x9C beginnt, "
        "steht nach \xE2\x80\x9E--\xE2\x80\x9C)";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"star", "f.oes"}, "Das Argument X fehlt"},
        {{"star", "f.oes", "3"}, "Das Argument Y fehlt"},
        {{"stats"}, "Das Argument DATEI fehlt"},
        {{"fits"}, "Das Argument PFAD fehlt"},
        {{"star", "f.oes", "-inf", "10"}, "\xE2\x80\x9E-inf\xE2\x80\x9C" + negative},
        {{"star", "f.oes", "-.5", "10"}, "\xE2\x80\x9E-.5\xE2\x80\x9C" + negative},
        {{"star", "f.oes", "1", "2", "3"},
         "\xE2\x80\x9E"
         "3\xE2\x80\x9C ist ein Argument zu viel"},
        {{"stats", "--bogus", "f.oes"},
         "\xE2\x80\x9E--bogus\xE2\x80\x9C ist keine Option von stats"},
        {{"stats", "-x", "f.oes"}, "\xE2\x80\x9E-x\xE2\x80\x9C ist keine Option von stats"},
        {{"star", "f.oes", "1", "2", "--radius"}, "Die Option --radius braucht einen Wert"},
        {{"fits", "-j"}, "Die Option --jobs braucht einen Wert"},
        {{"png", "--size", "5", "--size", "6", "f.oes"},
         "Die Option --size darf nur einmal stehen"},
        {{"--json"}, "\xE2\x80\x9E--json\xE2\x80\x9C ist keine Option von korimo-cli"},
        // A radius too small for the fit's square and annulus says so.
        {{"star", "--radius", "0.5", "f.oes", "1", "1"},
         "--radius: \xE2\x80\x9E"
         "0.5\xE2\x80\x9C ist zu klein: der Stern l\xC3\xA4sst sich "
         "erst ab einem Umkreis von 1 Pixel anpassen"},
        {{"star", "--radius", "0", "f.oes", "1", "1"},
         "--radius: \xE2\x80\x9E"
         "0\xE2\x80\x9C ist keine Zahl \xC3\xBC"
         "ber 0 bis 100"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        // The directory is empty, so f.oes does not exist. The usage error has to come before any
        // attempt to open the file, or another message would appear.
        const TRun run = RunCli(dir, c.args);
        std::string command;
        for (const auto& a : c.args) command += a + " ";
        EXPECT_EQ(run.Status, 2) << command;
        EXPECT_EQ(run.Out, "") << command;
        // The message must open standard error and be followed by an empty line, after which the
        // help begins.
        EXPECT_TRUE(run.Err.starts_with("korimo-cli: " + c.message + "\n\n")) << command << run.Err;
        EXPECT_NE(run.Err.find("Aufruf: korimo-cli"), std::string::npos) << command;
        // The words are sought in the whole of standard error, so the help text must not contain
        // them either.
        for (const char* english : {"required", "expected", "missing", "received", "Falscher"}) {
            EXPECT_EQ(run.Err.find(english), std::string::npos) << command << run.Err;
        }
    }
}

// korimo-make-oes, the scripts' image maker, prints its usage on standard output when asked.
TEST(MakeOes, HelpPrintsTheUsageOnStandardOutput) {
    TTempDir dir;
    for (const char* help : {"--help", "-h"}) {
        const TRun run =
            korimo::testing::RunInLocale(KORIMO_MAKE_OES, {help}, dir.Path().string(), "C");
        EXPECT_EQ(run.Status, 0) << help;
        EXPECT_TRUE(run.Out.starts_with("usage: korimo-make-oes ")) << help << run.Out;
        EXPECT_EQ(run.Err, "") << help;
    }
    // A wrong call prints the same usage, but on standard error and with status 2, so a script
    // that captures standard output does not take it for a result.
    const TRun wrong =
        korimo::testing::RunInLocale(KORIMO_MAKE_OES, {"x"}, dir.Path().string(), "C");
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_EQ(wrong.Out, "");
    EXPECT_TRUE(wrong.Err.starts_with("usage: korimo-make-oes ")) << wrong.Err;
}

TEST(Cli, HelpPrintsTheUsage) {
    TTempDir dir;
    const TRun run = RunCli(dir, {"--help"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("Aufruf: korimo-cli"), std::string::npos);
    // A line for every command, made from the command table with its options.
    for (const std::string line :
         {"\n  kind DATEI...  ", "\n  preview DATEI AUSGABE.bmp\n",
          "\n  png [-r] [-o ORDNER] [--force] [--clean] [-j N] [--size N] PFAD...\n",
          "\n  catalog [--json] [-r] [-j N] PFAD...\n",
          "\n  stats [--json] [--region X0,Y0,X1,Y1] [--regions DATEI.reg] DATEI\n",
          "\n  star [--json] [--radius R] DATEI X Y\n", "\n  --version  "}) {
        // The line feed and two spaces in front tie each entry to the start of a line. Entries
        // that end in a line feed fix the whole option list, so a new option has to be added here
        // too; kind and --version end in the gap before their descriptions.
        EXPECT_NE(run.Out.find(line), std::string::npos) << line << run.Out;
    }
}

TEST(Cli, VersionIsTheProjectsVersion) {
    TTempDir dir;
    const TRun run = RunCli(dir, {"--version"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // KORIMO_VERSION comes from the build. The std::string at the front is needed because two
    // literals cannot be joined with +.
    EXPECT_EQ(run.Out, std::string("korimo-cli ") + KORIMO_VERSION + "\n");
    EXPECT_EQ(run.Err, "");
}

// The preview goes through an output file that appears only when complete: a folder that is
// missing leaves nothing, and the message says why in German.
TEST(Cli, APreviewThatCannotBeWrittenLeavesNothingBehind) {
    TTempDir dir;
    const std::string image = WriteRampImage(dir, "ramp.oes");
    const std::string out = dir.File("fehlt/out.bmp");
    const TRun run = RunCli(dir, {"preview", image, out});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "korimo-cli: " + out +
                           ": Die Datei kann nicht angelegt werden: Der Ordner existiert nicht\n");
    // The listing holds the input alone: neither the folder fehlt nor a partly written file may
    // have been made.
    EXPECT_EQ(korimo::testing::Entries(dir.Path()), std::vector<std::string>{"ramp.oes"});
}

TEST(Cli, SampleThatCannotMakeItsFolderSaysWhyInGerman) {
    TTempDir dir;
    // A regular file stands where the path needs a folder, so creating demo below it fails
    // whatever rights the user has.
    korimo::testing::WriteFile(dir.File("datei"), std::string("kein Ordner"));
    const TRun run = RunCli(dir, {"sample", dir.File("datei/demo")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "korimo-cli: " + dir.File("datei/demo") +
                           ": Der Ordner kann nicht angelegt werden: Ein Teil des Pfades ist kein "
                           "Ordner\n");
    EXPECT_EQ(run.Out, "");
}

}  // namespace
