// The player profiles: the list, the current one, each one's options, and their files in the user's
// data folder ("profilelist.dat", "profile<number>.opt"; "savegame<number>.sav" belongs to the
// saved game but goes with its profile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/singleton.h"
#include "game/core/game_state/saves/profile.h"

namespace HOG {

struct ProfileListImage;

class ProfileSystem : public QX::Singleton<ProfileSystem> {
public:
    static constexpr int kMaxProfiles = 10;
    // The game's folder under the user's data folder.
    static constexpr const char* kGameFolder = "Pellmora";
    // Larger options files are taken as damaged; a real one is 36 bytes.
    static constexpr uint64_t kMaxOptionsFileSize = 1 << 16;

    // Starts with the default profile as the only and current one.
    ProfileSystem();
    ~ProfileSystem() override;

    // Adds a player profile with default options and makes it current; false with ten profiles
    // already or when a player profile has the same name. The default profile goes first, but never
    // with files of its own: a default that was played keeps them as a player profile (or becomes
    // this one, under its own name). The new number has no files on disk. Writes the list and the
    // new profile's options.
    bool createProfile(const std::u16string& name);
    // Removes a profile, deletes its options file and saved game and writes the list; nothing for an
    // index outside the list or for the last player profile. The current profile stays current where
    // it survives.
    void deleteProfile(int index);

    Profile* getCurrentProfile();
    int currentIndex() const { return mCurrent; }
    // Set by the profile dialog when the player picks a profile; a valid choice is written at once.
    void setCurrentIndex(int index);
    int profileCount() const { return static_cast<int>(mProfiles.size()); }
    // Null for an index outside the list.
    Profile* profile(int index);

    // "profilelist.dat": nothing is written while only the default profile exists (true then); false
    // when the file could not be written, which leaves the old file whole.
    bool saveProfileList();
    // The start's reading of the data folder: removes the temporary files of interrupted writes,
    // reads the list, keeps a damaged one aside (logged with what was wrong), then adopts the files
    // of numbers the list lacks as player profiles, keeping aside those that do not fit, and writes
    // the list when any of that changed it. True when a sound list was read or files were adopted;
    // false, with the list unchanged, when neither.
    bool loadProfileList();
    // The file's bytes, already read: false, with the list unchanged and its first profile made
    // current, for a file too short for its header or damaged in any way ProfileListImage::damage
    // names.
    bool loadProfileList(const uint8_t* bytes, size_t count);

    // "profile<number>.opt"; false for an invalid index or a failed write.
    bool saveProfileOptions(int index);
    // The option bytes of a profile's file, when it exists and its checksum holds; a damaged file is
    // logged and kept aside, so the defaults replace it only at the next write.
    std::optional<std::vector<uint8_t>> readProfileOptions(int index);
    // The defaults overwritten by at most the first 32 bytes.
    void setProfileOptions(int index, const uint8_t* bytes, size_t count);

    // Gives the sound manager the profile's volumes on groups 0 (sound), 1 (music) and 2 (ambient).
    void applyVolumes(const Profile* profile);
    // Makes the current profile ready to play the game again, deletes its saved game and writes the
    // list and its options.
    void restartGame();

    // The user's data folder, "profile", the profile's number, "." and the extension; empty for an
    // invalid index or when the folder cannot be found.
    std::string getProfileFilePath(int index, const std::string& extension);
    // The user's data folder, "savegame", the profile's number and ".sav"; empty as above.
    std::string getSaveGamePath(int index);
    // The user's data folder with its trailing "/", or empty.
    static std::string userFolder();
    // Where damaged and unlisted files are kept: "kept-aside/" in the user's data folder, or empty.
    static std::string keptAsideFolder();
    // Moves a damaged file of the folder aside and logs it with what was wrong; the kind names the
    // file in the log ("profile list", "options file", "saved game").
    static void keepDamagedFile(const std::string& path, const std::string& kind, const std::string& what);

    static int32_t checksum(const uint8_t* bytes, size_t count);

private:
    static std::unique_ptr<Profile> makeDefaultProfile();
    bool validIndex(int index) const { return index >= 0 && index < profileCount(); }
    // One above the highest in use, skipping numbers whose files are on disk.
    int32_t nextNumber() const;
    static bool filesExist(int32_t number);
    void applyList(const ProfileListImage& image);
    void removeInterruptedWrites();
    // True when the list changed.
    bool adoptUnlistedFiles();

    std::vector<std::unique_ptr<Profile>> mProfiles;
    int mCurrent = -1;
};

}  // namespace HOG
