// The label widget: texts by id and as UTF-8, drawing in the label's colour at the widget's alpha,
// the label keys of a table, the font references it holds, and the caption the loader gives the
// clickable kinds.
#include "ui/ui_label.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/ui_kinds_world.h"
#include "engine/ui/ui_loader_world.h"
#include "engine/ui/ui_probe.h"
#include "text/font_preset.h"
#include "text/ui_font.h"

namespace {

using uitest::KindsWorld;

// The input is raw bytes, so a case can hold malformed UTF-8; the expected text is UTF-16, as the
// label stores it.
struct TextCase {
    const char* input;
    std::u16string shown;
};

// A leading # asks the text manager for an id, and an id it lacks gives !ERROR!. A # with nothing
// after it is plain text. The bytes C3 A9 decode to U+00E9, while a lone E9 is no valid sequence
// and becomes U+FFFD without losing the text around it.
TEST(UILabelTest, SetTextReadsIdsAndUtf8) {
    KindsWorld world;
    world.addText("known", "Hello");
    const TextCase cases[] = {
        {"#known", u"Hello"},
        {"#unknown", u"!ERROR!"},
        {"#", u"#"},
        {"plain text", u"plain text"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"bad \xE9 byte", u"bad \uFFFD byte"},
        {"", u""},
    };
    QX::UILabel label("label", nullptr);
    // One label serves all the cases, so each setText must replace what the previous one left; the
    // empty input at the end must clear the text.
    label.setText("something first");
    for (const TextCase& c : cases) {
        label.setText(c.input);
        EXPECT_EQ(label.text(), c.shown) << c.input;
    }
}

TEST(UILabelTest, NeverTakesInput) {
    QX::UILabel label("label", nullptr);
    // A nonzero return value is set on purpose: the label has to answer 0 in spite of it.
    label.processMessageReturnValue = 1;
    for (int32_t code = 0; code <= 8; ++code) EXPECT_EQ(label.processMessage(code), 0);
    EXPECT_EQ(label.getType(), static_cast<int32_t>(QX::UIWidgetKind::Label));
}

TEST(UILabelTest, DrawsInItsColourAtTheWidgetsAlpha) {
    KindsWorld world;
    QX::UILabel label("label", nullptr);
    label.adoptFont(world.fonts.fonts->getFont("system_font_fnt"));
    label.setText("AB");
    label.position = {100, 50};
    label.offset = {5, 6};
    label.size = {200, 40};
    // The colour is ARGB. Its alpha 0x80 = 128 times the widget's 0.5 gives 64 = 0x40, and the
    // red, green and blue bytes 12 34 56 stay as they are.
    label.color = QX::Color(0x80123456u);
    label.alpha = 0.5f;
    label.render();
    const auto vertices = world.fonts.takeVertices();
    ASSERT_EQ(vertices.size(), 8u);  // two glyphs
    for (const QX::Vertex& v : vertices) EXPECT_EQ(v.color, 0x40123456u);
    // The text starts at position plus offset: 100 + 5 = 105 and 50 + 6 = 56. The default
    // alignment adds nothing to either.
    EXPECT_FLOAT_EQ(vertices[0].x, 105.0f);
    EXPECT_FLOAT_EQ(vertices[0].y, 56.0f);
}

// Each label lacks just one of the two things it needs. Both are given white because a label's
// default colour is fully transparent, which would leave a second reason for nothing to show.
TEST(UILabelTest, DrawsNothingWithoutFontOrText) {
    KindsWorld world;
    QX::UILabel noFont("label", nullptr);
    noFont.setText("AB");
    noFont.color = QX::kWhite;
    noFont.render();
    QX::UILabel noText("label", nullptr);
    noText.adoptFont(world.fonts.fonts->getFont("system_font_fnt"));
    noText.color = QX::kWhite;
    noText.render();
    EXPECT_TRUE(world.fonts.takeVertices().empty());
}

TEST(UILabelTest, ClipsToTheWidgetsRectangle) {
    KindsWorld world;
    QX::UILabel label("label", nullptr);
    label.adoptFont(world.fonts.fonts->getFont("system_font_fnt"));
    label.setText("AB");
    label.size = {200, 40};
    label.color = QX::kWhite;
    label.setClipRect({0, 0, 5, 100});  // half of the first glyph
    label.render();
    const auto vertices = world.fonts.takeVertices();
    // The search for the right edge starts at 0, so an empty list has to be ruled out first. The
    // first glyph would reach x 10 and the second x 20; clipped, no vertex may pass 5.
    ASSERT_FALSE(vertices.empty());
    float right = 0.0f;
    for (const QX::Vertex& v : vertices) right = std::max(right, v.x);
    EXPECT_FLOAT_EQ(right, 5.0f);
}

// Takes the keys through the real loader, so the table, the string lookup and the font manager all
// have a part in the result. The text is given as an id to show that it goes through the same
// lookup as setText.
TEST(UILabelTest, ReadsEveryLabelKey) {
    KindsWorld world;
    world.fonts.addMonospaceFont("big_fnt", "default", 20, 30);
    world.addText("title", "Title");
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget",
        childs = {
            { id = "box", class = "UIWidget" },
            { id = "label", class = "UILabel", text = "#title", size = {10, 10}, halign = 2, valign = 1,
              wordWrap = 1, font = "big_fnt", xcoeff = 0.5, ycoeff = 1.5, pixelPrecision = 0,
              color = {255, 128, 0, 64}, processMessageReturnValue = 1 },
        },
    })");
    QX::UIWidget* panel = world.load("ui.lua", "panel");
    ASSERT_NE(panel, nullptr);
    auto* label = dynamic_cast<QX::UILabel*>(panel->findChild("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"Title");
    EXPECT_EQ(label->size, (QX::Vector2f{10, 10}));
    EXPECT_EQ(label->halign, 2);
    EXPECT_EQ(label->valign, 1);
    EXPECT_EQ(label->wordWrap, 1);
    ASSERT_NE(label->font(), nullptr);
    // The label is the one holder: loading must not leave a second reference behind, or the font
    // would outlive it.
    EXPECT_EQ(label->font()->referenceCount, 1);
    // The width tells the fonts apart: big_fnt has 20-pixel glyphs, system_font_fnt 10-pixel ones.
    EXPECT_FLOAT_EQ(label->font()->widestWidth, 20.0f);
    EXPECT_FLOAT_EQ(label->xcoeff, 0.5f);
    EXPECT_FLOAT_EQ(label->ycoeff, 1.5f);
    EXPECT_EQ(label->pixelPrecision, 0);
    // A table lists red, green, blue, alpha, while the value packs alpha on top: {255, 128, 0, 64}
    // becomes 40 FF 80 00.
    EXPECT_EQ(label->color.value, 0x40FF8000u);
    EXPECT_EQ(label->processMessage(1), 0);
}

TEST(UILabelTest, DefaultsToTheSystemFontAndSizesFromASibling) {
    KindsWorld world;
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget",
        childs = {
            { id = "box", class = "Probe" },
            { id = "label", class = "UILabel", sizeof = "box" },
        },
    })");
    // The kind has to be registered before load() meets it in the table. The box has no size key;
    // its factory sets 70 × 30, which the label then takes through sizeof.
    world.ui.registerWidgetKind("Probe", [](QX::LuaScript&, const std::string& id, QX::UIWidget* parent) {
        auto probe = std::make_unique<uitest::Probe>(id, parent);
        probe->size = {70, 30};
        return probe;
    });
    QX::UIWidget* panel = world.load("ui.lua", "panel");
    ASSERT_NE(panel, nullptr);
    auto* label = dynamic_cast<QX::UILabel*>(panel->findChild("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->size, (QX::Vector2f{70, 30}));
    // The label names no font, so it falls back to the system one. This getFont call takes a
    // reference of its own, which the count below includes.
    EXPECT_EQ(label->font(), world.fonts.fonts->getFont("system_font_fnt"));
    EXPECT_EQ(label->font()->referenceCount, 2);  // the label's and the one just taken
    // Gives back the reference taken by the getFont call above; the label keeps its own.
    world.fonts.fonts->releaseFont(label->font());
    EXPECT_EQ(label->color.value, 0u);  // transparent until content gives a colour
}

// A preset and a "font" key each hand the label a font; it ends up holding exactly one reference,
// and the fonts go away with the labels.
TEST(UILabelTest, HoldsOneFontReferenceWhateverGaveIt) {
    KindsWorld world;
    world.fonts.addMonospaceFont("big_fnt", "default", 20, 30);
    world.fonts.files.addFile("presets_lua", R"(
        title = { halign = 2, valign = 1, wordWrap = 1, xcoeff = 0.25, font = "big_fnt", color = {1, 2, 3, 4} }
    )");
    // The four labels cover the ways a font can arrive. presetAndFont first gets big_fnt and must
    // let it go for the system font; sameFontTwice gets big_fnt from both keys and must count it
    // once; noColon names no entry within the script, so no preset applies and it keeps the
    // defaults.
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget",
        childs = {
            { id = "presetOnly", class = "UILabel", fontPreset = "presets_lua:title" },
            { id = "presetAndFont", class = "UILabel", fontPreset = "presets_lua:title", font = "system_font_fnt" },
            { id = "sameFontTwice", class = "UILabel", fontPreset = "presets_lua:title", font = "big_fnt" },
            { id = "noColon", class = "UILabel", fontPreset = "presets_lua" },
        },
    })");
    QX::UIWidget* panel = world.load("ui.lua", "panel");
    ASSERT_NE(panel, nullptr);
    auto label = [&](const char* name) { return dynamic_cast<QX::UILabel*>(panel->findChild(name)); };
    QX::UIFont* big = label("presetOnly")->font();
    QX::UIFont* system = label("presetAndFont")->font();
    ASSERT_NE(big, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_NE(big, system);
    EXPECT_EQ(label("sameFontTwice")->font(), big);
    EXPECT_EQ(big->referenceCount, 2);     // presetOnly and sameFontTwice
    EXPECT_EQ(system->referenceCount, 2);  // presetAndFont and noColon
    EXPECT_EQ(label("presetOnly")->halign, 2);
    EXPECT_EQ(label("presetOnly")->wordWrap, 1);
    EXPECT_FLOAT_EQ(label("presetOnly")->xcoeff, 0.25f);
    // The preset's color follows the same order as a label's own key: {1, 2, 3, 4} packs to 04 01
    // 02 03.
    EXPECT_EQ(label("presetOnly")->color.value, 0x04010203u);
    EXPECT_EQ(label("noColon")->halign, 0);

    world.ui.removeWidget(panel);
    world.ui.update();  // frees the removed tree
    // A font leaves the manager with its last reference, so 0 shows that none of the four labels
    // leaked one. The pointers big and system are dangling from here on.
    EXPECT_EQ(world.fonts.fonts->fontCount(), 0u);
}

