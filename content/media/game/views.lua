-- The demo's story script: what each view and trigger of the view list does. The last action is
-- kept as view * 100 + trigger, for the game to show and the tests to read. The story: the box on
-- the hall's shelf opens its cupboard, and with the cupboard open the trowel hidden on the shelf can
-- be found; the trowel digs up the key in the garden's flower bed; the chest of the close-up opens
-- with the key, and that ends the game.
-- Nothing of the Lua state is saved with the game, so the story keeps its progress in the views'
-- state values (saved with the game): the hall's value 0 counts its steps (1 the cupboard open,
-- 2 the trowel found), the garden's value 0 is 1 once the bed is dug. The puzzles behind the hall of
-- puzzles' doors are a side path of their own (see there): the end needs none of them.
lastAction = 0
actions = 0

local kHall = 2
local kGarden = 4

local function acted(view, trigger)
    lastAction = view * 100 + trigger
    actions = actions + 1
end

function demoLastAction(unused) return lastAction end
function demoActionCount(unused) return actions end
-- How far the story has come, from the saved values: 0 to 3.
function demoStoryStep(unused)
    if gGame.getViewState(kGarden, 0) == 1 then return 3 end
    return gGame.getViewState(kHall, 0)
end

-- What the player learns goes into the notebook's section "notes": quietly, its arrival shown when the
-- player next leaves a view, or at once for a find. A record already in the book stays where it is.
local function note(record) gGame.pushNotebookRecord("notes", record) end

-- Every hot spot of a view is told when its view shows; the demo's hot spots need nothing then.
function __Generated_L1AT1_onLocationShowed() end
function __Generated_L1AT2_onLocationShowed() end
function __Generated_L1AT3_onLocationShowed() end
function __Generated_L1AT4_onLocationShowed() end
function __Generated_L1AT8_onLocationShowed() end
function __Generated_L1AT9_onLocationShowed() end
function __Generated_L1AT10_onLocationShowed() end
function __Generated_L2TO2_onLocationShowed() end
function __Generated_L3AT1_onLocationShowed() end
function __Generated_L4AT2_onLocationShowed() end
-- The ways onwards and the items used on hot spots are told before they act; nothing to do then.
function __Generated_L1AT5_beforeActionDone() end
function __Generated_L1AT6_beforeActionDone() end
function __Generated_L1AT11_beforeActionDone() end
function __Generated_L2AT1_beforeActionDone() end
function __Generated_L2AT3_beforeActionDone() end
function __Generated_L2AT5_beforeActionDone() end
function __Generated_L3AT2_beforeActionDone() end
function __Generated_L4AT1_beforeActionDone() end
function __Generated_L5AT1_beforeActionDone() end
-- The first use of the hint: the hint itself says enough.
function onHintFirstClick() end

-- The amulets' case is the player's from the start: the first time the house shows, its button comes
-- down onto the screen. The case's view value 0 is 1 once it has been given.
local kAmulets = 60
function __Generated_L1_onActivate()
    note("house")
    if gGame.getViewState(kAmulets, 0) == 0 then
        gGame.setViewState(kAmulets, 0, 1)
        gProfile.enableAmuletsBtn(true)
    end
end
function __Generated_L1_onDeactivate() end
function __Generated_L1AT1_onClick() acted(1, 1) end
function __Generated_L1AT2_onClick() acted(1, 2) end
function __Generated_L1AT3_onClick() acted(1, 3) end
function __Generated_L1AT4_onClick() acted(1, 4) end
function __Generated_L1AT8_onClick() acted(1, 8) end
function __Generated_L1AT9_onClick() acted(1, 9) end
function __Generated_L1AT10_onClick() acted(1, 10) end
function __Generated_L1AT7_beforeAnimationPlayed() acted(1, 7) end
function __Generated_L1AT7_onAnimationPlayed() end

