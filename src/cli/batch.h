// The batch driver of the commands that work through many files (fits, png, catalog): which
// files the paths on the command line stand for, what each output is called, and the run on
// several threads with its messages in a fixed order.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/input_files.h"

namespace korimo::cli {

// An input of a batch: a file that the paths on the command line stand for (its Path, Relative
// and Named), and what the batch makes of it.
struct TInput : exporter::TInputFile {
    std::string Output;   // the output's path, for the commands that write one
    std::string Problem;  // why the input cannot be taken at all (reported, not run), UTF-8
};

// The inputs that the paths on the command line stand for (exporter::CollectInputs); a folder
// that cannot be listed is an input with its Problem.
std::vector<TInput> BatchInputs(const std::vector<std::string>& paths, bool recursive,
                                bool onlyOES);

// The input's name with extension (".fits") in place of its own.
std::string ReplaceExtension(const std::string& path, const std::string& extension);

// Sets each input's Output: beside the input, or in outputDir (with its Relative path below it,
// so a tree of folders comes out as the same tree). An output that an earlier input already
// has gets a Problem naming that input, so that no output is ever written twice.
void NameOutputs(std::vector<TInput>& inputs, const std::optional<std::string>& outputDir,
                 const std::string& extension);

// A job's failure whose reason is UTF-8 text or names paths as bytes (other exceptions are taken
// as the program's errors with their Windows-1252 messages).
class EFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a job gives back: text for standard output (in input order), or nothing.
struct TOutcome {
    std::string Output;
};

// Runs job on every input without a Problem, on `threads` threads at once, and in input order
// writes each outcome's Output to standard output (through write when given) and one line per
// failed input to standard error: the input's path and the reason (an exception from job: its
// message). The output is the same whatever the number of threads. While it runs, standard error
// shows the progress when it is a terminal. Returns the number of failed inputs.
using TJob = std::function<TOutcome(const TInput&)>;
int RunBatch(const std::vector<TInput>& inputs, unsigned threads, const TJob& job,
             const std::function<void(const std::string&)>& write = nullptr);

// Writes a failure's line on standard error as RunBatch does: path (bytes as the file system names
// it), a colon and the reason (UTF-8), safe for a terminal.
void ReportFailure(const std::string& path, const std::string& reason);

// The number of threads when none is asked for: the number of cores.
unsigned DefaultThreads();

}  // namespace korimo::cli
