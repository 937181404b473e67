// The scripted player on the real program under a display: each script of scripts/ is played from a
// first start, must end the program with 0 and a passing report, and its screenshots must show the
// screens named: a few pixels of known colours in the demo's pictures, and in each view a pixel of the
// prop under each of its hot spots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "game/core/game_state/saves/profile_system.h"
#include "game/player/program_run.h"
#include "support/scoped_env.h"
#include "support/test_support.h"
#include "writers/png_writer.h"

namespace {

const std::string kScripts = std::string(QX_TEST_SOURCE_DIR) + "/tests/game/player/scripts/";

using QXTest::kProgram;
using QXTest::play;
using QXTest::slurp;

struct Probe {
    int x, y;
    int r, g, b;
    int tolerance;          // per channel; kFading for a picture still fading in
    const char* what = "";  // the prop the pixel belongs to, for the message
};

// A pixel of a picture that fades in: only its hue is known, so the probe asks that blue leads and
// the pixel is no longer black.
constexpr int kFading = -1;

struct Shot {
    const char* name;
    std::vector<Probe> probes;
};

struct ScriptCase {
    const char* script;
    std::vector<Shot> shots;
    // How long the program may play it: a script through many rooms needs more on a busy machine.
    std::chrono::seconds limit{90};
};

// The menu's backdrop (its violet sky, the moon) and a button's brown face.
constexpr Probe kSky{50, 300, 57, 39, 95, 20, "the menu's sky"};
constexpr Probe kMoon{1435, 155, 249, 243, 228, 20, "the menu's moon"};
constexpr Probe kPlayButton{760, 365, 93, 62, 34, 20, "the Play button"};

// The inventory panel's tray: its walnut inside the well, and the brass rim along its top.
constexpr Probe kPanelWood{700, 1000, 53, 32, 17, 16, "the panel's wood"};
constexpr Probe kPanelRim{900, 932, 246, 219, 139, 24, "the panel's brass rim"};

// The pictures' props, each at a pixel inside its hot spot (views.xml; view pixels are screen pixels,
// the close-up's offset by its place at 440, 225). Shots are taken with the cursor where the last
// click was, so a probe keeps clear of that point.
// location01: the garden gate, the door to the hall, the chest (its close-up), the clock, the
// painting, the books and the three things on the floor.
const std::vector<Probe> kFirstLocation = {
    {105, 400, 158, 187, 222, 16, "the garden through the gate"},
    {1525, 380, 74, 42, 18, 16, "the door to the hall"},
    {905, 815, 205, 157, 55, 16, "the chest's brass lock"},
    {1200, 330, 246, 238, 220, 16, "the wall clock's face"},
    {260, 350, 90, 106, 160, 16, "the painting's lake"},
    {770, 720, 35, 74, 106, 16, "the blue book of the stack"},
    {75, 950, 115, 75, 39, 16, "the boots"},
    {250, 960, 64, 107, 72, 16, "the watering can"},
    {400, 970, 169, 89, 47, 16, "the fern's pot"},
};
// The garden: the lit way back through the house's gate, and the flower bed, whole or dug.
constexpr Probe kGardenGate{1575, 600, 183, 131, 76, 16, "the lit inside of the gate back"};
constexpr Probe kBedWhole{800, 832, 75, 44, 26, 16, "the flower bed's soil"};
constexpr Probe kBedDug{800, 832, 28, 15, 7, 16, "the hole dug in the bed"};
constexpr Probe kGardenSky{840, 60, 121, 167, 219, 16, "the garden's sky"};
// The hall: the box on the shelf and the trowel beside it, the dresser's cupboard shut; then the box
// taken, the trowel found, the cupboard open with its lamp lit and its left door swung out.
constexpr Probe kHallWindow{1500, 300, 182, 216, 239, 16, "the hall's window"};
const std::vector<Probe> kHallAtStart = {
    kHallWindow,
    {632, 240, 117, 92, 31, 16, "the box on the shelf"},
    {720, 208, 123, 135, 146, 16, "the trowel's blade"},
    {1120, 520, 58, 32, 16, 16, "the cupboard's shut doors"},
    {950, 450, 88, 130, 93, 16, "the wall beside the shut cupboard"},
};
const std::vector<Probe> kHallDone = {
    kHallWindow,
    {632, 240, 138, 106, 68, 16, "the tool board, the box taken"},
    {720, 208, 138, 106, 68, 16, "the tool board, the trowel found"},
    {1120, 520, 216, 168, 60, 16, "the lamp in the open cupboard"},
    {950, 450, 107, 63, 30, 16, "the cupboard's left door, open"},
};
// The close-up: the lock plate (the key's hot spot) and an iron band of the chest.
const std::vector<Probe> kCloseUp = {
    {792, 680, 207, 166, 78, 16, "the lock plate"},
    {602, 525, 120, 111, 100, 16, "the chest's iron band"},
};

// The tutorial box's parchment just inside the left edge of its frame, for a box at that place.
constexpr Probe kParchmentAt(int x, int y) {
    return {x + 24, y + 100, 240, 222, 180, 16, "the tutorial box's parchment"};
}

std::vector<Probe> operator+(std::vector<Probe> a, const std::vector<Probe>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The cupboard's cut scene: the black bars above and below, the hall's green wall beside the cupboard.
const std::vector<Probe> kCupboardCutScene = {{20, 20, 0, 0, 0, 4, "the top bar"},
                                              {1660, 1030, 0, 0, 0, 4, "the bottom bar"},
                                              {200, 400, 70, 109, 62, 12, "the hall's wall beside the cupboard"}};

// The east wing's chain-maker's beam as it starts (each lantern burning the colour of the wrong pendant
// below it) and after its first swap (red home under a gold flame, blue on green's hook).
const std::vector<Probe> kChainsStart = {
    {540, 134, 89, 140, 255, 24, "a blue flame over the red boss's hook"},
    {840, 134, 255, 76, 56, 24, "a red flame over the green boss's hook"},
    {522, 470, 100, 134, 201, 20, "the blue stone on the first hook"},
    {822, 470, 197, 91, 73, 20, "the red stone on the second hook"},
    {540, 660, 210, 118, 112, 20, "the red boss"},
};
const std::vector<Probe> kChainsHalf = {
    {540, 134, 253, 217, 95, 24, "the gold flame over the red pendant at home"},
    {522, 470, 197, 91, 73, 20, "the red stone on the first hook"},
    {822, 470, 100, 134, 201, 20, "the blue stone on the second hook"},
};

const std::vector<ScriptCase> kCases = {
    {"new_game.txt",
     // The studio card's night-blue field, stretched over the screen.
     {{"logo", {{20, 20, 0, 0, 0, kFading}, {1660, 1030, 0, 0, 0, kFading}}},
      {"name", {{580, 400, 27, 25, 59, 16}, {700, 500, 4, 4, 10, 12}, {780, 620, 90, 59, 32, 20}, kMoon}},
      {"menu", {kSky, kMoon, kPlayButton}},
      // The shade over the menu darkens its sky.
      {"difficulty", {{50, 300, 23, 16, 38, 14}, {700, 440, 128, 240, 144, 24}, {760, 650, 93, 62, 34, 20}}},
      {"game", kFirstLocation}}},
    // The pointing hand's palm below the pointer, over location01's first hot spot.
    {"hot_spot_cursor.txt", {{"hand_cursor", {{300, 322, 247, 215, 175, 12}, {305, 325, 247, 215, 175, 12}}}}},
    {"exit_from_menu.txt", {{"exit_question", {{580, 400, 27, 25, 59, 16}, {760, 580, 93, 62, 34, 24}, kMoon}}}},
    {"slice.txt",
     // Every view of the story with its props; the garden again once the key is dug up; the credits'
     // night sky.
     {{"slice_hall", kFirstLocation},
      {"slice_garden", {kGardenSky, kGardenGate, kBedWhole}},
      {"slice_shelf", kHallAtStart},
      {"slice_cutscene", kCupboardCutScene},
      {"slice_trowel", kHallDone},
      {"slice_key", {kGardenSky, kGardenGate, kBedDug}},
      {"slice_closeup", kCloseUp + std::vector<Probe>{{20, 1000, 23, 14, 8, 16, "the shaded room around it"}}},
      {"slice_credits", {{100, 100, 12, 14, 36, 16}, {20, 1000, 34, 28, 71, 16}}}}},
    // The study: the candle on the desk, the night window; the candle found and breaking up (its node is
    // hidden, so the brass of its holder there is the effect's pieces, still in place while the upper
    // ones fly off); the item-added window's dark card with the red mark on the box of matches' label; closed, the
    // window's mullion behind it again and the desk where the candle stood.
    {"hidden_objects.txt",
     {{"study", {{270, 450, 240, 233, 213, 16}, {262, 476, 215, 167, 60, 16}, {722, 300, 64, 66, 97, 16}}},
      {"study_found", {{262, 476, 215, 167, 60, 48, "the brass pieces in flight, lit by the effect's glow"}}},
      {"study_item_added", {{840, 330, 27, 25, 57, 16}, {845, 505, 176, 32, 32, 16}}},
      {"study_closed", {{840, 330, 91, 59, 32, 16}, {270, 450, 138, 94, 53, 16}}}}},
    // The notebook the story wrote in: the last spread with the trowel and only the left arrow; the
    // house and the box beside the lit cupboard with both arrows; the garden's map across the first
    // spread with only the right arrow; and the hall again once the book is closed.
    {"notebook.txt",
     {{"notebook_last",
       {{629, 264, 138, 84, 40, 16, "the trowel's handle"},
        {200, 484, 92, 51, 27, 16, "the book's leather cover"},
        {330, 892, 205, 167, 89, 20, "the left arrow"},
        {1372, 892, 240, 227, 195, 16, "the right page where no arrow is"}}},
      {"notebook_middle",
       {{470, 290, 201, 214, 234, 16, "the house's wall"},
        {1150, 280, 242, 214, 122, 16, "the lit inside of the sketched cupboard"},
        {387, 623, 165, 106, 56, 16, "the box's left side"},
        {330, 892, 205, 167, 89, 20, "the left arrow"},
        {1372, 892, 205, 167, 89, 20, "the right arrow"}}},
      {"notebook_first",
       {{1130, 560, 154, 106, 64, 16, "the map's flower bed"},
        {500, 450, 201, 214, 234, 16, "the map's house"},
        {330, 892, 240, 228, 195, 16, "the left page where no arrow is"},
        {1372, 892, 205, 167, 89, 20, "the right arrow"}}},
      {"notebook_forward",
       {{470, 290, 201, 214, 234, 16, "the house's wall"}, {330, 892, 205, 167, 89, 20, "the left arrow"}}},
      {"notebook_closed", kHallDone}}},
    // The way to the hall of puzzles and its four puzzles, each solved on the way (its script's value
    // is waited for): the garden's signpost, the hall's first door, the button wall's plaque, the
    // switchboard with a switch down beside one up, the window with two panes set and the third
    // showing the picked red, the card table with a missed pair face up, and the two wings.
    {"minigame_hall.txt",
     {{"mg_garden_sign", {kGardenSky, {120, 548, 130, 83, 41, 16, "the signpost's plank"}}},
      {"mg_hall",
       {{300, 700, 138, 84, 40, 16, "the button wall's door"}, {840, 700, 80, 57, 43, 16, "the hall's wall"}}},
      {"mg_button_wall", {{620, 372, 188, 145, 58, 16, "the plaque naming the order"}}},
      {"mg_switchboard",
       {{640, 420, 146, 121, 65, 16, "a switch pushed down"}, {840, 420, 229, 186, 92, 16, "a switch left up"}}},
      {"mg_window_half",
       {{570, 370, 40, 90, 216, 16, "the blue pane"},
        {870, 440, 181, 42, 33, 16, "the red pane"},
        {1050, 370, 195, 127, 121, 16, "red held over the empty pane"}}},
      {"mg_cards_missed",
       {{560, 420, 240, 231, 204, 16, "a card turned face up"}, {1090, 420, 30, 74, 58, 16, "a card face down"}}},
      {"mg_west_wing",
       {{240, 180, 200, 152, 60, 20, "the jigsaw door's emblem"}, {200, 950, 207, 191, 154, 20, "the way back"}}},
      {"mg_east_wing",
       {{1260, 466, 200, 152, 60, 20, "the key door's emblem"}, {200, 950, 207, 191, 154, 20, "the way back"}}}}},
    // The east wing's strongbox, lock and drums, each solved on the way: the knobs on the plaque's
    // first setting with its lamp lit and the second's still dark; the lock's key upright as it starts;
    // the lock solved, both pointers on their gold marks and the key turned; the drums on the first row
    // with its lamp lit and the shutter gone from the second row's star.
    {"mg_east_second.txt",
     {{"mg_sliders_first",
       {{570, 480, 196, 149, 60, 16, "the first knob on notch 2"},
        {810, 340, 196, 149, 60, 16, "the second knob on notch 4"},
        {1050, 550, 196, 149, 60, 16, "the third knob on notch 1"},
        {600, 620, 14, 15, 16, 16, "the first slot's empty bottom"},
        {1580, 330, 255, 244, 192, 16, "the first setting's lamp lit"},
        {1580, 580, 73, 63, 47, 16, "the second setting's lamp dark"}}},
      {"mg_lock", {{840, 640, 155, 161, 169, 16, "the key upright"}, {620, 600, 208, 161, 68, 16, "the plate"}}},
      {"mg_lock_open",
       {{720, 420, 42, 26, 6, 16, "the left pointer aimed east"},
        {960, 420, 42, 26, 6, 16, "the right pointer aimed west"},
        {760, 640, 153, 159, 166, 16, "the key's shank turned"},
        {690, 360, 211, 163, 69, 16, "the left dial where its pointer no longer is"}}},
      {"mg_drums_first",
       {{605, 586, 182, 192, 212, 16, "the first drum's moon"},
        {810, 574, 212, 58, 48, 16, "the second drum's star"},
        {1040, 585, 240, 176, 32, 16, "the third drum's sun"},
        {940, 295, 216, 58, 48, 16, "the second row's star, its shutter gone"},
        {330, 295, 255, 244, 192, 16, "the first row's lamp lit"},
        {1350, 295, 73, 63, 47, 16, "the second row's lamp dark"}}}}},
    // The east wing's first three doors: the chain-maker's beam at its start (each lantern burning the
    // colour of the wrong pendant below it) and after one swap (red home, its lantern gold); the ring
    // lock, whose start is chance's (its star only); the tile board with the red tile set in socket I
    // and its lantern lit, then both tiles set; and the wing again.
    {"mg_east_first.txt",
     {{"mg_chains_start", kChainsStart},
      {"mg_chains_half", kChainsHalf},
      {"mg_circle_start", {{840, 200, 255, 216, 96, 20, "the star the disc's arrow points to"}}},
      {"mg_combination_half",
       {{600, 330, 209, 78, 54, 20, "the red tile in socket I"},
        {930, 680, 49, 96, 188, 20, "the blue tile on the tray"},
        {1340, 350, 201, 173, 83, 30, "the first recipe's lantern lit"},
        {1470, 350, 58, 52, 48, 16, "the second recipe's lantern dark"},
        {840, 340, 24, 24, 29, 16, "socket II empty"},
        {200, 330, 238, 228, 205, 16, "the recipe book's page"}}},
      {"mg_combination_done",
       {{600, 330, 209, 78, 54, 20, "the red tile in socket I"},
        {816, 330, 59, 106, 195, 20, "the blue tile in socket II"},
        {1340, 350, 255, 219, 96, 24, "the first recipe's lantern lit"}}},
      {"mg_east_wing_back", {{200, 950, 207, 191, 154, 20, "the way back"}}}}},
    // The west wing's balcony: each of its five puzzles entered by its door and solved (its script's
    // value is waited for), with shots of the jigsaw broken apart and a piece carried, the swap
    // puzzle jumbled and a square picked, the symbol chain half spelt, the gallery's first dial turned
    // and the star dial at its start.
    {"mg_west_upper.txt",
     {{"mg_jigsaw_broken",
       {{840, 300, 42, 32, 24, 16, "the empty frame"}, {330, 330, 49, 71, 116, 20, "a scattered piece of sea"}}},
      {"mg_jigsaw_carried", {{700, 230, 67, 63, 121, 20, "the carried piece upright over its place"}}},
      {"mg_swap_picked",
       {{820, 240, 152, 183, 189, 20, "the picked square, lifted and shaded"},
        {960, 400, 235, 227, 208, 16, "a square of sail"},
        {1000, 660, 90, 58, 32, 20, "the easel"}}},
      {"mg_symbols_chain",
       {{380, 366, 249, 238, 174, 20, "the plaque's triangle lit"},
        {540, 360, 58, 36, 8, 16, "the plaque's circle not yet"},
        {1096, 600, 161, 121, 30, 20, "a tile at rest, shaded"}}},
      {"mg_gallery_dial",
       {{475, 468, 42, 26, 8, 16, "the first dial pointing right"},
        {448, 438, 212, 172, 88, 24, "no pointer above its centre"},
        {588, 438, 42, 26, 8, 16, "the second dial pointing up"}}},
      {"mg_discs_start",
       {{840, 470, 240, 184, 48, 16, "the inner disc's sun"},
        {1040, 400, 255, 210, 74, 20, "the outer ray turned aside"}}},
      {"mg_west_upper_done", {{240, 180, 200, 152, 60, 20, "the jigsaw door's emblem"}}},
      {"mg_jigsaw_whole",
       {{840, 72, 255, 244, 192, 16, "the lamp lit"},
        {978, 320, 157, 42, 35, 20, "the lighthouse's red band in place"}}},
      {"mg_gallery_hung",
       {{560, 248, 255, 208, 64, 16, "the sun hung in the left frame"},
        {1150, 230, 20, 31, 75, 16, "the moon's night in the right frame"}}}},
     std::chrono::seconds(180)},
    // The west wing's lower doors, each solved on the way (its script's value is waited for): the ring
    // stones as they start, the ring locks with the silver key home and the gold one on its way, the
    // pressure gauges with the left one right and lit, the picture frame's scrambled quarters, the
    // clockwork running wrong (the lever's knob lit) and with its first two gears swapped.
    {"mg_west_lower.txt",
     {{"mg_ring_stones",
       {{600, 261, 188, 66, 49, 16, "a red stone on the left ring"},
        {840, 400, 66, 111, 211, 16, "a blue stone in the meeting socket"},
        {680, 400, 216, 90, 64, 16, "the red ring's boss"}}},
      {"mg_ring_locks", {{520, 400, 232, 192, 81, 16, "the gold key in the silver lock"}}},
      {"mg_ring_locks_half",
       {{520, 400, 208, 211, 217, 16, "the silver key home"}, {1160, 345, 232, 192, 64, 16, "the gold lock's ring"}}},
      {"mg_gauges_half",
       {{458, 638, 119, 147, 65, 20, "the light round the left gauge's upper knob"},
        {1160, 300, 235, 195, 77, 16, "the right gauge's gold mark"},
        {1160, 480, 255, 253, 239, 16, "the right gauge's glass below its pointer"}}},
      {"mg_picture_frame", {{720, 300, 255, 242, 176, 16, "the sun's quarter out of its place"}}},
      {"mg_clockwork_wrong", {{1270, 540, 255, 176, 64, 20, "the lever's knob lit"}}},
      {"mg_clockwork_swapped",
       {{1270, 540, 200, 48, 32, 20, "the lever's knob unlit"},
        {620, 420, 123, 89, 34, 20, "the big gear on the first axle"}}},
      {"mg_west_lower_done", {{240, 555, 42, 26, 12, 16, "the ring door's emblem"}}}},
     std::chrono::seconds(115)},
    // The in-game menu's panel and buttons over the shaded floor of location01, the game resumed, then
    // the menu again.
    {"game_and_back.txt",
     {{"in_game_menu",
       {{580, 400, 27, 25, 59, 16},
        {625, 600, 93, 62, 34, 24},
        {870, 600, 93, 62, 34, 24},
        {1300, 950, 28, 17, 9, 16}}},
      // Resumed: location01 as it was, no longer shaded.
      {"resumed", kFirstLocation},
      {"back_in_menu", {kSky, kMoon, kPlayButton}}}},
    // The tutorial's box, its parchment inside the frame's left edge where each part's layout puts it
    // (the centre for the welcome and the notebook, beside the door, the shelf, the trowel, the hall's
    // door, the garden's bed and gate, above the chest), the gilt arrow before the door to the hall,
    // and the close-up without the box once the last part's OK ended the tutorial.
    {"tutorial.txt",
     {{"tutorial_welcome", {kParchmentAt(560, 410), kFirstLocation[0], kFirstLocation[6]}},
      {"tutorial_notebook", {kParchmentAt(560, 410)}},
      {"tutorial_door", {kParchmentAt(799, 404), {1425, 511, 233, 187, 65, 24, "the tutorial's gilt arrow"}}},
      {"tutorial_box", {kParchmentAt(529, 367), kHallWindow}},
      {"tutorial_trowel", {kParchmentAt(543, 369)}},
      {"tutorial_back", {kParchmentAt(270, 404)}},
      {"tutorial_dig", {kParchmentAt(559, 424), kGardenSky}},
      {"tutorial_key", {kParchmentAt(849, 404), kGardenSky}},
      {"tutorial_lock", {kParchmentAt(560, 566)}},
      {"tutorial_ended", {{584, 666, 117, 105, 88, 16, "the chest where the box stood"}}}}},
    // Skipped at the welcome: the room, the hall and the continued game show no box where the parts
    // would have put it.
    {"tutorial_skip.txt",
     {{"skipped_room", {{584, 510, 163, 133, 98, 16, "the room's wall where the welcome stood"}}},
      {"skipped_hall", {{553, 467, 76, 123, 86, 16, "the hall's wall where the box's part would stand"}, kHallWindow}},
      {"skipped_continued", {{553, 467, 76, 123, 86, 16, "the hall's wall, the game continued"}, kHallWindow}},
      {"skipped_room_again", {{823, 504, 106, 66, 34, 16, "the room's panelling where the door's part would stand"}}}}},
    // The inventory panel: its tray in view under the hall's and the study's lists, the trowel's steel
    // blade and the box of matches' label side by side in its first two slots, the trowel on the cursor
    // over the flower bed with its own slot empty, then the matches moved into the first slot and the
    // key's brass bow in the second.
    {"inventory_panel.txt",
     {{"panel_hall_list", {kPanelWood, kPanelRim}},
      {"panel_study_list", {kPanelWood, kPanelRim}},
      {"panel_two_items",
       {{640, 983, 184, 194, 205, 16, "the trowel's blade"}, {840, 983, 200, 168, 120, 16, "the matches' label"}}},
      {"panel_trowel_held",
       {{836, 800, 184, 194, 205, 16, "the trowel on the cursor"}, {640, 983, 47, 27, 14, 16, "its empty slot"}}},
      {"panel_key_listed",
       {{640, 983, 200, 168, 120, 16, "the matches, one slot on"}, {840, 983, 229, 186, 81, 20, "the key's bow"}}}}},
};

// Each shot's probed pixels against their colours.
void checkShots(const QXTest::TempDir& dir, const std::vector<Shot>& shots) {
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(QX::decodePngToRGBA(slurp(dir.file(std::string(shot.name) + ".png")), rgba, width, height));
        ASSERT_EQ(width, 1680u);
        ASSERT_EQ(height, 1050u);
        for (const Probe& p : shot.probes) {
            const uint8_t* px = &rgba[(size_t(p.y) * width + size_t(p.x)) * 4];
            SCOPED_TRACE(std::string(p.what) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
            if (p.tolerance == kFading) {
                EXPECT_GT(px[2], px[0] + 8) << "blue leads red";
                EXPECT_GT(px[2], px[1]) << "blue leads green";
                EXPECT_GE(px[2], 12) << "not black";
                continue;
            }
            EXPECT_NEAR(px[0], p.r, p.tolerance) << "red";
            EXPECT_NEAR(px[1], p.g, p.tolerance) << "green";
            EXPECT_NEAR(px[2], p.b, p.tolerance) << "blue";
        }
    }
}

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.script; }

class PlayerDisplayTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(PlayerDisplayTest, PlaysTheScriptAndShowsTheScreens) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    const ScriptCase& c = GetParam();
    QXTest::TempDir dir;
    const int status = play(dir, kScripts + c.script, c.limit);
    const std::string report = slurp(dir.file("report.txt"));
    ASSERT_EQ(status, 0) << "-1: no end in time, -3: no display\n" << report << slurp(dir.file("stderr.txt"));
    ASSERT_EQ(report.rfind("PASS", 0), 0u) << report;
    checkShots(dir, c.shots);
    // The demo's story defines every script function the game calls on the way.
    const std::string log = slurp(dir.file("log.txt"));
    const size_t error = log.find("[***LUA ERROR***]");
    EXPECT_EQ(error, std::string::npos) << log.substr(error == std::string::npos ? 0 : error, 400);
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlayerDisplayTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) {
                             std::string name = info.param.script;
                             name = name.substr(0, name.find('.'));
                             std::string out;
                             for (const char ch : name)
                                 if (ch != '_') out += ch;
                             return out;
                         });

