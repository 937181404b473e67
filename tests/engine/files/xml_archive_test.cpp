// The archives: every element form through a write and read-back, the missing-data rules, lists
// with gaps, class names through the factory, the visitor's dispatch and the fatal documents.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "particles/object_factory.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "files/visitor_archive.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace {

// A polymorphic family standing in for emitters, and a second one for the wrong-family case.
struct Shape {
    // Everything deletes circles through Shape pointers, which needs a virtual destructor. It also
    // makes dynamic_cast usable for checking which class came back.
    virtual ~Shape() = default;
    // A virtual function cannot be a template, so each archive has its own overload. All three
    // must list the same fields under the same names, or what one writes another will not find.
    virtual void serialize(QX::XmlIArchive& ar) { ar& QX::make_nvp("mSize", size); }
    virtual void serialize(QX::XmlOArchive& ar) { ar& QX::make_nvp("mSize", size); }
    virtual void serialize(QX::VisitorArchive& ar) { ar& QX::make_nvp("mSize", size); }
    float size = 1.0f;
};

// The comma operator runs the base call first, so mSize comes before mRadius in documents and in
// the visitor's calls.
struct Circle : Shape {
    void serialize(QX::XmlIArchive& ar) override { Shape::serialize(ar), ar& QX::make_nvp("mRadius", radius); }
    void serialize(QX::XmlOArchive& ar) override { Shape::serialize(ar), ar& QX::make_nvp("mRadius", radius); }
    void serialize(QX::VisitorArchive& ar) override { Shape::serialize(ar), ar& QX::make_nvp("mRadius", radius); }
    int32_t radius = 3;
};

// Shares no base with Shape. Registered under a valid name, it lets a document ask for an object
// that exists but cannot go into a list of shapes.
struct Other {
    virtual ~Other() = default;
    template <typename A>
    void serialize(A&) {}
};

// An embedded object, like a curve.
struct Curve {
    template <typename A>
    void serialize(A& ar) {
        ar& QX::make_nvp("mMin", min);
        ar& QX::make_nvp("mLines", lines);
    }
    float min = 0;
    // A list of lists of pointers, so reading has to handle a list as the item of another list,
    // including an empty one.
    std::vector<std::vector<Shape*>> lines;
};

// Owns each Shape its pointers refer to. A copy would delete them twice, so the helpers take it by
// reference.
struct Everything {
    ~Everything() {
        // Entries may be null after a refused class name; deleting null does nothing.
        for (Shape* s : shapes) delete s;
        for (auto& line : curve.lines)
            for (Shape* s : line) delete s;
        delete single;
    }
    // One body serves the writer, the reader and the visitor. Its order fixes the order of the
    // document and of the visitor's calls, while the reader finds fields by name.
    template <typename A>
    void serialize(A& ar) {
        ar& QX::make_nvp("mInt", i);
        ar& QX::make_nvp("mFloat", f);
        ar& QX::make_nvp("mString", s);
        ar& QX::make_nvp("mBool", b);
        ar& QX::make_nvp("mPosition", v);
        ar& QX::make_nvp("mRect", r);
        ar& QX::make_nvp("mColor", c);
        ar& QX::make_nvp("mShapes", shapes);
        ar& QX::make_nvp("mCurve", curve);
        ar& QX::make_nvp("mSingle", single);
    }
    int32_t i = 0;
    float f = 0;
    std::string s;
    bool b = false;
    // The only fields with a non-zero default, so that a value kept can be told from one read as
    // zero.
    QX::Vector2f v{5, 6};
    QX::Rect r;
    QX::Color c;
    std::vector<Shape*> shapes;
    Curve curve;
    Shape* single = nullptr;
};

class ArchiveTest : public ::testing::Test {
protected:
    // Shape has no creator here, so plain shapes in these tests come back through the declared
    // class of the pointer and not by name.
    ArchiveTest() {
        factory.registerCreator<Circle>("Circle");
        factory.registerCreator<Other>("Other");
    }
    // The archives are never handed this object; they find it through ObjectFactory's shared
    // instance. As a fixture member it lives for one test only.
    QX::ObjectFactory factory;
};

std::string write(Everything& e) {
    QX::XmlOArchive out;
    out& QX::make_nvp("Everything", e);
    return out.toString();
}

void read(const std::string& document, Everything& e) {
    // Parses straight from the caller's string, without a file. The string outlives the archive,
    // which ends with this function.
    QX::XmlIArchive in(QX::XmlIArchive::DocumentImage{document.data(), document.size()});
    in& QX::make_nvp("Everything", e);
}

