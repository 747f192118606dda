/*
 * Checks the main window's look and handling: captions and defaults, positions, splitters, fonts
 * and colours, tab order, and the layout kept from one window to the next. The tests open the
 * window through the fixture and read live widgets by object name, so geometry is measured after
 * the window has come on screen. Tests that change the application's palette do so before opening
 * the window and put the old one back. The last test needs no window and checks the colour
 * functions behind the button's caption directly.
 */
#include "tests/ui/WindowFixture.h"
#include "ui/LogView.h"
#include "ui/ReadableColour.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <optional>
#include <utility>

namespace {

using WindowLayout = WindowFixture;
using zeltorav::ui::LogView;

// The scratch folder holds no template files here, which is why the editors are expected to be
// empty. The other texts are the window's own defaults.
TEST_F(WindowLayout, OpensWithItsCaptionTextsAndDefaults)
{
    openWindow();
    EXPECT_EQ(window().objectName(), "Form1");
    EXPECT_EQ(window().windowTitle(), "Zeltorav");
    EXPECT_FALSE(window().windowIcon().pixmap(32).toImage().isNull()) << "the icon is drawn";

    const std::pair<const char*, const char*> texts[] = {
        {"edtDirPath", "./files/"},
        {"edtFilesMask", "*.*"},
        {"edtScriptPath", "./script.sql"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(widget<QLineEdit>(name).text(), text) << name;

    const std::pair<const char*, const char*> captions[] = {
        {"lblDirPath", "Files directory path:"},
        {"lblFilesMask", "Files mask:"},
        {"lblScriptPath", "Output file path:"},
        {"lblBegin", "Begin of SQL script (Zeltorav.1.sql):"},
        {"lblOnFile", "On every file SQL (Zeltorav.2.sql), predefinied varibles: <name>, <ext>, <nameExt>:"},
        {"lblEnd", "End of SQL script (Zeltorav.3.sql):"},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(widget<QLabel>(name).text(), caption) << name;

    auto& autoExecute = widget<QCheckBox>("cbxAutoExecute");
    EXPECT_EQ(autoExecute.text(), "Auto execute script (Oracle only)");
    EXPECT_TRUE(autoExecute.isChecked());
    EXPECT_EQ(widget<QPushButton>("Button1").text(), "Go!");

    auto& pages = widget<QTabWidget>("PageControl1");
    ASSERT_EQ(pages.count(), 2);
    // Addresses are compared, so the pages must be these very widgets in this order, not just
    // pages with the same titles.
    EXPECT_EQ(pages.widget(0), &widget<QWidget>("TabSheet1"));
    EXPECT_EQ(pages.widget(1), &widget<QWidget>("TabSheet2"));
    EXPECT_EQ(pages.tabText(0), "Settings");
    EXPECT_EQ(pages.tabText(1), "Output");
    EXPECT_EQ(pages.currentWidget(), &widget<QWidget>("TabSheet1"));

    for (const char* editor : {"memBegin", "memOnFile", "memEnd"})
        EXPECT_TRUE(widget<QPlainTextEdit>(editor).toPlainText().isEmpty()) << editor;
    EXPECT_EQ(widget<LogView>("memInfo").lineCount(), 0u);
}

TEST_F(WindowLayout, ControlsSitWhereTheyBelong)
{
    openWindow();
    // frameGeometry includes the window frame, unlike geometry, so size and centring are checked
    // for the window as a whole.
    EXPECT_EQ(window().frameGeometry().size(), QSize(500, 334));
    EXPECT_EQ(window().frameGeometry().center(), window().screen()->availableGeometry().center());

    auto& bar = widget<QFrame>("Panel2");
    EXPECT_EQ(bar.height(), 28);
    EXPECT_EQ(bar.frameShadow(), QFrame::Sunken);
    // Both rectangles start at the window's top left corner, so equal bottoms put the bar on the
    // last row of pixels.
    EXPECT_EQ(bar.geometry().bottom(), window().rect().bottom());
    EXPECT_EQ(bar.width(), window().width());

    auto& autoExecute = widget<QCheckBox>("cbxAutoExecute");
    auto& go = widget<QPushButton>("Button1");
    EXPECT_EQ(autoExecute.parentWidget(), &bar);
    EXPECT_EQ(go.parentWidget(), &bar);
    EXPECT_LE(autoExecute.x(), bar.frameWidth() + 2);
    EXPECT_EQ(go.size(), QSize(71, 24));

    auto& pages = widget<QTabWidget>("PageControl1");
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: the pages end right
    // above the bar, without a gap or an overlap.
    EXPECT_EQ(pages.geometry().bottom() + 1, bar.y());

    auto& files = widget<QFrame>("panFiles");
    EXPECT_EQ(files.height(), 46);
    EXPECT_EQ(files.frameShadow(), QFrame::Sunken);
    const QLineEdit* edits[] = {&widget<QLineEdit>("edtDirPath"), &widget<QLineEdit>("edtFilesMask"),
                                &widget<QLineEdit>("edtScriptPath")};
    // Looks for the fields at any depth below the panel, so containers in between do not matter.
    for (const QLineEdit* edit : edits)
        EXPECT_TRUE(files.isAncestorOf(edit)) << edit->objectName().toStdString();
    EXPECT_LT(edits[0]->x(), edits[1]->x());
    EXPECT_LT(edits[1]->x(), edits[2]->x());
    EXPECT_EQ(edits[0]->y(), edits[2]->y());

    auto& begin = widget<QPlainTextEdit>("memBegin");
    auto& onFile = widget<QPlainTextEdit>("memOnFile");
    auto& end = widget<QPlainTextEdit>("memEnd");
    EXPECT_EQ(begin.height(), 35);
    EXPECT_EQ(end.height(), 38);
    EXPECT_GT(onFile.height(), begin.height());
    const QWidget& page = widget<QWidget>("TabSheet1");
    // The editor's position is relative to its own parent, so its lower edge is first mapped into
    // the page. Being equal to the page's height, it leaves no space below.
    EXPECT_EQ(end.mapTo(&page, QPoint(0, end.height())).y(), page.height());
    EXPECT_EQ(widget<QSplitter>("Splitter1").handleWidth(), 3);
}

TEST_F(WindowLayout, SplittersResizeTheEditors)
{
    openWindow();
    auto& splitter = widget<QSplitter>("Splitter1");
    auto& begin = widget<QPlainTextEdit>("memBegin");
    auto& onFile = widget<QPlainTextEdit>("memOnFile");
    auto& end = widget<QPlainTextEdit>("memEnd");
    // This height depends on the space left over by the others, so it is measured, while the 35
    // and 38 used below are fixed starting heights.
    const int onFileHeight = onFile.height();

    // Sends press, move and release straight to the handle, in the handle's own coordinates. A
    // positive dy drags it down.
    const auto drag = [](QWidget* handle, int dy) {
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(0, dy));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, dy));
    };
    // The drag moves a handle by about the distance dragged; what the editor next to it gains the
    // per-file editor loses.
    drag(splitter.handle(1), 20);
    // Dragging by 20 has to bring at least 18, which leaves two pixels of play, but the sum must
    // match exactly: if the opening editor grows to 54, the per-file editor has lost 19.
    EXPECT_GE(begin.height(), 35 + 18);
    EXPECT_EQ(begin.height() + onFile.height(), 35 + onFileHeight);

    const int grownBegin = begin.height();
    const int shrunkOnFile = onFile.height();
    // Upwards this time, so the closing editor grows and the per-file editor pays again. The
    // opening editor must keep the height it had after the first drag.
    drag(splitter.handle(2), -10);
    EXPECT_GE(end.height(), 38 + 8);
    EXPECT_EQ(end.height() + onFile.height(), 38 + shrunkOnFile);
    EXPECT_EQ(begin.height(), grownBegin);
}

TEST_F(WindowLayout, LooksAsDesigned)
{
    openWindow();
    const QFont face = window().font();
    // QFont gives the family that was asked for, even if it is not installed; QFontInfo below
    // tells which font is really used, and there has to be one.
    EXPECT_EQ(face.family(), "MS Sans Serif");
    EXPECT_EQ(face.pointSize(), 8);
    EXPECT_EQ(face.styleHint(), QFont::SansSerif);
    EXPECT_FALSE(QFontInfo(face).family().isEmpty());

    auto& go = widget<QPushButton>("Button1");
    EXPECT_TRUE(go.font().bold());
    EXPECT_EQ(go.palette().color(QPalette::ButtonText), QColor(128, 0, 0));
    EXPECT_TRUE(go.isDefault());

    auto& log = widget<LogView>("memInfo");
    EXPECT_EQ(log.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(log.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    for (const char* editor : {"memBegin", "memOnFile", "memEnd"}) {
        auto& memo = widget<QPlainTextEdit>(editor);
        EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << editor;
        EXPECT_FALSE(memo.isReadOnly()) << editor;
    }
}

TEST_F(WindowLayout, TheLogIsDarkOnWhiteInAFixedPitchFontWhateverTheTheme)
{
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    for (const auto role : {QPalette::Base, QPalette::Window})
        dark.setColor(role, QColor(0x20, 0x20, 0x20));
    for (const auto role : {QPalette::Text, QPalette::WindowText})
        dark.setColor(role, QColor(0xee, 0xee, 0xee));
    // Set before the window is created, so that the log is built under the dark theme. Its palette
    // is copied before the old one returns, and the checks work on that copy.
    QApplication::setPalette(dark);
    openWindow();
    const auto& log = widget<LogView>("memInfo");
    const QPalette shown = log.palette();
    QApplication::setPalette(before);

    // QPalette holds separate colours for active, inactive and disabled widgets, so a log set
    // right for the active state alone would fail. Lightness runs from 0 to 255: the theme's own
    // text colour, 0xee, has 238 and would not pass as dark.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(shown.color(group, QPalette::Base), QColor(Qt::white)) << group;
        EXPECT_LT(shown.color(group, QPalette::Text).lightness(), 100) << group;
    }
    // Some monospaced fonts do not call themselves fixed-pitch: what counts is that every letter is as wide.
    const QFontMetrics metrics(log.font());
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('M')))
        << QFontInfo(log.font()).family().toStdString();
}

