// The documents of a small inventory panel for tests: its window (a back element, the objects list
// with a hundred slots made by a loop, six hidden-object lines under "Count", the briefing label), the
// panel's settings and the three behaviour documents.
#pragma once

#include <string>

#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "support/memory_file_reader.h"

namespace HOG::Testing {

// The window at (100, 500); its back element is sized by the fixture (a plain widget takes no size
// from its table). Slots are 100 apart in a scroll area at (10, 0), five a page and six in view.
constexpr char kPanelTable[] = R"(
local slots = {}
for n = 1, 100 do
    slots[n] = { id = "item" .. n, class = "UIWidget", position = { (n - 1) * 100, 0 },
                 childs = { { id = "image", class = "UISprite" },
                            { id = "count", class = "UILabel" },
                            { id = "capback", class = "UIWidget" },
                            { id = "caption", class = "UILabel" } } }
end
-- The contents fade in as they enter their idle state.
local function idle(id) return { { id = "onIdle", propertyChanges = { { target = id, property = "transparency", value = 1, duration = 0.25 } } } } end
local lines = { { id = "Count", class = "UILabel" } }
for n = 1, 6 do
    lines[#lines + 1] = { id = "line_item" .. n, class = "UIWidget", childs = { { id = "text", class = "UILabel" } } }
end
Panel = { id = "panel", class = "UIWidget", position = { 100, 500 }, modal = 0,
    childs = {
        { id = "back", class = "UIWidget" },
        { id = "list", class = "UIWidget", states = idle("list"),
          childs = { { id = "left", class = "UIWidget" }, { id = "right", class = "UIWidget" },
                     { id = "area", class = "UIScrollArea", position = { 10, 0 }, size = { 600, 100 },
                       orientation = "hor", childs = slots } } },
        { id = "hos", class = "UIWidget", states = idle("hos"), childs = lines },
        { id = "brief", class = "UIWidget", states = idle("brief"), childs = { { id = "brief_text", class = "UILabel" } } },
    } }
)";

inline std::string panelConfig(const std::string& behaviours, const std::string& extra = "") {
    return "<root><InventoryPanelConfig><UIfilename v='panel_ui'/><UItable v='Panel'/>"
           "<position v0='0' v1='-100'/><hiddenPosition v0='0' v1='100'/><animationTime v='1.0'/>"
           "<disappearTime v='3.0'/><appearCursorYPos v='700'/><UIBackElement v='back'/>" +
           extra + "<Behaviours>" + behaviours + "</Behaviours></InventoryPanelConfig></root>";
}

inline std::string behaviour(const std::string& config, const std::string& className, int index) {
    const std::string v = "v" + std::to_string(index);
    return "<" + v + "><config v='" + config + "'/><class v='" + className + "'/></" + v + ">";
}

inline std::string allBehaviours() {
    return behaviour("list_xml", "ObjectsListPanelBehaviour", 0) + behaviour("brief_xml", "BriefPanelBehaviour", 1) +
           behaviour("hos_xml", "HOSPanelBehaviour", 2);
}

constexpr char kListConfig[] =
    "<root><Behaviour><UIElement v='list'/><canDisappear v='1'/><UIItemWidget v='item'/>"
    "<UIItemWidgetSprite v='image'/><UIItemWidgetCountLabel v='count'/><UIItemWidgetCaptionPanel v='capback'/>"
    "<UIItemWidgetCaption v='caption'/><UIScrollAreaId v='area'/><itemsDistance v='100'/>"
    "<itemsPageCount v='5'/><btnListLeft v='left'/><btnListRight v='right'/></Behaviour></root>";
constexpr char kBriefConfig[] =
    "<root><Behaviour><UIElement v='brief'/><UIText v='brief_text'/><canDisappear v='0'/></Behaviour></root>";
constexpr char kHosConfig[] =
    "<root><Behaviour><UIElement v='hos'/><UIItemSlotText v='text'/><canDisappear v='0'/>"
    "<luminousColor r='100' g='90' b='80' a='255'/></Behaviour></root>";

// The window and the behaviours' documents, and with settings the panel's own naming all three.
inline void addPanelDocuments(QXTest::MemoryFileSystem& files, bool withSettings = true) {
    files.addFile("panel_ui", kPanelTable);
    files.addFile("list_xml", kListConfig);
    files.addFile("brief_xml", kBriefConfig);
    files.addFile("hos_xml", kHosConfig);
    if (withSettings) files.addFile(InventoryPanelUI::kConfigName, panelConfig(allBehaviours()));
}

}  // namespace HOG::Testing
