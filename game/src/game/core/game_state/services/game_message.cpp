// The message record's name field.
#include "game/core/game_state/services/game_message.h"

#include <algorithm>

namespace HOG {

void GameMessage::setName(std::string_view text) {
    name.fill('\0');
    // One byte is kept for the terminating zero: a text of 70 characters is cut to 63.
    const size_t length = std::min(text.size(), kNameSize - 1);
    std::copy_n(text.data(), length, name.data());
}

std::string_view GameMessage::nameText() const {
    const auto end = std::find(name.begin(), name.end(), '\0');
    // The view points into this message, so it must not outlive it.
    return std::string_view(name.data(), static_cast<size_t>(end - name.begin()));
}

}  // namespace HOG
