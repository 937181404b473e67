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
    // already or when a player profile has the same name. The default profile goes first.
    bool createProfile(const std::u16string& name);
    // Removes a profile and deletes its options file and saved game; nothing for an index outside
    // the list or for the last player profile. The current profile stays current where it survives.
    void deleteProfile(int index);

    Profile* getCurrentProfile();
    int currentIndex() const { return mCurrent; }
    // Set directly by the profile dialog when the player picks a profile.
    void setCurrentIndex(int index) { mCurrent = index; }
    int profileCount() const { return static_cast<int>(mProfiles.size()); }
    // Null for an index outside the list.
    Profile* profile(int index);

    // "profilelist.dat": nothing is written while only the default profile exists (true then); false
    // when the file could not be written, which leaves the old file whole.
    bool saveProfileList();
    // False, with the list unchanged, for a missing or too short file; false, with the first
    // profile made current, for a body that fails its checksum.
    bool loadProfileList();
    // The same for the file's bytes, already read.
    bool loadProfileList(const uint8_t* bytes, size_t count);

    // "profile<number>.opt"; false for an invalid index or a failed write.
    bool saveProfileOptions(int index);
    // The option bytes of a profile's file, when it exists and its checksum holds.
    std::optional<std::vector<uint8_t>> readProfileOptions(int index);
    // The defaults overwritten by at most the first 32 bytes.
    void setProfileOptions(int index, const uint8_t* bytes, size_t count);

    // Gives the sound manager the profile's volumes on groups 0 (sound), 1 (music) and 2 (ambient).
    void applyVolumes(const Profile* profile);
    // Makes the current profile ready to play the game again and deletes its saved game.
    void restartGame();

    // The user's data folder, "profile", the profile's number, "." and the extension; empty for an
    // invalid index or when the folder cannot be found.
    std::string getProfileFilePath(int index, const std::string& extension);
    // The user's data folder, "savegame", the profile's number and ".sav"; empty as above.
    std::string getSaveGamePath(int index);
    // The user's data folder with its trailing "/", or empty.
    static std::string userFolder();

    static int32_t checksum(const uint8_t* bytes, size_t count);

private:
    static std::unique_ptr<Profile> makeDefaultProfile();
    bool validIndex(int index) const { return index >= 0 && index < profileCount(); }
    int32_t nextNumber() const;

    std::vector<std::unique_ptr<Profile>> mProfiles;
    int mCurrent = -1;
};

}  // namespace HOG
