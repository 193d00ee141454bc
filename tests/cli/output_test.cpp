// korimo-cli's outputs are never lost or silent: a failed write of standard output is reported,
// an interrupted run leaves no temporary file, a written file is on the disk before the run says
// it is done, any output name that the file system takes works, and wrong settings are refused
// with German messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_files.h"
#include "oes_fixture.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

using korimo::testing::Entries;
using korimo::testing::MakeHeader;
using korimo::testing::ReadFile;
using korimo::testing::TTempDir;
using korimo::testing::WriteFile;

using TRun = korimo::testing::TProgramRun;

TRun RunCli(const TTempDir& dir, const std::vector<std::string>& args,
            const std::vector<std::string>& environment = {}) {
    return korimo::testing::RunInLocale(KORIMO_CLI, args, dir.Path().string(), "C", environment);
}

std::vector<std::string> CliArgv(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {KORIMO_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// A small Typ 9 OES file.
void WriteImage(const std::string& path, int seed) {
    korimo::TOESHeader header = MakeHeader(3, 2, 9);
    header.SeqNum = seed;
    WriteFile(path, korimo::testing::OESFileBytes(
                        header, korimo::testing::Bytes16({seed, 1, 2, 3, 4, -seed})));
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The hidden entries anywhere below folder (the temporary files of outputs).
std::vector<std::string> HiddenEntries(const fs::path& folder) {
    std::vector<std::string> hidden;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().starts_with(".")) hidden.push_back(it->path().string());
    }
    return hidden;
}

const std::string kOutputLost =
    "korimo-cli: Die Standardausgabe kann nicht geschrieben werden: Kein Platz mehr auf dem "
    "Datentr\xC3\xA4ger\n";

TEST(StandardOutput, AFailedWriteIsReportedAndTheStatusIsOne) {
    TTempDir dir;
    const std::string demo = dir.File("demo");
    ASSERT_EQ(RunCli(dir, {"sample", demo}).Status, 0);
    const std::string m42 = demo + "/m42-orionnebel.oes";
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
    };
    const TCase cases[] = {
        {"kind", {"kind", m42}},
        {"summary", {"summary", m42}},
        {"header", {"header", m42}},
        // More than the 4 KiB of the stream's buffer: the write fails while the run goes on.
        {"catalog, failing in the middle", {"catalog", "-j", "2", demo}},
        {"catalog as JSON", {"catalog", "--json", demo}},
        {"stats", {"stats", m42}},
        {"stats as JSON", {"stats", "--json", m42}},
        {"star", {"star", m42, "110", "150"}},
        {"sample", {"sample", dir.File("more")}},
        {"help", {"--help"}},
    };
    for (const TCase& c : cases) {
        const TRun run = korimo::testing::WaitForProgram(korimo::testing::StartProgram(
            CliArgv(c.Args), {"LC_ALL=C"}, dir.Path().string(), {"/dev/full"}));
        EXPECT_EQ(run.Status, 1) << c.Name;
        EXPECT_EQ(run.Err, kOutputLost) << c.Name;
    }
}

TEST(StandardOutput, APipeClosedByItsReaderEndsTheProgramQuietly) {
    TTempDir dir;
    const std::string demo = dir.File("demo");
    ASSERT_EQ(RunCli(dir, {"sample", demo}).Status, 0);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);  // the reader is gone before the first write
    const auto started = korimo::testing::StartProgram(CliArgv({"catalog", demo}), {"LC_ALL=C"},
                                                       dir.Path().string(), {{}, ends[1]});
    ::close(ends[1]);
    const TRun run = korimo::testing::WaitForProgram(started);
    EXPECT_EQ(run.Signal, SIGPIPE);
    EXPECT_EQ(run.Err, "");
}

