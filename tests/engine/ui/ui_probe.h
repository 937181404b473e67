// A widget kind for the UI tests: it writes what it is asked to do into a shared journal and can
// fire a listener list from its update, the way a clicked button does.
#pragma once

#include <string>
#include <vector>

#include "base/function.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace uitest {

using Journal = std::vector<std::string>;

class Probe : public QX::UIWidget {
public:
    Probe(std::string name, QX::UIWidget* parent, Journal* journal = nullptr)
        : UIWidget(std::move(name), parent), journal(journal) {}
    ~Probe() override {
        for (QX::IFunction* f : listeners) delete f;
        if (journal) journal->push_back("delete " + name);
    }

    void addEventListener(const std::string& event, QX::IFunction* listener) override {
        if (event == "clicked") {
            listeners.push_back(listener);
        } else {
            delete listener;
        }
    }
    QX::Vector2f getSize() override { return ownSize ? *ownSize : size; }
    int32_t getType() override { return type; }
    void render() override { note("render"); }
    void renderOverlay() override { note("overlay"); }
    void update(float) override {
        note("update");
        if (fireOnUpdate) fire();
    }
    void onStateChanged(QX::UIState* state) override { note("state " + state->name); }
    void onClipRectChanged() override { note("clip"); }

    // Queues the "clicked" listeners as a button does on its release.
    void fire() { QX::UIManager::instance().queueEvent(this, &listeners); }

    void note(const std::string& what) {
        if (journal) journal->push_back(what + " " + name);
    }

    Journal* journal;
    std::vector<QX::IFunction*> listeners;
    const QX::Vector2f* ownSize = nullptr;
    int32_t type = 0;
    bool fireOnUpdate = false;
};

// A child made and hung under its parent, as the loader's creators do.
inline Probe* addProbe(QX::UIWidget* parent, const std::string& name, Journal* journal = nullptr) {
    auto* p = new Probe(name, parent, journal);
    parent->insertChild(static_cast<int32_t>(parent->children.size()), p);
    return p;
}

}  // namespace uitest
