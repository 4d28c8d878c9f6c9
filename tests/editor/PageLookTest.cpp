/*
 * Tests how editor pages look: each test opens script files in a tab widget, reads style sizes and
 * colours back from the Scintilla control, and checks them against the editor font, the page
 * colours and a contrast floor. The PageLook fixture saves the application palette in SetUp and
 * restores it in TearDown, so a test may switch to a dark palette freely. page() writes the file,
 * opens it in a new tab editor and keeps that editor in pages, so every control a test reads stays
 * alive until the fixture ends.
 */
#include "EditorTestSupport.h"

#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/PageStyle.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTabWidget>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <cmath>
#include <map>

// What a person sees of a page: text and gutter at a readable size, and
// every kind of text in a colour pair that stays readable whatever the
// desktop's palette.

using namespace mb;
using Sci = QsciScintillaBase;

namespace {

// Each 0..1 sRGB channel is linearised and then weighted, so white gives 1.0 and black gives 0.0.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Argument order does not matter; the result runs from 1 for equal colours to 21 for white on
// black, since (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Only these roles are set; every other role keeps the default-constructed QPalette value.
QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
    return p;
}

// Scintilla packs a colour as 0xBBGGRR, so the low byte is red: 0x0000FF decodes to pure red.
QColor styleColour(QsciScintilla* control, int message, int style) {
    const long bgr = control->SendScintilla(message, static_cast<unsigned long>(style));
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The styles a page draws text in: those its lexer names, and the default one.
QList<int> textStyles(QsciScintilla* control) {
    // STYLE_DEFAULT is always included; with a lexer, every lower style it gives a description is
    // added, and without one only style 0 is added.
    QList<int> styles{Sci::STYLE_DEFAULT};
    if (QsciLexer* lexer = control->lexer()) {
        for (int s = 0; s < Sci::STYLE_DEFAULT; ++s)
            if (!lexer->description(s).isEmpty())
                styles << s;
    } else {
        styles << 0;
    }
    return styles;
}

// The defaulted == compares both colours, which lets whole style maps be compared with EXPECT_EQ.
struct Pair {
    QColor text, paper;
    bool operator==(const Pair&) const = default;
};

// Keyed by style number, so two maps are equal only when they hold the same styles with the same
// colour pairs.
std::map<int, Pair> stylePairs(QsciScintilla* control) {
    std::map<int, Pair> pairs;
    for (int s : textStyles(control))
        pairs[s] = {styleColour(control, Sci::SCI_STYLEGETFORE, s), styleColour(control, Sci::SCI_STYLEGETBACK, s)};
    return pairs;
}

class PageLook : public mbtest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Taken before any test switches palettes, so TearDown can put the original back for later
        // tests.
        lightPalette = QApplication::palette();
        commands = std::make_unique<TCommandsDataModule>();
        tabs = std::make_unique<QTabWidget>();
        tabs->resize(800, 600);
        tabs->show();
    }
    void TearDown() override {
        tabs.reset();
        commands.reset();
        QApplication::setPalette(lightPalette);
        EditorFixture::TearDown();
    }

    // A page of the language that the file name's extension picks.
    QsciScintilla* page(const QString& name, const QByteArray& text = "begin\n  x := 1;\nend.\n") {
        const QString path = scriptPath(name);
        EXPECT_TRUE(mbtest::writeFile(path, text));
        // The editor is stored in pages, so the control returned below stays valid for the rest of
        // the test.
        auto editor = EditorFactory()->CreateTabEditor(tabs.get());
        editor->OpenScriptFile(path);
        pages.push_back(editor);
        return dynamic_cast<TEditor*>(editor.get())->form()->SynEditor;
    }

    QPalette lightPalette;
    std::unique_ptr<TCommandsDataModule> commands;
    std::unique_ptr<QTabWidget> tabs;
    std::vector<std::shared_ptr<IEditor>> pages;
};