function __Generated_L2_onActivate() end
function __Generated_L2_onDeactivate() end
function __Generated_L2AT2_onObjectToken() acted(2, 2) end
function __Generated_L2AT2_onObjectDropped() acted(2, 20) end
function __Generated_L2AT3_onClick() acted(2, 3) end
-- The hall's cupboard opened with the box from the shelf: its light shows the trowel hidden on the
-- shelf (the cut scene of the cupboard), which the hidden-object scene has asked for since the hall was
-- entered.
function __Generated_L2AT3_onActionDone()
    acted(2, 30)
    note("box")
    note("cupboard")
    gGame.setViewState(kHall, 0, 1)
    gScene.setNodeEnable(kHall, "cupboard_open", true)
    gView.setTriggerEnabled(kHall, 4, true)
    -- The cupboard's opening is shown as a cut scene before play goes on in the hall.
    gGame.playCutScene(kHall, "cutscene_cupboard_xml")
end
-- The hall's hidden-object scene lists the trowel as soon as the hall is entered; it stays dark on
-- the shelf, and answers no click, until the cupboard's light enables it.
function __Generated_L2AT4_onActivatedInHOS() acted(2, 40) end
-- Found: it goes into the inventory.
function __Generated_L2AT4_onActionDone()
    acted(2, 4)
    gGame.pushNotebookRecordImmediately("notes", "trowel")
    gGame.setViewState(kHall, 0, 2)
    if not gInventory.isItemPresent("demo_trowel") then gInventory.addItemNonModal("demo_trowel", 712, 216) end
end
-- Every hidden object of the hall is found (again at each visit once there is nothing left to find).
function __GeneratedL2_onViewExtensionFinished() acted(2, 50) end

-- The study beyond the hall: ten things to find, five asked for at a time. Its view value 0 counts
-- the things found, value 1 is 1 once all are found; the last find gives the box of matches, which the
-- item-added window shows.
local kStudy = 5
local kStudyItems = 10
for trigger = 2, kStudyItems + 1 do
    _G["__Generated_L5AT" .. trigger .. "_onActivatedInHOS"] = function() acted(5, 100 + trigger) end
    _G["__Generated_L5AT" .. trigger .. "_onActionDone"] = function()
        acted(5, trigger)
        gGame.setViewState(kStudy, 0, gGame.getViewState(kStudy, 0) + 1)
    end
end
function __Generated_L5_onActivate() end
function __Generated_L5_onDeactivate() end
function __GeneratedL5_onViewExtensionFinished()
    acted(5, 50)
    if gGame.getViewState(kStudy, 1) == 0 then
        gGame.setViewState(kStudy, 1, 1)
        gInventory.addItem("demo_matches")
    end
end

-- The garden behind the first location: its flower bed, dug with the trowel, gives up the key. The
-- trowel stays in the bed.
-- With the key in the bag the chest waits: the hint leads back through the gate, not to the puzzles'
-- signpost, which is a side path.
local function signpostHinted()
    gView.setTriggerUseByHintsFlag(kGarden, 3, not gInventory.isItemPresent("demo_key"))
end
function __Generated_L4_onActivate()
    note("garden_map")
    signpostHinted()
end
function __Generated_L4_onDeactivate() end
function __Generated_L4AT2_onClick()
    acted(4, 2)
    if gGame.getViewState(kGarden, 0) == 0 and gInventory.isItemPresent("demo_trowel") then
        gInventory.removeItem("demo_trowel")
        gGame.setViewState(kGarden, 0, 1)
        gScene.setNodeEnable(kGarden, "dug_bed", true)
        gView.setTriggerEnabled(kGarden, 2, false)
        gInventory.addItemNonModal("demo_key", 836, 820)
        gView.setTriggerUseByHintsFlag(kGarden, 3, false)
        gGame.pushNotebookRecordImmediately("notes", "key")
    end
end
-- The trowel held from the inventory panel digs the bed as a click with the trowel in the bag does.
function __Generated_L4AT2_onInventoryItemApplied(item)
    if item ~= "demo_trowel" then return 0 end
    __Generated_L4AT2_onClick()
    return 1
end