// A game saved on the way out is found again: the first run opens the hall's cupboard, finds the
// trowel and the program quits; the second, over the same home, enters the game in the hall with every
// trigger, view value and item the story changed as the first run left them (its waits fail
// otherwise), and plays the story to its end from there.
TEST(PlayerSaveLoadDisplayTest, TheSecondRunFindsTheStoryAsTheFirstLeftIt) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    QXTest::TempDir dir;
    // The hall as the story left it: the box taken, the trowel found, the cupboard open (the saved game
    // keeps the scene's change).
    const std::vector<Probe>& hall = kHallDone;
    const struct {
        const char* script;
        const char* shot;
    } runs[] = {{"save_progress.txt", "saved_hall"}, {"load_progress.txt", "loaded_hall"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.script);
        const int status = play(dir, kScripts + run.script);
        const std::string report = slurp(dir.file("report.txt"));
        ASSERT_EQ(status, 0) << report << slurp(dir.file("stderr.txt"));
        ASSERT_EQ(report.rfind("PASS", 0), 0u) << report;
        checkShots(dir, {{run.shot, hall}});
    }
}

// The pixels of a shot inside a box whose every channel is above the floor: light text drawn there.
size_t lightPixels(const QXTest::TempDir& dir, const char* shot, int left, int top, int right, int bottom,
                   int floor = 200) {
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (!QX::decodePngToRGBA(slurp(dir.file(std::string(shot) + ".png")), rgba, width, height)) return 0;
    size_t count = 0;
    for (int y = top; y < bottom && y < int(height); ++y) {
        for (int x = left; x < right && x < int(width); ++x) {
            const uint8_t* px = &rgba[(size_t(y) * width + size_t(x)) * 4];
            if (px[0] > floor && px[1] > floor && px[2] > floor) ++count;
        }
    }
    return count;
}

