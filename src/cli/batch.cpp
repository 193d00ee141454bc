/*
 * Runs a job over a list of inputs and reports in input order, whichever thread finishes first.
 * NameOutputs, where a command uses it, comes between BatchInputs and RunBatch, since the Problem
 * it may set makes RunBatch report the input without calling the job. Workers draw indices from a
 * shared counter and fill one result slot per input under a mutex, while the calling thread writes
 * the results and the progress.
 */
#include "batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "rtl/cp1252.h"
#include "rtl/errors.h"
#include "rtl/messages.h"

namespace korimo::cli {

namespace {

// The reason of the exception being handled, UTF-8.
std::string CurrentReason() {
    return rtl::Cp1252ToUtf8(rtl::ErrorMessage(std::current_exception()));
}

// The progress line on standard error, when that is a terminal.
class TProgress {
public:
    explicit TProgress(std::size_t total)
        : total_(total), shown_(isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

    void Update(std::size_t done) {
        if (!shown_) return;
        const auto now = Clock::now();
        // Redraws at most every 200 ms, but the final count gets through.
        if (now - last_ < std::chrono::milliseconds(200) && done != total_) return;
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        // The first call may come before the clock has moved, hence the guard against dividing by
        // zero.
        const std::string line = rtl::BatchProgress(
            done, total_, seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
        // Erasing to the end of the line keeps a shorter text from leaving the tail of a longer
        // one.
        std::fprintf(stderr, "\r\x1b[K%s", line.c_str());
        std::fflush(stderr);
        visible_ = true;
    }
    // Clears the line, before a message or at the end.
    void Clear() {
        if (!visible_) return;
        std::fputs("\r\x1b[K", stderr);
        visible_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    std::size_t total_;
    bool shown_;
    bool visible_ = false;
    Clock::time_point start_;
    Clock::time_point last_{};
};

struct TResult {
    // Set for failures too: it tells the waiting thread that the slot is filled.
    bool Done = false;
    TOutcome Outcome;
    std::string Failure;  // the reason, UTF-8; empty on success
};

// Turns every exception of the job into a Failure, because one that left a worker's thread
// function would end the program.
TResult RunOne(const TInput& input, const TJob& job) {
    TResult result;
    result.Done = true;
    if (!input.Problem.empty()) {
        result.Failure = input.Problem;
        return result;
    }
    try {
        result.Outcome = job(input);
    } catch (const EFailure& failure) {
        result.Failure = failure.what();
    } catch (...) {
        result.Failure = CurrentReason();
    }
    return result;
}

}  // namespace

std::vector<TInput> BatchInputs(const std::vector<std::string>& paths, bool recursive,
                                bool onlyOES) {
    std::vector<TInput> inputs;
    for (exporter::TInputFile& file : exporter::CollectInputs(paths, recursive, onlyOES)) {
        TInput input{std::move(file), {}, {}};
        // A folder that failed to list keeps its place in the list, so its message appears in
        // order with the others.
        if (input.ListingError != 0) {
            input.Problem = rtl::Cp1252ToUtf8(exporter::ListingProblem(input));
        }
        inputs.push_back(std::move(input));
    }
    return inputs;
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The dot must lie inside the name: "d.x/run" has its last dot at 1 and its name at 4, so
    // ".fits" is appended, giving "d.x/run.fits". In "d/a.oes" the dot at 3 is past the name's
    // start at 2, giving "d/a.fits".
    const std::size_t dot = path.rfind('.');
    // A name that only begins with a dot (".oes") has no extension.
    if (dot == std::string::npos || dot <= nameStart) return path + extension;
    return path.substr(0, dot) + extension;
}

void NameOutputs(std::vector<TInput>& inputs, const std::optional<std::string>& outputDir,
                 const std::string& extension) {
    std::map<std::string, const TInput*> taken;
    for (TInput& input : inputs) {
        if (!input.Problem.empty()) continue;
        input.Output =
            outputDir ? exporter::JoinPath(*outputDir, ReplaceExtension(input.Relative, extension))
                      : ReplaceExtension(input.Path, extension);
        // An existing entry stays when emplace fails, so a third input with the same output is
        // also told of the first. With ".fits", "a.dat" after "a.oes" collides on "a.fits".
        const auto [at, fresh] = taken.emplace(input.Output, &input);
        if (!fresh) {
            input.Problem = rtl::SameOutput(input.Output, at->second->Path);
        }
    }
}

int RunBatch(const std::vector<TInput>& inputs, unsigned threads, const TJob& job,
             const std::function<void(const std::string&)>& write) {
    const std::size_t total = inputs.size();
    std::vector<TResult> results(total);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};

    const auto work = [&] {
        // fetch_add hands each index to one worker; a worker that draws total or more stops.
        for (std::size_t i; (i = next.fetch_add(1)) < total;) {
            TResult result = RunOne(inputs[i], job);
            // The job has run before the lock is taken, so workers wait for each other only while
            // a result is moved.
            std::lock_guard lock(mutex);
            results[i] = std::move(result);
            finished.notify_one();
        }
    };
    // Declared after the state that the workers use, so it is destroyed first: jthread joins
    // there, even when write throws.
    std::vector<std::jthread> workers;
    // 8 threads for 3 inputs become 3; no inputs give 1, which starts no worker.
    threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(total)));
    if (threads > 1) {
        for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    }

    TProgress progress(total);
    int failed = 0;
    for (std::size_t i = 0; i < total; ++i) {
        TResult result;
        if (threads > 1) {
            std::unique_lock lock(mutex);
            // The predicate covers a slot filled before the wait and a wake-up meant for another
            // slot. The timeout keeps the progress moving during a long job, and the lock is
            // released meanwhile so that a slow terminal does not hold up the workers.
            while (!finished.wait_for(lock, std::chrono::milliseconds(200),
                                      [&] { return results[i].Done; })) {
                lock.unlock();
                progress.Update(i);
                lock.lock();
            }
            result = std::move(results[i]);
        } else {
            result = RunOne(inputs[i], job);
        }
        if (!result.Failure.empty()) {
            ++failed;
            progress.Clear();
            ReportFailure(inputs[i].Path, result.Failure);
        } else if (!result.Outcome.Output.empty()) {
            if (write) {
                write(result.Outcome.Output);
            } else {
                std::fwrite(result.Outcome.Output.data(), 1, result.Outcome.Output.size(), stdout);
            }
        }
        progress.Update(i + 1);
    }
    progress.Clear();
    return failed;
}

void ReportFailure(const std::string& path, const std::string& reason) {
    // Puts the buffered output of earlier inputs ahead of this message when both streams go to the
    // same place.
    std::fflush(stdout);
    std::fputs((rtl::TerminalText(path + ": " + reason) + "\n").c_str(), stderr);
}

unsigned DefaultThreads() {
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace korimo::cli
