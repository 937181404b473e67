// The archives' creator interface on its own: a creator of the test's making serves the archives,
// a class that names its own placement is made and destroyed through it, and the current creator
// follows the creators' lifetimes.
#include "files/archive_creator.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace {

// Counts what it places; the objects themselves live on the heap.
struct CountingPlacement {
    // The counters are shared by the classes that name this placement, whatever their family, so a
    // test has to start them from zero.
    static inline int made = 0;
    static inline int destroyed = 0;
    template <typename T, typename... Args>
    static T* construct(Args&&... args) {
        ++made;
        return new T(std::forward<Args>(args)...);
    }
    template <typename T>
    static void destroy(T* object) {
        // Null is accepted but not counted, so destroying the result of a failed read leaves the
        // numbers alone.
        if (object) ++destroyed;
        delete object;
    }
};

struct Node {
    using ObjectPlacement = CountingPlacement;
    // Has to be virtual, because a Leaf is destroyed through a Node pointer.
    virtual ~Node() = default;
    // One overload for each archive instead of a template, since a template method cannot be
    // virtual and a Leaf held as a Node must still handle its own fields.
    virtual void serialize(QX::XmlIArchive& ar) { ar& QX::make_nvp("mWeight", weight); }
    virtual void serialize(QX::XmlOArchive& ar) { ar& QX::make_nvp("mWeight", weight); }
    int32_t weight = 1;
};

struct Leaf : Node {
    // The base fields come first in both directions, so reading meets mWeight and mColour in the
    // order they were written.
    void serialize(QX::XmlIArchive& ar) override { Node::serialize(ar), ar& QX::make_nvp("mColour", colour); }
    void serialize(QX::XmlOArchive& ar) override { Node::serialize(ar), ar& QX::make_nvp("mColour", colour); }
    std::string colour = "green";
};

// Of another family, but placed the same way.
struct Stone {
    using ObjectPlacement = CountingPlacement;
    virtual ~Stone() = default;
    template <typename A>
    void serialize(A&) {}
};

// A creator that knows nothing of particles.
class TableCreator : public QX::ArchiveCreator {
public:
    template <typename T>
    void add(const std::string& name) {
        // Adding a name again replaces and frees its earlier creator.
        mCreators[name] = std::make_unique<QX::ObjectCreator<T>>();
    }
    // The table keeps ownership of the returned creator. The lookup is exact, so "leaf" does not
    // find "Leaf", and an unknown name gives null.
    QX::ObjectCreatorInterface* findCreator(const std::string& name) const override {
        auto it = mCreators.find(name);
        return it == mCreators.end() ? nullptr : it->second.get();
    }
    // The reverse lookup, needed for writing: it goes from a type name to the registered name. An
    // unregistered type gives an empty string, which ends up as an empty class_name.
    std::string getRegisteredName(const std::string& typeName) const override {
        for (const auto& [name, creator] : mCreators) {
            if (creator->getTypeName() == typeName) return name;
        }
        return std::string();
    }

private:
    std::map<std::string, std::unique_ptr<QX::ObjectCreatorInterface>> mCreators;
};

struct Holder {
    // The holder owns its node and frees it through the placement, so code that takes the node
    // away must set the pointer to null.
    ~Holder() { QX::destroyObject(node); }
    template <typename A>
    void serialize(A& ar) {
        ar& QX::make_nvp("mNode", node);
    }
    Node* node = nullptr;
};

// Reads a Holder and hands its node to the caller, who must destroy it. The result is null when no
// object could be made.
Node* readNode(const std::string& document) {
    Holder holder;
    QX::XmlIArchive in(QX::XmlIArchive::DocumentImage{document.data(), document.size()});
    in& QX::make_nvp("Holder", holder);
    Node* node = holder.node;
    // Without this the holder's destructor would free the node that is being returned.
    holder.node = nullptr;
    return node;
}

class ArchiveCreatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountingPlacement::made = 0;
        CountingPlacement::destroyed = 0;
    }
};