TEST(UILabelTest, ApplyingAPresetReplacesTheFontHeldBefore) {
    KindsWorld world;
    world.fonts.addMonospaceFont("big_fnt", "default", 20, 30);
    QX::UILabel label("label", nullptr);
    label.adoptFont(world.fonts.fonts->getFont("system_font_fnt"));
    QX::FontPreset preset;
    // The preset owns this reference apart from any label's. The count for big_fnt runs 1 here, 2
    // once applied, still 2 when applied again, and 1 after preset.release(), when the label alone
    // holds it.
    preset.font = world.fonts.fonts->getFont("big_fnt");
    preset.halign = 1;
    label.applyFontPreset(preset);
    EXPECT_EQ(label.font(), preset.font);
    EXPECT_EQ(preset.font->referenceCount, 2);
    EXPECT_EQ(world.fonts.fonts->fontCount(), 1u);  // the system font went with its only reference
    label.applyFontPreset(preset);                  // the same again
    EXPECT_EQ(preset.font->referenceCount, 2);
    preset.release();
    EXPECT_EQ(label.font()->referenceCount, 1);
    EXPECT_EQ(label.halign, 1);
}

// The fixture registers one kind whose loading hook is linkCaption, so the caption rules are
// tested without a real button kind.
class CaptionTest : public ::testing::Test {
protected:
    CaptionTest() {
        // A clickable stand-in: the caption hook is what the button kinds run.
        world.ui.registerWidgetKind(
            "Clickable",
            [](QX::LuaScript&, const std::string& id, QX::UIWidget* parent) {
                // The tables below give no size, so this 120 × 40 is what a caption should take
                // over from its widget.
                auto probe = std::make_unique<uitest::Probe>(id, parent);
                probe->size = {120, 40};
                return probe;
            },
            [](QX::LuaScript& script, QX::UIWidget& w) { QX::linkCaption(script, w); });
    }
    // Names come in child order, which lets a test compare the caption's place as well as its
    // presence.
    std::vector<std::string> childNames(QX::UIWidget* w) {
        std::vector<std::string> names;
        for (QX::UIWidget* c : w->children) names.push_back(c->name);
        return names;
    }
    // Gives null both when there is no caption and when the child of that name is not a label.
    // findChild also looks below the direct children, so this works on a window that holds the
    // button.
    QX::UILabel* caption(QX::UIWidget* w) { return dynamic_cast<QX::UILabel*>(w->findChild("caption")); }
    KindsWorld world;
};

