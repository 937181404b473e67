// Fuzzes the movie description document: the input is queued as a movie (names, caption preset,
// subtitles with their own preset), the queue is stepped and emptied, and the subtitles are read once
// more on their own and drawn at a few times.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/xml_data_reader.h"
#include "font_fuzz_support.h"
#include "media/video_player.h"
#include "text/subtitles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::FontWorld& w = QXFuzz::fontWorld();
    w.base.setInput(std::string(reinterpret_cast<const char*>(data), size));
    try {
        QX::VideoPlayer player;
        const uint32_t first = player.addMovie("input");
        const uint32_t second = player.addMovie("input");
        if (first != second || player.movieCount() != (first == 0 ? 2u : 0u)) std::abort();
        if (first == 0 && player.slot(0).videoFile.size() > QX::MovieSlot::kNameLength) std::abort();
        player.update();
        player.render();
        player.stopAll();
    } catch (const QXFuzz::AssertionThrown&) {
    }
    try {
        QX::XmlDataReader reader;
        if (reader.openBuffer(data, size, "input") && reader.cursor.child("Movie")) {
            reader.cursor = reader.cursor.child("Movie");
            QX::Subtitles subtitles;
            subtitles.load(reader);
            if (w.base.render.beginScene()) {
                for (float at : {0.0f, 0.5f, 1.0f, 2.5f, 100.0f}) {
                    subtitles.time = at;
                    subtitles.render();
                }
                w.base.render.endScene();
            }
        }
    } catch (const QXFuzz::AssertionThrown&) {
    }
    w.base.textures.processPending();
    if (w.fonts->fontCount() != 0) std::abort();
    return 0;
}