// The in-game interface played, then found again: the first run sees the play screen's buttons, opens
// and closes the notebook by its book, presses the hint's lamp, reads the chest's message over the band
// at the top, and turns the music down in the options of the in-game menu; the second, over the same
// home, finds the music where it was left and the amulets' locket still there, and opens the amulets'
// case with the sun amulet in it.
TEST(PlayerInGameUIDisplayTest, TheButtonsAnswerAndTheOptionsHoldAfterARestart) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    QXTest::TempDir dir;
    const std::vector<Probe> buttons = {{84, 100, 197, 201, 209, 16, "the amulets' silver locket"},
                                        {230, 70, 111, 66, 36, 24, "the notebook's leather book"},
                                        {1604, 140, 240, 220, 168, 16, "the menu plaque's engraved lines"},
                                        {1480, 917, 26, 43, 54, 16, "the glass of the hint's lamp"}};
    const Probe quarterFill{700, 325, 207, 167, 71, 16, "the music bar's fill below a quarter"};
    const Probe quarterGroove{800, 325, 10, 10, 20, 12, "the music bar's empty groove past a quarter"};
    const struct {
        const char* script;
        std::vector<Shot> shots;
    } runs[] = {
        {"in_game_ui.txt",
         {{"play_screen", kFirstLocation + buttons},
          {"notebook_open", {{1000, 700, 245, 235, 208, 16, "the notebook's right page"}}},
          {"notebook_closed",
           {{700, 400, 164, 132, 97, 16, "the room behind the closed notebook"},
            {230, 70, 111, 66, 36, 24, "the notebook's leather book back in its place"},
            {250, 12, 28, 17, 9, 16, "the wall above the book, where no second book stands"}}},
          {"message_band", {{1300, 50, 10, 6, 4, 8, "the ceiling under the message's band"}}},
          {"ui_menu",
           {{840, 667, 155, 131, 99, 24, "the Options button"},
            {1500, 900, 32, 36, 33, 16, "the hint's lamp under the menu's shade"}}},
          {"ui_options", {{800, 325, 207, 167, 71, 16, "the music bar filled to its middle"}}},
          {"ui_music_down", {quarterFill, quarterGroove}}}},
        {"in_game_ui_kept.txt",
         {{"kept_play_screen", kFirstLocation + buttons},
          {"kept_options", {quarterFill, quarterGroove}},
          {"amulets_case",
           {{690, 515, 221, 81, 88, 20, "the sun amulet's ruby"},
            {720, 470, 214, 166, 58, 20, "the sun amulet's gold"},
            {990, 515, 15, 21, 56, 16, "the moon amulet's empty hollow"},
            {840, 300, 30, 40, 96, 16, "the case's velvet"}}},
          {"amulets_closed", kFirstLocation + buttons}}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.script);
        const int status = play(dir, kScripts + run.script);
        const std::string report = slurp(dir.file("report.txt"));
        ASSERT_EQ(status, 0) << report << slurp(dir.file("stderr.txt"));
        ASSERT_EQ(report.rfind("PASS", 0), 0u) << report;
        checkShots(dir, run.shots);
    }
    // The message's white letters across the band.
    EXPECT_GT(lightPixels(dir, "message_band", 400, 10, 1300, 90), 300u);
}

