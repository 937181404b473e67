// The profile list and its files; every file is written whole through a temporary file and a rename.
#include "game/core/game_state/saves/profile_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/log_system.h"
#include "base/scoped_lock.h"
#include "base/string_utils.h"
#include "files/file_system.h"
#include "files/user_files.h"
#include "game/core/game_state/saves/profile_files.h"
#include "sound_system/sound_manager.h"

namespace HOG {

namespace {

// Keeps the profiles in memory as an ordered list with one current index, and mirrors them to a
// list file plus an options file and a saved game per profile number. Loading clears interrupted
// writes, reads and checks the list, then adopts numbered files that no listed player owns, and
// saves the list again if anything was repaired. Changes to the list must adjust the current index
// before saving, because the index is written with it. Options are not part of the list: they are
// read and set separately, by index.
constexpr const char* kListFile = "profilelist.dat";
// Ten records of the longest names a dialog could give are far below this.
constexpr uint64_t kMaxListFileSize = 1 << 20;

std::string optionsName(int64_t number) { return "profile" + std::to_string(number) + ".opt"; }
std::string saveName(int64_t number) { return "savegame" + std::to_string(number) + ".sav"; }

// The number of "<prefix><number><suffix>" written as the program writes it (no sign, no leading
// zero), or -1.
int64_t numberIn(const std::string& name, const std::string& prefix, const std::string& suffix) {
    // The size must exceed both parts together, so at least one character is left for the number.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Ten digits are enough for the largest int32_t, 2147483647, and cannot overflow the 64-bit
    // value. "profile0.opt" gives 0, while "profile007.opt" is refused, so one number never
    // matches two spellings.
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return -1;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value <= std::numeric_limits<int32_t>::max() ? value : -1;
}

// A file of ours: the list, an options file or a saved game.
bool isOwnFile(const std::string& name) {
    return name == kListFile || numberIn(name, "profile", ".opt") >= 0 || numberIn(name, "savegame", ".sav") >= 0;
}

// The temporary file a whole-file write makes beside one of ours: its name, ".tmp" and six characters.
bool isInterruptedWrite(const std::string& name) {
    const size_t at = name.rfind(".tmp");
    // The 10 is ".tmp" plus six characters, as in "profile3.opt.tmpab12cd". What stands before it
    // must be one of our names, so other temporary files in the folder are left alone.
    return at != std::string::npos && name.size() == at + 10 && isOwnFile(name.substr(0, at));
}

// A stored volume as the mixer may take it: NaN gives the default, the rest is held to 0..1; then
// the bottom tenth of the slider is silence.
float mixerLevel(float stored, float fallback) {
    // NaN is caught first because std::clamp would hand it back unchanged.
    float v = std::isnan(stored) ? fallback : std::clamp(stored, 0.0f, 1.0f);
    // Stretches what is left above 0.1 over the full range: 0.1 gives 0, 0.55 gives 0.5 and 1.0
    // gives 1.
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

// The list owns the profile. The pointer dangles once that profile is erased or a loaded list
// replaces it.
Profile* ProfileSystem::profile(int index) { return validIndex(index) ? mProfiles[size_t(index)].get() : nullptr; }

// Null while the current index is outside the list, which setCurrentIndex permits.
Profile* ProfileSystem::getCurrentProfile() { return profile(mCurrent); }

int32_t ProfileSystem::checksum(const uint8_t* bytes, size_t count) { return profileChecksum(bytes, count); }

std::string ProfileSystem::userFolder() { return QX::buildUserDataPath(kGameFolder); }

// An empty user folder is passed on as empty, so that no relative "kept-aside/" path is built from
// it.
std::string ProfileSystem::keptAsideFolder() {
    const std::string folder = userFolder();
    return folder.empty() ? folder : folder + "kept-aside/";
}

// Moves the file out of the way rather than deleting it, so the next save under the same name does
// not overwrite its bytes. A failed move is only logged and the caller carries on.
void ProfileSystem::keepDamagedFile(const std::string& path, const std::string& kind, const std::string& what) {
    const std::string aside = QX::moveAside(path, keptAsideFolder(), "damaged");
    if (aside.empty())
        QX::logLine("ERROR: The " + kind + " " + path + " is damaged (" + what + ") and could not be kept aside\n");
    else
        QX::logLine("ERROR: The " + kind + " " + path + " is damaged (" + what + "); kept aside as " + aside + "\n");
}

bool ProfileSystem::filesExist(int32_t number) {
    const std::string folder = userFolder();
    if (folder.empty()) return false;
    return QX::pathExists(folder + optionsName(number)) || QX::pathExists(folder + saveName(number));
}

// The name is built from the profile's number, not its row, so paths stay the same when rows above
// are deleted.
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

// Searches upwards from the highest listed number, leaving gaps alone: with 0 and 4 listed it
// tries 5, and goes on to 6 if profile5.opt or savegame5.sav exists. An empty list starts at 0.
// The search runs in 64 bits so that highest + 1 cannot overflow; a highest of 2147483647 skips
// the first loop.
int32_t ProfileSystem::nextNumber() const {
    const auto free = [this](int64_t n) {
        const bool used =
            std::any_of(mProfiles.begin(), mProfiles.end(), [n](const auto& p) { return p->number == n; });
        // Files on disk belong to a player the list lost: their number is not given again.
        return !used && !filesExist(static_cast<int32_t>(n));
    };
    int64_t highest = -1;
    for (const auto& p : mProfiles) highest = std::max<int64_t>(highest, p->number);
    const int64_t top = std::numeric_limits<int32_t>::max();
    for (int64_t n = highest + 1; n <= top; ++n)
        if (free(n)) return static_cast<int32_t>(n);
    // A stored number at the top of the range: take the lowest free one instead of wrapping.
    for (int64_t n = 0;; ++n)
        if (free(n)) return static_cast<int32_t>(n);
}

// Appends a player and makes it current, after settling what becomes of the default profile at the
// front of the list. Returns false, with nothing changed, when the list is full or another player
// has this exact name.
bool ProfileSystem::createProfile(const std::u16string& name) {
    if (profileCount() >= kMaxProfiles) return false;
    for (const auto& p : mProfiles)
        if (p->userCreated && p->name == name) return false;
    if (!mProfiles.empty() && !mProfiles.front()->userCreated) {
        Profile& played = *mProfiles.front();
        // With nothing on disk the default profile has no progress to lose and is dropped. The
        // erase destroys the object that played refers to, so played must not be used after it.
        if (!filesExist(played.number)) {
            mProfiles.erase(mProfiles.begin());
            if (mCurrent > 0) --mCurrent;
        } else if (played.name == name) {
            // The default player names themselves as they were called: the same player, files and all.
            played.userCreated = true;
            // The options are saved right after the list so that the renamed default has its own
            // file under the number it already had.
            mCurrent = 0;
            saveProfileList();
            saveProfileOptions(0);
            return true;
        } else {
            // The default profile was played: its progress stays, as a player profile of its own.
            played.userCreated = true;
            QX::log("The default profile's files (number %i) are kept as a player profile\n", played.number);
        }
    }
    auto created = std::make_unique<Profile>();
    created->name = name;
    // Chosen after the default profile was dropped or kept. If it was dropped from a list of one,
    // the new player may take number 0; if it was kept, its number counts as used.
    created->number = nextNumber();
    created->userCreated = true;
    created->newGame = 1;
    mProfiles.push_back(std::move(created));
    // Set before the list is saved, since saveProfileList writes the current index too.
    mCurrent = profileCount() - 1;
    saveProfileList();
    saveProfileOptions(mCurrent);
    return true;
}

void ProfileSystem::deleteProfile(int index) {
    if (!validIndex(index)) return;
    if (profileCount() == 1 && mProfiles.front()->userCreated) return;
    // Both paths come from the profile at this index, so they must be built before the erase
    // below.
    const std::string options = getProfileFilePath(index, "opt");
    if (!options.empty()) QX::deleteFile(options);
    const std::string save = getSaveGamePath(index);
    if (!save.empty()) QX::deleteFile(save);
    // The current profile stays current: one listed above it moves it up a row, and deleting the
    // current one selects the row that takes its place, or the one before it at the end.
    const int last = profileCount() - 1;
    // With three rows and row 2 current, deleting row 0 or row 2 gives 1. With row 1 current,
    // deleting row 1 leaves 1, which is then the former row 2.
    if (index < mCurrent || (index == mCurrent && mCurrent == last)) --mCurrent;
    mProfiles.erase(mProfiles.begin() + index);
    saveProfileList();
}

// Takes the index as given, even one outside the list; getCurrentProfile then returns null. The
// list is written only when the index changed to a valid one.
void ProfileSystem::setCurrentIndex(int index) {
    const bool changed = index != mCurrent;
    mCurrent = index;
    if (changed && validIndex(index)) saveProfileList();
}

bool ProfileSystem::saveProfileList() {
    std::vector<ProfileListRecord> records;
    // Counts written records, not rows: with the default in row 0 and a current player in row 1, 0
    // is stored. It stays -1 when the default is current, which the parser reads back as 0.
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

// Returns true when a sound list was applied or files were adopted. It is false for a missing or
// damaged list with nothing to adopt, and the profiles already in memory then stay.
bool ProfileSystem::loadProfileList() {
    const std::string folder = userFolder();
    if (folder.empty()) return false;
    removeInterruptedWrites();
    const std::string path = folder + kListFile;
    bool changed = false;
    bool loaded = false;
    if (QX::pathExists(path)) {
        // An unreadable or oversized file and one shorter than the header both leave image empty;
        // bytes tells them apart for the message.
        const auto bytes = QX::readWholeFile(path, kMaxListFileSize);
        const auto image = bytes ? parseProfileList(bytes->data(), bytes->size()) : std::nullopt;
        std::string what;
        if (!bytes)
            what = "it is not a file of at most " + std::to_string(kMaxListFileSize) + " bytes that can be read";
        else if (!image)
            what = bytes->empty() ? "it is empty"
                                  : "it is " + std::to_string(bytes->size()) + " bytes, shorter than its header";
        else
            what = image->damage();
        // An empty text means that the image exists and passed damage(), so it can be dereferenced
        // here.
        if (what.empty()) {
            applyList(*image);
            loaded = true;
        } else {
            // Must come before the save at the end, which writes to this same path.
            keepDamagedFile(path, "profile list", what);
            mCurrent = validIndex(0) ? 0 : -1;
            changed = true;
        }
    }
    // Runs after the list was applied, since it compares the files with the listed players. After
    // a damaged list this is what brings the players back, under made-up names.
    if (adoptUnlistedFiles()) {
        changed = true;
        loaded = true;
    }
    if (changed) saveProfileList();
    return loaded;
}

// The same checks on bytes already in memory, with no file moved, adopted or written. Damaged
// bytes leave the profiles as they are but set the current index to 0.
bool ProfileSystem::loadProfileList(const uint8_t* bytes, size_t count) {
    const auto image = parseProfileList(bytes, count);
    if (!image) return false;
    if (!image->damage().empty()) {
        mCurrent = 0;
        return false;
    }
    applyList(*image);
    return true;
}

void ProfileSystem::applyList(const ProfileListImage& image) {
    // The whole file is read and checked before the list changes; with no record the default stays.
    if (image.records.empty()) {
        if (!validIndex(mCurrent)) mCurrent = 0;
        return;
    }
    std::vector<std::unique_ptr<Profile>> loaded;
    for (const ProfileListRecord& record : image.records) {
        auto p = std::make_unique<Profile>();
        p->name = record.name;
        // A number above the int32_t range turns negative here. The list carries no options, so
        // each new profile starts with the defaults until setProfileOptions is called for it.
        p->number = static_cast<int32_t>(record.number);
        p->userCreated = true;
        p->newGame = static_cast<int32_t>(record.newGame);
        QX::log("igb loaded %i\n", p->newGame);
        loaded.push_back(std::move(p));
    }
    // Frees all earlier profiles, the default included, so Profile pointers taken before this call
    // are no longer valid.
    mProfiles = std::move(loaded);
    mCurrent = image.current;
}

void ProfileSystem::removeInterruptedWrites() {
    const std::string folder = userFolder();
    for (const std::string& name : QX::listFiles(folder)) {
        if (!isInterruptedWrite(name)) continue;
        // The write never reached its rename, so the file it was meant for is still whole.
        if (QX::deleteFile(folder + name)) QX::logLine("Removed " + folder + name + ", left by an interrupted write\n");
    }
}

// Rebuilds list entries from file names alone, for options files and saved games whose number
// belongs to no player. Returns true if it found such a number, even when the list was full and
// the files were only moved aside.
bool ProfileSystem::adoptUnlistedFiles() {
    const std::string folder = userFolder();
    std::vector<int64_t> unlisted;
    for (const std::string& name : QX::listFiles(folder)) {
        int64_t number = numberIn(name, "profile", ".opt");
        if (number < 0) number = numberIn(name, "savegame", ".sav");
        // An options file and a saved game with the same number belong to one player, so the
        // number is collected once.
        if (number < 0 || std::find(unlisted.begin(), unlisted.end(), number) != unlisted.end()) continue;
        // The default profile does not count as listed. Files with its number 0 are therefore
        // adopted as a player.
        const bool listed = std::any_of(mProfiles.begin(), mProfiles.end(),
                                        [number](const auto& p) { return p->userCreated && p->number == number; });
        if (!listed) unlisted.push_back(number);
    }
    if (unlisted.empty()) return false;
    // Makes the result independent of the order in which the folder is listed: the lowest numbers
    // get the free rows first.
    std::sort(unlisted.begin(), unlisted.end());
    // The default profile is only a stand-in while no player exists; adopted players replace it.
    if (!mProfiles.empty() && !mProfiles.front()->userCreated) {
        mProfiles.erase(mProfiles.begin());
        mCurrent = 0;
    }
    for (const int64_t number : unlisted) {
        const std::string options = folder + optionsName(number);
        const std::string save = folder + saveName(number);
        // Checked for each number, because every adoption takes a row. Both files of a number that
        // no longer fits are moved aside.
        if (profileCount() >= kMaxProfiles) {
            for (const std::string& path : {options, save}) {
                if (!QX::pathExists(path)) continue;
                const std::string aside = QX::moveAside(path, keptAsideFolder(), "unlisted");
                QX::logLine("ERROR: " + path + " belongs to no profile and the list is full; " +
                            (aside.empty() ? std::string("it could not be kept aside") : "kept aside as " + aside) +
                            "\n");
            }
            continue;
        }
        auto p = std::make_unique<Profile>();
        p->number = static_cast<int32_t>(number);
        p->userCreated = true;
        // A saved game to go on with: Play continues it.
        p->newGame = QX::pathExists(save) ? 0 : 1;
        // Number 0 becomes "Player 1". If that name is taken, "Player 1-2" is tried, then "Player
        // 1-3", until one is free.
        std::u16string name = u"Player " + QX::toWideString(std::to_string(number + 1));
        for (int n = 2; std::any_of(mProfiles.begin(), mProfiles.end(), [&](const auto& q) { return q->name == name; });
             ++n)
            name = u"Player " + QX::toWideString(std::to_string(number + 1) + "-" + std::to_string(n));
        p->name = name;
        mProfiles.push_back(std::move(p));
        const int index = profileCount() - 1;
        // The profile had to be in the list first, because both calls work by index. If the
        // options file is missing or damaged, the defaults stay.
        if (const auto bytes = readProfileOptions(index)) setProfileOptions(index, bytes->data(), bytes->size());
        QX::logLine("The files of profile number " + std::to_string(number) + " (" + options + ", " + save +
                    ") had no entry in the profile list: adopted as \"" + QX::toNarrowString(name) + "\"\n");
    }
    if (!validIndex(mCurrent)) mCurrent = 0;
    return true;
}

// An invalid index or a missing user folder gives an empty path, so the index is known to be valid
// where the list is accessed.
bool ProfileSystem::saveProfileOptions(int index) {
    const std::string path = getProfileFilePath(index, "opt");
    if (path.empty()) return false;
    return QX::writeFileAtomically(path, encodeOptionsFile(mProfiles[size_t(index)]->options));
}

std::optional<std::vector<uint8_t>> ProfileSystem::readProfileOptions(int index) {
    const std::string path = getProfileFilePath(index, "opt");
    // A missing file is an ordinary case and returns quietly; only a file that exists can be
    // reported as damaged and moved aside.
    if (path.empty() || !QX::pathExists(path)) return std::nullopt;
    const auto bytes = QX::readWholeFile(path, kMaxOptionsFileSize);
    auto options = bytes ? parseOptionsFile(bytes->data(), bytes->size()) : std::nullopt;
    if (!options) {
        // Starts with the checksum as the cause and is replaced when the file could not be read or
        // was too short to hold an option.
        std::string what = "its checksum does not match its options";
        if (!bytes)
            what = "it is not a file of at most " + std::to_string(kMaxOptionsFileSize) + " bytes that can be read";
        else if (bytes->size() <= 4)
            what = "it is " + std::to_string(bytes->size()) + " bytes, too short for any option";
        keepDamagedFile(path, "options file", what);
    }
    return options;
}

// Changes only memory: the options file is not written and the mixer is not told.
void ProfileSystem::setProfileOptions(int index, const uint8_t* bytes, size_t count) {
    if (!validIndex(index)) return;
    mProfiles[size_t(index)]->options = ProfileOptions::fromBytes(bytes, count);
}

// Does nothing without a profile, a sound manager or an open device. finishFades is called before
// the lock is taken, while the device check and the three volume changes share one lock. Group 0
// is sound, group 1 music and group 2 ambient, which is not the order of the stored fields.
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

// Resets only the progress flags; volumes, difficulty and the other settings stay. The profile
// keeps its number, so a later saved game uses the same file name as the one deleted here.
void ProfileSystem::restartGame() {
    Profile* p = getCurrentProfile();
    if (!p) return;
    p->options.firstHint = 1;
    p->options.gameCompleted = 0;
    p->options.amuletsShown = 0;
    p->newGame = 1;
    const std::string save = getSaveGamePath(mCurrent);
    if (!save.empty()) QX::deleteFile(save);
    saveProfileList();
    saveProfileOptions(mCurrent);
}

}  // namespace HOG