// Text, color and hideStateDuration are written on the button and must reach the caption. With no
// alignment keys it is centred both ways, and with no captionOrder it follows the children listed
// in the table.
TEST_F(CaptionTest, IsMadeCentredOverTheWidgetWithTheTablesLabelKeys) {
    world.addTable("ui.lua", "button", R"({
        id = "button", class = "Clickable", text = "Go", hideStateDuration = 0.75, color = {9, 9, 9, 255},
        childs = { { id = "icon", class = "UIWidget" } },
    })");
    QX::UIWidget* button = world.load("ui.lua", "button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(childNames(button), (std::vector<std::string>{"icon", "caption"}));
    QX::UILabel* label = caption(button);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"Go");
    EXPECT_EQ(label->size, (QX::Vector2f{120, 40}));
    EXPECT_EQ(label->halign, 1);
    EXPECT_EQ(label->valign, 1);
    EXPECT_EQ(label->wordWrap, 0);
    EXPECT_EQ(label->color.value, 0xFF090909u);
    EXPECT_NE(label->font(), nullptr);
    EXPECT_FLOAT_EQ(label->hideStateDuration, 0.75f);
    // The table defines no states, so these two are supplied during loading; without onHide the
    // caption would have nothing to fade it out.
    EXPECT_TRUE(label->states.count("onIdle"));
    EXPECT_TRUE(label->states.count("onHide"));
}