// The hint through the real program: the medallion charged from the start (its first gem lit, the
// eye on its glass); pressed in the first location, its ribbons fly up from it to the door of the
// hall, whose hidden-object scene is open, and burst there; seconds later the door is as it was,
// nothing left burning or bursting again. In the button wall the puzzle's own charge starts empty
// (the skip chevrons dim), fills, and the hint skips the puzzle: back in the hall of puzzles the eye
// and the normal charge are back.
TEST(PlayerHintDisplayTest, TheHintFliesToTheDoorBurstsThereOnceAndSkipsAPuzzle) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    QXTest::TempDir dir;
    const int status = play(dir, kScripts + "hints.txt");
    const std::string report = slurp(dir.file("report.txt"));
    ASSERT_EQ(status, 0) << report << slurp(dir.file("stderr.txt"));
    ASSERT_EQ(report.rfind("PASS", 0), 0u) << report;
    constexpr Probe kGemLit{1470, 935, 252, 194, 61, 24, "the first charge gem, lit"};
    constexpr Probe kGemDark{1470, 935, 35, 23, 11, 24, "the first charge gem's empty socket"};
    constexpr Probe kEye{1496, 920, 244, 240, 228, 20, "the white of the eye on the glass"};
    constexpr Probe kSkipDim{1498, 904, 147, 140, 114, 30, "the skip chevron, dim"};
    constexpr Probe kSkipLit{1498, 904, 245, 218, 139, 30, "the skip chevron, lit"};
    checkShots(dir, {{"hint_charged", {kGemLit, kEye}},
                     {"hint_after", {kGemLit, kEye}},
                     {"hint_puzzle_empty", {kGemDark, kSkipDim}},
                     {"hint_puzzle_charged", {kGemLit, kSkipLit}},
                     {"hint_puzzle_skipped", {kGemLit, kEye}}});
    // The door to the hall, and the way from the medallion up to it.
    auto door = [&](const char* shot) { return lightPixels(dir, shot, 1465, 450, 1585, 570, 170); };
    auto way = [&](const char* shot) { return lightPixels(dir, shot, 1300, 560, 1680, 840, 170); };
    EXPECT_LT(door("hint_charged"), 100u);
    EXPECT_LT(way("hint_charged"), 100u);
    EXPECT_GT(door("hint_arrived"), 1500u) << "the ribbons' ends and the burst at the door";
    EXPECT_GT(way("hint_arrived"), 1000u) << "the ribbons on their way";
    EXPECT_LT(door("hint_after"), 100u);
    EXPECT_LT(way("hint_after"), 100u);
    // One search in the location, one in the puzzle.
    const std::string log = slurp(dir.file("log.txt"));
    size_t searches = 0;
    for (size_t at = log.find("BEGIN HINT INFO"); at != std::string::npos; at = log.find("BEGIN HINT INFO", at + 1))
        ++searches;
    EXPECT_EQ(searches, 2u);
    EXPECT_NE(log.find("entrance trigger: "), std::string::npos);
}