TEST_F(ArchiveTest, EveryFormRoundTrips) {
    Everything source;
    source.i = -123456;
    source.f = 3.1415926f;
    // Characters with a meaning in XML: they must be escaped inside the attribute and restored on
    // reading.
    source.s = "a <text> & \"quotes\"";
    source.b = true;
    source.v = {1.25f, -7.5f};
    source.r = {1, 2, 3, 4};
    source.c = QX::Color(0x80FF4010u);
    source.shapes = {new Shape(), new Circle(), new Shape()};
    source.shapes[0]->size = 2;
    static_cast<Circle*>(source.shapes[1])->radius = 9;
    source.curve.min = -0.5f;
    // The empty middle line has to keep its place, or the third would move up to index 1.
    source.curve.lines = {{new Circle()}, {}, {new Shape(), new Shape()}};
    source.single = new Circle();
    const std::string document = write(source);
    EXPECT_NE(document.find("class_name=\"Circle\""), std::string::npos);
    EXPECT_NE(document.find("sz=\"3\""), std::string::npos);
    EXPECT_NE(document.find("v=\"true\""), std::string::npos);

    Everything copy;
    read(document, copy);
    EXPECT_EQ(copy.i, source.i);
    // Not exact, because six decimals turn 3.1415926 into 3.141593, a difference of about
    // 0.0000005.
    EXPECT_NEAR(copy.f, source.f, 1e-6);
    EXPECT_EQ(copy.s, source.s);
    EXPECT_TRUE(copy.b);
    EXPECT_EQ(copy.v, source.v);
    EXPECT_EQ(copy.r, source.r);
    EXPECT_EQ(copy.c, source.c);
    ASSERT_EQ(copy.shapes.size(), 3u);
    EXPECT_EQ(copy.shapes[0]->size, 2.0f);
    ASSERT_NE(dynamic_cast<Circle*>(copy.shapes[1]), nullptr);
    EXPECT_EQ(static_cast<Circle*>(copy.shapes[1])->radius, 9);
    EXPECT_EQ(dynamic_cast<Circle*>(copy.shapes[2]), nullptr);
    EXPECT_EQ(copy.curve.min, -0.5f);
    ASSERT_EQ(copy.curve.lines.size(), 3u);
    EXPECT_NE(dynamic_cast<Circle*>(copy.curve.lines[0][0]), nullptr);
    EXPECT_TRUE(copy.curve.lines[1].empty());
    EXPECT_EQ(copy.curve.lines[2].size(), 2u);
    EXPECT_NE(dynamic_cast<Circle*>(copy.single), nullptr);

    // Writing the copy gives the same document.
    EXPECT_EQ(write(copy), document);
}

TEST_F(ArchiveTest, FloatsKeepSixDecimals) {
    Everything e;
    e.f = 0.0000004f;
    Everything back;
    // Starts at 1 so that the zero must come from reading: 0.0000004 is written as 0.000000.
    back.f = 1;
    read(write(e), back);
    EXPECT_EQ(back.f, 0.0f);
}

TEST_F(ArchiveTest, MissingDataReadsAsZerosButVectorsKeepTheirValue) {
    Everything e;
    // Each field starts away from zero, so a zero afterwards proves that reading overwrote it.
    e.i = 5, e.f = 5, e.s = "x", e.b = true, e.r = {1, 1, 1, 1}, e.c = QX::Color(1u);
    e.shapes = {new Shape()};  // the list is emptied before reading
    // Freed beforehand because the reader drops old pointers without deleting them. The list holds
    // a dangling pointer until then, and a reader that touched it would fail here.
    delete e.shapes[0];
    read("<root><Everything><mPosition y='2'/></Everything></root>", e);
    EXPECT_EQ(e.i, 0);
    EXPECT_EQ(e.f, 0.0f);
    EXPECT_EQ(e.s, "");
    EXPECT_FALSE(e.b);
    EXPECT_EQ(e.r, QX::Rect());
    EXPECT_EQ(e.c, QX::Color(0u));
    EXPECT_TRUE(e.shapes.empty());
    EXPECT_EQ(e.v, QX::Vector2f(0, 2));  // a present element with a missing "x"

    // The same type read from an element with nothing inside, to set a missing mPosition apart
    // from one that lacks only an attribute.
    Everything kept;
    read("<root><Everything/></root>", kept);
    EXPECT_EQ(kept.v, QX::Vector2f(5, 6));  // a missing element keeps the default
    ASSERT_NE(kept.single, nullptr);        // missing pointer element: the declared class from nothing
}

