// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/look.h"
#include "ui/common/screenstyle.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <memory>

namespace {

// A group box as the screens make one: a caption, a button inside, the screens' colours.
QImage paintedGroupBox(QStyle* style, const QString& title, bool checkable)
{
    QGroupBox box;
    // Qt does not pass a widget's own style on to its children, so the button keeps the
    // application's style and two images made with different styles can differ only through the
    // box.
    box.setStyle(style);
    box.setTitle(title);
    box.setCheckable(checkable);
    box.setFont(screenFont(9));
    box.setGeometry(0, 0, 245, 49);
    setBackgroundColour(&box, QColor(0x40, 0x40, 0x40));
    setTextColour(&box, Qt::white);
    auto* button = new QPushButton(QStringLiteral("すべて消去"), &box);
    button->setGeometry(168, 16, 69, 25);
    return box.grab().toImage();
}

// Linux lists the files mapped into the process here, so a loaded plugin shows up by its
// directory. Where the list cannot be opened, the answer is false.
bool imageFormatPluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestScreenStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    // First, before anything else in this process reads an image.
    void groupBox_isDrawnWithoutLoadingImagePlugins()
    {
        // A plugin loaded earlier would fail the check below too, and the painting would be blamed
        // for it.
        QVERIFY(!imageFormatPluginLoaded());
        paintedGroupBox(QApplication::style(), QStringLiteral("データ消去（元に戻せません）"), false);
        QVERIFY(!imageFormatPluginLoaded());
    }

    void groupBox_looksAsFusionDrawsIt_data()
    {
        // The column names and types must match the QFETCH lines of the test, which runs once per
        // row.
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("titled") << QStringLiteral("データ消去（元に戻せません）") << false;
        QTest::newRow("no title") << QString() << false;
        QTest::newRow("checkable") << QStringLiteral("レコード") << true;
    }

    void groupBox_looksAsFusionDrawsIt()
    {
        QFETCH(QString, title);
        QFETCH(bool, checkable);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        ScreenStyle screens(QStyleFactory::create(QStringLiteral("Fusion")));
        // Title, font, size and colours are the same on both sides, so a differing pixel comes
        // from the style.
        QCOMPARE(paintedGroupBox(&screens, title, checkable), paintedGroupBox(fusion.get(), title, checkable));
    }
};

QTEST_MAIN(TestScreenStyle)
#include "tst_screenstyle.moc"