TEST_F(WindowLayout, TabWalksTheBarThenThePageInOrder)
{
    openWindow();
    // Without an active window QApplication::focusWidget() returns null, and the walk could not
    // start.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto& pages = widget<QTabWidget>("PageControl1");
    // Button1 stands at both ends, so the walk also proves that Tab comes round to the start after
    // the last editor.
    const QWidget* expected[] = {
        &widget<QPushButton>("Button1"),     &widget<QCheckBox>("cbxAutoExecute"), pages.tabBar(),
        &widget<QPlainTextEdit>("memBegin"), &widget<QPlainTextEdit>("memOnFile"), &widget<QLineEdit>("edtDirPath"),
        &widget<QLineEdit>("edtFilesMask"),  &widget<QLineEdit>("edtScriptPath"),  &widget<QPlainTextEdit>("memEnd"),
        &widget<QPushButton>("Button1"),
    };

    EXPECT_EQ(QApplication::focusWidget(), expected[0]) << "the focus starts where the tab order begins";
    for (const QWidget* step : expected) {
        // Fatal, because the key press below needs a focused widget, and after one wrong step the
        // remaining comparisons would mean nothing.
        ASSERT_EQ(QApplication::focusWidget(), step)
            << "focus on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("nothing"))
            << " instead of " << step->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // A QPlainTextEdit takes Tab as text by default, so the walk could otherwise leave tab
    // characters in the templates.
    EXPECT_TRUE(widget<QPlainTextEdit>("memBegin").toPlainText().isEmpty()) << "Tab went into an editor";
}

}  // namespace