// A game saved during a cut scene loads into it: the first run opens the hall's cupboard and quits
// while its cut scene plays; the second enters the game again and the cut scene is replayed from its
// start, with its first subtitle in the bottom bar. Clicks on SKIP end it, and the story goes on: the
// trowel the cupboard's light shows is found on the shelf.
TEST(PlayerSaveLoadDisplayTest, AGameSavedDuringACutSceneLoadsIntoIt) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    QXTest::TempDir dir;
    const struct {
        const char* script;
        std::vector<Shot> shots;
    } runs[] = {{"save_cutscene.txt", {{"saved_cutscene", kCupboardCutScene}}},
                {"load_cutscene.txt", {{"loaded_cutscene", kCupboardCutScene}, {"loaded_trowel", kHallDone}}}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.script);
        const int status = play(dir, kScripts + run.script);
        const std::string report = slurp(dir.file("report.txt"));
        ASSERT_EQ(status, 0) << report << slurp(dir.file("stderr.txt"));
        ASSERT_EQ(report.rfind("PASS", 0), 0u) << report;
        checkShots(dir, run.shots);
        // The subtitle in the bottom bar, the SKIP label at the top right.
        EXPECT_GT(lightPixels(dir, run.shots[0].name, 280, 990, 1400, 1050), 150u);
        EXPECT_GT(lightPixels(dir, run.shots[0].name, 1500, 60, 1620, 100, 150), 40u);
    }
}

// A game saved in the middle of a minigame loads into it, the minigame made anew and playable: the first
// run swaps two pendants of the chain-maker's beam and quits; the second enters the game on the beam
// again, at its start (a load remakes every minigame), and solves it with the minigame's own moves to
// its finishing script, which sends the player back to the wing (its waits fail otherwise).
TEST(PlayerSaveLoadDisplayTest, AGameSavedMidMinigameLoadsWithTheMinigameMadeAnewAndPlayable) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    QXTest::TempDir dir;
    const struct {
        const char* script;
        std::vector<Shot> shots;
    } runs[] = {{"save_minigame.txt", {{"saved_chains", kChainsHalf}}},
                {"load_minigame.txt", {{"loaded_chains", kChainsStart}}}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.script);
        const int status = play(dir, kScripts + run.script);
        const std::string report = slurp(dir.file("report.txt"));
        ASSERT_EQ(status, 0) << report << slurp(dir.file("stderr.txt"));
        ASSERT_EQ(report.rfind("PASS", 0), 0u) << report;
        checkShots(dir, run.shots);
    }
}

