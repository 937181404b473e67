// The profile list and its files; every file is written whole through a temporary file and a rename.
#include "game/core/game_state/saves/profile_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/log_system.h"
#include "base/scoped_lock.h"
#include "files/file_system.h"
#include "files/user_files.h"
#include "game/core/game_state/saves/profile_files.h"
#include "sound_system/sound_manager.h"

namespace HOG {

namespace {

constexpr const char* kListFile = "profilelist.dat";
// Ten records of the longest names a dialog could give are far below this.
constexpr uint64_t kMaxListFileSize = 1 << 20;

// A stored volume as the mixer may take it: NaN gives the default, the rest is held to 0..1; then
// the bottom tenth of the slider is silence.
float mixerLevel(float stored, float fallback) {
    float v = std::isnan(stored) ? fallback : std::clamp(stored, 0.0f, 1.0f);
    return std::max(v - 0.1f, 0.0f) / 0.9f;
}

}  // namespace

ProfileSystem::ProfileSystem() {
    mProfiles.push_back(makeDefaultProfile());
    mCurrent = 0;
}

ProfileSystem::~ProfileSystem() = default;

std::unique_ptr<Profile> ProfileSystem::makeDefaultProfile() {
    auto profile = std::make_unique<Profile>();
    profile->name = u"Player";
    profile->number = 0;
    profile->userCreated = false;
    profile->newGame = 1;
    return profile;
}

Profile* ProfileSystem::profile(int index) { return validIndex(index) ? mProfiles[size_t(index)].get() : nullptr; }

Profile* ProfileSystem::getCurrentProfile() { return profile(mCurrent); }

int32_t ProfileSystem::checksum(const uint8_t* bytes, size_t count) { return profileChecksum(bytes, count); }

std::string ProfileSystem::userFolder() { return QX::buildUserDataPath(kGameFolder); }

std::string ProfileSystem::getProfileFilePath(int index, const std::string& extension) {
    if (!validIndex(index)) return std::string();
    const std::string folder = userFolder();
    if (folder.empty()) return folder;
    return folder + "profile" + std::to_string(mProfiles[size_t(index)]->number) + "." + extension;
}

std::string ProfileSystem::getSaveGamePath(int index) {
    if (!validIndex(index)) return std::string();
    const std::string folder = userFolder();
    if (folder.empty()) return folder;
    return folder + "savegame" + std::to_string(mProfiles[size_t(index)]->number) + ".sav";
}

int32_t ProfileSystem::nextNumber() const {
    int64_t highest = -1;
    for (const auto& p : mProfiles) highest = std::max<int64_t>(highest, p->number);
    if (highest < std::numeric_limits<int32_t>::max()) return static_cast<int32_t>(highest + 1);
    // A stored number at the top of the range: take the lowest free one instead of wrapping.
    for (int32_t n = 0;; ++n) {
        const bool used =
            std::any_of(mProfiles.begin(), mProfiles.end(), [n](const auto& p) { return p->number == n; });
        if (!used) return n;
    }
}

bool ProfileSystem::createProfile(const std::u16string& name) {
    if (profileCount() >= kMaxProfiles) return false;
    for (const auto& p : mProfiles)
        if (p->userCreated && p->name == name) return false;
    if (!mProfiles.empty() && !mProfiles.front()->userCreated) deleteProfile(0);
    auto created = std::make_unique<Profile>();
    created->name = name;
    created->number = nextNumber();
    created->userCreated = true;
    created->newGame = 1;
    mProfiles.push_back(std::move(created));
    mCurrent = profileCount() - 1;
    return true;
}

void ProfileSystem::deleteProfile(int index) {
    if (!validIndex(index)) return;
    if (profileCount() == 1 && mProfiles.front()->userCreated) return;
    const std::string options = getProfileFilePath(index, "opt");
    if (!options.empty()) QX::deleteFile(options);
    const std::string save = getSaveGamePath(index);
    if (!save.empty()) QX::deleteFile(save);
    // The current profile stays current: one listed above it moves it up a row, and deleting the
    // current one selects the row that takes its place, or the one before it at the end.
    const int last = profileCount() - 1;
    if (index < mCurrent || (index == mCurrent && mCurrent == last)) --mCurrent;
    mProfiles.erase(mProfiles.begin() + index);
}

bool ProfileSystem::saveProfileList() {
    std::vector<ProfileListRecord> records;
    int32_t current = -1;
    for (int i = 0; i < profileCount(); ++i) {
        const Profile& p = *mProfiles[size_t(i)];
        if (!p.userCreated) continue;
        if (i == mCurrent) current = static_cast<int32_t>(records.size());
        records.push_back({p.name, static_cast<uint32_t>(p.number), static_cast<uint32_t>(p.newGame)});
    }
    // The default profile alone is never written; an older list on disk stays.
    if (records.empty()) return true;
    const std::string folder = userFolder();
    if (folder.empty()) return false;
    for (const ProfileListRecord& record : records) QX::log("save igb  = %i\n", static_cast<int>(record.newGame));
    return QX::writeFileAtomically(folder + kListFile, encodeProfileList(records, current));
}

bool ProfileSystem::loadProfileList() {
    const std::string folder = userFolder();
    if (folder.empty()) return false;
    const auto bytes = QX::readWholeFile(folder + kListFile, kMaxListFileSize);
    if (!bytes) return false;
    return loadProfileList(bytes->data(), bytes->size());
}

bool ProfileSystem::loadProfileList(const uint8_t* bytes, size_t count) {
    const auto image = parseProfileList(bytes, count);
    if (!image) return false;
    if (!image->checksumMatches()) {
        mCurrent = 0;
        return false;
    }
    // The whole file is read and checked before the list changes; with no record the default stays.
    if (image->records.empty()) {
        if (!validIndex(mCurrent)) mCurrent = 0;
        return true;
    }
    std::vector<std::unique_ptr<Profile>> loaded;
    for (const ProfileListRecord& record : image->records) {
        auto p = std::make_unique<Profile>();
        p->name = record.name;
        p->number = static_cast<int32_t>(record.number);
        p->userCreated = true;
        p->newGame = static_cast<int32_t>(record.newGame);
        QX::log("igb loaded %i\n", p->newGame);
        loaded.push_back(std::move(p));
    }
    mProfiles = std::move(loaded);
    mCurrent = image->current;
    return true;
}

bool ProfileSystem::saveProfileOptions(int index) {
    const std::string path = getProfileFilePath(index, "opt");
    if (path.empty()) return false;
    return QX::writeFileAtomically(path, encodeOptionsFile(mProfiles[size_t(index)]->options));
}

std::optional<std::vector<uint8_t>> ProfileSystem::readProfileOptions(int index) {
    const std::string path = getProfileFilePath(index, "opt");
    if (path.empty()) return std::nullopt;
    const auto bytes = QX::readWholeFile(path, kMaxOptionsFileSize);
    if (!bytes) return std::nullopt;
    return parseOptionsFile(bytes->data(), bytes->size());
}

void ProfileSystem::setProfileOptions(int index, const uint8_t* bytes, size_t count) {
    if (!validIndex(index)) return;
    mProfiles[size_t(index)]->options = ProfileOptions::fromBytes(bytes, count);
}

void ProfileSystem::applyVolumes(const Profile* profile) {
    if (!profile) return;
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    if (!sounds) return;
    sounds->finishFades();
    const ProfileOptions defaults;
    QX::ScopedLock lock(sounds->lock());
    if (!sounds->isDeviceOpen()) return;
    sounds->setGroup0Volume(mixerLevel(profile->options.soundVolume, defaults.soundVolume));
    sounds->setGroup1Volume(mixerLevel(profile->options.musicVolume, defaults.musicVolume));
    sounds->setGroup2Volume(mixerLevel(profile->options.ambientVolume, defaults.ambientVolume));
}

void ProfileSystem::restartGame() {
    Profile* p = getCurrentProfile();
    if (!p) return;
    p->options.firstHint = 1;
    p->options.gameCompleted = 0;
    p->options.amuletsShown = 0;
    p->newGame = 1;
    const std::string save = getSaveGamePath(mCurrent);
    if (!save.empty()) QX::deleteFile(save);
}

}  // namespace HOG
