// A small world for UI table tests: in-memory scripts, the action registry, the UI manager with a
// "Probe" kind that accepts "clicked" listeners, and an action that records its argument.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui_probe.h"
#include "script/lex_binder.h"
#include "script/lua_script_2.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"

namespace uitest {

class Recorder {
public:
    void record(std::string what) { calls.push_back(what); }
    std::vector<std::string> calls;
};

class LoaderWorld {
public:
    LoaderWorld() {
        actions.registerFunction("record", new QX::LexBinder1<std::string, Recorder>(&recorder, &Recorder::record));
        ui.registerWidgetKind("Probe", [](QX::LuaScript&, const std::string& id, QX::UIWidget* parent) {
            return std::make_unique<Probe>(id, parent);
        });
    }
    // A script of one global table `name` written as Lua source.
    void addTable(const std::string& script, const std::string& name, const std::string& table) {
        sources[script] += name + " = " + table + "\n";
        files.addFile(script, sources[script]);
    }
    QX::UIWidget* load(const std::string& script, const std::string& table, QX::UIWidget* parent = nullptr) {
        return ui.load(script, table, parent, "default");
    }

    QXTest::MemoryFileSystem files;
    QXTest::LogCapture log;
    QX::LexBindedFunctionManager actions;
    Recorder recorder;
    QX::UIManager ui;
    std::map<std::string, std::string> sources;
};

inline Probe* asProbe(QX::UIWidget* w) { return dynamic_cast<Probe*>(w); }

}  // namespace uitest
