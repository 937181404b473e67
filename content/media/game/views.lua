-- The demo's story script: what each view and trigger of the view list does. The last action is
-- kept as view * 100 + trigger, for the game to show and the tests to read. The story: the box on
-- the hall's shelf opens its cupboard, where the key lies; the chest of the close-up opens with it, and that ends the game.
lastAction = 0
actions = 0

local function acted(view, trigger)
    lastAction = view * 100 + trigger
    actions = actions + 1
end

function demoLastAction(unused) return lastAction end
function demoActionCount(unused) return actions end

function __Generated_L1_onActivate() end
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
-- The hall's cupboard opened with the box from the shelf: the key lies inside and goes into the inventory.
function __Generated_L2AT3_onActionDone()
    acted(2, 30)
    if not gInventory.isItemPresent("demo_key") then gInventory.addItemNonModal("demo_key", 1120, 450) end
end
function __Generated_L2AT4_onClick() acted(2, 4) end


-- The garden behind the first location: its flower bed answers a click.
function __Generated_L4_onActivate() end
function __Generated_L4_onDeactivate() end
function __Generated_L4AT2_onClick() acted(4, 2) end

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