-- The hall of puzzles, reached by the signpost in the garden, its four puzzles and its two wings (the
-- east wing's puzzles are views 21 to 26, the west wing's 31 to 40). A solved puzzle keeps 1 in its
-- view's value 0 and sends the player back to the room its door is in (the hall unless named).
-- The house's maker left her puzzles behind these doors: each solved one lights the seal in its
-- door's crown (the room's scene node "lamp_<view>"), each room done tells more of her in the
-- notebook, and all of them done give her star amulet, which joins the amulets' case.
local kPuzzleHall = 10
local kPuzzleRooms = {
    [10] = { 11, 12, 13, 14 },
    [20] = { 21, 22, 23, 24, 25, 26 },
    [30] = { 31, 32, 33, 34, 35, 36, 37, 38, 39, 40 },
}
local kRoomRecords = { [10] = "puzzles_hall", [20] = "puzzles_east", [30] = "puzzles_west" }
local kRoomOfPuzzle = {}
for room, puzzles in pairs(kPuzzleRooms) do
    for _, view in ipairs(puzzles) do kRoomOfPuzzle[view] = room end
end

local function roomSolved(room)
    for _, view in ipairs(kPuzzleRooms[room]) do
        if gGame.getViewState(view, 0) ~= 1 then return false end
    end
    return true
end
local function everyPuzzleSolved() return roomSolved(10) and roomSolved(20) and roomSolved(30) end

-- How many puzzles are solved, all rooms together: for the tests and the playthrough.
function demoPuzzlesSolved(unused)
    local count = 0
    for _, puzzles in pairs(kPuzzleRooms) do
        for _, view in ipairs(puzzles) do
            if gGame.getViewState(view, 0) == 1 then count = count + 1 end
        end
    end
    return count
end

-- Each door's seal shows whether its puzzle is solved, set from the saved values as the room shows;
-- the hint leads only to the doors still dark. A room's doors are its triggers 2 onwards, in order.
local function lightSeal(room, door, view)
    local lit = gGame.getViewState(view, 0) == 1
    gScene.setNodeEnable(room, "lamp_" .. view, lit)
    gView.setTriggerUseByHintsFlag(room, door + 1, not lit)
end
local function lightSeals(room)
    for door, view in ipairs(kPuzzleRooms[room]) do lightSeal(room, door, view) end
end
local function doorOf(room, view)
    for door, puzzle in ipairs(kPuzzleRooms[room]) do
        if puzzle == view then return door end
    end
end

local function solved(view, room)
    acted(view, 50)
    -- The story is told once, as the puzzle that completes a room is solved for the first time.
    if gGame.getViewState(view, 0) ~= 1 then
        gGame.setViewState(view, 0, 1)
        local puzzleRoom = kRoomOfPuzzle[view]
        lightSeal(puzzleRoom, doorOf(puzzleRoom, view), view)
        if roomSolved(puzzleRoom) then note(kRoomRecords[puzzleRoom]) end
        if everyPuzzleSolved() then
            note("puzzles_all")
            note("amulet_star")
        end
    end
    gGame.openView(room or "mg_hall")
end
function __Generated_L4AT3_beforeActionDone() end
-- The hall of puzzles: its first visit is noted (its view value 0 is 1 from then on).
function __Generated_L10_onActivate()
    if gGame.getViewState(kPuzzleHall, 0) == 0 then
        gGame.setViewState(kPuzzleHall, 0, 1)
        note("puzzle_hall")
    end
    lightSeals(10)