namespace {

TEST_F(WindowLayout, RemembersItsSizePlaceSplitterAndPageFromOneRunToTheNext)
{
    openWindow();
    // Differs from the opening place and size, so a second window that merely used the defaults
    // would not match.
    const QRect placed(window().geometry().topLeft() + QPoint(40, 30), QSize(700, 520));
    window().setGeometry(placed);
    // A window system may apply a new geometry later, so the test waits for it. The events
    // processed next let the layout settle before the splitter is set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().geometry() == placed; }));
    QApplication::processEvents();
    widget<QSplitter>("Splitter1").setSizes({90, 200, 70});
    // setSizes fits the numbers to the room there is, so 90, 200 and 70 need not come out as
    // given. What the splitter made of them is what the second window has to show.
    const QList<int> sizes = widget<QSplitter>("Splitter1").sizes();

    widget<QTabWidget>("PageControl1").setCurrentIndex(1);
    // Closed before the second openWindow, which builds the new window while the old object still
    // exists.
    window().close();

    openWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window().geometry() == placed; })) << "placed where it was closed";
    EXPECT_EQ(widget<QTabWidget>("PageControl1").currentWidget(), &widget<QWidget>("TabSheet2"));
    // The splitter is on the first page, but the window opened on the second. The page is shown
    // and its events processed first, so that the sizes read are those of a finished layout.
    widget<QTabWidget>("PageControl1").setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(widget<QSplitter>("Splitter1").sizes(), sizes);
}

