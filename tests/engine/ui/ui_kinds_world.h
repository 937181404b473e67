// A world for the widget-kind tests: files in memory, the recording frame with the sprite, text and
// font managers, a 10 × 20 monospace "system_font_fnt", the action registry and the UI manager.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/lex_binder.h"
#include "support/font_fixtures.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace uitest {

class KindsWorld {
public:
    KindsWorld() { fonts.addMonospaceFont("system_font_fnt"); }

    // Adds global `name` = `table` (Lua source) to a UI script.
    void addTable(const std::string& script, const std::string& name, const std::string& table) {
        sources[script] += name + " = " + table + "\n";
        fonts.files.addFile(script, sources[script]);
    }
    QX::UIWidget* load(const std::string& script, const std::string& table, QX::UIWidget* parent = nullptr) {
        return ui.load(script, table, parent, "default");
    }
    // One string document with a single id.
    void addText(const std::string& id, const std::string& text) {
        const std::string xml = "<?xml version=\"1.0\"?><root><x><text>" + id + "</text><translate>" + text +
                                "</translate></x></root>";
        fonts.texts->addStrings(xml.data(), xml.size());
    }

    QXTest::FontWorld fonts;
    QXTest::LogCapture log;
    QX::LexBindedFunctionManager actions;
    QX::UIManager ui;
    std::map<std::string, std::string> sources;
};

// Every change of the current states finished at once, over the subtree.
inline void finishStates(QX::UIWidget* w) {
    if (w->currentState)
        for (auto& c : w->currentState->changes) c->finish();
    for (QX::UIWidget* child : w->children) finishStates(child);
}

}  // namespace uitest
