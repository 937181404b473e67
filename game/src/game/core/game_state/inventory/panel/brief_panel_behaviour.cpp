// The brief panel: its settings, its coming in and the briefing it shows.
#include "game/core/game_state/inventory/panel/brief_panel_behaviour.h"

#include <string>

#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/views/view_extension.h"
#include "ui/ui_label.h"
#include "ui/ui_widget.h"

namespace HOG {

// False means the document or its "Behaviour" section is missing. A missing widget only logs a
// warning and still gives true; the other methods then work around the null pointers.
bool BriefPanelBehaviour::loadConfig(const char* configName) {
    const std::string name = configName ? configName : "";
    QX::XmlDataReader reader;
    if (!reader.open(name, "default")) {
        QX::log("ERROR: Can't load MinigameBriefPanelBehaviour config: %s!", name.c_str());
        return false;
    }
    const pugi::xml_node section = reader.cursor.child("Behaviour");
    if (!section) {
        QX::log("ERROR: Can't parse MinigameBriefPanelBehaviour config: %s!", name.c_str());
        return false;
    }
    reader.cursor = section;
    std::string elementName;
    std::string textName;
    reader.readString("UIElement", &elementName);
    reader.readString("UIText", &textName);
    reader.readBool("canDisappear", &canDisappear);
    reader.close();

    QX::UIWidget* window = mPanel ? mPanel->window() : nullptr;
    // The search goes down from the panel's window to the element and from there to the label, and
    // a null at one step makes the later ones null. The cast also gives null when the widget found
    // is not a label.
    mElement = window ? window->findChild(elementName) : nullptr;
    mText = mElement ? dynamic_cast<QX::UILabel*>(mElement->findChild(textName)) : nullptr;
    if (!mElement) QX::log("WARNING: brief panel element %s not found", elementName.c_str());
    if (mElement && !mText) QX::log("WARNING: brief panel label %s not found", textName.c_str());
    // Kept out of sight until onActivate shows it.
    if (mElement) mElement->setVisible(false);
    return true;
}

void BriefPanelBehaviour::onActivate() {
    // Without an element the panel is not brought in either, since there would be nothing to show
    // in it.
    if (mElement) showOnActivation(canDisappear);
}

void BriefPanelBehaviour::onGameMessage(const GameMessage& message) {
    // Reacts only to a changed view extension, and the extension must be present because it is
    // read next.
    if (message.type != GameMessageType::ViewExtensionChanged || !message.extension) return;
    const QX::WString* briefing = message.extension->getBriefing();
    // A minigame without a briefing leaves the last one standing; an empty one clears it, so a
    // puzzle never shows another's briefing.
    if (briefing && mText) mText->setText(*briefing);
}

}  // namespace HOG
