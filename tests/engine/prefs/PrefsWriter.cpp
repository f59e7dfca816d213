// A test-only program: stores best times and settings through the real preference store, one save
// after another as fast as it can, and reports each write on descriptor 3 (PrefsWriterProtocol.h)
// until it is killed. PrefsKillTest.cpp kills it at random moments and checks what the file holds.
//
//   prefs_writer FILE FIRST_SEQUENCE SEED

#include "engine/core/AppIdentity.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/engine/prefs/PrefsWriterProtocol.h"

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

namespace {

/// One line to the test; a failed report means the test is gone, and so should the writer be.
void Report(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(prefs_writer::kReportFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(5);
}

bool ParseNumber(std::string_view text, std::uint64_t& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t first = 0;
    std::uint64_t seed = 0;
    if (argc != 4 || !ParseNumber(argv[2], first) || !ParseNumber(argv[3], seed)) {
        std::fprintf(stderr, "usage: prefs_writer FILE FIRST_SEQUENCE SEED\n");
        return 2;
    }
    // A writer the test forgot about must not write for ever.
    ::alarm(120);
    // The game's own files, under the game's format name.
    engine::AppIdentity::Set({.name = "night-checkpoint", .title = "Night Checkpoint"});
    engine::PrefsStore store(argv[1]);
    if (store.GetAccess() != engine::PrefsStore::Access::Writable) {
        std::fprintf(stderr, "prefs_writer: the store does not write %s\n", argv[1]);
        return 3;
    }
    Report("ready");

    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::size_t> pickKey(0, prefs_writer::kKeys.size() - 1);
    std::uniform_int_distribution<int> keysPerSave(1, 3);
    for (auto sequence = static_cast<std::int64_t>(first); sequence < prefs_writer::kMaxSequence; ++sequence) {
        for (int n = keysPerSave(random); n > 0; --n) {
            const std::size_t key = pickKey(random);
            prefs_writer::Put(store, prefs_writer::kKeys[key], sequence);
            Report("set " + std::to_string(key) + " " + std::to_string(sequence));
        }
        // Save() paces retries after a failure; Flush() would hide that a save failed at all.
        if (!store.Save()) {
            std::fprintf(stderr, "prefs_writer: a save of %s failed\n", argv[1]);
            return 4;
        }
        Report("saved");
    }
    return 0;
}
