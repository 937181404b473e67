// The message bus: zeroed records, delivery order and the sender skip, registration rules, and
// listeners added, removed or destroyed while a delivery runs.
#include "game/core/game_state/services/game_message_dispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using HOG::GameMessage;
using HOG::GameMessageDispatcher;
using HOG::GameMessageListener;
using HOG::GameMessageType;

// Writes its name into a shared journal for every message and then runs an optional reaction.
class Recorder : public GameMessageListener {
public:
    // Holds the journal by reference, so the journal must be declared before the recorders that
    // write to it and outlive them.
    Recorder(std::string name, std::vector<std::string>& journal) : mName(std::move(name)), mJournal(journal) {}
    // The name is written before the reaction runs, so messages sent from inside a reaction appear
    // in the journal after the entry of the listener that sent them.
    void onGameMessage(const GameMessage& message) override {
        mJournal.push_back(mName);
        // Copied because the tests often send a temporary, which is gone by the time they look at
        // what arrived.
        last = message;
        if (react) react(message);
    }
    // May be left empty, in which case the listener just records.
    std::function<void(const GameMessage&)> react;
    GameMessage last;

private:
    std::string mName;
    std::vector<std::string>& mJournal;
};

TEST(GameMessage, StartsZeroedAndKeepsNamesNulPadded) {
    // Filled with garbage first, so a field left uninitialised would show.
    alignas(GameMessage) unsigned char storage[sizeof(GameMessage)];
    // The message is then built in place over these bytes, so a member the constructor skipped
    // would read as 0xAB instead of zero.
    std::fill(std::begin(storage), std::end(storage), 0xAB);
    GameMessage* message = new (storage) GameMessage();
    EXPECT_EQ(message->type, GameMessageType::None);
    EXPECT_EQ(message->trigger, nullptr);
    EXPECT_EQ(message->view, nullptr);
    EXPECT_EQ(message->item, nullptr);
    EXPECT_EQ(message->extension, nullptr);
    EXPECT_EQ(message->sender, nullptr);
    EXPECT_FALSE(message->flag);
    EXPECT_EQ(message->x, 0.0f);
    EXPECT_EQ(message->y, 0.0f);
    for (char c : message->name) EXPECT_EQ(c, '\0');

    // A name keeps at most 63 characters so that a closing zero always fits: 63 letters come back
    // whole, while 64 or 200 are cut to 63.
    const struct {
        std::string in;
        std::string out;
    } names[] = {{"", ""},
                 {"key", "key"},
                 {std::string(63, 'a'), std::string(63, 'a')},
                 {std::string(64, 'b'), std::string(63, 'b')},
                 {std::string(200, 'c'), std::string(63, 'c')}};
    for (const auto& c : names) {
        // Fills the buffer with a long name first. If setName wrote just the new characters, the
        // z's would remain behind "key" and the check of the padding would find them.
        message->setName(std::string(100, 'z'));
        message->setName(c.in);
        EXPECT_EQ(message->nameText(), c.out);
        for (size_t i = c.out.size(); i < GameMessage::kNameSize; ++i) EXPECT_EQ(message->name[i], '\0') << i;
    }
    // An object built with placement new is not destroyed by itself when its storage goes away.
    message->~GameMessage();

    // Pins the numbers behind the types, so inserting or reordering values in the enumeration
    // makes this fail.
    const GameMessage typed(GameMessageType::ViewStackChanged);
    EXPECT_EQ(static_cast<uint32_t>(typed.type), 27u);
    EXPECT_EQ(static_cast<uint32_t>(GameMessageType::ItemAdded), 1u);
    EXPECT_EQ(static_cast<uint32_t>(GameMessageType::ViewExtensionSuspended), 29u);
}