// The whole game over one home, in three runs: the first from the logos and the first start's name
// through the tutorial, the house, the study, the hint, the case, the menus, the notebook and the
// hall of puzzles, left by the main menu's Exit; the second loads it in the hall of puzzles and
// solves the wings' puzzles up to the clockwork, where the program quits mid-puzzle; the third loads
// it in the clockwork, solves it and opens the chest with the key: the credits rolled to their end,
// their Back to the main menu and its Exit. Every screen's shot is read back, no run logs a script
// error or a failed assertion, and every puzzle of the hall and its wings is waited for as solved (its
// finishing script's value).
TEST(PlayerPlaythroughDisplayTest, TheWholeGameIsPlayedFromTheFirstLogoToTheCredits) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    QXTest::TempDir dir;
    const Probe wayBack{200, 950, 207, 191, 154, 20, "the way back"};
    const Probe puzzleDoor{300, 700, 138, 84, 40, 16, "the button wall's door"};
    const Probe puzzleHallWall{840, 700, 80, 57, 43, 16, "the hall of puzzles' wall"};
    const Probe leverUnlit{1270, 540, 200, 48, 32, 20, "the clockwork lever's knob unlit"};
    const Probe menuPanel{580, 400, 27, 25, 59, 16, "the dialog's panel"};
    // The brass seal in a puzzle door's crown, its glass dark, or lit once the door's puzzle is solved.
    auto seal = [](int x, int y, bool lit) {
        return lit ? Probe{x, y, 255, 253, 240, 16, "a door's seal, lit"}
                   : Probe{x, y, 59, 45, 32, 16, "a door's seal, dark"};
    };
    const struct {
        const char* script;
        std::chrono::seconds limit;
        std::vector<Shot> shots;
    } runs[] = {
        {"playthrough_first.txt",
         std::chrono::seconds(360),
         {{"pt_studio_logo",
           {{850, 300, 241, 228, 183, 24, "the studio's lantern lit"},
            {840, 780, 22, 39, 75, 16, "the card's night blue"}}},
          {"pt_title_logo",
           {{1250, 600, 226, 181, 136, 24, "the title's house window"},
            {840, 950, 26, 42, 30, 16, "the title's green hill"},
            {20, 20, 33, 23, 65, 16, "the title's sky"}}},
          {"pt_name", {menuPanel, {700, 500, 4, 4, 10, 12, "the name field"}, {780, 620, 90, 59, 32, 20, "OK"}, kMoon}},
          {"pt_menu", {kSky, kMoon, kPlayButton}},
          {"pt_difficulty",
           {{50, 300, 23, 16, 38, 14, "the shaded sky"},
            {700, 440, 128, 240, 144, 24, "Relaxed ticked"},
            {760, 650, 93, 62, 34, 20, "OK"}}},
          {"pt_welcome", {kParchmentAt(560, 410), kFirstLocation[0], kFirstLocation[6]}},
          {"pt_notebook_house",
           {{470, 290, 201, 214, 234, 16, "the house's wall"},
            {200, 484, 92, 51, 27, 16, "the book's leather cover"},
            {1372, 892, 240, 227, 195, 16, "the right page where no arrow is"}}},
          {"pt_tutorial_door", {kParchmentAt(799, 404), {1425, 511, 233, 187, 65, 24, "the tutorial's gilt arrow"}}},
          {"pt_hall", {kParchmentAt(529, 367), kHallAtStart[0], kHallAtStart[1], kHallAtStart[2], kHallAtStart[3]}},
          {"pt_cutscene", kCupboardCutScene},
          {"pt_trowel_shown",
           {kParchmentAt(543, 369),
            kHallWindow,
            kHallDone[1],
            {720, 208, 123, 135, 146, 16, "the trowel's blade in the light"},
            kHallDone[3]}},
          {"pt_hall_done", {kParchmentAt(270, 404), kHallDone[0], kHallDone[2], kHallDone[3], kHallDone[4]}},
          {"pt_garden", {kParchmentAt(559, 424), kGardenSky, kGardenGate, kBedWhole}},
          {"pt_panel", {kPanelWood, kPanelRim, {640, 983, 184, 194, 205, 16, "the trowel's blade in its slot"}}},
          {"pt_trowel_held",
           {{836, 800, 184, 194, 205, 16, "the trowel on the cursor"}, {640, 983, 47, 27, 14, 16, "its empty slot"}}},
          // The hint's ribbons fly to the gate here, and their glow brightens all of it as it pulses: the
          // shot is read away from the gate, at the bed just dug.
          {"pt_key", {kParchmentAt(849, 404), kGardenSky, kBedDug}},
          {"pt_lock", {kParchmentAt(560, 566), kCloseUp[1]}},
          {"pt_closeup", kCloseUp + std::vector<Probe>{{20, 1000, 23, 14, 8, 16, "the shaded room around it"}}},
          {"pt_study",
           {{270, 450, 240, 233, 213, 16, "the candle"},
            {262, 476, 215, 167, 60, 16, "the candle's brass holder"},
            {722, 300, 64, 66, 97, 16, "the night window"}}},
          {"pt_hint_study", {{722, 300, 64, 66, 97, 16, "the night window"}}},
          {"pt_matches",
           {{840, 330, 27, 25, 57, 16, "the item-added window's card"},
            {845, 505, 176, 32, 32, 16, "the red mark on the matches' label"}}},
          {"pt_study_done",
           {{840, 330, 91, 59, 32, 16, "the window's mullion"},
            {270, 450, 136, 95, 53, 16, "the desk where the candle stood"}}},
          {"pt_amulets",
           {{690, 515, 221, 81, 88, 20, "the sun amulet's ruby"},
            {720, 470, 214, 166, 58, 20, "the sun amulet's gold"},
            {990, 515, 161, 184, 207, 20, "the moon amulet in its hollow"},
            {840, 683, 15, 21, 56, 16, "the star amulet's hollow, empty"},
            {840, 300, 30, 40, 96, 16, "the case's velvet"}}},
          {"pt_menu_in_game",
           {menuPanel,
            {625, 600, 70, 45, 22, 16, "Resume"},
            {870, 600, 70, 45, 22, 16, "Main menu"},
            {1300, 950, 28, 17, 9, 16, "the shaded floor"}}},
          {"pt_options", {{800, 325, 207, 167, 71, 16, "the music bar filled to its middle"}}},
          {"pt_notebook_first",
           {{470, 290, 201, 214, 234, 16, "the house's wall"},
            {1150, 280, 242, 214, 122, 16, "the lit inside of the sketched cupboard"},
            {387, 623, 165, 106, 56, 16, "the box's left side"},
            {330, 892, 240, 228, 195, 16, "the left page where no arrow is"},
            {1372, 892, 205, 167, 89, 20, "the right arrow"}}},
          {"pt_notebook_second",
           {{1130, 560, 154, 106, 64, 16, "the map's flower bed"},
            {500, 450, 201, 214, 234, 16, "the map's house"},
            {330, 892, 205, 167, 89, 20, "the left arrow"}}},
          {"pt_notebook_third",
           {{629, 264, 138, 84, 40, 16, "the trowel's handle"},
            {560, 560, 183, 121, 74, 16, "the chest beside the key"},
            {330, 892, 205, 167, 89, 20, "the left arrow"},
            {1400, 860, 240, 227, 194, 16, "the empty right page"}}},
          {"pt_garden_dug", {kGardenSky, kGardenGate, kBedDug, {120, 548, 130, 83, 41, 16, "the signpost's plank"}}},
          {"pt_puzzle_hall",
           {puzzleDoor, puzzleHallWall, seal(300, 350, false), seal(660, 350, false), seal(1380, 350, false)}},
          {"pt_button_wall",
           {{620, 372, 188, 145, 58, 16, "the plaque naming the order"},
            {1470, 935, 35, 23, 11, 24, "the puzzle's charge gem empty"}}},
          {"pt_switchboard",
           {{640, 420, 229, 186, 92, 16, "a switch up"}, {840, 660, 229, 186, 92, 16, "a second row's switch up"}}},
          {"pt_window",
           {{570, 370, 80, 75, 70, 16, "the first pane, empty"}, {1050, 370, 80, 75, 70, 16, "the third pane, empty"}}},
          {"pt_cards",
           {{560, 420, 30, 74, 58, 16, "a card face down"}, {1090, 420, 30, 74, 58, 16, "a card face down"}}},
          {"pt_puzzle_hall_done",
           {puzzleDoor, puzzleHallWall, seal(300, 350, true), seal(660, 350, true), seal(1020, 350, true),
            seal(1380, 350, true)}},
          {"pt_exit_question", {menuPanel, {760, 580, 90, 59, 32, 20, "OK"}, kMoon}}}},
        {"playthrough_second.txt",
         std::chrono::seconds(360),
         {{"pt_loaded_hall", {puzzleDoor, puzzleHallWall, seal(300, 350, true), seal(1380, 350, true)}},
          {"pt_east_wing",
           {{1260, 466, 200, 152, 60, 20, "the key door's emblem"},
            wayBack,
            seal(180, 377, false),
            seal(1500, 377, false)}},
          {"pt_chains", kChainsStart},
          {"pt_circle", {{840, 200, 255, 216, 96, 20, "the star the disc's arrow points to"}}},
          {"pt_combination",
           {{200, 330, 238, 228, 205, 16, "the recipe book's page"},
            {840, 340, 24, 24, 29, 16, "socket II empty"},
            {1470, 350, 58, 52, 48, 16, "the second recipe's lantern dark"}}},
          {"pt_sliders",
           {{1580, 330, 73, 63, 47, 16, "the first setting's lamp dark"},
            {1580, 580, 73, 63, 47, 16, "the second setting's lamp dark"}}},
          {"pt_lock_dials",
           {{840, 640, 155, 161, 169, 16, "the key upright"}, {620, 600, 208, 161, 68, 16, "the plate"}}},
          {"pt_lock_open",
           {{720, 420, 42, 26, 6, 16, "the left pointer aimed east"},
            {960, 420, 42, 26, 6, 16, "the right pointer aimed west"},
            {760, 640, 153, 159, 166, 16, "the key's shank turned"}}},
          {"pt_drums",
           {{330, 295, 73, 63, 47, 16, "the first row's lamp dark"},
            {1350, 295, 73, 63, 47, 16, "the second row's lamp dark"}}},
          {"pt_east_wing_done",
           {{1260, 466, 200, 152, 60, 20, "the key door's emblem"},
            wayBack,
            seal(180, 377, true),
            seal(708, 377, true),
            seal(1500, 377, true)}},
          {"pt_west_wing",
           {{240, 180, 200, 152, 60, 20, "the jigsaw door's emblem"},
            wayBack,
            seal(540, 117, false),
            seal(1440, 480, false)}},
          {"pt_jigsaw", {{840, 300, 42, 32, 24, 16, "the empty frame"}}},
          {"pt_swap", {{1000, 660, 90, 58, 32, 20, "the easel"}}},
          {"pt_symbols", {{540, 360, 58, 36, 8, 16, "the plaque's circle not yet lit"}}},
          {"pt_gallery", {{560, 248, 30, 12, 14, 16, "the left frame, empty"}}},
          {"pt_discs",
           {{840, 470, 240, 184, 48, 16, "the inner disc's sun"},
            {1040, 400, 255, 210, 74, 20, "the outer ray turned aside"}}},
          {"pt_ring_stones",
           {{600, 261, 188, 66, 49, 16, "a red stone on the left ring"},
            {840, 400, 66, 111, 211, 16, "a blue stone in the meeting socket"},
            {680, 400, 216, 90, 64, 16, "the red ring's boss"}}},
          {"pt_ring_locks", {{520, 400, 232, 192, 81, 16, "the gold key in the silver lock"}}},
          {"pt_gauges", {{1160, 300, 235, 195, 77, 16, "the right gauge's gold mark"}}},
          {"pt_picture_frame", {{720, 300, 255, 242, 176, 16, "the sun's quarter out of its place"}}},
          {"pt_clockwork", {leverUnlit}},
          {"pt_clockwork_wrong", {{1270, 540, 255, 176, 64, 20, "the lever's knob lit while the works turn"}}}}},
        {"playthrough_third.txt",
         std::chrono::seconds(240),
         {{"pt_loaded_clockwork", {leverUnlit}},
          {"pt_west_wing_done",
           {{240, 555, 42, 26, 12, 16, "the ring door's emblem"},
            wayBack,
            seal(540, 117, true),
            seal(1440, 117, true),
            seal(240, 480, true),
            seal(1440, 480, true)}},
          // The star amulet sways and twinkles in its hollow: its pale gold arm, within what its fading
          // leaves of it.
          {"pt_amulets_all",
           {{690, 515, 221, 81, 88, 20, "the sun amulet's ruby"},
            {990, 515, 156, 178, 202, 20, "the moon amulet"},
            {840, 660, 212, 189, 128, 40, "the star amulet's upper arm"},
            {840, 300, 30, 40, 96, 16, "the case's velvet"}}},
          // The notebook's last spread (the west wing's, every seal's and the star amulet's records) and
          // the one before (the trowel and the key; the hall of puzzles' card with its dark seal, the
          // hall's and the east wing's with their lit ones).
          {"pt_notebook_story",
           {{350, 667, 222, 144, 38, 30, "the star amulet's sketch"},
            {330, 892, 205, 167, 89, 20, "the left arrow"},
            {1400, 860, 240, 227, 194, 16, "the empty right page"}}},
          {"pt_notebook_story_before",
           {{629, 264, 138, 84, 40, 16, "the trowel's handle"},
            {947, 227, 62, 48, 34, 16, "the hall of puzzles' card's dark seal"},
            {947, 445, 255, 253, 240, 16, "the hall's record's lit seal"},
            {1372, 892, 205, 167, 89, 20, "the right arrow"}}},
          {"pt_puzzle_hall_lit", {puzzleDoor, seal(300, 350, true), seal(1380, 350, true)}},
          {"pt_credits",
           {{100, 100, 12, 14, 36, 16, "the credits' night sky"}, {20, 1000, 34, 28, 71, 16, "the hills"}}},
          // Rolled up to the thanks: the house below them, its windows lit, and the Back button.
          {"pt_credits_end",
           {{1090, 890, 255, 200, 101, 16, "the house's lit window"},
            {1200, 760, 32, 22, 32, 16, "the house's roof"},
            {1400, 970, 212, 163, 54, 20, "Back"}}},
          {"pt_menu_after", {kSky, kMoon, kPlayButton}}}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.script);
        const int status = play(dir, kScripts + run.script, run.limit);
        const std::string report = slurp(dir.file("report.txt"));
        ASSERT_EQ(status, 0) << "-1: no end in time, -3: no display\n" << report << slurp(dir.file("stderr.txt"));
        ASSERT_EQ(report.rfind("PASS", 0), 0u) << report;
        checkShots(dir, run.shots);
        const std::string log = slurp(dir.file("log.txt"));
        for (const char* fault : {"[***LUA ERROR***]", "Assert occured"}) {
            const size_t at = log.find(fault);
            EXPECT_EQ(at, std::string::npos) << log.substr(at == std::string::npos ? 0 : at, 400);
        }
    }
    // The hint's ribbons on their way from the lamp to the apple in the study, which shows none without
    // them.
    EXPECT_LT(lightPixels(dir, "pt_study", 1360, 600, 1640, 880, 170), 200u);
    EXPECT_GT(lightPixels(dir, "pt_hint_study", 1360, 600, 1640, 880, 170), 800u);
    // Every puzzle of the hall and its wings is waited for as solved on the way.
    std::string steps;
    for (const auto& run : runs) steps += slurp(kScripts + run.script);
    for (const char* view :
         {"mg_bqueue",  "mg_groups", "mg_color",        "mg_pairs",  "mg_chains",      "mg_circle",  "mg_combination",
          "mg_sliders", "mg_key",    "mg_cyclic_pairs", "mg_jigsaw", "mg_jigsaw_swap", "mg_symbols", "mg_right_place",
          "mg_discs",   "mg_paths",  "mg_path_keys",    "mg_slider", "mg_swap",        "mg_gears"})
        EXPECT_NE(steps.find(std::string("\nwait value ") + view + " 0 1 "), std::string::npos) << view;
}