// Starts fits -r on files large enough to be caught while they are written, waits until a
// temporary output is there, sends signal, and returns the run.
TRun InterruptFits(const TTempDir& dir, int signal, const std::string& threads) {
    const fs::path in = dir.Path() / "in";
    fs::create_directories(in);
    korimo::demo::WriteNoiseImage((in / "bild0.oes").string(), {2048, 2048, 9, 7});
    for (int i = 1; i < 8; ++i) {
        fs::create_hard_link(in / "bild0.oes", in / ("bild" + std::to_string(i) + ".oes"));
    }
    const fs::path out = dir.Path() / "out";
    const auto started = korimo::testing::StartProgram(
        CliArgv({"fits", "-r", in.string(), "-o", out.string(), "-j", threads}), {"LC_ALL=C"},
        dir.Path().string());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (HiddenEntries(out).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(HiddenEntries(out).empty()) << "no temporary file seen";
    ::kill(started.Pid, signal);
    return korimo::testing::WaitForProgram(started);
}

TEST(Interruption, SigintOrSigtermRemovesTheTemporaryFilesAndEndsByTheSignal) {
    struct TCase {
        const char* Name;
        int Signal;
        const char* Threads;
    };
    for (const TCase& c :
         {TCase{"SIGINT, one thread", SIGINT, "1"}, TCase{"SIGTERM, two threads", SIGTERM, "2"}}) {
        TTempDir dir;
        const TRun run = InterruptFits(dir, c.Signal, c.Threads);
        EXPECT_EQ(run.Signal, c.Signal) << c.Name << ", status " << run.Status << ": " << run.Err;
        EXPECT_EQ(HiddenEntries(dir.Path() / "out"), std::vector<std::string>{}) << c.Name;
        EXPECT_EQ(run.Err, "") << c.Name;
    }
}

// One traced system call: its name and the paths it names: the strings in quotes, or where it
// has none, the paths of its file descriptors as strace -y shows them.
struct TCall {
    std::string Name;
    std::vector<std::string> Paths;
};

// Everything between open and close in text, in order.
std::vector<std::string> Enclosed(const std::string& text, char open, char close) {
    std::vector<std::string> parts;
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        const std::size_t end = text.find(close, at + 1);
        if (end == std::string::npos) break;
        parts.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return parts;
}

// The calls that strace -f logged ("PID  name(arguments) = result"), in the order they began.
std::vector<TCall> TracedCalls(const std::string& log) {
    std::vector<TCall> calls;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find(" <unfinished"));
        const std::size_t start = line.find_first_not_of("0123456789 ");
        const std::size_t open = line.find('(');
        // "<... fsync resumed>" goes on a call that began before.
        if (start == std::string::npos || open == std::string::npos || line[start] == '<') {
            continue;
        }
        const std::string arguments = line.substr(open);
        TCall call{line.substr(start, open - start), Enclosed(arguments, '"', '"')};
        if (call.Paths.empty()) call.Paths = Enclosed(arguments, '<', '>');
        calls.push_back(call);
    }
    return calls;
}

TEST(Durability, EachFileIsSyncedBeforeItsRenameAndEachFolderOnceAfterItsLastNewEntry) {
    TTempDir dir;
    const fs::path in = dir.Path() / "in";
    fs::create_directories(in / "sub");
    for (const char* name : {"a.oes", "sub/b.oes", "sub/c.oes"})
        WriteImage((in / name).string(), 1);
    const std::string out = dir.File("out");
    const std::string log = dir.File("trace.log");
    // (The sanitizer build's leak check cannot run under strace.)
    const TRun run = korimo::testing::RunProgram(
        {"/usr/bin/strace", "-f", "-qq", "-y", "-s", "4096", "-e",
         "trace=fsync,rename,renameat2,mkdir", "-o", log, KORIMO_CLI, "fits", "-r", in.string(),
         "-o", out + "/x", "-j", "2"},
        {"LC_ALL=C", "ASAN_OPTIONS=detect_leaks=0"}, dir.Path().string());
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TCall> calls = TracedCalls(Text(ReadFile(log)));

    // Each output: its temporary file synced, then renamed onto the final name.
    std::map<std::string, std::size_t> lastEntry;  // folder: the last call that made an entry
    for (const std::string name : {"x/a.fits", "x/sub/b.fits", "x/sub/c.fits"}) {
        const std::string final = out + "/" + name;
        std::size_t renamed = calls.size();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].Name.starts_with("rename") && calls[i].Paths.back() == final) renamed = i;
        }
        ASSERT_LT(renamed, calls.size()) << name;
        const std::string temporary = calls[renamed].Paths.front();
        bool synced = false;
        for (std::size_t i = 0; i < renamed; ++i) {
            synced |= calls[i].Name == "fsync" && calls[i].Paths == std::vector{temporary};
        }
        EXPECT_TRUE(synced) << name << ": " << temporary;
        lastEntry[fs::path(final).parent_path().string()] = renamed;
    }
    // The folders made: each parent has a new entry.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].Name == "mkdir") {
            lastEntry[fs::path(calls[i].Paths.front()).parent_path().string()] = i;
        }
    }
    EXPECT_EQ(lastEntry.size(), 4u);  // the test's folder, out, out/x, out/x/sub
    for (const auto& [folder, last] : lastEntry) {
        std::vector<std::size_t> syncs;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].Name == "fsync" && calls[i].Paths == std::vector{folder}) {
                syncs.push_back(i);
            }
        }
        ASSERT_EQ(syncs.size(), 1u) << folder;
        EXPECT_GT(syncs.front(), last) << folder;
    }
}

// A name of exactly bytes bytes: filler repeated, and "x" in front for what is left.
std::string NameOfLength(const std::string& filler, std::size_t bytes) {
    std::string name;
    while (name.size() + filler.size() <= bytes) name += filler;
    return std::string(bytes - name.size(), 'x') + name;
}

