// korimo-bench-files [DIR]: makes the benchmark's star-field files (when missing) and prints one
// line per file: its name, columns, rows, Typ and path, separated by tabs.
#include <exception>
#include <iostream>

#include "bench_files.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "Usage: korimo-bench-files [DIR]\n";
        return 2;
    }
    const std::string dir = argc == 2 ? argv[1] : korimo::bench::BenchFileDir();
    try {
        for (const auto& file : korimo::bench::BenchFiles()) {
            const std::string path = korimo::bench::EnsureBenchFile(dir, file);
            std::cout << file.name << '\t' << file.width << '\t' << file.height << '\t' << file.typ
                      << '\t' << path << '\n';
        }
    } catch (const std::exception& e) {
        std::cerr << "korimo-bench-files: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