// The order is a piece of Lua source put straight into the table, and an empty one leaves the key
// out.
struct OrderCase {
    const char* order;
    std::vector<std::string> children;
};

// The order is an index among the children, held within their range: with a and b present, 1 falls
// between them and 7 ends up last, as it does with no key.
TEST_F(CaptionTest, IsInsertedAtItsOrder) {
    const OrderCase cases[] = {
        {"captionOrder = 0,", {"caption", "a", "b"}},
        {"captionOrder = 1,", {"a", "caption", "b"}},
        {"captionOrder = 7,", {"a", "b", "caption"}},
        {"", {"a", "b", "caption"}},
        // A negative order puts it first rather than leaving it out of the tree.
        {"captionOrder = -3,", {"caption", "a", "b"}},
    };
    int i = 0;
    for (const OrderCase& c : cases) {
        // addTable appends to the same script each time, so each case needs a global name of its
        // own.
        const std::string name = "button" + std::to_string(i++);
        world.addTable(
            "ui.lua", name,
            std::string("{ id = \"") + name + "\", class = \"Clickable\", " + c.order +
                " childs = { { id = \"a\", class = \"UIWidget\" }, { id = \"b\", class = \"UIWidget\" } } }");
        QX::UIWidget* button = world.load("ui.lua", name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(childNames(button), c.children) << c.order;
        ASSERT_NE(caption(button), nullptr);
        EXPECT_EQ(caption(button)->parent, button);
    }
}

// The caption sits between a and b in the table, so captionOrder = 5 must not move it. Its size,
// alignment and wrapping are reset to the centred layout first, then the button's keys are read
// over that: valign ends as 2 and the text as Outer.
TEST_F(CaptionTest, AnExistingCaptionKeepsItsPlaceAndHasItsLayoutReset) {
    world.addTable("ui.lua", "button", R"({
        id = "button", class = "Clickable", captionOrder = 5, valign = 2, text = "Outer",
        childs = {
            { id = "a", class = "UIWidget" },
            { id = "caption", class = "UILabel", size = {5, 5}, halign = 2, valign = 0, wordWrap = 1, text = "Inner" },
            { id = "b", class = "UIWidget" },
        },
    })");
    QX::UIWidget* button = world.load("ui.lua", "button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(childNames(button), (std::vector<std::string>{"a", "caption", "b"}));
    QX::UILabel* label = caption(button);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->size, (QX::Vector2f{120, 40}));
    EXPECT_EQ(label->halign, 1);
    EXPECT_EQ(label->valign, 2);  // the button's own key wins over the reset
    EXPECT_EQ(label->wordWrap, 0);
    EXPECT_EQ(label->text(), u"Outer");
    // The inner label got a font when it was loaded itself, then again when the button's keys were
    // applied. One reference must remain.
    EXPECT_EQ(label->font()->referenceCount, 1);
}