TEST_F(ArchiveTest, ScalarReadRules) {
    Everything e;
    // Two kinds of overflow side by side. An int is held at its limit, so 3000000000 gives
    // 2147483647. A colour channel keeps its low eight bits: 256 becomes 0, 300 becomes 300 - 256
    // = 44 and -1 becomes 255.
    read(
        "<root><Everything><mInt v='3000000000'/><mColor r='256' g='300' b='-1' a='255'/><mBool v='T'/>"
        "<mString v='first'/><mString v='second'/></Everything></root>",
        e);
    EXPECT_EQ(e.i, 2147483647);
    EXPECT_EQ(e.c.r(), 0);
    EXPECT_EQ(e.c.g(), 44);
    EXPECT_EQ(e.c.b(), 255);
    EXPECT_TRUE(e.b);
    EXPECT_EQ(e.s, "first");  // the first element of a name wins
    // An empty value counts as false just like a spelled-out one, with no error raised.
    for (const char* text : {"false", "no", "n", "", "0"}) {
        Everything x;
        read(std::string("<root><Everything><mBool v='") + text + "'/></Everything></root>", x);
        EXPECT_FALSE(x.b) << text;
    }
    for (const char* text : {"true", "True", "1", "yes", "Y"}) {
        Everything x;
        read(std::string("<root><Everything><mBool v='") + text + "'/></Everything></root>", x);
        EXPECT_TRUE(x.b) << text;
    }
}

TEST_F(ArchiveTest, ListsWithGapsAndUnknownClasses) {
    Everything e;
    read(
        "<root><Everything><mShapes sz='3'><e0 class_name='Circle'><mRadius v='4'/></e0>"
        "<e2><mSize v='8'/></e2></mShapes>"
        "<mSingle class_name='Nothing'/></Everything></root>",
        e);
    // sz alone decides the length. Items are looked up as e0, e1 and e2, so the missing e1 leaves
    // a gap at its own index and e2 does not slide into it.
    ASSERT_EQ(e.shapes.size(), 3u);
    EXPECT_EQ(static_cast<Circle*>(e.shapes[0])->radius, 4);
    ASSERT_NE(e.shapes[1], nullptr);  // read from nothing: the declared class, fields zero
    // Shape starts with size 1, so 0 shows that the fields were read from the missing element
    // after the object was made.
    EXPECT_EQ(e.shapes[1]->size, 0.0f);
    EXPECT_EQ(dynamic_cast<Circle*>(e.shapes[1]), nullptr);
    EXPECT_EQ(e.shapes[2]->size, 8.0f);
    EXPECT_EQ(e.single, nullptr);  // no creator for the name

    Everything w;
    read(
        "<root><Everything><mShapes sz='2'><e0 class_name='Other'/><e1 class_name='circle'/></mShapes>"
        "</Everything></root>",
        w);
    // A refused item keeps its slot as null, so the length still matches sz and users of the list
    // must check each pointer.
    ASSERT_EQ(w.shapes.size(), 2u);
    EXPECT_EQ(w.shapes[0], nullptr);  // a class of another family is refused
    EXPECT_EQ(w.shapes[1], nullptr);  // names are case-sensitive

    // Bounds on sz: a count of two billion is cut to kMaxListItems and logged with the list's
    // name, and -4 gives an empty list.
    QXTest::LogCapture log;
    Everything huge;
    read("<root><Everything><mShapes sz='2000000000'/><mCurve><mLines sz='-4'/></mCurve></Everything></root>", huge);
    EXPECT_EQ(huge.shapes.size(), static_cast<size_t>(QX::XmlIArchive::kMaxListItems));
    EXPECT_TRUE(huge.curve.lines.empty());
    EXPECT_TRUE(log.contains("ERROR: List 'mShapes'"));
}

// The elements stand in another order than the fields are asked for, with an unknown one in
// between, so lookup must go by name and skip what nobody asks for.
TEST_F(ArchiveTest, FieldOrderDoesNotMatter) {
    Everything e;
    read(
        "<root><Everything><mColor r='1' g='2' b='3' a='4'/><junk/><mInt v='9'/><mPosition x='1' y='1'/>"
        "</Everything></root>",
        e);
    EXPECT_EQ(e.i, 9);
    EXPECT_EQ(e.c, QX::Color::fromBytes(1, 2, 3, 4));
    EXPECT_EQ(e.v, QX::Vector2f(1, 1));
}