TEST_F(ArchiveCreatorTest, ObjectsOfTheDeclaredClassUseTheirPlacement) {
    ASSERT_EQ(QX::ArchiveCreator::current(), nullptr);
    // An empty class name asks for the declared class itself, so a Node is made although no
    // creator is alive.
    Node* node = readNode("<root><Holder><mNode class_name=''><mWeight v='4'/></mNode></Holder></root>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->weight, 4);
    EXPECT_EQ(CountingPlacement::made, 1);
    QX::destroyObject(node);
    EXPECT_EQ(CountingPlacement::destroyed, 1);

    // The source lies on the stack and bypasses the placement; only the copy raises the count to
    // 2.
    Node source;
    Node* copy = QX::copyObject(source);
    EXPECT_EQ(CountingPlacement::made, 2);
    QX::destroyObject(copy);
    EXPECT_EQ(CountingPlacement::destroyed, 2);
}

TEST_F(ArchiveCreatorTest, ClassNamesGoThroughTheCurrentCreator) {
    TableCreator creator;
    creator.add<Leaf>("Leaf");
    creator.add<Stone>("Stone");
    EXPECT_EQ(QX::ArchiveCreator::current(), &creator);

    struct Case {
        const char* label;
        const char* className;
        bool leaf;      // a Leaf is made
        int destroyed;  // objects made and thrown away as the wrong family
    };
    // "Stone" is known to the creator, so an object is made, found not to be a Node and destroyed
    // at once: one destruction and a null result. The unknown names never get as far as making
    // one.
    for (const Case& c : {
             Case{"registered class", "Leaf", true, 0},
             Case{"another family", "Stone", false, 1},
             Case{"unknown name", "Bush", false, 0},
             Case{"name of a different case", "leaf", false, 0},
         }) {
        SCOPED_TRACE(c.label);
        // Called by hand because the fixture runs it once per test, and the counts of the previous
        // row would carry over.
        SetUp();
        Node* node = readNode(std::string("<root><Holder><mNode class_name='") + c.className +
                              "'><mWeight v='7'/><mColour v='red'/></mNode></Holder></root>");
        // Has to be checked before the destroyObject at the end of the loop, which counts the Leaf
        // too.
        EXPECT_EQ(CountingPlacement::destroyed, c.destroyed);
        if (c.leaf) {
            ASSERT_NE(dynamic_cast<Leaf*>(node), nullptr);
            EXPECT_EQ(node->weight, 7);
            EXPECT_EQ(static_cast<Leaf*>(node)->colour, "red");
        } else {
            EXPECT_EQ(node, nullptr);
        }
        QX::destroyObject(node);
    }

    Holder holder;
    // Plain new and delete skip the counters but fit the placement, which also uses the heap; the
    // last node can therefore be left to the holder's destructor.
    holder.node = new Leaf();
    QX::XmlOArchive out;
    out& QX::make_nvp("Holder", holder);
    EXPECT_NE(out.toString().find("<mNode class_name=\"Leaf\">"), std::string::npos);
    delete holder.node;
    holder.node = new Node();  // not registered: an empty name
    QX::XmlOArchive plain;
    plain& QX::make_nvp("Holder", holder);
    EXPECT_NE(plain.toString().find("<mNode class_name=\"\">"), std::string::npos);
}

TEST_F(ArchiveCreatorTest, TheCurrentCreatorFollowsTheLiveOnes) {
    EXPECT_EQ(QX::ArchiveCreator::current(), nullptr);
    auto first = std::make_unique<TableCreator>();
    EXPECT_EQ(QX::ArchiveCreator::current(), first.get());
    {
        TableCreator second;
        EXPECT_EQ(QX::ArchiveCreator::current(), &second);
        first.reset();  // a replaced creator leaves the live one in place
        EXPECT_EQ(QX::ArchiveCreator::current(), &second);
    }
    EXPECT_EQ(QX::ArchiveCreator::current(), nullptr);
    // Without a creator every class name gives null.
    EXPECT_EQ(readNode("<root><Holder><mNode class_name='Leaf'/></Holder></root>"), nullptr);
    // There is no fallback to the declared class: a name that cannot be resolved makes nothing.
    EXPECT_EQ(CountingPlacement::made, 0);
}

}  // namespace
