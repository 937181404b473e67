// The profile list and the options files: the bytes as they come and again with their checksum made
// right, loaded into a profile system, which must keep its list's rules, then written and read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/core/game_state/saves/profile_files.h"
#include "game/core/game_state/saves/profile_options.h"
#include "game/core/game_state/saves/profile_system.h"

namespace {

void checkRules(HOG::ProfileSystem& profiles) {
    const int count = profiles.profileCount();
    if (count < 1 || count > HOG::ProfileSystem::kMaxProfiles) std::abort();
    if (!profiles.getCurrentProfile()) std::abort();
    std::set<int32_t> numbers;
    for (int i = 0; i < count; ++i) {
        const HOG::Profile* p = profiles.profile(i);
        if (!numbers.insert(p->number).second) std::abort();
        for (char16_t unit : p->name)
            if (unit == 0) std::abort();
    }
}

void loadList(const std::vector<uint8_t>& bytes) {
    HOG::ProfileSystem profiles;
    const bool loaded = profiles.loadProfileList(bytes.data(), bytes.size());
    checkRules(profiles);
    if (!loaded || !profiles.profile(0)->userCreated) return;

    // What was loaded is written and loaded again unchanged.
    std::vector<HOG::ProfileListRecord> records;
    for (int i = 0; i < profiles.profileCount(); ++i) {
        const HOG::Profile* p = profiles.profile(i);
        records.push_back({p->name, uint32_t(p->number), uint32_t(p->newGame)});
    }
    const std::vector<uint8_t> written = HOG::encodeProfileList(records, profiles.currentIndex());
    HOG::ProfileSystem again;
    if (!again.loadProfileList(written.data(), written.size())) std::abort();
    if (again.profileCount() != profiles.profileCount() || again.currentIndex() != profiles.currentIndex())
        std::abort();
    for (int i = 0; i < again.profileCount(); ++i) {
        if (again.profile(i)->name != profiles.profile(i)->name) std::abort();
        if (again.profile(i)->number != profiles.profile(i)->number) std::abort();
        if (again.profile(i)->newGame != profiles.profile(i)->newGame) std::abort();
    }
    // The list's operations keep its rules on whatever was loaded.
    if (profiles.createProfile(u"fuzz")) checkRules(profiles);
    profiles.deleteProfile(0);
    checkRules(profiles);
}

void loadOptions(const std::vector<uint8_t>& bytes) {
    const auto body = HOG::parseOptionsFile(bytes.data(), bytes.size());
    if (!body) return;
    if (body->size() + 4 != bytes.size()) std::abort();
    const HOG::ProfileOptions options = HOG::ProfileOptions::fromBytes(body->data(), body->size());
    const auto image = options.toBytes();
    if (HOG::ProfileOptions::fromBytes(image.data(), image.size()).toBytes() != image) std::abort();
    const std::vector<uint8_t> file = HOG::encodeOptionsFile(options);
    const auto back = HOG::parseOptionsFile(file.data(), file.size());
    if (!back || *back != std::vector<uint8_t>(image.begin(), image.end())) std::abort();
}

void storeChecksum(std::vector<uint8_t>& bytes, size_t from) {
    if (bytes.size() < from) return;
    const uint32_t sum = uint32_t(HOG::profileChecksum(bytes.data() + from, bytes.size() - from));
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = uint8_t(sum >> (8 * i));
}

std::string gDataFolder;

void removeDataFolder() {
    std::error_code ignored;
    if (!gDataFolder.empty()) std::filesystem::remove_all(gDataFolder, ignored);
}

}  // namespace

// Creating and deleting a profile write and delete its files: the user folder is a fresh temporary
// one, removed at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = (std::filesystem::temp_directory_path() / "profile_fuzz_XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    gDataFolder = folder;
    setenv("XDG_DATA_HOME", gDataFolder.c_str(), 1);
    std::atexit(removeDataFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loads take bytes; the list's operations write and delete in the temporary folder, emptied
    // before each input so that no input sees the files of another.
    removeDataFolder();
    std::vector<uint8_t> bytes(data, data + size);
    loadList(bytes);
    loadOptions(bytes);
    std::vector<uint8_t> repaired = bytes;
    storeChecksum(repaired, 12);
    loadList(repaired);
    repaired = bytes;
    storeChecksum(repaired, 4);
    loadOptions(repaired);
    return 0;
}