TEST(GameMessageDispatcher, DeliversInRegistrationOrderSkippingTheSender) {
    std::vector<std::string> journal;
    GameMessageDispatcher bus;
    Recorder a("a", journal), b("b", journal), c("c", journal);
    bus.addListener(&a);
    bus.addListener(&b);
    bus.addListener(&c);
    bus.addListener(&a);  // already there: keeps its first place
    EXPECT_EQ(bus.listenerCount(), 3u);
    EXPECT_EQ(a.dispatcher(), &bus);

    // Naming b as the sender is what keeps b out of the delivery, although it is registered
    // between the other two.
    GameMessage message(GameMessageType::ItemAdded, &b);
    message.setName("rope");
    bus.sendMessage(message);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(a.last.nameText(), "rope");
    EXPECT_EQ(a.last.type, GameMessageType::ItemAdded);

    // Null sender: everybody; a listener sends through its own dispatcher and skips itself.
    journal.clear();
    bus.sendMessage(GameMessage(GameMessageType::ViewExtensionChanged));
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c"}));
    // The type speaks of an extension, but the pointer stays null unless the sender fills it in.
    EXPECT_EQ(a.last.extension, nullptr);
    journal.clear();
    c.sendMessage(GameMessage(GameMessageType::NotebookOpened, &c));
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));

    // Removal keeps the order of the others; removing twice or an unknown listener does nothing.
    bus.removeListener(&a);
    bus.removeListener(&a);
    EXPECT_EQ(a.dispatcher(), nullptr);
    journal.clear();
    bus.sendMessage(GameMessage(GameMessageType::NotebookClosed));
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "c"}));
    a.sendMessage(GameMessage(GameMessageType::NotebookClosed));  // no dispatcher: nothing
    EXPECT_EQ(journal.size(), 2u);
    // Coming back after a removal counts as a new registration: a loses its first place and is now
    // called last.
    bus.addListener(&a);
    journal.clear();
    bus.sendMessage(GameMessage(GameMessageType::NotebookClosed));
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "c", "a"}));
}