// One name per language, chosen by extension; the tests that loop here open one page per name.
const char* const kLanguages[] = {"a.qlavpas", "b.qlavjs", "c.qlavcpp", "d.qlavbas", "e.txt"};

} // namespace

TEST_F(PageLook, TextAndGutterAreDrawnAtAReadableSize) {
    const QFont font = editorFont();
    ASSERT_GT(font.pointSizeF(), 0) << "the control sizes its styles in points";
    QByteArray lines;
    // 12345 lines each ending in a newline leave the control with 12346 lines, a five-digit count,
    // which is why the gutter is measured with "12346".
    for (int i = 0; i < 12345; ++i)
        lines += "Hg := 1;\n";
    for (const char* name : kLanguages) {
        QsciScintilla* control = page(name, lines);
        // The line-number style is checked as well, so the gutter's font must also match the
        // editor font.
        const QList<int> styles = textStyles(control) << Sci::STYLE_LINENUMBER;
        for (int s : styles)
            EXPECT_EQ(control->SendScintilla(Sci::SCI_STYLEGETSIZE, static_cast<unsigned long>(s)),
                      font.pointSize())
                << name << " style " << s;
        // 14 pixels is the lowest line height accepted as readable.
        EXPECT_GE(control->SendScintilla(Sci::SCI_TEXTHEIGHT, 0ul), 14) << name;

        // The gutter holds the line count's five digits in the gutter's own font.
        const long digits = control->SendScintilla(Sci::SCI_TEXTWIDTH, uintptr_t(Sci::STYLE_LINENUMBER), "12346");
        EXPECT_GE(control->SendScintilla(Sci::SCI_GETMARGINWIDTHN, 0ul), digits) << name;
        // 5 * 6 = 30 pixels, which means at least 6 pixels for each digit.
        EXPECT_GE(digits, 5 * 6) << name;
    }
}

TEST_F(PageLook, GlyphsAreInkedAtTheirFullHeight) {
    // Drawn, not only measured: the first line's dark pixels span the glyphs'
    // height ("H" to the descender of "g"), which a 4-pixel font cannot.
    for (const char* name : {"a.qlavpas", "e.txt"}) {
        QsciScintilla* control = page(name, "Hg Hg Hg\n");
        // The newest page is made the current tab so that it is shown and grab() paints it.
        tabs->setCurrentIndex(tabs->count() - 1);
        const QImage shot = control->viewport()->grab().toImage();
        const int lineHeight = int(control->SendScintilla(Sci::SCI_TEXTHEIGHT, 0ul));
        int top = -1, bottom = -1;
        // Only the rows of the first line and the left half of the view are scanned; a pixel with
        // lightness below 100 counts as ink. The break stops at the first dark pixel in a row, so
        // top is the first inked row and bottom is the last one.
        for (int y = 0; y < std::min(lineHeight, shot.height()); ++y)
            for (int x = 0; x < shot.width() / 2; ++x)
                if (shot.pixelColor(x, y).lightness() < 100) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
        ASSERT_GE(top, 0) << name << ": nothing drawn";
        // At least 10 inked rows are required between the top of "H" and the bottom of "g".
        EXPECT_GE(bottom - top + 1, 10) << name;
    }
}