// The two state fields work as flags: empty keeps the default states, and other text makes the
// test write fading ones into that widget's table.
struct HideCase {
    const char* label;
    const char* windowStates;
    const char* buttonStates;
};

// The caption hides with its window whoever brings the fading states, so a closed window draws
// none of its text over what comes after it.
TEST_F(CaptionTest, HidesWithItsWindowAndIsNotDrawnOnceHidden) {
    // Each % stands for the id of the widget that carries the states, since a property change
    // names its target by id.
    const std::string fades = R"(states = {
        { id = "onIdle", propertyChanges = { { target = "%", property = "transparency", value = 1, duration = 0.2 } } },
        { id = "onHide", propertyChanges = { { target = "%", property = "transparency", value = 0, duration = 0.2 } } },
    },)";
    const auto fading = [&](const std::string& id) {
        std::string out = fades;
        // The search starts over after each replacement and ends when no % is left, so an id must
        // not contain one.
        for (size_t at = out.find('%'); at != std::string::npos; at = out.find('%')) out.replace(at, 1, id);
        return out;
    };
    const HideCase cases[] = {
        {"default states", "", ""},
        {"the button's own states", "", "button"},
        {"the window's and the button's own states", "window", "button"},
        {"the window's own states", "window", ""},
    };
    int i = 0;
    for (const HideCase& c : cases) {
        // Windows of earlier cases stay loaded, so the count of 8 vertices also depends on those
        // staying undrawn once hidden.
        const std::string name = "window" + std::to_string(i++);
        const std::string windowStates = *c.windowStates ? fading(name) : "";
        const std::string buttonStates = *c.buttonStates ? fading(name + "_ok") : "";
        world.addTable("ui.lua", name,
                       "{ id = \"" + name + "\", class = \"UIWidget\", " + windowStates + " childs = { { id = \"" +
                           name + "_ok\", class = \"Clickable\", text = \"OK\", color = {250, 240, 200, 255}, " + buttonStates + " } } }");
        QX::UIWidget* window = world.load("ui.lua", name);
        ASSERT_NE(window, nullptr) << c.label;
        // Empties the recorder, so the next count covers this case's render alone.
        world.fonts.takeVertices();
        window->show();
        // The fades last 0.2 seconds; finishing them by hand brings the alphas to their end values
        // without running a clock.
        uitest::finishStates(window);
        world.ui.render();
        EXPECT_EQ(world.fonts.takeVertices().size(), 8u) << c.label;  // "OK": two glyphs
        window->hide();
        uitest::finishStates(window);
        // The caption is a grandchild of the window, so this shows that hide() reached it through
        // the button. The empty render below then confirms that zero alpha yields no vertices at
        // all.
        EXPECT_FLOAT_EQ(caption(window)->alpha, 0.0f) << c.label;
        world.ui.render();
        EXPECT_TRUE(world.fonts.takeVertices().empty()) << c.label;
    }
}

}  // namespace

namespace {

// Tools and the table fuzzer build interfaces with no font or text manager at all.
TEST(UILabelTest, LoadsWithoutFontOrTextManager) {
    // With no managers, both font keys leave the label without a font and the # id resolves to
    // !ERROR!, yet the load must still return a label.
    uitest::LoaderWorld world;
    world.addTable("ui.lua", "label", R"({ id = "label", class = "UILabel", text = "#title",
                                          fontPreset = "presets_lua:title", font = "big_fnt" })");
    auto* label = dynamic_cast<QX::UILabel*>(world.load("ui.lua", "label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font(), nullptr);
    EXPECT_EQ(label->text(), u"!ERROR!");
    // Nothing is checked after this call: the test passes if drawing without a font simply
    // returns.
    label->render();
}

}  // namespace