TEST_F(WindowLayout, TheGoCaptionKeepsItsMaroonWhereItReadsAndIsLighterOnDarkButtons)
{
    for (const bool dark : {false, true}) {
        // The optional lets the theme exist in the dark pass alone and still last until the end of
        // that pass. It is set before openWindow, since the caption's colour has to suit the
        // button as created.
        std::optional<DarkTheme> theme;
        if (dark)
            theme.emplace();
        openWindow();
        const QPalette palette = widget<QPushButton>("Button1").palette();
        const QColor caption = palette.color(QPalette::Active, QPalette::ButtonText);
        EXPECT_GE(zeltorav::ui::contrastRatio(caption, palette.color(QPalette::Active, QPalette::Button)), 4.5)
            << caption.name().toStdString();
        // Maroon is required on the light button only: on 0x20 grey it has a contrast of about
        // 1.49, far below the 4.5 demanded above.
        if (!dark) {
            EXPECT_EQ(caption, QColor(0x80, 0x00, 0x00));
        }
        EXPECT_EQ(caption, palette.color(QPalette::Inactive, QPalette::ButtonText));
    }
}

TEST(ReadableColour, ChangesOnlyWhatDoesNotReadAndJustEnough)
{
    using zeltorav::ui::contrastRatio;
    using zeltorav::ui::readableOn;
    // The two ends of the scale: 21 is (1 + 0.05) / (0 + 0.05), from the luminances of white and
    // black.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x80, 0, 0), QColor(0x20, 0x20, 0x20)), 1.49, 0.01);
    // Maroon reads on the first background alone, at about 9.6. On the dark ones it has to become
    // lighter, but on 0x80 grey darker, since even white reaches just 3.95 there while black
    // reaches about 5.3.
    const QColor backgrounds[] = {QColor(0xf0, 0xf0, 0xf0), QColor(0x20, 0x20, 0x20), QColor(0x35, 0x35, 0x55),
                                  QColor(0x80, 0x80, 0x80)};
    for (const QColor& background : backgrounds) {
        const QColor readable = readableOn(QColor(0x80, 0, 0), background);
        // Together with the limit of 5.0 below, a changed colour has to land between 4.5 and 5.0,
        // so jumping straight to white or black on a dark or light ground would fail.
        EXPECT_GE(contrastRatio(readable, background), 4.5) << background.name().toStdString();
        if (contrastRatio(QColor(0x80, 0, 0), background) >= 4.5)
            EXPECT_EQ(readable, QColor(0x80, 0, 0)) << "kept where it reads";
        else
            EXPECT_LT(contrastRatio(readable, background), 5.0) << "no further than needed";
        // Black and white have no hue, so there would be nothing to compare. For other results
        // 0.02 leaves room for rounding to whole colour values.
        if (readable != QColor(Qt::white) && readable != QColor(Qt::black)) {
            EXPECT_NEAR(readable.toHsl().hslHueF(), QColor(0x80, 0, 0).toHsl().hslHueF(), 0.02) << "still a red";
        }
    }
    // Maroon has a contrast of about 10.9 on white and must come back unchanged.
    EXPECT_EQ(readableOn(QColor(0x80, 0, 0), Qt::white), QColor(0x80, 0, 0));
}

}  // namespace