TEST(XmlOArchive, WithoutAFactoryEveryClassNameIsEmpty) {
    // This test uses no fixture, so no factory should be alive. One left over from an earlier test
    // would fill in the class name and spoil the check below.
    ASSERT_EQ(QX::ObjectFactory::instancePtr(), nullptr);
    Everything e;
    e.single = new Circle();
    QX::XmlOArchive out;
    out& QX::make_nvp("Everything", e);
    EXPECT_NE(out.toString().find("<mSingle class_name=\"\">"), std::string::npos);
}

TEST(XmlIArchive, MissingAndBrokenDocumentsAreFatal) {
    // Supplies the documents by name from memory, so the archive's own file opening is part of
    // what is tested.
    QXTest::MemoryFileSystem mem;
    QXTest::LogCapture log;
    try {
        QX::XmlIArchive archive("fx_xml");
        // Reached only if the constructor returned normally; a fatal document must not yield an
        // archive at all.
        FAIL() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "Failed to open file to load xml_iarchive: fx_xml");
        EXPECT_TRUE(log.contains("Failed to open file to load xml_iarchive: fx_xml"));
    }
    // The inner element is never closed, so this file opens but does not parse and gives a
    // different message from a missing one.
    mem.addFile("bad_xml", "<root><a></root>");
    try {
        QX::XmlIArchive archive("bad_xml", "default");
        FAIL() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "Failed to parse xml");
    }
    // A good document after two failures shows that neither left anything behind that blocks the
    // next load.
    mem.addFile("good_xml", "<root><Everything><mInt v='4'/></Everything></root>");
    QX::XmlIArchive archive("good_xml");
    Everything e;
    archive& QX::make_nvp("Everything", e);
    EXPECT_EQ(e.i, 4);
}

// Records the order and kinds of the visitor's calls.
class Recorder : public QX::ArchiveVisitor {
public:
    // Compounds arrive as a void pointer because they can be any class or list, so only the name
    // is of use here.
    void beginCompound(QX::VisitorArchive&, QX::nvp<void> p) override { calls += "begin:" + p.first + " "; }
    void endCompound(QX::VisitorArchive&, QX::nvp<void> p) override { calls += "end:" + p.first + " "; }
    void visitBool(QX::VisitorArchive&, QX::nvp<bool> p) override { calls += "bool:" + p.first + " "; }
    void visitColor(QX::VisitorArchive&, QX::nvp<QX::Color> p) override { calls += "color:" + p.first + " "; }
    void visitRect(QX::VisitorArchive&, QX::nvp<QX::Rect> p) override { calls += "rect:" + p.first + " "; }
    void visitVector2(QX::VisitorArchive&, QX::nvp<QX::Vector2f> p) override { calls += "vec:" + p.first + " "; }
    void visitString(QX::VisitorArchive&, QX::nvp<std::string> p) override { calls += "string:" + p.first + " "; }
    void visitFloat(QX::VisitorArchive&, QX::nvp<float> p) override {
        calls += "float:" + p.first + " ";
        *p.second *= 2;  // the handler may change the value
    }
    void visitInt(QX::VisitorArchive&, QX::nvp<int32_t> p) override { calls += "int:" + p.first + " "; }
    // One string for all calls, so a single comparison checks kinds, names and nesting order
    // together.
    std::string calls;
};

TEST(VisitorArchive, HandsEachFieldToItsOperation) {
    Everything e;
    e.f = 1.5f;
    // The item e0 is announced twice in the expected calls, one compound nested in the other, and
    // the fields of the object appear inside the inner one.
    e.shapes = {new Circle()};
    Recorder recorder;
    QX::VisitorArchive archive(recorder);
    archive& QX::make_nvp("Everything", e);
    // A null pointer and an empty list still get their begin and end, with nothing in between, so
    // a visitor can count on the calls being paired.
    EXPECT_EQ(recorder.calls,
              "begin:Everything int:mInt float:mFloat string:mString bool:mBool vec:mPosition rect:mRect color:mColor "
              "begin:mShapes begin:e0 begin:e0 float:mSize int:mRadius end:e0 end:e0 end:mShapes "
              "begin:mCurve float:mMin begin:mLines end:mLines end:mCurve begin:mSingle end:mSingle end:Everything ");
    // The handler receives a pointer to the live field, so its doubling reaches the object: 1.5
    // becomes 3, and the circle's size inside the list goes from 1 to 2.
    EXPECT_EQ(e.f, 3.0f);
    EXPECT_EQ(e.shapes[0]->size, 2.0f);
}

}  // namespace