end
function __Generated_L10_onDeactivate() end
function __Generated_L10AT1_beforeActionDone() end
function __Generated_L10AT2_beforeActionDone() end
function __Generated_L10AT3_beforeActionDone() end
function __Generated_L10AT4_beforeActionDone() end
function __Generated_L10AT5_beforeActionDone() end
function __Generated_L10AT6_beforeActionDone() end
function __Generated_L10AT7_beforeActionDone() end
function __Generated_L20_onActivate() lightSeals(20) end
function __Generated_L20_onDeactivate() end
function __Generated_L20AT1_beforeActionDone() end
function __Generated_L30_onActivate() lightSeals(30) end
function __Generated_L30_onDeactivate() end
function __Generated_L30AT1_beforeActionDone() end
function __Generated_L30AT7_beforeActionDone() end
function __Generated_L30AT8_beforeActionDone() end
function __Generated_L30AT9_beforeActionDone() end
function __Generated_L30AT10_beforeActionDone() end
function __Generated_L30AT11_beforeActionDone() end
function __Generated_L11_onActivate() end
function __Generated_L11_onDeactivate() end
function __Generated_L11AT1_beforeActionDone() end
function __Generated_L12_onActivate() end
function __Generated_L12_onDeactivate() end
function __Generated_L12AT1_beforeActionDone() end
function __Generated_L13_onActivate() end
function __Generated_L13_onDeactivate() end
function __Generated_L13AT1_beforeActionDone() end
function __Generated_L14_onActivate() end
function __Generated_L14_onDeactivate() end
function __Generated_L14AT1_beforeActionDone() end
function __GeneratedL11_onViewExtensionFinished() solved(11) end
function __GeneratedL12_onViewExtensionFinished() solved(12) end
function __GeneratedL13_onViewExtensionFinished() solved(13) end
function __GeneratedL14_onViewExtensionFinished() solved(14) end
-- The east wing's doors to the strongbox, the lock and the drums, and their puzzles.
function __Generated_L20AT5_beforeActionDone() end
function __Generated_L20AT6_beforeActionDone() end
function __Generated_L20AT7_beforeActionDone() end
function __Generated_L24_onActivate() end
function __Generated_L24_onDeactivate() end
function __Generated_L24AT1_beforeActionDone() end
function __Generated_L25_onActivate() end
function __Generated_L25_onDeactivate() end
function __Generated_L25AT1_beforeActionDone() end
function __Generated_L26_onActivate() end
function __Generated_L26_onDeactivate() end
function __Generated_L26AT1_beforeActionDone() end
function __GeneratedL24_onViewExtensionFinished() solved(24, "mg_east_wing") end
function __GeneratedL25_onViewExtensionFinished() solved(25, "mg_east_wing") end
function __GeneratedL26_onViewExtensionFinished() solved(26, "mg_east_wing") end
function __Generated_L20AT2_beforeActionDone() end
function __Generated_L20AT3_beforeActionDone() end
function __Generated_L20AT4_beforeActionDone() end
function __Generated_L21_onActivate() end
function __Generated_L21_onDeactivate() end
function __Generated_L21AT1_beforeActionDone() end
-- The ring lock waits, suspended, until the player stands before it.
function __Generated_L22_onActivate() gGame.setViewExtensionSuspended(22, false) end
function __Generated_L22_onDeactivate() end
function __Generated_L22AT1_beforeActionDone() end
function __Generated_L23_onActivate() end
function __Generated_L23_onDeactivate() end
function __Generated_L23AT1_beforeActionDone() end
function __GeneratedL21_onViewExtensionFinished() solved(21, "mg_east_wing") end
function __GeneratedL22_onViewExtensionFinished() solved(22, "mg_east_wing") end
function __GeneratedL23_onViewExtensionFinished() solved(23, "mg_east_wing") end
function __Generated_L30AT2_beforeActionDone() end
function __Generated_L30AT3_beforeActionDone() end
function __Generated_L30AT4_beforeActionDone() end
function __Generated_L30AT5_beforeActionDone() end
function __Generated_L30AT6_beforeActionDone() end
function __Generated_L31_onActivate() end
function __Generated_L31_onDeactivate() end
function __Generated_L31AT1_beforeActionDone() end
function __Generated_L32_onActivate() end
function __Generated_L32_onDeactivate() end
function __Generated_L32AT1_beforeActionDone() end
function __Generated_L33_onActivate() end
function __Generated_L33_onDeactivate() end
function __Generated_L33AT1_beforeActionDone() end
function __Generated_L34_onActivate() end
function __Generated_L34_onDeactivate() end
function __Generated_L34AT1_beforeActionDone() end
function __Generated_L35_onActivate() end
function __Generated_L35_onDeactivate() end
function __Generated_L35AT1_beforeActionDone() end
function __GeneratedL31_onViewExtensionFinished() solved(31, "mg_west_wing") end
function __GeneratedL32_onViewExtensionFinished() solved(32, "mg_west_wing") end
function __GeneratedL33_onViewExtensionFinished() solved(33, "mg_west_wing") end
function __GeneratedL34_onViewExtensionFinished() solved(34, "mg_west_wing") end
function __GeneratedL35_onViewExtensionFinished() solved(35, "mg_west_wing") end
function __Generated_L36_onActivate() end
function __Generated_L36_onDeactivate() end
function __Generated_L36AT1_beforeActionDone() end
function __Generated_L37_onActivate() end
function __Generated_L37_onDeactivate() end
function __Generated_L37AT1_beforeActionDone() end
function __Generated_L38_onActivate() end
function __Generated_L38_onDeactivate() end
function __Generated_L38AT1_beforeActionDone() end
function __Generated_L39_onActivate() end
function __Generated_L39_onDeactivate() end
function __Generated_L39AT1_beforeActionDone() end
function __Generated_L40_onActivate() end
function __Generated_L40_onDeactivate() end
function __Generated_L40AT1_beforeActionDone() end
function __GeneratedL36_onViewExtensionFinished() solved(36, "mg_west_wing") end
function __GeneratedL37_onViewExtensionFinished() solved(37, "mg_west_wing") end
function __GeneratedL38_onViewExtensionFinished() solved(38, "mg_west_wing") end
function __GeneratedL39_onViewExtensionFinished() solved(39, "mg_west_wing") end
function __GeneratedL40_onViewExtensionFinished() solved(40, "mg_west_wing") end