TEST_F(PageLook, EveryStyleKeepsThePagesOwnColoursUnderADarkPalette) {
    // The light-palette colours are recorded per file name before the palette changes, so they can
    // be compared later.
    std::map<QString, std::map<int, Pair>> light;
    for (const char* name : kLanguages)
        light[name] = stylePairs(page(QStringLiteral("light-") + name));

    QApplication::setPalette(darkPalette());
    const PageColours& colours = pageColours();
    for (const char* name : kLanguages) {
        QsciScintilla* control = page(QStringLiteral("dark-") + name);
        const auto pairs = stylePairs(control);
        // Every style must match its light-palette pair, not just some of them.
        EXPECT_EQ(pairs, light[name]) << name << ": the page follows the palette only in part";
        for (const auto& [style, pair] : pairs) {
            EXPECT_EQ(pair.paper, colours.plain.paper) << name << " style " << style;
            // 3.0 is the lowest text-to-paper contrast accepted for any style.
            EXPECT_GE(contrast(pair.text, pair.paper), 3.0)
                << name << " style " << style << " draws " << pair.text.name().toStdString();
        }
        const Pair gutter{styleColour(control, Sci::SCI_STYLEGETFORE, Sci::STYLE_LINENUMBER),
                          styleColour(control, Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER)};
        EXPECT_EQ(gutter, (Pair{colours.gutter.text, colours.gutter.paper})) << name;
        EXPECT_EQ(styleColour(control, Sci::SCI_GETCARETFORE, 0), colours.caret) << name;
    }

    // A page already open keeps its look when the palette changes under it.
    QApplication::setPalette(lightPalette);
    settle();
    for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
        // The dark pages were opened after the five light ones, so page i of the second loop sits
        // at index 5 + i in pages.
        auto* control = dynamic_cast<TEditor*>(pages[std::size(kLanguages) + i].get())->form()->SynEditor;
        EXPECT_EQ(stylePairs(control), light[kLanguages[i]]) << kLanguages[i];
    }
}

TEST_F(PageLook, SaveAsGivesThePageTheWholeStyleOfANewlyOpenedOne) {
    QsciScintilla* fresh = page("fresh.qlavpas");
    // Created directly rather than through page(): it has no file behind it and is not kept in
    // pages.
    auto untitled = EditorFactory()->CreateTabEditor(tabs.get());
    QsciScintilla* control = dynamic_cast<TEditor*>(untitled.get())->form()->SynEditor;
    control->setText(QStringLiteral("begin\n  x := 1;\nend.\n"));

    // This is the name the save prompt will answer with; its .qlavpas extension is the same one
    // the fresh page was opened with.
    prompts->saveNames.push_back(scriptPath("saved.qlavpas"));
    std::dynamic_pointer_cast<IFileCommands>(untitled)->SaveFileAs();
    // Stops the test here, so the style comparisons below never run against a page that has no
    // lexer.
    ASSERT_TRUE(control->lexer());
    EXPECT_EQ(stylePairs(control), stylePairs(fresh));
    const QList<int> styles = textStyles(control) << Sci::STYLE_LINENUMBER;
    for (int s : styles) {
        EXPECT_EQ(styleColour(control, Sci::SCI_STYLEGETFORE, s), styleColour(fresh, Sci::SCI_STYLEGETFORE, s))
            << s;
        EXPECT_EQ(styleColour(control, Sci::SCI_STYLEGETBACK, s), styleColour(fresh, Sci::SCI_STYLEGETBACK, s))
            << s;
        EXPECT_EQ(control->SendScintilla(Sci::SCI_STYLEGETSIZE, static_cast<unsigned long>(s)),
                  fresh->SendScintilla(Sci::SCI_STYLEGETSIZE, static_cast<unsigned long>(s)))
            << s;
    }
    const PageColours& colours = pageColours();
    EXPECT_EQ(styleColour(control, Sci::SCI_STYLEGETFORE, Sci::STYLE_LINENUMBER), colours.gutter.text);
    EXPECT_EQ(styleColour(control, Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER), colours.gutter.paper);
    EXPECT_EQ(control->SendScintilla(Sci::SCI_STYLEGETSIZE, static_cast<unsigned long>(Sci::STYLE_LINENUMBER)),
              editorFont().pointSize());
    // Line height and gutter width must also match the freshly opened page, not only the colours.
    EXPECT_EQ(control->SendScintilla(Sci::SCI_TEXTHEIGHT, 0ul), fresh->SendScintilla(Sci::SCI_TEXTHEIGHT, 0ul));
    EXPECT_EQ(control->SendScintilla(Sci::SCI_GETMARGINWIDTHN, 0ul),
              fresh->SendScintilla(Sci::SCI_GETMARGINWIDTHN, 0ul));
}
