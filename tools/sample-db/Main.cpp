// kinloom-sample-db: writes a deterministic sample Kinloom.db for tests, demos and benchmarks.
#include "Generators.h"
#include "SampleDb.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h builds on its types.
#include <shellapi.h>
#endif

namespace {

using namespace kinloom::sampledb;

// Returned for bad arguments, and also when the output file exists without --force.
constexpr int kUsageError = 2;
constexpr int kMaxScale = 10000;

void printHelp() {
    // A default Settings supplies the shown seed, so the help text matches the real default.
    const Settings defaults;
    std::printf(
        "Usage: kinloom-sample-db --out FILE [--scale N] [--seed S] [--force]\n"
        "\n"
        "Writes a sample Kinloom database: every table the exports read, filled with\n"
        "made-up matches, segments, in-common-with pairs and family trees of the five services,\n"
        "including awkward values (commas, quotes, line breaks, accented and non-Latin names,\n"
        "NULLs). The same scale and seed always give the same content.\n"
        "\n"
        "Options:\n"
        "  --out FILE   the database file to write (required); never overwritten without --force\n"
        "  --scale N    size, 1 to %d (default 1); row counts grow in proportion\n"
        "  --seed S     random seed, a whole number (default %llu)\n"
        "  --force      replace FILE when it exists\n"
        "  --help       show this text\n"
        "\n"
        "Rows per unit of scale: %lld matches each for FTDNA, MyHeritage and Ancestry,\n"
        "%lld segments each in FTDNA_Chromo2 and MH_Chromo, %lld Ancestry ICWs, %lld FTDNA and\n"
        "%lld MyHeritage trees of 30 to 60 persons. Scale 1 (about 14,000 rows) suits tests.\n"
        "Scale %d is the benchmark size: 2,000,000 segment rows each in FTDNA_Chromo2 and\n"
        "MH_Chromo, 2,000,000 Ancestry_ICW rows, 500,000 matches each in FTDNA_Matches2,\n"
        "MH_Match and Ancestry_matchGroups, 20,000 FTDNA and 20,000 MyHeritage trees (about\n"
        "900,000 persons each); it needs a few GB of disk space.\n"
        "\n"
        "Exit status: 0 written, 1 failed, 2 usage error (also when FILE exists without "
        "--force).\n",
        kMaxScale, static_cast<unsigned long long>(defaults.seed),
        static_cast<long long>(rows::MatchesPerService),
        static_cast<long long>(rows::SegmentsPerService),
        static_cast<long long>(rows::AncestryIcws), static_cast<long long>(rows::TreesPerService),
        static_cast<long long>(rows::TreesPerService), kBenchmarkScale);
}

// Writes to stderr and returns the usage status, so callers can `return usage(...)` directly.
int usage(const std::string& message) {
    std::fprintf(stderr, "kinloom-sample-db: %s\nTry 'kinloom-sample-db --help'.\n",
                 message.c_str());
    return kUsageError;
}

// The whole text must parse. "12x", "" and overflowing values give nullopt, as do a leading '+'
// and, for unsigned types, a '-'.
template <class T> std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The arguments in UTF-8. Windows hands the narrow arguments over in the system's code page,
// where a file name may not fit; its wide command line has them whole.
std::vector<std::string> utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    // On Windows, argc and argv are ignored and the wide command line is parsed again.
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i) {
        // With length -1, the byte count includes the terminating null, so the string holds bytes
        // - 1 characters. A failed count (0) leaves an empty argument.
        const int bytes =
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(bytes > 0 ? bytes - 1 : 0, '\0');
        if (bytes > 1)
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        arguments.push_back(std::move(text));
    }
    ::LocalFree(wide);
    return arguments;
#else
    // Elsewhere, the arguments are taken as given, as bytes.
    return std::vector<std::string>(argv, argv + argc);
#endif
}

// A file name given in UTF-8, as the file system names it.
std::filesystem::path pathOf(const std::string& utf8) {
    // Building from std::u8string makes the path read the bytes as UTF-8 rather than in the narrow
    // native encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

int main(int count, char** given) {
    // argv points into `arguments`, which lives until main returns.
    const std::vector<std::string> arguments = utf8Arguments(count, given);
    const int argc = static_cast<int>(arguments.size());
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    Settings settings;
    std::string out;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool hasValue = false;
        // The "--name=value" form is split at the first '=', but only for arguments that start
        // with "--".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Uses the inline value if there is one. Otherwise it consumes the next argument and
        // advances i, so "--out --force" takes "--force" as the file name.
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        } else if (arg == "--force" && !hasValue) {
            force = true;
        } else if (arg == "--out") {
            // An empty value, as in "--out=", is rejected.
            if (!takeValue() || value.empty()) return usage("--out needs a file name");
            out = value;
        } else if (arg == "--scale") {
            const auto scale = takeValue() ? number<int>(value) : std::nullopt;
            if (!scale || *scale < 1 || *scale > kMaxScale)
                return usage("--scale needs a whole number from 1 to " + std::to_string(kMaxScale));
            settings.scale = *scale;
        } else if (arg == "--seed") {
            const auto seed = takeValue() ? number<std::uint64_t>(value) : std::nullopt;
            if (!seed) return usage("--seed needs a whole number");
            settings.seed = *seed;
        } else {
            return usage("unknown argument " + std::string(arg));
        }
    }
    if (out.empty()) return usage("--out FILE is required");
    // With the error_code overload, a path whose state cannot be read counts as absent instead of
    // throwing.
    std::error_code ignored;
    if (std::filesystem::exists(pathOf(out), ignored) && !force)
        return usage(out + " already exists; use --force to replace it");

    try {
        const auto start = std::chrono::steady_clock::now();
        // force is passed on so the writer may replace an existing file.
        const TableCounts counts = writeSampleDatabase(pathOf(out), settings, force);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        long long total = 0;
        // The row counts of all tables are summed for the summary line.
        for (const auto& [table, rows] : counts)
            total += rows;
        std::printf("Wrote %s: %lld rows in %zu tables (scale %d, seed %llu) in %.2f s\n",
                    out.c_str(), total, counts.size(), settings.scale,
                    static_cast<unsigned long long>(settings.seed), took.count());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kinloom-sample-db: %s\n", e.what());
        return 1;
    }
}