function __Generated_L3_onActivate() end
function __Generated_L3_onDeactivate() end
function __Generated_L3AT1_onClick()
    acted(3, 1)
    -- The key turns in the lock: it is used up and the story is over.
    if gInventory.isItemPresent("demo_key") then
        gInventory.removeItem("demo_key")
        gGame.endGame()
    end
end
function __Generated_L3AT2_onClick() acted(3, 2) end
function __Generated_L3AT2_onActionDone() acted(3, 20) end

-- The amulets' case shows the amulets the player has: the sun amulet was in it from the start, the
-- moon amulet joins it once every thing of the study is found, the star amulet once every puzzle of
-- the house is solved. Closed, it shows none.
function __Generated_L60_onActivate()
    gGame.setAmuletScenePlay("amulet_sun_xml", true)
    gGame.setAmuletScenePlay("amulet_moon_xml", gGame.getViewState(kStudy, 1) == 1)
    gGame.setAmuletScenePlay("amulet_star_xml", everyPuzzleSolved())
end
function __Generated_L60_onDeactivate()
    gGame.setAmuletScenePlay("amulet_sun_xml", false)
    gGame.setAmuletScenePlay("amulet_moon_xml", false)
    gGame.setAmuletScenePlay("amulet_star_xml", false)
end
-- What the hint asks of the other plain hot spots: the first room's things and the chest's lock have
-- nothing for the hint to point at, but for the lock once the key is held.
function __Generated_L1AT1_canInteractHandlerScript() return 0 end
function __Generated_L1AT2_canInteractHandlerScript() return 0 end
function __Generated_L1AT3_canInteractHandlerScript() return 0 end
function __Generated_L1AT4_canInteractHandlerScript() return 0 end
function __Generated_L1AT8_canInteractHandlerScript() return 0 end
function __Generated_L1AT9_canInteractHandlerScript() return 0 end
function __Generated_L1AT10_canInteractHandlerScript() return 0 end
function __Generated_L1AT1_getApplicableItemNameScript() return "" end
function __Generated_L1AT2_getApplicableItemNameScript() return "" end
function __Generated_L1AT3_getApplicableItemNameScript() return "" end
function __Generated_L1AT4_getApplicableItemNameScript() return "" end
function __Generated_L1AT8_getApplicableItemNameScript() return "" end
function __Generated_L1AT9_getApplicableItemNameScript() return "" end
function __Generated_L1AT10_getApplicableItemNameScript() return "" end
function __Generated_L3AT1_canInteractHandlerScript()
    if gInventory.isItemPresent("demo_key") then return 1 end
    return 0
end
function __Generated_L3AT1_getApplicableItemNameScript() return "demo_key" end
-- What the hint asks of the garden's flower bed: whether it can be dug now (the trowel held and the
-- bed not yet dug), and with which item.
function __Generated_L4AT2_canInteractHandlerScript()
    if gGame.getViewState(kGarden, 0) == 0 and gInventory.isItemPresent("demo_trowel") then return 1 end
    return 0
end
function __Generated_L4AT2_getApplicableItemNameScript() return "demo_trowel" end