// The profiles and options a player set are found again: the first run makes Ada, Bo and Cy, picks
// Bo, deletes Cy, lowers the music, asks for the system cursor and the hard game, and leaves by Exit;
// the files say so, and the second run shows it in the players' list, the options and the difficulty.
TEST(PlayerSettingsDisplayTest, TheSecondRunFindsTheSettingsAsTheFirstLeftThem) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    QXTest::TempDir dir;
    // The ticked box's green (above the pointer that ticked it), the slider's knob at a quarter and its
    // empty track past it.
    constexpr Probe kCursorTicked{652, 633, 48, 192, 64, 24};
    constexpr Probe kHardTicked{692, 512, 48, 192, 64, 24};
    constexpr Probe kQuarterKnob{745, 325, 232, 224, 208, 24};
    constexpr Probe kTrackPastKnob{800, 325, 10, 10, 20, 16};
    const struct {
        const char* script;
        std::vector<Shot> shots;
    } runs[] = {
        {"profiles_and_options.txt",
         // Each dialog's panel; the more-games posters (the lighthouse's red band, the cottage's window).
         {{"three_players", {{580, 400, 24, 22, 51, 16}, {660, 557, 93, 62, 34, 24}}},
          {"delete_question", {{580, 400, 27, 25, 59, 16}, {760, 580, 93, 62, 34, 24}}},
          {"options_changed", {kCursorTicked, kQuarterKnob, kTrackPastKnob}},
          {"options_difficulty", {kHardTicked, {700, 440, 16, 16, 28, 16}}},
          {"more_games", {{715, 447, 176, 58, 48, 16}, {978, 473, 248, 208, 112, 16}}}}},
        {"settings_kept.txt",
         {{"options_kept", {kCursorTicked, kQuarterKnob, kTrackPastKnob}},
          {"difficulty_kept", {kHardTicked, {700, 440, 16, 16, 28, 16}}}}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.script);
        const int status = play(dir, kScripts + run.script);
        const std::string report = slurp(dir.file("report.txt"));
        ASSERT_EQ(status, 0) << report << slurp(dir.file("stderr.txt"));
        ASSERT_EQ(report.rfind("PASS", 0), 0u) << report;
        checkShots(dir, run.shots);

        // The files the program left, read as the next start reads them.
        QXTest::ScopedEnv data("XDG_DATA_HOME", dir.file("data").c_str());
        HOG::ProfileSystem profiles;
        ASSERT_TRUE(profiles.loadProfileList());
        ASSERT_EQ(profiles.profileCount(), 2);
        EXPECT_EQ(profiles.profile(0)->name, u"Ada");
        EXPECT_EQ(profiles.profile(1)->name, u"Bo");
        EXPECT_EQ(profiles.currentIndex(), 1);
        const auto bytes = profiles.readProfileOptions(1);
        ASSERT_TRUE(bytes.has_value());
        const HOG::ProfileOptions options = HOG::ProfileOptions::fromBytes(bytes->data(), bytes->size());
        EXPECT_NEAR(options.musicVolume, 0.25f, 0.06f);
        EXPECT_FLOAT_EQ(options.soundVolume, HOG::ProfileOptions().soundVolume);
        EXPECT_EQ(options.useSystemCursor, 1);
        EXPECT_EQ(options.difficulty, 1);
    }
}

// A wait that is never met ends the program with 3 and says what it waited for; a script that cannot
// be parsed ends the start with 3 and says which line.
TEST(PlayerFailureDisplayTest, ATimedOutWaitFailsWithItsLineAndTheStateSeen) {
    QXTest::TempDir dir;
    std::ofstream(dir.file("script.txt")) << "wait state LogoGameState 30s\nwait state Nowhere 1s\n";
    EXPECT_EQ(play(dir, dir.file("script.txt")), 3);
    const std::string report = slurp(dir.file("report.txt"));
    EXPECT_EQ(report.rfind("FAIL line 2: timed out after 1 s waiting for state 'Nowhere'", 0), 0u) << report;
    EXPECT_NE(report.find("(the state is '"), std::string::npos) << report;
}

TEST(PlayerFailureDisplayTest, ABrokenScriptEndsTheStartWithItsLine) {
    QXTest::TempDir dir;
    std::ofstream(dir.file("script.txt")) << "wait state MainMenu 5s\nclick here\n";
    EXPECT_EQ(play(dir, dir.file("script.txt")), 3);
    const std::string log = slurp(dir.file("log.txt"));
    EXPECT_NE(log.find("Scripted player: line 2: click takes x y"), std::string::npos) << log;
}

}  // namespace