// Each case makes b, the second of four listeners, change the list while it is being walked. One
// delivery shows the effect on the walk in progress, a second one shows the list that is left.
TEST(GameMessageDispatcher, ChangesDuringADeliverySkipNobodyAndCallNobodyRemoved) {
    struct Case {
        const char* what;
        // Receives the bus and the recorders, where r[0] to r[3] are a to d. The reactions capture
        // references to them, so both must stay alive through the two deliveries.
        std::function<void(GameMessageDispatcher&, std::vector<std::unique_ptr<Recorder>>&)> setup;
        std::vector<std::string> first;   // the delivery in which the change happens
        std::vector<std::string> second;  // the one after it
    };
    const Case cases[] = {
        {"b removes itself",
         [](GameMessageDispatcher& bus, auto& r) {
             r[1]->react = [&bus, self = r[1].get()](const GameMessage&) { bus.removeListener(self); };
         },
         {"a", "b", "c", "d"},
         {"a", "c", "d"}},
        {"b removes the next one",
         [](GameMessageDispatcher& bus, auto& r) {
             // c has not been reached yet when b removes it, so it is missing from this very
             // delivery and not just from the next.
             r[1]->react = [&bus, next = r[2].get()](const GameMessage&) { bus.removeListener(next); };
         },
         {"a", "b", "d"},
         {"a", "b", "d"}},
        {"b removes the one before",
         [](GameMessageDispatcher& bus, auto& r) {
             // a has already had the message, so the first journal is complete. Its removal must
             // not shift the walk either: closing the gap at once would move c into b's place and
             // the walk would step over it.
             r[1]->react = [&bus, before = r[0].get()](const GameMessage&) { bus.removeListener(before); };
         },
         {"a", "b", "c", "d"},
         {"b", "c", "d"}},
        {"b destroys c",
         [](GameMessageDispatcher&, auto& r) { r[1]->react = [&r](const GameMessage&) { r[2].reset(); }; },
         {"a", "b", "d"},
         {"a", "b", "d"}},
        {"b removes and re-adds itself",
         [](GameMessageDispatcher& bus, auto& r) {
             // The flag limits this to one round. Without it b, reached again at the end of the
             // list, would move itself to the end once more and the delivery would never finish.
             r[1]->react = [&bus, self = r[1].get(), done = false](const GameMessage&) mutable {
                 if (done) return;
                 done = true;
                 bus.removeListener(self);
                 bus.addListener(self);  // appended: reached again in this delivery
             };
         },
         {"a", "b", "c", "d", "b"},
         {"a", "c", "d", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> journal;
        GameMessageDispatcher bus;
        // Declared after the bus and so destroyed before it, which means the recorders take
        // themselves off a bus that still exists.
        std::vector<std::unique_ptr<Recorder>> r;
        for (const char* name : {"a", "b", "c", "d"}) {
            // The bus keeps plain pointers to its listeners. Holding each recorder in its own
            // allocation keeps its address fixed while the vector grows.
            r.push_back(std::make_unique<Recorder>(name, journal));
            bus.addListener(r.back().get());
        }
        c.setup(bus, r);
        bus.sendMessage(GameMessage(GameMessageType::ViewStackChanged));
        EXPECT_EQ(journal, c.first);
        journal.clear();
        // The list is compacted after the delivery: the next one sees only what is registered.
        r[1]->react = nullptr;
        // b no longer reacts, so this delivery changes nothing and shows the plain order. It also
        // must not touch the place of the listener destroyed in the "b destroys c" case.
        bus.sendMessage(GameMessage(GameMessageType::ViewStackChanged));
        EXPECT_EQ(journal, c.second);
    }
}

// Traced through: a gets the outer message, adds late, and its nested message goes to b and late.
// Then a removes b, so the outer delivery passes over b and ends with late, giving a, b, late,
// late.
TEST(GameMessageDispatcher, AdditionsAndNestedDeliveriesReachEveryListener) {
    std::vector<std::string> journal;
    GameMessageDispatcher bus;
    Recorder a("a", journal), b("b", journal), late("late", journal);
    bus.addListener(&a);
    bus.addListener(&b);
    a.react = [&](const GameMessage& m) {
        // Reacting to this one type keeps the closing ViewStackChanged delivery from adding and
        // removing listeners again.
        if (m.type == GameMessageType::ViewActivated) {
            bus.addListener(&late);
            // Nested: delivered at once inside the outer delivery, sender skipped.
            a.sendMessage(GameMessage(GameMessageType::ViewStackChanged, &a));
            // Comes after the nested send, so b still receives that message but not the outer one,
            // which had yet to reach it.
            bus.removeListener(&b);
        }
    };
    bus.sendMessage(GameMessage(GameMessageType::ViewActivated));
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "late", "late"}));
    EXPECT_EQ(bus.listenerCount(), 2u);
    journal.clear();
    bus.sendMessage(GameMessage(GameMessageType::ViewStackChanged));
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "late"}));
}

TEST(GameMessageDispatcher, ListenersAndDispatcherOutliveEachOtherSafely) {
    std::vector<std::string> journal;
    // Created outside the block so that it outlives the bus; the other listener below covers the
    // opposite order.
    auto listener = std::make_unique<Recorder>("a", journal);
    {
        GameMessageDispatcher bus;
        bus.addListener(listener.get());
        auto gone = std::make_unique<Recorder>("gone", journal);
        bus.addListener(gone.get());
        gone.reset();  // a destroyed listener leaves the bus
        bus.sendMessage(GameMessage(GameMessageType::HeldItemReleased));
        EXPECT_EQ(journal, std::vector<std::string>{"a"});
    }
    // The bus went first: the listener forgets it and its destructor touches nothing.
    EXPECT_EQ(listener->dispatcher(), nullptr);
    // Sending without a dispatcher is allowed and does nothing, so a listener need not check
    // whether its bus is still there.
    listener->sendMessage(GameMessage(GameMessageType::HeldItemReleased));
    listener.reset();

    // Moving to another dispatcher leaves the first.
    GameMessageDispatcher one, two;
    Recorder moving("m", journal);
    one.addListener(&moving);
    // A listener belongs to one dispatcher at a time. Adding it to the second takes it off the
    // first without a call to removeListener.
    two.addListener(&moving);
    EXPECT_FALSE(one.hasListener(&moving));
    EXPECT_TRUE(two.hasListener(&moving));
    EXPECT_EQ(moving.dispatcher(), &two);
}

}  // namespace