TEST(OutputNames, AnyNameTheFileSystemTakesWorks) {
    // Output names of 248 to 255 bytes (the longest a Linux file system takes), and one of
    // two-byte characters, whose temporary name must not end inside a character.
    struct TCase {
        const char* Name;
        std::string Filler;
        std::size_t Bytes;  // of the output's name
    };
    const TCase cases[] = {
        {"248 bytes", "a", 248},
        {"255 bytes", "b", 255},
        {"255 bytes, mostly of two-byte characters", "\xC3\xA4", 255},
    };
    for (const std::string command : {"fits", "png"}) {
        for (const TCase& c : cases) {
            TTempDir dir;
            const std::string stem = NameOfLength(c.Filler, c.Bytes - command.size() - 1);
            WriteImage(dir.File(stem + ".oes"), 1);
            const TRun run = RunCli(dir, {command, dir.File(stem + ".oes")});
            EXPECT_EQ(run.Status, 0) << command << ", " << c.Name << ": " << run.Err;
            std::vector<std::string> expected = {stem + "." + command, stem + ".oes"};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Entries(dir.Path()), expected) << command << ", " << c.Name;
        }
    }
}

TEST(SourceDateEpoch, AMalformedValueOrAYearFrom10000IsAUsageError) {
    const std::string message =
        "korimo-cli: SOURCE_DATE_EPOCH muss eine ganze Zahl von Sekunden seit 1970 sein, von 0 "
        "bis 253402300799 (Ende des Jahres 9999), nicht \xE2\x80\x9E";
    struct TCase {
        const char* Name;
        std::string Value;
    };
    const TCase cases[] = {
        {"exponent", "1e9"},
        {"letters after the digits", "12abc"},
        {"negative", "-1"},
        {"fraction", "1.5"},
        {"plus sign", "+5"},
        {"blank", " 5"},
        {"empty", ""},
        {"year 10000", "253402300800"},
        {"out of any range", "99999999999999999999999"},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        WriteImage(dir.File("a.oes"), 1);
        const TRun run = RunCli(dir, {"fits", dir.File("a.oes")}, {"SOURCE_DATE_EPOCH=" + c.Value});
        EXPECT_EQ(run.Status, 2) << c.Name;
        EXPECT_EQ(run.Err, message + c.Value + "\xE2\x80\x9C\n") << c.Name;
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"a.oes"}) << c.Name;
    }

    TTempDir dir;
    WriteImage(dir.File("a.oes"), 1);
    const TRun last = RunCli(dir, {"fits", dir.File("a.oes")}, {"SOURCE_DATE_EPOCH=253402300799"});
    EXPECT_EQ(last.Status, 0) << last.Err;
    EXPECT_NE(Text(ReadFile(dir.File("a.fits"))).find("DATE    = '9999-12-31T23:59:59'"),
              std::string::npos);
}

TEST(Usage, WrongValuesOfOptionsAreUsageErrorsInGerman) {
    TTempDir dir;
    WriteImage(dir.File("a.oes"), 1);
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        std::string Message;
    };
    const TCase cases[] = {
        {"empty output folder",
         {"fits", dir.File("a.oes"), "-o", ""},
         "korimo-cli: --output: Der Name des Ordners ist leer\n"},
        {"size that is no number",
         {"png", "--size", "abc", dir.File("a.oes")},
         "korimo-cli: --size: \xE2\x80\x9E"
         "abc\xE2\x80\x9C ist keine ganze Zahl von 1 bis 32767\n"},
        {"size out of range",
         {"png", "--size", "0", dir.File("a.oes")},
         "korimo-cli: --size: \xE2\x80\x9E"
         "0\xE2\x80\x9C ist keine ganze Zahl von 1 bis 32767\n"},
    };
    for (const TCase& c : cases) {
        const TRun run = RunCli(dir, c.Args);
        EXPECT_EQ(run.Status, 2) << c.Name;
        EXPECT_TRUE(run.Err.starts_with(c.Message)) << c.Name << ": " << run.Err;
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"a.oes"}) << c.Name;
    }
}

TEST(SystemErrors, AreReportedWithGermanReasons) {
    struct TCase {
        const char* Name;
        std::string Folder;  // -o, in the test's folder
        std::string Reason;  // after "a.oes: OUTPUT: "
    };
    const TCase cases[] = {
        {"output folder below a file", "datei/unter",
         "Der Ordner kann nicht angelegt werden: Ein Teil des Pfades ist kein Ordner"},
        {"output name taken by a folder", "ziel",
         "Die Datei kann nicht umbenannt werden: Das ist ein Ordner"},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        WriteImage(dir.File("a.oes"), 1);
        WriteFile(dir.File("datei"), std::string("kein Ordner"));
        fs::create_directories(dir.Path() / "ziel" / "a.fits");
        const TRun run =
            RunCli(dir, {"fits", "--force", dir.File("a.oes"), "-o", dir.File(c.Folder)});
        EXPECT_EQ(run.Status, 1) << c.Name;
        EXPECT_EQ(run.Err, dir.File("a.oes") + ": " + dir.File(c.Folder + "/a.fits") + ": " +
                               c.Reason + "\n")
            << c.Name;
    }
}

}  // namespace
