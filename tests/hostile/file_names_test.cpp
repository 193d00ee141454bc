// File names with blanks, bytes that are no UTF-8, a leading "~" and control characters: the memo
// takes them as Windows-1252 text, and korimo-cli prints them as UTF-8 with the control
// characters escaped, one line for each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korimolib/file_kind.h"
#include "oes_fixture.h"
#include "program_run.h"
#include "rtl/errors.h"
#include "view/file_view.h"

namespace {

using korimo::testing::MakeHeader;
using korimo::testing::TTempDir;

// Each name is put on a real OES file in a fresh folder and followed along two paths: ViewFile,
// called in the process, gives the memo's bytes, and korimo-cli, run through RunCli, gives the
// printed text. Lines cuts that text up, so the line count shows whether a control character in a
// name broke the output. The last test turns to a file that is no OES file and checks the kind
// that its leading tilde earns it.
korimo::testing::TProgramRun RunCli(const TTempDir& dir, const std::vector<std::string>& args) {
    return korimo::testing::RunInLocale(KORIMO_CLI, args, dir.Path().string());
}

// Only text closed by a line feed counts: "a\nb" gives just "a", so a last line without its end
// makes the count too small.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

struct TNameCase {
    const char* what;
    std::string name;     // as the file system holds it
    std::string memo;     // the memo's first line, Windows-1252
    std::string printed;  // korimo-cli's first line, UTF-8
};

TEST(FileNames, OddNamesReachTheMemoAndThePrintoutOnOneLine) {
    const TNameCase cases[] = {
        {"blanks", "mit Leerzeichen .oes", "mit Leerzeichen .oes", "mit Leerzeichen .oes"},
        {"a Latin-1 byte, no UTF-8", "M\xE4rz.oes", "M\xE4rz.oes", "M\xC3\xA4rz.oes"},
        {"bytes that start no UTF-8 sequence", "\xFF\xFE.oes", "\xFF\xFE.oes",
         "\xC3\xBF\xC3\xBE.oes"},
        {"leading tilde on an OES file", "~stern.oes", "~stern.oes", "~stern.oes"},
        {"line feed", "zeile\numbruch.oes", "zeile\numbruch.oes", "zeile\\x0Aumbruch.oes"},
        {"tab and carriage return", "tab\tund\rwagen.oes", "tab\tund\rwagen.oes",
         "tab\\x09und\\x0Dwagen.oes"},
        {"a C1 control character, U+009D in UTF-8",
         "osc\xC2\x9D"
         "0;t.oes",
         "osc\x9D"
         "0;t.oes",
         "osc\\u009D0;t.oes"},
        {"backslash, a path delimiter of DOS-style paths", "back\\slash.oes", "slash.oes",
         "slash.oes"},
    };
    std::vector<int> values;
    for (int i = 0; i < 12; ++i) values.push_back(i * 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string path = korimo::testing::WriteOESFile(dir, c.name, MakeHeader(4, 3, 9),
                                                               korimo::testing::Bytes16(values));

        const auto view = korimo::view::ViewFile(path);
        ASSERT_EQ(view.MemoLines.size(), 5u) << korimo::rtl::ErrorMessage(view.Error);
        EXPECT_EQ(view.MemoLines[0], c.memo);

        const auto run = RunCli(dir, {"summary", path});
        EXPECT_EQ(run.Status, 0);
        const std::vector<std::string> lines = Lines(run.Out);
        // A line feed printed raw from the name would make six lines here.
        ASSERT_EQ(lines.size(), 5u) << run.Out;
        EXPECT_EQ(lines[0], c.printed);
    }
}

TEST(FileNames, ALeadingTildeMakesAnyOtherFileAnSlxFile) {
    TTempDir dir;
    const std::string path = dir.File("~notiz.txt");
    korimo::testing::WriteFile(path, std::string("Himmel klar\r\n"));
    std::string kind;
    // Set to the opposite of the expected result, so that false must come from DetectFileKind. The
    // tilde outweighs the extension .txt, yet the view and the summary still refuse the file.
    bool notRecognised = true;
    korimo::DetectFileKind(path, kind, notRecognised);
    EXPECT_FALSE(notRecognised);
    EXPECT_EQ(kind, ".SLX");
    EXPECT_EQ(korimo::view::ViewFile(path).MemoLines,
              std::vector<std::string>{korimo::rtl::kNotOESLine});
    EXPECT_EQ(RunCli(dir, {"summary", path}).Out, "Dies ist keine OES-Datei\n");
}

}  // namespace
